/*
 * Splits source text into Halstead operators and operands without a real lexer, and computes the
 * Halstead measures from the counts. The scanner moves one position forward through the text: it
 * drops white space and comments, then tries keywords, punctuators, literals, identifiers and
 * numbers in that order, and passes over a byte that fits none. Keywords and punctuators are
 * operators, the rest are operands. For `return a + a;` this gives 2 operators, both distinct, and
 * 2 operands, one distinct. The formulas at the end work on the finished counts alone.
 */
#include "metrics/HalsteadScanner.h"

#include "core/ThreadState.h"

#include "llvm/Support/raw_ostream.h"

#include <array>
#include <cmath>
#include <map>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace tarvex {

namespace {

// Words missing here, such as `this` or `true`, are counted as operands. Order does not matter,
// because a keyword must end where the word ends.
constexpr const char *kCppKeywords[] = {
    "auto", "bool", "break", "case", "catch", "char", "class", "const", "continue", "decltype", "default",
    "delete", "do", "double", "dynamic_cast", "else", "enum", "explicit", "extern", "final", "float", "for",
    "friend", "goto", "if", "inline", "int", "long", "mutable", "namespace", "new", "noexcept", "operator",
    "override", "private", "protected", "public", "register", "reinterpret_cast", "return", "short", "signed",
    "sizeof", "static", "static_assert", "static_cast", "struct", "switch", "template", "thread_local", "throw",
    "try", "typedef", "typeid", "typename", "union", "unsigned", "using", "virtual", "void", "volatile",
    "wchar_t", "while", "defined"};
// `bool` is not in this table, so it is an operand in C and an operator in C++.
constexpr const char *kCKeywords[] = {
    "auto", "break", "case", "char", "class", "const", "continue", "default", "do", "double", "else", "enum",
    "extern", "float", "for", "goto", "if", "inline", "int", "long", "register", "return", "short", "signed",
    "sizeof", "static", "struct", "switch", "typedef", "union", "unsigned", "void", "volatile", "while",
    "defined", "_Pragma", "_Alignas", "_Alignof", "_Atomic", "_Bool", "_Complex", "_Generic", "_Imaginary",
    "_Noreturn", "_Static_assert", "_Thread_local"};
// Order matters: the first match wins, so a longer punctuator must stand before its own prefixes,
// as `->*` before `->`. Plain `<` and `>` appear only in the C table and are ignored in C++.
constexpr const char *kCppPunctuators[] = {
    "##", "#", "...", "[[", "&&", "||", "::", "++", "--", ".*", "->*", "[", "(", ".", "->",
    "+=", "-=", "*=", "/=", "%=", "<<=", ">>=", "&=", "|=", "^=", "+", "-", "!=", "!", "~",
    "*", "&", "%", "<<", ">>", "<=", ">=", "==", "=", "^", "|", "?", ","};
constexpr const char *kCPunctuators[] = {
    "##", "#", "...", "&&", "||", "++", "--", "[", "(", ".", "->", "+=", "-=", "*=",
    "/=", "%=", "<<=", ">>=", "&=", "|=", "^=", "+", "-", "!=", "!", "~", "*", "&",
    "%", "<<", ">>", "<=", ">=", "==", "=", "^", "|", "?", ",", "<", ">"};
// `u8` must come before `u`; otherwise the quote of `u8"x"` would not be found right behind the
// prefix.
constexpr const char *kLiteralPrefixes[] = {"u8", "u", "U", "L"};

bool isIdentifierChar(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '\\';
}
// The signs keep an exponent together, so `1e-5` is one operand. A leading sign never gets here:
// it is taken as a punctuator first.
bool isNumberChar(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '.' ||
         c == '\'' || c == '+' || c == '-';
}
bool isSpace(unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

/// A table split by first byte, each bucket keeping the table's order: the first entry
/// of a bucket that matches is the first entry of the table that matches.
struct FirstByteTable {
  std::array<std::vector<std::string_view>, 256> buckets;
  template <size_t N> explicit FirstByteTable(const char *const (&entries)[N]) {
    for (const char *e : entries)
      buckets[static_cast<unsigned char>(e[0])].push_back(e);
  }
};

struct Vocabulary {
  FirstByteTable keywords, punctuators;
};

// Both tables are built once, on the first call, and live until the program ends, so a scanner may
// hold a reference to them.
const Vocabulary &vocabulary(bool cplusplus) {
  static const Vocabulary cpp{FirstByteTable(kCppKeywords), FirstByteTable(kCppPunctuators)};
  static const Vocabulary c{FirstByteTable(kCKeywords), FirstByteTable(kCPunctuators)};
  return cplusplus ? cpp : c;
}

// The order of the values is the index into the trace endings in `emit`.
enum class TokenClass { Operator, Operand, Ignored };

// Meant for one run over one text: the position and the sets are never reset. The sets hold views
// into the text, which must outlive the scanner.
class Scanner {
public:
  Scanner(std::string_view text, bool cplusplus, bool trace)
      : text_(text), vocabulary_(vocabulary(cplusplus)), trace_(trace) {}

  void run(HalsteadCounts &counts) {
    while (pos_ < text_.size()) {
      if (!skipSpaceAndComments()) {
        // White space or a comment at the end of the text yields one ignored entry, which shows in
        // the trace but changes no count.
        emit(counts, TokenClass::Ignored, {});
        break;
      }
      step(counts);
    }
    // Assigned, while the totals were added token by token: a second text scanned into the same
    // counts adds to the totals but replaces the distinct numbers.
    counts.distinctOperators = uint32_t(operators_.size());
    counts.distinctOperands = uint32_t(operands_.size());
  }

private:
  /// Drops white space and comments; false when the text ends.
  bool skipSpaceAndComments() {
    for (;;) {
      while (pos_ < text_.size() && isSpace(static_cast<unsigned char>(text_[pos_])))
        ++pos_;
      if (pos_ >= text_.size())
        return false;
      if (pos_ + 1 < text_.size() && text_[pos_] == '/' && text_[pos_ + 1] == '/') {
        size_t end = text_.find('\n', pos_ + 2);
        pos_ = end == std::string_view::npos ? text_.size() : end;
        continue;
      }
      if (pos_ + 1 < text_.size() && text_[pos_] == '/' && text_[pos_ + 1] == '*') {
        size_t end = text_.find("*/", pos_ + 2);
        pos_ = end == std::string_view::npos ? text_.size() : end + 2;
        continue;
      }
      return true;
    }
  }

  void emit(HalsteadCounts &counts, TokenClass kind, std::string_view token) {
    if (kind == TokenClass::Operator) {
      ++counts.totalOperators;
      operators_.insert(token);
    } else if (kind == TokenClass::Operand) {
      ++counts.totalOperands;
      operands_.insert(token);
    }
    if (trace_) {
      static const char *const endings[] = {"'\t (operator)\n", "'\t (operand)\n", "'\t (ignored)\n"};
      threadErrs() << ".\t'" << (kind == TokenClass::Ignored ? std::string_view() : token)
                   << endings[int(kind)];
    }
  }

  // Consumes at least one byte on every path, which is what ends the loop in `run`. `rest` is
  // never empty here, because `run` calls this only after skipSpaceAndComments has found a byte.
  void step(HalsteadCounts &counts) {
    const std::string_view rest = text_.substr(pos_);
    const unsigned char first = static_cast<unsigned char>(rest[0]);
    // The byte after the keyword decides: `do` does not match in `double`, nor `return` in
    // `returned`.
    for (std::string_view k : vocabulary_.keywords.buckets[first])
      if (rest.starts_with(k) && (rest.size() == k.size() || !isIdentifierChar(static_cast<unsigned char>(rest[k.size()]))))
        return take(counts, TokenClass::Operator, k.size());
    for (std::string_view p : vocabulary_.punctuators.buckets[first])
      if (rest.starts_with(p))
        return take(counts, TokenClass::Operator, p.size());
    size_t prefix = 0;
    for (std::string_view p : kLiteralPrefixes)
      if (rest.starts_with(p)) {
        prefix = p.size();
        break;
      }
    // Literals must be tried before identifiers, or the `R` or `L` in front would be split off as
    // a name. A length of 0 means the literal has no end, and the later rules get their turn.
    if (rest.size() >= prefix + 2 && rest[prefix] == 'R' && rest[prefix + 1] == '"')
      if (size_t length = rawStringLength(prefix))
        return take(counts, TokenClass::Operand, length);
    if (rest.size() >= prefix + 1 && (rest[prefix] == '"' || rest[prefix] == '\''))
      if (size_t length = quotedLength(prefix))
        return take(counts, TokenClass::Operand, length);
    size_t length = 0;
    if ((first >= 'a' && first <= 'z') || (first >= 'A' && first <= 'Z') || first == '_') {
      while (length < rest.size() && isIdentifierChar(static_cast<unsigned char>(rest[length])))
        ++length;
      return take(counts, TokenClass::Operand, length);
    }
    // What starts here is a digit or a single quote without a closing partner; letters and the
    // other number characters were taken above.
    while (length < rest.size() && isNumberChar(static_cast<unsigned char>(rest[length])))
      ++length;
    if (length)
      return take(counts, TokenClass::Operand, length);
    emit(counts, TokenClass::Ignored, {});
    ++pos_;
  }

  void take(HalsteadCounts &counts, TokenClass kind, size_t length) {
    emit(counts, kind, text_.substr(pos_, length));
    pos_ += length;
  }

  /// The length of the raw string literal at the current position, 0 when it has no end.
  /// A search that failed is never repeated for a later start: it would fail again.
  size_t rawStringLength(size_t prefix) {
    if (pos_ >= noOpenParenFrom_)
      return 0;
    size_t open = text_.find('(', pos_);
    if (open == std::string_view::npos) {
      noOpenParenFrom_ = pos_;
      return 0;
    }
    const size_t quote = pos_ + prefix + 1;
    if (open < quote)
      return 0;
    // For `R"ab(x)ab"` the closing mark is `)ab"`, found at offset 6, and the length is 6 + 4 =
    // 10.
    std::string delimiter = ")" + std::string(text_.substr(quote + 1, open - quote - 1)) + "\"";
    auto failed = noRawEndFrom_.find(delimiter);
    if (failed != noRawEndFrom_.end() && open >= failed->second)
      return 0;
    size_t end = text_.find(delimiter, open);
    if (end == std::string_view::npos) {
      size_t &from = noRawEndFrom_[delimiter];
      // A new map entry starts at 0, so `min` alone would store 0 and make every later literal
      // with this delimiter fail. `failed` was looked up before the insertion, and a map insertion
      // leaves iterators valid, so it still tells whether the entry is new.
      from = failed == noRawEndFrom_.end() ? open : std::min(from, open);
      return 0;
    }
    return end + delimiter.size() - pos_;
  }

  /// The length of the quoted literal at the current position (an unescaped closing quote
  /// anywhere later), 0 when there is none.
  size_t quotedLength(size_t prefix) {
    const size_t open = pos_ + prefix;
    const char quote = text_[open];
    // A reference, so that a failure below is remembered for the right kind of quote.
    size_t &failedFrom = quote == '"' ? noDoubleQuoteFrom_ : noSingleQuoteFrom_;
    if (open >= failedFrom)
      return 0;
    for (size_t i = open + 1; i < text_.size(); ++i) {
      if (text_[i] == '\\') {
        ++i;
        continue;
      }
      if (text_[i] == quote)
        return i + 1 - pos_;
    }
    // A later quote of this kind was passed over as escaped, so a scan from there would cover the
    // same bytes and fail too. Remembering this avoids rescanning the rest of the text for each
    // one.
    failedFrom = open;
    return 0;
  }

  std::string_view text_;
  const Vocabulary &vocabulary_;
  bool trace_;
  size_t pos_ = 0;
  // Tokens are distinct by spelling: `1` and `1.0` are two operands.
  std::unordered_set<std::string_view> operators_, operands_;
  // The largest value means that no search has failed yet, since every position is below it.
  size_t noOpenParenFrom_ = std::string_view::npos;
  size_t noDoubleQuoteFrom_ = std::string_view::npos;
  size_t noSingleQuoteFrom_ = std::string_view::npos;
  std::map<std::string, size_t> noRawEndFrom_;
};

} // namespace

void scanHalsteadTokens(HalsteadCounts &counts, const char *text, size_t length, bool cplusplus, bool trace) {
  Scanner(std::string_view(text, length), cplusplus, trace).run(counts);
}

double halsteadVocabulary(const HalsteadCounts &c) { return double(uint32_t(c.distinctOperators + c.distinctOperands)); }
double halsteadLength(const HalsteadCounts &c) { return double(uint32_t(c.totalOperators + c.totalOperands)); }
// The logarithm of 0 is kept out by the test. With 4 distinct operators, 4 distinct operands and
// 10 + 6 tokens in total, the volume is log2(8) * 16 = 48.
double halsteadVolume(const HalsteadCounts &c) {
  uint32_t n = c.distinctOperators + c.distinctOperands;
  return n == 0 ? 0 : std::log2(double(n)) * double(uint32_t(c.totalOperators + c.totalOperands));
}
// The inverse of the difficulty when neither is 0. With 4 distinct operators, 4 distinct operands
// and 6 operands in total it is 4 * (2 / 4) / 6, about 0.33.
double halsteadLevel(const HalsteadCounts &c) {
  if (c.distinctOperators == 0 || c.totalOperands == 0)
    return 0;
  return (double(c.distinctOperands) * (2.0 / double(c.distinctOperators))) / double(c.totalOperands);
}
// The same counts give 6 * (4 * 0.5) / 4 = 3. A text without operands gives 0 instead of a
// division by zero.
double halsteadDifficulty(const HalsteadCounts &c) {
  if (c.distinctOperands == 0)
    return 0;
  return (double(c.totalOperands) * (double(c.distinctOperators) * 0.5)) / double(c.distinctOperands);
}
// Continuing the example, 48 * 3 = 144, from which the time below is 144 / 18 = 8.
double halsteadEffort(const HalsteadCounts &c) { return halsteadVolume(c) * halsteadDifficulty(c); }
double halsteadTime(const HalsteadCounts &c) { return (halsteadVolume(c) * halsteadDifficulty(c)) / 18; }
double halsteadBugs(const HalsteadCounts &c) { return halsteadVolume(c) / 3000; }

} // namespace tarvex
