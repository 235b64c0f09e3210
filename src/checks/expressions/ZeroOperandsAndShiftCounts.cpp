// Operands whose values the system can bound: a literal zero given to an arithmetic,
// shift or bitwise operator (835), shift counts that are negative or too large for the
// shifted type by its width (598), its MISRA C++ underlying type (9136), its MISRA C:2012
// essential type (9053) or the precision of its value (572), and shifts of signed
// quantities (701 to 704).
#include "ast/ExpressionServices.h"
#include "ast/LintASTAnalyzer.h"
#include "contexts/LintContextManager.h"
#include "diag/catalogue/Catalogue.h"
#include "exprs/BitPrecision.h"
#include "exprs/PrecisionEvaluation.h"
#include "misra/EssentialTypes.h"
#include "misra/UnderlyingTypes.h"
#include "options/LintContext.h"

#include "clang/AST/ASTContext.h"
#include "clang/AST/Expr.h"
#include "clang/Basic/TargetInfo.h"

#include <optional>

namespace tarvex {

namespace {

bool isShift(clang::BinaryOperatorKind op) {
  return op == clang::BO_Shl || op == clang::BO_Shr || op == clang::BO_ShlAssign ||
         op == clang::BO_ShrAssign;
}

bool isRightShift(clang::BinaryOperatorKind op) {
  return op == clang::BO_Shr || op == clang::BO_ShrAssign;
}

/// The shift count of a constant operand: sign-extended to 64 bits when its type is
/// signed, its low 64 bits otherwise; a count wider than 64 significant bits saturates.
int64_t shiftCount(const llvm::APSInt &value) {
  if (value.isSigned())
    return value.getSignificantBits() > 64 ? (value.isNegative() ? INT64_MIN : INT64_MAX)
                                           : value.getSExtValue();
  return value.getActiveBits() > 63 ? INT64_MAX : int64_t(value.getZExtValue());
}

/// " in a constant expression" when the whole operation is an integer constant.
const char *constantContext(const clang::Expr *e, clang::ASTContext &context) {
  if (!e->isInstantiationDependent() && e->isIntegerConstantExpr(context))
    return " in a constant expression";
  return "";
}

bool isZeroLiteral(const clang::Expr *e) {
  const auto *literal = llvm::dyn_cast<clang::IntegerLiteral>(e);
  return literal && literal->getValue().isZero();
}

void reportZeroArgument(LintASTAnalyzer &analyzer, const clang::BinaryOperator *op,
                        const clang::Expr *operand, int side) {
  const clang::Expr *e = ignoreParenImpCasts(operand);
  bool zero = isZeroLiteral(e);
  if (!zero) {
    const auto *ref = llvm::dyn_cast<clang::DeclRefExpr>(e);
    const auto *enumerator = ref ? llvm::dyn_cast<clang::EnumConstantDecl>(ref->getDecl()) : nullptr;
    if (!enumerator || !enumerator->getInitVal().isZero())
      return;
    switch (op->getOpcode()) {
    case clang::BO_Add: case clang::BO_Sub: case clang::BO_Shl: case clang::BO_Shr:
    case clang::BO_AddAssign: case clang::BO_SubAssign: case clang::BO_ShlAssign:
    case clang::BO_ShrAssign:
      return;
    default:
      break;
    }
  }
  analyzer.diag(op->getOperatorLoc(), op, diag::zero_argument)
      << side << op->getOpcodeStr() << constantContext(op, *analyzer.astContext)
      << e->getSourceRange();
}

/// The shift's right operand as a constant count, for a shift that is not dependent and
/// whose left operand has an integer type.
std::optional<int64_t> constantShiftCount(LintASTAnalyzer &analyzer, const clang::BinaryOperator *op) {
  if (!isShift(op->getOpcode()) || isDependent(op) || !op->getLHS()->getType()->isIntegerType())
    return std::nullopt;
  std::optional<llvm::APSInt> count = integerConstant(op->getRHS(), *analyzer.astContext);
  if (!count)
    return std::nullopt;
  return shiftCount(*count);
}

} // namespace

void CheckZeroArgumentOfBinaryOperator(LintASTAnalyzer &analyzer, const clang::BinaryOperator *op) {
  switch (op->getOpcode()) {
  case clang::BO_Mul: case clang::BO_Div: case clang::BO_Rem: case clang::BO_Add:
  case clang::BO_Sub: case clang::BO_Shl: case clang::BO_Shr: case clang::BO_And:
  case clang::BO_Xor: case clang::BO_Or:
  case clang::BO_MulAssign: case clang::BO_DivAssign: case clang::BO_RemAssign:
  case clang::BO_AddAssign: case clang::BO_SubAssign: case clang::BO_ShlAssign:
  case clang::BO_ShrAssign: case clang::BO_AndAssign: case clang::BO_XorAssign:
  case clang::BO_OrAssign:
    break;
  default:
    return;
  }
  reportZeroArgument(analyzer, op, op->getLHS(), 0);
  reportZeroArgument(analyzer, op, op->getRHS(), 1);
}

void CheckZeroArgumentOfUnaryOperator(LintASTAnalyzer &analyzer, const clang::UnaryOperator *op) {
  if (op->getOpcode() != clang::UO_Plus && op->getOpcode() != clang::UO_Minus)
    return;
  if (!isZeroLiteral(op->getSubExpr()))
    return;
  analyzer.diag(op->getOperatorLoc(), op, diag::zero_argument)
      << 2 << clang::UnaryOperator::getOpcodeStr(op->getOpcode())
      << constantContext(op, *analyzer.astContext) << op->getSubExpr()->getSourceRange();
}

void CheckExcessiveShiftLeft(LintASTAnalyzer &analyzer, const clang::BinaryOperator *op) {
  if (op->getOpcode() != clang::BO_Shl || op->getRHS()->isValueDependent())
    return;
  std::optional<int64_t> count = constantShiftCount(analyzer, op);
  if (!count)
    return;
  uint64_t width = analyzer.astContext->getTypeSize(op->getLHS()->getType());
  if (*count >= 0 && uint64_t(*count) < width)
    return;
  analyzer.diag(op->getRHS()->getBeginLoc(), op, diag::excessive_shift_left)
      << static_cast<unsigned long long>(width) << int(int32_t(uint32_t(uint64_t(*count))));
}

void CheckShiftingAtLeastUnderlyingTypePrecision(LintASTAnalyzer &analyzer,
                                                 const clang::BinaryOperator *op) {
  std::optional<int64_t> count = constantShiftCount(analyzer, op);
  if (!count)
    return;
  clang::QualType underlying = misraCppUnderlyingType(op->getLHS(), *analyzer.astContext);
  if (underlying.isNull() || underlying->isIncompleteType() || underlying->isDependentType())
    return;
  if (*count >= int64_t(analyzer.astContext->getTypeSize(underlying)))
    analyzer.diag(analyzer.beginOf(op->getLHS()), op, diag::shifting_at_least_underlying_type_precision);
}

void CheckMisraC3Rule12_2(LintASTAnalyzer &analyzer, const clang::BinaryOperator *op) {
  std::optional<int64_t> count = constantShiftCount(analyzer, op);
  if (!count)
    return;
  EssentialType type = essentialType(op->getLHS(), *analyzer.astContext);
  if (!type.widthKnown || type.is(EssentialTypeCategory::Enum))
    return;
  if (*count >= int64_t(type.width))
    analyzer.diag(analyzer.beginOf(op->getLHS()), op, diag::misra_c3_rule_12_2)
        << "at least the precision of the essential type of the left hand side";
  else if (*count < 0)
    analyzer.diag(analyzer.beginOf(op->getLHS()), op, diag::misra_c3_rule_12_2) << "negative";
}

void CheckExcessivePrecisionBasedShifting(LintASTAnalyzer &analyzer, const clang::BinaryOperator *op) {
  if (!isRightShift(op->getOpcode()))
    return;
  std::optional<int64_t> count = constantShiftCount(analyzer, op);
  if (!count || *count < 0)
    return;
  clang::ASTContext &context = *analyzer.astContext;
  std::optional<PrecisionValue> left = evaluatePrecisionValue(op->getLHS(), context);
  // A left operand known to be zero (`0 >> SHIFT` in a table of scaled sizes) has no bit
  // to shift out.
  if (!left || left->zero.isAllOnes())
    return;
  uint64_t d = uint64_t(*count);
  // The upper estimate of the bits: every bit is shifted out only when the largest value
  // the left operand may take has no more bits than the count. The lower one falls short
  // of a carry (`(a + b) >> 8` of two bytes) and of a shift by an unknown amount
  // (`(1 << w) >> 1`), whose bits a right shift keeps.
  uint32_t bits = precisionBits(*left, false, 1);
  uint32_t shown;
  if (d >= bits)
    shown = bits;
  else if (bits - d == 1 && op->getLHS()->getType()->isSignedIntegerType() &&
           !mayBeNegative(op->getLHS(), context))
    shown = precisionBits(*left, true, 1);
  else
    return;
  analyzer.diag(analyzer.beginOf(op->getLHS()), op, diag::excessive_precision_based_shifting)
      << shown << unsigned(uint32_t(d));
}

void CheckShiftOfSignedInt(LintASTAnalyzer &analyzer, const clang::BinaryOperator *op) {
  if (!isShift(op->getOpcode()) || isDependent(op))
    return;
  const clang::Expr *left = op->getLHS(), *right = op->getRHS();
  clang::QualType type = left->getType(), strippedType = left->IgnoreImpCasts()->getType();
  if (type.isNull() || strippedType.isNull() || right->getType().isNull() ||
      strippedType->isUnsignedIntegerOrEnumerationType())
    return;
  clang::ASTContext &context = *analyzer.astContext;
  const clang::TargetInfo &target = context.getTargetInfo();
  BitPrecision whole = expressionPrecision(op, context);
  bool mayExceed = false;
  if (whole.isKnown && integerConstant(right, context)) {
    const auto *builtin = type->getAs<clang::BuiltinType>();
    if (builtin) {
      clang::BuiltinType::Kind k = builtin->getKind();
      using K = clang::BuiltinType;
      uint32_t g = whole.bitCount;
      mayExceed = (target.getIntWidth() < g && k == K::Int) ||
                  (target.getLongWidth() < g && (k == K::Int || k == K::UInt || k == K::Long)) ||
                  (target.getLongLongWidth() < g &&
                   (k == K::Int || k == K::UInt || k == K::Long || k == K::ULong || k == K::LongLong));
    }
  } else {
    BitPrecision count = expressionPrecision(right, context);
    if (count.isKnown)
      mayExceed = count.bitCount > 7;
    else if (whole.isKnown)
      mayExceed = whole.bitCount > context.getTypeSize(type);
  }
  if (!mayExceed && !mayBeNegative(left, context))
    return;
  if (!right->getType()->isIntegralOrEnumerationType())
    return;
  bool narrow = context.getTypeSize(type) <= context.getTypeSize(context.IntTy);
  if (!isRightShift(op->getOpcode())) {
    analyzer.diag(analyzer.beginOf(left), op, narrow ? diag::shift_left_signed_int : diag::shift_left_signed_long)
        << type.getAsString(context.getPrintingPolicy());
    return;
  }
  if (std::optional<llvm::APSInt> value = integerConstant(ignoreParenImpCasts(left), context))
    if (value->isUnsigned() || !value->isNegative())
      return;
  analyzer.diag(analyzer.beginOf(left), op, narrow ? diag::shift_right_signed_int : diag::shift_right_signed_long)
      << type.getAsString(context.getPrintingPolicy());
}

} // namespace tarvex
