#include "diag/render/KeptLine.h"

#include <algorithm>

namespace tarvex {

namespace {
bool isLineEnd(char c) { return c == '\n' || c == '\r'; }
/// Whether `offset` is the last byte of the line [lineStart, lineEnd) and follows a carriage
/// return or another line end: the source manager's column of such a place depends on what
/// it was asked before, so it is asked afresh.
bool endsLineAfterLineEnd(const char *buffer, unsigned offset, unsigned lineStart, unsigned lineEnd) {
  return offset + 1 == lineEnd && offset > lineStart && isLineEnd(buffer[offset - 1]);
}
} // namespace

void KeptLine::takeFile(const clang::SourceManager &sm, clang::FileID file) {
  if (sourceManager_ == &sm && file_ == file)
    return;
  sourceManager_ = &sm;
  file_ = file;
  presumedKept_ = false;
  textKept_ = false;
}

clang::PresumedLoc KeptLine::presumedAt(const clang::SourceManager &sm, clang::SourceLocation fileLoc,
                                        bool honourLineDirectives) {
  // A file location is its offset among all locations; one within the span of the kept line
  // lies in the kept line's file, since the spans of files do not overlap.
  const unsigned raw = fileLoc.getRawEncoding();
  if (presumedKept_ && sourceManager_ == &sm && fileLoc.isFileID() && honourLineDirectives == honourLineDirectives_ &&
      raw >= fileStart_ + lineStart_ && raw < fileStart_ + lineEnd_) {
    const unsigned offset = raw - fileStart_;
    lastAtLineEnd_ = isLineEnd(buffer_[offset]);
    if (!endsLineAfterLineEnd(buffer_, offset, lineStart_, lineEnd_))
      return clang::PresumedLoc(presumed_.getFilename(), file_, presumed_.getLine(), offset - lineStart_ + 1,
                                presumed_.getIncludeLoc());
  } else if (presumedKept_ && sourceManager_ == &sm && fileLoc.isFileID() &&
             honourLineDirectives == honourLineDirectives_ && raw >= fileStart_ && raw - fileStart_ < bufferSize_) {
    // Another line of the kept file: its name and include place are the file's, its line
    // is found in the file's line table, unless a line directive has come since.
    const unsigned offset = raw - fileStart_;
    const unsigned line = keptFileLine(offset);
    if (line != 0 && !(honourLineDirectives && sm.getSLocEntry(file_).getFile().hasLineDirectives())) {
      const unsigned lineStart = content_->SourceLineCache[int(line) - 1];
      const unsigned lineEnd = content_->SourceLineCache[int(line)];
      if (lineEnd <= bufferSize_ && !endsLineAfterLineEnd(buffer_, offset, lineStart, lineEnd)) {
        lineStart_ = lineStart;
        lineEnd_ = lineEnd;
        lastAtLineEnd_ = isLineEnd(buffer_[offset]);
        presumed_ = clang::PresumedLoc(presumed_.getFilename(), file_, line, offset - lineStart + 1,
                                       presumed_.getIncludeLoc());
        return presumed_;
      }
    }
  }
  auto [file, offset] = sm.getDecomposedLoc(fileLoc);
  clang::PresumedLoc presumed = sm.getPresumedLoc(fileLoc, honourLineDirectives);
  presumedKept_ = false;
  lastAtLineEnd_ = true;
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
  if (text && offset < text->size())
    lastAtLineEnd_ = isLineEnd((*text)[offset]);
  if (!content.SourceLineCache || !text || line == 0 || line >= content.SourceLineCache.size())
    return presumed;
  const unsigned lineStart = content.SourceLineCache[int(line) - 1];
  const unsigned lineEnd = content.SourceLineCache[int(line)];
  if (offset < lineStart || offset >= lineEnd || lineEnd > text->size())
    return presumed;
  takeFile(sm, file);
  presumedKept_ = true;
  lineStart_ = lineStart;
  lineEnd_ = lineEnd;
  fileStart_ = raw - offset;
  honourLineDirectives_ = honourLineDirectives;
  buffer_ = text->data();
  bufferSize_ = unsigned(text->size());
  content_ = &content;
  presumed_ = presumed;
  return presumed;
}

std::pair<clang::FileID, unsigned> KeptLine::decomposed(const clang::SourceManager &sm,
                                                        clang::SourceLocation fileLoc) const {
  const unsigned raw = fileLoc.getRawEncoding();
  if (presumedKept_ && sourceManager_ == &sm && fileLoc.isFileID() && raw >= fileStart_ + lineStart_ &&
      raw < fileStart_ + lineEnd_)
    return {file_, raw - fileStart_};
  return sm.getDecomposedLoc(fileLoc);
}

unsigned KeptLine::keptFileLine(unsigned offset) const {
  if (!presumedKept_ || offset >= bufferSize_)
    return 0;
  // The line table holds the offset of each line's start; the line of `offset` is the
  // last one that starts at or before it, looked for first among the few lines from the
  // kept one on (messages mostly move on a little through a file), then further.
  const unsigned *begin = content_->SourceLineCache.begin(), *end = content_->SourceLineCache.end();
  const unsigned *keptStart = begin + (presumed_.getLine() - 1); // holds lineStart_
  const unsigned *found;
  if (offset < lineStart_) {
    found = std::upper_bound(begin, keptStart, offset);
  } else {
    const unsigned *near = std::min<const unsigned *>(end, keptStart + 8);
    found = std::upper_bound(keptStart + 1, near, offset);
    if (found == near)
      found = std::upper_bound(near, end, offset);
  }
  const unsigned line = unsigned(found - begin);
  return line < content_->SourceLineCache.size() ? line : 0;
}

unsigned KeptLine::lineNumber(const clang::SourceManager &sm, clang::FileID file, unsigned offset,
                              bool *invalid) const {
  if (sourceManager_ == &sm && file == file_)
    if (unsigned line = presumedKept_ && offset >= lineStart_ && offset < lineEnd_ ? presumed_.getLine()
                                                                                   : keptFileLine(offset)) {
      if (invalid)
        *invalid = false;
      return line;
    }
  return sm.getLineNumber(file, offset, invalid);
}

llvm::StringRef KeptLine::bufferData(const clang::SourceManager &sm, clang::FileID file, bool *invalid) const {
  // The text presumedAt read is the file's loaded buffer, which the source manager gives
  // unless it stands for a file that could not be read.
  if (presumedKept_ && sourceManager_ == &sm && file == file_ && !content_->IsBufferInvalid) {
    if (invalid)
      *invalid = false;
    return llvm::StringRef(buffer_, bufferSize_);
  }
  return sm.getBufferData(file, invalid);
}

const KeptLine::Text *KeptLine::textAt(const clang::SourceManager &sm, clang::FileID file, size_t lineStart,
                                       size_t from, unsigned tabStop) const {
  if (textKept_ && sourceManager_ == &sm && file_ == file && textStart_ == lineStart && tabStop_ == tabStop &&
      textFrom_ <= from && from <= lineStart + text_.text.size())
    return &text_;
  return nullptr;
}

const KeptLine::Text &KeptLine::keepText(const clang::SourceManager &sm, clang::FileID file, size_t lineStart,
                                         size_t from, unsigned lineNo, unsigned tabStop) {
  takeFile(sm, file);
  textKept_ = true;
  textStart_ = lineStart;
  textFrom_ = from;
  tabStop_ = tabStop;
  text_.lineNo = lineNo;
  text_.map.emplace(text_.text, tabStop);
  return text_;
}

} // namespace tarvex
