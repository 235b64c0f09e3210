// The source excerpt under (or over) a message line: the source line of the message's
// location and a line with the position indicator and underlined ranges.
#pragma once
#include "clang/Basic/Diagnostic.h"
#include "clang/Basic/LangOptions.h"
#include "clang/Basic/SourceLocation.h"
#include "llvm/ADT/DenseMap.h"
#include "llvm/ADT/SmallString.h"
#include "llvm/ADT/SmallVector.h"
#include "llvm/Support/raw_ostream.h"

#include <optional>
#include <string>

namespace tarvex {

/// Display text of the character at `i` of `line` (advanced past it): tabs as blanks,
/// printable characters as themselves, others as "<U+XXXX>" or "<XX>". `printable` tells
/// which.
llvm::SmallString<16> printableTextAt(llvm::StringRef line, size_t &i, unsigned tabStop, bool &printable);

/// Display columns of the bytes of one source line, and the bytes of its columns. A line
/// of printable ASCII characters only (most lines) has each byte in its own column: its
/// map is the identity and holds no tables.
class ColumnMap {
public:
  ColumnMap(llvm::StringRef line, unsigned tabStop);
  int byteToColumn(size_t byte) const { return identity_ ? int(byte) : byteToColumn_[byte]; }
  int columnToByte(size_t column) const { return identity_ ? int(column) : columnToByte_[column]; }
  int columns() const { return identity_ ? int(bytes_) : byteToColumn_.back(); }
  size_t bytes() const { return bytes_; }
  /// The column of the character that holds `byte` (clamped to the line's end).
  int containingColumn(size_t byte) const;
  size_t startOfNextColumn(size_t byte) const;
  size_t startOfPreviousColumn(size_t byte) const;

private:
  size_t bytes_ = 0;
  bool identity_ = false;
  llvm::SmallVector<int, 200> byteToColumn_;
  llvm::SmallVector<int, 200> columnToByte_;
};

struct ExcerptSettings {
  unsigned height = 3;
  bool indicatorAbove = false;
  char fillCharacter = '~';
  std::string indicator = "^";
  unsigned indicatorEscapeWidth = 0;
  bool escapeMarkup = false;
  bool htmlMode = false;
  bool printableSourceText = false;
  unsigned tabStop = 8;
  unsigned messageLength = 0;
  bool showFixits = true;
  bool showSourceRanges = false;
  bool showColors = false;
};

/// The source line the last excerpt showed, with its number and column map: the messages
/// of one line (several at a time at high warning levels) read and measure it once. It
/// serves the files of one source manager.
struct ExcerptLine {
  const clang::SourceManager *sourceManager = nullptr;
  clang::FileID file;
  size_t lineStart = 0;
  /// The text holds for the locations from `from` to the line's end: the line ends at the
  /// first line end from the location on.
  size_t from = 0;
  unsigned lineNo = 0;
  unsigned tabStop = 0;
  std::string text;
  std::optional<ColumnMap> map;
  /// The source and indicator lines of the last excerpt, built anew by each one: kept for
  /// the room they hold.
  std::string sourceLine, caretLine;
  /// The lengths of the tokens underlined ranges ended at, by location, as the lexer
  /// measured them in the files of one source manager under one set of language options.
  const clang::SourceManager *tokenLengthsOf = nullptr;
  const clang::LangOptions *tokenLengthsUnder = nullptr;
  llvm::DenseMap<unsigned, unsigned> tokenLengths;
};

/// Writes the excerpt of `loc`, a file location with its source manager. Ranges must be
/// file ranges (already mapped out of macro expansions). `last` is the line the previous
/// excerpt of the same caller showed, read when it is this one and replaced when not.
/// `column`, when not 0, is the location's column as the source manager gave it just
/// before (with its line number), so that it is not asked again.
void emitSourceExcerpt(llvm::raw_ostream &os, clang::FullSourceLoc loc,
                       llvm::ArrayRef<clang::CharSourceRange> ranges,
                       llvm::ArrayRef<clang::FixItHint> fixIts, const clang::LangOptions &langOpts,
                       const ExcerptSettings &settings, ExcerptLine &last, unsigned column = 0);

/// Writes one source line (nothing for an empty text).
void writeSourceLine(llvm::raw_ostream &os, llvm::StringRef text, const ExcerptSettings &settings);

} // namespace tarvex
