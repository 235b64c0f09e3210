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

} // namespace tarvex
