#include "diag/render/TextServices.h"

#include "core/WordScan.h"
#include "diag/render/FormatTemplate.h"


#include "llvm/Support/Endian.h"

#include <cctype>
#include <cstring>

namespace tarvex {

std::string escapeHtml(llvm::StringRef text, bool escapeBlanks) {
  std::string out;
  out.reserve(text.size() + 16);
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

std::string messageCategoryName(unsigned messageType, bool supplementalAsInfo, int capitalize) {
  std::string word;
  switch (messageType) {
  case 1: word = "note"; break;
  case 2: word = supplementalAsInfo ? "info" : "supplemental"; break;
  case 3: word = "info"; break;
  case 4: word = "warning"; break;
  case 5:
  case 6: word = "error"; break;
  default: word = "???"; break;
  }
  if (capitalize >= 2) {
    for (char &c : word)
      c = char(std::toupper(static_cast<unsigned char>(c)));
  } else if (capitalize == 1) {
    word[0] = char(std::toupper(static_cast<unsigned char>(word[0])));
  }
  return word;
}

std::string expandTabMarkers(llvm::StringRef text, int tabWidth) {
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
      out.append(size_t(tabWidth - int(column % unsigned(tabWidth))), ' ');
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
    const void *hit = std::memchr(text.data() + from, first, n - 1 - from);
    if (!hit)
      return llvm::StringRef::npos;
    size_t at = size_t(static_cast<const char *>(hit) - text.data());
    if (text[at + 1] == second)
      return at;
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
    if (blanks & ((blanks << 8) | before))
      return true;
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

} // namespace tarvex
