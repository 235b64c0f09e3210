/*
 * Splits query text into tokens, one for each call, with the caller's offset as the only state
 * carried between calls. A call skips blanks and comments, then tries a number, an operator, a
 * keyword, a string and an identifier, in that order, and leaves the offset just behind what it
 * took. Malformed text comes back as an Invalid token, and the end of the text as EndOfInput,
 * which repeats if the caller goes on.
 */
#include "queries/QueryParser.h"

#include <cstring>

namespace tarvex {

namespace {

struct Spelling {
  const char *text;
  QueryTokenKind kind;
};

// Tried in order: longer spellings before their prefixes.
constexpr Spelling kOperators[] = {
    {"&&", QueryTokenKind::And},          {"||", QueryTokenKind::Or},
    {".", QueryTokenKind::Dot},           {"{", QueryTokenKind::LeftBrace},
    {"}", QueryTokenKind::RightBrace},    {"(", QueryTokenKind::LeftParen},
    {")", QueryTokenKind::RightParen},    {"?", QueryTokenKind::Question},
    {"|", QueryTokenKind::BitOr},         {"&", QueryTokenKind::BitAnd},
    {":", QueryTokenKind::Colon},         {"/=", QueryTokenKind::SlashAssign},
    {"/", QueryTokenKind::Slash},         {"%=", QueryTokenKind::PercentAssign},
    {"%", QueryTokenKind::Percent},       {"+=", QueryTokenKind::PlusAssign},
    {"+", QueryTokenKind::Plus},          {"*=", QueryTokenKind::StarAssign},
    {"*", QueryTokenKind::Star},          {"-=", QueryTokenKind::MinusAssign},
    {"-", QueryTokenKind::Minus},         {"==", QueryTokenKind::EqualEqual},
    {"=?", QueryTokenKind::AssignOptional}, {"=", QueryTokenKind::Assign},
    {"!=", QueryTokenKind::NotEqual},     {"<=", QueryTokenKind::LessEqual},
    {"<", QueryTokenKind::Less},          {">=", QueryTokenKind::GreaterEqual},
    {">", QueryTokenKind::Greater},       {"~~", QueryTokenKind::Match},
    {"~", QueryTokenKind::Tilde},         {"!", QueryTokenKind::Not},
};

constexpr Spelling kKeywords[] = {
    {"and", QueryTokenKind::And},         {"assert", QueryTokenKind::Assert},
    {"child", QueryTokenKind::Child},     {"count", QueryTokenKind::Count},
    {"currentnode", QueryTokenKind::Currentnode}, {"echo", QueryTokenKind::Echo},
    {"else", QueryTokenKind::Else},       {"false", QueryTokenKind::False},
    {"if", QueryTokenKind::If},           {"in", QueryTokenKind::In},
    {"int", QueryTokenKind::Int},         {"max", QueryTokenKind::Max},
    {"message", QueryTokenKind::Message}, {"min", QueryTokenKind::Min},
    {"not", QueryTokenKind::Not},         {"or", QueryTokenKind::Or},
    {"persistent", QueryTokenKind::Persistent}, {"str", QueryTokenKind::Str},
    {"then", QueryTokenKind::Then},       {"true", QueryTokenKind::True},
    {"verbosify", QueryTokenKind::Verbosify}, {"while", QueryTokenKind::While},
};

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isNameChar(char c) { return isLetter(c) || isDigit(c) || c == '_' || c == '$'; }

// The length test comes first because compare throws when the start lies beyond the text.
bool startsWith(const std::string &text, uint64_t at, const char *spelling) {
  size_t n = std::strlen(spelling);
  return at + n <= text.size() && text.compare(at, n, spelling) == 0;
}

} // namespace

// Every byte is an ordinary character: a byte 0xFF, like any other byte from 0x80 up, is
// an invalid token outside strings and comments.
QueryToken lexQueryToken(const std::string &text, uint64_t &i) {
  const uint64_t n = text.size();
  for (;;) {
    if (i < n && isBlank(text[i])) {
      ++i;
    } else if (startsWith(text, i, "/*")) {
      size_t close = text.find("*/", i + 2);
      i = close == std::string::npos ? n : close + 2;
    } else if (startsWith(text, i, "//")) {
      i += 2;
      while (i < n && text[i] != '\n' && text[i] != '\r')
        ++i;
      // Takes a single line end character; the "\n" of a "\r\n" pair is skipped as a blank in the
      // next round.
      if (i < n)
        ++i;
    } else {
      break;
    }
  }
  QueryToken token;
  token.start = i;
  if (i >= n) {
    token.kind = QueryTokenKind::EndOfInput;
    token.text = "<EOF>";
    token.end = i;
    return token;
  }
  const uint64_t start = i;
  auto finish = [&](QueryTokenKind kind) {
    token.kind = kind;
    token.text = text.substr(start, i - start);
    // The end is the offset of the token's last byte: "max" at offset 4 gets start 4 and end 6.
    token.end = i - 1;
    return token;
  };
  if (isDigit(text[i])) {
    while (i < n && isDigit(text[i]))
      ++i;
    // A fraction needs a digit behind the point, and an exponent needs a fraction before it and a
    // digit right behind the "e": "1.5e3" is one token, "1e3" is the integer 1 and the identifier
    // e3.
    if (i + 1 < n && text[i] == '.' && isDigit(text[i + 1])) {
      ++i;
      while (i < n && isDigit(text[i]))
        ++i;
      if (i + 1 < n && (text[i] == 'e' || text[i] == 'E') && isDigit(text[i + 1])) {
        ++i;
        while (i < n && isDigit(text[i]))
          ++i;
      }
      return finish(QueryTokenKind::FloatingLiteral);
    }
    return finish(QueryTokenKind::IntegerLiteral);
  }
  for (const Spelling &op : kOperators)
    if (startsWith(text, i, op.text)) {
      i += std::strlen(op.text);
      return finish(op.kind);
    }
  for (const Spelling &kw : kKeywords)
    if (startsWith(text, i, kw.text)) {
      uint64_t after = i + std::strlen(kw.text);
      // A longer name goes on to the next spelling: "int" fails here against "in" because of its
      // "t", then matches its own entry, while "index" ends up as an identifier.
      if (after < n && isNameChar(text[after]))
        continue;
      i = after;
      return finish(kw.kind);
    }
  if (text[i] == '"') {
    // A string ends at the next quote, even one behind a backslash, and may span lines; the token
    // text keeps both quotes.
    size_t close = text.find('"', i + 1);
    if (close == std::string::npos) {
      i = n;
      return finish(QueryTokenKind::Invalid);
    }
    i = close + 1;
    return finish(QueryTokenKind::StringLiteral);
  }
  // Taking the byte before testing it consumes an unknown one too, so a caller that reads on after
  // an Invalid token still moves forward.
  char c = text[i++];
  if (isLetter(c) || c == '_' || c == '$') {
    while (i < n && isNameChar(text[i]))
      ++i;
    return finish(QueryTokenKind::Identifier);
  }
  return finish(QueryTokenKind::Invalid);
}

} // namespace tarvex
