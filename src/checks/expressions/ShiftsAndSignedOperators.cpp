// 648 for a left shift of a constant by a constant count whose result needs more bits than
// the promoted left operand's type has: unsigned left operands are checked too (by their
// active bits), and the sign-bit form is only for types that are not unsigned. Counts
// that are negative or not less than the width, and negative left operands, are the front
// end's own warnings; nothing in C++20 or later, with signed overflow defined, in OpenCL,
// for compound assignments or for fixed-point operands. The front end's own reports of
// these overflows (without the operator) are dropped by the diagnostic rewriter.
#include "ast/LintASTAnalyzer.h"
#include "diag/catalogue/Catalogue.h"

#include "clang/AST/ASTContext.h"
#include "clang/Basic/DiagnosticSema.h"
#include "clang/AST/Expr.h"
#include "ast/ExpressionServices.h"
#include <optional>

namespace tarvex {

void CheckShiftResultOverflow(LintASTAnalyzer &analyzer, const clang::BinaryOperator *shift) {
  if (shift->getOpcode() != clang::BO_Shl)
    return;
  const clang::ASTContext &context = *analyzer.astContext;
  const clang::LangOptions &lang = context.getLangOpts();
  if (lang.OpenCL || lang.isSignedOverflowDefined() || lang.CPlusPlus20)
    return;
  const clang::Expr *lhs = shift->getLHS(), *rhs = shift->getRHS();
  if (lhs->isValueDependent() || rhs->isValueDependent() || lhs->containsErrors() || rhs->containsErrors())
    return;
  clang::QualType resultType = lhs->getType();
  if (resultType->isFixedPointType() || !resultType->isIntegerType())
    return;
  clang::Expr::EvalResult right, left;
  if (!rhs->EvaluateAsInt(right, context) || !lhs->EvaluateAsInt(left, context))
    return;
  llvm::APSInt count = right.Val.getInt();
  if (count.isSigned() && count.isNegative())
    return;
  const unsigned leftSize = context.getIntWidth(resultType);
  if (count.uge(leftSize))
    return;
  llvm::APSInt value = left.Val.getInt();
  if (value.isSigned() && value.isNegative())
    return;
  const bool unsignedType = resultType->hasUnsignedIntegerRepresentation();
  const uint64_t bits = count.getZExtValue() + (unsignedType ? value.getActiveBits() : value.getSignificantBits());
  if (bits <= leftSize)
    return;
  llvm::APInt result = value.isUnsigned() ? value.zext(unsigned(bits)) : value.sext(unsigned(bits));
  result <<= unsigned(count.getZExtValue());
  llvm::SmallString<40> hex("0x");
  result.toString(hex, 16, /*Signed=*/false, /*formatAsCLiteral=*/false, /*UpperCase=*/true);
  if (bits - 1 == leftSize && !unsignedType) {
    analyzer.diag(shift->getOperatorLoc(), shift, diag::warn_shift_result_sets_sign_bit)
        << "<<" << hex.str() << resultType << lhs->getSourceRange() << rhs->getSourceRange();
    return;
  }
  analyzer.diag(shift->getOperatorLoc(), shift, diag::warn_shift_result_gt_typewidth)
      << "<<" << hex.str() << unsigned(bits) << resultType << value.getBitWidth() << unsigned(unsignedType)
      << lhs->getSourceRange()
      << rhs->getSourceRange();
}

} // namespace tarvex

// Operators whose result depends on how signed values are represented: the bitwise
// complement of a signed quantity (502) and the right shift of a negative constant (649).
namespace tarvex {

void CheckBitnotSigned(LintASTAnalyzer &analyzer, const clang::UnaryOperator *op) {
  const clang::Expr *operand = op->getSubExpr();
  if (op->getOpcode() != clang::UO_Not || !operand || operand->isTypeDependent() ||
      operand->isValueDependent())
    return;
  if (std::optional<llvm::APSInt> value = integerConstant(operand, *analyzer.astContext))
    if (value->isUnsigned() || !value->isNegative())
      return;
  clang::QualType inner = ignoreParenImpCasts(operand)->getType();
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
  if (!l || !r || !l->isSigned() || !l->isNegative() || (r->isSigned() && r->isNegative()))
    return;
  analyzer.diag(left->getBeginLoc(), op, diag::sign_fill_constant_shift);
}

void CheckNegateUnsigned(LintASTAnalyzer &analyzer, const clang::UnaryOperator *op) {
  if (op->getOpcode() != clang::UO_Minus)
    return;
  const clang::Expr *operand = ignoreParenImpCasts(op->getSubExpr());
  if (!operand->getType()->isUnsignedIntegerType())
    return;
  analyzer.diag(op->getOperatorLoc(), op,
                op->getType()->isSignedIntegerType() ? diag::negate_unsigned_promotion : diag::negate_unsigned)
      << operand->getType() << op->getType();
}

} // namespace tarvex
