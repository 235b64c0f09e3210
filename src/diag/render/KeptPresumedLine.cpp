#include "diag/render/KeptPresumedLine.h"

namespace tarvex {

clang::PresumedLoc KeptPresumedLine::at(const clang::SourceManager &sm, clang::SourceLocation fileLoc,
                                        bool honourLineDirectives) {
  // A file location is its offset among all locations; one within the span of the kept line
  // lies in the kept line's file, since the spans of files do not overlap.
  const unsigned raw = fileLoc.getRawEncoding();
  if (sourceManager_ == &sm && fileLoc.isFileID() && honourLineDirectives == honourLineDirectives_ &&
      raw >= fileStart_ + lineStart_ && raw < fileStart_ + lineEnd_) {
    const unsigned offset = raw - fileStart_;
    // The source manager's column of a line end that follows a carriage return or another
    // line end depends on what it was asked before: such a place is asked afresh.
    bool afterLineEnd = offset + 1 == lineEnd_ && offset > lineStart_ &&
                        (buffer_[offset - 1] == '\r' || buffer_[offset - 1] == '\n');
    if (!afterLineEnd)
      return clang::PresumedLoc(presumed_.getFilename(), file_, presumed_.getLine(), offset - lineStart_ + 1,
                                presumed_.getIncludeLoc());
  }
  auto [file, offset] = sm.getDecomposedLoc(fileLoc);
  clang::PresumedLoc presumed = sm.getPresumedLoc(fileLoc, honourLineDirectives);
  sourceManager_ = nullptr;
  if (presumed.isInvalid() || presumed.getFileID() != file)
    return presumed;
  bool invalid = false;
  const clang::SrcMgr::SLocEntry &entry = sm.getSLocEntry(file, &invalid);
  if (invalid || !entry.isFile() || (honourLineDirectives && entry.getFile().hasLineDirectives()))
    return presumed;
  // The line's extent as the source manager's line table has it (read just now for the
  // line number); the last line of a file is not kept.
  const clang::SrcMgr::ContentCache &content = entry.getFile().getContentCache();
  const unsigned line = presumed.getLine();
  std::optional<llvm::StringRef> text = content.getBufferDataIfLoaded();
  if (!content.SourceLineCache || !text || line == 0 || line >= content.SourceLineCache.size())
    return presumed;
  lineStart_ = content.SourceLineCache[int(line) - 1];
  lineEnd_ = content.SourceLineCache[int(line)];
  if (offset < lineStart_ || offset >= lineEnd_ || lineEnd_ > text->size())
    return presumed;
  sourceManager_ = &sm;
  file_ = file;
  fileStart_ = raw - offset;
  honourLineDirectives_ = honourLineDirectives;
  buffer_ = text->data();
  presumed_ = presumed;
  return presumed;
}

} // namespace tarvex
