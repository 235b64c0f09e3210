// An integer operation whose result may have overflowed before a conversion widened it:
// an int addition converted to long (776), and an addition or subtraction (942) or a
// multiplication or left shift (790) converted to a floating type. The widths of the
// integer types follow the size options in force at the node.
#include "ast/ExpressionServices.h"
#include "ast/LintASTAnalyzer.h"
#include "contexts/LintContextManager.h"
#include "diag/catalogue/Catalogue.h"
#include "exprs/BitPrecision.h"
#include "options/LintContext.h"

#include "clang/AST/ASTContext.h"
#include "clang/AST/Expr.h"

namespace tarvex {

namespace {

/// Width in bits of an integer type of `size` char units, by the size options in force.
int64_t widthOf(int32_t SizeOptions::*size) {
  const SizeOptions &sizes = currentContext().sizes;
  return int64_t(sizes.sb) * sizes.sc * (sizes.*size);
}

bool isCanonically(clang::QualType t, clang::BuiltinType::Kind kind) {
  return t.getCanonicalType()->isSpecificBuiltinType(kind);
}

/// The integer operation a cast converts, with its implicit wrappers removed.
const clang::BinaryOperator *convertedOperation(const clang::CastExpr *cast) {
  const clang::Expr *operand = cast->getSubExpr();
  return operand ? llvm::dyn_cast<clang::BinaryOperator>(ignoreParenImpCasts(operand)) : nullptr;
}

/// Whether both operands of the operation are constants whose result its type holds: then
/// nothing overflowed before the conversion (`(long)(INT_MAX / 2 + 1)`).
bool foldsWithinItsType(const clang::BinaryOperator *b, clang::ASTContext &context) {
  std::optional<llvm::APSInt> l = integerConstant(b->getLHS(), context);
  if (!l)
    return false;
  std::optional<llvm::APSInt> r = integerConstant(b->getRHS(), context);
  if (!r)
    return false;
  bool overflow = false;
  if (b->getOpcode() == clang::BO_Shl) {
    if (r->isNegative() || r->uge(l->getBitWidth()))
      return false;
    (void)(l->isSigned() ? l->sshl_ov(*r, overflow) : l->ushl_ov(*r, overflow));
    return !overflow;
  }
  if (l->getBitWidth() != r->getBitWidth() || l->isSigned() != r->isSigned())
    return false;
  switch (b->getOpcode()) {
  case clang::BO_Add:
    (void)(l->isSigned() ? l->sadd_ov(*r, overflow) : l->uadd_ov(*r, overflow));
    break;
  case clang::BO_Sub:
    (void)(l->isSigned() ? l->ssub_ov(*r, overflow) : l->usub_ov(*r, overflow));
    break;
  case clang::BO_Mul:
    (void)(l->isSigned() ? l->smul_ov(*r, overflow) : l->umul_ov(*r, overflow));
    break;
  default:
    return false;
  }
  return !overflow;
}

} // namespace

void CheckTruncationOfAddition(LintASTAnalyzer &analyzer, const clang::CastExpr *cast) {
  if (!isCanonically(cast->getType(), clang::BuiltinType::Long))
    return;
  const clang::BinaryOperator *b = convertedOperation(cast);
  if (!b || b->getOpcode() != clang::BO_Add || isDependent(b) ||
      !isCanonically(b->getType(), clang::BuiltinType::Int))
    return;
  int64_t intWidth = widthOf(&SizeOptions::si);
  if (widthOf(&SizeOptions::sl) == intWidth)
    return;
  BitPrecision p = expressionPrecision(b, *analyzer.astContext);
  if (!p.isKnown || int64_t(int32_t(p.bitCount)) < intWidth || foldsWithinItsType(b, *analyzer.astContext))
    return;
  analyzer.diag(cast->getBeginLoc(), cast, diag::truncation_of_addition);
}

void CheckTruncatedOperationPromotedToFloat(LintASTAnalyzer &analyzer, const clang::CastExpr *cast) {
  if (isDependent(cast) || !cast->getType()->isFloatingType())
    return;
  const clang::BinaryOperator *b = convertedOperation(cast);
  if (!b || isDependent(b))
    return;
  const char *word;
  unsigned id;
  switch (b->getOpcode()) {
  case clang::BO_Add:
    word = "addition", id = diag::float_promotion_of_truncated_addition;
    break;
  case clang::BO_Sub:
    word = "subtraction", id = diag::float_promotion_of_truncated_addition;
    break;
  case clang::BO_Mul:
    word = "multiplication", id = diag::float_promotion_of_truncated_mul_shl;
    break;
  case clang::BO_Shl:
    word = "left shift", id = diag::float_promotion_of_truncated_mul_shl;
    break;
  default:
    return;
  }
  clang::QualType t = b->getType();
  if (!t->isIntegerType())
    return;
  if (const auto *e = t.getCanonicalType()->getAs<clang::EnumType>())
    t = e->getDecl()->getIntegerType();
  if (t.isNull())
    return;
  int64_t width;
  if (isCanonically(t, clang::BuiltinType::LongLong) || isCanonically(t, clang::BuiltinType::ULongLong))
    width = widthOf(&SizeOptions::sll);
  else if (isCanonically(t, clang::BuiltinType::Long) || isCanonically(t, clang::BuiltinType::ULong))
    width = widthOf(&SizeOptions::sl);
  else
    width = widthOf(&SizeOptions::si);
  BitPrecision p = expressionPrecision(b, *analyzer.astContext);
  if (!p.isKnown || int64_t(p.bitCount) < width)
    return;
  if (b->getOpcode() == clang::BO_Sub && !mayBeNegative(b->getRHS(), *analyzer.astContext))
    return;
  if (foldsWithinItsType(b, *analyzer.astContext))
    return;
  analyzer.diag(cast->getBeginLoc(), cast, id) << word << cast->getType();
}

} // namespace tarvex
