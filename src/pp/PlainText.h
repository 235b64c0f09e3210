// The lexical checks' re-scan of a file's text passes most of it without a look: blanks,
// line breaks, plain punctuation and words. This is what it passes and how.
#pragma once
#include "clang/Basic/CharInfo.h"
#include "llvm/ADT/StringRef.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace tarvex {

enum CharClass : uint8_t { Other, Blank, Newline, Word, Special };

/// What the re-scan does with a character that begins something: runs of blanks, word
/// characters and other punctuation pass without a look at their neighbours.
constexpr std::array<uint8_t, 256> kCharClasses = [] {
  std::array<uint8_t, 256> classes{};
  for (unsigned char c : {' ', '\t', '\v', '\f', '\r'})
    classes[c] = Blank;
  classes['\n'] = Newline;
  for (unsigned c = 0; c < 256; ++c)
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')
      classes[c] = Word;
  for (unsigned char c : {'\\', '#', '/', '*', '"', '\'', '?', '<', ':', '%'})
    classes[c] = Special;
  return classes;
}();

/// The characters after a run of word characters that the re-scan may read on through: a
/// number's '.', digit separator or exponent sign, a splice, a raw string's quote.
constexpr std::array<bool, 256> kWordContinuations = [] {
  std::array<bool, 256> continuations{};
  for (unsigned char c : {'.', '\'', '+', '-', '\\', '"'})
    continuations[c] = true;
  return continuations;
}();

/// Whether the re-scan may read the word of word characters [i, k) on through the
/// character at `k` (one of kWordContinuations): an exponent's sign and a digit separator
/// follow numbers only, a raw string's quote a prefix ending in R.
inline bool mayCarryOn(llvm::StringRef t, size_t i, size_t k) {
  switch (t[k]) {
  case '+': case '-': case '\'': return clang::isDigit(t[i]);
  case '"': return t[k - 1] == 'R' && !clang::isDigit(t[i]);
  default: return true;
  }
}

/// Whether the re-scan reads the special character at `i` alone, reporting nothing: no
/// comment, trigraph, digraph, two-character operator or directive begins there (a
/// directive's '#' stands first on its line, as it does when `lineStart`).
inline bool readAlone(llvm::StringRef t, size_t i, bool lineStart) {
  const char d = i + 1 < t.size() ? t[i + 1] : '\0';
  switch (t[i]) {
  case '*': return d != '/';
  case '?': return d != '?';
  case '/': return d != '/' && d != '*' && d != '\\' && d != '?';
  case '#': return !lineStart;
  case '<': case ':': case '%': return kCharClasses[uint8_t(d)] != Special && d != '=' && d != '>';
  default: return false;
  }
}

/// Passes, from `i` up to `end`, blanks, line breaks, plain punctuation, words that
/// nothing carries on and special characters that begin nothing with the one after them;
/// returns where it stopped: `end` (past it, the end of a word that runs on past it), a
/// special character, or a word that may carry on (its first character). `lineStart`
/// tells, on entry and on return, whether nothing but blanks stands before on the line.
size_t passPlain(llvm::StringRef t, size_t i, size_t end, bool &lineStart);

} // namespace tarvex
