// Source text as the lexer reads it where comments are concerned: line splices (and "??/"
// when trigraphs are on) read through, and the messages about the text of "//" and block
// comments. The re-scan of source files and the reading of option text share them.
#pragma once

#include "llvm/ADT/STLFunctionalExtras.h"
#include "clang/Basic/CharInfo.h"
#include "llvm/ADT/StringRef.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace tarvex {

/// The third character of one of the nine trigraphs.
inline bool isTrigraphCharacter(char c) { return c && std::strchr("=/'()!<>-", c) != nullptr; }

inline bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; }

inline char trigraphValue(char third) {
  switch (third) {
  case '=': return '#';
  case '/': return '\\';
  case '\'': return '^';
  case '(': return '[';
  case ')': return ']';
  case '!': return '|';
  case '<': return '{';
  case '>': return '}';
  case '-': return '~';
  default: return 0;
  }
}

/// Reads text as the lexer does where it matters to the checks of its characters: line splices
/// (a backslash, blanks and a newline) are read through, and "??/" is a backslash when
/// trigraphs are on.
struct TextReader {
  llvm::StringRef text;
  bool trigraphs;

  char at(size_t k) const { return k < text.size() ? text[k] : '\0'; }

  /// The size of the newline at `k` ("\n", "\r", "\r\n" or "\n\r"); 0 when there is none.
  size_t newlineSize(size_t k) const {
    char a = at(k);
    if (a != '\n' && a != '\r')
      return 0;
    char b = at(k + 1);
    return (b == '\n' || b == '\r') && b != a ? 2 : 1;
  }

  /// For a backslash just before `k`: the size of the blanks and the newline after it
  /// that make it a line splice; 0 when it is none.
  size_t spliceAfter(size_t k) const {
    size_t p = k;
    while (isBlank(at(p)))
      ++p;
    size_t newline = newlineSize(p);
    return newline ? p - k + newline : 0;
  }

  struct Char {
    char c;
    size_t next;
  };
  /// The character at `k` with splices and (when on) trigraphs decoded, and where the
  /// next one starts.
  Char decode(size_t k) const {
    for (;;) {
      char c = at(k);
      if (c == '\\') {
        if (size_t splice = spliceAfter(k + 1)) {
          k += 1 + splice;
          continue;
        }
      } else if (c == '?' && trigraphs && at(k + 1) == '?' && trigraphValue(at(k + 2))) {
        char value = trigraphValue(at(k + 2));
        if (value == '\\')
          if (size_t splice = spliceAfter(k + 3)) {
            k += 3 + splice;
            continue;
          }
        return {value, k + 3};
      }
      return {c, k < text.size() ? k + 1 : k};
    }
  }

  /// True when the '\n' at `k` ends a line that ends in a splice.
  bool endsInSplice(size_t k) const {
    size_t p = k;
    if (p > 0 && text[p - 1] == '\r')
      --p;
    while (p > 0 && isBlank(text[p - 1]))
      --p;
    return (p > 0 && text[p - 1] == '\\') || (trigraphs && p >= 3 && text.substr(p - 3, 3) == "?\?/");
  }

  /// The '*' that stands before the '/' at `m`, directly or across line splices, at or
  /// after `from`; npos when there is none.
  size_t starBefore(size_t m, size_t from) const {
    size_t p = m;
    while (p > from) {
      char b = text[p - 1];
      if (b == '*')
        return p - 1;
      if (b != '\n' && b != '\r')
        return llvm::StringRef::npos;
      size_t q = p - 1;
      if (q > 0 && (text[q - 1] == '\n' || text[q - 1] == '\r') && text[q - 1] != b)
        --q;
      while (q > 0 && isBlank(text[q - 1]))
        --q;
      if (q > 0 && text[q - 1] == '\\')
        p = q - 1;
      else if (trigraphs && q >= 3 && text.substr(q - 3, 3) == "?\?/")
        p = q - 3;
      else
        return llvm::StringRef::npos;
    }
    return llvm::StringRef::npos;
  }

  /// True when the backslash at `k` begins a universal character name.
  bool beginsUniversalCharacterName(size_t k) const {
    char kind = at(k + 1), next = at(k + 2);
    if (kind == 'u' || kind == 'U')
      return clang::isHexDigit(next) || next == '{';
    return kind == 'N' && next == '{';
  }
};

/// The '?' and '/' of a range of text in order, found with memchr: a '?' is looked for
/// only up to the next '/', so each byte is passed over about twice.
class MarkScanner {
public:
  MarkScanner(llvm::StringRef text, size_t from, size_t to) : text_(text), from_(from), to_(to) {}

  /// The next '?' or '/'; the end of the range when none is left.
  size_t next() {
    if (slash_ == kNone || slash_ < from_)
      slash_ = find('/', from_, to_);
    if (question_ == kNone || question_ < from_)
      question_ = find('?', from_, slash_);
    size_t m = std::min(question_, slash_);
    from_ = m + 1;
    return m;
  }
  /// Goes on at `k`.
  void skipTo(size_t k) { from_ = std::max(from_, k); }

private:
  static constexpr size_t kNone = ~size_t(0);
  size_t find(char c, size_t from, size_t to) const {
    if (from >= to)
      return to;
    const void *found = std::memchr(text_.data() + from, c, to - from);
    return found ? size_t(static_cast<const char *>(found) - text_.data()) : to;
  }
  llvm::StringRef text_;
  size_t from_, to_;
  size_t slash_ = kNone, question_ = kNone;
};

/// Reports a message about comment text: the offset in the text and the diagnostic.
using CommentReport = llvm::function_ref<void(size_t offset, unsigned diagID)>;

/// The text of a "//" comment that starts at `k` (after its opener): a trigraph gives
/// 9060 at its first '?', a "/*" 9066 (when `report` is given). Returns the offset of the
/// newline that ends it (a line that ends in a splice goes on), or the text's size.
size_t scanLineComment(const TextReader &r, size_t k, CommentReport report = nullptr);

/// How a block comment is read.
struct BlockCommentReading {
  /// Inner openers open a level that a "*/" closes.
  bool nested = false;
  /// Inner openers get 853 (nesting) or 602: where no lexer of the front end reports them.
  bool reportOpeners = false;
};

/// The text of a block comment that starts at `k` (after its opener): a trigraph gives
/// 9060 at its second '?', "//" 9059 and "://" 9259 (when `report` is given). Returns
/// the offset after its "*/", or the text's size when it runs to the end (`closed` then
/// false).
size_t scanBlockComment(const TextReader &r, size_t k, const BlockCommentReading &reading,
                        CommentReport report = nullptr, bool *closed = nullptr);

} // namespace tarvex
