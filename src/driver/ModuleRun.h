// Module worker threads: start, throttle, per-module run and count-down.
#pragma once
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

namespace clang {
class CompilerInstance;
}

namespace tarvex {

class Lint;

/// The count of module threads started and not yet counted down, with its mutex and
/// condition variable (notified, all waiters, at every count-down).
struct RunningModules {
  std::mutex mutex;
  std::condition_variable condition;
  /// Changed only under `mutex`; atomic so that the module-build wait can read it.
  std::atomic<int> running{0};
  /// Workers waiting for a module interface that another worker builds.
  std::atomic<int> waitingModuleBuilds{0};
  /// The most threads seen running at once (for tests and reports).
  std::atomic<int> highWater{0};
};
RunningModules &runningModules();

/// The module file names of the first run, in start order.
std::vector<std::string> moduleNames();

/// Serialises the writing of captured output to the real streams.
std::mutex &outputMutex();

/// Starts a module thread (main thread only) and waits until fewer than the thread limit
/// run. `interfaceName` is set for a module-interface build.
void startModule(Lint &lint, const std::string &fileName, const std::string &interfaceName);

/// Blocks until no module thread runs.
void waitForModules();

/// Lints one module in the calling thread with its own Lint.
void lintModule(Lint &lint, const std::string &fileName, const std::string &interfaceName);

/// The compiler instances of the calling thread's current module (the last is current).
std::vector<clang::CompilerInstance *> currentModuleInstances();
clang::CompilerInstance *currentCompilerInstance();

/// Body of a module thread; exposed so tests can drive threads with their own work.
/// The work runs with the thread's copy of the parent's state in place.
using ModuleWork = void (*)(Lint &lint, const std::string &fileName,
                            const std::string &interfaceName);
void setModuleWorkForTesting(ModuleWork work);

/// Writes the calling module thread's captured output to the real streams (under the
/// output mutex unless the caller holds it) and removes the capture.
void writeCapturedOutput(bool lockHeld);
/// True in a module worker thread.
bool isModuleThread();
/// Counts the calling module thread down (once).
void countDownCurrentModuleThread();

/// Module threads end early once a fatal message has stopped the run.
bool runStopped();

} // namespace tarvex
