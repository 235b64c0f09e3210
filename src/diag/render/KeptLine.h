// The line the last message of one stream (the messages, or the notes attached to them)
// stood on, kept for the next message of the stream: at high warning levels most messages
// stand on the line of the one before. One record holds what was read of the line: its
// presumed location (file name, line, column) without the source manager's line search,
// where its locations lie in their file, and the text the source excerpt showed with its
// column map, read and measured once.
#pragma once
#include "diag/render/SourceExcerpt.h"

#include "clang/Basic/LangOptions.h"
#include "clang/Basic/SourceLocation.h"
#include "clang/Basic/SourceManager.h"
#include "llvm/ADT/DenseMap.h"

#include <optional>
#include <string>
#include <utility>

namespace tarvex {

class KeptLine {
public:
  /// What `sm.getPresumedLoc(fileLoc, honourLineDirectives)` answers, for a file location.
  clang::PresumedLoc presumedAt(const clang::SourceManager &sm, clang::SourceLocation fileLoc,
                                bool honourLineDirectives);
  /// Whether the location presumedAt was asked for last may be a line end (a carriage
  /// return or a new line, or a byte it could not read).
  bool lastAskedAtLineEnd() const { return lastAtLineEnd_; }
  /// What `sm.getDecomposedLoc(fileLoc)` answers, for a file location.
  std::pair<clang::FileID, unsigned> decomposed(const clang::SourceManager &sm, clang::SourceLocation fileLoc) const;
  /// What `sm.getLineNumber(file, offset, invalid)` answers.
  unsigned lineNumber(const clang::SourceManager &sm, clang::FileID file, unsigned offset,
                      bool *invalid = nullptr) const;
  /// What `sm.getBufferData(file, invalid)` answers: the text of the kept file, read once.
  llvm::StringRef bufferData(const clang::SourceManager &sm, clang::FileID file, bool *invalid = nullptr) const;

  /// The source text an excerpt showed for the line of `file` that starts at `lineStart`,
  /// read for the locations from `from` to the line's end under tab stop `tabStop`, when it
  /// holds for a location at `from`; null otherwise.
  struct Text {
    unsigned lineNo = 0;
    std::string text;
    std::optional<ColumnMap> map;
  };
  const Text *textAt(const clang::SourceManager &sm, clang::FileID file, size_t lineStart, size_t from,
                     unsigned tabStop) const;
  /// The room of the kept text, to be written over: what was kept is no longer.
  std::string &textRoom() {
    textKept_ = false;
    return text_.text;
  }
  /// Keeps what the room holds as the text of the line of `file` that starts at
  /// `lineStart` (the line ends at the first line end from `from` on) and measures it.
  const Text &keepText(const clang::SourceManager &sm, clang::FileID file, size_t lineStart, size_t from,
                       unsigned lineNo, unsigned tabStop);

  /// The length of the token at `loc` as `measure` gives it, measured once per location of
  /// one source manager under one set of language options.
  template <typename Measure>
  unsigned tokenLength(clang::SourceLocation loc, const clang::SourceManager &sm, const clang::LangOptions &langOpts,
                       Measure measure) {
    if (tokenLengthsOf_ != &sm || tokenLengthsUnder_ != &langOpts) {
      tokenLengths_.clear();
      tokenLengthsOf_ = &sm;
      tokenLengthsUnder_ = &langOpts;
    }
    auto [entry, added] = tokenLengths_.try_emplace(loc.getRawEncoding());
    if (added)
      entry->second = measure();
    return entry->second;
  }

  /// The source and indicator lines of the last excerpt, built anew by each one (the source
  /// line only where the excerpt changes the text it shows): kept for the room they hold.
  std::string sourceLine, caretLine;

private:
  /// Makes `file` of `sm` the file of the line: what was kept of another file is dropped.
  void takeFile(const clang::SourceManager &sm, clang::FileID file);

  // The file of the line; both parts below are of it.
  const clang::SourceManager *sourceManager_ = nullptr;
  clang::FileID file_;
  unsigned fileStart_ = 0; // the offset of the file's first byte among all locations

  /// The line of the kept file's line table that holds `offset` (its first line is 1); 0
  /// when the file is not kept or the offset lies past its last line start.
  unsigned keptFileLine(unsigned offset) const;

  // The presumed part: the file's bytes [lineStart_, lineEnd_) as the line table has them,
  // of a file without line directives (or read with them ignored), and its presumed location.
  // The file's line table and text stay with it: another line of the file is found in them.
  bool presumedKept_ = false;
  bool lastAtLineEnd_ = true;
  bool honourLineDirectives_ = false;
  unsigned lineStart_ = 0, lineEnd_ = 0;
  const char *buffer_ = nullptr;
  unsigned bufferSize_ = 0;
  const clang::SrcMgr::ContentCache *content_ = nullptr;
  clang::PresumedLoc presumed_;

  // The text part: the line that starts at textStart_ (the column of its location counted
  // back), holding for the locations from textFrom_ to its end.
  bool textKept_ = false;
  size_t textStart_ = 0;
  size_t textFrom_ = 0;
  unsigned tabStop_ = 0;
  Text text_;

  const clang::SourceManager *tokenLengthsOf_ = nullptr;
  const clang::LangOptions *tokenLengthsUnder_ = nullptr;
  llvm::DenseMap<unsigned, unsigned> tokenLengths_;
};

} // namespace tarvex
