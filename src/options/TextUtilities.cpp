/*
 * Stateless helpers that split, decode and tidy option and help text, read numbers from it and
 * word sub-option errors. Most stand alone, but unescapeString and decodeEscape work as a pair:
 * they share one cursor, and a decoded 0 tells the caller to stop. Bad input gives a fallback
 * value here, not an exception.
 */
#include "options/TextUtilities.h"

#include <climits>
#include <cstdlib>

#include "core/FilePatterns.h"

#include "options/OptionMessages.h"

namespace tarvex {

std::vector<std::string> splitString(const std::string &text, char delimiter) {
  std::vector<std::string> pieces;
  size_t pos = 0;
  while (true) {
    // "a,,b" gives "a", "" and "b". After a trailing delimiter pos equals the length, which substr
    // accepts, so the last piece is empty; an empty text gives one empty piece.
    size_t next = text.find(delimiter, pos);
    if (next == std::string::npos) {
      pieces.push_back(text.substr(pos));
      return pieces;
    }
    pieces.push_back(text.substr(pos, next - pos));
    pos = next + 1;
  }
}

namespace {
int hexDigit(char c) {
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  if (c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  return -1;
}
} // namespace

unsigned char decodeEscape(const char *&cursor) {
  char c = *cursor;
  // The cursor stays on the terminator, so the caller does not run past the end when the text
  // closes with a lone backslash.
  if (c == '\0')
    return 0;
  ++cursor;
  switch (c) {
  case '0': return 0;
  case 'a': return 7;
  case 'b': return 8;
  case 'f': return 12;
  case 'n': return 10;
  case 'q': return '"';
  case 's': return ' ';
  case 't': return 9;
  case 'x': {
    unsigned value = 0;
    while (*cursor) {
      int digit = hexDigit(*cursor);
      ++cursor;
      if (digit < 0)
        return 0;
      // The value is below 16 at the start of each round, so it cannot pass 15 * 16 + 15 = 255.
      // Leading zeros do not count towards the length: "\x0041" reads four digits and gives 65,
      // while "\x414" stops after 41 and leaves the last 4 as plain text.
      value = (value * 16 + unsigned(digit)) & 0xFF;
      if (value >= 16)
        break;
    }
    return (unsigned char)value;
  }
  default:
    return (unsigned char)c;
  }
}

std::string unescapeString(const char *text) {
  std::string result;
  while (*text) {
    if (*text != '\\') {
      result.push_back(*text++);
      continue;
    }
    ++text;
    unsigned char decoded = decodeEscape(text);
    if (decoded == 0)
      break;
    result.push_back(char(decoded));
  }
  return result;
}

const char *integerKindName(int kind) {
  static const char *const names[] = {"signed char",       "unsigned char",     "signed short",
                                      "unsigned short",    "signed wchar_t",    "unsigned wchar_t",
                                      "signed int",        "unsigned int",      "signed long",
                                      "unsigned long",     "signed long long",  "unsigned long long"};
  // Kinds count from 1, so kind 1 is names[0] and kind 12 is names[11].
  if (kind < 1 || kind > 12)
    return "<unknown>";
  return names[kind - 1];
}

void reportSubOptionError(const std::string &subject, const std::string &option,
                          const std::string &subOption, const std::string &detail,
                          const UniversalLocation &location) {
  std::string text = subject + " while processing the sub-option '" + subOption +
                     "' for option '" + option + "'";
  reportBadOption(location, text, detail);
}

std::string removeMarkup(const std::string &text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '*' || c == '`') {
      // The second character of a pair is skipped so that it cannot open another pair: "****"
      // gives "**", and "***" gives "*".
      if (i + 1 < text.size() && text[i + 1] == c) {
        out.push_back(c);
        ++i;
      }
      continue;
    }
    out.push_back(c);
  }
  return out;
}

std::string trimmedArgument(const OptionInvocation &invocation, size_t index) {
  // An index past the end is allowed, so handlers can read optional arguments without checking the
  // count.
  return index < invocation.arguments.size() ? trim(invocation.arguments[index]) : std::string();
}

int32_t leadingDecimalValue(const std::string &text) {
  // Reading into 64 bits lets the range be checked before narrowing: "3000000000" becomes
  // 2147483647. Longer numbers are saturated by strtoll first and then clamped in the same way.
  long long value = std::strtoll(text.c_str(), nullptr, 10);
  if (value > INT32_MAX)
    return INT32_MAX;
  if (value < INT32_MIN)
    return INT32_MIN;
  return int32_t(value);
}

} // namespace tarvex
