// Where the scan of a served text must look again. Between two stops lie only bytes that
// the token scan passes over without an effect (words, numbers, blanks, line breaks and
// punctuation that nothing follows), so the scan goes from one stop to the next in large
// steps: 64 bytes at a time, with AVX2 or SSE2 where the processor has them, one table
// look-up a byte elsewhere and at the end of the text. Every way finds the same stops,
// except that the table stops at every x where the others stop at "xte" only: a stop is
// never missed, and one more only costs a look.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include "core/ByteSets.h"
#if defined(TARVEX_BYTE_SET_VECTORS)
#define TARVEX_SCAN_STOPS_AVX2 1
#endif

namespace tarvex {

/// Which bytes stop the scan besides those that always do (a backslash, a slash, '#', a
/// quote, an apostrophe, a dot and an at sign).
struct ScanStopSet {
  /// Braces: counted in C while a linkage block is open, followed for at signs.
  bool braces = false;
  /// Parentheses, square brackets and braces: followed for at signs.
  bool brackets = false;
  /// The letters "xte" (of extern, in C): the word around them is looked at.
  bool externWord = false;
};

namespace scan_stops {

/// The stops as a set of bytes (without the letters of extern, which are tested as three).
constexpr ByteSet stopSet(bool braces, bool brackets) {
  ByteSet set;
  for (char c : {'"', '#', '\'', '.', '/', '@', '\\'})
    set.add(c);
  if (braces || brackets)
    set.add('{').add('}');
  if (brackets)
    for (char c : {'(', ')', '[', ']'})
      set.add(c);
  return set;
}

/// The stops as a table (at every x for the letters of extern).
constexpr std::array<uint8_t, 256> stopTable(bool braces, bool brackets, bool externWord) {
  const ByteSet set = stopSet(braces, brackets);
  std::array<uint8_t, 256> t{};
  for (unsigned c = 0; c < 256; ++c)
    t[c] = set.contains(char(c));
  if (externWord)
    t['x'] = 1;
  return t;
}

/// The stops among the bytes [at, min(at + 64, size)) by the table (bit k for at + k).
inline uint64_t tableStops(const char *data, size_t at, size_t size, const std::array<uint8_t, 256> &table) {
  uint64_t stops = 0;
  for (size_t k = at; k < at + 64 && k < size; ++k)
    if (table[(unsigned char)data[k]])
      stops |= uint64_t(1) << (k - at);
  return stops;
}

#if defined(__SSE2__)
/// The stops among the sixteen bytes at `at` (bit k for the byte at + k); two bytes after
/// them are read as well.
template <bool Braces, bool Brackets, bool ExternWord>
[[gnu::always_inline]] inline uint32_t sse2BlockStops(const char *data, size_t at) {
  const auto is = [](__m128i v, char c) { return _mm_cmpeq_epi8(v, _mm_set1_epi8(c)); };
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(data + at));
  __m128i m = _mm_or_si128(_mm_or_si128(is(v, '\\'), is(v, '/')), _mm_or_si128(is(v, '#'), is(v, '"')));
  m = _mm_or_si128(m, _mm_or_si128(_mm_or_si128(is(v, '\''), is(v, '.')), is(v, '@')));
  if constexpr (Brackets) {
    // '[' and '{', ']' and '}' differ in one bit.
    const __m128i folded = _mm_or_si128(v, _mm_set1_epi8(0x20));
    m = _mm_or_si128(m, _mm_or_si128(is(folded, '{'), is(folded, '}')));
    m = _mm_or_si128(m, _mm_or_si128(is(v, '('), is(v, ')')));
  } else if constexpr (Braces) {
    m = _mm_or_si128(m, _mm_or_si128(is(v, '{'), is(v, '}')));
  }
  if constexpr (ExternWord) {
    const __m128i v1 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(data + at + 1));
    const __m128i v2 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(data + at + 2));
    m = _mm_or_si128(m, _mm_and_si128(is(v, 'x'), _mm_and_si128(is(v1, 't'), is(v2, 'e'))));
  }
  return uint32_t(_mm_movemask_epi8(m));
}

/// The stops among the 64 bytes at `at` (two bytes after them are read as well).
template <bool Braces, bool Brackets, bool ExternWord> uint64_t sse2Stops(const char *data, size_t at) {
  return uint64_t(sse2BlockStops<Braces, Brackets, ExternWord>(data, at)) |
         uint64_t(sse2BlockStops<Braces, Brackets, ExternWord>(data, at + 16)) << 16 |
         uint64_t(sse2BlockStops<Braces, Brackets, ExternWord>(data, at + 32)) << 32 |
         uint64_t(sse2BlockStops<Braces, Brackets, ExternWord>(data, at + 48)) << 48;
}
#endif

#if defined(TARVEX_SCAN_STOPS_AVX2)
/// The stops among the 32 bytes at `at`; two bytes after them are read as well.
template <bool Braces, bool Brackets, bool ExternWord>
[[gnu::target("avx2"), gnu::always_inline]] inline uint32_t avx2BlockStops(const char *data, size_t at) {
  static constexpr ByteSet set = stopSet(Braces, Brackets);
  uint32_t stops = byteSetMask32(set, data + at);
  if constexpr (ExternWord) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(data + at));
    const __m256i v1 = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(data + at + 1));
    const __m256i v2 = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(data + at + 2));
    const __m256i x = _mm256_cmpeq_epi8(v, _mm256_set1_epi8('x'));
    const __m256i te = _mm256_and_si256(_mm256_cmpeq_epi8(v1, _mm256_set1_epi8('t')),
                                        _mm256_cmpeq_epi8(v2, _mm256_set1_epi8('e')));
    stops |= uint32_t(_mm256_movemask_epi8(_mm256_and_si256(x, te)));
  }
  return stops;
}

/// The stops among the 64 bytes at `at` (two bytes after them are read as well).
template <bool Braces, bool Brackets, bool ExternWord>
[[gnu::target("avx2")]] inline uint64_t avx2Stops(const char *data, size_t at) {
  return uint64_t(avx2BlockStops<Braces, Brackets, ExternWord>(data, at)) |
         uint64_t(avx2BlockStops<Braces, Brackets, ExternWord>(data, at + 32)) << 32;
}

/// The first of the blocks of 64 bytes [block, end) that holds a stop, with its stops;
/// `end` and none when none does. Each block and the two bytes after it lie in the text.
/// One call passes over a run of blocks: most blocks of a text hold no stop.
template <bool Braces, bool Brackets, bool ExternWord>
[[gnu::target("avx2")]] std::pair<size_t, uint64_t> avx2FirstStops(const char *data, size_t block, size_t end) {
  for (; block < end; ++block)
    if (const uint64_t stops = avx2Stops<Braces, Brackets, ExternWord>(data, block * 64))
      return {block, stops};
  return {end, 0};
}

inline bool hasAvx2() {
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
}
#endif

/// The mode of a set: braces 1, brackets 2, plus 3 for the letters of extern.
constexpr int modeOf(ScanStopSet set) { return (set.brackets ? 2 : set.braces ? 1 : 0) + (set.externWord ? 3 : 0); }

/// `f` called with the template arguments of a mode: braces, brackets, letters of extern.
template <typename F> [[gnu::always_inline]] inline decltype(auto) forMode(int mode, F &&f) {
  switch (mode) {
  case 0: return f.template operator()<false, false, false>();
  case 1: return f.template operator()<true, false, false>();
  case 2: return f.template operator()<true, true, false>();
  case 3: return f.template operator()<false, false, true>();
  case 4: return f.template operator()<true, false, true>();
  default: return f.template operator()<true, true, true>();
  }
}

} // namespace scan_stops

/// The stops of one text, found block by block (64 bytes from the text's start), each
/// block once however many stops it holds.
class ScanStops {
public:
  ScanStops(const char *data, size_t size, ScanStopSet set)
      : data_(data), size_(size), mode_(scan_stops::modeOf(set)), table_(&tableFor(mode_)) {
#if defined(TARVEX_SCAN_STOPS_AVX2)
    avx2_ = scan_stops::hasAvx2();
#endif
  }

  /// From now on the stops are those of `set`.
  void use(ScanStopSet set) {
    const int mode = scan_stops::modeOf(set);
    if (mode != mode_) {
      mode_ = mode;
      table_ = &tableFor(mode);
      block_ = ~size_t(0);
    }
  }

  /// The first stop at or after `from`, or the text's size.
  size_t next(size_t from) {
    size_t block = from / 64;
    uint64_t stops = (block == block_ ? stops_ : load(block)) & (~uint64_t(0) << (from % 64));
    if (!stops) {
      block = firstBlockWithStops(block + 1);
      if (block * 64 >= size_)
        return size_;
      stops = stops_;
    }
    return block * 64 + size_t(__builtin_ctzll(stops));
  }

private:
  static const std::array<uint8_t, 256> &tableFor(int mode) {
    static constexpr std::array<uint8_t, 256> tables[] = {
        scan_stops::stopTable(false, false, false), scan_stops::stopTable(true, false, false),
        scan_stops::stopTable(false, true, false),  scan_stops::stopTable(false, false, true),
        scan_stops::stopTable(true, false, true),   scan_stops::stopTable(false, true, true)};
    return tables[mode];
  }

  /// The first block from `block` on that holds a stop, its stops loaded; a block past the
  /// text's end when none does.
  size_t firstBlockWithStops(size_t block) {
#if defined(TARVEX_SCAN_STOPS_AVX2)
    // The blocks that lie in the text with the two bytes after them, in one call.
    const size_t whole = size_ >= 66 ? (size_ - 66) / 64 + 1 : 0;
    if (avx2_ && block < whole) {
      using namespace scan_stops;
      const auto [found, stops] = forMode(
          mode_, [&]<bool B, bool K, bool X>() { return avx2FirstStops<B, K, X>(data_, block, whole); });
      if (stops) {
        block_ = found;
        stops_ = stops;
        return found;
      }
      block = found;
    }
#endif
    for (; block * 64 < size_; ++block)
      if (load(block))
        return block;
    return block;
  }

  uint64_t load(size_t block) {
    using namespace scan_stops;
    block_ = block;
    const size_t at = block * 64;
    if (at + 66 <= size_) {
#if defined(TARVEX_SCAN_STOPS_AVX2)
      if (avx2_)
        return stops_ = forMode(mode_, [&]<bool B, bool K, bool X>() { return avx2Stops<B, K, X>(data_, at); });
#endif
#if defined(__SSE2__)
      return stops_ = forMode(mode_, [&]<bool B, bool K, bool X>() { return sse2Stops<B, K, X>(data_, at); });
#endif
    }
    return stops_ = tableStops(data_, at, size_, *table_);
  }

  const char *data_;
  size_t size_;
  int mode_; // see modeOf
  const std::array<uint8_t, 256> *table_;
  bool avx2_ = false;
  size_t block_ = ~size_t(0);
  uint64_t stops_ = 0;
};

} // namespace tarvex
