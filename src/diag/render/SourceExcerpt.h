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

class KeptLine;

/// Writes the excerpt of `loc`, a file location with its source manager. Ranges must be
/// file ranges (already mapped out of macro expansions). `last` is the line the previous
/// message of the same caller stood on, read where it is this one and replaced where not.
/// `column`, when not 0, is the location's column as the source manager gave it just
/// before (with its line number), so that it is not asked again.
void emitSourceExcerpt(llvm::raw_ostream &os, clang::FullSourceLoc loc,
                       llvm::ArrayRef<clang::CharSourceRange> ranges,
                       llvm::ArrayRef<clang::FixItHint> fixIts, const clang::LangOptions &langOpts,
                       const ExcerptSettings &settings, KeptLine &last, unsigned column = 0);

/// Writes one source line (nothing for an empty text).
void writeSourceLine(llvm::raw_ostream &os, llvm::StringRef text, const ExcerptSettings &settings);

} // namespace tarvex
