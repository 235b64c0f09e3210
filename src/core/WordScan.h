// Text searched eight characters at a time.
#pragma once

#include <cstdint>

namespace tarvex {

/// 0x80 in each byte of `word` that equals `c`, nothing else (no carry crosses a byte).
inline uint64_t bytesEqualTo(uint64_t word, char c) {
  constexpr uint64_t kOnes = 0x0101010101010101ULL, kLow7 = 0x7F7F7F7F7F7F7F7FULL;
  const uint64_t x = word ^ (kOnes * static_cast<uint8_t>(c));
  return ~(((x & kLow7) + kLow7) | x | kLow7);
}

/// Whether every byte of `word` is a printable ASCII character (0x20 to 0x7E).
inline bool isPrintableAsciiWord(uint64_t word) {
  constexpr uint64_t kOnes = 0x0101010101010101ULL, kHigh = 0x8080808080808080ULL;
  // A byte below 0x20 (a borrow out of it, or its top bit already set), or above 0x7E
  // (adding 1 carries into its top bit, or the bit is set), marks the word.
  const uint64_t below = (word - kOnes * 0x20) & ~word;
  const uint64_t above = (word + kOnes * 0x01) | word;
  return ((below | above) & kHigh) == 0;
}

} // namespace tarvex
