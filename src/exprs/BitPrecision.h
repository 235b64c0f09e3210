// How many bits the value of an expression, or any value of a type, needs: a coarse
// single-number estimate built bottom-up over the expression tree. The conversion,
// truncation, sign and shift checks ask it; it issues no message itself.
#pragma once

#include "ast/NodeKeyInfo.h"

#include "clang/AST/ASTContext.h"
#include "clang/AST/Expr.h"
#include "llvm/ADT/APSInt.h"
#include "llvm/ADT/DenseMap.h"

#include <cstdint>

namespace tarvex {

struct BitPrecision {
  uint32_t bitCount = 0;
  bool isKnown = false;
  bool operator==(const BitPrecision &other) const {
    return bitCount == other.bitCount && isKnown == other.isKnown;
  }
};

inline constexpr BitPrecision unknownPrecision{0, false};
inline constexpr BitPrecision knownPrecision(uint32_t bits) { return {bits, true}; }

/// The option flags the precision rules read: `pm` limits a product or shift to the
/// larger operand, `po` to the type of the operation, `pe` selects enumerators over the
/// enumeration's integer type (known-bits evaluation only).
struct PrecisionFlags {
  bool pm = false;
  bool po = false;
  int32_t pe = 0;
  /// The flags of the option context in force on the calling thread.
  static PrecisionFlags current();
  bool operator==(const PrecisionFlags &) const = default;
};

/// Results of one full expression, so that repeated questions about its parts (the
/// checks ask about an expression and then about its operands) walk it once. Valid while
/// the tree and the flags it was filled with stay the same.
class BitPrecisionCache {
public:
  void clear() { results_.clear(); }

private:
  friend class BitPrecisionEvaluator;
  struct Entry {
    BitPrecision precision;
    bool isConstant;
  };
  llvm::DenseMap<const clang::Expr *, Entry, NodeKeyInfo<clang::Expr>> results_;
};

/// The bits the expression's value needs. `applyShiftLimits` false leaves the flags
/// `pm` and `po` off a left shift at the top (the cast-truncation check asks so).
BitPrecision expressionPrecision(const clang::Expr *expr, clang::ASTContext &context,
                                 bool applyShiftLimits = true);
BitPrecision expressionPrecision(const clang::Expr *expr, clang::ASTContext &context,
                                 bool applyShiftLimits, const PrecisionFlags &flags,
                                 BitPrecisionCache *cache = nullptr);

BitPrecision typePrecision(clang::QualType type, clang::ASTContext &context);
/// Active bits of an unsigned value; of a signed one, the active bits of the value (or of
/// its complement when negative) plus the sign bit.
BitPrecision precisionOfInteger(const llvm::APSInt &value);

inline bool isWiderPrecision(BitPrecision a, BitPrecision b) { return a.bitCount > b.bitCount; }
inline BitPrecision precisionDifference(BitPrecision a, BitPrecision b) {
  return {a.bitCount - b.bitCount, true};
}

} // namespace tarvex
