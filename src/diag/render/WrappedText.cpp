#include "diag/render/WrappedText.h"

#include "diag/render/FormatTemplate.h"
#include "diag/render/TextServices.h"

#include "llvm/ADT/SmallVector.h"

namespace tarvex {

namespace {

bool isWrapSpace(char c) {
  return c == ' ' || c == '\t' || c == '\f' || c == '\v' || c == '\n' || c == '\r';
}

char closerOf(char c) {
  switch (c) {
  case '"': return '"';
  case '\'': return '\'';
  case '`': return '\'';
  case '(': return ')';
  case '[': return ']';
  case '{': return '}';
  default: return 0;
  }
}

size_t nextSpaceOrEnd(llvm::StringRef text, size_t from, size_t firstLen) {
  while (from < firstLen && !isWrapSpace(text[from]))
    ++from;
  return from;
}

/// Writes text, dropping DEL characters and toggling the highlight at each. A stream that
/// cannot show colours (a pipe, a file, captured text) gets no colour codes.
class HighlightWriter {
public:
  explicit HighlightWriter(llvm::raw_ostream &os) : os_(os), colours_(os.has_colors()) {}
  ~HighlightWriter() {
    // An unbalanced toggle must not leave the terminal highlighted.
    if (on_ && colours_)
      os_.resetColor();
  }
  void write(llvm::StringRef s) {
    while (!s.empty()) {
      size_t del = s.find(kHighlightToggle);
      os_ << s.substr(0, del);
      if (del == llvm::StringRef::npos)
        return;
      on_ = !on_;
      if (colours_ && on_)
        os_.changeColor(llvm::raw_ostream::CYAN, /*Bold=*/true);
      else if (colours_)
        os_.resetColor();
      s = s.drop_front(del + 1);
    }
  }
  void blanks(uint64_t n) { os_.indent(unsigned(n)); }

private:
  llvm::raw_ostream &os_;
  bool colours_;
  bool on_ = false;
};

} // namespace

size_t wrapUnitEnd(llvm::StringRef text, size_t start, size_t firstLen, uint64_t column, uint64_t width) {
  size_t end = start + 1;
  if (end >= text.size())
    return text.size();
  char closer = closerOf(text[start]);
  if (!closer)
    return std::max(end, nextSpaceOrEnd(text, end, firstLen));
  llvm::SmallVector<char, 8> expected{closer};
  size_t i = end;
  for (; !expected.empty() && i < firstLen; ++i) {
    char c = text[i];
    if (c == expected.back())
      expected.pop_back();
    else if (char nested = closerOf(c))
      expected.push_back(nested);
  }
  size_t unitEnd = std::max(i, nextSpaceOrEnd(text, i, firstLen));
  uint64_t length = unitEnd - start;
  // A long group that does not fit ends after its opening character. Without a width
  // nothing wraps, and a unit never reaches past the first line.
  if (width != 0 && length >= width / 3 && column + length > width && start + 1 < firstLen)
    return wrapUnitEnd(text, start + 1, firstLen, column + 1, width);
  return unitEnd;
}

bool writeWrappedText(llvm::raw_ostream &os, llvm::StringRef input, const WrapSettings &settings) {
  // Text without tab markers for a stream without HTML breaks is written as it stands.
  const bool html = settings.htmlBreaks && settings.htmlMode;
  const bool expand = html || input.contains(kTabMarker);
  std::string text;
  if (expand)
    text = expandTabMarkers(input, settings.tabWidth);
  if (html) {
    std::string withBreaks;
    withBreaks.reserve(text.size() + 16);
    for (char c : text) {
      if (c == '\n')
        withBreaks += "<br>";
      withBreaks += c;
    }
    text = std::move(withBreaks);
  }
  llvm::StringRef t = expand ? llvm::StringRef(text) : input;
  HighlightWriter out(os);
  if (settings.width == 0 && settings.lead == 0) {
    // Nothing wraps and nothing goes in front of the first word: the text as it stands.
    out.write(t);
    return false;
  }
  size_t firstLen = std::min(t.find('\n'), t.size());
  if (settings.width == 0 || settings.lead + firstLen <= settings.width) {
    // The first line fits: it is written as it stands, the lead in front of its first word.
    size_t first = 0;
    while (first < firstLen && isWrapSpace(t[first]))
      ++first;
    out.write(t.take_front(first));
    if (first < firstLen && settings.lead != 0)
      out.blanks(settings.lead);
    out.write(t.drop_front(first));
    return false;
  }
  uint64_t column = 0;
  uint64_t pending = settings.lead;
  bool wrapped = false;
  // A unit that starts its line is never moved: that would only leave an empty line.
  bool lineHasText = false;
  size_t pos = 0;
  while (pos < firstLen) {
    if (isWrapSpace(t[pos])) {
      out.write(t.substr(pos, 1));
      ++column;
      ++pos;
      continue;
    }
    size_t end = wrapUnitEnd(t, pos, firstLen, column + pending, settings.width);
    llvm::StringRef unit = t.slice(pos, end);
    column += pending + unit.size();
    if (settings.width == 0 || column <= settings.width || !lineHasText) {
      out.blanks(pending);
    } else {
      if (settings.htmlBreaks && settings.htmlMode)
        out.write("<br>");
      out.write("\n");
      out.blanks(settings.indent + pending);
      column = settings.indent + pending + unit.size();
      wrapped = true;
    }
    out.write(unit);
    lineHasText = true;
    pending = 0;
    pos = end;
  }
  out.write(t.substr(firstLen));
  return wrapped;
}

} // namespace tarvex
