// Operands of comparisons: a value of the Boolean strong type that is not already a
// plain Boolean should only be tested against zero (697), since any non-zero value
// stands for true; a string literal compared compares its address (779).
#include "ast/ExpressionServices.h"
#include "ast/LintASTAnalyzer.h"
#include "diag/catalogue/Catalogue.h"
#include "strong/StrongTypeOf.h"
#include "strong/StrongTypes.h"

#include "clang/AST/ASTContext.h"
#include "clang/AST/Expr.h"

#include <optional>

namespace tarvex {

namespace {

bool isIntegerConstant(const clang::Expr *e, clang::ASTContext &context, int64_t value) {
  std::optional<llvm::APSInt> v = integerConstant(e, context);
  return v && *v == value;
}

/// A value of the Boolean strong type that may hold values other than 0 and 1.
bool isNonBooleanStrongBoolean(const clang::Expr *e, clang::ASTContext &context) {
  const StrongType *boolean = strongTypes().booleanType;
  if (!boolean || strongTypeOfExpression(e) != boolean)
    return false;
  if (e->getType()->isBooleanType())
    return false;
  if (isIntegerConstant(e, context, 0) || isIntegerConstant(e, context, 1))
    return false;
  return !e->isKnownToHaveBooleanValue(/*Semantic=*/true);
}

} // namespace

void CheckStrongBooleanComparison(LintASTAnalyzer &analyzer, const clang::BinaryOperator *b) {
  if (b->isTypeDependent() || b->isValueDependent() || b->containsErrors() || !b->isEqualityOp())
    return;
  if (!strongTypes().booleanType)
    return;
  clang::ASTContext &context = *analyzer.astContext;
  const clang::Expr *left = b->getLHS(), *right = b->getRHS();
  bool leftBoolean = isNonBooleanStrongBoolean(left, context);
  bool rightBoolean = isNonBooleanStrongBoolean(right, context);
  bool leftZero = isIntegerConstant(left, context, 0), rightZero = isIntegerConstant(right, context, 0);
  if ((rightBoolean && !leftZero) || (leftBoolean && !rightZero))
    analyzer.diag(b->getOperatorLoc(), b, diag::strong_boolean_should_be_equality_compared_only_with_zero);
}

void CheckStringLiteralComparison(LintASTAnalyzer &analyzer, const clang::BinaryOperator *b) {
  if (!b->isComparisonOp() || b->isTypeDependent())
    return;
  for (const clang::Expr *operand : {b->getLHS(), b->getRHS()}) {
    const clang::Expr *stripped = ignoreParenImpCasts(operand);
    if (llvm::isa<clang::StringLiteral>(stripped))
      analyzer.diag(b->getOperatorLoc(), b, diag::string_literal_comparison)
          << b->getOpcodeStr() << stripped->getSourceRange();
  }
}

} // namespace tarvex
