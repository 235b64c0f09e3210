// Operators, calls and temporaries: side effects on both sides of an operator (931) and on
// the right of `&&` or `||` (9007), the comma operator (9008) and a comma whose left operand
// does nothing (505), a signed operand mixed into an unsigned division (573), p =
// realloc(p, n) (698), a Boolean passed where no Boolean is expected (730), a call that may
// throw from a destructor outside a try block (1551) and the creation of a temporary (1901).
#include "ast/AncestorSearch.h"
#include "ast/ExpressionServices.h"
#include "ast/LintASTAnalyzer.h"
#include "contexts/LintContextManager.h"
#include "diag/catalogue/Catalogue.h"
#include "exprs/SideEffects.h"
#include "options/LintContext.h"
#include "semantics/FunctionSemantics.h"
#include "strong/StrongTypeOf.h"

#include "clang/AST/ASTContext.h"
#include "clang/AST/Decl.h"
#include "clang/AST/DeclCXX.h"
#include "clang/AST/Expr.h"
#include "clang/AST/ExprCXX.h"
#include "clang/AST/Type.h"

namespace tarvex {

namespace {

bool hasEffect(LintASTAnalyzer &analyzer, const clang::Expr *e) {
  return hasSideEffect(analyzer.sideEffects().computeSideEffects(e, walkInsideAsm(analyzer)));
}

/// The operand before the usual arithmetic conversion: at most one implicit cast removed.
const clang::Expr *beforeConversion(const clang::Expr *e) {
  if (const auto *cast = llvm::dyn_cast<clang::ImplicitCastExpr>(e))
    return cast->getSubExpr();
  return e;
}

/// The variable (canonical) that an expression names, parentheses and implicit casts
/// removed; null for anything else.
const clang::ValueDecl *referencedDecl(const clang::Expr *e) {
  const auto *ref = llvm::dyn_cast<clang::DeclRefExpr>(e->IgnoreParenImpCasts());
  return ref ? llvm::cast<clang::ValueDecl>(ref->getDecl()->getCanonicalDecl()) : nullptr;
}

bool hasPointerType(const clang::Expr *e) {
  return !e->getType().isNull() && e->getType().getCanonicalType()->isPointerType();
}

/// Reports the first argument whose stripped form is Boolean while its parameter is not.
/// The object of an overloaded member operator, its first argument, has no parameter;
/// arguments matched to an ellipsis are not looked at.
template <typename Node>
void reportBooleanArgument(LintASTAnalyzer &analyzer, const Node *call, const clang::FunctionDecl *callee) {
  unsigned params = callee->getNumParams(), args = call->getNumArgs();
  unsigned first = llvm::isa<clang::CXXOperatorCallExpr>(call) && llvm::isa<clang::CXXMethodDecl>(callee) &&
                           args == params + 1
                       ? 1
                       : 0;
  unsigned n = std::min(params, args - first);
  for (unsigned i = 0; i < n; ++i) {
    const clang::Expr *arg = call->getArg(i + first);
    if (!arg || isDependent(arg))
      continue;
    clang::QualType paramType = callee->getParamDecl(i)->getType();
    if (paramType.isNull() || paramType->isDependentType())
      continue;
    if (isEffectivelyBooleanType(arg->IgnoreParenImpCasts()->getType()) && !isEffectivelyBooleanType(paramType)) {
      analyzer.diag(call->getExprLoc(), call, diag::boolean_argument_to_function) << callee << (i + 1);
      return;
    }
  }
}

} // namespace

void CheckSignedUnsignedDivisionMixing(LintASTAnalyzer &analyzer, const clang::BinaryOperator *op) {
  if ((op->getOpcode() != clang::BO_Div && op->getOpcode() != clang::BO_Rem) || isDependent(op))
    return;
  // Only a division carried out in an unsigned type converts a signed operand; one of a
  // narrow unsigned type promoted to int mixes nothing.
  if (op->getType().isNull() || !op->getType()->isUnsignedIntegerOrEnumerationType())
    return;
  const clang::Expr *left = beforeConversion(op->getLHS()), *right = beforeConversion(op->getRHS());
  if (left->getType().isNull() || right->getType().isNull())
    return;
  const clang::Expr *signedOperand = nullptr;
  if (left->getType()->isUnsignedIntegerOrEnumerationType() && right->getType()->isSignedIntegerOrEnumerationType())
    signedOperand = op->getRHS();
  else if (right->getType()->isUnsignedIntegerOrEnumerationType() && left->getType()->isSignedIntegerOrEnumerationType())
    signedOperand = op->getLHS();
  else
    return;
  std::optional<llvm::APSInt> value = integerConstant(signedOperand, *analyzer.astContext);
  if (value && !value->isSignBitSet())
    return;
  analyzer.diag(op->getOperatorLoc(), op, diag::signed_unsigned_division_mixing);
}

void CheckBothSidesHaveSideEffects(LintASTAnalyzer &analyzer, const clang::BinaryOperator *op) {
  if (op->getOpcode() == clang::BO_Comma || isDependent(op->getLHS()) || isDependent(op->getRHS()))
    return;
  if (hasEffect(analyzer, op->getLHS()) && hasEffect(analyzer, op->getRHS()))
    analyzer.diag(op->getOperatorLoc(), op, diag::both_sides_have_side_effects);
}

void CheckRhsOfLogicalOpHasSideEffects(LintASTAnalyzer &analyzer, const clang::BinaryOperator *op) {
  if (!op->isLogicalOp() || op->isInstantiationDependent())
    return;
  if (hasEffect(analyzer, op->getRHS()))
    analyzer.diag(op->getOperatorLoc(), op, diag::rhs_of_logical_op_has_side_effects) << op->getOpcodeStr();
}

void CheckCommaUsed(LintASTAnalyzer &analyzer, const clang::BinaryOperator *op) {
  if (op->getOpcode() == clang::BO_Comma)
    analyzer.diag(op->getOperatorLoc(), op, diag::comma_used);
}

void CheckRedundantLeftArgumentToComma(LintASTAnalyzer &analyzer, const clang::BinaryOperator *op) {
  if (op->getOpcode() != clang::BO_Comma || isDependent(op->getLHS()))
    return;
  if (!hasEffect(analyzer, op->getLHS()))
    analyzer.diag(op->getOperatorLoc(), op, diag::redundant_left_argument_to_comma);
}

void CheckReallocSelfAssign(LintASTAnalyzer &analyzer, const clang::BinaryOperator *op) {
  if (op->getOpcode() != clang::BO_Assign || !hasPointerType(op->getLHS()) || !hasPointerType(op->getRHS()))
    return;
  const clang::ValueDecl *target = referencedDecl(op->getLHS());
  const auto *call = llvm::dyn_cast<clang::CallExpr>(op->getRHS()->IgnoreParenImpCasts()->IgnoreCasts());
  if (!target || !call || call->getNumArgs() == 0)
    return;
  const auto *callee = llvm::dyn_cast_or_null<clang::FunctionDecl>(call->getCalleeDecl());
  const FunctionSemantics *semantics = callee ? analyzer.semanticsOf(callee) : nullptr;
  if (!semantics || semantics->functionKind != FunctionKind_realloc)
    return;
  const clang::Expr *first = call->getArg(0);
  if (referencedDecl(first) != target)
    return;
  analyzer.diag(first->getBeginLoc(), first, diag::realloc_selfassign)
      << llvm::cast<clang::NamedDecl>(target) << op->getLHS()->getSourceRange() << first->getSourceRange();
}

void CheckBooleanArgumentToFunction(LintASTAnalyzer &analyzer, const clang::CallExpr *call) {
  const auto *callee = llvm::dyn_cast_or_null<clang::FunctionDecl>(call->getCalleeDecl());
  if (callee)
    reportBooleanArgument(analyzer, call, callee);
}

void CheckBooleanArgumentToConstructor(LintASTAnalyzer &analyzer, const clang::CXXConstructExpr *construct) {
  if (const clang::CXXConstructorDecl *constructor = construct->getConstructor())
    reportBooleanArgument(analyzer, construct, constructor);
}

void CheckFunctionInDestructorThrows(LintASTAnalyzer &analyzer, const clang::CallExpr *call) {
  const auto *callee = llvm::dyn_cast_or_null<clang::FunctionDecl>(call->getCalleeDecl());
  if (!callee || callee->getType().isNull())
    return;
  const auto *prototype = callee->getType()->getAs<clang::FunctionProtoType>();
  if (!prototype)
    return;
  if (callee->isExternC() && (!currentContext().isOn(Flag::xt) || callee->hasAttr<clang::NoThrowAttr>()))
    return;
  if (clang::isUnresolvedExceptionSpec(prototype->getExceptionSpecType()) ||
      prototype->canThrow() == clang::CT_Cannot)
    return;
  const clang::CXXDestructorDecl *destructor = enclosingDestructorOutsideTry(analyzer, call);
  if (!destructor)
    return;
  analyzer.diag(call->getBeginLoc(), call, diag::function_in_destructor_throws) << callee << destructor;
}

void CheckCreatingTemporary(LintASTAnalyzer &analyzer, const clang::MaterializeTemporaryExpr *temporary) {
  if (temporary->getType().isNull())
    return;
  analyzer.diag(temporary->getExprLoc(), temporary, diag::creating_a_temporary) << temporary->getType();
}

} // namespace tarvex
