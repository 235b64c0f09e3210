// The driver instance of one thread.
#pragma once
#include "contexts/LintContextManager.h"
#include "core/TypographicalKeys.h"
#include "options/LintGlobalContext.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace clang {
class CompilerInstance;
class DiagnosticsEngine;
} // namespace clang

namespace tarvex {

class OptionRegistry;
class Timekeeper;

/// Everything one linting thread knows: its options, its compiler instances and its
/// results. The main thread creates one at start-up; a module thread takes a copy of
/// its parent's.
class Lint {
public:
  Lint();
  ~Lint();
  Lint(const Lint &other);
  Lint &operator=(const Lint &other);
  /// A copy that only carries `other`'s state to a new module thread, which copies it
  /// again: it has no option-file compiler instance, which costs a diagnostics engine
  /// with the whole message catalogue registered in it.
  struct CarrierCopy {};
  Lint(const Lint &other, CarrierCopy);
  /// The module thread's own Lint made from the carrier copy, taking its contexts instead
  /// of copying them again; the carrier is left to be destroyed.
  struct FromCarrier {};
  Lint(Lint &&carrier, FromCarrier);

  OptionRegistry &optionRegistry() { return *registry_; }
  /// The option contexts of this thread (copied from the parent's).
  LintContextManager &contextManager() { return contextManager_; }
  /// Run-wide option state: flag table, run settings, message groups.
  LintGlobalContext &globalContext() { return globalContext_; }

  using CompilerInstanceCallback = void (*)(clang::CompilerInstance &);
  /// Registered by option registration; run in order on every new compiler instance.
  void addCompilerInstanceCallback(CompilerInstanceCallback callback) {
    compilerInstanceCallbacks_.push_back(callback);
  }
  void runCompilerInstanceCallbacks(clang::CompilerInstance &instance) const;
  Timekeeper &timekeeper() { return *timekeeper_; }

  /// The compiler instance that reads option files and issues messages outside modules.
  clang::CompilerInstance &optionFileCompilerInstance() { return *optionFileInstance_; }
  /// Its diagnostics engine.
  clang::DiagnosticsEngine &globalDiagnostics();

  bool quietMode = false;
  bool wrapUpRun = false;
  bool exitStarted = false;
  int firstRunModuleCount = 0;
  int moduleThreadCount = 0;
  /// In a module thread: the module's ordinal in its run (1 for the first module started);
  /// the wrap-up run starts the modules in the same order, so a module keeps its number.
  unsigned moduleNumber = 0;
  /// The look-alike identifier keys of the module walked by this instance (a copy of the
  /// instance starts with an empty table).
  TypographicalKeyTable typographicalKeys;
  /// The values that PTHREAD_MUTEX_RECURSIVE or PTHREAD_MUTEX_RECURSIVE_NP is defined to in
  /// the module walked by this instance, in the order first met, for the thread analysis
  /// to recognise recursive mutex attributes (a copy of the instance starts with none).
  std::vector<int64_t> recursiveMutexTypeValues;
  void addRecursiveMutexTypeValue(int64_t value);

private:
  void createOptionFileInstance();
  /// A copy's hook state, run flags and module counters (not its tables of one module).
  void copyRunState(const Lint &other);

  Timekeeper *timekeeper_;
  std::unique_ptr<OptionRegistry> registry_;
  std::unique_ptr<clang::CompilerInstance> optionFileInstance_;
  LintContextManager contextManager_;
  LintGlobalContext globalContext_;
  std::vector<CompilerInstanceCallback> compilerInstanceCallbacks_;
};

} // namespace tarvex
