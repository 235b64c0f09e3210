// The fixed 128-bit signed interval: native arithmetic with the rules of APSIntInterval.
#include "vt/Int128Interval.h"

#include "vt/IntervalConversions.h"
#include "vt/IntervalCore.h"

#include "llvm/ADT/ArrayRef.h"

#include <array>
#include <limits>

namespace tarvex {

using Bound = Int128Interval::Bound;
using Exact128 = vt::core::Exact<Bound>;

namespace {

constexpr Bound kMax = std::numeric_limits<Bound>::max();
constexpr Bound kMin = std::numeric_limits<Bound>::min();

// Three-way order in the <0, 0, >0 form that the vt::core templates expect of their `cmp`.
int order(Bound x, Bound y) { return x < y ? -1 : x > y ? 1 : 0; }
int sign(Bound x) { return order(x, 0); }

// `r` holds the wrapped sum even on overflow. A sum overflows only when both operands have the
// same sign, so the sign of `x` alone gives the direction: kMax + 1 yields turns 1 and value kMin.
Exact128 exactAdd(Bound x, Bound y) {
  Bound r;
  bool overflow = __builtin_add_overflow(x, y, &r);
  return {overflow ? (x < 0 ? -1 : 1) : 0, r};
}

// A difference overflows only when the signs differ, so `x` again gives the direction: kMin - 1
// yields turns -1 and value kMax. A zero `x` counts as non-negative, which is right for 0 - kMin.
Exact128 exactSubtract(Bound x, Bound y) {
  Bound r;
  bool overflow = __builtin_sub_overflow(x, y, &r);
  return {overflow ? (x < 0 ? -1 : 1) : 0, r};
}

// Clamps instead of wrapping, so turns is 0 at every corner and `multiply` never falls back to the
// whole range. Neither factor is zero on overflow, so their signs decide the side.
Exact128 saturatedProduct(Bound x, Bound y) {
  Bound r;
  if (__builtin_mul_overflow(x, y, &r))
    r = (x < 0) != (y < 0) ? kMin : kMax;
  return {0, r};
}

// The extremes of these operations lie at the corners. [kMax, kMax] + [1, 2] wraps uniformly to
// [kMin, kMin + 1], while [kMax, kMax] + [0, 1] straddles the wrap and gives the whole range.
template <class Op> Int128Interval cornerHull(const Int128Interval &a, const Int128Interval &b, Op op) {
  std::array<Exact128, 4> corners = {op(a.min, b.min), op(a.min, b.max), op(a.max, b.min),
                                     op(a.max, b.max)};
  auto hull = vt::core::uniformHull(corners.data(), corners.size(), order);
  return hull ? Int128Interval(hull->first, hull->second) : Int128Interval::wholeRange();
}

Bound boundOf(const llvm::APSInt &x) {
  if (x.getBitWidth() <= 64)
    return x.isUnsigned() ? Bound(x.getZExtValue()) : Bound(x.getSExtValue());
  // A signed 128-bit bound is the value itself.
  if (x.getBitWidth() == 128 && x.isSigned()) {
    // Word 0 is the low half. Joining the halves as unsigned keeps the bit pattern, sign bit
    // included.
    const uint64_t *words = x.getRawData();
    return Bound((static_cast<unsigned __int128>(words[1]) << 64) | words[0]);
  }
  // `saturatingConvert` reads only the width and signedness of `wide`, then replaces its zero.
  llvm::APSInt wide(llvm::APInt(128, 0), false);
  saturatingConvert(wide, x);
  const uint64_t *words = wide.getRawData();
  return Bound((static_cast<unsigned __int128>(words[1]) << 64) | words[0]);
}

llvm::APSInt apsIntOf(Bound x) {
  // Split as unsigned, so -1 becomes two words of all ones.
  auto bits = static_cast<unsigned __int128>(x);
  uint64_t words[2] = {static_cast<uint64_t>(bits), static_cast<uint64_t>(bits >> 64)};
  return llvm::APSInt(llvm::APInt(128, llvm::ArrayRef<uint64_t>(words)), false);
}

} // namespace

Int128Interval Int128Interval::fromInterval(const APSIntInterval &interval) {
  return Int128Interval(boundOf(interval.min), boundOf(interval.max));
}

APSIntInterval Int128Interval::toInterval() const {
  return APSIntInterval(apsIntOf(min), apsIntOf(max));
}

TriState Int128Interval::isZero() const { return vt::core::signQueries(min, max, sign).isZero(); }
TriState Int128Interval::isPositive() const {
  return vt::core::signQueries(min, max, sign).isPositive();
}
TriState Int128Interval::isNegative() const {
  return vt::core::signQueries(min, max, sign).isNegative();
}
TriState Int128Interval::isNonNegative() const {
  return vt::core::signQueries(min, max, sign).isNonNegative();
}

Int128Interval Int128Interval::add(const Int128Interval &b) const {
  return cornerHull(*this, b, exactAdd);
}
Int128Interval Int128Interval::subtract(const Int128Interval &b) const {
  return cornerHull(*this, b, exactSubtract);
}
Int128Interval Int128Interval::multiply(const Int128Interval &b) const {
  return cornerHull(*this, b, saturatedProduct);
}

// [1, 2] against [3, 5] is Yes, [5, 6] against [3, 5] is No, and [1, 3] against [3, 5] is
// Possibly.
TriState Int128Interval::less(const Int128Interval &b) const {
  return vt::core::compare(min, max, b.min, b.max, order).less();
}
TriState Int128Interval::greater(const Int128Interval &b) const {
  return vt::core::compare(min, max, b.min, b.max, order).greater();
}
TriState Int128Interval::lessEqual(const Int128Interval &b) const {
  return vt::core::compare(min, max, b.min, b.max, order).lessEqual();
}
TriState Int128Interval::greaterEqual(const Int128Interval &b) const {
  return vt::core::compare(min, max, b.min, b.max, order).greaterEqual();
}
TriState Int128Interval::equal(const Int128Interval &b) const {
  return vt::core::compare(min, max, b.min, b.max, order).equal();
}
TriState Int128Interval::notEqual(const Int128Interval &b) const {
  return vt::core::compare(min, max, b.min, b.max, order).notEqual();
}

} // namespace tarvex
