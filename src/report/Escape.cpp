/*
 * Turns raw text into text that fits a CSV cell, a JSON string or XML content. The CSV functions
 * only deal with quotes, while the JSON and XML functions scan byte by byte. Those two escape
 * ASCII themselves and pass bytes from 0x80 up to copyUtf8Sequence, which moves the index only on
 * success; on failure they replace one byte and try again at the next.
 */
#include "report/Escape.h"

#include "llvm/Support/ConvertUTF.h"

namespace tarvex::report {

namespace {

/// Copies the valid UTF-8 sequence at `in[i]` to `out` and moves `i` past it; false
/// (nothing copied) when the byte begins none.
bool copyUtf8Sequence(const std::string &in, size_t &i, std::string &out) {
  const auto *u = reinterpret_cast<const llvm::UTF8 *>(in.data() + i);
  unsigned length = llvm::getNumBytesForUTF8(*u);
  // The length test keeps the check inside the text: a final byte 0xE2 announces three bytes with
  // one left, so it is refused.
  if (length == 0 || length > in.size() - i || !llvm::isLegalUTF8Sequence(u, u + length))
    return false;
  out.append(in, i, length);
  i += length;
  return true;
}

const char hexDigits[] = "0123456789abcdef";

} // namespace

std::string doubleCsvQuotes(const std::string &text) {
  if (text.find('"') == std::string::npos)
    return text;
  std::string out;
  out.reserve(text.size() + 2);
  for (char c : text) {
    if (c == '"')
      out += '"';
    out += c;
  }
  return out;
}

std::string csvCell(const std::string &text) {
  if (text.find_first_of("\n\",\r") == std::string::npos)
    return text;
  // `a"b` becomes `"a""b"`.
  return "\"" + doubleCsvQuotes(text) + "\"";
}

std::string escapeJson(const std::string &in) {
  std::string out;
  out.reserve(in.size());
  auto hex = [&](unsigned char c) {
    out += "\\u00";
    out += hexDigits[c >> 4];
    out += hexDigits[c & 15];
  };
  for (size_t i = 0; i < in.size();) {
    const unsigned char c = static_cast<unsigned char>(in[i]);
    if (c >= 0x80) {
      if (!copyUtf8Sequence(in, i, out)) {
        hex(c);
        ++i;
      }
      continue;
    }
    switch (c) {
    case '\t': out += "\\t"; break;
    case '\n': out += "\\n"; break;
    case '\f': out += "\\f"; break;
    case '\r': out += "\\r"; break;
    case '"': out += "\\\""; break;
    case '\\': out += "\\\\"; break;
    default:
      if (c < 0x20)
        hex(c);
      else
        out += char(c);
    }
    ++i;
  }
  return out;
}

// `replacement` is appended unescaped, once for each refused byte, so it must itself be valid XML
// text. Tab, newline and carriage return pass through.
std::string escapeXml(const std::string &in, const char *replacement) {
  std::string out;
  out.reserve(in.size());
  for (size_t i = 0; i < in.size();) {
    const unsigned char c = static_cast<unsigned char>(in[i]);
    if (c >= 0x80) {
      if (!copyUtf8Sequence(in, i, out)) {
        out += replacement;
        ++i;
      }
      continue;
    }
    switch (c) {
    case '"': out += "&quot;"; break;
    case '&': out += "&amp;"; break;
    case '\'': out += "&apos;"; break;
    case '<': out += "&lt;"; break;
    case '>': out += "&gt;"; break;
    default:
      if (c < 0x20 && c != '\t' && c != '\n' && c != '\r')
        out += replacement;
      else
        out += char(c);
    }
    ++i;
  }
  return out;
}

} // namespace tarvex::report
