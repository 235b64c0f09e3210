// A fixed 128-bit signed interval for buffer quantities (sizes, offsets, NUL positions in
// bytes). It answers exactly as an APSIntInterval of width 128 would, without heap storage.
#pragma once
#include "vt/APSIntInterval.h"

#include <limits>
#include <string>

namespace tarvex {

class Int128Interval {
public:
  using Bound = __int128;

  explicit Int128Interval(Bound value) : min(value), max(value) {}
  Int128Interval(Bound lo, Bound hi) : min(lo), max(hi) {}
  static Int128Interval wholeRange() {
    return Int128Interval(std::numeric_limits<Bound>::min(), std::numeric_limits<Bound>::max());
  }
  /// Both bounds converted as `toInt128Interval` does (clamped to the 128-bit signed range).
  static Int128Interval fromInterval(const APSIntInterval &interval);
  /// The same interval as a 128-bit signed APSIntInterval.
  APSIntInterval toInterval() const;

  bool isSingleValue() const { return min == max; }
  TriState isZero() const;
  TriState isPositive() const;
  TriState isNegative() const;
  TriState isNonNegative() const;

  Int128Interval add(const Int128Interval &b) const;
  Int128Interval subtract(const Int128Interval &b) const;
  Int128Interval multiply(const Int128Interval &b) const;
  Int128Interval &operator+=(const Int128Interval &b) { return *this = add(b); }
  Int128Interval &operator-=(const Int128Interval &b) { return *this = subtract(b); }

  TriState less(const Int128Interval &b) const;
  TriState greater(const Int128Interval &b) const;
  TriState lessEqual(const Int128Interval &b) const;
  TriState greaterEqual(const Int128Interval &b) const;
  TriState equal(const Int128Interval &b) const;
  TriState notEqual(const Int128Interval &b) const;

  std::string toString() const { return toInterval().toString(); }
  bool operator==(const Int128Interval &other) const = default;

  Bound min;
  Bound max;
};

} // namespace tarvex
