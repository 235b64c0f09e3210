// Float intervals: the floating-point domain of value tracking.
#pragma once
#include "vt/TriState.h"

#include "llvm/ADT/APFloat.h"

#include <string>

namespace tarvex {

/// A closed interval [min, max] of two floating bounds of one format. Arithmetic rounds to
/// nearest, ties to even; infinities and NaNs follow IEEE rules, and a comparison with a
/// NaN is unordered (it satisfies neither the test for yes nor the test for no).
class FloatInterval {
public:
  FloatInterval(llvm::APFloat min, llvm::APFloat max);
  explicit FloatInterval(const llvm::APFloat &value) : min(value), max(value) {}

  FloatInterval add(const FloatInterval &b) const;
  FloatInterval subtract(const FloatInterval &b) const;
  FloatInterval multiply(const FloatInterval &b) const;
  FloatInterval divide(const FloatInterval &b) const;
  FloatInterval negate() const;

  TriState less(const FloatInterval &b) const;
  TriState greater(const FloatInterval &b) const;
  TriState lessEqual(const FloatInterval &b) const;
  TriState greaterEqual(const FloatInterval &b) const;
  TriState equal(const FloatInterval &b) const;
  TriState notEqual(const FloatInterval &b) const;

  /// The interval covering this one and `other` (converging paths): the lesser minimum and
  /// the greater maximum; an unordered comparison takes `other`'s bound.
  FloatInterval hull(const FloatInterval &other) const;

  /// The single bound when min and max compare equal, else "min:max".
  std::string toString() const;

  llvm::APFloat min;
  llvm::APFloat max;
};

} // namespace tarvex
