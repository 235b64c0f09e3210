#include "pp/PlainText.h"

#include "clang/Basic/CharInfo.h"

#include <tmmintrin.h>

namespace tarvex {

namespace {

/// The characters the search for the next one to look at stops at: the special ones and
/// those that may carry a word on (most of the text is neither).
constexpr char kStops[] = {'\\', '#', '/', '*', '"', '\'', '?', '<', ':', '%', '.', '+', '-'};

constexpr std::array<bool, 256> kStopTable = [] {
  std::array<bool, 256> stops{};
  for (char c : kStops)
    stops[uint8_t(c)] = true;
  return stops;
}();

static_assert([] {
  for (unsigned c = 0; c < 256; ++c)
    if ((kCharClasses[c] == Special || kWordContinuations[c]) != kStopTable[c])
      return false;
  return true;
}());

/// The first stop in [i, end), or `end`, one character at a time.
inline size_t nextStopOneByOne(const char *s, size_t i, size_t end) {
  while (i < end && !kStopTable[uint8_t(s[i])])
    ++i;
  return i;
}

/// nextStop sixteen characters at a time while as many are left: a character is a stop
/// when the bit of its high half in the entry of its low half is set (no stop lies above
/// 0x7f, where the entry read is 0).
[[gnu::target("ssse3")]] inline size_t nextStopByBlocks(const char *s, size_t i, size_t end) {
  alignas(16) static constexpr std::array<uint8_t, 16> kByLow = [] {
    std::array<uint8_t, 16> bits{};
    for (char c : kStops)
      bits[uint8_t(c) & 15] |= uint8_t(1u << ((uint8_t(c) >> 4) & 7));
    return bits;
  }();
  alignas(16) static constexpr std::array<uint8_t, 16> kByHigh = [] {
    std::array<uint8_t, 16> bits{};
    for (unsigned high = 0; high < 8; ++high)
      bits[high] = uint8_t(1u << high);
    return bits;
  }();
  const __m128i byLow = _mm_load_si128(reinterpret_cast<const __m128i *>(kByLow.data()));
  const __m128i byHigh = _mm_load_si128(reinterpret_cast<const __m128i *>(kByHigh.data()));
  const __m128i lowHalf = _mm_set1_epi8(15), zero = _mm_setzero_si128();
  for (; i + 16 <= end; i += 16) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s + i));
    const __m128i high = _mm_and_si128(_mm_srli_epi16(block, 4), lowHalf);
    const __m128i bits = _mm_and_si128(_mm_shuffle_epi8(byLow, block), _mm_shuffle_epi8(byHigh, high));
    if (const unsigned mask = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(bits, zero))) ^ 0xffffu)
      return i + size_t(__builtin_ctz(mask));
  }
  return nextStopOneByOne(s, i, end);
}

// Between two stops every character is passed: a blank, a line break, other punctuation or
// a word character. What the pass must tell is read back from where it stops: whether the
// line holds only blanks before it (back to the line break, or to `from`), and where the
// word before a continuation begins.
template <size_t (*nextStop)(const char *, size_t, size_t)>
[[gnu::always_inline]] inline size_t passPlainWith(llvm::StringRef t, size_t i, size_t end, bool &lineStart) {
  if (i >= end)
    return i;
  const size_t from = i, n = t.size();
  const bool startsLine = lineStart;
  auto lineStartAt = [&](size_t q) {
    for (; q > from; --q) {
      const uint8_t c = kCharClasses[uint8_t(t[q - 1])];
      if (c != Blank)
        return c == Newline;
    }
    return startsLine;
  };
  auto wordStart = [&](size_t k) {
    while (k > from && kCharClasses[uint8_t(t[k - 1])] == Word)
      --k;
    return k;
  };
  while (true) {
    const size_t p = nextStop(t.data(), i, end);
    if (p >= end) {
      // A word that reaches `end` is read whole, and what follows it looked at.
      if (end > from && kCharClasses[uint8_t(t[end - 1])] == Word) {
        const size_t w = wordStart(end);
        size_t k = end;
        while (k < n && kCharClasses[uint8_t(t[k])] == Word)
          ++k;
        if (k < n && kWordContinuations[uint8_t(t[k])] && mayCarryOn(t, w, k)) {
          lineStart = lineStartAt(w);
          return w;
        }
        lineStart = false;
        return k;
      }
      lineStart = lineStartAt(end);
      return end;
    }
    if (p > from && kCharClasses[uint8_t(t[p - 1])] == Word && kWordContinuations[uint8_t(t[p])]) {
      const size_t w = wordStart(p);
      if (mayCarryOn(t, w, p)) {
        lineStart = lineStartAt(w);
        return w;
      }
    }
    if (kCharClasses[uint8_t(t[p])] == Special && !readAlone(t, p, t[p] == '#' && lineStartAt(p))) {
      lineStart = lineStartAt(p);
      return p;
    }
    i = p + 1;
  }
}

[[gnu::target("ssse3")]] size_t passPlainByBlocks(llvm::StringRef t, size_t i, size_t end, bool &lineStart) {
  return passPlainWith<nextStopByBlocks>(t, i, end, lineStart);
}

[[gnu::noinline]] size_t passPlainOneByOne(llvm::StringRef t, size_t i, size_t end, bool &lineStart) {
  return passPlainWith<nextStopOneByOne>(t, i, end, lineStart);
}

/// Whether the processor reads sixteen characters at a time (nearly all do).
const bool kByBlocks = [] {
  __builtin_cpu_init();
  return __builtin_cpu_supports("ssse3") != 0;
}();

} // namespace

size_t passPlain(llvm::StringRef t, size_t i, size_t end, bool &lineStart) {
  return kByBlocks ? passPlainByBlocks(t, i, end, lineStart) : passPlainOneByOne(t, i, end, lineStart);
}

} // namespace tarvex
