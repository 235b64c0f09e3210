/*
 * Collects message counts, the first fatal message and the names of unfinished output files from
 * all threads, and ends the process with a status drawn from them. The counts and the fatal mark
 * are atomics; the file set is guarded by a mutex. A fatal message must be recorded with
 * noteFatalMessage before exitLint is called, because the mark decides both the status and whether
 * the fatal path is taken.
 */
#include "driver/ExitLint.h"

#include "diag/LintDiagBuilder.h"
#include "diag/catalogue/Catalogue.h"
#include "driver/Lint.h"
#include "driver/ModuleRun.h"
#include "driver/RunConfig.h"
#include "driver/ThreadState.h"

#include "llvm/Support/FileSystem.h"
#include "llvm/Support/raw_ostream.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <set>
#include <unistd.h>

namespace tarvex {

namespace {
std::atomic<uint64_t> issuedCount{0}, supplementalCount{0}, countedCount{0};
// 0 means that no fatal message has been recorded.
std::atomic<int> firstFatal{0};
std::mutex partialFilesMutex;
// Callers hold partialFilesMutex while they use the returned set.
std::set<std::string> &partialFiles() {
  static std::set<std::string> files;
  return files;
}
} // namespace

int exitStatus(const ExitStatusSettings &s, int fatal, uint64_t counted) {
  int status;
  // A process status keeps eight bits. A count of 300 becomes 255, where its low byte would be 44;
  // an explicit code of 256 is masked to 0.
  if (s.returnCodeOnlyForFailure)
    status = fatal ? 1 : 0;
  else if (s.explicitCode)
    status = s.code & 0xFF;
  else if (s.zero)
    status = 0;
  else
    status = counted > 255 ? 255 : int(counted);
  // Covers -zero, a masked code of 0 and a fatal message that was not counted.
  if (fatal && status == 0)
    status = 1;
  return status;
}

void noteIssuedMessage(bool supplemental, bool countsForExitStatus) {
  ++issuedCount;
  if (supplemental)
    ++supplementalCount;
  if (countsForExitStatus)
    ++countedCount;
}

RunTotals runTotals() { return {issuedCount.load(), supplementalCount.load(), countedCount.load()}; }

void noteFatalMessage(int messageNumber) {
  int none = 0;
  // The exchange succeeds only while the mark is 0, so later fatal messages leave the first in
  // place.
  firstFatal.compare_exchange_strong(none, messageNumber);
}

int fatalMessageNumber() { return firstFatal.load(); }

void registerPartialOutputFile(const std::string &path) {
  std::lock_guard<std::mutex> guard(partialFilesMutex);
  partialFiles().insert(path);
}

void unregisterPartialOutputFile(const std::string &path) {
  std::lock_guard<std::mutex> guard(partialFilesMutex);
  partialFiles().erase(path);
}

void globalWrapUp(Lint &lint) {
  lint.quietMode = false;
  if (lint.moduleThreadCount >= 2 && !runConfig().maxThreadsGiven)
    reportGlobal(diag::defaulting_to_one_thread);
}

void exitLint(Lint &lint, bool final) {
  const int fatal = fatalMessageNumber();
  const RunTotals totals = runTotals();
  const int status = exitStatus(runConfig().exitStatus, fatal, totals.counted);
  lint.exitStarted = true;
  LintThreadState &ts = threadState();
  if (fatal) {
    if (!ts.isMainThread) {
      // A module thread: its output goes out now; the main thread ends the process once
      // the other running modules have finished and written theirs.
      writeCapturedOutput(/*lockHeld=*/false);
      // Counted down only after the output is written, since the main thread may end the process
      // once its wait is over.
      countDownCurrentModuleThread();
      for (;;)
        pause();
    }
    // Waiting comes before locking: modules that still have output to write need the mutex.
    waitForModules();
    outputMutex().lock(); // held until the process ends
    {
      std::lock_guard<std::mutex> guard(partialFilesMutex);
      for (const std::string &path : partialFiles())
        llvm::sys::fs::remove(path);
    }
  }
  // _exit and _Exit flush no stdio buffers and run no destructors, so buffered output has to go
  // out here.
  threadOuts().flush();
  threadErrs().flush();
  llvm::outs().flush();
  llvm::errs().flush();
  fflush(stdout);
  fflush(stderr);
  if (fatal)
    _Exit(status);
  _exit(status);
}

} // namespace tarvex
