// The file entries a unit's checks met last, each with the locations it covers: the file
// and offset of a file location found by a few compares, in front of the source manager,
// whose own cache holds a single entry and misses as the checks of one node ask about
// places in different files in turn.
#pragma once

#include "clang/Basic/SourceLocation.h"
#include "clang/Basic/SourceManager.h"

#include <utility>

namespace tarvex {

/// A source manager's local entries never move once made, nor change their size: the
/// answers kept are the manager's own for as long as it lives. One source manager's,
/// kept by one unit's walk; a location of another manager is asked of it directly.
class FileSpans {
public:
  /// The file of `loc` and the offset in it, as `getDecomposedLoc` finds them.
  std::pair<clang::FileID, unsigned> decompose(const clang::SourceManager &sm, clang::SourceLocation loc) {
    const unsigned raw = loc.getRawEncoding();
    if (!loc.isFileID() || loc.isInvalid() || raw >= sm.getNextLocalOffset())
      return sm.getDecomposedLoc(loc);
    if (&sm != manager_) {
      *this = FileSpans();
      manager_ = &sm;
    }
    for (const Span &s : spans_)
      if (s.file.isValid() && raw - s.start <= s.size)
        return {s.file, raw - s.start};
    const std::pair<clang::FileID, unsigned> at = sm.getDecomposedLoc(loc);
    if (at.first.isValid()) {
      spans_[next_] = Span{at.first, raw - at.second, sm.getFileIDSize(at.first)};
      next_ = (next_ + 1) % kSpans;
    }
    return at;
  }
  clang::FileID fileOf(const clang::SourceManager &sm, clang::SourceLocation loc) {
    return decompose(sm, loc).first;
  }
  /// The line of `loc`'s expansion, as `getExpansionLineNumber` finds it (0 for no location).
  unsigned expansionLine(const clang::SourceManager &sm, clang::SourceLocation loc) {
    if (!loc.isFileID() || loc.isInvalid())
      return sm.getExpansionLineNumber(loc);
    const std::pair<clang::FileID, unsigned> at = decompose(sm, loc);
    return sm.getLineNumber(at.first, at.second);
  }

private:
  static constexpr unsigned kSpans = 4;
  /// Offsets `start` to `start + size` (the file's end included) lie in `file`.
  struct Span {
    clang::FileID file;
    unsigned start = 0, size = 0;
  };
  const clang::SourceManager *manager_ = nullptr;
  Span spans_[kSpans];
  unsigned next_ = 0;
};

} // namespace tarvex
