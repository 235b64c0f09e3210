// Float intervals and float values.
#include "vt/FloatInterval.h"

#include "core/InternalError.h"
#include "vt/FloatValue.h"

#include "clang/AST/APValue.h"
#include "llvm/ADT/SmallString.h"

namespace tarvex {

using llvm::APFloat;
using Cmp = APFloat::cmpResult;

namespace {

// Computes with closed ranges of floating values and answers comparisons between them as Yes, No
// or Possibly. Arithmetic runs on the bounds through apply, pairwise for sums and over four
// corners for products and quotients. Comparisons hand two bound tests to decide, which says
// Possibly when neither holds, as happens when NaN makes both unordered.
constexpr auto kRounding = APFloat::rmNearestTiesToEven;

// APFloat keeps one semantics object per format, so comparing addresses is enough to tell a float
// from a double.
void checkSameFormat(const APFloat &x, const APFloat &y) {
  TRVX_CHECK(&x.getSemantics() == &y.getSemantics());
}

Cmp compare(const APFloat &x, const APFloat &y) {
  checkSameFormat(x, y);
  return x.compare(y);
}

TriState decide(bool yes, bool no) {
  return yes ? TriState::Yes : no ? TriState::No : TriState::Possibly;
}

using BoundOp = APFloat::opStatus (APFloat::*)(const APFloat &, APFloat::roundingMode);

APFloat apply(const APFloat &x, BoundOp op, const APFloat &y) {
  checkSameFormat(x, y);
  // APFloat arithmetic overwrites its left operand, so it works on a copy. The status is dropped:
  // overflow shows up in the result as infinity, 0/0 as NaN.
  APFloat r = x;
  (r.*op)(y, kRounding);
  return r;
}

/// The least and greatest of the four corner results, in corner order: a later result
/// replaces the current choice only when it compares less (greater), so a NaN stays the
/// choice only when it comes first.
FloatInterval cornerRange(const FloatInterval &a, const FloatInterval &b, BoundOp op) {
  // With mixed signs either end may come from any pairing: [-2, 3] times [-5, 4] gives 10, -8, -15
  // and 12, hence [-15, 12].
  APFloat corners[4] = {apply(a.min, op, b.min), apply(a.min, op, b.max),
                        apply(a.max, op, b.min), apply(a.max, op, b.max)};
  const APFloat *lo = &corners[0], *hi = &corners[0];
  for (const APFloat &c : corners) {
    if (c.compare(*lo) == APFloat::cmpLessThan)
      lo = &c;
    if (hi->compare(c) == APFloat::cmpLessThan)
      hi = &c;
  }
  return FloatInterval(*lo, *hi);
}

} // namespace

FloatInterval::FloatInterval(APFloat lo, APFloat hi) : min(std::move(lo)), max(std::move(hi)) {
  // Checks the members because the parameters have been moved from; the order of the bounds is not
  // checked.
  checkSameFormat(min, max);
}

FloatInterval FloatInterval::add(const FloatInterval &b) const {
  return FloatInterval(apply(min, &APFloat::add, b.min), apply(max, &APFloat::add, b.max));
}

// The least difference takes away the greatest value: [1, 2] minus [0, 5] is [-4, 2].
FloatInterval FloatInterval::subtract(const FloatInterval &b) const {
  return FloatInterval(apply(min, &APFloat::subtract, b.max),
                       apply(max, &APFloat::subtract, b.min));
}

FloatInterval FloatInterval::multiply(const FloatInterval &b) const {
  return cornerRange(*this, b, &APFloat::multiply);
}

FloatInterval FloatInterval::divide(const FloatInterval &b) const {
  return cornerRange(*this, b, &APFloat::divide);
}

FloatInterval FloatInterval::negate() const { return FloatInterval(-max, -min); }

TriState FloatInterval::less(const FloatInterval &b) const {
  // Equal and greater are tested by name because a NaN compares as unordered, which must not count
  // as "not less". [1, 2] against [3, 4] is Yes, [4, 5] against [1, 4] is No, [1, 3] against [2,
  // 5] is Possibly.
  Cmp second = compare(min, b.max);
  return decide(compare(max, b.min) == APFloat::cmpLessThan,
                second == APFloat::cmpEqual || second == APFloat::cmpGreaterThan);
}

TriState FloatInterval::greater(const FloatInterval &b) const {
  Cmp second = compare(max, b.min);
  return decide(compare(min, b.max) == APFloat::cmpGreaterThan,
                second == APFloat::cmpLessThan || second == APFloat::cmpEqual);
}

TriState FloatInterval::equal(const FloatInterval &b) const {
  // Two values from one interval need not be the same value: only single values are
  // certainly equal, as for integer intervals.
  bool same = compare(min, max) == APFloat::cmpEqual && compare(b.min, b.max) == APFloat::cmpEqual &&
              compare(min, b.min) == APFloat::cmpEqual;
  bool disjoint = compare(min, b.max) == APFloat::cmpGreaterThan ||
                  compare(b.min, max) == APFloat::cmpGreaterThan;
  return decide(same, disjoint);
}

TriState FloatInterval::notEqual(const FloatInterval &b) const { return invert(equal(b)); }

namespace {
// 1 when either answer is 1; otherwise 2 when either is 2; otherwise 0.
TriState either(TriState x, TriState y) {
  if (x == TriState::Yes || y == TriState::Yes)
    return TriState::Yes;
  if (x == TriState::Possibly || y == TriState::Possibly)
    return TriState::Possibly;
  return TriState::No;
}
} // namespace

// The two answers are formed apart and then joined, so [1, 2] against [2, 3] is Possibly: neither
// equal nor less is certain.
TriState FloatInterval::lessEqual(const FloatInterval &b) const { return either(equal(b), less(b)); }
TriState FloatInterval::greaterEqual(const FloatInterval &b) const {
  return either(equal(b), greater(b));
}

FloatInterval FloatInterval::hull(const FloatInterval &other) const {
  // A tie also takes the other interval's bound, which shows only for zeros, as -0 and +0 compare
  // equal.
  return FloatInterval(compare(min, other.min) == APFloat::cmpLessThan ? min : other.min,
                       compare(max, other.max) == APFloat::cmpGreaterThan ? max : other.max);
}

std::string FloatInterval::toString() const {
  auto text = [](const APFloat &x) {
    llvm::SmallString<32> s;
    x.toString(s, /*FormatPrecision=*/0, /*FormatMaxPadding=*/3, /*TruncateZero=*/true);
    return std::string(s);
  };
  // NaN is not equal even to itself, so a single NaN value prints both bounds.
  if (compare(min, max) == APFloat::cmpEqual)
    return text(min);
  return text(min) + ":" + text(max);
}

std::unique_ptr<FloatValue> FloatValue::fromAPValue(const clang::APValue &constant) {
  TRVX_CHECK(constant.isFloat());
  return std::make_unique<FloatValue>(FloatInterval(constant.getFloat()));
}

} // namespace tarvex
