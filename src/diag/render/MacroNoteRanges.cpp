#include "diag/render/MacroNoteRanges.h"

#include "core/InternalError.h"

#include "llvm/ADT/DenseMap.h"
#include "llvm/ADT/DenseSet.h"

#include <algorithm>
#include <iterator>

namespace tarvex {

namespace {

/// How the token flag of a range end comes out of the way up to a location: as it went
/// in, or fixed by the last expansion range on the way that sets it.
enum class TokenFlag : uint8_t { Kept, Token, Char };

TokenFlag fixedFlag(bool token) { return token ? TokenFlag::Token : TokenFlag::Char; }
/// The flag after the way to a location (`way`) and one more step (`step`).
TokenFlag thenFlag(TokenFlag way, TokenFlag step) { return step == TokenFlag::Kept ? way : step; }
bool applyFlag(TokenFlag flag, bool in) { return flag == TokenFlag::Kept ? in : flag == TokenFlag::Token; }

/// Where one end of a range goes up the expansion graph. Each macro location has two ways
/// up, taken in turn: for a location in a macro body its expansion, then its spelling;
/// for a macro argument its spelling (only where both ends of the range share that
/// argument expansion), then the argument's expansion. Followed to a caret, the end lands
/// on the first location in this order that lies in the caret's file entry. The graph is
/// walked once in that order, each location at its first visit, until every caret asked
/// for (`carets`, sorted) has its place: the end's place for a caret is then a look-up.
class EndWalk {
public:
  EndWalk(const clang::SourceManager &sm, llvm::ArrayRef<clang::FileID> carets,
          llvm::ArrayRef<clang::FileID> sharedArguments, bool begin, clang::SourceLocation from)
      : sm_(sm), carets_(carets), shared_(sharedArguments), begin_(begin) {
    // The locations visited are few (mostly one or two): they are kept in place while the
    // walk runs, and only the places found stay with the end.
    llvm::SmallDenseSet<unsigned, 16> seen;
    seen_ = &seen;
    visit(from, sm.getFileID(from), TokenFlag::Kept);
    seen_ = nullptr;
  }

  /// The end's place in `caret`'s entry and the flag of the way there; false when the
  /// entry is not reached.
  bool placeIn(clang::FileID caret, clang::SourceLocation &at, TokenFlag &flag) const {
    for (const Place &p : places_)
      if (p.file == caret) {
        at = p.at;
        flag = p.flag;
        return true;
      }
    return false;
  }

private:
  struct Place {
    clang::FileID file;
    clang::SourceLocation at;
    TokenFlag flag;
  };

  bool complete() const { return places_.size() == carets_.size(); }

  void visit(clang::SourceLocation loc, clang::FileID file, TokenFlag way) {
    if (loc.isInvalid() || !seen_->insert(loc.getRawEncoding()).second)
      return;
    if (std::binary_search(carets_.begin(), carets_.end(), file) &&
        llvm::none_of(places_, [&](const Place &p) { return p.file == file; })) {
      places_.push_back({file, loc, way});
      if (complete())
        return;
    }
    if (!loc.isMacroID())
      return;
    clang::SourceLocation first, second;
    TokenFlag firstStep = TokenFlag::Kept, secondStep = TokenFlag::Kept;
    const clang::CharSourceRange expansion = sm_.getImmediateExpansionRange(loc);
    const clang::SourceLocation expansionEnd = begin_ ? expansion.getBegin() : expansion.getEnd();
    const TokenFlag expansionStep = begin_ ? TokenFlag::Kept : fixedFlag(expansion.isTokenRange());
    if (sm_.isMacroArgExpansion(loc)) {
      if (std::binary_search(shared_.begin(), shared_.end(), file))
        first = sm_.getImmediateSpellingLoc(loc);
      second = expansionEnd;
      secondStep = expansionStep;
    } else {
      first = expansionEnd;
      firstStep = expansionStep;
      second = sm_.getImmediateSpellingLoc(loc);
    }
    if (first.isValid())
      visit(first, sm_.getFileID(first), thenFlag(way, firstStep));
    if (second.isValid() && !complete())
      visit(second, sm_.getFileID(second), thenFlag(way, secondStep));
  }

  const clang::SourceManager &sm_;
  llvm::ArrayRef<clang::FileID> carets_;
  llvm::ArrayRef<clang::FileID> shared_; // read only while walking
  bool begin_;
  llvm::SmallDenseSet<unsigned, 16> *seen_ = nullptr; // while walking
  llvm::SmallVector<Place, 4> places_;
};

/// The macro-argument expansions an end passes through on its way to the file, sorted.
llvm::SmallVector<clang::FileID, 4> argumentExpansions(const clang::SourceManager &sm, clang::SourceLocation loc,
                                                       bool begin) {
  llvm::SmallVector<clang::FileID, 4> files;
  while (loc.isMacroID()) {
    if (sm.isMacroArgExpansion(loc)) {
      files.push_back(sm.getFileID(loc));
      loc = sm.getImmediateSpellingLoc(loc);
    } else {
      clang::CharSourceRange expansion = sm.getImmediateExpansionRange(loc);
      loc = begin ? expansion.getBegin() : expansion.getEnd();
    }
  }
  std::sort(files.begin(), files.end());
  return files;
}

/// A message's ranges made ready to be followed to any caret: each range narrowed to the
/// innermost expansion both its ends lie in, and the walks of its two ends.
class ReadyRanges {
public:
  /// `carets`: sorted, the file entries the ranges will be mapped to.
  ReadyRanges(const clang::SourceManager &sm, llvm::ArrayRef<clang::CharSourceRange> ranges,
              llvm::ArrayRef<clang::FileID> carets)
      : sm_(sm), carets_(carets) {
    for (const clang::CharSourceRange &range : ranges)
      prepare(range);
  }

  void mapTo(clang::FileID caret, llvm::SmallVectorImpl<clang::CharSourceRange> &mapped) const {
    for (const Ready &r : ready_) {
      clang::SourceLocation begin, end;
      TokenFlag beginFlag, endFlag;
      if (!r.begin.placeIn(caret, begin, beginFlag) || !r.end.placeIn(caret, end, endFlag))
        continue;
      mapped.push_back(clang::CharSourceRange(clang::SourceRange(sm_.getSpellingLoc(begin), sm_.getSpellingLoc(end)),
                                              applyFlag(endFlag, r.token)));
    }
  }

private:
  struct Ready {
    bool token;
    EndWalk begin, end;
  };

  void prepare(const clang::CharSourceRange &range) {
    if (range.isInvalid())
      return;
    clang::SourceLocation begin = range.getBegin(), end = range.getEnd();
    bool token = range.isTokenRange();
    clang::FileID beginFile = sm_.getFileID(begin), endFile = sm_.getFileID(end);
    // The innermost expansion both ends lie in: the begin's chain up to the end's entry,
    // else the end's chain up to an entry on the begin's chain.
    if (beginFile != endFile) {
      llvm::SmallDenseMap<clang::FileID, clang::SourceLocation> beginChain;
      while (begin.isMacroID() && beginFile != endFile) {
        beginChain[beginFile] = begin;
        begin = sm_.getImmediateExpansionRange(begin).getBegin();
        beginFile = sm_.getFileID(begin);
      }
      if (beginFile != endFile) {
        while (end.isMacroID() && !beginChain.count(endFile)) {
          clang::CharSourceRange expansion = sm_.getImmediateExpansionRange(end);
          token = expansion.isTokenRange();
          end = expansion.getEnd();
          endFile = sm_.getFileID(end);
        }
        if (end.isMacroID()) {
          begin = beginChain[endFile];
          beginFile = endFile;
        }
      }
    }
    if (begin.isInvalid() || end.isInvalid() || beginFile != endFile)
      return;
    llvm::SmallVector<clang::FileID, 4> beginArguments = argumentExpansions(sm_, begin, true);
    llvm::SmallVector<clang::FileID, 4> endArguments = argumentExpansions(sm_, end, false);
    llvm::SmallVector<clang::FileID, 4> shared;
    std::set_intersection(beginArguments.begin(), beginArguments.end(), endArguments.begin(), endArguments.end(),
                          std::back_inserter(shared));
    ready_.push_back({token, EndWalk(sm_, carets_, shared, true, begin), EndWalk(sm_, carets_, shared, false, end)});
  }

  const clang::SourceManager &sm_;
  llvm::ArrayRef<clang::FileID> carets_;
  llvm::SmallVector<Ready, 2> ready_;
};

} // namespace

void mapRangesToCaret(clang::FullSourceLoc caret, llvm::ArrayRef<clang::CharSourceRange> ranges,
                      llvm::SmallVectorImpl<clang::CharSourceRange> &mapped) {
  const clang::FileID file = caret.getFileID();
  // Ranges of file locations stay as they are where both ends lie in the caret's file.
  auto inFiles = [](const clang::CharSourceRange &r) { return r.getBegin().isFileID() && r.getEnd().isFileID(); };
  if (llvm::all_of(ranges, inFiles)) {
    const clang::SourceManager &sm = caret.getManager();
    for (const clang::CharSourceRange &r : ranges)
      if (r.isValid() && sm.getFileID(r.getBegin()) == file && sm.getFileID(r.getEnd()) == file)
        mapped.push_back(r);
    return;
  }
  ReadyRanges(caret.getManager(), ranges, file).mapTo(file, mapped);
}

std::vector<NoteRanges> macroNoteRanges(clang::FullSourceLoc loc, llvm::ArrayRef<clang::CharSourceRange> ranges,
                                        llvm::ArrayRef<clang::SourceLocation> levels) {
  const clang::SourceManager &sm = loc.getManager();
  // The front end leaves out the notes of the innermost levels that pass on a macro
  // argument only when the message has no valid range, and then no note has a range.
  llvm::SmallVector<clang::FileID, 8> carets;
  for (clang::SourceLocation level : levels)
    carets.push_back(sm.getFileID(level));
  llvm::sort(carets);
  carets.erase(std::unique(carets.begin(), carets.end()), carets.end());
  const ReadyRanges ready(sm, ranges, carets);
  std::vector<NoteRanges> result(levels.size());
  for (size_t i = 0; i < levels.size(); ++i) {
    // The level's ranges in its definition, then those of them the note's own excerpt,
    // at the definition's spelling, can show.
    llvm::SmallVector<clang::CharSourceRange, 4> inDefinition;
    ready.mapTo(sm.getFileID(levels[i]), inDefinition);
    clang::SourceLocation spelling = sm.getSpellingLoc(levels[i]);
    if (spelling.isValid())
      mapRangesToCaret(clang::FullSourceLoc(spelling, sm), inDefinition, result[i]);
  }
  return result;
}

} // namespace tarvex
