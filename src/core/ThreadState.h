// Thread-local state of a linting thread.
#pragma once
#include <functional>
#include <memory>
#include <vector>

namespace llvm {
class raw_ostream;
}

namespace tarvex {

class Lint;
class LintContextManager;
class Timekeeper;
class MessageNumberSet;

struct LintThreadState {
  bool isMainThread = false;
  int indirectFileDepth = 0;
  std::vector<std::function<void()>> *threadExitCallbacks = nullptr;
  bool exitHookRaised = false;
  MessageNumberSet *compilerMessageNumbers = nullptr;
  Lint *currentLint = nullptr;
  /// The option contexts of `currentLint`, set and cleared with it, so that the context in
  /// force is reached without the definition of Lint.
  LintContextManager *currentContexts = nullptr;
  Timekeeper *threadTimekeeper = nullptr;
  bool timingEnabled = false;
  int diagInfoCode = 0;
  const char *diagThreadName = nullptr;
  llvm::raw_ostream *outputOverride = nullptr;
  llvm::raw_ostream *errorOverride = nullptr;
  unsigned currentDiagnosticId = 0;
};

namespace detail {
/// The storage of `threadState()`: constant-initialised, so that reaching it costs a
/// thread-pointer offset and no guard.
inline constinit thread_local LintThreadState threadStateStorage;
/// Creates the thread's Lint (the first `currentLint()` of a thread).
Lint &createCurrentLint();
} // namespace detail

/// The calling thread's state (zero-initialised in a new thread).
inline LintThreadState &threadState() { return detail::threadStateStorage; }

/// The output and error streams of the calling thread: the thread's overrides when a
/// worker captures its output, the process's standard streams otherwise. Code that
/// prints must use these, never llvm::outs()/llvm::errs() directly.
llvm::raw_ostream &threadOuts();
llvm::raw_ostream &threadErrs();

/// The thread's Lint, created on first use.
inline Lint &currentLint() {
  Lint *lint = detail::threadStateStorage.currentLint;
  return lint ? *lint : detail::createCurrentLint();
}
/// Makes the thread's Lint from the carrier copy handed to a new module thread
/// (`Lint::CarrierCopy`): a thread that has none yet takes the carrier's contexts; one
/// that has a Lint gets the carrier assigned.
Lint &adoptCurrentLint(Lint &&carrier);
/// Destroys the thread's Lint (end of a worker thread).
void destroyCurrentLint();

} // namespace tarvex
