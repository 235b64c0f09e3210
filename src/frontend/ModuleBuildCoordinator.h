// Coordination of a module run with the front end: source-file events and the wait of
// an importing module for the module-interface build that another thread runs.
#pragma once
#include "clang/Frontend/CompilerInstance.h"

#include <string>

namespace tarvex {

/// Receives the front end's events for one compiler instance.
class ModuleBuildCoordinator {
public:
  virtual ~ModuleBuildCoordinator() = default;
  /// After a successful start of the main file: the module progress line.
  virtual void mainFileEntered(clang::CompilerInstance &ci, clang::FileEntryRef mainFile);
  /// The module's main file is done: undoes the nesting that mainFileEntered added.
  void mainFileLeft();
  /// Before the action's BeginSourceFile: the precompiled header of the module's
  /// language is made ready and named to the front end.
  virtual void aboutToBeginSourceFile(clang::CompilerInstance &ci);
  /// Before every module import: returns when the import may go on.
  virtual void waitForModuleBuild(const std::string &moduleName);
};

/// A compiler instance that tells its coordinator about every module import.
class LintCompilerInstance : public clang::CompilerInstance {
public:
  LintCompilerInstance() : coordinator_(std::make_unique<ModuleBuildCoordinator>()) {}
  ModuleBuildCoordinator &coordinator() { return *coordinator_; }

  clang::ModuleLoadResult loadModule(clang::SourceLocation importLoc, clang::ModuleIdPath path,
                                     clang::Module::NameVisibilityKind visibility,
                                     bool isInclusionDirective) override;

private:
  std::unique_ptr<ModuleBuildCoordinator> coordinator_;
};

/// Module-interface builds of the run, by module name.
enum class ModuleBuildState { Registered, Building, Completed, Ended };
/// Registers (or resets) a build before its thread is started.
void registerModuleInterfaceBuild(const std::string &moduleName);
/// The build's thread has started / has ended (successfully or not).
void moduleInterfaceBuildStarted(const std::string &moduleName);
void moduleInterfaceBuildEnded(const std::string &moduleName, bool completed);
/// Wakes every waiter so that it tests again whether waiting can still end; called
/// whenever the count of running or waiting module threads changes.
void notifyModuleBuildWaiters();
/// Forgets every registered build (tests).
void resetModuleInterfaceBuilds();

/// The stream of module-build trace lines ("MT: ..."): the thread's error stream while the
/// flag ^modules_trace is on in the option context in force, else none.
llvm::raw_ostream *moduleBuildTrace();

/// The wait itself; traces go to `trace` when it is not null.
void waitForModuleInterface(const std::string &moduleName, int maxThreads,
                            llvm::raw_ostream *trace);

} // namespace tarvex
