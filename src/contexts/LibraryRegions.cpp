/*
 * Keeps a stack of library states in step with the included files being read, and splits the
 * option context where the state changes. An include directive fills a pending record, entering
 * the file classifies it from that record, and leaving it brings back the includer's state. At a
 * boundary the context break must come before the push or pop: the new state is written into the
 * context in force, which would otherwise still be the region that is ending. The result is also
 * noted per file, so that isLibraryFile can answer later without the stack.
 */
#include "contexts/LibraryRegions.h"

#include "contexts/LintContextManager.h"
#include "core/FileNames.h"
#include "core/Lint.h"
#include "core/ThreadState.h"
#include "hooks/HookRaisers.h"
#include "options/LintGlobalContext.h"
#include "pp/CallbackFanOut.h"

#include "clang/Basic/SourceManager.h"
#include "clang/Frontend/CompilerInstance.h"
#include "clang/Lex/PPCallbacks.h"
#include "clang/Lex/Preprocessor.h"

#include <string>
#include <vector>

namespace tarvex {

namespace {

std::vector<bool> &libraryStates() { return currentLint().globalContext().libraryStates; }

thread_local LibraryMarkerWriter markerWriter = nullptr;
thread_local void *markerTarget = nullptr;

void writeLibraryMarker(bool library) {
  if (markerWriter)
    markerWriter(markerTarget, library);
}

/// Follows the front end into and out of files: an included file is classified by the
/// library options in force at its directive; a file entered otherwise (the module, the
/// predefined text, option pseudo-files) keeps the state of the code around it.
class LibraryClassifier : public clang::PPCallbacks {
public:
  explicit LibraryClassifier(clang::CompilerInstance &ci) : ci_(ci) {}

  void InclusionDirective(clang::SourceLocation hashLoc, const clang::Token &, llvm::StringRef fileName,
                          bool angled, clang::CharSourceRange nameRange, clang::OptionalFileEntryRef file,
                          llvm::StringRef searchPath, llvm::StringRef, const clang::Module *, bool,
                          clang::SrcMgr::CharacteristicKind) override {
    // Cleared before the early return too, so that an include that was not found leaves no record
    // for the next file entered to match.
    pending_ = Pending();
    if (!file)
      return;
    pending_.file = file;
    pending_.fileName = fileName.str();
    pending_.angled = angled;
    pending_.nameLocation = nameRange.getBegin();
    // A quoted name found beside its includer was not found through a search directory.
    if (angled || searchPath != includerDirectory(hashLoc))
      pending_.directory = searchPath.str();
  }

  void FileSkipped(const clang::FileEntryRef &, const clang::Token &, clang::SrcMgr::CharacteristicKind) override {
    // A skipped file is never entered, so its record must not wait for a later entry.
    pending_ = Pending();
  }

  void LexedFileChanged(clang::FileID fid, LexedFileChangeReason reason, clang::SrcMgr::CharacteristicKind,
                        clang::FileID prevFID, clang::SourceLocation) override {
    if (reason == LexedFileChangeReason::ExitFile) {
      // Files entered without an include directive were never put on entered_, so their exit must
      // not pop a state that belongs to an includer.
      if (!entered_.empty() && entered_.back() == prevFID)
        leave(prevFID);
      return;
    }
    clang::SourceManager &sm = ci_.getSourceManager();
    clang::OptionalFileEntryRef entry = sm.getFileEntryRefForID(fid);
    // The record counts only if the file entered is the one the directive resolved to; anything
    // else takes the state on top of the stack and pushes nothing.
    bool included = pending_.file && entry && *entry == *pending_.file;
    if (included)
      enter(fid);
    else
      currentLint().contextManager().noteFileLibraryState(sm, fid.getHashValue(), topLibraryStateIs(true));
    // A record serves one entry only.
    pending_ = Pending();
  }

private:
  struct Pending {
    clang::OptionalFileEntryRef file;
    std::string fileName, directory;
    bool angled = false;
    clang::SourceLocation nameLocation;
  };

  /// The directory the front end tries first for a quoted name: the includer's own.
  std::string includerDirectory(clang::SourceLocation hashLoc) const {
    const clang::SourceManager &sm = ci_.getSourceManager();
    // A location inside a macro expansion is first mapped to the file position where the macro was
    // expanded.
    clang::FileID includer = sm.getFileID(sm.getExpansionLoc(hashLoc));
    if (clang::OptionalFileEntryRef entry = sm.getFileEntryRefForID(includer))
      return entry->getDir().getName().str();
    return ".";
  }

  void enter(clang::FileID fid) {
    clang::SourceManager &sm = ci_.getSourceManager();
    LintContextManager &contexts = currentLint().contextManager();
    // This stays the includer's context, whose options classify the file. After a break the
    // context in force is another one, which is why current() is called again further down.
    const LintContext &context = contexts.current();
    IncludedFileFacts facts;
    facts.directory = pending_.directory;
    facts.fileName = pending_.fileName;
    facts.angled = pending_.angled;
    facts.cplusplus = ci_.getLangOpts().CPlusPlus;
    bool state = context.library.isLibraryFile(facts, context.isOn(Flag::lb), context.isOn(Flag::ff));
    UniversalLocation start(sm.getLocForStartOfFile(fid), &sm);
    const bool boundary = !topLibraryStateIs(state);
    // The break also begins the unit when there is none; noteFileLibraryState below records
    // nothing for a source manager without a unit.
    if (boundary || contexts.unitOf(sm) == 0) // the first region of a unit not begun yet
      contexts.injectContextBreak(start);
    if (boundary)
      writeLibraryMarker(state);
    // After a break this writes to the new region's context, a copy of the includer's, and leaves
    // the includer's own as it was.
    pushLibraryState(state);
    contexts.noteFileLibraryState(sm, fid.getHashValue(), state);
    entered_.push_back(fid);
    if (clang::OptionalFileEntryRef entry = sm.getFileEntryRefForID(fid))
      pushVerbosityFile(contexts.current().verbosity, displayFileName(std::optional<clang::FileEntryRef>(*entry)),
                        int64_t(currentLint().globalContext().internFileReference(entry->getUniqueID()) + 1));
    else
      pushVerbosityFile(contexts.current().verbosity, std::string(), -1);
    raiseHeaderOpenEvent(pending_.directory, pending_.fileName, UniversalLocation(pending_.nameLocation, &sm));
    reportIncludingFile(state);
  }

  void leave(clang::FileID fid) {
    entered_.pop_back();
    // Has to be read before the pop, since it compares the top two entries. With false below and
    // false on top, a -library option inside the file makes the top true, so leaving is a boundary
    // although entering was not.
    const bool boundary = libraryStateChanged();
    if (boundary) {
      clang::SourceManager &sm = ci_.getSourceManager();
      currentLint().contextManager().injectContextBreak(UniversalLocation(sm.getLocForEndOfFile(fid), &sm));
    }
    // Applies the includer's state to the region just started; without a boundary the state is the
    // same and nothing changes.
    popLibraryState();
    if (boundary)
      writeLibraryMarker(topLibraryStateIs(true));
    popVerbosityFile(currentContext().verbosity);
    reportResumingFile();
  }

  clang::CompilerInstance &ci_;
  Pending pending_;
  std::vector<clang::FileID> entered_; // included files being read, innermost last
};

} // namespace

void setInLibraryRegion(bool state) {
  LintContext &context = currentLint().contextManager().current();
  // An unchanged state returns early, so the set of potentially active suppressions is invalidated
  // only by a real change.
  if (context.library.inLibrary() == state)
    return;
  context.library.setInLibrary(state);
  context.suppressions().invalidatePotentiallyActiveSet();
}

void pushLibraryState(bool state) {
  libraryStates().push_back(state);
  setInLibraryRegion(state);
}

void popLibraryState() {
  std::vector<bool> &states = libraryStates();
  // The last entry is neither removed nor applied again.
  if (states.size() <= 1)
    return;
  states.pop_back();
  setInLibraryRegion(states.back());
}

void setLibraryState(bool state) {
  std::vector<bool> &states = libraryStates();
  if (states.empty())
    states.push_back(state);
  else
    states.back() = state;
  setInLibraryRegion(state);
}

bool topLibraryStateIs(bool state) {
  const std::vector<bool> &states = libraryStates();
  // An empty stack counts as non-library: asked for false it answers true, asked for true it
  // answers false.
  return states.empty() ? !state : states.back() == state;
}

bool libraryStateChanged() {
  const std::vector<bool> &states = libraryStates();
  if (states.empty())
    return false;
  if (states.size() == 1)
    return states.back();
  return states.back() != states[states.size() - 2];
}

// Starts no region itself, so the state covers the whole region in force; processLintComment
// injects a break before it runs a comment's options. Without a usable location the state is still
// set, but no file is noted.
void markFileLibraryFrom(const UniversalLocation &at) {
  setLibraryState(true);
  if (at.isEmpty() || !at.isValid())
    return;
  const clang::SourceManager &sm = at.sourceManager();
  clang::FileID file = sm.getFileID(sm.getExpansionLoc(at.location()));
  currentLint().contextManager().noteFileLibraryState(sm, file.getHashValue(), true);
}

// Both values are kept per thread. The target is not owned and must stay valid until another call
// replaces it.
void setLibraryMarkerWriter(LibraryMarkerWriter writer, void *target) {
  markerWriter = writer;
  markerTarget = target;
}

// The classifier holds a reference to the compiler instance, which must outlive it.
void installLibraryClassifier(clang::CompilerInstance &ci) {
  addLintCallbacks(ci.getPreprocessor(), std::make_unique<LibraryClassifier>(ci));
}

bool isLibraryFile(const clang::SourceManager &sm, clang::FileID file) {
  // The hash value of a FileID is its index, the same key used when the state was noted. Files
  // loaded from a precompiled form are not recorded and answer false.
  return currentLint().contextManager().fileLibraryState(sm, file.getHashValue());
}

} // namespace tarvex
