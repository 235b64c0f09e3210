#include "driver/ModuleRun.h"

#include "ast/CheckRegistry.h"
#include "contexts/LibraryRegions.h"
#include "contexts/LintContextManager.h"
#include "diag/LintDiagBuilder.h"
#include "diag/catalogue/Catalogue.h"
#include "core/ExitLint.h"
#include "core/InternalError.h"
#include "core/Lint.h"
#include "metrics/MetricOptions.h"
#include "driver/Run.h"
#include "core/RunConfig.h"
#include "core/ThreadState.h"
#include "core/Timekeeper.h"
#include "frontend/CompilerSetup.h"
#include "frontend/ModuleBuildCoordinator.h"
#include "frontend/SizeOptions.h"
#include "options/OptionRegistry.h"

#include "clang/Frontend/CompilerInstance.h"
#include "llvm/Support/raw_ostream.h"

#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>
#include <pthread.h>
#include <unistd.h>

namespace tarvex {

namespace {

std::mutex moduleNamesMutex;
std::vector<std::string> &moduleNameList() {
  static std::vector<std::string> names;
  return names;
}

std::atomic<ModuleWork> moduleWork{nullptr};

/// The compiler instances of the thread's current module; destroyed with the module.
thread_local std::vector<std::unique_ptr<LintCompilerInstance>> threadInstances;

/// What a new module thread receives.
struct ModuleThreadArguments {
  Lint lint;
  RunConfig config;
  std::string fileName;
  std::string interfaceName;
};

/// Captured output of a module thread that may run beside others.
struct CapturedOutput {
  std::string out, err;
  llvm::raw_string_ostream outStream{out}, errStream{err};
};

void writeAll(int fd, const std::string &text) {
  const char *data = text.data();
  size_t size = text.size();
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      return;
    data += n;
    size -= size_t(n);
  }
}

thread_local CapturedOutput *threadCapture = nullptr;
thread_local bool moduleThread = false;
thread_local bool countedDown = false;

void countDown() {
  if (countedDown)
    return;
  countedDown = true;
  RunningModules &rm = runningModules();
  {
    std::lock_guard<std::mutex> guard(rm.mutex);
    --rm.running;
  }
  rm.condition.notify_all();
  notifyModuleBuildWaiters();
}

void lintModuleThread(ModuleThreadArguments &args) {
  LintThreadState &ts = threadState();
  moduleThread = true;
  ts.diagThreadName = args.fileName.c_str();
  std::vector<std::function<void()>> exitCallbacks;
  ts.threadExitCallbacks = &exitCallbacks;
  setUpAlternateSignalStack();
  TRVX_CHECK(!ts.isMainThread);

  runConfig() = args.config;
  // Several modules may run at once: everything this thread prints is kept and written
  // in one piece when the module ends. Installed before any compiler instance exists,
  // since diagnostic consumers bind the stream they are created with.
  std::unique_ptr<CapturedOutput> capture;
  if (runConfig().maxThreads != 1) {
    capture = std::make_unique<CapturedOutput>();
    ts.outputOverride = &capture->outStream;
    ts.errorOverride = &capture->errStream;
    threadCapture = capture.get();
  }
  currentLint() = args.lint;

  const std::string &interfaceName = args.interfaceName;
  if (!interfaceName.empty())
    moduleInterfaceBuildStarted(interfaceName);
  ModuleWork work = moduleWork.load();
  (work ? work : &lintModule)(currentLint(), args.fileName, interfaceName);

  threadInstances.clear();
  writeCapturedOutput(/*lockHeld=*/false);
  capture.reset();
  destroyThreadTimekeeper();
  destroyCurrentLint();
  if (!interfaceName.empty()) {
    bool built = !fatalMessageNumber();
    moduleInterfaceBuildEnded(interfaceName, built);
  }
  ts.diagThreadName = "thread exiting";
  countDown();
  for (std::function<void()> &callback : exitCallbacks)
    callback();
  ts.threadExitCallbacks = nullptr;
}

void *moduleThreadEntry(void *raw) {
  std::unique_ptr<ModuleThreadArguments> args(static_cast<ModuleThreadArguments *>(raw));
  lintModuleThread(*args);
  return nullptr;
}

} // namespace

RunningModules &runningModules() {
  static RunningModules state;
  return state;
}

std::vector<std::string> moduleNames() {
  std::lock_guard<std::mutex> guard(moduleNamesMutex);
  return moduleNameList();
}

std::mutex &outputMutex() {
  static std::mutex m;
  return m;
}

void writeCapturedOutput(bool lockHeld) {
  LintThreadState &ts = threadState();
  if (!threadCapture) {
    threadOuts().flush();
    threadErrs().flush();
    return;
  }
  std::unique_lock<std::mutex> guard(outputMutex(), std::defer_lock);
  if (!lockHeld)
    guard.lock();
  ts.outputOverride = nullptr;
  ts.errorOverride = nullptr;
  writeAll(STDOUT_FILENO, threadCapture->out);
  writeAll(STDERR_FILENO, threadCapture->err);
  threadCapture->out.clear();
  threadCapture->err.clear();
  threadCapture = nullptr;
}

void countDownCurrentModuleThread() { countDown(); }

bool isModuleThread() { return moduleThread; }

void setModuleWorkForTesting(ModuleWork work) { moduleWork.store(work); }

bool runStopped() { return fatalMessageNumber() != 0; }

void startModule(Lint &lint, const std::string &fileName, const std::string &interfaceName) {
  TRVX_CHECK(threadState().isMainThread);
  if (runStopped())
    return;
  RunConfig &config = runConfig();
  LintContext &context = currentContext();
  defaultAlignmentsFromSizes(context.alignments, context.sizes);
  if (!lint.globalContext().metricOptions.frozen)
    finalizeMetricOptions(lint.globalContext().metricOptions);
  TRVX_CHECK(config.maxThreads >= 1);
  // Main-thread text written so far comes before the module's.
  threadOuts().flush();
  threadErrs().flush();

  RunningModules &rm = runningModules();
  std::unique_lock<std::mutex> guard(rm.mutex);
  config.moduleInterfaceRequest = interfaceName;
  auto *args = new ModuleThreadArguments{lint, config, fileName, interfaceName};
  args->lint.moduleNumber = unsigned(lint.moduleThreadCount) + 1;
  config.moduleInterfaceRequest.clear();
  pthread_t thread;
  int rc = pthread_create(&thread, nullptr, moduleThreadEntry, args);
  if (rc != 0) {
    delete args;
    guard.unlock();
    llvm::errs() << "thread constructor failed: " << strerror(rc) << "\n";
    noteFatalMessage(-1);
    exitLint(lint, true);
  }
  pthread_detach(thread);

  if (lint.wrapUpRun || passCounter() != 0) {
    ++lint.moduleThreadCount;
  } else {
    ++lint.firstRunModuleCount;
    ++lint.moduleThreadCount;
    std::lock_guard<std::mutex> names(moduleNamesMutex);
    moduleNameList().push_back(fileName);
  }
  int now = ++rm.running;
  for (int seen = rm.highWater.load(); now > seen && !rm.highWater.compare_exchange_weak(seen, now);)
    ;
  for (;;) {
    int limit = config.maxThreads;
    if (rm.waitingModuleBuilds.load() > 0 && config.maxThreads > 1)
      ++limit;
    TRVX_CHECK(config.maxThreads > 1 || limit == 1);
    if (rm.running.load() < limit)
      break;
    rm.condition.wait(guard);
  }
}

void waitForModules() {
  RunningModules &rm = runningModules();
  std::unique_lock<std::mutex> guard(rm.mutex);
  rm.condition.wait(guard, [&] { return rm.running.load() == 0; });
}

std::vector<clang::CompilerInstance *> currentModuleInstances() {
  std::vector<clang::CompilerInstance *> out;
  for (auto &ci : threadInstances)
    out.push_back(ci.get());
  return out;
}

clang::CompilerInstance *currentCompilerInstance() {
  return threadInstances.empty() ? nullptr : threadInstances.back().get();
}

void lintModule(Lint &lint, const std::string &fileName, const std::string &interfaceName) {
  // A module thread's copy of the driver arrives with an empty registry: the options, and
  // with them the compiler-instance callbacks, are registered before any instance exists.
  if (!threadState().isMainThread && lint.optionRegistry().empty())
    registerAllOptions(lint.optionRegistry());
  RunConfig &config = runConfig();
  if (config.insideModule)
    return;
  if (config.subFileMode == 3)
    config.subFileMode = 0;
  config.insideModule = true;
  bool firstRun = !lint.wrapUpRun && passCounter() == 0;
  if (!interfaceName.empty() && !firstRun) {
    config.insideModule = false;
    return;
  }
  threadInstances.push_back(createCompilerInstance(fileName));
  LintCompilerInstance &ci = *threadInstances.back();
  applyIncludeDirectories(ci, currentContext());
  lint.runCompilerInstanceCallbacks(ci);
  SizeInconsistency bad = checkSizeConsistency(currentContext().sizes);
  if (bad.found) {
    reportGlobal(diag::bad_sizes) << bad.firstType << bad.firstSize << bad.secondType
                                  << bad.secondSize;
    noteFatalMessage(319);
    exitLint(lint, true);
  }
  // A later run parses the module only when an analysis of that run acts for it; the
  // messages of every other check were decided in the first run.
  bool parse =
      firstRun || CheckRegistry::instance().walkActsInLaterRun(currentContext(), lint.wrapUpRun);
  // The module's own text is library code after -library or a matching +libm; the mark
  // of -library is spent on this module.
  LintContext &current = currentContext();
  pushLibraryState(current.library.isLibraryModule(fileName, current.isOn(Flag::ff)));
  current.library.moduleIsLibrary = false;
  // A preprocessed module is not analysed: only its fatal messages are written.
  bool quietBefore = lint.quietMode;
  lint.quietMode = lint.quietMode || current.preprocessOnly;
  runModuleAction(ci, interfaceName, parse);
  lint.quietMode = quietBefore;
  popLibraryState();
  config.insideModule = false;
}

} // namespace tarvex
