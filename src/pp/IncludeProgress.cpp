#include "pp/IncludeProgress.h"
#include "pp/CallbackFanOut.h"
#include "pp/TokenWatchers.h"

#include "core/FileNames.h"
#include "contexts/LintContextManager.h"
#include "core/Lint.h"
#include "core/ThreadState.h"
#include "options/LintGlobalContext.h"

#include "clang/Basic/SourceManager.h"
#include "clang/Frontend/CompilerInstance.h"
#include "clang/Lex/PPCallbacks.h"
#include "clang/Lex/Preprocessor.h"

#include <vector>

namespace tarvex {

namespace {

/// The files being read, innermost last, with the last line a token of each ended on.
/// A line counts for the heartbeat once a later token or directive (or the end of its
/// file) shows that it ended; lines without either (blank lines, comments) are passed over.
class IncludeProgress : public clang::PPCallbacks {
public:
  explicit IncludeProgress(clang::Preprocessor &pp) : pp_(pp), sm_(pp.getSourceManager()) {}

  void LexedFileChanged(clang::FileID fid, LexedFileChangeReason reason, clang::SrcMgr::CharacteristicKind,
                        clang::FileID prevFID, clang::SourceLocation) override {
    if (reason == LexedFileChangeReason::ExitFile) {
      if (!files_.empty() && files_.back().fid == prevFID) {
        heartbeat(files_.back().lastLine, currentContext().verbosity.lineInterval);
        files_.pop_back();
        if (!files_.empty())
          --currentLint().globalContext().nestingDepth;
      }
      return;
    }
    clang::OptionalFileEntryRef entry = sm_.getFileEntryRefForID(fid);
    if (!entry)
      return;
    File f{fid, displayFileName(std::optional<clang::FileEntryRef>(*entry)), 0};
    bool included = !files_.empty();
    files_.push_back(f);
    // The thread's file depth, which other progress lines of the thread follow too.
    if (included)
      ++currentLint().globalContext().nestingDepth;
    // The include-tree line follows the header's library classification (LibraryRegions).
  }

  /// Every token handed on: the line of the previous token of its file has ended when
  /// this one stands on a later line.
  void onToken(const clang::Token &token) {
    lastInterval_ = currentContext().verbosity.lineInterval;
    if (files_.empty() || lastInterval_ == 0)
      return;
    if (token.is(clang::tok::eof)) {
      // The end of the unit: the main file's last line has ended.
      if (files_.size() == 1)
        heartbeat(files_.back().lastLine, lastInterval_);
      files_.front().lastLine = 0;
      return;
    }
    lineSeen(token.getLocation());
  }

  // Directive lines hold tokens too, which the parser never sees: each directive counts
  // for the line of its '#' (or of its macro name).
  void InclusionDirective(clang::SourceLocation hash, const clang::Token &, llvm::StringRef, bool,
                          clang::CharSourceRange, clang::OptionalFileEntryRef, llvm::StringRef, llvm::StringRef,
                          const clang::Module *, bool, clang::SrcMgr::CharacteristicKind) override {
    directiveLine(hash);
  }
  void MacroDefined(const clang::Token &name, const clang::MacroDirective *) override {
    directiveLine(name.getLocation());
  }
  void MacroUndefined(const clang::Token &name, const clang::MacroDefinition &, const clang::MacroDirective *) override {
    directiveLine(name.getLocation());
  }
  void If(clang::SourceLocation loc, clang::SourceRange, ConditionValueKind) override { directiveLine(loc); }
  void Elif(clang::SourceLocation loc, clang::SourceRange, ConditionValueKind, clang::SourceLocation) override {
    directiveLine(loc);
  }
  void Ifdef(clang::SourceLocation loc, const clang::Token &, const clang::MacroDefinition &) override {
    directiveLine(loc);
  }
  void Ifndef(clang::SourceLocation loc, const clang::Token &, const clang::MacroDefinition &) override {
    directiveLine(loc);
  }
  void Else(clang::SourceLocation loc, clang::SourceLocation) override { directiveLine(loc); }
  void Endif(clang::SourceLocation loc, clang::SourceLocation) override { directiveLine(loc); }
  void PragmaDirective(clang::SourceLocation loc, clang::PragmaIntroducerKind) override { directiveLine(loc); }
  void Ident(clang::SourceLocation loc, llvm::StringRef) override { directiveLine(loc); }

private:
  void directiveLine(clang::SourceLocation loc) {
    if (!watching_ || files_.empty())
      return;
    lastInterval_ = currentContext().verbosity.lineInterval;
    if (lastInterval_ != 0)
      lineSeen(loc);
  }

  /// A token of the innermost file at `loc`: the line of the one before has ended when
  /// this one stands on a later line.
  void lineSeen(clang::SourceLocation loc) {
    if (!loc.isFileID())
      return;
    File &f = files_.back();
    if (sm_.getFileID(loc) != f.fid)
      return;
    unsigned line = sm_.getPresumedLineNumber(loc);
    if (line != f.lastLine) {
      heartbeat(f.lastLine, lastInterval_);
      f.lastLine = line;
    }
  }

  struct File {
    clang::FileID fid;
    std::string name;
    unsigned lastLine;
  };

  int depth() const { return 4 * int(files_.empty() ? 0 : files_.size() - 1); }

  void heartbeat(unsigned line, uint64_t interval) {
    if (line == 0 || interval == 0 || line % interval != 0 || files_.empty())
      return;
    // The file the progress lines of the context in force are reading.
    const LintVerbosityOptions &v = currentContext().verbosity;
    const std::string &name = v.fileStack.empty() ? files_.back().name : currentVerbosityFile(v).name;
    reportRunProgress(name + ": " + std::to_string(line) + "\n", depth(), ProgressKind::LineHeartbeat);
  }

  clang::Preprocessor &pp_;
  clang::SourceManager &sm_;
  std::vector<File> files_;
  uint64_t lastInterval_ = 0;
  /// Lines are watched only when a line interval was set as the module started.
  bool watching_ = false;

public:
  void watchLines() { watching_ = true; }
};

} // namespace

void installIncludeProgress(clang::CompilerInstance &ci) {
  clang::Preprocessor &pp = ci.getPreprocessor();
  auto progress = std::make_unique<IncludeProgress>(pp);
  IncludeProgress *watcher = progress.get();
  addLintCallbacks(pp, std::move(progress));
  // The preprocessor owns its callbacks and outlives its token watchers. Every token would
  // pass through this one, so it watches only when a line interval is set.
  if (currentContext().verbosity.lineInterval != 0) {
    watcher->watchLines();
    addTokenWatcher(pp, watcher);
  }
}

} // namespace tarvex
