/*
 * Expands templates in one left-to-right scan: plain text is copied, backslash escapes are
 * replaced, and the character after '%' is looked up in the FormatValues of the caller. Groups run
 * the same scan on the text between their delimiters and append to the same output. A group opener
 * counts as one only if the values hold an entry for '(' or '{', so the caller decides which
 * groups a template may use.
 */
#include "diag/render/FormatTemplate.h"
#include "diag/render/FormatSettings.h"

#include <cctype>

namespace tarvex {

void FormatValues::set(char key, std::string value) {
  for (auto &entry : entries_)
    if (entry.first == key) {
      entry.second = std::move(value);
      return;
    }
  entries_.emplace_back(key, std::move(value));
}

// The pointer lasts only until a set adds a new key, which may move the entries.
const std::string *FormatValues::find(char key) const {
  for (const auto &entry : entries_)
    if (entry.first == key)
      return &entry.second;
  return nullptr;
}

namespace {

bool escapeReplacement(char x, char &out) {
  switch (x) {
  case 'n': out = '\n'; return true;
  // Only the marker is written here, since the blanks depend on the output column; 'T' gives a
  // real tab.
  case 't': out = kTabMarker; return true;
  case 'T': out = '\t'; return true;
  case 's': out = ' '; return true;
  case 'a': out = '\a'; return true;
  case 'q': out = '"'; return true;
  case '\\': out = '\\'; return true;
  case 'e': out = '\x1b'; return true;
  default: return false;
  }
}

void appendPadded(std::string &out, const std::string &value, long long width) {
  // The sign picks the side and the size is capped: "ab" at width 5 gets three blanks before it,
  // at -5 three after. Longer values are never cut.
  size_t target = std::min<size_t>(width < 0 ? size_t(-width) : size_t(width), kMaxColumns);
  size_t padding = value.size() < target ? target - value.size() : 0;
  if (width > 0)
    out.append(padding, ' ');
  out += value;
  if (width < 0)
    out.append(padding, ' ');
}

/// The first backslash or '%' of `tmpl` at or after `pos`.
size_t nextSpecial(llvm::StringRef tmpl, size_t pos) {
  for (size_t i = pos; i < tmpl.size(); ++i)
    if (tmpl[i] == '\\' || tmpl[i] == '%')
      return i;
  return llvm::StringRef::npos;
}

/// Appends the expansion to `out`; groups append theirs in place.
void expandInto(std::string &out, llvm::StringRef tmpl, FormatValues &values, const std::vector<FormatValues> &rows,
                int conditional) {
  values.set('%', "%");
  // Shared by the repeated groups of this call: the first closed one uses up the rows, and a later
  // one prints nothing.
  size_t rowCursor = 0;
  size_t pos = 0;
  const size_t n = tmpl.size();
  while (pos < n) {
    size_t special = nextSpecial(tmpl, pos);
    if (special == llvm::StringRef::npos) {
      out.append(tmpl.data() + pos, n - pos);
      break;
    }
    out.append(tmpl.data() + pos, special - pos);
    if (special + 1 == n) {
      out += tmpl[special];
      break;
    }
    size_t x = special + 1;
    if (tmpl[special] == '\\') {
      char replacement;
      if (escapeReplacement(tmpl[x], replacement)) {
        out += replacement;
        pos = x + 1;
      } else {
        out += '\\';
        // The character after an unknown escape is scanned again, so a '%' there still starts a
        // code.
        pos = x;
      }
      continue;
    }
    long long width = 0;
    bool stop = false;
    for (;;) {
      char c = tmpl[x];
      // Looked up before digits are read as a width, so a digit set as a key would win.
      if (const std::string *value = values.find(c)) {
        if (c == '(') {
          // The nearest "%)" closes the group, so conditional groups cannot nest in each other.
          size_t close = tmpl.find("%)", x + 1);
          if (close == llvm::StringRef::npos) {
            out += "%(";
            pos = x + 1;
          } else {
            // The group sees the same values: expanding it adds only the '%' entry,
            // which is already there.
            if (conditional != 0)
              expandInto(out, tmpl.slice(x + 1, close), values, rows, 1);
            pos = close + 2;
          }
        } else if (c == '{') {
          size_t close = tmpl.find("%}", x + 1);
          if (close == llvm::StringRef::npos) {
            out += "%{";
            pos = x + 1;
          } else {
            static const std::vector<FormatValues> noRows;
            for (; rowCursor < rows.size(); ++rowCursor) {
              // A copy, so that outer values fill only the keys the row lacks and do not leak into
              // the next row.
              FormatValues row = rows[rowCursor];
              for (const auto &entry : values.entries())
                if (!row.has(entry.first))
                  row.set(entry.first, entry.second);
              expandInto(out, tmpl.slice(x + 1, close), row, noRows, conditional);
            }
            pos = close + 2;
          }
        } else {
          appendPadded(out, *value, width);
          pos = x + 1;
        }
        break;
      }
      bool digit = std::isdigit(static_cast<unsigned char>(c));
      bool negative = c == '-' && x + 1 < n && std::isdigit(static_cast<unsigned char>(tmpl[x + 1]));
      if (digit || negative) {
        size_t end = x + (negative ? 1 : 0);
        long long number = 0;
        while (end < n && std::isdigit(static_cast<unsigned char>(tmpl[end]))) {
          // Further digits are skipped once the number reaches 2^40, which keeps it from
          // overflowing; appendPadded caps it anyway.
          if (number < (1LL << 40))
            number = number * 10 + (tmpl[end] - '0');
          ++end;
        }
        if (end >= n) {
          stop = true;
          break;
        }
        width = negative ? -number : number;
        // Back to the lookup with the width known: "%-12n" arrives at 'n' with -12.
        x = end;
        continue;
      }
      // No value and no width: the '%' prints and the scan resumes at this character, which may
      // itself begin an escape.
      out += '%';
      pos = x;
      break;
    }
    if (stop)
      break;
  }
}

} // namespace

std::string expandFormatTemplate(llvm::StringRef tmpl, FormatValues &values,
                                 const std::vector<FormatValues> &rows, int conditional) {
  size_t valueBytes = 0;
  for (const auto &entry : values.entries())
    valueBytes += entry.second.size();
  std::string out;
  // Only a first guess at the size; padding and repeated rows can make the result longer.
  out.reserve(tmpl.size() + valueBytes + 8);
  expandInto(out, tmpl, values, rows, conditional);
  return out;
}

std::string escapeControlCharacters(llvm::StringRef text) {
  std::string out;
  out.reserve(text.size() + 8);
  for (char c : text) {
    switch (c) {
    case '\a': out += "\\a"; break;
    case '\b': out += "\\b"; break;
    case '\t': out += "\\t"; break;
    case '\n': out += "\\n"; break;
    case '\f': out += "\\f"; break;
    case '\\': out += "\\\\"; break;
    // The tab marker also lands here and stays as it is, since it is not character 9.
    default: out += c; break;
    }
  }
  return out;
}

} // namespace tarvex
