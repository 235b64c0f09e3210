#include "driver/ModuleRun.h"

#include "ast/CheckRegistry.h"
#include "ast/ExternalRegistry.h"
#include "ast/LintASTConsumer.h"
#include "ast/WalkExtensions.h"
#include "contexts/LibraryRegions.h"
#include "contexts/LintContextManager.h"
#include "diag/DiagnosticHook.h"
#include "diag/LintDiagBuilder.h"
#include "diag/catalogue/Catalogue.h"
#include "core/ExitLint.h"
#include "core/InternalError.h"
#include "core/Lint.h"
#include "metrics/MetricOptions.h"
#include "driver/Run.h"
#include "driver/ThreadStacks.h"
#include "core/RunConfig.h"
#include "core/ThreadState.h"
#include "hooks/HookRaisers.h"
#include "core/Timekeeper.h"
#include "frontend/CompilerSetup.h"
#include "frontend/ModuleBuildCoordinator.h"
#include "frontend/SizeOptions.h"
#include "options/OptionRegistry.h"
#include "pp/CrossModuleMacros.h"

#include "clang/Frontend/CompilerInstance.h"
#include "llvm/Support/FileSystem.h"
#include "llvm/Support/raw_ostream.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include "tools/BuiltinFunctionList.h"

#include <malloc.h>
#include <deque>
#include <map>
#include <memory>
#include <pthread.h>
#include <fcntl.h>
#include <fcntl.h>
#include <unistd.h>

namespace tarvex {

namespace {

std::mutex moduleNamesMutex;
std::vector<std::string> &moduleNameList() {
  static std::vector<std::string> names;
  return names;
}

std::atomic<ModuleWork> moduleWork{nullptr};

/// The first module (by number) whose fatal message stopped the run; none for a fatal
/// message of the main thread, which comes after every module named so far.
std::atomic<unsigned> stoppingModule{~0u};

/// The stack of a module thread. The front end and the analyses recurse over expressions
/// (an operand chain of tens of thousands of terms is valid code); the pages are only
/// reserved, and a thread touches what its deepest expression needs.
constexpr size_t kModuleThreadStackSize = size_t(512) << 20;

/// The compiler instances of the thread's current module; destroyed with the module.
thread_local std::vector<std::unique_ptr<LintCompilerInstance>> threadInstances;

/// What a new module thread receives.
struct ModuleThreadArguments {
  Lint lint;
  RunConfig config;
  std::string fileName;
  std::string interfaceName;
  unsigned macroComparisonTurn = 0;
  bool comparesMacros = true;
  uint64_t outputPlace = 0;
};

/// Captured output of a module thread that may run beside others.
struct CapturedOutput {
  std::string out, err;
  llvm::raw_string_ostream outStream{out}, errStream{err};
  MessageTallyDelta tally; // the messages of the text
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
thread_local uint64_t threadOutputPlace = 0;
thread_local unsigned threadModuleNumber = 0;

// --- output in the order of the modules -------------------------------------------------
// With several module threads, a module's text is kept until the module ends and written
// once every module started before it has written its own: the output comes in the order
// the modules were named, whatever the number of threads and however long each takes. The
// main thread's own text between two module starts takes a place of its own in that order.
// Places are handed out by the main thread; the rest is guarded by the output mutex.
// Once a fatal message has stopped the run, the text of a module named after the one that
// stopped it is not written (as with one thread, where such a module never starts), and its
// messages are taken back from the run's counts; a place is written only after the places
// before it, so whether its module was named after the stopping one is known by then.
struct HeldText {
  std::string out, err;
  MessageTallyDelta tally;
  unsigned moduleNumber = 0; // 0 for the main thread's text
};
// An output redirection while places are open applies to the places taken after it: those
// taken before it keep the streams they would have been written to one module at a time.
struct EarlierStreams {
  uint64_t endPlace; // for the places before this one (and after the previous such end)
  int out, err;      // copies of the standard streams as they were
};
struct OrderedOutput {
  uint64_t issued = 0; // places handed out
  uint64_t next = 0;   // the place written next
  std::map<uint64_t, HeldText> held;
  std::deque<EarlierStreams> earlier; // by end place; later places go to the standard streams
  CapturedOutput mainText; // the main thread's text while module places are open
  bool mainCaptured = false;
};

OrderedOutput &orderedOutput() {
  static OrderedOutput ordered;
  return ordered;
}

std::mutex &outputMutexInstance() {
  static std::mutex m;
  return m;
}

uint64_t takeOutputPlace() { return orderedOutput().issued++; }

/// Writes a place's text, unless a module named before its module stopped the run, to the
/// streams in force when the place was taken.
void writePlace(uint64_t place, const std::string &out, const std::string &err, const MessageTallyDelta *tally,
                unsigned moduleNumber) {
  if (moduleNumber != 0 && moduleNumber > stoppingModule.load()) {
    if (tally)
      MessageCounts::withdraw(*tally);
    return;
  }
  std::deque<EarlierStreams> &earlier = orderedOutput().earlier;
  while (!earlier.empty() && earlier.front().endPlace <= place) {
    ::close(earlier.front().out);
    ::close(earlier.front().err);
    earlier.pop_front();
  }
  writeAll(earlier.empty() ? STDOUT_FILENO : earlier.front().out, out);
  writeAll(earlier.empty() ? STDERR_FILENO : earlier.front().err, err);
}

/// Writes the text of place `place`, or keeps it until the places before it are written.
/// Called with the output mutex held.
void depositOutput(uint64_t place, std::string &out, std::string &err, const MessageTallyDelta *tally = nullptr,
                   unsigned moduleNumber = 0) {
  OrderedOutput &ordered = orderedOutput();
  if (place != ordered.next) {
    HeldText &slot = ordered.held[place];
    slot.out = std::move(out);
    slot.err = std::move(err);
    if (tally)
      slot.tally = *tally;
    slot.moduleNumber = moduleNumber;
    return;
  }
  writePlace(place, out, err, tally, moduleNumber);
  ++ordered.next;
  for (auto it = ordered.held.begin(); it != ordered.held.end() && it->first == ordered.next;
       it = ordered.held.erase(it)) {
    writePlace(it->first, it->second.out, it->second.err, &it->second.tally, it->second.moduleNumber);
    ++ordered.next;
  }
}

/// The main thread's text written since the last module start goes into its place.
void depositMainText() {
  OrderedOutput &ordered = orderedOutput();
  if (!ordered.mainCaptured)
    return;
  threadOuts().flush();
  threadErrs().flush();
  std::lock_guard<std::mutex> guard(outputMutexInstance());
  depositOutput(takeOutputPlace(), ordered.mainText.out, ordered.mainText.err);
  ordered.mainText.out.clear();
  ordered.mainText.err.clear();
}

/// While module places are open, the main thread's text is captured to keep its place.
void captureMainText(bool on) {
  OrderedOutput &ordered = orderedOutput();
  LintThreadState &ts = threadState();
  if (on == ordered.mainCaptured)
    return;
  threadOuts().flush();
  threadErrs().flush();
  ordered.mainCaptured = on;
  ts.outputOverride = on ? &ordered.mainText.outStream : nullptr;
  ts.errorOverride = on ? &ordered.mainText.errStream : nullptr;
}

/// Writes whatever is still kept, in place order (a place never filled is skipped).
void drainHeldOutput() {
  OrderedOutput &ordered = orderedOutput();
  for (auto &[place, text] : ordered.held)
    writePlace(place, text.out, text.err, &text.tally, text.moduleNumber);
  ordered.held.clear();
  ordered.next = ordered.issued;
  for (const EarlierStreams &streams : ordered.earlier) {
    ::close(streams.out);
    ::close(streams.err);
  }
  ordered.earlier.clear();
}
thread_local bool moduleThread = false;
thread_local bool countedDown = false;

/// Starts the modules waiting for a slot while one is free, once all of the run's modules
/// are named; called by a module thread that gives its slot up, with the running mutex held.
void startModulesInFreedSlot();

void countDown() {
  if (countedDown)
    return;
  countedDown = true;
  RunningModules &rm = runningModules();
  {
    std::lock_guard<std::mutex> guard(rm.mutex);
    --rm.running;
    startModulesInFreedSlot();
  }
  rm.condition.notify_all();
  notifyModuleBuildWaiters();
}

// --- units kept for the wrap-up ---------------------------------------------------------
// A first-run module thread whose unit the wrap-up reads keeps the unit (syntax tree,
// source manager, option contexts) and waits, counted out of the running modules, instead
// of ending. The wrap-up run's thread for the same module then skips the parse and has the
// waiting thread run the wrap-up over the kept unit (the checks of its declarations, and
// the walk of the calls other modules recorded when value tracking replays some), taking
// their output in its own place. When the runs are over the waiting threads end;
// if no run follows, without taking their units apart, which the program's exit does at
// no cost. A unit is kept while the program's resident memory stays within a budget
// (TARVEX_WRAPUP_KEEP_MB, default 512; 0 keeps none); the wrap-up parses the other
// modules again.

/// Module number to the value-tracking walks its first run started.
std::mutex walkCountMutex;
std::map<unsigned, int32_t> &firstRunWalkCounts() {
  static auto *counts = new std::map<unsigned, int32_t>;
  return *counts;
}
void noteFirstRunWalkCount(unsigned module, int32_t count) {
  std::lock_guard<std::mutex> guard(walkCountMutex);
  firstRunWalkCounts()[module] = count;
}
int32_t firstRunWalkCount(unsigned module) {
  std::lock_guard<std::mutex> guard(walkCountMutex);
  auto it = firstRunWalkCounts().find(module);
  return it == firstRunWalkCounts().end() ? 0 : it->second;
}

struct KeptModule {
  enum class Step { Waiting, Check, Checked, Release };
  std::mutex mutex;
  std::condition_variable condition;
  Step step = Step::Waiting;
  bool endOfRuns = false; // with Release: no run follows
  bool walk = false;      // with Check: the wrap-up walks the unit before its checks
  std::vector<std::string> skippedBodies; // the functions whose bodies the wrap-up's parse skips
  bool taken = false;     // claimed by the wrap-up run; under keptMutex
  std::string fileName;
  std::string out, err;   // the checks' captured output
};

std::mutex keptMutex;
std::condition_variable keptCondition;
std::atomic<unsigned> parkedThreads{0};
/// Module number to its kept unit. Neither the list nor its entries are destroyed: a
/// waiting thread may outlive the program's static objects when a fatal message ends
/// the run.
std::map<unsigned, KeptModule *> &keptModules() {
  static auto *kept = new std::map<unsigned, KeptModule *>;
  return *kept;
}
int keptThreads = 0; // threads that kept a unit and have not ended; under keptMutex

size_t keptUnitBudget() {
  static const size_t budget = [] {
    const char *text = std::getenv("TARVEX_WRAPUP_KEEP_MB");
    char *end = nullptr;
    unsigned long long mb = text ? std::strtoull(text, &end, 10) : 512;
    if (text && (end == text || *end != '\0'))
      mb = 512;
    return size_t(mb) << 20;
  }();
  return budget;
}

/// The bytes of memory the program holds resident that no file backs (its heaps and the
/// stacks' touched pages), all threads together. Read from /proc/self/statm, one small
/// read; mallinfo2, the fallback, walks every free chunk of every arena while it holds
/// the arena's lock, which stalls the other module threads' allocations.
size_t unbackedMemoryInUse() {
  int fd = ::open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
  if (fd >= 0) {
    char text[128];
    ssize_t n = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    unsigned long long size = 0, resident = 0, shared = 0;
    if (n > 0) {
      text[n] = '\0';
      if (std::sscanf(text, "%llu %llu %llu", &size, &resident, &shared) == 3 && resident >= shared)
        return size_t(resident - shared) * size_t(::sysconf(_SC_PAGESIZE));
    }
  }
  struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
}

/// Runs the wrap-up checks of the kept unit on its own thread; their output goes to the
/// module's captured text when there is one (else straight out, in turn with the wrap-up
/// thread, which waits).
void checkKeptUnit(KeptModule &kept, CapturedOutput *capture) {
  LintThreadState &ts = threadState();
  if (capture) {
    ts.outputOverride = &capture->outStream;
    ts.errorOverride = &capture->errStream;
  }
  checkKeptUnitAtWrapUp(*threadInstances.back(), kept.walk);
  threadOuts().flush();
  threadErrs().flush();
  if (capture) {
    kept.out = std::move(capture->out);
    kept.err = std::move(capture->err);
    capture->out.clear();
    capture->err.clear();
    ts.outputOverride = nullptr;
    ts.errorOverride = nullptr;
  }
}

void endKeptThread();

/// Keeps the thread's unit for the wrap-up when the budget allows: writes the module's
/// output, counts the module out and serves the wrap-up until the unit is let go. False
/// when the unit is not kept.
bool keepUnitUntilWrapUp(const std::string &fileName, CapturedOutput *capture) {
  if (!unitKeptForWrapUp() || threadInstances.size() != 1 || runStopped())
    return false;
  if (unbackedMemoryInUse() > keptUnitBudget()) {
    clearUnitKeyMap();
    keepUnitForWrapUp(false);
    return false;
  }
  auto *kept = new KeptModule;
  kept->fileName = fileName;
  kept->skippedBodies = takeBodiesSkippedAtWrapUp();
  {
    std::lock_guard<std::mutex> guard(keptMutex);
    ++keptThreads;
    keptModules()[currentLint().moduleNumber] = kept;
  }
  writeCapturedOutput(/*lockHeld=*/false);
  countDown();

  using Step = KeptModule::Step;
  std::unique_lock<std::mutex> lock(kept->mutex);
  kept->condition.wait(lock, [&] { return kept->step != Step::Waiting; });
  if (kept->step == Step::Check) {
    lock.unlock();
    checkKeptUnit(*kept, capture);
    lock.lock();
    kept->step = Step::Checked;
    kept->condition.notify_all();
    kept->condition.wait(lock, [&] { return kept->step == Step::Release; });
  }
  bool endOfRuns = kept->endOfRuns;
  lock.unlock();
  if (endOfRuns) {
    // No run follows: the thread takes nothing apart (the process's exit frees it all),
    // counts itself ended and stays until the exit.
    (void)threadInstances.back().release();
    // Counted as parked before it counts itself ended, so that the main thread, which
    // waits for the end, sees the count whole.
    parkedThreads.fetch_add(1, std::memory_order_release);
    endKeptThread();
    for (;;)
      ::pause();
  }
  return true;
}

/// At the end of a thread that kept its unit.
void endKeptThread() {
  {
    std::lock_guard<std::mutex> guard(keptMutex);
    --keptThreads;
  }
  keptCondition.notify_all();
}

/// The kept unit of module `number` of the first run, claimed for the wrap-up; null when
/// there is none for `fileName`.
KeptModule *takeKeptModule(unsigned number, const std::string &fileName) {
  std::lock_guard<std::mutex> guard(keptMutex);
  auto it = keptModules().find(number);
  if (it == keptModules().end() || it->second->taken || it->second->fileName != fileName)
    return nullptr;
  it->second->taken = true;
  return it->second;
}

/// Has the kept unit's thread run the wrap-up (with `walk`, the walk of the unit first);
/// waits until it is done.
void checkKeptModule(KeptModule &kept, bool walk) {
  std::unique_lock<std::mutex> lock(kept.mutex);
  kept.walk = walk;
  kept.step = KeptModule::Step::Check;
  kept.condition.notify_all();
  kept.condition.wait(lock, [&] { return kept.step == KeptModule::Step::Checked; });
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
    threadOutputPlace = args.outputPlace;
    threadModuleNumber = args.lint.moduleNumber;
    MessageCounts::setThreadTally(&capture->tally);
  }
  adoptCurrentLint(std::move(args.lint));
  // The module's copy of the driver's semantics records is made here, beside the other
  // modules, not by the main thread as it starts them.
  currentLint().globalContext().semanticsRegistry.ownRecords();

  const std::string &interfaceName = args.interfaceName;
  if (!interfaceName.empty())
    moduleInterfaceBuildStarted(interfaceName);
  // With its text captured, a module whose turn to compare macro definitions has not
  // come when its parse ends goes on with its walk and compares after it.
  beginMacroComparisonTurn(args.macroComparisonTurn, args.comparesMacros,
                           capture != nullptr && interfaceName.empty());
  ModuleWork work = moduleWork.load();
  (work ? work : &lintModule)(currentLint(), args.fileName, interfaceName);
  // The module's command-pipe helpers end with it.
  shutdownModuleCommandPipes();
  // A module whose parse did not reach its end still takes its turn, for the later ones.
  endModuleMacroComparisons();
  bool kept = keepUnitUntilWrapUp(args.fileName, capture.get());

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
  if (kept)
    endKeptThread();
  for (std::function<void()> &callback : exitCallbacks)
    callback();
  ts.threadExitCallbacks = nullptr;
  restoreAlternateSignalStack();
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

std::mutex &outputMutex() { return outputMutexInstance(); }

void keepStreamsOfPlacesTaken() {
  OrderedOutput &ordered = orderedOutput();
  if (!threadState().isMainThread || !ordered.mainCaptured)
    return;
  // The main thread's text so far belongs before the redirection too.
  depositMainText();
  std::lock_guard<std::mutex> guard(outputMutexInstance());
  if (ordered.next == ordered.issued)
    return;
  const int out = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 0);
  const int err = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
  if (out < 0 || err < 0) {
    if (out >= 0)
      ::close(out);
    if (err >= 0)
      ::close(err);
    return;
  }
  ordered.earlier.push_back({ordered.issued, out, err});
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
  MessageCounts::setThreadTally(nullptr);
  depositOutput(threadOutputPlace, threadCapture->out, threadCapture->err, &threadCapture->tally,
                threadModuleNumber);
  threadCapture->tally = {};
  threadCapture->out.clear();
  threadCapture->err.clear();
  threadCapture = nullptr;
}

void countDownCurrentModuleThread() { countDown(); }

void beginWaitOutsideSlot() {
  RunningModules &rm = runningModules();
  {
    std::lock_guard<std::mutex> guard(rm.mutex);
    ++rm.waitingOutsideSlots;
  }
  rm.condition.notify_all();
}

void endWaitOutsideSlot() {
  RunningModules &rm = runningModules();
  std::lock_guard<std::mutex> guard(rm.mutex);
  --rm.waitingOutsideSlots;
}

std::optional<CapturedTextMark> markCapturedText() {
  if (!threadCapture)
    return std::nullopt;
  threadOuts().flush();
  threadErrs().flush();
  return CapturedTextMark{threadCapture->out.size(), threadCapture->err.size()};
}

void moveCapturedTextBack(const CapturedTextMark &at, const CapturedTextMark &since) {
  if (!threadCapture)
    return;
  threadOuts().flush();
  threadErrs().flush();
  auto move = [](std::string &text, size_t to, size_t from) {
    if (to <= from && from <= text.size())
      std::rotate(text.begin() + std::ptrdiff_t(to), text.begin() + std::ptrdiff_t(from), text.end());
  };
  move(threadCapture->out, at.out, since.out);
  move(threadCapture->err, at.err, since.err);
}

unsigned parkedKeptThreads() { return parkedThreads.load(std::memory_order_acquire); }

void releaseKeptUnits(bool endOfRuns) {
  std::map<unsigned, KeptModule *> kept;
  {
    std::lock_guard<std::mutex> guard(keptMutex);
    kept.swap(keptModules());
  }
  for (auto &[number, module] : kept) {
    std::lock_guard<std::mutex> lock(module->mutex);
    module->step = KeptModule::Step::Release;
    module->endOfRuns = endOfRuns;
    module->condition.notify_all();
  }
  std::unique_lock<std::mutex> guard(keptMutex);
  keptCondition.wait(guard, [] { return keptThreads == 0; });
}

bool isModuleThread() { return moduleThread; }

void markModuleThreadForTesting() { moduleThread = true; }

void setModuleWorkForTesting(ModuleWork work) { moduleWork.store(work); }

bool runStopped() { return fatalMessageNumber() != 0; }

void noteRunStoppedInModule(unsigned moduleNumber) {
  abandonMacroComparisonTurns();
  for (unsigned seen = stoppingModule.load();
       moduleNumber < seen && !stoppingModule.compare_exchange_weak(seen, moduleNumber);)
    ;
}

namespace {

/// Modules named but not started yet (main thread only). With several threads a free slot
/// goes to the longest module waiting, by the size of its file, so that a long module named
/// late does not run alone at the end; each keeps the number, the place of its text and
/// the turn it was given when it was named. The main thread reads the run's words on, and
/// the modules start once they are read, or while more modules wait than a bound.
struct PendingModule {
  ModuleThreadArguments *args;
  uint64_t size;
};
std::vector<PendingModule> pendingModules;
constexpr size_t kPendingModulesPerThread = 8;
/// Set while the main thread waits for the end of a run whose modules are all named. A
/// module thread that gives its slot up then starts the waiting modules itself, as the
/// main thread would, instead of waking the main thread to start them: on a loaded
/// machine each wake-up of a thread costs about a millisecond, and the slot stays empty
/// meanwhile. Under the running mutex.
bool everyModuleNamed = false;

uint64_t moduleSizeEstimate(const std::string &fileName) {
  uint64_t size = 0;
  if (llvm::sys::fs::file_size(fileName, size))
    return 0;
  return size;
}

/// Whether another module may start: the running threads, less those that wait for other
/// modules outside their slot, are within the limit. Called with the running mutex held.
bool threadSlotFree() {
  RunningModules &rm = runningModules();
  const RunConfig &config = runConfig();
  int limit = config.maxThreads;
  if (rm.waitingModuleBuilds.load() > 0 && config.maxThreads > 1)
    ++limit;
  TRVX_CHECK(config.maxThreads > 1 || limit == 1);
  return rm.running.load() - rm.waitingOutsideSlots.load() < limit;
}

/// Starts the thread of a module; the error of its creation when there is none.
int startModuleThread(ModuleThreadArguments *args) {
  int rc = startThreadOnReusedStack(kModuleThreadStackSize, moduleThreadEntry, args);
  if (rc != 0) {
    // A smaller address space than the stack wants: the system's default stack.
    pthread_t thread;
    rc = pthread_create(&thread, nullptr, moduleThreadEntry, args);
    if (rc == 0)
      pthread_detach(thread);
  }
  return rc;
}

/// Counts a module whose thread started among the running modules. Called with the running
/// mutex held.
void countStartedModule() {
  RunningModules &rm = runningModules();
  int now = ++rm.running;
  for (int seen = rm.highWater.load(); now > seen && !rm.highWater.compare_exchange_weak(seen, now);)
    ;
}

/// Starts the thread of a module, counted among the running modules; a thread that cannot
/// be made ends the run. Called with the running mutex held (`guard`).
void launchModuleThread(Lint &lint, ModuleThreadArguments *args, std::unique_lock<std::mutex> &guard) {
  int rc = startModuleThread(args);
  if (rc != 0) {
    if (runConfig().maxThreads != 1) {
      std::string none;
      std::lock_guard<std::mutex> output(outputMutexInstance());
      depositOutput(args->outputPlace, none, none);
    }
    delete args;
    guard.unlock();
    llvm::errs() << "thread constructor failed: " << strerror(rc) << "\n";
    noteFatalMessage(-1);
    exitLint(lint, true);
  }
  countStartedModule();
}

size_t pendingModuleBound() { return size_t(std::max(runConfig().maxThreads, 1)) * kPendingModulesPerThread; }

/// The waiting module whose turn it is when a slot is free: the longest; but while as many
/// modules as there are threads wait, each holding its unit, for modules named before
/// them, the module named first instead, the one they are likeliest to wait for. Called
/// with the running mutex held.
std::vector<PendingModule>::iterator nextPendingModule() {
  bool manyWaiting = runningModules().waitingOutsideSlots.load() >= runConfig().maxThreads;
  auto next = pendingModules.begin();
  for (auto it = pendingModules.begin(); it != pendingModules.end(); ++it)
    if (manyWaiting ? it->args->lint.moduleNumber < next->args->lint.moduleNumber : it->size > next->size)
      next = it;
  return next;
}

/// Once a fatal message has stopped the run, a module named after the one that stopped it
/// does not start: its place is filled with no text and it is let go.
bool dropModuleAfterStop(ModuleThreadArguments *args) {
  if (!runStopped() || args->lint.moduleNumber <= stoppingModule.load())
    return false;
  std::string none;
  std::lock_guard<std::mutex> output(outputMutexInstance());
  depositOutput(args->outputPlace, none, none);
  delete args;
  return true;
}

/// Starts waiting modules, the longest first, while a slot is free. With `all`, waits for
/// slots until every waiting module has started; else only while more modules wait than
/// the bound. Once a fatal message has stopped the run, only the modules named before the
/// one that stopped it start.
void startPendingModules(Lint &lint, std::unique_lock<std::mutex> &guard, bool all) {
  RunningModules &rm = runningModules();
  const size_t bound = pendingModuleBound();
  while (!pendingModules.empty()) {
    if (!threadSlotFree()) {
      if (!all && pendingModules.size() < bound)
        return;
      rm.condition.wait(guard);
      continue;
    }
    auto next = nextPendingModule();
    ModuleThreadArguments *args = next->args;
    pendingModules.erase(next);
    if (dropModuleAfterStop(args))
      continue;
    launchModuleThread(lint, args, guard);
  }
}

void startModulesInFreedSlot() {
  if (!everyModuleNamed)
    return;
  while (!pendingModules.empty() && threadSlotFree()) {
    auto next = nextPendingModule();
    ModuleThreadArguments *args = next->args;
    if (dropModuleAfterStop(args)) {
      pendingModules.erase(next);
      continue;
    }
    // A thread that cannot be made is left to the main thread, which ends the run on it.
    if (startModuleThread(args) != 0)
      return;
    pendingModules.erase(next);
    countStartedModule();
  }
}

} // namespace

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
  auto *args = new ModuleThreadArguments{Lint(lint, Lint::CarrierCopy{}), config, fileName, interfaceName};
  args->lint.moduleNumber = unsigned(lint.moduleThreadCount) + 1;
  config.moduleInterfaceRequest.clear();
  // Macro definitions are compared across modules in the first run only.
  args->comparesMacros = !lint.wrapUpRun && passCounter() == 0;
  if (args->comparesMacros)
    args->macroComparisonTurn = takeMacroComparisonTurn();
  if (config.maxThreads != 1) {
    // The main thread's text so far keeps its place before the module's.
    depositMainText();
    args->outputPlace = takeOutputPlace();
    captureMainText(true);
  }
  if (lint.wrapUpRun || passCounter() != 0) {
    ++lint.moduleThreadCount;
  } else {
    ++lint.firstRunModuleCount;
    ++lint.moduleThreadCount;
    std::lock_guard<std::mutex> names(moduleNamesMutex);
    moduleNameList().push_back(fileName);
  }

  // A message limit counts the run's messages in the order of the modules, so that the same
  // message reaches it whatever the number of threads: the modules then run one at a time.
  const bool oneAtATime = context.formatSettings.limit.messageLimit >= 0;
  if (config.maxThreads != 1 && interfaceName.empty() && !oneAtATime) {
    // Held until the run's words are read (or the bound is reached), so that the longest
    // modules take the first slots.
    pendingModules.push_back({args, moduleSizeEstimate(fileName)});
    if (pendingModules.size() >= pendingModuleBound())
      startPendingModules(lint, guard, /*all=*/false);
    return;
  }
  // One thread, or a module-interface build: the modules named before it start first,
  // then it, and the next is named once a slot is free.
  startPendingModules(lint, guard, /*all=*/true);
  if (oneAtATime)
    rm.condition.wait(guard, [&] { return rm.running.load() == 0; });
  launchModuleThread(lint, args, guard);
  if (oneAtATime)
    rm.condition.wait(guard, [&] { return rm.running.load() == 0; });
  else
    rm.condition.wait(guard, threadSlotFree);
}

void waitForModules() {
  RunningModules &rm = runningModules();
  std::unique_lock<std::mutex> guard(rm.mutex);
  everyModuleNamed = true;
  startPendingModules(currentLint(), guard, /*all=*/true);
  rm.condition.wait(guard, [&] { return rm.running.load() == 0; });
  everyModuleNamed = false;
  guard.unlock();
  writeHeldOutput();
}

void writeHeldOutput() {
  if (!threadState().isMainThread || !orderedOutput().mainCaptured)
    return;
  depositMainText();
  captureMainText(false);
  std::lock_guard<std::mutex> output(outputMutexInstance());
  drainHeldOutput();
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

namespace {

/// -generate-builtin-function-list: after a module of the first pass (not one that only
/// produced preprocessed output or built an interface), in that module's AST context. A
/// file that cannot be written is left unwritten without a message: the list is a
/// debugging aid and never changes the module's messages or the exit status.
void writeBuiltinFunctionList(clang::CompilerInstance &ci, bool eligible) {
  std::string arch, fileName, error;
  if (!eligible || !ci.hasASTContext() || !builtinFunctionListRequest(arch, fileName))
    return;
  generateBuiltinFunctionList(ci.getASTContext(), arch, fileName, error);
}

} // namespace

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
  raiseModuleOpenEvent(fileName);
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
  // messages of every other check were decided in the first run. A first run keeps its
  // unit for a wrap-up that reads only declarations; that wrap-up then parses nothing. It
  // keeps it too where value tracking may walk the module's functions again for the calls
  // of modules after it: which of them call in is known only at the wrap-up.
  const CheckRegistry &registry = CheckRegistry::instance();
  bool parse = firstRun || registry.walkActsInLaterRun(currentContext(), lint.wrapUpRun);
  if (firstRun)
    keepUnitForWrapUp(moduleThread && interfaceName.empty() && !config.unitCheck &&
                      !currentContext().preprocessOnly && keptUnitBudget() != 0 &&
                      (registry.walkActsInLaterRun(currentContext(), /*wrapUpRun=*/true) ||
                       valueTrackingMayReplay(currentContext())) &&
                      !registry.wrapUpNeedsParse(currentContext()));
  KeptModule *kept = nullptr;
  if (lint.wrapUpRun && interfaceName.empty() && parse &&
      !registry.wrapUpNeedsParse(currentContext()))
    kept = takeKeptModule(lint.moduleNumber, fileName);
  // The wrap-up's parse keeps the body of a function another module registered as a
  // signal handler, which the kept unit left out of its declarations: parsed again (the
  // unit waits to be let go with the others).
  if (kept && namesPendingSignalHandler(kept->skippedBodies))
    kept = nullptr;
  // Decided where the wrap-up's parse would decide whether to keep the bodies. That parse
  // skips them all where value tracking has nothing to walk in the module: another
  // analysis that walks the unit then sees no body, which the kept unit cannot show.
  const bool walkKept = kept && registry.wrapUpWalksUnit(currentContext());
  if (walkKept && !valueTrackingEnabled(currentContext()))
    kept = nullptr;
  if (kept)
    parse = false;
  // The module's own text is library code after -library or a matching +libm; the mark
  // of -library is spent on this module.
  LintContext &current = currentContext();
  const LintContextManager::Position moduleStart = lint.contextManager().position();
  pushLibraryState(current.library.isLibraryModule(fileName, current.isOn(Flag::ff)));
  current.library.moduleIsLibrary = false;
  // A preprocessed module is not analysed: only its fatal messages are written.
  bool quietBefore = lint.quietMode;
  lint.quietMode = lint.quietMode || current.preprocessOnly;
  // The wrap-up's walks of a module go on counting from the module's first run, as they
  // do on the thread that kept its unit, whether the unit was kept or is parsed again.
  if (lint.wrapUpRun && parse)
    valueTrackingWalkCounter() = firstRunWalkCount(lint.moduleNumber);
  runModuleAction(ci, interfaceName, parse);
  if (firstRun)
    noteFirstRunWalkCount(lint.moduleNumber, valueTrackingWalkCounter());
  if (kept) {
    checkKeptModule(*kept, walkKept);
    threadOuts() << kept->out;
    threadErrs() << kept->err;
  }
  lint.quietMode = quietBefore;
  // A unit kept for the wrap-up leaves one of its regions in force; the module's library
  // state is taken back from the context the module started in, not from that region.
  lint.contextManager().switchToPosition(moduleStart);
  popLibraryState();
  writeBuiltinFunctionList(ci, firstRun && interfaceName.empty() && !currentContext().preprocessOnly);
  config.insideModule = false;
}

} // namespace tarvex
