/*
 * Builds, copies and tears down the per-thread driver state. A full instance has its own option
 * registry and a compiler instance for messages outside modules, neither of which is shared with
 * the source of a copy. State reaches a new thread in two steps: a carrier copy takes the contexts
 * and run state, then the thread's own instance moves the contexts out and copies the rest.
 */
#include "core/Lint.h"

#include "diag/LintDiagnosticConsumer.h"
#include "core/InternalError.h"
#include "core/Timekeeper.h"
#include "hooks/HookState.h"
#include "options/OptionRegistry.h"

#include "clang/Basic/Diagnostic.h"
#include "clang/Frontend/CompilerInstance.h"

namespace tarvex {

Lint::Lint() : timekeeper_(&threadTimekeeper()), registry_(std::make_unique<OptionRegistry>()) {
  createOptionFileInstance();
}

// The contexts are copied as the members are made: making them empty first and then
// assigning cost a module thread as much again.
Lint::Lint(const Lint &other) : Lint(other, CarrierCopy{}) { createOptionFileInstance(); }

// The moves take just the two contexts, so the hook state and run flags are still intact in the
// carrier when copyRunState reads them. The timekeeper is that of the thread running this
// constructor, so construct it on the new thread.
Lint::Lint(Lint &&carrier, FromCarrier)
    : timekeeper_(&threadTimekeeper()), registry_(std::make_unique<OptionRegistry>()),
      contextManager_(std::move(carrier.contextManager_)), globalContext_(std::move(carrier.globalContext_)) {
  createOptionFileInstance();
  copyRunState(carrier);
}

// Leaves optionFileInstance_ null: calling globalDiagnostics on such a copy is an internal error.
Lint::Lint(const Lint &other, CarrierCopy)
    : timekeeper_(&threadTimekeeper()), registry_(std::make_unique<OptionRegistry>()),
      contextManager_(other.contextManager_), globalContext_(other.globalContext_) {
  copyRunState(other);
}

void Lint::copyRunState(const Lint &other) {
  copyHookState(*this, other);
  quietMode = other.quietMode;
  wrapUpRun = other.wrapUpRun;
  exitStarted = other.exitStarted;
  firstRunModuleCount = other.firstRunModuleCount;
  moduleThreadCount = other.moduleThreadCount;
  moduleNumber = other.moduleNumber;
}

void Lint::addRecursiveMutexTypeValue(int64_t value) {
  for (int64_t known : recursiveMutexTypeValues)
    if (known == value)
      return;
  recursiveMutexTypeValues.push_back(value);
}

Lint &Lint::operator=(const Lint &other) {
  if (this == &other)
    return *this;
  registry_ = std::make_unique<OptionRegistry>();
  // The old compiler instance is destroyed before its replacement is built, so the two never exist
  // together.
  optionFileInstance_.reset();
  createOptionFileInstance();
  contextManager_ = other.contextManager_;
  globalContext_ = other.globalContext_;
  copyHookState(*this, other);
  compilerInstanceCallbacks_.clear();
  exitStarted = other.exitStarted;
  quietMode = other.quietMode;
  wrapUpRun = other.wrapUpRun;
  moduleThreadCount = other.moduleThreadCount;
  moduleNumber = other.moduleNumber;
  firstRunModuleCount = other.firstRunModuleCount;
  return *this;
}

// Runs while the members still exist, since they are destroyed after this body.
Lint::~Lint() { releaseHookState(*this); }

void Lint::runCompilerInstanceCallbacks(clang::CompilerInstance &instance) const {
  for (CompilerInstanceCallback callback : compilerInstanceCallbacks_)
    callback(instance);
}

void Lint::createOptionFileInstance() {
  optionFileInstance_ = std::make_unique<clang::CompilerInstance>();
  // Must come first: the source manager is built on both the diagnostics engine and the file
  // manager.
  createConfiguredDiagnostics(*optionFileInstance_, new LintDiagnosticConsumer());
  optionFileInstance_->createFileManager();
  optionFileInstance_->createSourceManager(optionFileInstance_->getFileManager());
}

clang::DiagnosticsEngine &Lint::globalDiagnostics() {
  TRVX_CHECK(optionFileInstance_ && optionFileInstance_->hasDiagnostics());
  return optionFileInstance_->getDiagnostics();
}

} // namespace tarvex
