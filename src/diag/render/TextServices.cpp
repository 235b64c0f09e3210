/*
 * Turns message text and numbers into their printed form and scans text for short character
 * sequences. The functions keep no state between calls and the tables they read are constant, so
 * threads can call them at the same time. Tab markers have to be expanded before line lengths are
 * measured, which is why writeWrappedText calls expandTabMarkers first.
 */
#include "diag/render/TextServices.h"

#include "core/WordScan.h"
#include "diag/render/FormatTemplate.h"


#include "llvm/Support/Endian.h"

#include <cstring>

namespace tarvex {

std::string escapeHtml(llvm::StringRef text, bool escapeBlanks) {
  std::string out;
  out.reserve(text.size() + 16);
  // One pass over the input, so the '&' of an entity just written is not escaped again.
  for (char c : text) {
    switch (c) {
    case ' ':
      if (escapeBlanks)
        out += "&nbsp;";
      else
        out += c;
      break;
    case '"': out += "&quot;"; break;
    case '&': out += "&amp;"; break;
    case '\'': out += "&apos;"; break;
    case '<': out += "&lt;"; break;
    case '>': out += "&gt;"; break;
    default: out += c; break;
    }
  }
  return out;
}

llvm::StringRef messageCategoryWord(unsigned messageType, bool supplementalAsInfo, int capitalize) {
  // Each word as written under the three settings of the capitals flag.
  static constexpr llvm::StringLiteral words[][3] = {
      {"???", "???", "???"},
      {"note", "Note", "NOTE"},
      {"supplemental", "Supplemental", "SUPPLEMENTAL"},
      {"info", "Info", "INFO"},
      {"warning", "Warning", "WARNING"},
      {"error", "Error", "ERROR"},
  };
  unsigned row = 0;
  switch (messageType) {
  case 1: row = 1; break;
  case 2: row = supplementalAsInfo ? 3 : 2; break;
  case 3: row = 3; break;
  case 4: row = 4; break;
  case 5:
  case 6: row = 5; break;
  default: break;
  }
  return words[row][capitalize >= 2 ? 2 : capitalize == 1 ? 1 : 0];
}

std::string expandTabMarkers(llvm::StringRef text, int tabWidth) {
  // The width is a divisor below, so it must not be zero.
  if (tabWidth <= 0)
    tabWidth = 1;
  // Most texts hold no marker: they come back as they are.
  if (!text.contains(kTabMarker))
    return text.str();
  std::string out;
  out.reserve(text.size());
  unsigned column = 0;
  for (char c : text) {
    if (c == kTabMarker) {
      // With width 8, column 3 gives 5 blanks; column 8 is already a stop and gives a full 8.
      out.append(size_t(tabWidth - int(column % unsigned(tabWidth))), ' ');
      // Only the column modulo the width matters, and a tab stop counts the same as column 0.
      column = 0;
    } else if (c == '\t' || c == '\n') {
      out += c;
      column = 0;
    } else {
      out += c;
      ++column;
    }
  }
  return out;
}

size_t findCharacterPair(llvm::StringRef text, char first, char second, size_t from) {
  const size_t n = text.size();
  while (from + 1 < n) {
    // The last character is left out of the search, so text[at + 1] stays in range.
    const void *hit = std::memchr(text.data() + from, first, n - 1 - from);
    if (!hit)
      return llvm::StringRef::npos;
    size_t at = size_t(static_cast<const char *>(hit) - text.data());
    if (text[at + 1] == second)
      return at;
    // Resumes one further, not two: in "aab" the pair 'a', 'b' starts at the second 'a'.
    from = at + 1;
  }
  return llvm::StringRef::npos;
}

bool hasBlankRun(llvm::StringRef text) {
  const char *data = text.data();
  const size_t size = text.size();
  size_t i = 0;
  uint64_t before = 0; // 0x80 in the lowest byte when the character before the word is a blank
  for (; i + 8 <= size; i += 8) {
    const uint64_t blanks = bytesEqualTo(llvm::support::endian::read64le(data + i), ' ');
    // Little-endian reading puts the first character in the lowest byte, so the shift lays each
    // blank's flag on the character after it. Blanks at positions 1 and 2 give 0x808000, shifted
    // 0x80800000, and the common bit 0x800000 reports the run.
    if (blanks & ((blanks << 8) | before))
      return true;
    // Keeps the eighth character's flag, so a run across two words is found.
    before = blanks >> 56;
  }
  bool previous = before != 0;
  for (; i < size; ++i) {
    const bool blank = data[i] == ' ';
    if (blank && previous)
      return true;
    previous = blank;
  }
  return false;
}

namespace {
/// "00" to "99": the digits are written two at a time.
struct DigitPairs {
  char text[200];
  constexpr DigitPairs() : text() {
    for (int i = 0; i < 100; ++i) {
      text[2 * i] = char('0' + i / 10);
      text[2 * i + 1] = char('0' + i % 10);
    }
  }
};
constexpr DigitPairs kDigitPairs;
} // namespace

void appendDecimal(std::string &out, uint64_t value) {
  // The largest 64-bit value has 20 digits; they are filled in from the end.
  char digits[20];
  char *first = digits + sizeof(digits);
  while (value >= 100) {
    const unsigned pair = unsigned(value % 100);
    value /= 100;
    first -= 2;
    std::memcpy(first, kDigitPairs.text + 2 * pair, 2);
  }
  // 0 to 99 is left here. 12345 has written "45" and "23" and leaves 1; a value of 0 still prints
  // one digit.
  if (value >= 10) {
    first -= 2;
    std::memcpy(first, kDigitPairs.text + 2 * value, 2);
  } else {
    *--first = char('0' + value);
  }
  out.append(first, size_t(digits + sizeof(digits) - first));
}

} // namespace tarvex
