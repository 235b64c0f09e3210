// Brute-force checks of the known-bits arithmetic for the developers: one operation on
// two bit patterns worked out over every concrete operand, and the adder and subtractor
// compared with that for every pair of 5-bit patterns.
#pragma once

#include "exprs/PrecisionValue.h"

#include "llvm/ADT/STLFunctionalExtras.h"

#include <optional>
#include <string>
#include <vector>

namespace llvm {
class raw_ostream;
}

namespace tarvex {

/// "0", "1" and "?" from the most significant bit; an empty text is one unknown bit.
/// Unsigned, counts those of an all-unknown value of the width.
PrecisionValue parsePrecisionPattern(const std::string &text);
/// Width `width`; the base-3 digits of `index` from bit 0: 0 known 0, 1 known 1, 2 unknown.
PrecisionValue precisionValueFromTernaryIndex(unsigned index, unsigned width);
/// Every concrete member of `value`, in the order of its unknown bits read as a counter.
std::vector<llvm::APInt> precisionValueSubstitutions(const PrecisionValue &value);
/// The exact known-bits result of `operation` over every pair of members. An operation
/// returns nothing for a pair it cannot take (a zero divisor); that pair is skipped.
PrecisionValue applyBySubstitution(
    const PrecisionValue &a, const PrecisionValue &b,
    llvm::function_ref<std::optional<llvm::APInt>(const llvm::APInt &, const llvm::APInt &)>
        operation);

/// What refuses a pair of patterns before any work is done, or empty: a character other
/// than 0, 1 and ?, or more unknown bits in all than the brute force may enumerate.
std::string precisionTestRefusal(const std::string &left, const std::string &right);
/// Prints the operation of `operatorText` ("+", "-", "*", "s/", "u/") on the two patterns
/// and its exact result, or the line that says why it cannot.
void parsePrecisionTest(const std::string &operatorText, const std::string &left,
                        const std::string &right, llvm::raw_ostream &out);
/// Compares the adder and the subtractor with brute force for every pair of 5-bit
/// patterns; prints the first mismatch and returns false, else returns true.
bool runPrecisionAdderTests(llvm::raw_ostream &out);

} // namespace tarvex
