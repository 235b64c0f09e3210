#include "vt/ComparisonRanges.h"

#include "ast/ExpressionServices.h"
#include "core/InternalError.h"
#include "exprs/BitPrecision.h"
#include "vt/IntervalConversions.h"

#include "clang/AST/ASTContext.h"
#include "clang/AST/Expr.h"

namespace tarvex {

APSIntInterval constantInterval(const clang::Expr *e, clang::ASTContext &context, bool signedFallback) {
  if (std::optional<llvm::APSInt> value = integerConstant(e, context))
    return APSIntInterval(*value);
  if (!isDependent(e)) {
    BitPrecision precision = expressionPrecision(e, context);
    if (precision.bitCount > 0)
      return APSIntInterval::wholeRange(precision.bitCount, e->getType()->isUnsignedIntegerOrEnumerationType());
  }
  return APSIntInterval(llvm::APSInt(llvm::APInt(1, 0), !signedFallback));
}

namespace {

/// The part of a signed interval at or above zero, unsigned at the same width.
void cutToNonNegative(APSIntInterval &interval) {
  interval.min = llvm::APSInt(llvm::APInt::getZero(interval.getBitWidth()), true);
  interval.max.setIsUnsigned(true);
}

} // namespace

bool comparisonOutcomeKnown(APSIntInterval &a, APSIntInterval &b, clang::BinaryOperatorKind op) {
  if (a.isSigned() != b.isSigned()) {
    APSIntInterval &s = a.isSigned() ? a : b;
    if (s.max.isNegative())
      return true;
    if (s.min.isNegative())
      cutToNonNegative(s);
  }
  matchIntervalWidths(a, b);
  if (a.min == b.max || b.min == a.max)
    return false;
  TriState outcome = TriState::Possibly;
  switch (op) {
  case clang::BO_LT: outcome = a.less(b); break;
  case clang::BO_GT: outcome = a.greater(b); break;
  case clang::BO_LE: outcome = a.lessEqual(b); break;
  case clang::BO_GE: outcome = a.greaterEqual(b); break;
  case clang::BO_EQ: outcome = a.equal(b); break;
  case clang::BO_NE: outcome = a.notEqual(b); break;
  default:
    TRVX_CHECK(false && "comparison operator expected");
  }
  return outcome != TriState::Possibly;
}

} // namespace tarvex
