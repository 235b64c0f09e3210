/*
 * Works out what values the integer operands of a comparison can have, decides whether two ranges
 * settle its outcome, and cuts a range down to the values that pass a test. The outcome check
 * brings its two intervals to one width and signedness in place before it compares them, so
 * callers see them changed. The narrowing logic is written once, as a template over a small policy
 * that orders and steps bounds. One policy works on machine words and the other on APSInt for
 * wider bounds, so both paths give the same answers.
 */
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
  // A dependent expression is never measured; it goes straight to the one-bit fallback, as does
  // one whose precision comes back as zero bits.
  if (!isDependent(e)) {
    BitPrecision precision = expressionPrecision(e, context);
    // The width is the number of bits the value needs, not the width of its type: an unsigned
    // expression needing 3 bits gives 0:7.
    if (precision.bitCount > 0)
      return APSIntInterval::wholeRange(precision.bitCount, e->getType()->isUnsignedIntegerOrEnumerationType());
  }
  return APSIntInterval(llvm::APSInt(llvm::APInt(1, 0), !signedFallback));
}

namespace {

/// The part of a signed interval at or above zero, unsigned at the same width.
void cutToNonNegative(APSIntInterval &interval) {
  // The caller has ruled out a negative maximum, so the maximum's bits mean the same value when
  // read as unsigned and only its flag changes. Signed 8-bit -5:10 becomes unsigned 0:10.
  interval.min = llvm::APSInt(llvm::APInt::getZero(interval.getBitWidth()), true);
  interval.max.setIsUnsigned(true);
}

} // namespace

bool comparisonOutcomeKnown(APSIntInterval &a, APSIntInterval &b, clang::BinaryOperatorKind op) {
  if (a.isSigned() != b.isSigned()) {
    APSIntInterval &s = a.isSigned() ? a : b;
    // This return comes before any change, so both intervals keep their original bounds, width and
    // signedness here.
    if (s.max.isNegative())
      return true;
    if (s.min.isNegative())
      cutToNonNegative(s);
  }
  matchIntervalWidths(a, b);
  // APSInt equality requires matching signedness, so this test has to follow the width matching.
  // It also catches two equal single values: 5:5 against 5:5 answers no for every operator.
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

namespace {

/// The narrowing by one comparison on bounds of one kind; `B` orders and steps them.
/// `lo` and `hi` start as the range and end as the part that passes.
template <class B>
BoundTest narrowBounds(const B &b, clang::BinaryOperatorKind op, typename B::Bound &lo,
                       typename B::Bound &hi, const typename B::Bound &bmin,
                       const typename B::Bound &bmax, bool replace) {
  switch (op) {
  case clang::BO_LT:
    // Some value passes only if the lowest one is below the largest bound. This also proves that
    // bmax is not the lowest value of the type, so stepping down from it cannot wrap. For 0:10 and
    // a bound of 3:5, hi becomes 4.
    if (!b.less(lo, bmax))
      return BoundTest::Impossible;
    // With `replace`, a start range 0:0 tested against 10 widens to 0:9; without it, hi stays 0.
    if (replace || b.less(b.previous(bmax), hi))
      hi = b.previous(bmax);
    break;
  case clang::BO_LE:
    if (b.less(bmax, lo))
      return BoundTest::Impossible;
    if (replace || b.less(bmax, hi))
      hi = bmax;
    break;
  case clang::BO_GT:
    // Mirror of the less-than case: bmin lies below hi, so stepping up from it stays within the
    // type.
    if (!b.less(bmin, hi))
      return BoundTest::Impossible;
    if (replace || b.less(lo, b.next(bmin)))
      lo = b.next(bmin);
    break;
  case clang::BO_GE:
    if (b.less(hi, bmin))
      return BoundTest::Impossible;
    if (replace || b.less(lo, bmin))
      lo = bmin;
    break;
  case clang::BO_EQ:
    // Disjoint ranges must be rejected first, or the intersection below would end with lo above
    // hi. For 0:10 and 5:20 the result is 5:10. `replace` has no effect on equality.
    if (b.less(bmax, lo) || b.less(hi, bmin))
      return BoundTest::Impossible;
    if (b.less(lo, bmin))
      lo = bmin;
    if (b.less(bmax, hi))
      hi = bmax;
    break;
  case clang::BO_NE:
    // Only a single excluded value can be removed, and only from an end of the range: 0:10 without
    // 0 is 1:10, while excluding 5 leaves 0:10 and still answers Holds. The one-value case is
    // handled before stepping, so lo cannot pass hi.
    if (bmin != bmax)
      return BoundTest::Undecided;
    if (lo == hi && lo == bmin)
      return BoundTest::Impossible;
    if (lo == bmin)
      lo = b.next(lo);
    else if (hi == bmin)
      hi = b.previous(hi);
    break;
  default:
    return BoundTest::Undecided;
  }
  return BoundTest::Holds;
}

/// APSInt bounds of any width.
struct AnyWidthBounds {
  using Bound = llvm::APSInt;
  llvm::APSInt one;
  bool less(const Bound &x, const Bound &y) const { return boundLess(x, y); }
  Bound next(const Bound &x) const { return x + one; }
  Bound previous(const Bound &x) const { return x - one; }
};

/// The bits of bounds of 64 bits or fewer as they are (steps wrap at the width), ordered
/// with the sign bit flipped where signed.
struct WordBounds {
  using Bound = uint64_t;
  uint64_t mask, flip;
  // At 8 bits signed, -1 is 0xFF and 1 is 0x01; flipping the sign bit gives 0x7F and 0x81, which
  // order correctly as unsigned words.
  bool less(Bound x, Bound y) const { return (x ^ flip) < (y ^ flip); }
  Bound next(Bound x) const { return (x + 1) & mask; }
  Bound previous(Bound x) const { return (x - 1) & mask; }
};

} // namespace

BoundTest narrowToComparisonOnAnyWidth(const APSIntInterval &range, clang::BinaryOperatorKind op,
                                       const APSIntInterval &bound, bool replace,
                                       std::optional<APSIntInterval> &narrowed) {
  llvm::APSInt lo = range.min, hi = range.max;
  AnyWidthBounds bounds{makeOne(range.getBitWidth(), range.isUnsigned())};
  BoundTest test = narrowBounds(bounds, op, lo, hi, bound.min, bound.max, replace);
  if (test == BoundTest::Holds && (lo != range.min || hi != range.max))
    narrowed.emplace(lo, hi);
  return test;
}

BoundTest narrowToComparison(const APSIntInterval &range, clang::BinaryOperatorKind op,
                             const APSIntInterval &bound, bool replace,
                             std::optional<APSIntInterval> &narrowed) {
  const unsigned width = range.getBitWidth();
  if (width > 64)
    return narrowToComparisonOnAnyWidth(range, op, bound, replace, narrowed);
  // Width 64 needs its own mask because shifting a 64-bit word by 64 is undefined.
  const WordBounds bounds{width == 64 ? ~uint64_t(0) : (uint64_t(1) << width) - 1,
                          range.isUnsigned() ? 0 : uint64_t(1) << (width - 1)};
  const uint64_t min = range.min.getZExtValue(), max = range.max.getZExtValue();
  uint64_t lo = min, hi = max;
  BoundTest test =
      narrowBounds(bounds, op, lo, hi, bound.min.getZExtValue(), bound.max.getZExtValue(), replace);
  if (test == BoundTest::Holds && (lo != min || hi != max)) {
    const bool isUnsigned = range.isUnsigned();
    narrowed.emplace(llvm::APSInt(llvm::APInt(width, lo), isUnsigned),
                     llvm::APSInt(llvm::APInt(width, hi), isUnsigned));
  }
  return test;
}

} // namespace tarvex
