// An in-memory source file and a renderer environment whose settings the tests set.
#pragma once
#include "diag/render/LintDiagnosticRenderer.h"
#include "diag/render/RenderEnvironment.h"

#include "clang/Basic/DiagnosticIDs.h"
#include "clang/Basic/FileManager.h"
#include "clang/Basic/SourceManager.h"
#include "llvm/Support/MemoryBuffer.h"
#include "llvm/Support/VirtualFileSystem.h"

#include <string>
#include <vector>

namespace tarvex::test {

// Answers the renderer from public fields that a test fills in beforehand, and records what the
// renderer asks for so the test can check it afterwards.
class TestRenderEnvironment : public RenderEnvironment {
public:
  FormatSettings settingsValue;
  RenderFlags flagsValue;
  uint64_t count = 0;
  std::vector<unsigned> notesAsked;
  // The answer given to each request for a note. Set to false, it lets a test see what the
  // renderer does when a note is refused; the number is recorded either way.
  bool issueNotes = true;
  std::vector<unsigned> fatalNumbers;
  int endRunCalls = 0;
  std::vector<SpecificWalkFrame> frames;

  const FormatSettings &settings() override { return settingsValue; }
  RenderFlags flags() override { return flagsValue; }
  uint64_t countedMessages() override { return count; }
  // A fixed text, so that output containing the time is the same on each run.
  std::string elapsedTime() override { return "0 ms"; }
  bool issueNote(unsigned number, const NoteParameters &, bool) override {
    notesAsked.push_back(number);
    return issueNotes;
  }
  std::vector<SpecificWalkFrame> specificWalkFrames() override { return frames; }
  void recordFatalMessage(unsigned number) override { fatalNumbers.push_back(number); }
  // Only counts the call and returns, so the test goes on and can check that the end of the run
  // was requested.
  void endRunAfterFatal() override { ++endRunCalls; }
};

/// One source file "p.c" in a memory file system, with its source manager.
class SourceFixture {
public:
  explicit SourceFixture(const std::string &text, const std::string &name = "p.c")
      : fs_(new llvm::vfs::InMemoryFileSystem()), files_(clang::FileSystemOptions(), fs_),
        diags_(new clang::DiagnosticIDs(), new clang::DiagnosticOptions(), new clang::IgnoringDiagConsumer()),
        sm_(diags_, files_) {
    // The text is copied, so the caller's string may go away. Adding the file first is also what
    // makes the lookup below succeed, since its result is dereferenced without a check.
    fs_->addFile(name, 0, llvm::MemoryBuffer::getMemBufferCopy(text, name));
    auto entry = files_.getOptionalFileRef(name);
    file_ = sm_.createFileID(*entry, clang::SourceLocation(), clang::SrcMgr::C_User);
    sm_.setMainFileID(file_);
  }
  clang::SourceManager &sm() { return sm_; }
  // Offsets count bytes from 0, and the size of the text itself is allowed as the place just past
  // the last byte.
  clang::SourceLocation at(unsigned offset) { return sm_.getLocForStartOfFile(file_).getLocWithOffset(offset); }
  clang::FullSourceLoc full(unsigned offset) { return clang::FullSourceLoc(at(offset), sm_); }
  /// A macro expansion: the token at `spelling` was produced by the invocation
  /// [invocationBegin, invocationEnd].
  clang::FullSourceLoc expansion(unsigned spelling, unsigned invocationBegin, unsigned invocationEnd,
                                 unsigned length) {
    // Each call adds a new expansion to the source manager, so equal arguments still give distinct
    // locations. For an object-like macro both invocation offsets are the same: expansion(23, 9,
    // 9, 1) is a one-byte token spelled at 23 and produced by the name at 9.
    return clang::FullSourceLoc(
        sm_.createExpansionLoc(at(spelling), at(invocationBegin), at(invocationEnd), length), sm_);
  }

private:
  // The order of these members matters: the file manager uses the file system, and the source
  // manager refers to both the file manager and the diagnostics engine, so each must be built
  // before, and destroyed after, whatever uses it.
  llvm::IntrusiveRefCntPtr<llvm::vfs::InMemoryFileSystem> fs_;
  clang::FileManager files_;
  clang::DiagnosticsEngine diags_;
  clang::SourceManager sm_;
  clang::FileID file_;
};

} // namespace tarvex::test
