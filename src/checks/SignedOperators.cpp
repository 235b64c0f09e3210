// Operators whose result depends on how signed values are represented: the bitwise
// complement of a signed quantity (502) and the right shift of a negative constant (649).
#include "ast/ExpressionServices.h"
#include "ast/LintASTAnalyzer.h"
#include "diag/catalogue/Catalogue.h"

#include "clang/AST/ASTContext.h"
#include "clang/AST/Expr.h"

#include <optional>

namespace tarvex {

// Two separate checks, each given one operator node, that return early on whatever they cannot
// judge and report at most once. Both reject type- or value-dependent code before they ask
// integerConstant for a value. The complement check still reports a signed operand with no
// constant value, while the shift check needs both operands to be constant.
void CheckBitnotSigned(LintASTAnalyzer &analyzer, const clang::UnaryOperator *op) {
  const clang::Expr *operand = op->getSubExpr();
  if (op->getOpcode() != clang::UO_Not || !operand || operand->isTypeDependent() ||
      operand->isValueDependent())
    return;
  if (std::optional<llvm::APSInt> value = integerConstant(operand, *analyzer.astContext))
    if (value->isUnsigned() || !value->isNegative())
      return;
  // For an unsigned char `c`, promotion makes the operand of `~c` an int, so the type under the
  // implicit casts is tested first.
  clang::QualType inner = operand->IgnoreParenImpCasts()->getType();
  if (!inner.isNull() && inner->isUnsignedIntegerType())
    return;
  if (operand->getType()->isSignedIntegerType())
    analyzer.diag(op->getOperatorLoc(), op, diag::bitnot_signed);
}

void CheckSignFillConstantShift(LintASTAnalyzer &analyzer, const clang::BinaryOperator *op) {
  if (op->getOpcode() != clang::BO_Shr || op->isTypeDependent() || op->isValueDependent())
    return;
  const clang::Expr *left = op->getLHS(), *right = op->getRHS();
  if (left->getType()->isUnsignedIntegerType())
    return;
  std::optional<llvm::APSInt> l = integerConstant(left, *analyzer.astContext);
  std::optional<llvm::APSInt> r = integerConstant(right, *analyzer.astContext);
  // `-8 >> 1` passes on to the report; `8 >> 1` stops here.
  if (!l || !r || !l->isSigned() || !l->isNegative() || (r->isSigned() && r->isNegative()))
    return;
  analyzer.diag(left->getBeginLoc(), op, diag::sign_fill_constant_shift);
}

} // namespace tarvex
