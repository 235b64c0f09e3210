// Integer intervals: the integer domain of value tracking.
#pragma once
#include "vt/TriState.h"

#include "llvm/ADT/APSInt.h"

#include <optional>
#include <string>

namespace tarvex {

/// A closed interval [min, max] of integers of one bit width and one signedness. Every
/// operation on bounds is modular at the bounds' width; where the exact results of an
/// operation straddle a multiple of 2^width (so that wrapping would tear the result set
/// apart) the answer is the whole range of the type, while uniformly wrapped results stay
/// exact. Signed products beyond the type limits saturate at the limit.
///
/// Bounds of 64 bits or fewer live inline in their APSInt, and no operation widens them
/// beyond 64 bits, so intervals of the common integer types never touch the heap.
class APSIntInterval {
public:
  /// The whole range of that width and signedness; the limits of one word from their bits.
  APSIntInterval(unsigned width, bool isUnsigned)
      : APSIntInterval(width - 1 < 64 ? APSIntInterval(width, isUnsigned,
                                                       isUnsigned ? 0 : uint64_t(1) << (width - 1),
                                                       llvm::maskTrailingOnes<uint64_t>(width - !isUnsigned))
                                      : wideWholeRange(width, isUnsigned)) {}
  /// Two bounds of one width and signedness (internal error otherwise); not reordered.
  APSIntInterval(llvm::APSInt min, llvm::APSInt max);
  /// The single value [value, value] (inline: literals and constants make one each).
  explicit APSIntInterval(const llvm::APSInt &value) : min(value), max(value) {}
  /// Bounds of a width from 1 to 64 given by their bits at that width; not reordered.
  APSIntInterval(unsigned width, bool isUnsigned, uint64_t lo, uint64_t hi)
      : min(llvm::APInt(width, lo), isUnsigned), max(llvm::APInt(width, hi), isUnsigned) {}
  /// Moving a bound never allocates, so containers of intervals (and of the cells and
  /// values that hold them) relocate their elements by moving rather than copying.
  APSIntInterval(const APSIntInterval &) = default;
  APSIntInterval(APSIntInterval &&) noexcept = default;
  APSIntInterval &operator=(const APSIntInterval &) = default;
  APSIntInterval &operator=(APSIntInterval &&) noexcept = default;

  static APSIntInterval wholeRange(unsigned width, bool isUnsigned) {
    return APSIntInterval(width, isUnsigned);
  }

  bool isSigned() const { return min.isSigned(); }
  bool isUnsigned() const { return min.isUnsigned(); }
  unsigned getBitWidth() const { return min.getBitWidth(); }
  bool isSingleValue() const { return min == max; }
  bool isWholeRange() const;

  TriState isZero() const;
  TriState isPositive() const;
  TriState isNegative() const;
  TriState isNonNegative() const;

  APSIntInterval add(const APSIntInterval &b) const;
  APSIntInterval subtract(const APSIntInterval &b) const;
  APSIntInterval multiply(const APSIntInterval &b) const;
  APSIntInterval divide(const APSIntInterval &b) const;
  APSIntInterval remainder(const APSIntInterval &b) const;
  APSIntInterval bitAnd(const APSIntInterval &b) const;
  APSIntInterval bitOr(const APSIntInterval &b) const;
  APSIntInterval bitXor(const APSIntInterval &b) const;
  APSIntInterval shiftLeft(const APSIntInterval &b) const;
  APSIntInterval shiftRight(const APSIntInterval &b) const;
  APSIntInterval &operator+=(const APSIntInterval &b) { return *this = add(b); }
  APSIntInterval &operator-=(const APSIntInterval &b) { return *this = subtract(b); }

  void increment();
  void decrement();
  APSIntInterval negate() const;
  APSIntInterval complement() const;
  APSIntInterval logicalNot() const;

  TriState less(const APSIntInterval &b) const;
  TriState greater(const APSIntInterval &b) const;
  TriState lessEqual(const APSIntInterval &b) const;
  TriState greaterEqual(const APSIntInterval &b) const;
  TriState equal(const APSIntInterval &b) const;
  TriState notEqual(const APSIntInterval &b) const;

  /// "7" for a single value, "0:255" otherwise; bounds through `boundToString`.
  std::string toString() const;

  /// Same width, signedness and bounds.
  bool operator==(const APSIntInterval &other) const;

  llvm::APSInt min;
  llvm::APSInt max;

private:
  /// The remainder by `b` (no 0 in it) of a dividend of one sign, or none for a dividend
  /// of both signs.
  std::optional<APSIntInterval> remainderOfSignedDividend(const APSIntInterval &b) const;
  /// The whole range of more than 64 bits (internal error at width 0).
  static APSIntInterval wideWholeRange(unsigned width, bool isUnsigned);
};

/// The order of two bounds of one width read with the given signedness: -1, 0 or 1. Bounds
/// of one word are compared here, without APInt's out-of-line comparisons.
inline int compareBounds(const llvm::APInt &x, const llvm::APInt &y, bool isUnsigned) {
  if (x.getBitWidth() <= 64) {
    // The bits of a signed bound with its sign bit flipped are in the order of its values.
    const uint64_t flip = isUnsigned ? 0 : uint64_t(1) << (x.getBitWidth() - 1);
    const uint64_t a = x.getZExtValue() ^ flip, b = y.getZExtValue() ^ flip;
    return (a > b) - (a < b);
  }
  if (x == y)
    return 0;
  return (isUnsigned ? x.ult(y) : x.slt(y)) ? -1 : 1;
}

/// `a < b` for two bounds of one width and signedness.
inline bool boundLess(const llvm::APSInt &a, const llvm::APSInt &b) {
  return compareBounds(a, b, a.isUnsigned()) < 0;
}

/// `a.add(b)`, `a.subtract(b)`, `a.multiply(b)` computed on APInt bounds at any width; the
/// member functions answer the same on machine words for widths up to 64 bits and for
/// signed 128-bit bounds.
APSIntInterval addOnAnyWidth(const APSIntInterval &a, const APSIntInterval &b);
APSIntInterval subtractOnAnyWidth(const APSIntInterval &a, const APSIntInterval &b);
APSIntInterval multiplyOnAnyWidth(const APSIntInterval &a, const APSIntInterval &b);

/// The APSInt 1 / 0 of that width and signedness.
llvm::APSInt makeOne(unsigned width, bool isUnsigned);
llvm::APSInt makeZero(unsigned width, bool isUnsigned);

/// Internal error unless both intervals have the same width (tested first) and signedness.
void assertCompatibleIntervals(const APSIntInterval &a, const APSIntInterval &b);

/// Both intervals have the same bounds and are not single values.
bool sameUncertainInterval(const APSIntInterval &a, const APSIntInterval &b);

/// The text of one bound: decimal, or, while bounds print relative to nearby limits (flag
/// fi in the calling thread's option context), a limit name such as (INT16_MAX - 2).
std::string boundToString(const llvm::APSInt &bound);
/// The same with the choice given explicitly.
std::string boundToString(const llvm::APSInt &bound, bool relativeToLimits);

/// Where `boundToString` learns whether flag fi is on in the calling thread's option
/// context. The option engine installs the query once at start-up; until then, and with a
/// null query, bounds print in plain decimal.
using LimitFormatQuery = bool (*)();
void setLimitFormatQuery(LimitFormatQuery query);

} // namespace tarvex
