#include "pp/ServedNotices.h"

#include "core/ServedSources.h"
#include "core/UniversalLocation.h"
#include "diag/LintDiagBuilder.h"
#include "pp/CallbackFanOut.h"
#include "pp/TokenWatchers.h"

#include "clang/Basic/SourceManager.h"
#include "clang/Frontend/CompilerInstance.h"
#include "clang/Lex/Lexer.h"
#include "clang/Lex/PPCallbacks.h"
#include "clang/Lex/Preprocessor.h"
#include "llvm/ADT/DenseMap.h"

#include <memory>
#include <vector>

namespace tarvex {

namespace {

class ServedNotices : public clang::PPCallbacks {
public:
  ServedNotices(clang::Preprocessor &pp, clang::SourceManager &sm) : pp_(pp), sm_(sm) {}

  void LexedFileChanged(clang::FileID fid, LexedFileChangeReason reason, clang::SrcMgr::CharacteristicKind,
                        clang::FileID prevFid, clang::SourceLocation) override {
    if (reason == LexedFileChangeReason::ExitFile)
      if (File *ended = find(prevFid))
        flush(*ended, ~0u);
    current_ = entry(fid);
    watchNextNotice();
  }

  void SourceRangeSkipped(clang::SourceRange range, clang::SourceLocation endifLoc) override {
    if (!range.getBegin().isFileID())
      return;
    auto [fid, begin] = sm_.getDecomposedLoc(range.getBegin());
    File *file = find(fid);
    if (!file)
      return;
    unsigned end = sm_.getFileOffset(endifLoc.isValid() && endifLoc.isFileID() ? endifLoc : range.getEnd());
    file->skipped.push_back({begin, end});
  }

  void EndOfMainFile() override {
    for (auto &[fid, file] : files_)
      if (file)
        flush(*file, ~0u);
  }

  /// The tokens the watcher is not called for (see watchNextNotice).
  const TokenQuietSpan *quietSpan() const { return &quiet_; }

  void onToken(const clang::Token &token) {
    if (!watching_)
      return;
    clang::SourceLocation loc = token.getLocation();
    if (loc.isMacroID()) {
      const unsigned raw = loc.getRawEncoding();
      if (raw - macroBegin_ >= macroSize_ && (raw < expandedBeforeNotice_ || lexedNoFurtherThanNextNotice()))
        return;
      loc = expansionOf(loc);
    }
    // A token of the file being lexed that stands at or before the next notice reports
    // nothing: its raw offset tells, without decomposing the location.
    const unsigned raw = loc.getRawEncoding();
    if (raw >= watchStart_ && raw - watchStart_ <= watchedOffset_)
      return;
    flushBefore(loc);
  }

private:
  /// Reports the notices of the file being lexed that come before `loc`, when `loc` is in
  /// that file.
  [[gnu::noinline]] void flushBefore(clang::SourceLocation loc) {
    auto [fid, offset] = sm_.getDecomposedLoc(loc);
    if (fid == current_->fid)
      flush(*current_, offset);
  }

  struct File {
    clang::FileID fid;
    std::shared_ptr<const ServedSource> source;
    /// The raw encoding of the file's first location.
    unsigned start = 0;
    size_t next = 0;
    std::vector<std::pair<unsigned, unsigned>> skipped{};
  };

  File *find(clang::FileID fid) {
    auto it = files_.find(fid);
    return it == files_.end() ? nullptr : it->second.get();
  }

  /// The record of a file with notices (null for any other file).
  File *entry(clang::FileID fid) {
    if (fid.isInvalid())
      return nullptr;
    auto [it, added] = files_.try_emplace(fid);
    if (added) {
      bool invalid = false;
      llvm::StringRef buffer = sm_.getBufferData(fid, &invalid);
      std::shared_ptr<const ServedSource> source = invalid ? nullptr : servedSource(buffer.data());
      if (source && !source->notices.empty())
        it->second = std::make_unique<File>(
            File{fid, std::move(source), sm_.getLocForStartOfFile(fid).getRawEncoding()});
    }
    return it->second.get();
  }

  /// Takes the next notice of the file being lexed, if it has one left, as the one tokens
  /// are compared with.
  void watchNextNotice() {
    watching_ = current_ && current_->next < current_->source->notices.size();
    expandedBeforeNotice_ = 0;
    if (watching_) {
      watchStart_ = current_->start;
      watchedOffset_ = current_->source->notices[current_->next].offset;
    }
    // The tokens onToken returns on at once: all while none is watched (then the watcher
    // is paused), else the file's own up to the notice (a macro's location encodes above
    // every file location), and later those of the expansions made before the lexer
    // passed the notice (see lexedNoFurtherThanNextNotice).
    quiet_ = watching_ ? TokenQuietSpan{watchStart_, watchedOffset_} : TokenQuietSpan{0, ~0u};
    if (round_ && paused_ == watching_) {
      paused_ = !watching_;
      pauseTokenWatcher(*round_, this, paused_);
    }
  }

public:
  /// Takes the watchers' round, where the watcher pauses while no notice is watched.
  void pauseIn(TokenRound &round) {
    round_ = &round;
    paused_ = !watching_;
    pauseTokenWatcher(round, this, paused_);
  }

private:

  /// Reports the notices before `offset` that lie in no excluded region.
  [[gnu::noinline]] void flush(File &file, unsigned offset) {
    flushNotices(file, offset);
    watchNextNotice();
  }
  void flushNotices(File &file, unsigned offset) {
    const std::vector<ServedNotice> &notices = file.source->notices;
    while (file.next < notices.size() && notices[file.next].offset < offset) {
      const ServedNotice &n = notices[file.next++];
      bool excluded = false;
      for (const auto &[begin, end] : file.skipped)
        excluded |= n.offset >= begin && n.offset < end;
      if (!excluded)
        UniversalLocation(sm_.getLocForStartOfFile(file.fid).getLocWithOffset(int(n.offset)), &sm_)
            .report(n.diagID);
    }
  }

  /// Whether the lexer of the file being read has read nothing past the file's next
  /// notice: a macro expanded there, whose name it has read, stands before the notice too.
  /// Cheaper than finding the expansion of a location outside the last one asked about.
  /// Each time it has, the macro locations made so far are noted (see
  /// `expandedBeforeNotice_`).
  bool lexedNoFurtherThanNextNotice() {
    // A file's lexer is the front end's only kind of file lexer.
    const auto *lexer = static_cast<const clang::Lexer *>(pp_.getCurrentFileLexer());
    if (!lexer || lexer->getFileID() != current_->fid)
      return false;
    const size_t read = size_t(lexer->getBufferLocation() - lexer->getBuffer().data());
    if (read > watchedOffset_)
      return false;
    // A macro location encodes as its offset with the top bit set. The tokens of the
    // expansions made so far are then spared the call.
    expandedBeforeNotice_ = kMacroBit | unsigned(sm_.getNextLocalOffset());
    quiet_.alsoBegin = kMacroBit;
    quiet_.alsoCount = expandedBeforeNotice_ - kMacroBit;
    return true;
  }

  /// The expansion location of a macro location. Every location of one expansion entry
  /// has the same one, so the entry last asked about answers for its whole range.
  clang::SourceLocation expansionOf(clang::SourceLocation loc) {
    if (loc.getRawEncoding() - macroBegin_ >= macroSize_)
      enterExpansionEntry(loc);
    return macroExpansion_;
  }
  /// Takes the expansion entry that holds `loc` as the one last asked about.
  [[gnu::noinline]] void enterExpansionEntry(clang::SourceLocation loc) {
    clang::FileID fid = sm_.getFileID(loc);
    macroBegin_ = sm_.getComposedLoc(fid, 0).getRawEncoding();
    macroSize_ = sm_.getFileIDSize(fid);
    macroExpansion_ = sm_.getExpansionLoc(loc);
  }

  static constexpr unsigned kMacroBit = ~(~0u >> 1);

  clang::Preprocessor &pp_;
  clang::SourceManager &sm_;
  unsigned macroBegin_ = 0, macroSize_ = 0;
  clang::SourceLocation macroExpansion_;
  llvm::DenseMap<clang::FileID, std::unique_ptr<File>> files_;
  File *current_ = nullptr;
  /// Whether the file being lexed has a notice left, the raw encoding of its start and the
  /// offset of that notice (see watchNextNotice).
  bool watching_ = false;
  unsigned watchStart_ = 0, watchedOffset_ = 0;
  /// Raw encodings of macro locations below this one were made while the lexer of the file
  /// being lexed had read no further than its next notice: each stands in an expansion
  /// before the notice, or in another file, and reports nothing (0 while none is known).
  unsigned expandedBeforeNotice_ = 0;
  TokenQuietSpan quiet_{0, ~0u};
  TokenRound *round_ = nullptr;
  bool paused_ = false;
};

} // namespace

void installServedNotices(clang::CompilerInstance &ci) {
  clang::Preprocessor &pp = ci.getPreprocessor();
  auto notices = std::make_unique<ServedNotices>(pp, ci.getSourceManager());
  ServedNotices *watcher = notices.get();
  addLintCallbacks(pp, std::move(notices));
  // The preprocessor owns its callbacks and outlives its token watchers.
  addTokenWatcher(pp, watcher, nullptr, watcher->quietSpan());
  watcher->pauseIn(tokenRoundOf(pp));
}

} // namespace tarvex
