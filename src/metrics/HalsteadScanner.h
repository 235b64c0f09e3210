// Halstead counts of a source text: a small lexer of its own splits the raw text into
// operators, operands and ignored pieces, for C or for C++.
#pragma once
#include <cstddef>
#include <cstdint>

namespace tarvex {

struct HalsteadCounts {
  uint32_t distinctOperators = 0; // n1
  uint32_t distinctOperands = 0;  // n2
  uint32_t totalOperators = 0;    // N1
  uint32_t totalOperands = 0;     // N2
};

/// Adds the operator and operand occurrences of `text` to the totals and sets the two
/// distinct counts to those of this text alone. `cplusplus` picks the C++ vocabulary.
/// `trace` (the ^T flag) writes one line per token to the thread's error stream.
void scanHalsteadTokens(HalsteadCounts &counts, const char *text, size_t length, bool cplusplus,
                        bool trace);

double halsteadVocabulary(const HalsteadCounts &c);
double halsteadLength(const HalsteadCounts &c);
double halsteadVolume(const HalsteadCounts &c);
double halsteadLevel(const HalsteadCounts &c);
double halsteadDifficulty(const HalsteadCounts &c);
double halsteadEffort(const HalsteadCounts &c);
double halsteadTime(const HalsteadCounts &c);
double halsteadBugs(const HalsteadCounts &c);

} // namespace tarvex
