/*
 * Builds and copies a thread's driver state: a copy carries over only the plain flags and
 * counters, while its option registry and option-file compiler instance are built anew.
 */
#include "driver/Lint.h"

#include "diag/LintDiagnosticConsumer.h"
#include "driver/InternalError.h"
#include "driver/Timekeeper.h"
#include "options/OptionRegistry.h"

#include "clang/Basic/Diagnostic.h"
#include "clang/Frontend/CompilerInstance.h"

namespace tarvex {

Lint::Lint() : timekeeper_(&threadTimekeeper()), registry_(std::make_unique<OptionRegistry>()) {
  createOptionFileInstance();
}

// Delegating to the default constructor binds the copy to the timekeeper of the thread that runs
// it, not to `other`'s.
Lint::Lint(const Lint &other) : Lint() {
  quietMode = other.quietMode;
  wrapUpRun = other.wrapUpRun;
  exitStarted = other.exitStarted;
  firstRunModuleCount = other.firstRunModuleCount;
  moduleThreadCount = other.moduleThreadCount;
}

Lint &Lint::operator=(const Lint &other) {
  // Self-assignment would otherwise discard the registered options.
  if (this == &other)
    return *this;
  registry_ = std::make_unique<OptionRegistry>();
  optionFileInstance_.reset();
  createOptionFileInstance();
  exitStarted = other.exitStarted;
  quietMode = other.quietMode;
  wrapUpRun = other.wrapUpRun;
  moduleThreadCount = other.moduleThreadCount;
  firstRunModuleCount = other.firstRunModuleCount;
  return *this;
}

// Defaulted here because the header only forward-declares the types its unique_ptrs delete.
Lint::~Lint() = default;

void Lint::createOptionFileInstance() {
  optionFileInstance_ = std::make_unique<clang::CompilerInstance>();
  optionFileInstance_->createDiagnostics(new LintDiagnosticConsumer(), /*ShouldOwnClient=*/true);
  // The source manager needs both the diagnostics engine and the file manager, so it comes last.
  optionFileInstance_->createFileManager();
  optionFileInstance_->createSourceManager(optionFileInstance_->getFileManager());
}

clang::DiagnosticsEngine &Lint::globalDiagnostics() {
  TRVX_CHECK(optionFileInstance_ && optionFileInstance_->hasDiagnostics());
  return optionFileInstance_->getDiagnostics();
}

} // namespace tarvex
