// The presumed location (file name, line, column) of a message, read from the line the
// last one was on when it is the same line of the same file: the messages and notes of
// one line at high warning levels then skip the source manager's line search.
#pragma once
#include "clang/Basic/SourceLocation.h"
#include "clang/Basic/SourceManager.h"

namespace tarvex {

class KeptPresumedLine {
public:
  /// What `sm.getPresumedLoc(fileLoc, honourLineDirectives)` answers, for a file location.
  clang::PresumedLoc at(const clang::SourceManager &sm, clang::SourceLocation fileLoc, bool honourLineDirectives);

private:
  // The line kept: the file's bytes [lineStart_, lineEnd_) of a file without line
  // directives (or read with them ignored), and its presumed location.
  const clang::SourceManager *sourceManager_ = nullptr;
  clang::FileID file_;
  bool honourLineDirectives_ = false;
  unsigned lineStart_ = 0, lineEnd_ = 0;
  unsigned fileStart_ = 0; // the offset of the file's first byte among all locations
  const char *buffer_ = nullptr;
  clang::PresumedLoc presumed_;
};

} // namespace tarvex
