// Dynamic allocation: non-placement allocation and deallocation functions (9173), new T(n)
// that reads like an array allocation (1556) and deletion through a pointer to const
// (1726 for a parameter, 1973 otherwise).
#include "ast/LintASTAnalyzer.h"
#include "diag/catalogue/Catalogue.h"

#include "clang/AST/ASTContext.h"
#include "clang/AST/ExprCXX.h"

namespace tarvex {

namespace {

// An ordinary function has the kind OO_None and fails all four comparisons, so the caller need not
// first ask whether f is an operator.
bool isAllocationOperator(const clang::FunctionDecl *f) {
  clang::OverloadedOperatorKind kind = f->getOverloadedOperator();
  return kind == clang::OO_New || kind == clang::OO_Delete || kind == clang::OO_Array_New ||
         kind == clang::OO_Array_Delete;
}

} // namespace

// Parentheses around one integral value are the pattern looked for: new int(10) allocates one int
// with the value 10 and is reported, while new int[10] and new int{10} are not.
void CheckArrayIntended(LintASTAnalyzer &analyzer, const clang::CXXNewExpr *e) {
  if (e->isArray() || !e->getAllocatedType()->isScalarType() ||
      e->getInitializationStyle() != clang::CXXNewInitializationStyle::Parens)
    return;
  const clang::Expr *init = e->getInitializer();
  // Arguments may still be held in a ParenListExpr. A list of one is unwrapped to its element; any
  // other length sets init to null, which suppresses the report.
  if (const auto *list = llvm::dyn_cast_or_null<clang::ParenListExpr>(init))
    init = list->getNumExprs() == 1 ? list->getExpr(0) : nullptr;
  if (init && init->getType()->isIntegralOrUnscopedEnumerationType())
    analyzer.diag(e->getBeginLoc(), e, diag::array_intended);
}

// The reserved placement operator is the global form that takes a void * and allocates nothing.
// Other forms with extra arguments, such as new (std::nothrow) T, still count as non-placement
// here.
void CheckNonPlacementNew(LintASTAnalyzer &analyzer, const clang::CXXNewExpr *e) {
  const clang::FunctionDecl *f = e->getOperatorNew();
  if (f && !f->isReservedGlobalPlacementOperator())
    analyzer.diag(e->getBeginLoc(), e, diag::non_placement_operator_used) << f;
}

// The syntax of a delete expression has no room for placement arguments, so no placement test is
// needed. The null test covers an expression with no deallocation function recorded.
void CheckNonPlacementDelete(LintASTAnalyzer &analyzer, const clang::CXXDeleteExpr *e) {
  if (const clang::FunctionDecl *f = e->getOperatorDelete())
    analyzer.diag(e->getExprLoc(), e, diag::non_placement_operator_used) << f;
}

// A direct call such as ::operator new(16) is a CallExpr and not a CXXNewExpr, so it needs this
// separate check. A callee that resolves to no function declaration is ignored.
void CheckNonPlacementOperatorCall(LintASTAnalyzer &analyzer, const clang::CallExpr *call) {
  const auto *f = llvm::dyn_cast_or_null<clang::FunctionDecl>(
      call->getCallee() ? call->getCallee()->getReferencedDeclOfCallee() : nullptr);
  if (f && isAllocationOperator(f) && !f->isReservedGlobalPlacementOperator())
    analyzer.diag(call->getExprLoc(), call, diag::non_placement_operator_used) << f;
}

void CheckDeletePtrToConstParam(LintASTAnalyzer &analyzer, const clang::CXXDeleteExpr *e) {
  const clang::Expr *argument = e->getArgument();
  if (!argument)
    return;
  const auto *pointer = argument->getType().getCanonicalType()->getAs<clang::PointerType>();
  // Constness is tested on the argument's own type, before casts are stripped, so delete
  // const_cast<T *>(p) leaves here. The canonical test also finds a const that comes from a
  // typedef.
  if (!pointer || !(pointer->getPointeeType().isConstQualified() ||
                    pointer->getPointeeType().getCanonicalType().isConstQualified()))
    return;
  // Parentheses and casts are removed just to find the variable named, so delete (p) is still
  // recognised as deleting a parameter.
  const auto *ref = llvm::dyn_cast<clang::DeclRefExpr>(argument->IgnoreParenCasts());
  if (const auto *parameter = ref ? llvm::dyn_cast<clang::ParmVarDecl>(ref->getDecl()) : nullptr)
    analyzer.diag(argument->getBeginLoc(), e, diag::delete_ptr_to_const_param) << parameter;
  else
    analyzer.diag(argument->getBeginLoc(), e, diag::delete_ptr_to_const);
}

} // namespace tarvex
