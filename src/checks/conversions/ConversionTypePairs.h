// What the checks of an implicit conversion ask of its two types alone, worked out once
// for a pair of types and kept for the next conversions between the same pair.
#pragma once

#include "ast/ExpressionServices.h"

#include "clang/AST/ASTContext.h"
#include "clang/AST/Type.h"

#include <cstdint>
#include <optional>

namespace tarvex {

/// Whether `type` is, canonically, the built-in type of `kind`.
bool isBuiltinKind(clang::QualType type, clang::BuiltinType::Kind kind);

/// Whether `type` is plain `char` (signed or unsigned as the target makes it).
bool isPlainCharType(clang::QualType type);

/// What the checks of a conversion ask of its two types alone: whether they are one type
/// qualifiers aside, which checks the pair lets through to their tests of the value, and
/// the sizes of integer types. The same for every conversion between the same two types.
struct PairTraits {
  enum : uint32_t {
    SameType = 1u << 0,
    NegativeToUnsigned = 1u << 1, // 570
    PointeeChange = 1u << 2,      // 605
    IntegerShrink = 1u << 3,      // 712, and 713
    LongDoubleToDouble = 1u << 4, // 735
    LossOfInformation = 1u << 5,  // 569
    LossOfPrecision = 1u << 6,    // 734
    FloatingLoss = 1u << 7,       // 736
    LossOfSign = 1u << 8,         // 732
    LowToHigh = 1u << 9,          // 919
    NoPrototype = 1u << 10,       // 466
    PointerChange = 1u << 11,     // 916
    PlainChar = 1u << 12,         // 9128
    VoidPointer = 1u << 13,       // 907, 908
  };
  uint32_t bits = 0;
  uint64_t targetSize = 0, sourceSize = 0;
  /// Between integer types: the bits of the target that hold a value (its sign bit aside),
  /// and 1 for a signed source.
  unsigned targetValueBits = 0, sourceSign = 0;

  bool has(uint32_t bit) const { return bits & bit; }
  PairTraits(clang::QualType target, clang::QualType source, clang::ASTContext &context);
};

/// The traits of the pairs of types met last, kept for the next conversions: the elements
/// of a table's initializer convert between the same few pairs, one per member, and the
/// assignments, arguments and results of a unit between a few dozen.
class RecentPairs {
public:
  const PairTraits &of(clang::QualType target, clang::QualType source, clang::ASTContext &context) {
    const void *t = target.getAsOpaquePtr(), *s = source.getAsOpaquePtr();
    const unsigned unit = unitGeneration(context);
    const uint64_t key = uint64_t(reinterpret_cast<uintptr_t>(t)) * 0x9E3779B97F4A7C15ull +
                         uint64_t(reinterpret_cast<uintptr_t>(s)) * 0xC2B2AE3D27D4EB4Full;
    Slot &slot = slots_[key >> (64 - kSlotBits)];
    if (slot.target != t || slot.source != s || slot.generation != unit || !slot.traits)
      slot = {t, s, unit, PairTraits(target, source, context)};
    return *slot.traits;
  }

private:
  static constexpr unsigned kSlotBits = 6;
  struct Slot {
    const void *target = nullptr, *source = nullptr;
    unsigned generation = 0;
    std::optional<PairTraits> traits;
  };
  Slot slots_[1u << kSlotBits];
};

} // namespace tarvex
