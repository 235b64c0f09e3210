// Conversions between pointers and integers (9091, 9078, 9010), from void pointers to
// other pointers (9079), null pointer constants (910, 9080) and pointer arithmetic (9016,
// 9017).
#include "ast/AncestorSearch.h"
#include "ast/ExpressionServices.h"
#include "ast/LintASTAnalyzer.h"
#include "checks/declarations/Initializers.h"
#include "contexts/LintContextManager.h"
#include "diag/IssueDecision.h"
#include "diag/catalogue/Catalogue.h"

#include "clang/AST/ASTContext.h"
#include "clang/AST/Expr.h"
#include "llvm/ADT/SmallPtrSet.h"

namespace tarvex {

namespace {

// The unnamed namespace keeps this helper local, so an equal name in another source file does not
// clash.
bool isPointer(clang::QualType t) { return !t.isNull() && t.getCanonicalType()->isPointerType(); }

} // namespace

// One cast can give two messages: with `int *p`, an explicit cast of `p` to an integer type passes
// both tests below. With `void *p` it gives just the first, because void pointers leave in
// between.
void CheckCastFromPointerToInteger(LintASTAnalyzer &analyzer, const clang::CastExpr *cast) {
  if (cast->isTypeDependent())
    return;
  const auto *explicitCast = llvm::dyn_cast<clang::ExplicitCastExpr>(cast);
  clang::CastKind kind = cast->getCastKind();
  // The operand as written is used, so implicit conversions between it and the cast do not hide
  // its type from the message.
  clang::QualType operandType = cast->getSubExprAsWritten()->getType();
  if (explicitCast && kind == clang::CK_PointerToIntegral)
    analyzer.diag(cast->getBeginLoc(), cast, diag::cast_from_pointer_to_integer)
        << operandType << explicitCast->getTypeAsWritten();
  // Sorts the two types into the pointer side and the other side, so that one message serves both
  // directions. For casts without a pointer the names mean nothing, and the kind test below drops
  // them.
  bool toPointer = isPointer(cast->getType());
  clang::QualType pointer = toPointer ? cast->getType() : operandType;
  clang::QualType other = toPointer ? operandType : cast->getType();
  if (pointer->isVoidPointerType())
    return;
  // A conversion from pointer to bool counts when it is spelled as a cast; the implicit one in a
  // condition does not.
  if (kind == clang::CK_IntegralToPointer || kind == clang::CK_PointerToIntegral ||
      (explicitCast && kind == clang::CK_PointerToBoolean))
    analyzer.diag(cast->getBeginLoc(), cast, diag::cast_between_pointer_and_integer) << pointer << other;
}

// Works in one direction, from `void *` to another object or function pointer, and accepts
// implicit casts as well, which C allows.
void CheckCastBetweenVoidPointerAndOtherPointer(LintASTAnalyzer &analyzer, const clang::CastExpr *cast) {
  if (isDependent(cast) || cast->getCastKind() == clang::CK_LValueToRValue ||
      cast->getCastKind() == clang::CK_NoOp)
    return;
  clang::QualType operandType = cast->getSubExprAsWritten()->getType();
  if (operandType.isNull() || !operandType->isVoidPointerType() || cast->getType()->isVoidPointerType() ||
      !isPointer(cast->getType()))
    return;
  // In C, NULL is commonly `((void *)0)`. Without this test `int *p = NULL;` would be reported as
  // a conversion from `void *`.
  if (cast->getSubExpr()->isNullPointerConstant(*analyzer.astContext,
                                                clang::Expr::NPC_ValueDependentIsNotNull) !=
      clang::Expr::NPCK_NotNull)
    return;
  analyzer.diag(cast->getBeginLoc(), cast, diag::cast_between_pvoid_and_pother) << cast->getType();
}

void CheckConversionFromIntegerToPointer(LintASTAnalyzer &analyzer, const clang::CastExpr *cast) {
  if (cast->isTypeDependent())
    return;
  clang::QualType operandType = cast->getSubExpr()->getType();
  // Bool and enumeration operands pass as integers here too. Conversions to `void *` are left out.
  if (!operandType->isIntegerType() || !isPointer(cast->getType()) || cast->getType()->isVoidPointerType())
    return;
  // A null pointer constant such as 0 has an integer type as well, but it yields a null pointer
  // rather than an address made from a number.
  if (cast->getCastKind() == clang::CK_NullToPointer || cast->getCastKind() == clang::CK_NullToMemberPointer)
    return;
  analyzer.diag(cast->getExprLoc(), cast, diag::conversion_from_integer_to_pointer)
      << operandType << cast->getType();
}

namespace {

/// 910 for a literal 0 made a pointer without a cast.
void reportImplicitZeroToPointer(LintASTAnalyzer &analyzer, const clang::ImplicitCastExpr *cast) {
  // The kind and the literal are tested again because CheckNullPointerConstantsInBracedList calls
  // this directly, without the tests of CheckImplicitZeroToPointer.
  if (cast->getCastKind() == clang::CK_NullToPointer &&
      llvm::isa<clang::IntegerLiteral>(cast->getSubExpr()))
    analyzer.diag(cast->getSubExpr()->getBeginLoc(), cast, diag::implicit_zero_to_pointer);
}

/// 9080 for an integer null pointer constant not written as NULL; `list` is the braced
/// list that holds it, if any: the zero that fills an array of pointers is left alone.
void reportNullPointerConstantNotNULL(LintASTAnalyzer &analyzer, const clang::ImplicitCastExpr *cast,
                                      const clang::InitListExpr *list) {
  if (isDependent(cast) || cast->getCastKind() != clang::CK_NullToPointer)
    return;
  const clang::Expr *operand = cast->getSubExpr();
  // `nullptr` leaves here because its type is not integral, and so does `(void *)0`, which is a
  // pointer already.
  if (!operand->getType()->isIntegralOrUnscopedEnumerationType())
    return;
  clang::SourceLocation begin = operand->IgnoreParens()->getBeginLoc();
  // The location can lie in a macro other than NULL, so the expansion is checked by name: a user
  // macro that expands to 0 is still reported.
  if (begin.isMacroID() && isInExpansionOfMacro(begin, "NULL", *analyzer.astContext))
    return;
  // An example is `int *a[4] = {0};`. In a structure's list the same 0 is reported, since the
  // list's type is no array.
  if (list && list->getType()->isArrayType() && isZeroInitializer(list))
    return;
  analyzer.diag(operand->getBeginLoc(), cast, diag::null_pointer_constant_not_NULL);
}

} // namespace

void CheckImplicitZeroToPointer(LintASTAnalyzer &analyzer, const clang::ImplicitCastExpr *cast) {
  if (cast->getCastKind() != clang::CK_NullToPointer || !llvm::isa<clang::IntegerLiteral>(cast->getSubExpr()))
    return;
  // For `static_cast<int *>(0)` the implicit conversion sits directly under the explicit cast, so
  // the zero was converted on request and is not reported.
  const clang::Stmt *parent = firstParentStatement(analyzer, cast);
  if (llvm::isa_and_nonnull<clang::ExplicitCastExpr>(parent))
    return;
  reportImplicitZeroToPointer(analyzer, cast);
}

void CheckNullPointerConstantNotNULL(LintASTAnalyzer &analyzer, const clang::ImplicitCastExpr *cast) {
  if (isDependent(cast) || cast->getCastKind() != clang::CK_NullToPointer)
    return;
  const clang::InitListExpr *list = nullptr;
  // `list` is overwritten for each parent visited, so it holds the nearest enclosing braced list
  // provided that the walk ends once the callback returns true.
  visitWalkAncestors(analyzer, cast, [&](const clang::Stmt *parent, const clang::Stmt *) {
    list = llvm::dyn_cast<clang::InitListExpr>(parent);
    return list != nullptr;
  });
  reportNullPointerConstantNotNULL(analyzer, cast, list);
}

void CheckNullPointerConstantsInBracedList(LintASTAnalyzer &analyzer, const clang::InitListExpr *list) {
  // The walk meets a list as written. Where the front end built a form of its own (C++
  // aggregates, elided braces), the conversions of the elements exist only there.
  const clang::InitListExpr *semantic = list->isSemanticForm() ? nullptr : list->getSemanticForm();
  // With no separate semantic form there are no extra conversions to look for, and the walk
  // handles the elements itself.
  if (!semantic || semantic == list)
    return;
  unsigned zero = 910, notNull = 9080;
  // This function serves two messages that can be enabled independently, so each is asked about
  // separately, once before the loop.
  const bool reportZero = canIssueAnyMessage(currentContext(), &zero, 1);
  const bool reportNotNull = canIssueAnyMessage(currentContext(), &notNull, 1);
  // A conversion that the written list holds itself is met by the walk.
  llvm::SmallPtrSet<const clang::Expr *, 16> written(list->inits().begin(), list->inits().end());
  // Elements found in both forms are skipped, or they would be reported twice. In C++, `S s = {0,
  // 1};` with a pointer as first member holds a plain 0 in the written list and its conversion to
  // a pointer in the semantic one, so it is reported here. Nested lists are not entered.
  for (const clang::Expr *init : semantic->inits())
    if (const auto *cast = llvm::dyn_cast_or_null<clang::ImplicitCastExpr>(init); cast && !written.count(cast)) {
      if (reportZero)
        reportImplicitZeroToPointer(analyzer, cast);
      // The semantic list is passed as the enclosing list, so the exemption for zero-filled arrays
      // applies here too.
      if (reportNotNull)
        reportNullPointerConstantNotNULL(analyzer, cast, semantic);
    }
}

void CheckPointerAddition(LintASTAnalyzer &analyzer, const clang::BinaryOperator *op) {
  // Requiring a pointer result drops `p - q`, whose type is an integer. Subscripts such as `p[n]`
  // are not binary operators and do not arrive here.
  if (op->isTypeDependent() || !isPointer(op->getType()))
    return;
  clang::BinaryOperatorKind code = op->getOpcode();
  if (code != clang::BO_Add && code != clang::BO_Sub && code != clang::BO_AddAssign && code != clang::BO_SubAssign)
    return;
  if (isPointer(op->getLHS()->getType()) && isPointer(op->getRHS()->getType()))
    return;
  // The argument is 0 for `+` and `+=`, and 1 for `-` and `-=`.
  analyzer.diag(op->getOperatorLoc(), op, diag::pointer_addition)
      << int(code == clang::BO_Sub || code == clang::BO_SubAssign);
}

void CheckIncDecPointer(LintASTAnalyzer &analyzer, const clang::UnaryOperator *op) {
  if (!op->isIncrementDecrementOp() || op->isTypeDependent() || !isPointer(op->getType()))
    return;
  // A range-based for loop over an array increments a hidden iterator variable that Clang marks as
  // implicit. Without this test each such loop would be reported.
  if (const auto *ref = llvm::dyn_cast<clang::DeclRefExpr>(ignoreParenImpCasts(op->getSubExpr())))
    if (ref->getDecl()->isImplicit())
      return;
  // The argument is 1 for a decrement and 0 for an increment; prefix and postfix forms are not
  // told apart.
  analyzer.diag(op->getBeginLoc(), op, diag::inc_dec_pointer) << int(op->isDecrementOp());
}

} // namespace tarvex
