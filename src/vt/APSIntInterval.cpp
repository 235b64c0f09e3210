// Integer intervals: arithmetic, comparisons and text.
#include "vt/APSIntInterval.h"

#include "core/InternalError.h"
#include "vt/Int128Interval.h"
#include "vt/IntervalCore.h"

#include "llvm/ADT/SmallString.h"

#include <algorithm>
#include <array>
#include <atomic>

namespace tarvex {

using llvm::APInt;
using llvm::APSInt;
using ExactBound = vt::core::Exact<APInt>;
using vt::core::Turns;

namespace {

/// Orders two bounds of one width as signed or unsigned numbers.
struct BoundOrder {
  bool isUnsigned;
  int operator()(const APInt &x, const APInt &y) const { return compareBounds(x, y, isUnsigned); }
};

struct BoundSign {
  bool isUnsigned;
  int operator()(const APInt &x) const {
    if (x.isZero())
      return 0;
    return !isUnsigned && x.isNegative() ? -1 : 1;
  }
};

ExactBound exactAdd(const APInt &x, const APInt &y, bool isUnsigned) {
  bool overflow = false;
  APInt r = isUnsigned ? x.uadd_ov(y, overflow) : x.sadd_ov(y, overflow);
  Turns turns = !overflow ? 0 : isUnsigned ? 1 : x.isNegative() ? -1 : 1;
  return {turns, std::move(r)};
}

ExactBound exactSubtract(const APInt &x, const APInt &y, bool isUnsigned) {
  bool overflow = false;
  APInt r = isUnsigned ? x.usub_ov(y, overflow) : x.ssub_ov(y, overflow);
  Turns turns = !overflow ? 0 : isUnsigned ? -1 : x.isNegative() ? -1 : 1;
  return {turns, std::move(r)};
}

ExactBound exactDivide(const APInt &x, const APInt &y, bool isUnsigned) {
  if (isUnsigned)
    return {0, x.udiv(y)};
  bool overflow = false; // only the most negative value divided by -1
  APInt r = x.sdiv_ov(y, overflow);
  return {overflow ? 1 : 0, std::move(r)};
}

ExactBound exactNegate(const APInt &x, bool isUnsigned) {
  if (isUnsigned)
    return {x.isZero() ? 0 : -1, -x};
  return {x.isMinSignedValue() ? 1 : 0, -x};
}

/// The signed product at width w, saturated at the type limits when it does not fit.
ExactBound saturatedProduct(const APInt &x, const APInt &y) {
  bool overflow = false;
  APInt r = x.smul_ov(y, overflow);
  if (overflow) {
    unsigned w = x.getBitWidth();
    r = x.isNegative() != y.isNegative() ? APInt::getSignedMinValue(w)
                                         : APInt::getSignedMaxValue(w);
  }
  return {0, std::move(r)};
}

/// The unsigned product of two bounds of at most 64 bits, exact in 128 bits.
ExactBound narrowUnsignedProduct(const APInt &x, const APInt &y) {
  unsigned w = x.getBitWidth();
  unsigned __int128 p = static_cast<unsigned __int128>(x.getZExtValue()) * y.getZExtValue();
  uint64_t low = static_cast<uint64_t>(p);
  if (w < 64)
    low &= (uint64_t(1) << w) - 1;
  return {static_cast<Turns>(p >> w), APInt(w, low)};
}

/// The wrap-aware hull of exact results, taking their wrapped values over: a bound wider
/// than 64 bits moves into the interval rather than being copied.
template <size_t N>
APSIntInterval hullOf(std::array<ExactBound, N> &&results, unsigned width, bool isUnsigned) {
  std::optional<std::pair<size_t, size_t>> ends =
      vt::core::uniformHullEnds(results.data(), N, BoundOrder{isUnsigned});
  if (!ends)
    return APSIntInterval(width, isUnsigned);
  APSInt hi(ends->first == ends->second ? results[ends->second].value
                                        : std::move(results[ends->second].value),
            isUnsigned);
  return APSIntInterval(APSInt(std::move(results[ends->first].value), isUnsigned), std::move(hi));
}

/// Applies a bound operation to the four corners (a.min, b.min), (a.min, b.max),
/// (a.max, b.min), (a.max, b.max) and takes their wrap-aware hull.
template <class Op>
APSIntInterval cornerHull(const APSIntInterval &a, const APSIntInterval &b, Op op) {
  bool u = a.isUnsigned();
  std::array<ExactBound, 4> corners = {op(a.min, b.min, u), op(a.min, b.max, u),
                                       op(a.max, b.min, u), op(a.max, b.max, u)};
  return hullOf(std::move(corners), a.getBitWidth(), u);
}

// ---- Bounds of at most 64 bits on machine words ----------------------------------------
// The exact result of an addition, subtraction or product of two such bounds fits in 128
// bits; it is taken apart into turns and wrapped value only for the hull's two ends. The
// answers are those of the APInt forms above (the "OnAnyWidth" functions keep them).

using Word = __int128;
using UWord = unsigned __int128;

Word wordOf(const APInt &x, bool isUnsigned) {
  return isUnsigned ? Word(x.getZExtValue()) : Word(x.getSExtValue());
}

APSInt boundOfWord(Word wrapped, unsigned width, bool isUnsigned) {
  return APSInt(APInt(width, static_cast<uint64_t>(wrapped), !isUnsigned), isUnsigned);
}

/// The wrap-aware hull of exact results at a width of at most 64 bits: the smallest and
/// the largest, wrapped, when both lie in one turn; else the whole range.
APSIntInterval wordHull(Word lo, Word hi, unsigned width, bool isUnsigned) {
  const Word typeMin = isUnsigned ? 0 : -(Word(1) << (width - 1));
  // exact = turns * 2^width + wrapped, with wrapped from typeMin up: turns by flooring.
  const Word turnsLo = (lo - typeMin) >> width, turnsHi = (hi - typeMin) >> width;
  if (turnsLo != turnsHi)
    return APSIntInterval(width, isUnsigned);
  const Word shift = turnsLo * (Word(1) << width);
  return APSIntInterval(boundOfWord(lo - shift, width, isUnsigned),
                        boundOfWord(hi - shift, width, isUnsigned));
}

/// Sums (or differences, `negated`) of the corners, on machine words.
APSIntInterval wordSum(const APSIntInterval &a, const APSIntInterval &b, bool negated) {
  const bool u = a.isUnsigned();
  const Word x0 = wordOf(a.min, u), x1 = wordOf(a.max, u);
  const Word y0 = negated ? -wordOf(b.min, u) : wordOf(b.min, u);
  const Word y1 = negated ? -wordOf(b.max, u) : wordOf(b.max, u);
  const Word c[4] = {x0 + y0, x0 + y1, x1 + y0, x1 + y1};
  return wordHull(*std::min_element(c, c + 4), *std::max_element(c, c + 4), a.getBitWidth(), u);
}

/// Products of the corners on machine words: signed ones saturated at the type's limits,
/// unsigned ones wrapped.
APSIntInterval wordProduct(const APSIntInterval &a, const APSIntInterval &b) {
  const unsigned w = a.getBitWidth();
  if (a.isSigned()) {
    const Word typeMin = -(Word(1) << (w - 1)), typeMax = (Word(1) << (w - 1)) - 1;
    const Word xs[2] = {wordOf(a.min, false), wordOf(a.max, false)};
    const Word ys[2] = {wordOf(b.min, false), wordOf(b.max, false)};
    Word lo = 0, hi = 0;
    for (int i = 0; i < 4; ++i) {
      Word p = std::clamp(xs[i / 2] * ys[i % 2], typeMin, typeMax);
      lo = i == 0 ? p : std::min(lo, p);
      hi = i == 0 ? p : std::max(hi, p);
    }
    return APSIntInterval(boundOfWord(lo, w, false), boundOfWord(hi, w, false));
  }
  const UWord xs[2] = {a.min.getZExtValue(), a.max.getZExtValue()};
  const UWord ys[2] = {b.min.getZExtValue(), b.max.getZExtValue()};
  UWord lo = 0, hi = 0;
  for (int i = 0; i < 4; ++i) {
    UWord p = xs[i / 2] * ys[i % 2];
    lo = i == 0 ? p : std::min(lo, p);
    hi = i == 0 ? p : std::max(hi, p);
  }
  if ((lo >> w) != (hi >> w))
    return APSIntInterval(w, true);
  const UWord mask = (UWord(1) << w) - 1;
  return APSIntInterval(boundOfWord(Word(lo & mask), w, true), boundOfWord(Word(hi & mask), w, true));
}

/// Unsigned products of bounds wider than 64 bits: exact products when none overflows,
/// otherwise the four products at twice the width, compared there.
APSIntInterval wideUnsignedProduct(const APSIntInterval &a, const APSIntInterval &b) {
  unsigned w = a.getBitWidth();
  const APInt *xs[2] = {&a.min, &a.max};
  const APInt *ys[2] = {&b.min, &b.max};
  bool anyOverflow = false;
  std::array<ExactBound, 4> corners;
  for (int i = 0; i < 4; ++i) {
    bool overflow = false;
    corners[i] = {0, xs[i / 2]->umul_ov(*ys[i % 2], overflow)};
    anyOverflow |= overflow;
  }
  if (!anyOverflow)
    return hullOf(std::move(corners), w, true);
  APInt lo, hi;
  for (int i = 0; i < 4; ++i) {
    APInt p = xs[i / 2]->zext(2 * w) * ys[i % 2]->zext(2 * w);
    if (i == 0 || p.ult(lo))
      lo = p;
    if (i == 0 || p.ugt(hi))
      hi = p;
  }
  if (lo.lshr(w) != hi.lshr(w))
    return APSIntInterval(w, true);
  return APSIntInterval(APSInt(lo.trunc(w), true), APSInt(hi.trunc(w), true));
}

// Least and greatest x | y for x in [a, b] and y in [c, d], all unsigned bit patterns of
// one width (H. S. Warren, Hacker's Delight, 4-3).
APInt minOr(APInt a, const APInt &b, APInt c, const APInt &d) {
  unsigned w = a.getBitWidth();
  for (unsigned i = w; i-- > 0;) {
    APInt m = APInt::getOneBitSet(w, i);
    if (!a[i] && c[i]) {
      APInt t = (a | m) & -m;
      if (t.ule(b)) {
        a = t;
        break;
      }
    } else if (a[i] && !c[i]) {
      APInt t = (c | m) & -m;
      if (t.ule(d)) {
        c = t;
        break;
      }
    }
  }
  return a | c;
}

APInt maxOr(const APInt &a, APInt b, const APInt &c, APInt d) {
  unsigned w = a.getBitWidth();
  for (unsigned i = w; i-- > 0;) {
    if (b[i] && d[i]) {
      APInt m = APInt::getOneBitSet(w, i);
      APInt t = (b - m) | (m - 1);
      if (t.uge(a)) {
        b = t;
        break;
      }
      t = (d - m) | (m - 1);
      if (t.uge(c)) {
        d = t;
        break;
      }
    }
  }
  return b | d;
}

/// [lo, hi] | c for a range whose bit patterns are ordered like its values (the bounds have
/// one sign); the results then share one sign too.
std::pair<APInt, APInt> orOfSameSignRange(const APInt &lo, const APInt &hi, const APInt &c) {
  return {minOr(lo, hi, c, c), maxOr(lo, hi, c, c)};
}

std::atomic<LimitFormatQuery> limitFormatQuery{nullptr};

} // namespace

APSIntInterval APSIntInterval::wideWholeRange(unsigned width, bool isUnsigned) {
  TRVX_CHECK(width > 0);
  return APSIntInterval(APSInt::getMinValue(width, isUnsigned), APSInt::getMaxValue(width, isUnsigned));
}

APSIntInterval::APSIntInterval(APSInt lo, APSInt hi) : min(std::move(lo)), max(std::move(hi)) {
  TRVX_CHECK(min.getBitWidth() == max.getBitWidth());
  TRVX_CHECK(min.isUnsigned() == max.isUnsigned());
}

bool APSIntInterval::isWholeRange() const {
  // The bounds `APSIntInterval(width, isUnsigned)` gives, tested without building them.
  return isUnsigned() ? min.isZero() && max.isMaxValue()
                      : min.isMinSignedValue() && max.isMaxSignedValue();
}

bool APSIntInterval::operator==(const APSIntInterval &other) const {
  return getBitWidth() == other.getBitWidth() && isUnsigned() == other.isUnsigned() &&
         min == other.min && max == other.max;
}

APSInt makeOne(unsigned width, bool isUnsigned) { return APSInt(APInt(width, 1), isUnsigned); }
APSInt makeZero(unsigned width, bool isUnsigned) { return APSInt(APInt(width, 0), isUnsigned); }

void assertCompatibleIntervals(const APSIntInterval &a, const APSIntInterval &b) {
  TRVX_CHECK(a.getBitWidth() == b.getBitWidth());
  TRVX_CHECK(a.isUnsigned() == b.isUnsigned());
}

bool sameUncertainInterval(const APSIntInterval &a, const APSIntInterval &b) {
  return a == b && !a.isSingleValue();
}

// ---- Sign queries -------------------------------------------------------------------------

#define TRVX_SIGN_QUERY(name)                                                                  \
  TriState APSIntInterval::name() const {                                                      \
    return vt::core::signQueries<APInt>(min, max, BoundSign{isUnsigned()}).name();             \
  }
TRVX_SIGN_QUERY(isZero)
TRVX_SIGN_QUERY(isPositive)
TRVX_SIGN_QUERY(isNegative)
TRVX_SIGN_QUERY(isNonNegative)
#undef TRVX_SIGN_QUERY

// ---- Comparisons --------------------------------------------------------------------------

#define TRVX_COMPARISON(name)                                                                  \
  TriState APSIntInterval::name(const APSIntInterval &b) const {                               \
    assertCompatibleIntervals(*this, b);                                                       \
    return vt::core::compare<APInt>(min, max, b.min, b.max, BoundOrder{isUnsigned()}).name();  \
  }
TRVX_COMPARISON(less)
TRVX_COMPARISON(greater)
TRVX_COMPARISON(lessEqual)
TRVX_COMPARISON(greaterEqual)
TRVX_COMPARISON(equal)
TRVX_COMPARISON(notEqual)
#undef TRVX_COMPARISON

// ---- Arithmetic ---------------------------------------------------------------------------

APSIntInterval APSIntInterval::add(const APSIntInterval &b) const {
  assertCompatibleIntervals(*this, b);
  if (getBitWidth() <= 64)
    return wordSum(*this, b, false);
  // Buffer quantities: signed 128-bit bounds, on machine words too.
  if (getBitWidth() == 128 && isSigned())
    return Int128Interval::fromInterval(*this).add(Int128Interval::fromInterval(b)).toInterval();
  return cornerHull(*this, b, exactAdd);
}

APSIntInterval APSIntInterval::subtract(const APSIntInterval &b) const {
  assertCompatibleIntervals(*this, b);
  if (getBitWidth() <= 64)
    return wordSum(*this, b, true);
  // Buffer quantities: signed 128-bit bounds, on machine words too.
  if (getBitWidth() == 128 && isSigned())
    return Int128Interval::fromInterval(*this).subtract(Int128Interval::fromInterval(b)).toInterval();
  return cornerHull(*this, b, exactSubtract);
}

APSIntInterval APSIntInterval::multiply(const APSIntInterval &b) const {
  assertCompatibleIntervals(*this, b);
  if (getBitWidth() <= 64)
    return wordProduct(*this, b);
  // Buffer quantities: signed 128-bit bounds, on machine words too.
  if (getBitWidth() == 128 && isSigned())
    return Int128Interval::fromInterval(*this).multiply(Int128Interval::fromInterval(b)).toInterval();
  return multiplyOnAnyWidth(*this, b);
}

APSIntInterval addOnAnyWidth(const APSIntInterval &a, const APSIntInterval &b) {
  assertCompatibleIntervals(a, b);
  return cornerHull(a, b, exactAdd);
}

APSIntInterval subtractOnAnyWidth(const APSIntInterval &a, const APSIntInterval &b) {
  assertCompatibleIntervals(a, b);
  return cornerHull(a, b, exactSubtract);
}

APSIntInterval multiplyOnAnyWidth(const APSIntInterval &a, const APSIntInterval &b) {
  assertCompatibleIntervals(a, b);
  if (a.isSigned())
    return cornerHull(a, b, [](const APInt &x, const APInt &y, bool) {
      return saturatedProduct(x, y);
    });
  if (a.getBitWidth() > 64)
    return wideUnsignedProduct(a, b);
  return cornerHull(a, b, [](const APInt &x, const APInt &y, bool) {
    return narrowUnsignedProduct(x, y);
  });
}

APSIntInterval APSIntInterval::divide(const APSIntInterval &b) const {
  assertCompatibleIntervals(*this, b);
  if (b.isPositive() != TriState::Yes && b.isNegative() != TriState::Yes)
    return APSIntInterval(getBitWidth(), isUnsigned());
  return cornerHull(*this, b, exactDivide);
}

std::optional<APSIntInterval> APSIntInterval::remainderOfSignedDividend(const APSIntInterval &b) const {
  // A remainder has the sign of its dividend and is smaller than the divisor in magnitude
  // (the divisor holds no 0 here); within one period of a single divisor it is exact.
  const bool u = isUnsigned();
  const bool nonNegative = u || !min.isNegative();
  const bool nonPositive = !u && !max.isStrictlyPositive();
  if (!nonNegative && !nonPositive)
    return std::nullopt;
  const unsigned w = getBitWidth();
  // The largest magnitude of the divisor, as an unsigned number of the width (the most
  // negative value's is the sign bit alone).
  auto magnitude = [&](const APInt &x) { return !u && x.isNegative() ? -x : x; };
  APInt most = magnitude(b.min);
  if (most.ult(magnitude(b.max)))
    most = magnitude(b.max);
  const APInt bound = most - 1; // at most the largest signed value
  if (b.isSingleValue() && (u || !most.isSignBitSet())) {
    const APInt span = max - min;
    const APInt lo = u ? min.urem(most) : min.srem(most), hi = u ? max.urem(most) : max.srem(most);
    if (span.ult(most) && compareBounds(lo, hi, u) <= 0)
      return APSIntInterval(APSInt(lo, u), APSInt(hi, u));
  }
  if (nonNegative) {
    const APInt hi = compareBounds(max, bound, true) < 0 ? max : bound;
    return APSIntInterval(APSInt(APInt(w, 0), u), APSInt(hi, u));
  }
  const APInt lowest = -bound;
  const APInt lo = min.sgt(lowest) ? min : lowest;
  return APSIntInterval(APSInt(lo, u), APSInt(APInt(w, 0), u));
}

APSIntInterval APSIntInterval::remainder(const APSIntInterval &b) const {
  assertCompatibleIntervals(*this, b);
  if (b.isPositive() != TriState::Yes && b.isNegative() != TriState::Yes)
    return APSIntInterval(getBitWidth(), isUnsigned());
  if (isSingleValue() && b.isSingleValue()) {
    // The remainder itself; the most negative value by -1 leaves 0.
    APInt r = isUnsigned() ? min.urem(b.min) : min.srem(b.min);
    return APSIntInterval(APSInt(r, isUnsigned()));
  }
  if (std::optional<APSIntInterval> r = remainderOfSignedDividend(b))
    return *r;
  APSIntInterval r = subtract(divide(b).multiply(b));
  if (r.isSigned() && (r.min.isNegative() || r.max.isNegative()))
    return r;
  r.min = makeZero(getBitWidth(), isUnsigned());
  return r;
}

APSIntInterval APSIntInterval::bitAnd(const APSIntInterval &b) const {
  assertCompatibleIntervals(*this, b);
  if (isSingleValue() && b.isSingleValue())
    return APSIntInterval(APSInt(min & b.min, isUnsigned()));
  return APSIntInterval(getBitWidth(), isUnsigned());
}

APSIntInterval APSIntInterval::bitXor(const APSIntInterval &b) const {
  assertCompatibleIntervals(*this, b);
  if (isSingleValue() && b.isSingleValue())
    return APSIntInterval(APSInt(min ^ b.min, isUnsigned()));
  return APSIntInterval(getBitWidth(), isUnsigned());
}

APSIntInterval APSIntInterval::bitOr(const APSIntInterval &b) const {
  assertCompatibleIntervals(*this, b);
  if (isSingleValue() && b.isSingleValue())
    return APSIntInterval(APSInt(min | b.min, isUnsigned()));
  if (isSingleValue() || !b.isSingleValue())
    return APSIntInterval(getBitWidth(), isUnsigned());
  // A range with one value: the exact least and greatest results. The bounds of a signed
  // range of both signs are split at zero so each part has bit patterns in value order.
  bool u = isUnsigned();
  const APInt &c = b.min;
  BoundOrder order{u};
  if (u || !min.isNegative() || max.isNegative()) {
    auto [lo, hi] = orOfSameSignRange(min, max, c);
    return APSIntInterval(APSInt(lo, u), APSInt(hi, u));
  }
  unsigned w = getBitWidth();
  auto neg = orOfSameSignRange(min, APInt::getAllOnes(w), c);
  auto pos = orOfSameSignRange(APInt::getZero(w), max, c);
  const APInt &lo = order(neg.first, pos.first) <= 0 ? neg.first : pos.first;
  const APInt &hi = order(neg.second, pos.second) >= 0 ? neg.second : pos.second;
  return APSIntInterval(APSInt(lo, u), APSInt(hi, u));
}

namespace {

/// The shift amount of a single-value interval, or nothing when it is negative or not below
/// the width of the shifted value.
std::optional<unsigned> shiftAmount(const APSInt &amount, unsigned width) {
  if (amount.isSigned() && amount.isNegative())
    return std::nullopt;
  if (amount.getActiveBits() > 32 || amount.getZExtValue() >= width)
    return std::nullopt;
  return static_cast<unsigned>(amount.getZExtValue());
}

} // namespace

APSIntInterval APSIntInterval::shiftLeft(const APSIntInterval &b) const {
  if (isSingleValue() && b.isSingleValue())
    if (auto n = shiftAmount(b.min, getBitWidth()))
      return APSIntInterval(APSInt(min.shl(*n), isUnsigned()));
  return APSIntInterval(getBitWidth(), isUnsigned());
}

APSIntInterval APSIntInterval::shiftRight(const APSIntInterval &b) const {
  if (isSingleValue() && b.isSingleValue())
    if (auto n = shiftAmount(b.min, getBitWidth()))
      return APSIntInterval(APSInt(isUnsigned() ? min.lshr(*n) : min.ashr(*n), isUnsigned()));
  return APSIntInterval(getBitWidth(), isUnsigned());
}

void APSIntInterval::increment() {
  if (getBitWidth() <= 64) {
    const bool u = isUnsigned();
    const Word lo = wordOf(min, u) + 1, hi = wordOf(max, u) + 1;
    *this = wordHull(std::min(lo, hi), std::max(lo, hi), getBitWidth(), u);
    return;
  }
  APInt one(getBitWidth(), 1);
  std::array<ExactBound, 2> ends = {exactAdd(min, one, isUnsigned()),
                                    exactAdd(max, one, isUnsigned())};
  *this = hullOf(std::move(ends), getBitWidth(), isUnsigned());
}

void APSIntInterval::decrement() {
  if (getBitWidth() <= 64) {
    const bool u = isUnsigned();
    const Word lo = wordOf(min, u) - 1, hi = wordOf(max, u) - 1;
    *this = wordHull(std::min(lo, hi), std::max(lo, hi), getBitWidth(), u);
    return;
  }
  APInt one(getBitWidth(), 1);
  std::array<ExactBound, 2> ends = {exactSubtract(min, one, isUnsigned()),
                                    exactSubtract(max, one, isUnsigned())};
  *this = hullOf(std::move(ends), getBitWidth(), isUnsigned());
}

APSIntInterval APSIntInterval::negate() const {
  std::array<ExactBound, 2> ends = {exactNegate(min, isUnsigned()),
                                    exactNegate(max, isUnsigned())};
  return hullOf(std::move(ends), getBitWidth(), isUnsigned());
}

APSIntInterval APSIntInterval::complement() const {
  APSInt lo(~max, isUnsigned()), hi(~min, isUnsigned());
  if (lo > hi)
    std::swap(lo, hi);
  return APSIntInterval(std::move(lo), std::move(hi));
}

APSIntInterval APSIntInterval::logicalNot() const {
  unsigned w = getBitWidth();
  bool u = isUnsigned();
  if (isPositive() == TriState::Yes || isNegative() == TriState::Yes)
    return APSIntInterval(makeZero(w, u));
  if (min.isZero() && max.isZero())
    return APSIntInterval(makeOne(w, u));
  return APSIntInterval(makeZero(w, u), makeOne(w, u));
}

// ---- Text ---------------------------------------------------------------------------------

std::string APSIntInterval::toString() const {
  if (min == max)
    return boundToString(min);
  return boundToString(min) + ":" + boundToString(max);
}

void setLimitFormatQuery(LimitFormatQuery query) { limitFormatQuery.store(query); }

std::string boundToString(const APSInt &bound) {
  LimitFormatQuery query = limitFormatQuery.load(std::memory_order_relaxed);
  return boundToString(bound, query && query());
}

std::string boundToString(const APSInt &x, bool relativeToLimits) {
  llvm::SmallString<40> plain;
  x.toString(plain, 10);
  unsigned w = x.getBitWidth();
  if (!relativeToLimits || w < 15)
    return std::string(plain);
  bool negative = x.isSigned() && x.isNegative();
  // Magnitude as an unsigned number of width w, then widened so every limit fits.
  APInt magnitude = negative ? x.abs() : APInt(x);
  if (magnitude.isZero() || magnitude.getActiveBits() <= 14)
    return std::string(plain);
  unsigned wide = std::max(w, 64u) + 2;
  APInt v = magnitude.zext(wide);
  static constexpr unsigned candidates[] = {15, 16, 31, 32, 63, 64};
  for (unsigned j : candidates) {
    if (j > w)
      break;
    bool even = j % 2 == 0;
    if (negative && even)
      continue;
    APInt limit = APInt::getOneBitSet(wide, j);
    if (!negative)
      limit -= 1;
    APInt d = limit.uge(v) ? limit - v : v - limit;
    if (!d.isZero() && 2 * (d.getActiveBits() - 1) >= j)
      continue;
    unsigned n = even ? j : j + 1;
    std::string text = "(";
    text += negative ? "INT" + std::to_string(n) + "_MIN"
            : even   ? "UINT" + std::to_string(n) + "_MAX"
                     : "INT" + std::to_string(n) + "_MAX";
    if (!d.isZero()) {
      // " + " moves away from zero for a non-negative bound, towards it for a negative one.
      bool plus = negative ? v.ult(limit) : v.ugt(limit);
      text += plus ? " + " : " - ";
      llvm::SmallString<40> digits;
      d.toString(digits, 10, /*Signed=*/false);
      text += digits.str();
    }
    return text + ")";
  }
  return std::string(plain);
}

} // namespace tarvex
