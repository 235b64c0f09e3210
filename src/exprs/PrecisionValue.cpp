/*
 * Works on integers whose bits are each known 0, known 1 or unknown, held as two disjoint masks,
 * beside a lower and an upper estimate of magnitude bits. The constructors derive the estimates
 * from the masks, while arithmetic and conversion derive them from their operands' estimates, so
 * masks and estimates can say different things. Queries build a smallest and a largest value from
 * the masks and compare those. Queries and recounts take machine words up to 64 bits and APInt
 * beyond, and both paths must give the same answer.
 */
#include "exprs/PrecisionValue.h"

#include "core/InternalError.h"

#include <algorithm>
#include <bit>

namespace tarvex {

namespace {

enum class Trit { Zero, One, Unknown };

// A bit clear in both masks is unknown. A bit set in both would read as One, which is why the
// ripple loop checks its operands first.
Trit bitOf(const PrecisionValue &value, unsigned bit) {
  if (value.one[bit])
    return Trit::One;
  if (value.zero[bit])
    return Trit::Zero;
  return Trit::Unknown;
}

// Unknown writes nothing, so the bit must still be clear in both masks, as it is in the fresh
// result of the ripple loop.
void setBit(PrecisionValue &value, unsigned bit, Trit trit) {
  if (trit == Trit::One)
    value.one.setBit(bit);
  else if (trit == Trit::Zero)
    value.zero.setBit(bit);
}

Trit invert(Trit trit) {
  return trit == Trit::Unknown ? trit : trit == Trit::One ? Trit::Zero : Trit::One;
}

Trit exclusiveOr(Trit a, Trit b, Trit c) {
  if (a == Trit::Unknown || b == Trit::Unknown || c == Trit::Unknown)
    return Trit::Unknown;
  return ((a == Trit::One) ^ (b == Trit::One) ^ (c == Trit::One)) ? Trit::One : Trit::Zero;
}

// Two equal known inputs settle the carry whatever the third is. This is what ends the spread of
// an unknown carry: 0 + 0 + unknown carries 0.
Trit majority(Trit a, Trit b, Trit c) {
  int ones = (a == Trit::One) + (b == Trit::One) + (c == Trit::One);
  int zeros = (a == Trit::Zero) + (b == Trit::Zero) + (c == Trit::Zero);
  if (ones >= 2)
    return Trit::One;
  if (zeros >= 2)
    return Trit::Zero;
  return Trit::Unknown;
}

/// The ripple loop of the adder (borrow false) and the subtractor (borrow true).
PrecisionValue ripple(const PrecisionValue &a, const PrecisionValue &b, bool subtract) {
  checkPrecisionValue(a);
  checkPrecisionValue(b);
  TRVX_CHECK(a.width() == b.width());
  unsigned width = a.width();
  PrecisionValue result{llvm::APInt(width, 0), llvm::APInt(width, 0), a.isSigned, 0, 0};
  Trit carry = Trit::Zero;
  for (unsigned bit = 0; bit < width; ++bit) {
    Trit x = bitOf(a, bit), y = bitOf(b, bit);
    setBit(result, bit, exclusiveOr(x, y, carry));
    // A borrow arises where at least two of "x is 0", "y is 1" and "borrow came in" hold, so
    // subtraction differs from addition only in the inverted x. The result bit is the same
    // exclusive or in both.
    carry = majority(subtract ? invert(x) : x, y, carry);
  }
  // The estimates come from the operands, not from the result's bits; the extra one leaves room
  // for a carry out of the top.
  result.lowBits = std::max(a.lowBits, b.lowBits);
  result.highBits = std::max(a.highBits, b.highBits) + 1;
  return result;
}

bool compatibleMasks(const llvm::APInt &aZero, const llvm::APInt &aOne, const llvm::APInt &bZero,
                     const llvm::APInt &bOne) {
  // Only a bit known 1 on one side and known 0 on the other is a conflict; unknown agrees with
  // everything. All four masks must have one width.
  return (aOne & bZero).isZero() && (bOne & aZero).isZero();
}

} // namespace

// The magnitude excludes the sign, so a signed 8-bit value counts 7 bits and an unsigned one 8.
PrecisionValue PrecisionValue::allUnknown(unsigned width, bool isSigned) {
  PrecisionValue value{llvm::APInt(width, 0), llvm::APInt(width, 0), isSigned, 0, 0};
  updatePrecisionBits(value);
  return value;
}

PrecisionValue PrecisionValue::constant(const llvm::APInt &bits, bool isSigned) {
  PrecisionValue value{~bits, bits, isSigned, 0, 0};
  updatePrecisionBits(value);
  return value;
}

void checkPrecisionValue(const PrecisionValue &value) {
  // Equal widths come first because the APInt operators below require them. The width of at least
  // 1 lets callers index the sign bit as width - 1.
  TRVX_CHECK(value.zero.getBitWidth() == value.one.getBitWidth());
  TRVX_CHECK(value.zero.getBitWidth() >= 1);
  TRVX_CHECK((value.zero & value.one).isZero());
}

namespace {

/// The lowest `width` bits of a word, 1 <= width <= 64.
uint64_t lowBitsMask(uint64_t width) { return ~uint64_t(0) >> (64 - width); }

/// The bits a `width`-bit two's complement value `bits` needs, its sign included.
unsigned significantBits(uint64_t bits, unsigned width) {
  // Shifting up puts the sign at bit 63, and the arithmetic shift back extends it. In 4 bits, 1110
  // becomes -2 with 63 leading ones, so it needs 64 - 63 + 1 = 2 bits; 0101 needs 4 and zero needs
  // 1.
  const int64_t value = int64_t(bits << (64 - width)) >> (64 - width);
  const int signBits = value < 0 ? std::countl_one(uint64_t(value)) : std::countl_zero(uint64_t(value));
  return unsigned(64 - signBits + 1);
}

/// The counts of a value of at most 64 bits, worked out on one machine word: most values
/// are that narrow, and their bounds need no allocation.
void updateNarrowPrecisionBits(PrecisionValue &value) {
  const unsigned width = value.width();
  const uint64_t mask = lowBitsMask(width);
  const uint64_t zero = value.zero.getZExtValue(), one = value.one.getZExtValue();
  if (!value.isSigned) {
    value.lowBits = value.highBits = unsigned(std::bit_width(~zero & mask));
    return;
  }
  const uint64_t sign = uint64_t(1) << (width - 1);
  // An unknown sign counts as 1 for the minimum and 0 for the maximum, the other unknown bits the
  // opposite way. Four unknown signed bits range from -8 to 7; both ends need 4 bits, which leaves
  // 3 without the sign.
  const uint64_t minimum = one | (~zero & sign), maximum = (one | (~sign & mask)) & ~zero;
  unsigned m = std::max(significantBits(minimum, width), significantBits(maximum, width));
  value.lowBits = value.highBits = m == 0 ? 0 : m - 1;
}

} // namespace

void updatePrecisionBitsOnAnyWidth(PrecisionValue &value) {
  if (!value.isSigned) {
    value.lowBits = value.highBits = (~value.zero).getActiveBits();
    return;
  }
  unsigned m = std::max(minimumValue(value).getSignificantBits(),
                        maximumValue(value).getSignificantBits());
  value.lowBits = value.highBits = m == 0 ? 0 : m - 1;
}

void updatePrecisionBits(PrecisionValue &value) {
  // Width 0 must stay off the word path, where the mask would shift a 64-bit word by 64, which is
  // undefined.
  if (value.width() >= 1 && value.width() <= 64)
    updateNarrowPrecisionBits(value);
  else
    updatePrecisionBitsOnAnyWidth(value);
}

// The mask is empty for unsigned values, so the bounds and sign tests built on it need no separate
// unsigned case. When restricted, the sign is taken to sit just above the estimated magnitude: an
// estimate of 3 in 8 bits selects bit 3.
llvm::APInt signBitMask(const PrecisionValue &value, bool restricted, unsigned index) {
  unsigned width = value.width();
  llvm::APInt mask(width, 0);
  if (!value.isSigned)
    return mask;
  if (!restricted) {
    mask.setBit(width - 1);
    return mask;
  }
  // The sum is made in 64 bits so that a huge estimate cannot wrap; the clamp then brings it down
  // to the top bit.
  uint64_t position = 1 + uint64_t(index == 0 ? value.lowBits : value.highBits);
  position = std::clamp<uint64_t>(position, 1, width);
  mask.setBit(static_cast<unsigned>(position - 1));
  return mask;
}

llvm::APInt minimumValue(const PrecisionValue &value, bool restricted, unsigned index) {
  return value.one | (~value.zero & signBitMask(value, restricted, index));
}

llvm::APInt maximumValue(const PrecisionValue &value, bool restricted, unsigned index) {
  // Clearing the known zeros last keeps them out of the result, while a sign known 1 survives
  // through the one mask, so the maximum of a known negative value is negative.
  return (value.one | ~signBitMask(value, restricted, index)) & ~value.zero;
}

bool isKnownNegative(const PrecisionValue &value) {
  return !(value.one & signBitMask(value, false, 0)).isZero();
}

bool signBitMayBeSet(const PrecisionValue &value) {
  return !(~value.zero & signBitMask(value, false, 0)).isZero();
}

bool isFullyKnown(const PrecisionValue &value) { return (value.zero | value.one).isAllOnes(); }

PrecisionValue precisionValueOne(const PrecisionValue &value) {
  return PrecisionValue::constant(llvm::APInt(value.width(), 1), value.isSigned);
}

// Swapping the masks inverts each known bit and leaves unknown ones unknown. The estimates are
// copied, not recounted.
PrecisionValue complementPrecisionValue(const PrecisionValue &value) {
  PrecisionValue result = value;
  std::swap(result.zero, result.one);
  return result;
}

PrecisionValue addPrecisionValues(const PrecisionValue &a, const PrecisionValue &b) {
  return ripple(a, b, false);
}

PrecisionValue subtractPrecisionValues(const PrecisionValue &a, const PrecisionValue &b) {
  return ripple(a, b, true);
}

PrecisionValue negatePrecisionValue(const PrecisionValue &a) {
  // Two's complement negation is the complement plus one: 00000101 becomes 11111010, then
  // 11111011.
  return addPrecisionValues(complementPrecisionValue(a), precisionValueOne(a));
}

PrecisionValue convertPrecisionValue(const PrecisionValue &target, const PrecisionValue &value) {
  checkPrecisionValue(target);
  checkPrecisionValue(value);
  PrecisionValue result = target;
  result.lowBits = std::min(target.lowBits, value.lowBits);
  // A signed value that may be negative reads as unsigned with every bit of the target
  // (-1 made unsigned long is all ones), whatever its own type counted.
  const bool toUnsigned = value.isSigned && !target.isSigned;
  if (value.highBits < target.highBits && !(toUnsigned && signBitMayBeSet(value)))
    result.highBits = value.highBits + (toUnsigned ? 1 : 0);
  unsigned targetWidth = target.width(), valueWidth = value.width();
  if (valueWidth < targetWidth) {
    if (value.isSigned) {
      // Extending both masks by their top bit copies a known sign upward; an unknown sign is clear
      // in both, so the new bits are unknown too.
      result.zero = value.zero.sext(targetWidth);
      result.one = value.one.sext(targetWidth);
    } else {
      result.zero = value.zero.zext(targetWidth);
      result.one = value.one.zext(targetWidth);
      // Zero extension leaves the new bits clear in both masks, which would mean unknown; they
      // have to be marked known 0.
      result.zero.setBitsFrom(valueWidth);
    }
  } else {
    result.zero = value.zero;
    result.one = value.one;
  }
  if (!target.isSigned && targetWidth < result.width()) {
    // Both masks must change or they would overlap. Converting the 16-bit constant 0x0134 to an
    // unsigned 8-bit target leaves one = 0x0034 and zero = 0xFFCB, still 16 bits wide.
    result.zero.setBitsFrom(targetWidth);
    result.one &= llvm::APInt::getLowBitsSet(result.width(), targetWidth);
  }
  return result;
}

uint32_t precisionBits(const PrecisionValue &value, bool magnitudeOnly, unsigned index) {
  return (index == 0 ? value.lowBits : value.highBits) + (value.isSigned && !magnitudeOnly);
}

namespace {

/// `canRepresentPrecisionValue` for two values of one signedness and at most 64 bits each,
/// on machine words.
bool canRepresentNarrowPrecisionValue(const PrecisionValue &a, const PrecisionValue &b) {
  const unsigned aw = a.width(), bw = b.width();
  const uint64_t aZero = a.zero.getZExtValue(), aOne = a.one.getZExtValue();
  const uint64_t bZero = b.zero.getZExtValue(), bOne = b.one.getZExtValue();
  const uint64_t bMask = lowBitsMask(bw);
  if (a.isSigned) {
    const uint64_t sign = uint64_t(1) << (bw - 1);
    const uint64_t maximum = (bOne | (~sign & bMask)) & ~bZero, minimum = bOne | (~bZero & sign);
    if (significantBits(maximum, bw) > aw || significantBits(minimum, bw) > aw)
      return false;
    // Only positions that both values have are compared; the range test above already covers b's
    // bits beyond a's width.
    const uint64_t common = lowBitsMask(std::min(aw, bw));
    return (((aOne & bZero) | (bOne & aZero)) & common) == 0;
  }
  if (unsigned(std::bit_width(~bZero & bMask)) > aw)
    return false;
  // Above its width each value is known 0.
  const uint64_t aZeroAbove = aZero | ~lowBitsMask(aw), bZeroAbove = bZero | ~bMask;
  return (aOne & bZeroAbove) == 0 && (bOne & aZeroAbove) == 0;
}

/// `canRepresentPrecisionValue`, on machine words for narrow values when `words`.
bool canRepresent(const PrecisionValue &a, const PrecisionValue &b, bool words) {
  checkPrecisionValue(a);
  checkPrecisionValue(b);
  // The estimates alone can rule it out: a signed 8-bit value with an upper estimate of 7 cannot
  // hold the unsigned constant 200, whose lower estimate is 8.
  if (a.highBits < b.lowBits)
    return false;
  if (a.isSigned && !b.isSigned) {
    if (isKnownNegative(a))
      return false;
    PrecisionValue positive = a;
    // The sign is not known 1 here, so marking it known 0 keeps the masks disjoint. With the
    // signedness now equal, the recursion goes one level deep.
    positive.zero.setBit(a.width() - 1);
    positive.isSigned = false;
    return canRepresent(positive, b, words);
  }
  if (!a.isSigned && b.isSigned) {
    if (signBitMayBeSet(b))
      return false;
    PrecisionValue unsignedB = b;
    unsignedB.isSigned = false;
    return canRepresent(a, unsignedB, words);
  }
  unsigned aw = a.width(), bw = b.width();
  if (words && aw <= 64 && bw <= 64)
    return canRepresentNarrowPrecisionValue(a, b);
  if (a.isSigned) {
    if (maximumValue(b).getSignificantBits() > aw || minimumValue(b).getSignificantBits() > aw)
      return false;
    unsigned n = std::min(aw, bw);
    return compatibleMasks(a.zero.trunc(n), a.one.trunc(n), b.zero.trunc(n), b.one.trunc(n));
  }
  if (maximumValue(b).getActiveBits() > aw)
    return false;
  unsigned n = std::max(aw, bw);
  llvm::APInt aZero = a.zero.zext(n), bZero = b.zero.zext(n);
  aZero.setBitsFrom(aw);
  bZero.setBitsFrom(bw);
  return compatibleMasks(aZero, a.one.zext(n), bZero, b.one.zext(n));
}

} // namespace

bool canRepresentPrecisionValue(const PrecisionValue &a, const PrecisionValue &b) {
  return canRepresent(a, b, true);
}

bool canRepresentPrecisionValueOnAnyWidth(const PrecisionValue &a, const PrecisionValue &b) {
  return canRepresent(a, b, false);
}

namespace {

/// `isPrecisionValueWithin` for two values of one signedness and at most 64 bits each, on
/// machine words: each bound cut to its estimate and extended, then compared.
bool isNarrowPrecisionValueWithin(const PrecisionValue &a, const PrecisionValue &b) {
  const bool isSigned = a.isSigned;
  auto signBit = [&](const PrecisionValue &value, uint32_t estimate) {
    if (!isSigned)
      return uint64_t(0);
    uint64_t position = std::clamp<uint64_t>(1 + uint64_t(estimate), 1, value.width());
    return uint64_t(1) << (position - 1);
  };
  auto cutAndExtend = [&](uint64_t bits, unsigned width, uint32_t estimate) {
    // The cut keeps the estimated magnitude plus a sign bit, within the width. The floor of 1
    // keeps the mask's shift below 64.
    uint64_t cut = std::max<uint64_t>(std::min<uint64_t>(width, uint64_t(isSigned) + estimate), 1);
    bits &= lowBitsMask(cut);
    if (isSigned && cut < 64 && (bits >> (cut - 1)) & 1)
      bits |= ~lowBitsMask(cut);
    return bits;
  };
  // With both estimates 3 and all 8 signed bits unknown, the minimum 0x08 cut to 4 bits extends to
  // -8 and the maximum 0xF7 becomes 7, so the answer is true. The comparison is strict: equal
  // bounds give false.
  const uint64_t aSign = signBit(a, a.lowBits), bSign = signBit(b, b.highBits);
  const uint64_t aZero = a.zero.getZExtValue(), bZero = b.zero.getZExtValue();
  const uint64_t minimum = a.one.getZExtValue() | (~aZero & aSign);
  const uint64_t maximum = (b.one.getZExtValue() | (~bSign & lowBitsMask(b.width()))) & ~bZero;
  const uint64_t m = cutAndExtend(minimum, a.width(), a.lowBits);
  const uint64_t big = cutAndExtend(maximum, b.width(), b.highBits);
  return isSigned ? int64_t(m) < int64_t(big) : m < big;
}

/// `isPrecisionValueWithin`, on machine words for narrow values when `words`.
bool isWithin(const PrecisionValue &a, const PrecisionValue &b, bool words) {
  checkPrecisionValue(a);
  checkPrecisionValue(b);
  if (a.isSigned != b.isSigned) {
    // Only the signed one of the two can be negative. Otherwise both are reread as unsigned with
    // their masks and estimates unchanged.
    if (isKnownNegative(a.isSigned ? a : b))
      return false;
    PrecisionValue ua = a, ub = b;
    ua.isSigned = ub.isSigned = false;
    return isWithin(ua, ub, words);
  }
  bool isSigned = a.isSigned;
  if (words && a.width() <= 64 && b.width() <= 64)
    return isNarrowPrecisionValueWithin(a, b);
  unsigned n = std::max(a.width(), b.width());
  auto cutAndExtend = [&](llvm::APInt bits, unsigned width, uint32_t estimate) {
    uint64_t cut = std::min<uint64_t>(width, uint64_t(isSigned) + estimate);
    cut = std::max<uint64_t>(cut, 1);
    bits = bits.trunc(static_cast<unsigned>(cut));
    return isSigned ? bits.sext(n) : bits.zext(n);
  };
  // The index must match the estimate used for the cut, 0 with lowBits and 1 with highBits, so
  // that the assumed sign bit is the top bit kept.
  llvm::APInt m = cutAndExtend(minimumValue(a, true, 0), a.width(), a.lowBits);
  llvm::APInt big = cutAndExtend(maximumValue(b, true, 1), b.width(), b.highBits);
  return isSigned ? m.slt(big) : m.ult(big);
}

} // namespace

bool isPrecisionValueWithin(const PrecisionValue &a, const PrecisionValue &b) {
  return isWithin(a, b, true);
}

bool isPrecisionValueWithinOnAnyWidth(const PrecisionValue &a, const PrecisionValue &b) {
  return isWithin(a, b, false);
}

std::string precisionValueToString(const PrecisionValue &value) {
  unsigned width = value.width();
  std::string pattern(width, '?');
  for (unsigned bit = 0; bit < width; ++bit) {
    char &c = pattern[width - 1 - bit];
    if (value.one[bit])
      c = '1';
    else if (value.zero[bit])
      c = '0';
  }
  if (value.isSigned && value.lowBits < width && !isFullyKnown(value))
    std::fill_n(pattern.begin(), width - value.lowBits, '.');
  return (value.isSigned ? "S" : "U") + std::to_string(width) + "_" + pattern;
}

bool shouldShowBitPatterns(const PrecisionValue &value, bool dumpPrecision) {
  if (value.width() > 128)
    return false;
  if (dumpPrecision)
    return true;
  std::string text = precisionValueToString(value);
  std::string pattern = text.substr(text.find('_') + 1);
  return pattern.find('?') != std::string::npos &&
         pattern.find_first_of("01") != std::string::npos;
}

} // namespace tarvex
