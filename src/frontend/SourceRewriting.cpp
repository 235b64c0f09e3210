#include "frontend/SourceRewriting.h"
#include "frontend/IncludedLintOptions.h"
#include "frontend/ScanStops.h"
#include "frontend/UnchangedTexts.h"
#include "core/RunConfig.h"

#include "contexts/LintCommentHandler.h"
#include "contexts/LintContextManager.h"
#include "diag/catalogue/Catalogue.h"
#include "core/FileNames.h"
#include "core/FilePatterns.h"

#include "clang/AST/DeclBase.h"
#include "clang/Basic/SourceManager.h"
#include "clang/Basic/TokenKinds.h"
#include "llvm/ADT/StringExtras.h"
#include "llvm/ADT/StringSet.h"
#include "llvm/ADT/StringSwitch.h"
#include "llvm/Support/MemoryBuffer.h"
#include "llvm/Support/Path.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace tarvex {

namespace {

// ASCII classes, as the C locale the program runs in has them: one table lookup for each
// byte of every file served.
// ScanStop marks what the main scan must look at before it takes a token: line breaks,
// continuations, blanks, comments, directives and at signs. Plain marks a character that is
// a token of its own that nothing in the scan follows (no bracket, quote, dot or word);
// Group a parenthesis or square bracket, whose only effect is on the depth of groups.
enum CharClass : uint8_t { IdentifierStart = 1, Digit = 2, Blank = 4, ScanStop = 8, Plain = 16, Group = 32 };
constexpr std::array<uint8_t, 256> charClasses = [] {
  std::array<uint8_t, 256> t{};
  for (unsigned c = 0; c < 256; ++c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '$' || c >= 0x80)
      t[c] |= IdentifierStart;
    if (c >= '0' && c <= '9')
      t[c] |= Digit;
    if (c == ' ' || c == '\t' || c == '\f' || c == '\v' || c == '\r')
      t[c] |= Blank | ScanStop;
    if (c == '\n' || c == '\\' || c == '/' || c == '#' || c == '@')
      t[c] |= ScanStop;
    const bool follows = c == '"' || c == '\'' || c == '.' || c == '(' || c == ')' || c == '[' || c == ']' ||
                         c == '{' || c == '}';
    if (!t[c] && !follows)
      t[c] |= Plain;
    if (c == '(' || c == ')' || c == '[' || c == ']')
      t[c] |= Group;
  }
  return t;
}();
bool isIdentifierStart(char c) { return charClasses[(unsigned char)c] & IdentifierStart; }
bool isIdentifierChar(char c) { return charClasses[(unsigned char)c] & (IdentifierStart | Digit); }
bool isDigit(char c) { return charClasses[(unsigned char)c] & Digit; }
bool isBlank(char c) { return charClasses[(unsigned char)c] & Blank; }

/// The words clang 19 reads as directives after a '#'.
bool isFrontEndDirective(llvm::StringRef word) {
  static const llvm::StringSet<> words = [] {
    llvm::StringSet<> set;
    for (unsigned k = 1; k < clang::tok::NUM_PP_KEYWORDS; ++k)
      set.insert(clang::tok::getPPKeywordSpelling(clang::tok::PPKeywordKind(k)));
    set.erase("defined");
    return set;
  }();
  return words.contains(word);
}

/// The length of a backslash-newline at `i` (0 when there is none).
size_t continuationAt(llvm::StringRef text, size_t i) {
  if (i >= text.size() || text[i] != '\\')
    return 0;
  size_t j = i + 1;
  if (j < text.size() && text[j] == '\r')
    ++j;
  return j < text.size() && text[j] == '\n' ? j + 1 - i : 0;
}

/// The directive word after the '#' at `hash` and spaces or tabs, as [begin, end); empty
/// (at the first character after the blanks) when no word that may be one follows. In line,
/// as headerNameAfter: both are asked at every '#' of every header the scan for lint
/// comments reads, and of every served text.
[[gnu::always_inline]] inline std::pair<size_t, size_t> directiveWordAt(llvm::StringRef text, size_t hash) {
  const size_t n = text.size();
  size_t begin = hash + 1;
  while (begin < n && (text[begin] == ' ' || text[begin] == '\t'))
    ++begin;
  size_t end = begin;
  while (end < n && isIdentifierChar(text[end]))
    ++end;
  if (end == begin || isDigit(text[begin]))
    return {begin, begin};
  return {begin, end};
}

/// The header name that follows blanks after the directive word ending at `afterWord`,
/// quoted or angled (true) and closed on the same logical line; none otherwise.
[[gnu::always_inline]] inline std::optional<std::pair<llvm::StringRef, bool>> headerNameAfter(llvm::StringRef text,
                                                                                          size_t afterWord) {
  // No blank ends a line: the first character after the blanks tells whether a name
  // opens, before the line's end is looked for (most directives name no header).
  size_t open = afterWord;
  while (open < text.size() && isBlank(text[open]))
    ++open;
  if (open >= text.size() || (text[open] != '"' && text[open] != '<'))
    return std::nullopt;
  const size_t lineEnd = logicalLineEnd(text, afterWord);
  if (open >= lineEnd)
    return std::nullopt;
  const char closer = text[open] == '"' ? '"' : '>';
  size_t close = text.find(closer, open + 1);
  if (close == llvm::StringRef::npos || close >= lineEnd)
    return std::nullopt;
  return std::make_pair(text.slice(open + 1, close), closer == '>');
}

/// Splits the argument list that starts after '(' at `open` at the top-level commas;
/// returns the position after the closing parenthesis (npos when it is missing).
size_t argumentList(std::string_view text, size_t open, std::vector<std::string> &arguments) {
  int depth = 0;
  size_t start = open + 1;
  for (size_t i = open + 1; i < text.size(); ++i) {
    char c = text[i];
    if (c == '(') {
      ++depth;
    } else if (c == ')' && depth > 0) {
      --depth;
    } else if (c == ')' || (c == ',' && depth == 0)) {
      arguments.push_back(trim(text.substr(start, i - start)));
      start = i + 1;
      if (c == ')')
        return i + 1;
    }
  }
  return std::string_view::npos;
}

class Rewriter {
public:
  Rewriter(llvm::StringRef text, const SourceRewriteTables &tables, std::string &served,
           std::vector<SizeofUse> &uses, std::vector<uint32_t> *ignoredBodyWords,
           std::vector<ServedNotice> *notices, std::vector<std::pair<uint32_t, char>> *changes,
           bool followsBrackets)
      : text_(text), words_(&tables.words), sizeofValues_(&tables.sizeofValues), drops_(tables.droppedWords),
        typeLibraryImports_(tables.typeLibraryImports), nestedComments_(tables.nestedComments),
        cLanguage_(tables.cLanguage), atSignSpecifier_(tables.atSignSpecifier),
        skipsRuns_(!tables.tokenByToken), includedOptions_(tables.includedOptions),
        appliedOptions_(tables.appliedOptions), followsBrackets_(followsBrackets), served_(served),
        uses_(uses), ignoredBodyWords_(ignoredBodyWords), notices_(notices), changes_(changes) {}

  /// Whether the scan stopped at an at sign outside directives without having followed
  /// the brackets before it: it is to be made again from the start, following them.
  bool needsBrackets() const { return needsBrackets_; }

  bool run() {
    const size_t n = text_.size();
    // In C the braces are counted while a linkage block is open: its closing brace is the
    // first that meets the depth it opened at, whatever the depth was then.
    bool bracesCounted = false;
    ScanStops stops(text_.data(), n, ScanStopSet{bracesCounted, followsBrackets_, cLanguage_});
    size_t i = 0;
    bool lineStart = true;
    while (i < n) {
      // A run that holds nothing the scan acts on is passed over to its next stop (a dropped
      // word could be any word: then every word is looked at).
      if (skipsRuns_ && drops_.empty()) {
        if (bracesCounted != !linkageBlocks_.empty()) {
          bracesCounted = !bracesCounted;
          stops.use(ScanStopSet{bracesCounted, followsBrackets_, cLanguage_});
        }
        const size_t stop = stops.next(i);
        if (stop > i) {
          const size_t resume = tokenStartBefore(stop, i);
          // Only a directive reads it, and only what keeps it passes it on (blanks, comments,
          // splices): any other token after the run clears it.
          if (resume < n && (text_[resume] == '#' || text_[resume] == '/' || text_[resume] == '\\'))
            lineStart = lineStartAfter(i, resume, lineStart);
          i = resume;
          if (i >= n)
            break;
        }
      }
      char c = text_[i];
      const uint8_t k = charClasses[(unsigned char)c];
      if (!(k & ScanStop)) {
        lineStart = false;
        // Most tokens are plain punctuation, words or numbers that the scan passes over, as
        // codeToken would; the rest go there.
        if (k & Plain) {
          do
            ++i;
          while (i < n && (charClasses[(unsigned char)text_[i]] & Plain));
          continue;
        }
        if (k & Group) {
          // What codeToken does with it: the depth changes outside directives.
          if (followsBrackets_ && i >= directiveEnd_)
            followBrackets(i);
          ++i;
          continue;
        }
        if (k & IdentifierStart) {
          size_t j = i + 1;
          while (j < n && isIdentifierChar(text_[j]))
            ++j;
          // In C a linkage specification begins with extern outside directives.
          if ((drops_.empty() || i < directiveEnd_) && (j >= n || text_[j] != '"') &&
              !(cLanguage_ && c == 'e' && j - i == 6 && i >= directiveEnd_ && text_.substr(i, 6) == "extern")) {
            i = j;
            continue;
          }
        } else if (k & Digit) {
          i = numberToken(i);
          continue;
        }
        i = codeToken(i);
      } else if (k & Blank) {
        do
          ++i;
        while (i < n && isBlank(text_[i]));
      } else if (c == '\n') {
        lineStart = true;
        ++i;
      } else if (size_t len = c == '\\' ? continuationAt(text_, i) : 0) {
        i += len;
      } else if (c == '/' && i + 1 < n && text_[i + 1] == '/') {
        i = lineComment(i);
      } else if (c == '/' && i + 1 < n && text_[i + 1] == '*') {
        i = blockComment(i);
      } else if (lineStart && c == '#') {
        lineStart = false;
        directiveEnd_ = logicalLineEnd(text_, i);
        i = directive(i);
      } else if (c == '@' && i >= directiveEnd_) {
        if (!followsBrackets_) {
          needsBrackets_ = true;
          return changed_;
        }
        lineStart = false;
        i = atSign(i);
      } else {
        lineStart = false;
        i = codeToken(i);
      }
    }
    return changed_;
  }

private:
  /// Where the scan takes up again before the stop at `stop` of a run from `from`: a dot,
  /// an apostrophe or a quote may belong to the number or word before it, and the letters
  /// of extern stop within the word, so the scan goes back to that token's start (or
  /// earlier: the run holds nothing else that a token of its own could not begin after).
  size_t tokenStartBefore(size_t stop, size_t from) const {
    if (stop >= text_.size())
      return stop;
    const char c = text_[stop];
    if (c != '.' && c != '\'' && c != '"' && c != 'x')
      return stop;
    size_t start = stop;
    while (start > from && (isIdentifierChar(text_[start - 1]) || text_[start - 1] == '+' || text_[start - 1] == '-'))
      --start;
    return start;
  }

  /// Whether a directive may begin after the run [from, to) passed over: its last byte that
  /// is no blank is a line break, or it holds only blanks and one might before it.
  bool lineStartAfter(size_t from, size_t to, bool before) const {
    size_t k = to;
    while (k > from && isBlank(text_[k - 1]))
      --k;
    return k == from ? before : text_[k - 1] == '\n';
  }

  size_t lineComment(size_t i) {
    size_t end = logicalLineEnd(text_, i);
    lintComment(text_.substr(i, end - i));
    return end;
  }

  size_t blockComment(size_t i) {
    size_t close = nestedComments_ ? nestedCommentClose(i) : commentClose(i + 2);
    size_t end = close == llvm::StringRef::npos ? text_.size() : close + 2;
    lintComment(text_.substr(i, end - i));
    return end;
  }

  /// The first "*/" from `from` on (npos when there is none), found with memchr by its
  /// '/': comments hold far fewer slashes than stars (a star begins many of their lines).
  size_t commentClose(size_t from) const {
    const size_t n = text_.size();
    for (size_t k = from + 1; k < n;) {
      const void *slash = std::memchr(text_.data() + k, '/', n - k);
      if (!slash)
        break;
      k = static_cast<const char *>(slash) - text_.data();
      if (text_[k - 1] == '*')
        return k - 1;
      ++k;
    }
    return llvm::StringRef::npos;
  }

  /// The "*/" that closes the nested comment opened at `i` (npos when none does); the
  /// closers of inner comments before it are blanked.
  size_t nestedCommentClose(size_t i) {
    const size_t n = text_.size();
    unsigned depth = 0;
    for (size_t k = i + 3; k < n; ++k) {
      if (text_[k] == '/' && text_[k - 1] == '*') {
        if (depth == 0)
          return k - 1;
        --depth;
        blank(k - 1, k + 1);
      } else if (text_[k] == '/' && k + 1 < n && text_[k + 1] == '*' && (k + 2 >= n || text_[k + 2] != '/')) {
        ++depth;
        ++k;
      }
    }
    // Unclosed: the inner closers stay blanked, the front end reports the open comment.
    return llvm::StringRef::npos;
  }

  /// A floating constant spelt "0.nan" or "0.infinity" (any case) is zero: the served text
  /// has "0.0" and the suffix letters after the special word.
  void specialFloatingSuffix(size_t begin, size_t end) {
    llvm::StringRef number = text_.substr(begin, end - begin);
    size_t special = number.size() >= 10 && number.take_front(10).equals_insensitive("0.infinity") ? 8
                     : number.size() >= 5 && number.take_front(5).equals_insensitive("0.nan")     ? 3
                                                                                                  : 0;
    if (!special)
      return;
    std::string zero = "0.0" + number.substr(2 + special).str();
    for (size_t k = 0; k < number.size(); ++k)
      put(begin + k, k < zero.size() ? zero[k] : ' ');
  }

  /// A string or character literal, a raw string, an identifier, a number or one character.
  size_t token(size_t i) {
    const size_t n = text_.size();
    char c = text_[i];
    if (isIdentifierStart(c)) {
      size_t j = i + 1;
      while (j < n && isIdentifierChar(text_[j]))
        ++j;
      // Most words are neither dropped nor the prefix of a raw string.
      if ((drops_.empty() || i < directiveEnd_) && (j >= n || text_[j] != '"'))
        return j;
      return wordToken(i, j);
    }
    if (c == '"' || c == '\'') {
      for (size_t j = i + 1; j < n; ++j) {
        if (text_[j] == '\\')
          ++j;
        else if (text_[j] == c || text_[j] == '\n')
          return text_[j] == c ? j + 1 : j;
      }
      return n;
    }
    if (isDigit(c) || (c == '.' && i + 1 < n && isDigit(text_[i + 1])))
      return numberToken(i);
    return i + 1;
  }

  /// The word in [i, j) that a dropped-word option names, or that prefixes a raw string.
  [[gnu::noinline]] size_t wordToken(size_t i, size_t j) {
    const size_t n = text_.size();
    llvm::StringRef word = text_.substr(i, j - i);
    if (!drops_.empty() && i >= directiveEnd_) {
      auto it = drops_.find(word.str());
      if (it != drops_.end())
        return drop(i, j, it->second);
    }
    if (j < n && text_[j] == '"' &&
        (word == "R" || word == "u8R" || word == "uR" || word == "UR" || word == "LR"))
      return rawString(j);
    return j;
  }

  /// A preprocessing number starting at `i`.
  [[gnu::noinline]] size_t numberToken(size_t i) {
    const size_t n = text_.size();
    size_t j = i + 1;
    while (j < n && (isIdentifierChar(text_[j]) || text_[j] == '.' ||
                     ((text_[j] == '+' || text_[j] == '-') && std::strchr("eEpP", text_[j - 1])) ||
                     (text_[j] == '\'' && j + 1 < n && isIdentifierChar(text_[j + 1]))))
      ++j;
    if (text_[i] == '0' && j - i >= 5 && text_[i + 1] == '.')
      specialFloatingSuffix(i, j);
    return j;
  }

  /// A token of the code (not of a directive) as the scan meets it: in C the braces are
  /// counted, so that the one closing a linkage block goes, and extern may begin a
  /// linkage specification.
  size_t codeToken(size_t i) {
    if (followsBrackets_ && i >= directiveEnd_)
      followBrackets(i);
    if (!cLanguage_ || i < directiveEnd_)
      return token(i);
    char c = text_[i];
    if (c == '{') {
      ++braceDepth_;
    } else if (c == '}') {
      if (!linkageBlocks_.empty() && linkageBlocks_.back() == braceDepth_) {
        linkageBlocks_.pop_back();
        blank(i, i + 1);
      } else if (braceDepth_ > 0) {
        --braceDepth_;
      }
    } else if (c == 'e') {
      size_t end = token(i);
      if (text_.substr(i, end - i) == "extern")
        return linkageSpecification(i, end);
      return end;
    }
    return token(i);
  }

  /// The parentheses and brackets open at the scan, and the braces open (an at sign's
  /// address is no member's: whether a brace opened the body of a struct, union or class
  /// is read from the text at an at sign).
  void followBrackets(size_t i) {
    switch (text_[i]) {
    case '(': case '[': ++groupDepth_; break;
    case ')': case ']': if (groupDepth_ > 0) --groupDepth_; break;
    case '{': case '}': followBrace(i); break;
    default: break;
    }
  }
  [[gnu::noinline]] void followBrace(size_t i) {
    if (text_[i] == '{')
      openBraces_.push_back(groupDepth_ == 0 ? i : std::string_view::npos);
    else if (!openBraces_.empty())
      openBraces_.pop_back();
  }

  void notice(size_t offset, unsigned diagID) {
    if (notices_)
      notices_->push_back(ServedNotice{uint32_t(offset), diagID});
  }

  static bool isStringStart(llvm::StringRef text, std::pair<size_t, size_t> t) {
    llvm::StringRef spelling = text.substr(t.first, t.second - t.first);
    return spelling.starts_with("\"") || ((spelling.starts_with("L\"") || spelling.starts_with("u\"") ||
                                           spelling.starts_with("U\"") || spelling.starts_with("u8\"")));
  }

  /// extern followed by a string literal, in C: the string goes (reported), and with a
  /// braced block also extern and both braces, so that the declarations inside are
  /// ordinary declarations at file scope.
  size_t linkageSpecification(size_t word, size_t wordEnd) {
    auto name = nextToken(wordEnd);
    if (!name)
      return wordEnd;
    // A prefixed literal is lexed as an identifier followed by the quoted part.
    std::pair<size_t, size_t> literal = *name;
    if (text_[literal.first] != '"') {
      size_t q = literal.first;
      while (q < text_.size() && isIdentifierChar(text_[q]))
        ++q;
      if (q >= text_.size() || text_[q] != '"' || !isStringStart(text_, {literal.first, q + 1}))
        return wordEnd;
      literal.second = token(q);
    }
    notice(literal.first, diag::language_linkage_spec_in_c);
    blank(literal.first, literal.second);
    auto brace = nextToken(literal.second);
    if (brace && text_[brace->first] == '{') {
      blank(word, wordEnd);
      blank(brace->first, brace->second);
      linkageBlocks_.push_back(braceDepth_);
      return brace->second;
    }
    return literal.second;
  }

  static bool startsCastOperand(char c) {
    return isIdentifierStart(c) || llvm::isDigit(c) || c == '(' || c == '"' || c == '\'' || c == '.';
  }

  /// A cast-expression after an at sign: unary operators, then a literal, a name or a
  /// parenthesized group (a group followed by another operand is a cast), then
  /// subscripts, calls and member accesses. Returns the end of what it takes.
  size_t castExpression(size_t p) {
    auto t = nextToken(p);
    while (t && t->second == t->first + 1 && std::strchr("+-!~*&", text_[t->first]))
      t = nextToken(t->second);
    if (!t || !startsCastOperand(text_[t->first]))
      return p;
    size_t end;
    if (text_[t->first] == '(') {
      end = skipGroup(*t);
      auto next = nextToken(end);
      if (next && startsCastOperand(text_[next->first]))
        return castExpression(end);
    } else {
      end = t->second;
      // Adjacent string literals are one.
      while (text_[t->first] == '"') {
        auto next = nextToken(end);
        if (!next || text_[next->first] != '"')
          break;
        t = next;
        end = next->second;
      }
    }
    while (auto next = nextToken(end)) {
      char c = text_[next->first];
      if (c == '[' || c == '(') {
        end = skipGroup(*next);
      } else if (c == '.' || (c == '-' && next->first + 1 < text_.size() && text_[next->first + 1] == '>')) {
        size_t afterOperator = next->first + (c == '.' ? 1 : 2);
        auto member = nextToken(afterOperator);
        if (!member || !isIdentifierStart(text_[member->first]))
          break;
        end = member->second;
      } else {
        break;
      }
    }
    return end;
  }

  /// The end of the bracketed group whose opener is the token at `open`.
  size_t skipGroup(std::pair<size_t, size_t> open) { return group(open, false); }

  static bool isKeyword(llvm::StringRef word) {
    return llvm::StringSwitch<bool>(word)
               .Cases("auto", "char", "const", "double", "enum", "extern", "float", "int", true)
               .Cases("long", "register", "short", "signed", "static", "struct", "typedef", "union", true)
               .Cases("unsigned", "void", "volatile", "inline", "bool", "_Bool", "class", "virtual", true)
               .Cases("constexpr", "thread_local", "mutable", "explicit", "friend", "wchar_t", "restrict", true)
               .Default(false);
  }

  /// An at sign outside directives: it goes with the address after it, reported; an at
  /// sign before a keyword goes alone under @m.
  size_t atSign(size_t at) {
    // A second address after the first is no address: the front end rejects its at sign.
    if (at == secondAtSign_)
      return at + 1;
    auto next = nextToken(at + 1);
    if (next && isIdentifierStart(text_[next->first]) &&
        isKeyword(text_.substr(next->first, next->second - next->first))) {
      // Among specifiers: skipped under @m, otherwise left for the front end to reject.
      if (!atSignSpecifier_)
        return at + 1;
      notice(at, diag::non_standard_at_absolute_address);
      blank(at, at + 1);
      return at + 1;
    }
    if (!addressAllowedAt())
      return at + 1;
    notice(at, diag::non_standard_at_absolute_address);
    blank(at, at + 1);
    size_t end = castExpression(at + 1);
    blank(at + 1, end);
    if (auto after = nextToken(end); after && text_[after->first] == '@')
      secondAtSign_ = after->first;
    return end;
  }

  /// An address belongs after the declarator of a variable or function; inside
  /// parentheses (a parameter) or in the body of a struct, union or class (a member) the
  /// at sign stays, for the front end to reject.
  bool addressAllowedAt() const {
    return groupDepth_ == 0 &&
           (openBraces_.empty() || openBraces_.back() == std::string_view::npos || !opensClassBody(openBraces_.back()));
  }

  /// Whether the brace at `brace` opens the body of a struct, union or class: its head,
  /// back to the previous ';', brace, parenthesis or '=', names one of those keys.
  bool opensClassBody(size_t brace) const {
    size_t end = brace;
    for (size_t i = brace; i-- > 0;) {
      const char c = text_[i];
      if (c == ';' || c == '{' || c == '}' || c == ')' || c == '=')
        return false;
      if (!isIdentifierChar(c)) {
        end = i;
        continue;
      }
      if (i > 0 && isIdentifierChar(text_[i - 1]))
        continue;
      llvm::StringRef word = text_.slice(i, end);
      if (word == "struct" || word == "union" || word == "class")
        return true;
    }
    return false;
  }

  size_t rawString(size_t quote) {
    size_t open = text_.find('(', quote);
    if (open == llvm::StringRef::npos || open - quote > 17)
      return quote + 1;
    std::string closer = ")" + text_.substr(quote + 1, open - quote - 1).str() + "\"";
    size_t close = text_.find(closer, open);
    return close == llvm::StringRef::npos ? text_.size() : close + closer.size();
  }

  /// The next token at or after `p` (comments and white space passed over) as [begin, end);
  /// none at the end of the text or before a directive line.
  std::optional<std::pair<size_t, size_t>> nextToken(size_t p) {
    const size_t n = text_.size();
    while (p < n) {
      char c = text_[p];
      if (c == '\n') {
        size_t q = p + 1;
        while (q < n && isBlank(text_[q]))
          ++q;
        if (q < n && text_[q] == '#')
          return std::nullopt;
        p = q;
      } else if (size_t len = continuationAt(text_, p)) {
        p += len;
      } else if (isBlank(c)) {
        ++p;
      } else if (c == '/' && p + 1 < n && text_[p + 1] == '/') {
        p = logicalLineEnd(text_, p);
      } else if (c == '/' && p + 1 < n && text_[p + 1] == '*') {
        size_t close = commentClose(p + 2);
        p = close == llvm::StringRef::npos ? n : close + 2;
      } else {
        return std::make_pair(p, token(p));
      }
    }
    return std::nullopt;
  }

  void blank(size_t begin, size_t end) {
    for (size_t k = begin; k < end; ++k)
      if (text_[k] != '\n' && text_[k] != '\r')
        put(k, ' ');
  }

  static char closerOf(char c) { return c == '(' ? ')' : c == '[' ? ']' : c == '{' ? '}' : 0; }

  /// Blanks the bracketed group whose opener is the token at `open`; returns its end.
  size_t dropGroup(std::pair<size_t, size_t> open) { return group(open, true); }

  /// The end of the bracketed group whose opener is the token at `open` (only brackets of
  /// its kind count), blanked when `drop` is set.
  size_t group(std::pair<size_t, size_t> open, bool drop) {
    char opener = text_[open.first], closer = closerOf(opener);
    if (drop)
      blank(open.first, open.second);
    int depth = 1;
    size_t end = open.second;
    while (depth > 0) {
      auto t = nextToken(end);
      if (!t)
        break;
      if (text_[t->first] == opener)
        ++depth;
      else if (text_[t->first] == closer)
        --depth;
      if (drop)
        blank(t->first, t->second);
      end = t->second;
    }
    return end;
  }

  /// A word with a dropping meaning: the word and the text that the meaning takes go;
  /// comments between them stay. Returns where the ordinary scan goes on.
  size_t drop(size_t begin, size_t end, DropMeaning meaning) {
    blank(begin, end);
    switch (meaning) {
    case DropMeaning::Gobble:
    case DropMeaning::ToBrackets:
      if (auto t = nextToken(end)) {
        if (meaning == DropMeaning::ToBrackets && closerOf(text_[t->first]))
          return dropGroup(*t);
        blank(t->first, t->second);
        return t->second;
      }
      return end;
    case DropMeaning::UpToBrackets:
      while (auto t = nextToken(end)) {
        if (closerOf(text_[t->first]))
          return dropGroup(*t);
        blank(t->first, t->second);
        end = t->second;
      }
      return end;
    case DropMeaning::ToEol: {
      size_t eol = text_.find('\n', end);
      eol = eol == llvm::StringRef::npos ? text_.size() : eol;
      while (auto t = nextToken(end)) {
        if (t->first >= eol)
          break;
        blank(t->first, t->second);
        end = t->second;
      }
      return end;
    }
    case DropMeaning::ToSemi: {
      // A closing brace at depth 0 ends the enclosing block, not the dropped text: the
      // scan stops before it and leaves it.
      int braces = 0;
      while (auto t = nextToken(end)) {
        char c = text_[t->first];
        if (c == '}' && braces == 0)
          break;
        blank(t->first, t->second);
        end = t->second;
        if (c == '{')
          ++braces;
        else if (c == '}')
          --braces;
        else if (c == ';' && braces == 0)
          break;
      }
      return end;
    }
    case DropMeaning::IgnoreInit:
      if (ignoredBodyWords_)
        ignoredBodyWords_->push_back(uint32_t(begin));
      return end;
    case DropMeaning::None:
      return end;
    }
    return end;
  }

  /// A '#' that begins a logical line; returns where the ordinary scan goes on.
  size_t directive(size_t hash) {
    auto [begin, end] = directiveWordAt(text_, hash);
    if (end == begin)
      return begin;
    const llvm::StringRef word = text_.substr(begin, end - begin);
    const int32_t kind = wordKind(word);
    if (kind == DirectiveMacro || kind == DirectiveSkipped)
      return blankLine(hash);
    const char *native = PreprocessorWords::nativeSpelling(kind);
    if (!native) {
      if (isFrontEndDirective(word)) {
        // A word the front end knows that is no directive here: a spelling it does not.
        for (size_t k = begin; k < end; ++k)
          put(k, char(std::toupper((unsigned char)text_[k])));
      }
      return end;
    }
    llvm::StringRef spelling(native);
    if (spelling == "import" && typeLibraryImports_ && importTypeLibrary(hash, end))
      return logicalLineEnd(text_, hash);
    if (spelling != word)
      assignSpelling(begin, end, spelling);
    if (includedOptions_ && (spelling == "include" || spelling == "include_next" || spelling == "import"))
      includedHeader(end);
    if (kind == DirectiveIf || kind == DirectiveElif)
      replaceSizeofs(end, logicalLineEnd(text_, end));
    return end;
  }

  /// Writes the front end's word over an assigned one, padded with blanks; a longer word
  /// also takes blanks after the assigned one, keeping one to separate the rest.
  void assignSpelling(size_t begin, size_t end, llvm::StringRef spelling) {
    size_t available = end - begin;
    if (spelling.size() > available) {
      size_t room = end;
      while (room < text_.size() && (text_[room] == ' ' || text_[room] == '\t'))
        ++room;
      bool lineEnds = room >= text_.size() || text_[room] == '\n' || text_[room] == '\r';
      available = lineEnds ? room - begin : std::max(end, room - 1) - begin;
      if (spelling.size() > available)
        return;
    }
    for (size_t k = 0; k < spelling.size(); ++k)
      put(begin + k, spelling[k]);
    for (size_t k = begin + spelling.size(); k < end; ++k)
      put(k, ' ');
  }

  /// `#import "lib/x.tlb" attributes...` becomes `#include "x.tlh"`, the rest of the line
  /// blank (line breaks and continuations kept, up to a block comment that starts on the
  /// line). Nothing changes, and the answer is false, for a name that is no file (progid:,
  /// libid:) or when the new directive does not fit.
  bool importTypeLibrary(size_t hash, size_t wordEnd) {
    size_t end = logicalLineEnd(text_, hash);
    size_t comment = text_.find("/*", hash);
    if (comment < end)
      end = comment;
    size_t open = wordEnd;
    while (open < end && isBlank(text_[open]))
      ++open;
    if (open >= end || (text_[open] != '"' && text_[open] != '<'))
      return false;
    const char closer = text_[open] == '"' ? '"' : '>';
    size_t close = text_.find(closer, open + 1);
    if (close == llvm::StringRef::npos || close >= end)
      return false;
    std::string name = text_.substr(open + 1, close - open - 1).str();
    if (name.empty() || llvm::StringRef(name).starts_with("progid:") ||
        llvm::StringRef(name).starts_with("libid:"))
      return false;
    std::string header = typeLibraryHeaderPath(name);
    std::string replacement = "#include " + std::string(1, text_[open]) + header + closer;
    // The new directive is written on the directive's first physical line.
    size_t room = text_.find_first_of("\r\n", hash);
    room = std::min(room == llvm::StringRef::npos ? text_.size() : room, end);
    if (room > hash && text_[room - 1] == '\\')
      --room;
    if (replacement.size() > room - hash)
      replacement.erase(8, 1); // no blank after the word
    if (replacement.size() > room - hash)
      return false;
    for (size_t k = hash; k < end; ++k) {
      char c = text_[k];
      bool lineBreak = c == '\n' || c == '\r' || (c == '\\' && continuationAt(text_, k));
      if (k - hash < replacement.size())
        put(k, replacement[k - hash]);
      else if (!lineBreak)
        put(k, ' ');
    }
    return true;
  }

  /// A directive skipped to the end of its line: blanks over everything but line breaks,
  /// up to a block comment that starts on the line (the comment stays one).
  size_t blankLine(size_t hash) {
    size_t end = logicalLineEnd(text_, hash);
    size_t comment = text_.find("/*", hash);
    if (comment < end)
      end = comment;
    for (size_t k = hash; k < end; ++k)
      if (text_[k] != '\n' && text_[k] != '\r')
        put(k, ' ');
    return end;
  }

  void replaceSizeofs(size_t from, size_t to) {
    for (size_t i = from; i < to;) {
      if (!isIdentifierStart(text_[i])) {
        ++i;
        continue;
      }
      size_t j = i;
      while (j < to && isIdentifierChar(text_[j]))
        ++j;
      if (text_.substr(i, j - i) == "sizeof")
        j = replaceSizeof(i, j, to);
      i = j;
    }
  }

  /// Past blanks, block comments and line splices between `sizeof` and its operand.
  size_t skipToOperand(size_t p, size_t to) const {
    while (p < to) {
      if (isBlank(text_[p])) {
        ++p;
      } else if (size_t splice = continuationAt(text_, p)) {
        p += splice;
      } else if (text_[p] == '/' && p + 1 < to && text_[p + 1] == '*') {
        size_t close = text_.find("*/", p + 2);
        if (close == llvm::StringRef::npos || close + 2 > to)
          return to;
        p = close + 2;
      } else {
        break;
      }
    }
    return p;
  }

  /// Writes `value` over [word, end), blanks after it; line splices stay, so that the
  /// directive keeps its lines.
  void writeOver(size_t word, size_t end, const std::string &value) {
    size_t k = word;
    for (char c : value)
      put(k++, c);
    for (; k < end; ++k) {
      if (size_t splice = continuationAt(text_, k)) {
        k += splice - 1;
        continue;
      }
      put(k, ' ');
    }
  }

  size_t replaceSizeof(size_t word, size_t after, size_t to) {
    size_t open = skipToOperand(after, to);
    if (open >= to) {
      // The directive's last token: no operand, the value 0 (677, 2491 with an empty text).
      SizeofUse use;
      use.offset = uint32_t(word);
      put(word, '0');
      blank(word + 1, after);
      uses_.push_back(std::move(use));
      return after;
    }
    if (text_[open] != '(')
      return singleTokenOperand(word, open, to);
    std::vector<std::string> arguments;
    size_t close = argumentList(std::string_view(text_.data(), to), open, arguments);
    if (close == std::string_view::npos && !text_.substr(word, to - word).contains('\n')) {
      // The operand's ')' is missing: the condition is false, with 677 alone.
      SizeofUse use;
      use.offset = uint32_t(word);
      use.known = true;
      put(word, '0');
      blank(word + 1, to);
      uses_.push_back(std::move(use));
      return to;
    }
    if (close == std::string_view::npos)
      return after;
    SizeofUse use;
    use.offset = uint32_t(word);
    // The operand's text as collected: its words one blank apart, one blank before the
    // first when blanks stand after the parenthesis.
    std::string_view inside(text_.data() + open + 1, close - open - 2);
    std::string collected;
    bool blankBefore = false;
    for (size_t k = 0; k < inside.size(); ++k) {
      if (size_t splice = continuationAt(llvm::StringRef(inside.data(), inside.size()), k)) {
        k += splice - 1;
        continue;
      }
      if (isBlank(inside[k]) || inside[k] == '\n') {
        blankBefore = true;
        continue;
      }
      if (blankBefore)
        collected += ' ';
      blankBefore = false;
      collected += inside[k];
    }
    use.operand = collected;
    return writeSizeof(std::move(use), word, close);
  }

  /// `sizeof` before a word or a number without parentheses: that token is the operand.
  size_t singleTokenOperand(size_t word, size_t operand, size_t to) {
    size_t end = operand;
    while (end < to && isIdentifierChar(text_[end]))
      ++end;
    if (end == operand)
      return operand;
    SizeofUse use;
    use.offset = uint32_t(word);
    use.operand = std::string(text_.substr(operand, end - operand));
    return writeSizeof(std::move(use), word, end);
  }

  /// The operand's value from the -pp_sizeof table, written over [word, end).
  size_t writeSizeof(SizeofUse use, size_t word, size_t end) {
    auto it = sizeofValues_->find(trim(use.operand));
    use.known = it != sizeofValues_->end();
    // A size is unsigned, as the value of sizeof is.
    std::string value = std::to_string(use.known ? it->second : 0);
    if (value.size() + 1 <= end - word)
      value += 'u';
    if (value.size() > end - word)
      return end;
    writeOver(word, end, value);
    uses_.push_back(std::move(use));
    return end;
  }

  /// The lint comments of an included header act on the text after the #include, as
  /// they act on the includer's context.
  void includedHeader(size_t afterWord) {
    std::optional<std::pair<llvm::StringRef, bool>> name = headerNameAfter(text_, afterWord);
    if (!name)
      return;
    if (const std::vector<ServedTextOption> *options = includedOptions_(name->first, name->second))
      for (const ServedTextOption &option : *options)
        applyOption(option.name, option.arguments);
  }

  /// Word and sizeof options of a lint comment act on the directives after it.
  void lintComment(llvm::StringRef comment) {
    std::optional<std::string_view> options = lintCommentOptionText(std::string_view(comment));
    if (!options || (options->find("ppw") == std::string_view::npos &&
                     options->find("pp_sizeof") == std::string_view::npos &&
                     options->find("rw") == std::string_view::npos))
      return;
    std::string_view text = *options;
    size_t i = 0;
    while (i < text.size()) {
      while (i < text.size() && std::isspace((unsigned char)text[i]))
        ++i;
      size_t start = i;
      while (i < text.size() && !std::isspace((unsigned char)text[i]) && text[i] != '(')
        ++i;
      std::string_view name = text.substr(start, i - start);
      std::vector<std::string> arguments;
      if (i < text.size() && text[i] == '(') {
        size_t next = argumentList(text, i, arguments);
        i = next == std::string_view::npos ? text.size() : next;
      }
      applyOption(name, arguments);
      if (i == start)
        ++i;
    }
  }

  void applyOption(std::string_view name, const std::vector<std::string> &arguments) {
    if (appliedOptions_ && isServedTextOption(name))
      appliedOptions_->push_back(ServedTextOption{std::string(name), arguments});
    if (name == "+ppw") {
      for (const std::string &w : arguments)
        ownWords().enablePreprocessorWord(w);
    } else if (name == "-ppw" || name == "--ppw") {
      for (const std::string &w : arguments)
        ownWords().removePreprocessorWord(w);
    } else if (name == "-ppw_asgn" && arguments.size() == 2) {
      ownWords().assignPreprocessorWord(arguments[0], arguments[1]);
    } else if ((name == "+rw" || name == "-rw" || name == "--rw") && !arguments.empty()) {
      for (const std::string &w : arguments)
        if (!w.empty())
          applyDroppedWordEntry(drops_, ReservedWordEntry{w, name != "+rw", ""});
    } else if ((name == "-rw_asgn" || name == "+rw_asgn") && arguments.size() == 2) {
      if (!arguments[0].empty() && !arguments[1].empty())
        applyDroppedWordEntry(drops_, ReservedWordEntry{arguments[0], false, arguments[1]});
    } else if (name == "-pp_sizeof" && arguments.size() == 2) {
      if (!ownSizeofs_) {
        ownSizeofs_ = *sizeofValues_;
        sizeofValues_ = &*ownSizeofs_;
      }
      (*ownSizeofs_)[arguments[0]] = int32_t(strtol(arguments[1].c_str(), nullptr, 10));
    }
  }

  static bool isServedTextOption(std::string_view name) {
    return name == "+ppw" || name == "-ppw" || name == "--ppw" || name == "-ppw_asgn" || name == "+rw" ||
           name == "-rw" || name == "--rw" || name == "-rw_asgn" || name == "+rw_asgn" || name == "-pp_sizeof";
  }

  PreprocessorWords &ownWords() {
    if (!ownWords_) {
      ownWords_ = *words_;
      words_ = &*ownWords_;
    }
    // The words are about to change.
    wordKinds_.clear();
    recentWords_.fill(RecentWord());
    return *ownWords_;
  }

  /// What the word after a directive's '#' is to the preprocessor words in force, each
  /// word looked up once while they stay as they are. The last word met of each slot (by
  /// its length and its first and last letters) is kept in front of the table, so that
  /// the few words a text's directives use over and over are told without hashing them.
  int32_t wordKind(llvm::StringRef word) {
    RecentWord &recent =
        recentWords_[(word.size() * 9 + uint8_t(word.front()) + uint8_t(word.back())) % recentWords_.size()];
    if (word.size() == recent.size && std::memcmp(word.data(), recent.spelling, word.size()) == 0)
      return recent.kind;
    auto [it, fresh] = wordKinds_.try_emplace(word, 0);
    if (fresh)
      it->second = words_->preprocessorWordId(word.str());
    if (word.size() <= sizeof(recent.spelling)) {
      std::memcpy(recent.spelling, word.data(), word.size());
      recent.size = uint8_t(word.size());
      recent.kind = it->second;
    }
    return it->second;
  }

  void put(size_t offset, char c) {
    if (!changed_) {
      served_.assign(text_.data(), text_.size());
      changed_ = true;
    }
    if (changes_ && served_[offset] == text_[offset] && c != text_[offset])
      changes_->push_back({uint32_t(offset), text_[offset]});
    served_[offset] = c;
  }

  llvm::StringRef text_;
  const PreprocessorWords *words_;
  const std::map<std::string, int32_t> *sizeofValues_;
  std::optional<PreprocessorWords> ownWords_;
  llvm::StringMap<int32_t> wordKinds_;
  /// A word of `wordKinds_` and its kind (none while `size` is 0).
  struct RecentWord {
    char spelling[15];
    uint8_t size = 0;
    int32_t kind = 0;
  };
  std::array<RecentWord, 32> recentWords_{};
  std::optional<std::map<std::string, int32_t>> ownSizeofs_;
  std::map<std::string, DropMeaning> drops_;
  bool typeLibraryImports_ = false;
  bool nestedComments_ = false;
  bool cLanguage_ = false;
  bool atSignSpecifier_ = false;
  bool skipsRuns_ = true;
  /// The at sign that follows an address directly, left for the front end to reject.
  size_t secondAtSign_ = std::string_view::npos;
  IncludedOptionsLookup includedOptions_;
  std::vector<ServedTextOption> *appliedOptions_ = nullptr;
  int braceDepth_ = 0;
  int groupDepth_ = 0;
  /// The open braces, innermost last: where each stands, or npos for one opened inside
  /// parentheses or brackets (no class body then).
  std::vector<size_t> openBraces_;
  /// Whether the brackets above are followed, for the address after an at sign.
  bool followsBrackets_ = false;
  bool needsBrackets_ = false;
  /// The brace depths at which the linkage blocks being read opened, innermost last.
  std::vector<int> linkageBlocks_;
  size_t directiveEnd_ = 0; // the end of the directive line being read
  std::string &served_;
  std::vector<SizeofUse> &uses_;
  std::vector<uint32_t> *ignoredBodyWords_;
  std::vector<ServedNotice> *notices_;
  std::vector<std::pair<uint32_t, char>> *changes_;
  bool changed_ = false;
};

/// A served text that differs from the file's; its record lives as long as it does.
class RewrittenBuffer : public llvm::MemoryBuffer {
public:
  RewrittenBuffer(std::string text, std::string name, std::shared_ptr<ServedSource> source)
      : text_(std::move(text)), name_(std::move(name)) {
    init(text_.data(), text_.data() + text_.size(), /*RequiresNullTerminator=*/true);
    registerServedSource(text_.data(), std::move(source));
  }
  ~RewrittenBuffer() override { unregisterServedSource(text_.data()); }
  llvm::StringRef getBufferIdentifier() const override { return name_; }
  BufferKind getBufferKind() const override { return MemoryBuffer_Malloc; }

private:
  std::string text_;
  std::string name_;
};

/// Makes room in `served` for a copy of a large text (4 MiB or more) of `size` bytes: the
/// first change copies the whole text, which would otherwise grow by doubling, copying and
/// faulting in about twice its size. A text left unchanged never touches the room. No huge
/// pages are asked for: a kernel that compacts memory to make them at the fault of a region
/// that asks (its default) stalls at the first touch of such a page, for tens of
/// milliseconds at times, more than the 2,300 small page faults of a 9 MB text cost.
void reserveServedText(std::string &served, size_t size) {
  constexpr size_t kLargeText = size_t(4) << 20;
  if (size >= kLargeText)
    served.reserve(size);
}

/// Files whose bytes are no source text: precompiled headers and module files.
bool isBinaryInput(llvm::StringRef path) {
  llvm::StringRef ext = llvm::sys::path::extension(path);
  return ext == ".pcm" || ext == ".pch" || ext == ".gch" || ext == ".lcph" || ext == ".lpph";
}

class ServedFile : public llvm::vfs::File {
public:
  ServedFile(std::unique_ptr<llvm::vfs::File> inner, bool cLanguage)
      : inner_(std::move(inner)), cLanguage_(cLanguage) {}
  llvm::ErrorOr<llvm::vfs::Status> status() override { return inner_->status(); }
  llvm::ErrorOr<std::string> getName() override { return inner_->getName(); }
  std::error_code close() override { return inner_->close(); }

  llvm::ErrorOr<std::unique_ptr<llvm::MemoryBuffer>> getBuffer(const llvm::Twine &name, int64_t fileSize,
                                                               bool requiresNullTerminator,
                                                               bool isVolatile) override {
    // With several module threads a file is read, not mapped: mapping and unmapping each
    // take the address space's lock for writing, which stalls every other thread's page
    // faults. One thread maps, which spares a large file's copy.
    auto buffer = inner_->getBuffer(name, fileSize, requiresNullTerminator,
                                    isVolatile || runConfig().maxThreads != 1);
    if (!buffer)
      return buffer;
    const LintContext &context = currentContext();
    auto source = std::make_shared<ServedSource>();
    std::string served;
    SourceRewriteTables tables{context.preprocessorWords, context.sizeofValues,
                               context.reservedWords.droppedWords(),
                               context.compiler.compilerCode == 1 /* -cmsc */, context.isOn(Flag::nc),
                               cLanguage_, context.flag(Flag::at_m) > 0};
    const std::string path = name.str();
    // A run of several modules serves most headers to each: one served unchanged before,
    // with the same tables, is served so again without being read.
    std::vector<std::string> directories;
    std::optional<UnchangedTextProbe> probe;
    if (!runConfig().soleModule) {
      directories = headerSearchDirectories();
      probe.emplace((*buffer)->getBuffer(), tables, directories);
      if (servedUnchangedBefore(path, *probe))
        return buffer;
    }
    bool optionsBrought = false;
    reserveServedText(served, (*buffer)->getBufferSize());
    tables.includedOptions = [&](llvm::StringRef name, bool angled) {
      const std::vector<ServedTextOption> *options = optionsOfIncludedHeader(path, name, angled, tables);
      optionsBrought |= options != nullptr;
      return options;
    };
    if (!rewriteSourceText((*buffer)->getBuffer(), tables, served, source->sizeofUses,
                           &source->ignoredBodyWords, &source->notices, &source->changes)) {
      if (probe && !optionsBrought)
        rememberServedUnchanged(path, *probe);
      return buffer;
    }
    std::string identifier = (*buffer)->getBufferIdentifier().str();
    source->original = std::move(*buffer);
    return std::unique_ptr<llvm::MemoryBuffer>(
        new RewrittenBuffer(std::move(served), std::move(identifier), std::move(source)));
  }

private:
  std::unique_ptr<llvm::vfs::File> inner_;
  bool cLanguage_;
};

} // namespace

void forEachIncludeName(llvm::StringRef text, llvm::function_ref<void(llvm::StringRef name, bool angled)> each) {
  // The scan reads a header name after every '#' and word, as the rewriter reads one after
  // an include directive; it does not ask whether the '#' begins a line or what the word
  // means, so it finds every name the rewriter follows, and maybe more.
  for (size_t hash = text.find('#'); hash != llvm::StringRef::npos; hash = text.find('#', hash + 1)) {
    auto [begin, end] = directiveWordAt(text, hash);
    if (end == begin)
      continue;
    if (std::optional<std::pair<llvm::StringRef, bool>> name = headerNameAfter(text, end))
      each(name->first, name->second);
  }
}

bool rewriteSourceText(llvm::StringRef text, const SourceRewriteTables &tables, std::string &served,
                       std::vector<SizeofUse> &uses, std::vector<uint32_t> *ignoredBodyWords,
                       std::vector<ServedNotice> *notices, std::vector<std::pair<uint32_t, char>> *changes) {
  if (changes)
    changes->clear();
  // The brackets are followed for the addresses after at signs alone: most texts with an
  // at sign have it in comments and literals only, and are read once without following
  // them. One whose scan meets an at sign in the code is read again from the start.
  const size_t usesBefore = uses.size(), wordsBefore = ignoredBodyWords ? ignoredBodyWords->size() : 0;
  const size_t noticesBefore = notices ? notices->size() : 0;
  const size_t appliedBefore = tables.appliedOptions ? tables.appliedOptions->size() : 0;
  const bool atSigns = text.contains('@');
  Rewriter first(text, tables, served, uses, ignoredBodyWords, notices, changes, atSigns && tables.tokenByToken);
  bool changed = first.run();
  if (first.needsBrackets()) {
    served.clear();
    uses.resize(usesBefore);
    if (ignoredBodyWords)
      ignoredBodyWords->resize(wordsBefore);
    if (notices)
      notices->resize(noticesBefore);
    if (changes)
      changes->clear();
    if (tables.appliedOptions)
      tables.appliedOptions->resize(appliedBefore);
    changed = Rewriter(text, tables, served, uses, ignoredBodyWords, notices, changes, true).run();
  }
  if (!changed)
    return false;
  if (changes && !std::is_sorted(changes->begin(), changes->end()))
    std::sort(changes->begin(), changes->end());
  return true;
}

void releaseOriginalTexts(const clang::SourceManager &sm) {
  for (auto it = sm.fileinfo_begin(); it != sm.fileinfo_end(); ++it)
    if (std::optional<llvm::StringRef> text = it->second->getBufferDataIfLoaded())
      releaseOriginalText(*text);
}

bool bodyIgnoredByWord(const clang::Decl *decl, const clang::SourceManager &sm) {
  if (!decl)
    return false;
  // The word stands among the declaration's specifiers or right before them: between
  // the declaration's start (or blanks before it) and its name.
  clang::SourceLocation begin = sm.getFileLoc(decl->getBeginLoc());
  clang::SourceLocation name = sm.getFileLoc(decl->getLocation());
  if (begin.isInvalid() || name.isInvalid())
    return false;
  auto [file, beginOffset] = sm.getDecomposedLoc(begin);
  auto [nameFile, nameOffset] = sm.getDecomposedLoc(name);
  if (file != nameFile)
    return false;
  bool invalid = false;
  llvm::StringRef buffer = sm.getBufferData(file, &invalid);
  if (invalid)
    return false;
  std::shared_ptr<const ServedSource> source = servedSource(buffer.data());
  if (!source || source->ignoredBodyWords.empty())
    return false;
  const std::vector<uint32_t> &words = source->ignoredBodyWords;
  auto it = std::lower_bound(words.begin(), words.end(), uint32_t(nameOffset));
  // A word after the declarator, before the body: nothing that ends the declaration
  // head lies between the name and it.
  if (it != words.end()) {
    bool head = true;
    for (size_t k = nameOffset; k < *it && k < buffer.size() && head; ++k)
      head = buffer[k] != ';' && buffer[k] != '{' && buffer[k] != '}';
    if (head)
      return true;
  }
  // The last word before the name.
  if (it == words.begin())
    return false;
  size_t word = *--it;
  if (word >= beginOffset)
    return true;
  // Before the declaration: only the blanked word and white space lie between.
  for (size_t k = word; k < beginOffset; ++k)
    if (!std::isspace((unsigned char)buffer[k]))
      return false;
  return true;
}

std::unique_ptr<llvm::vfs::File> serveRewritten(std::unique_ptr<llvm::vfs::File> file, llvm::StringRef path,
                                                bool cLanguage) {
  if (isBinaryInput(path))
    return file;
  return std::make_unique<ServedFile>(std::move(file), cLanguage);
}

} // namespace tarvex
