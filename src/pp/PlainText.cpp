#include "pp/PlainText.h"

#include "clang/Basic/CharInfo.h"

#include "core/ByteSets.h"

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

/// The same characters as a set tested sixteen at a time.
constexpr ByteSet kStopSet = [] {
  ByteSet set;
  for (char c : kStops)
    set.add(c);
  return set;
}();

static_assert([] {
  for (unsigned c = 0; c < 256; ++c)
    if (kStopSet.contains(char(c)) != kStopTable[c])
      return false;
  return true;
}());

/// nextStop sixteen characters at a time while as many are left.
[[gnu::target("ssse3")]] inline size_t nextStopByBlocks(const char *s, size_t i, size_t end) {
  for (; i + 16 <= end; i += 16)
    if (const uint32_t mask = byteSetMask16(kStopSet, s + i))
      return i + size_t(__builtin_ctz(mask));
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
