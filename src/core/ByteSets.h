// Sets of ASCII bytes tested 16 or 32 bytes at a time. A set is two tables of nibbles: a
// byte is in it when the entry of its low nibble and the entry of its high nibble share a
// bit. Each high nibble from 0 to 7 has a bit of its own and those from 8 up have none, so
// the test is exact and no byte above 0x7f is ever in a set.
#pragma once
#include <array>
#include <cassert>
#include <cstdint>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define TARVEX_BYTE_SET_VECTORS 1
#endif

namespace tarvex {

struct ByteSet {
  std::array<uint8_t, 16> low{}, high{};

  constexpr ByteSet() {
    for (unsigned h = 0; h < 8; ++h)
      high[h] = uint8_t(1u << h);
  }

  /// Adds `c`, an ASCII byte.
  constexpr ByteSet &add(char c) {
    assert(uint8_t(c) < 0x80);
    low[uint8_t(c) & 15] |= high[uint8_t(c) >> 4];
    return *this;
  }

  constexpr bool contains(char c) const { return (low[uint8_t(c) & 15] & high[uint8_t(c) >> 4]) != 0; }
};

#if defined(TARVEX_BYTE_SET_VECTORS)
/// The members of `set` among the 16 bytes at `p`: bit k for the byte at p + k.
[[gnu::target("ssse3"), gnu::always_inline]] inline uint32_t byteSetMask16(const ByteSet &set, const char *p) {
  const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i *>(set.low.data()));
  const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i *>(set.high.data()));
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
  // A byte with its top bit set reads 0 from the low table (the shuffle's rule).
  const __m128i highs = _mm_shuffle_epi8(high, _mm_and_si128(_mm_srli_epi16(v, 4), _mm_set1_epi8(15)));
  const __m128i bits = _mm_and_si128(_mm_shuffle_epi8(low, v), highs);
  return uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(bits, _mm_setzero_si128()))) ^ 0xffffu;
}

/// The members of `set` among the 32 bytes at `p`: bit k for the byte at p + k.
[[gnu::target("avx2"), gnu::always_inline]] inline uint32_t byteSetMask32(const ByteSet &set, const char *p) {
  const __m256i low = _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i *>(set.low.data())));
  const __m256i high = _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i *>(set.high.data())));
  const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p));
  const __m256i highs = _mm256_shuffle_epi8(high, _mm256_and_si256(_mm256_srli_epi16(v, 4), _mm256_set1_epi8(15)));
  const __m256i bits = _mm256_and_si256(_mm256_shuffle_epi8(low, v), highs);
  return ~uint32_t(_mm256_movemask_epi8(_mm256_cmpeq_epi8(bits, _mm256_setzero_si256())));
}
#endif

} // namespace tarvex
