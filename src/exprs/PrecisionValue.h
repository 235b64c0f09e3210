// Known-bits values: for every bit of a fixed width whether it is known 0, known 1 or
// unknown, with the signedness and two estimates of the magnitude bits the value needs.
// The arithmetic here works on unknown bits (ripple adder and subtractor); the tests
// below it ask whether one value can hold another and print the bit patterns.
#pragma once

#include "llvm/ADT/APInt.h"

#include <cstdint>
#include <optional>
#include <string>

namespace tarvex {

struct PrecisionValue {
  llvm::APInt zero; // bit set: known 0
  llvm::APInt one;  // bit set: known 1
  bool isSigned = false;
  uint32_t lowBits = 0;  // lower estimate of the magnitude bits (sign not counted)
  uint32_t highBits = 0; // upper estimate

  unsigned width() const { return zero.getBitWidth(); }
  /// Every bit unknown, counts from the bits.
  static PrecisionValue allUnknown(unsigned width, bool isSigned);
  /// Every bit known: the constant `value`.
  static PrecisionValue constant(const llvm::APInt &value, bool isSigned);
};

/// Ends in the internal-error report when the masks differ in width or overlap.
void checkPrecisionValue(const PrecisionValue &value);
void updatePrecisionBits(PrecisionValue &value);
llvm::APInt signBitMask(const PrecisionValue &value, bool restricted, unsigned index);
llvm::APInt minimumValue(const PrecisionValue &value, bool restricted = false, unsigned index = 0);
llvm::APInt maximumValue(const PrecisionValue &value, bool restricted = false, unsigned index = 1);
bool isKnownNegative(const PrecisionValue &value);
bool signBitMayBeSet(const PrecisionValue &value);
bool isFullyKnown(const PrecisionValue &value);
PrecisionValue precisionValueOne(const PrecisionValue &value);
PrecisionValue complementPrecisionValue(const PrecisionValue &value);
PrecisionValue addPrecisionValues(const PrecisionValue &a, const PrecisionValue &b);
PrecisionValue subtractPrecisionValues(const PrecisionValue &a, const PrecisionValue &b);
PrecisionValue negatePrecisionValue(const PrecisionValue &a);
/// `value` converted to the integer type that `target` describes. A narrowing keeps the
/// wider width, with the excess bits known 0 for an unsigned target.
PrecisionValue convertPrecisionValue(const PrecisionValue &target, const PrecisionValue &value);
uint32_t precisionBits(const PrecisionValue &value, bool magnitudeOnly, unsigned index);

/// Whether `a` can hold every member of `b`.
bool canRepresentPrecisionValue(const PrecisionValue &a, const PrecisionValue &b);
/// Whether the smallest member of `a` (within its lower estimate) lies below the largest
/// member of `b` (within its upper estimate).
bool isPrecisionValueWithin(const PrecisionValue &a, const PrecisionValue &b);
/// The answers of `updatePrecisionBits`, `canRepresentPrecisionValue` and
/// `isPrecisionValueWithin` worked out on integers of any width, as those work them out for
/// values wider than 64 bits (narrower ones take machine words): the tests hold both ways to
/// one answer.
void updatePrecisionBitsOnAnyWidth(PrecisionValue &value);
bool canRepresentPrecisionValueOnAnyWidth(const PrecisionValue &a, const PrecisionValue &b);
bool isPrecisionValueWithinOnAnyWidth(const PrecisionValue &a, const PrecisionValue &b);
/// "U8_0000????": signedness, width, "_", the bits from the top (1, 0, ? unknown; "." for
/// the sign and extension bits above the lower estimate of a signed value).
std::string precisionValueToString(const PrecisionValue &value);
/// Whether the pattern is worth a note: some bits known and some not, or the flag `^p`
/// on; never above 128 bits.
bool shouldShowBitPatterns(const PrecisionValue &value, bool dumpPrecision);

} // namespace tarvex
