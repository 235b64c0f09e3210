// Exception handlers (1766, 1966, 1752), static references bound to automatic variables
// (1572), addresses of reference parameters stored through pointer parameters (1940,
// 1781), floating-point objects read through pointers of another type (9110), calls that
// do not return on the left of && and || (664), writes into string literals (489), narrow
// types compared with EOF (583), enumerators of one enumeration combined (655, 656) and
// modified parameters (9044, 608).
#include "ast/LintASTAnalyzer.h"
#include "ast/ExpressionServices.h"
#include "diag/catalogue/Catalogue.h"
#include "semantics/FunctionSemantics.h"

#include "clang/AST/ASTContext.h"
#include "clang/AST/Decl.h"
#include "clang/AST/ExprCXX.h"
#include "clang/AST/StmtCXX.h"
#include "clang/Basic/SourceManager.h"
#include "clang/Lex/Lexer.h"

namespace tarvex {

namespace {

/// The parameter that the expression, with parentheses removed, names.
const clang::ParmVarDecl *namedParameter(const clang::Expr *e) {
  // Only parentheses are removed, so `(p)` names the parameter, while `*p`, `p[0]` and `p->x` give
  // null: they reach an object through it.
  const auto *ref = llvm::dyn_cast<clang::DeclRefExpr>(e->IgnoreParens());
  return ref ? llvm::dyn_cast<clang::ParmVarDecl>(ref->getDecl()) : nullptr;
}

} // namespace

void CheckCatchDotsWithoutPrecedingCatch(LintASTAnalyzer &analyzer, const clang::CXXTryStmt *s) {
  for (unsigned i = 0; i < s->getNumHandlers(); ++i) {
    const clang::CXXCatchStmt *handler = s->getHandler(i);
    // A handler without an exception declaration is `catch (...)`. The language lets it stand only
    // last, so the search can end at the first one found.
    if (handler->getExceptionDecl())
      continue;
    // The index tells the two messages apart: a lone `catch (...)` is met at 0, while the one
    // after `catch (A &)` is met at 1.
    analyzer.diag(handler->getCatchLoc(), handler,
                  i == 0 ? diag::catch_dots_without_preceding_catch : diag::catch_dots_with_preceding_catch);
    return;
  }
}

void CheckQuestionableCatchParameter(LintASTAnalyzer &analyzer, const clang::CXXCatchStmt *s) {
  // `catch (...)` declares nothing and has no type to judge.
  if (!s->getExceptionDecl())
    return;
  clang::QualType t = s->getCaughtType();
  if (t.isNull() || t->isDependentType())
    return;
  t = t.getCanonicalType();
  // References and arithmetic or enumeration values pass, so `catch (const E &)` and `catch (int)`
  // are silent. A class caught by value and a pointer, as in `catch (E)` and `catch (E *)`, go on
  // to the report.
  if (t->isReferenceType() || t->isIntegralOrEnumerationType() || t->isFloatingType())
    return;
  analyzer.diag(s->getCatchLoc(), s, diag::questionable_catch_parameter);
}

void CheckStaticReferenceInitializedWithAuto(LintASTAnalyzer &analyzer, const clang::VarDecl *v) {
  // The exact kind test keeps out the classes derived from `VarDecl`, such as parameters. What
  // remains must be a function's own `static` reference with an initializer.
  if (v->getKind() != clang::Decl::Var || !v->getDeclContext()->isFunctionOrMethod() ||
      v->getStorageClass() != clang::SC_Static || !v->getType()->isReferenceType() || !v->getInit())
    return;
  const auto *ref = llvm::dyn_cast<clang::DeclRefExpr>(v->getInit());
  // A parameter qualifies as a target too, since it has local storage and normally no storage
  // class. A `register` variable also has local storage but fails the storage class test below.
  const auto *target = ref ? llvm::dyn_cast<clang::VarDecl>(ref->getDecl()) : nullptr;
  // An automatic variable: one of local storage that no storage class makes static (a
  // reference binds to its referent, whose lifetime is not known here).
  if (!target || !target->hasLocalStorage() || target->getType()->isReferenceType() ||
      (target->getStorageClass() != clang::SC_None && target->getStorageClass() != clang::SC_Auto))
    return;
  analyzer.diag(v->getLocation(), v, diag::static_reference_initialized_with_auto) << target;
}

// Matches the form `*p = &x`, where x is a reference parameter and p a parameter, by taking the
// right side apart first and then the left. The address of x's referent then outlives the call
// wherever p points.
void CheckAssignedAddressOfRefParam(LintASTAnalyzer &analyzer, const clang::BinaryOperator *e) {
  if (!e->isAssignmentOp())
    return;
  const auto *address = llvm::dyn_cast<clang::UnaryOperator>(e->getRHS());
  if (!address || address->getOpcode() != clang::UO_AddrOf)
    return;
  const auto *ref = llvm::dyn_cast<clang::DeclRefExpr>(address->getSubExpr());
  const auto *x = ref ? llvm::dyn_cast<clang::ParmVarDecl>(ref->getDecl()) : nullptr;
  if (!x || !x->getType()->isReferenceType())
    return;
  const auto *deref = llvm::dyn_cast<clang::UnaryOperator>(e->getLHS());
  if (!deref || deref->getOpcode() != clang::UO_Deref)
    return;
  // Casts around the pointer are looked through here, so `*(int **)p = &x` still leads to p.
  const auto *p = llvm::dyn_cast<clang::DeclRefExpr>(deref->getSubExpr()->IgnoreParenCasts());
  if (!p || !llvm::isa<clang::ParmVarDecl>(p->getDecl()))
    return;
  // The type of an expression that names a reference is the referenced type. For `const int &x` it
  // is `const int`, whereas the declared type of x is a reference and carries no const of its own.
  clang::QualType referenced = ref->getType();
  bool isConst = referenced.isConstQualified() || referenced.getCanonicalType().isConstQualified();
  analyzer.diag(e->getLHS()->getBeginLoc(), e,
                isConst ? diag::assigning_ref_param_addr_to_caller_space : diag::transfering_address_of_ref_param)
      << x;
}

void CheckFloatingPointBitsUsed(LintASTAnalyzer &analyzer, const clang::CastExpr *e) {
  clang::QualType to = e->getType();
  if (to.isNull() || !to->isPointerType())
    return;
  clang::QualType toPointee = to->getPointeeType();
  // A pointer to another floating-point type is accepted, so `float *` to `double *` is not
  // reported.
  if (toPointee->isFloatingType())
    return;
  // A pointer to an array of floating-point elements, such as `double (*)[4]`, is accepted as
  // well.
  if (const clang::ArrayType *a = analyzer.astContext->getAsArrayType(toPointee); a && a->getElementType()->isFloatingType())
    return;
  clang::QualType from = e->getSubExpr()->getType();
  // The operand must already be a pointer. For `(char *)a` with `float a[4]`, the inner decay to
  // `float *` has ended at the pointee test above, and the outer cast is the one reported.
  if (from.isNull() || !from->isPointerType() || !from->getPointeeType()->isFloatingType())
    return;
  analyzer.diag(e->getBeginLoc(), e, diag::floating_point_bits_used) << from << to;
}

namespace {

/// The calls of `e` that do not return; a logical operator inside contributes only its
/// right operand, since its left one is judged at that operator.
void collectNoReturnCalls(LintASTAnalyzer &analyzer, const clang::Stmt *s,
                          llvm::SmallVectorImpl<const clang::CallExpr *> &calls) {
  // The body of a lambda or block does not run where it is written, and the operand of `sizeof` is
  // normally not evaluated. Null is accepted because `children()` may yield empty slots.
  if (!s || llvm::isa<clang::LambdaExpr, clang::BlockExpr, clang::UnaryExprOrTypeTraitExpr>(s))
    return;
  // For `(a() && b()) && c()`, the outer operator collects only b from its left side. The inner
  // operator has its own visit for a, which would otherwise be reported twice.
  if (const auto *b = llvm::dyn_cast<clang::BinaryOperator>(s); b && b->isLogicalOp()) {
    collectNoReturnCalls(analyzer, b->getRHS(), calls);
    return;
  }
  if (const auto *call = llvm::dyn_cast<clang::CallExpr>(s))
    if (const auto *f = directCalleeOf(call)) {
      // The semantics are asked for only when the declaration itself does not say `noreturn`. If
      // the lookup gives null, the call is not collected.
      const FunctionSemantics *semantics = f->isNoReturn() ? nullptr : analyzer.semanticsOf(f);
      if (f->isNoReturn() || (semantics && semantics->r_no))
        calls.push_back(call);
    }
  // The search goes on below a call that was just collected, so calls among its arguments are
  // found too.
  for (const clang::Stmt *child : s->children())
    collectNoReturnCalls(analyzer, child, calls);
}

} // namespace

void CheckLeftHandOfLogicalDoesNotReturn(LintASTAnalyzer &analyzer, const clang::BinaryOperator *e) {
  if (!e->isLogicalOp())
    return;
  llvm::SmallVector<const clang::CallExpr *, 2> calls;
  collectNoReturnCalls(analyzer, e->getLHS(), calls);
  for (const clang::CallExpr *call : calls)
    analyzer.diag(call->getBeginLoc(), call, diag::left_hand_of_logical_does_not_return);
}

namespace {

/// A string literal, or a sum whose left or right operand refers to one.
bool refersToStringLiteral(const clang::Expr *e) {
  // A literal used as a pointer is wrapped in an implicit array-to-pointer conversion, which must
  // come off before the test.
  e = ignoreParenImpCasts(e);
  if (llvm::isa<clang::StringLiteral>(e))
    return true;
  const auto *b = llvm::dyn_cast<clang::BinaryOperator>(e);
  // The recursion follows nested sums: `("abc" + 1) + i` is reached through its left operand
  // twice, and `1 + "abc"` through its right.
  return b && b->getOpcode() == clang::BO_Add && (refersToStringLiteral(b->getLHS()) || refersToStringLiteral(b->getRHS()));
}

} // namespace

void CheckModifyingStringLiteral(LintASTAnalyzer &analyzer, const clang::BinaryOperator *e) {
  if (!e->isAssignmentOp())
    return;
  const clang::Expr *lhs = e->getLHS()->IgnoreParens();
  bool literal = false;
  // Both sides are searched because `1["abc"]` is as valid a subscript as `"abc"[1]`.
  if (const auto *s = llvm::dyn_cast<clang::ArraySubscriptExpr>(lhs))
    literal = refersToStringLiteral(s->getLHS()) || refersToStringLiteral(s->getRHS());
  else if (const auto *u = llvm::dyn_cast<clang::UnaryOperator>(lhs); u && u->getOpcode() == clang::UO_Deref)
    literal = refersToStringLiteral(u->getSubExpr());
  if (literal)
    analyzer.diag(e->getLHS()->getBeginLoc(), e, diag::modifying_string_literal);
}

namespace {

/// 583 when `c` is the EOF macro's negative constant and `x` is narrower than it.
void reportNarrowEofComparison(LintASTAnalyzer &analyzer, const clang::Expr *x, const clang::Expr *c) {
  if (x->isTypeDependent() || x->isValueDependent() || c->isTypeDependent() || c->isValueDependent())
    return;
  clang::SourceManager &sm = *analyzer.sourceManager;
  clang::SourceLocation at = c->getBeginLoc();
  // The constant must be spelled in a macro's body. A plain `-1`, or one passed as a macro
  // argument, ends here.
  if (!at.isMacroID() || !sm.isMacroBodyExpansion(at))
    return;
  clang::ASTContext &context = *analyzer.astContext;
  // Before a comparison a `char` is promoted to `int`. Without removing that conversion both sides
  // would measure 32 bits on common targets, and the 8-bit operand would go unnoticed.
  clang::QualType narrow = x->IgnoreImpCasts()->getType();
  // Completeness is tested first because `getTypeSize` needs a complete type.
  if (narrow->isIncompleteType() || c->getType()->isIncompleteType() || !c->getType()->isSignedIntegerType() ||
      context.getTypeSize(narrow) >= context.getTypeSize(c->getType()))
    return;
  std::optional<llvm::APSInt> value = c->getIntegerConstantExpr(context);
  if (!value || !value->isNegative())
    return;
  // This is the innermost macro, so with `#define END EOF` a comparison with `END` still matches.
  if (clang::Lexer::getImmediateMacroName(at, sm, context.getLangOpts()) != "EOF")
    return;
  analyzer.diag(at, c, diag::narrow_eof_comparison) << narrow.getAsString();
}

} // namespace

void CheckNarrowEofComparison(LintASTAnalyzer &analyzer, const clang::BinaryOperator *e) {
  if (!e->isComparisonOp())
    return;
  // The constant may stand on either side, so the pair is tried in both orders.
  reportNarrowEofComparison(analyzer, e->getLHS(), e->getRHS());
  reportNarrowEofComparison(analyzer, e->getRHS(), e->getLHS());
}

void CheckBitwiseCompatibleEnums(LintASTAnalyzer &analyzer, const clang::BinaryOperator *e) {
  unsigned id;
  switch (e->getOpcode()) {
  case clang::BO_And: case clang::BO_Xor: case clang::BO_Or:
  case clang::BO_AndAssign: case clang::BO_XorAssign: case clang::BO_OrAssign:
    id = diag::bitwise_compatible_enums;
    break;
  case clang::BO_Add: case clang::BO_Sub: case clang::BO_AddAssign: case clang::BO_SubAssign:
    id = diag::arithmetic_compatible_enums;
    break;
  default:
    return;
  }
  // Gives the enumerator an operand names directly, or null for anything else, including a
  // variable of enumeration type. Implicit conversions are removed because operands are usually
  // promoted to an integer type.
  auto enumeratorOf = [](const clang::Expr *x) -> const clang::EnumConstantDecl * {
    const auto *ref = llvm::dyn_cast<clang::DeclRefExpr>(ignoreParenImpCasts(x));
    return ref ? llvm::dyn_cast<clang::EnumConstantDecl>(ref->getDecl()) : nullptr;
  };
  const clang::EnumConstantDecl *left = enumeratorOf(e->getLHS());
  const clang::EnumConstantDecl *right = enumeratorOf(e->getRHS());
  // The declaration context of an enumerator is its enumeration, so equal contexts mean one
  // enumeration. With `enum E { A = 1, B = 2 }`, `A | B` gets the bitwise message and `A + B` the
  // arithmetic one.
  if (!left || !right || left->getDeclContext() != right->getDeclContext())
    return;
  const auto *enumeration = llvm::dyn_cast<clang::EnumDecl>(left->getDeclContext());
  if (!enumeration)
    return;
  analyzer.diag(e->getLHS()->getBeginLoc(), e, id) << analyzer.astContext->getEnumType(enumeration);
}

void CheckParameterModifiedByAssignment(LintASTAnalyzer &analyzer, const clang::BinaryOperator *e) {
  if (!e->isAssignmentOp())
    return;
  const clang::ParmVarDecl *p = namedParameter(e->getLHS());
  if (!p)
    return;
  clang::SourceLocation at = e->getLHS()->getBeginLoc();
  analyzer.diag(at, e, diag::func_param_modified) << p;
  // A parameter declared `int a[4]` has the adjusted type `int *`. Only the original type still
  // shows the array, and such a parameter gets this message in addition to the first.
  if (p->getOriginalType()->isArrayType())
    analyzer.diag(at, e, diag::assign_array_param) << p;
}

void CheckParameterModifiedByIncDec(LintASTAnalyzer &analyzer, const clang::UnaryOperator *e) {
  if (!e->isIncrementDecrementOp())
    return;
  // `++(p)` is reported, but `++*p` is not, since it changes the object pointed to and leaves the
  // parameter as it was.
  if (const clang::ParmVarDecl *p = namedParameter(e->getSubExpr()))
    analyzer.diag(e->getSubExpr()->getBeginLoc(), e, diag::func_param_modified) << p;
}

} // namespace tarvex
