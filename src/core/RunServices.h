// Services of the run driver that the layers below it call: the pass counter, the module
// threads' shared state, captured output, and the handling of file words. Declared here so
// that nothing below src/driver includes a driver header; implemented in src/driver.
#pragma once
#include "core/UniversalLocation.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace clang {
class CompilerInstance;
}

namespace tarvex {

class Lint;

/// 0 in the first run, then the number of the pass in progress.
int &passCounter();
/// The words of the command line, kept for the wrap-up run and later passes.
std::vector<std::string> &argumentList();
/// The banner line, with its line break.
std::string versionBanner();

/// The count of running module threads, guarded by its mutex and condition variable.
struct RunningModules {
  std::mutex mutex;
  std::condition_variable condition;
  std::atomic<int> running{0};
  std::atomic<int> waitingModuleBuilds{0};
  /// Running module threads that wait for other modules without holding a thread slot.
  std::atomic<int> waitingOutsideSlots{0};
  std::atomic<int> highWater{0};
};
RunningModules &runningModules();

/// Taken while captured module output is written to the real streams.
std::mutex &outputMutex();
/// Called on the main thread before it redirects a standard stream: the text of the modules
/// named so far still goes where it would have gone one module at a time.
void keepStreamsOfPlacesTaken();

bool isModuleThread();
/// Makes the calling thread count as a module thread: for unit tests whose own threads walk
/// units as module threads do, each with its own records.
void markModuleThreadForTesting();
/// Writes the thread's captured output (if any) to the real streams.
void writeCapturedOutput(bool lockHeld);
/// The current module thread waits for other modules without holding its thread slot, so
/// that another module may start meanwhile; after `endWaitOutsideSlot` it runs again, and
/// no module starts until the threads running are within the limit.
void beginWaitOutsideSlot();
void endWaitOutsideSlot();
/// The lengths of the text the current module thread has captured so far.
struct CapturedTextMark {
  size_t out = 0, err = 0;
};
/// None when the thread's text is not captured.
std::optional<CapturedTextMark> markCapturedText();
/// Moves the text captured after `since` back to `at`, ahead of the text captured between
/// the two marks.
void moveCapturedTextBack(const CapturedTextMark &at, const CapturedTextMark &since);
/// Counts the current module thread out of the running modules (once).
void countDownCurrentModuleThread();
/// Waits until no module thread runs; the modules' text is then all written, in order.
void waitForModules();
/// On the main thread at the end of the process: writes the text still kept for its place.
void writeHeldOutput();
/// True once a fatal message stopped the run.
bool runStopped();
/// A module thread whose fatal message stops the run says which module it is: the modules
/// named before it that have not started yet still run, as they would have one at a time.
void noteRunStoppedInModule(unsigned moduleNumber);

/// The compiler instances of the thread's current module; the last is the current one.
std::vector<clang::CompilerInstance *> currentModuleInstances();
clang::CompilerInstance *currentCompilerInstance();

enum FileArgumentMode : int {
  FileArgumentOrdinary = 0,       // a word of option text
  FileArgumentOptionFile = 1,     // read every file as an option file (-indirect, -subfile)
  FileArgumentModuleInterface = 2 // build the module as a module interface unit
};

/// A word that names files: option files are read, other files are linted as modules.
void processFileArgument(Lint &lint, const std::string &word, int mode,
                         const std::string &interfaceName, const UniversalLocation &location);

using OptionFileReader = void (*)(Lint &lint, const std::string &fileName,
                                  const UniversalLocation &location);
/// The option engine installs its option-file reader here.
void setOptionFileReader(OptionFileReader reader);

} // namespace tarvex
