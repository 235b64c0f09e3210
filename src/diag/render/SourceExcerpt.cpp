/*
 * Prints a source line together with a line of marks that point into it. The line's text and its
 * column map come from the kept line or are read and kept there; ranges are then underlined, the
 * indicator is laid over them, and a line that is too wide is cut around its marks. Source
 * positions are byte offsets while marks are placed in display columns, so each position passes
 * through the column map on its way to the indicator line. The map describes the unchanged line,
 * which is why steps that shift the text come after those that look positions up.
 */
#include "diag/render/SourceExcerpt.h"
#include "diag/render/KeptLine.h"

#include "diag/render/TextServices.h"
#include "core/InternalError.h"
#include "core/ServedSources.h"
#include "core/WordScan.h"

#include "clang/Basic/SourceManager.h"
#include "clang/Lex/Lexer.h"
#include "llvm/Support/ConvertUTF.h"
#include "llvm/Support/Locale.h"

#include <algorithm>
#include <cstring>

namespace tarvex {

namespace {

// A location in a later column gets no excerpt at all.
constexpr unsigned kMaxExcerptColumn = 4096;
constexpr size_t kMaxExcerptLine = 4096;

bool isBlankOrTab(char c) { return c == ' ' || c == '\t'; }
bool isExcerptSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// A tab ends on a multiple of the tab stop, so the distance from the previous tab serves as well
// as the distance from the line's start once it is taken modulo the tab stop.
size_t bytesSincePreviousTabOrLineBegin(llvm::StringRef line, size_t i) {
  size_t n = 0;
  while (i > 0 && line[i - 1] != '\t') {
    --i;
    ++n;
  }
  return n;
}

int displayWidth(llvm::StringRef text) {
  // The width is negative for text that cannot be printed or is not valid UTF-8; its bytes are
  // counted instead.
  int w = llvm::sys::locale::columnWidth(text);
  return w < 0 ? int(text.size()) : w;
}

void appendHex(llvm::SmallString<16> &out, uint32_t value, unsigned minDigits) {
  // Eight digits hold any 32-bit value. They are produced lowest first and written out backwards:
  // 7 with at least 4 digits gives "0007".
  char digits[9];
  unsigned n = 0;
  do {
    digits[n++] = "0123456789ABCDEF"[value & 0xF];
    value >>= 4;
  } while (value != 0);
  while (n < minDigits)
    digits[n++] = '0';
  while (n > 0)
    out.push_back(digits[--n]);
}

} // namespace

// Each call moves `i` on by at least one byte, which is what ends the loops that walk a line with
// it.
llvm::SmallString<16> printableTextAt(llvm::StringRef line, size_t &i, unsigned tabStop, bool &printable) {
  TRVX_CHECK(tabStop >= 1 && tabStop <= 100);
  TRVX_CHECK(i < line.size());
  llvm::SmallString<16> out;
  if (line[i] == '\t') {
    size_t col = bytesSincePreviousTabOrLineBegin(line, i);
    // With a tab stop of 8, a tab at byte 3 gives 5 blanks and one at byte 8 gives 8: a tab is
    // never empty.
    out.append(tabStop - unsigned(col % tabStop), ' ');
    ++i;
    printable = true;
    return out;
  }
  unsigned char lead = static_cast<unsigned char>(line[i]);
  unsigned length = llvm::getNumBytesForUTF8(lead);
  // A sequence that the line's end cuts off must not be read; it is shown byte by byte below, as
  // an illegal one is.
  if (i + length <= line.size()) {
    const llvm::UTF8 *begin = reinterpret_cast<const llvm::UTF8 *>(line.data() + i);
    const llvm::UTF8 *cursor = begin;
    llvm::UTF32 codePoint = 0;
    llvm::UTF32 *target = &codePoint;
    if (llvm::isLegalUTF8Sequence(begin, begin + length) &&
        llvm::ConvertUTF8toUTF32(&cursor, begin + length, &target, target + 1,
                                 llvm::strictConversion) == llvm::conversionOK) {
      if (llvm::sys::locale::isPrint(int(codePoint))) {
        out.append(line.substr(i, length));
        printable = true;
      } else {
        // The control character 0x07 becomes "<U+0007>".
        out.append("<U+");
        appendHex(out, codePoint, 4);
        out.push_back('>');
        printable = false;
      }
      i += length;
      return out;
    }
  }
  // Only the lead byte is consumed, so a legal character right after a bad byte is still
  // recognised: 0xFF followed by "a" gives "<FF>" and then "a".
  out.push_back('<');
  appendHex(out, lead, 2);
  out.push_back('>');
  printable = false;
  ++i;
  return out;
}

namespace {

/// Whether every byte of `text` is a printable ASCII character (0x20 to 0x7E), looked at
/// eight bytes at a time.
bool allPrintableAscii(llvm::StringRef text) {
  const char *p = text.data(), *end = p + text.size();
  for (; end - p >= 8; p += 8) {
    uint64_t word;
    std::memcpy(&word, p, 8);
    if (!isPrintableAsciiWord(word))
      return false;
  }
  for (; p != end; ++p)
    if (unsigned char c = static_cast<unsigned char>(*p); c < 0x20 || c >= 0x7F)
      return false;
  return true;
}

} // namespace

// In the tables -1 marks a byte inside a character, or a column that a character covers after its
// first. For "a", a tab and "b" with a tab stop of 4, the bytes map to columns 0, 1, 4 and the
// line's end to 5; the columns map to bytes 0, 1, -1, -1, 2 and the end to 3.
ColumnMap::ColumnMap(llvm::StringRef line, unsigned tabStop) : bytes_(line.size()) {
  identity_ = allPrintableAscii(line);
  if (identity_)
    return;
  byteToColumn_.assign(line.size() + 1, -1);
  int column = 0;
  size_t i = 0;
  while (i < line.size()) {
    byteToColumn_[i] = column;
    // A printable ASCII character is one byte wide and one column wide.
    if (unsigned char c = static_cast<unsigned char>(line[i]); c >= 0x20 && c < 0x7F) {
      columnToByte_.push_back(int(i));
      ++column;
      ++i;
      continue;
    }
    size_t start = i;
    bool printable;
    auto text = printableTextAt(line, i, tabStop, printable);
    int width = displayWidth(text);
    for (int c = 0; c < width; ++c)
      columnToByte_.push_back(c == 0 ? int(start) : -1);
    column += width;
  }
  // Both tables get an entry for the line's end, so that a position just past the last character
  // can be looked up; columns() reads its count from it.
  byteToColumn_[line.size()] = column;
  columnToByte_.push_back(int(line.size()));
  TRVX_CHECK(byteToColumn_.size() == line.size() + 1 && columnToByte_.size() == size_t(column) + 1);
  TRVX_CHECK(byteToColumn_.back() == column && columnToByte_.back() == int(line.size()));
}

int ColumnMap::containingColumn(size_t byte) const {
  byte = std::min(byte, bytes());
  if (identity_)
    return int(byte);
  // Byte 0 begins a character and so has a column, which means that the walk back ends on a valid
  // entry.
  while (byte > 0 && byteToColumn_[byte] == -1)
    --byte;
  return byteToColumn_[byte];
}

// Goes from the start of one character to the start of the next, or to the line's end, where it
// stays.
size_t ColumnMap::startOfNextColumn(size_t byte) const {
  if (byte >= bytes())
    return bytes();
  if (identity_)
    return byte + 1;
  ++byte;
  while (byte < bytes() && byteToColumn_[byte] == -1)
    ++byte;
  return byte;
}

size_t ColumnMap::startOfPreviousColumn(size_t byte) const {
  if (byte == 0)
    return 0;
  if (identity_)
    return byte - 1;
  --byte;
  while (byte > 0 && byteToColumn_[byte] == -1)
    --byte;
  return byte;
}

namespace {

/// The excerpt's line: its file, number, and the offsets [lineStart, lineStart + length] of
/// its text, which holds no line end.
struct LinePosition {
  clang::FileID file;
  unsigned line;
  size_t lineStart = 0, length = 0;

  /// Whether a place of `file` lies on the text: its line is then this one and its column
  /// counts from the line's start, as the source manager counts them.
  bool holds(clang::FileID placeFile, unsigned offset) const {
    // The end is included: a location just behind the last character still belongs to this line.
    return placeFile == file && offset >= lineStart && offset <= lineStart + length;
  }
};

/// The length of the token at `loc`, measured once per location.
unsigned tokenLength(clang::SourceLocation loc, const clang::SourceManager &sm, const clang::LangOptions &langOpts,
                     KeptLine &kept) {
  return kept.tokenLength(loc, sm, langOpts, [&] { return clang::Lexer::MeasureTokenLength(loc, sm, langOpts); });
}

/// Underlines the part of `range` that lies on this line.
void underlineRange(const clang::CharSourceRange &range, const LinePosition &here, llvm::StringRef sourceLine,
                    const ColumnMap &map, std::string &caretLine, const clang::SourceManager &sm,
                    const clang::LangOptions &langOpts, char fill, KeptLine &kept) {
  clang::SourceLocation b = range.getBegin(), e = range.getEnd();
  if (b.isInvalid() || e.isInvalid())
    return;
  // Ends at file locations (most: the ranges are mapped out of macro expansions) are
  // placed by the kept line when they lie on it.
  auto [bFile, bOffset] = b.isFileID() ? kept.decomposed(sm, b) : sm.getDecomposedExpansionLoc(b);
  auto [eFile, eOffset] = e.isFileID() ? kept.decomposed(sm, e) : sm.getDecomposedExpansionLoc(e);
  // A range with either end in another file is not underlined, even if part of it crosses this
  // line.
  if (bFile != here.file || eFile != here.file)
    return;
  // Ends on the excerpt's line are placed on it without asking the source manager.
  const bool beginHere = here.holds(bFile, bOffset), endHere = here.holds(eFile, eOffset);
  unsigned beginLine = beginHere ? here.line : kept.lineNumber(sm, bFile, bOffset);
  unsigned endLine = endHere ? here.line : kept.lineNumber(sm, eFile, eOffset);
  if (beginLine > here.line || endLine < here.line)
    return;
  // A range that began on an earlier line covers this one from its first byte, and one that ends
  // on a later line covers it to its end.
  size_t start = 0;
  if (beginLine == here.line) {
    unsigned col = beginHere ? unsigned(bOffset - here.lineStart + 1) : sm.getColumnNumber(bFile, bOffset);
    start = col ? col - 1 : 0;
  }
  size_t end = sourceLine.size();
  if (endLine == here.line) {
    unsigned col = endHere ? unsigned(eOffset - here.lineStart + 1) : sm.getColumnNumber(eFile, eOffset);
    if (col == 0) {
      end = caretLine.size();
    } else {
      // Columns count from 1. The end of a token range is the start of its last token, so that
      // token's length is added: for "foo + bar" the end column 7 gives 6, plus 3 is 9, and bytes
      // 0 to 8 are underlined. A character range already ends behind its last character.
      end = col - 1;
      if (range.isTokenRange())
        end += tokenLength(sm.getExpansionLoc(e), sm, langOpts, kept);
    }
  }
  if (range.isTokenRange()) {
    // Token ranges lose the blanks at both ends, so that a range over several lines does not
    // underline the indentation.
    while (start < sourceLine.size() && isBlankOrTab(sourceLine[start]))
      start = map.startOfNextColumn(start);
    // The last token may run on past this line, as a raw string can; the end has to be brought
    // back before it is used as an index.
    end = std::min(end, sourceLine.size());
    while (end > 0 && isBlankOrTab(sourceLine[end - 1]))
      end = map.startOfPreviousColumn(end);
    // Nothing but blanks of this range on the line: nothing to underline.
    if (start >= end)
      return;
  }
  size_t startCol = size_t(map.containingColumn(start));
  // An end beyond the text counts one column for each byte past it, since the map stops at the
  // line's end.
  size_t endCol = end > map.bytes() ? size_t(map.columns()) + (end - map.bytes()) : size_t(map.containingColumn(end));
  if (caretLine.size() < endCol)
    caretLine.resize(endCol, ' ');
  if (startCol < endCol)
    std::fill(caretLine.begin() + std::ptrdiff_t(startCol), caretLine.begin() + std::ptrdiff_t(endCol), fill);
}

std::string expandTabs(std::string line, unsigned tabStop) {
  for (size_t i = line.size(); i-- > 0;) {
    if (line[i] != '\t')
      continue;
    size_t col = i;  // the line holds single-column characters up to here
    size_t blanks = tabStop - col % tabStop;
    line.replace(i, 1, blanks, ' ');
  }
  return line;
}

std::string buildFixItLine(llvm::ArrayRef<clang::FixItHint> hints, const LinePosition &here, const ColumnMap &map,
                           const clang::SourceManager &sm, unsigned tabStop) {
  std::string line;
  size_t previousEnd = 0;
  bool any = false;
  for (const clang::FixItHint &hint : hints) {
    // A hint that only removes text has nothing to show on this line.
    if (hint.CodeToInsert.empty())
      continue;
    auto [file, offset] = sm.getDecomposedExpansionLoc(hint.RemoveRange.getBegin());
    // One hint on another line, or with a line break in its text, drops the whole fix-it line and
    // not just that hint.
    if (file != here.file || sm.getLineNumber(file, offset) != here.line ||
        hint.CodeToInsert.find_first_of("\n\r") != std::string::npos)
      return std::string();
    size_t byte = sm.getColumnNumber(file, offset) - 1;
    TRVX_CHECK(byte <= map.bytes());
    size_t hintCol = size_t(map.containingColumn(byte));
    // A hint that would begin inside the previous one moves to the right, with one blank between:
    // after an end at column 10, a hint for column 7 goes to 11.
    if (any && hintCol < previousEnd)
      hintCol = previousEnd + 1;
    size_t last = hintCol + hint.CodeToInsert.size();
    if (line.size() < last)
      line.resize(last, ' ');
    line.replace(hintCol, hint.CodeToInsert.size(), hint.CodeToInsert);
    previousEnd = hintCol + size_t(displayWidth(hint.CodeToInsert));
    any = true;
  }
  return expandTabs(std::move(line), tabStop);
}

/// The length of `s` without the blanks at its end, looked at eight characters at a time:
/// the indicator line is blank from the last mark to the end of the source line.
size_t withoutTrailingBlanks(llvm::StringRef s) {
  size_t n = s.size();
  constexpr uint64_t kAllBytes = 0x8080808080808080ULL;
  while (n >= 8) {
    uint64_t word;
    std::memcpy(&word, s.data() + n - 8, 8);
    // A word with any other character in it stops the loop, which leaves at most seven blanks for
    // the loop below.
    if (bytesEqualTo(word, ' ') != kAllBytes)
      break;
    n -= 8;
  }
  while (n > 0 && s[n - 1] == ' ')
    --n;
  return n;
}

// Gives the size of the string when it holds nothing but blanks.
size_t firstNonBlank(llvm::StringRef s) {
  size_t i = 0;
  while (i < s.size() && isExcerptSpace(s[i]))
    ++i;
  return i;
}
size_t afterLastNonBlank(llvm::StringRef s, size_t from) {
  size_t e = s.size();
  while (e > from && isExcerptSpace(s[e - 1]))
    --e;
  return e;
}

/// Keeps the interesting part of a line that is wider than `limit` columns.
void cutLongLine(std::string &sourceLine, std::string &caretLine, std::string &fixItLine, const ColumnMap &map,
                 unsigned limit) {
  for (char c : caretLine)
    if (c < ' ' || c > '~')
      return;  // an indicator with escape sequences: the line is shown whole
  // The part to keep runs from the first mark to the last, in columns, and is widened to take in
  // the fix-it texts.
  size_t caretStart = firstNonBlank(caretLine);
  size_t caretEnd = afterLastNonBlank(caretLine, caretStart);
  if (!fixItLine.empty()) {
    caretStart = std::min(caretStart, firstNonBlank(fixItLine));
    caretEnd = std::max(caretEnd, afterLastNonBlank(fixItLine, 0));
  }
  size_t columns = size_t(map.columns());
  // A column inside a wide character or a tab has no byte of its own, so the end moves on to the
  // next character's start.
  while (caretEnd < columns && map.columnToByte(caretEnd) == -1)
    ++caretEnd;
  size_t sourceStart = size_t(map.columnToByte(std::min(caretStart, columns)));
  size_t sourceEnd = size_t(map.columnToByte(std::min(caretEnd, columns)));
  // The columns of the marks that lie beyond the source text. On a line of 40 columns with marks
  // from 38 to 45, 7 columns are marked but only 2 have text, so 5 are outside.
  size_t outside = (caretEnd - caretStart) - size_t(map.byteToColumn(sourceEnd) - map.byteToColumn(sourceStart));
  size_t target = limit;
  // Room for the "  ..." in front (5 columns) and the "..." behind (3). A limit of 80 with nothing
  // outside leaves 72; a limit too small for this is used as it is.
  if (target > 8 + outside)
    target -= 8 + outside;
  const size_t lineBytes = map.bytes();
  // Each round tries to widen the window once on either side and keeps a step only if the result
  // fits the target. It ends when neither side could move.
  while (sourceStart > 0 || sourceEnd < lineBytes) {
    bool grew = false;
    if (sourceStart > 0) {
      size_t candidate = map.startOfPreviousColumn(sourceStart);
      while (candidate > 0 && isExcerptSpace(sourceLine[candidate]))
        candidate = map.startOfPreviousColumn(candidate);
      // The left edge goes back to the start of a word, so that widening does not leave half a
      // word there.
      while (candidate > 0) {
        size_t previous = map.startOfPreviousColumn(candidate);
        if (isExcerptSpace(sourceLine[previous]))
          break;
        candidate = previous;
      }
      if (size_t(map.byteToColumn(sourceEnd) - map.byteToColumn(candidate)) <= target) {
        sourceStart = candidate;
        grew = true;
      }
    }
    if (sourceEnd < lineBytes) {
      size_t candidate = map.startOfNextColumn(sourceEnd);
      for (int pass = 0; pass < 2; ++pass)
        while (candidate < lineBytes && isExcerptSpace(sourceLine[candidate]))
          candidate = map.startOfNextColumn(candidate);
      if (size_t(map.byteToColumn(candidate) - map.byteToColumn(sourceStart)) <= target) {
        sourceEnd = candidate;
        grew = true;
      }
    }
    if (!grew)
      break;
  }
  caretStart = size_t(map.byteToColumn(sourceStart));
  caretEnd = size_t(map.byteToColumn(sourceEnd)) + outside;
  // Three columns or fewer are left in place, as "..." would take as much room as it saves.
  if (columns - size_t(map.byteToColumn(sourceEnd)) > 3)
    sourceLine.replace(sourceEnd, std::string::npos, "...");
  // The front is cut after the end, because `sourceEnd` is a byte of the uncut line. Both lines
  // lose the same columns and get five back, which keeps the marks in place: with a start of 20,
  // what stood in column 30 stands in column 15 on both. A start of 5 or less would gain nothing.
  if (caretEnd > limit && caretStart > 5) {
    sourceLine.replace(0, sourceStart, "  ...");
    caretLine.replace(0, std::min(caretStart, caretLine.size()), "     ");
    if (!fixItLine.empty())
      fixItLine.replace(0, std::min(caretStart, fixItLine.size()), "     ");
  }
}

std::string markup(std::string text, const ExcerptSettings &settings) {
  if (!settings.escapeMarkup)
    return text;
  // Escaped before the tags are added, or the tags themselves would be escaped. HTML mode has no
  // effect unless markup is escaped.
  text = escapeHtml(text, settings.htmlMode);
  if (settings.htmlMode)
    text = "<tt>" + text + "</tt><br>";
  return text;
}

} // namespace

void writeSourceLine(llvm::raw_ostream &os, llvm::StringRef text, const ExcerptSettings &settings) {
  if (text.empty())
    return;
  if (!settings.printableSourceText) {
    if (settings.escapeMarkup)
      os << markup(std::string(text), settings) << '\n';
    else
      os << text << '\n';
    return;
  }
  // Rebuilt from the printable texts of its characters; runs of characters that are not
  // printable are shown in reverse video when colours are on.
  struct Run {
    std::string text;
    bool printable;
  };
  llvm::SmallVector<Run, 4> runs;
  for (size_t i = 0; i < text.size();) {
    bool printable;
    auto piece = printableTextAt(text, i, settings.tabStop, printable);
    // Neighbouring characters of the same kind share a run, so the colours change only where the
    // kind does.
    if (runs.empty() || runs.back().printable != printable)
      runs.push_back({std::string(), printable});
    runs.back().text.append(piece.begin(), piece.end());
  }
  // HTML output also takes this way: the tags then enclose the line once and not each run.
  if (!settings.showColors || settings.htmlMode) {
    std::string whole;
    for (const Run &r : runs)
      whole += r.text;
    os << markup(std::move(whole), settings) << '\n';
    return;
  }
  for (const Run &r : runs) {
    if (!r.printable)
      os.reverseColor();
    os << (settings.escapeMarkup ? escapeHtml(r.text, false) : r.text);
    if (!r.printable)
      os.resetColor();
  }
  os << '\n';
}

void emitSourceExcerpt(llvm::raw_ostream &os, clang::FullSourceLoc loc, llvm::ArrayRef<clang::CharSourceRange> ranges,
                       llvm::ArrayRef<clang::FixItHint> fixIts, const clang::LangOptions &langOpts,
                       const ExcerptSettings &settings, KeptLine &last, unsigned column) {
  TRVX_CHECK(loc.isValid() && loc.hasManager() && loc.isFileID());
  const clang::SourceManager &sm = loc.getManager();
  auto [file, offset] = last.decomposed(sm, loc);
  bool invalid = false;
  unsigned colNo = column ? column : sm.getColumnNumber(file, offset, &invalid);
  // A column larger than the offset allows would make the line start wrap below zero: offset 3
  // with column 5 has no line start. Such a location gets no excerpt, like one without a valid
  // column.
  if (invalid || colNo == 0 || colNo > kMaxExcerptColumn || offset + 1 < colNo)
    return;
  // Offset 120 in column 21 puts the line's start at 100.
  size_t lineStart = offset - (colNo - 1);
  size_t from = std::max(lineStart, size_t(offset));
  const KeptLine::Text *kept = last.textAt(sm, file, lineStart, from, settings.tabStop);
  if (!kept) {
    // The file's own text, not the one served to the front end (same length and lines).
    llvm::StringRef buffer = last.bufferData(sm, file, &invalid);
    if (invalid)
      return;
    unsigned lineNo = last.lineNumber(sm, file, offset, &invalid);
    if (invalid)
      return;
    if (!originalSourceLine(buffer, lineStart, offset, kMaxExcerptLine, last.textRoom()))
      return;
    kept = &last.keepText(sm, file, lineStart, from, lineNo, settings.tabStop);
  }
  llvm::StringRef line = kept->text;
  // The line is shown as it was read, or copied where the excerpt changes it (an indicator
  // in it, a cut, a margin).
  std::string &sourceLine = last.sourceLine;
  bool lineCopied = false;
  auto changedLine = [&]() -> std::string & {
    // The copy is made once; a second one would undo changes already made, such as an inserted
    // indicator.
    if (!lineCopied)
      sourceLine.assign(line.data(), line.size());
    lineCopied = true;
    return sourceLine;
  };
  std::string &caretLine = last.caretLine;
  caretLine.assign(line.size(), ' ');
  const ColumnMap &map = *kept->map;
  LinePosition here{file, kept->lineNo, lineStart, line.size()};

  // Ranges come before the indicator, which then replaces the fill character where the two meet.
  for (const clang::CharSourceRange &range : ranges)
    underlineRange(range, here, line, map, caretLine, sm, langOpts, settings.fillCharacter, last);

  size_t indicatorByte = colNo - 1;
  const std::string &indicator = settings.indicator;
  // At height 2 there is no line of marks, so the indicator goes into the text in front of its
  // character: "a = b;" with column 5 becomes "a = ^b;".
  if (settings.height == 2 && indicatorByte <= line.size())
    changedLine().insert(indicatorByte, indicator);
  size_t col = size_t(map.containingColumn(indicatorByte));
  // A location behind the text is still given its own column, one for each byte past the end.
  if (indicatorByte > map.bytes())
    col += indicatorByte - map.bytes();
  if (caretLine.size() < col + indicator.size())
    caretLine.resize(col + indicator.size(), ' ');
  // Makes room for the part of the indicator that takes no column on display. With 9 characters of
  // which 8 are escapes, 8 blanks go in and 9 characters are replaced, so just one column of marks
  // is overwritten and the rest still line up.
  if (settings.indicatorEscapeWidth != 0)
    caretLine.insert(col, settings.indicatorEscapeWidth, ' ');
  // The usual indicator is one character, put in its place.
  if (indicator.size() == 1)
    caretLine[col] = indicator[0];
  else
    caretLine.replace(col, indicator.size(), indicator);

  std::string fixItLine;
  if (!fixIts.empty() && settings.showFixits)
    fixItLine = buildFixItLine(fixIts, here, map, sm, settings.tabStop);

  // The indicator of height 2 sits inside the source line: its bytes no longer match the
  // column map, so such a line is shown whole.
  if (settings.messageLength != 0 && settings.height != 2 &&
      std::max({size_t(map.columns()), caretLine.size(), fixItLine.size()}) > settings.messageLength)
    cutLongLine(changedLine(), caretLine, fixItLine, map, settings.messageLength);

  // The margin goes on both lines, to keep them aligned, and only after the cut, whose byte
  // offsets it would shift.
  if (settings.showSourceRanges) {
    changedLine().insert(0, 1, ' ');
    caretLine.insert(0, 1, ' ');
  }
  // Blanks are removed before the markup is added, since closing tags behind them would hide them
  // from this step.
  caretLine.resize(withoutTrailingBlanks(caretLine));
  if (settings.escapeMarkup)
    caretLine = markup(std::move(caretLine), settings);

  // Without a copy, `sourceLine` may still hold the text of an earlier message, so the kept line
  // is shown instead.
  const llvm::StringRef shownLine = lineCopied ? llvm::StringRef(sourceLine) : line;
  // Height 1 writes nothing here, height 2 the source line alone, and 3 or more both lines, in the
  // order that `indicatorAbove` selects.
  if (settings.height >= 2 && !settings.indicatorAbove)
    writeSourceLine(os, shownLine, settings);
  if (settings.height >= 3)
    os << caretLine << '\n';
  if (settings.height >= 2 && settings.indicatorAbove)
    writeSourceLine(os, shownLine, settings);
}

} // namespace tarvex
