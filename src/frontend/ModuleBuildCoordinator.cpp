/*
 * Lets a module that imports another wait until a different thread has built that interface, and
 * announces each main file as it is entered. One registry for the whole process maps module names
 * to build states: a build is registered first, then marked started and ended, and loadModule
 * waits on that state before it hands the import to clang. The wait also compares the counts of
 * waiting and running modules, and gives up when no running module is left to finish the build.
 * Where both locks are held, the registry's is taken before the counts' mutex.
 */
#include "frontend/ModuleBuildCoordinator.h"
#include "pp/CrossModuleMacros.h"

#include "contexts/LintContextManager.h"
#include "core/FileNames.h"
#include "core/Lint.h"
#include "core/RunServices.h"
#include "core/RunConfig.h"
#include "core/ThreadState.h"
#include "frontend/PrecompiledHeader.h"

#include "clang/Basic/LangOptions.h"

#include <condition_variable>
#include <map>
#include <mutex>

namespace tarvex {

namespace {

struct BuildRegistry {
  std::mutex lock;
  std::condition_variable built;
  std::map<std::string, ModuleBuildState> builds;
};

BuildRegistry &registry() {
  static BuildRegistry r;
  return r;
}

void trace(llvm::raw_ostream *os, const std::string &text) {
  if (os)
    *os << "MT: " << text << "\n";
}

} // namespace

void registerModuleInterfaceBuild(const std::string &moduleName) {
  BuildRegistry &r = registry();
  {
    std::lock_guard<std::mutex> guard(r.lock);
    r.builds[moduleName] = ModuleBuildState::Registered;
  }
  r.built.notify_all();
}

// Wakes nobody, because Building does not end a wait. A name that was not registered is ignored.
void moduleInterfaceBuildStarted(const std::string &moduleName) {
  BuildRegistry &r = registry();
  std::lock_guard<std::mutex> guard(r.lock);
  auto it = r.builds.find(moduleName);
  if (it != r.builds.end())
    it->second = ModuleBuildState::Building;
}

// Either result ends a wait, so a failed build releases its importers too. The notification comes
// after the lock is released, so that woken threads do not at once block on it.
void moduleInterfaceBuildEnded(const std::string &moduleName, bool completed) {
  BuildRegistry &r = registry();
  {
    std::lock_guard<std::mutex> guard(r.lock);
    auto it = r.builds.find(moduleName);
    if (it != r.builds.end())
      it->second = completed ? ModuleBuildState::Completed : ModuleBuildState::Ended;
  }
  r.built.notify_all();
}

// Must be called without the registry lock held, since that mutex is not recursive.
void notifyModuleBuildWaiters() {
  BuildRegistry &r = registry();
  // Taking the lock orders this wake-up after a waiter's test of the counts.
  { std::lock_guard<std::mutex> guard(r.lock); }
  r.built.notify_all();
}

void resetModuleInterfaceBuilds() {
  BuildRegistry &r = registry();
  std::lock_guard<std::mutex> guard(r.lock);
  r.builds.clear();
}

void waitForModuleInterface(const std::string &name, int maxThreads, llvm::raw_ostream *os) {
  trace(os, "checking module build status for '" + name + "'");
  BuildRegistry &r = registry();
  std::unique_lock<std::mutex> guard(r.lock);
  auto it = r.builds.find(name);
  if (it == r.builds.end()) {
    trace(os, "unrecognized module name '" + name + "'");
    return;
  }
  if (it->second == ModuleBuildState::Completed) {
    trace(os, "build already completed for '" + name + "'");
    return;
  }
  // With a single thread, no other one could finish the build while this one sleeps.
  if (maxThreads == 1) {
    trace(os, "prior serial build of registered module '" + name +
                  "' incomplete - waiting is not applicable in single-threaded mode");
    return;
  }
  trace(os, "waiting for module '" + name + "' to finish building");
  RunningModules &rm = runningModules();
  {
    std::lock_guard<std::mutex> counts(rm.mutex);
    ++rm.waitingModuleBuilds;
  }
  // The main thread may start one more module while a worker waits.
  rm.condition.notify_all();
  auto leave = [&] {
    std::lock_guard<std::mutex> counts(rm.mutex);
    --rm.waitingModuleBuilds;
  };
  // With two running modules, the first waiter finds 1 >= 2 false and sleeps. If the other then
  // starts to wait, 2 >= 2 holds and it gives up, so the first can go on waiting for it.
  auto hopeless = [&] { return rm.waitingModuleBuilds.load() >= rm.running.load(); };
  if (hopeless()) {
    trace(os, "!!! abandoning wait for '" + name + "' to build because all running threads are waiting");
    // The registry lock is released first because notifyModuleBuildWaiters takes it again. The
    // count drops before the wake-up, so that the other waiters test the new value.
    guard.unlock();
    leave();
    notifyModuleBuildWaiters();
    return;
  }
  // Done when the build completed or its thread ended; hopeless when every running
  // thread waits, so that no thread is left that could complete the build.
  for (;;) {
    // Looked up afresh on each pass, since wait releases the lock and the state may change
    // meanwhile.
    ModuleBuildState state = r.builds[name];
    if (state == ModuleBuildState::Completed || state == ModuleBuildState::Ended)
      break;
    if (hopeless()) {
      trace(os, "!!! abandoning wait for '" + name + "' to build because all running threads are waiting");
      break;
    }
    r.built.wait(guard);
  }
  guard.unlock();
  trace(os, "wait target module '" + name + "' has finished building");
  leave();
  notifyModuleBuildWaiters();
}

llvm::raw_ostream *moduleBuildTrace() {
  return currentContext().isOn(Flag::dbg_modules_trace) ? &threadErrs() : nullptr;
}

void ModuleBuildCoordinator::waitForModuleBuild(const std::string &moduleName) {
  waitForModuleInterface(moduleName, runConfig().maxThreads, moduleBuildTrace());
}

void ModuleBuildCoordinator::aboutToBeginSourceFile(clang::CompilerInstance &ci) {
  preparePrecompiledHeader(ci);
}

// The file number is the interned index plus one, so index 0 shows as #1. The outermost module has
// depth 0, and one entered inside it passes 4 * 1 = 4 to the progress report. Each call needs a
// matching mainFileLeft, or the depth and the verbosity file stay raised.
void ModuleBuildCoordinator::mainFileEntered(clang::CompilerInstance &ci,
                                             clang::FileEntryRef mainFile) {
  LintGlobalContext &global = currentLint().globalContext();
  LintContext &context = currentContext();
  const size_t number = global.internFileReference(mainFile.getUniqueID()) + 1;
  const std::string name = applyFileNameFlag(displayFileName(mainFile.getName().str()), context.flag(Flag::fn));
  pushVerbosityFile(context.verbosity, name, int64_t(number));
  const int depth = global.nestingDepth++;
  const char *what = runConfig().moduleInterfaceRequest.empty() ? "Module" : "Building Module Interface";
  std::string line = std::string("\n--- ") + what + ":   ";
  if (context.verbosity.fileNumbers)
    line += "#" + std::to_string(number) + " ";
  line += name;
  line += ci.getLangOpts().CPlusPlus ? " (C++)\n" : " (C)\n";
  reportRunProgress(line, 4 * depth, ProgressKind::Module);
}

void ModuleBuildCoordinator::mainFileLeft() {
  --currentLint().globalContext().nestingDepth;
  popVerbosityFile(currentContext().verbosity);
}

clang::ModuleLoadResult LintCompilerInstance::loadModule(clang::SourceLocation importLoc,
                                                         clang::ModuleIdPath path,
                                                         clang::Module::NameVisibilityKind visibility,
                                                         bool isInclusionDirective) {
  if (!path.empty() && path[0].first) {
    // The module built may itself wait for this one's turn to compare macro definitions:
    // this one compares first.
    compareModuleMacroDefinitions(hasSourceManager() ? &getSourceManager() : nullptr);
    // Only the first component of the path is waited for, so the path A.B waits for A. The import
    // goes on even when the wait was given up.
    coordinator_->waitForModuleBuild(path[0].first->getName().str());
  }
  return clang::CompilerInstance::loadModule(importLoc, path, visibility, isInclusionDirective);
}

} // namespace tarvex
