// The driver instance of one thread.
#pragma once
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

  OptionRegistry &optionRegistry() { return *registry_; }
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

private:
  void createOptionFileInstance();

  Timekeeper *timekeeper_;
  std::unique_ptr<OptionRegistry> registry_;
  std::unique_ptr<clang::CompilerInstance> optionFileInstance_;
};

} // namespace tarvex
