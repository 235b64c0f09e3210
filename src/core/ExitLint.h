// Exit status and the orderly end of the process.
#pragma once
#include <cstdint>
#include <string>

namespace tarvex {

class Lint;

/// Process-wide message totals and the fatal-message mark.
struct RunTotals {
  uint64_t issued = 0;
  uint64_t supplemental = 0;
  uint64_t counted = 0;
};
/// The counts of the message pipeline.
RunTotals runTotals();
/// Records the first fatal message of the run.
void noteFatalMessage(int messageNumber);
int fatalMessageNumber();

/// Files being written that must not survive an abnormal end (removed by exitLint after a
/// fatal message).
void registerPartialOutputFile(const std::string &path);
void unregisterPartialOutputFile(const std::string &path);

/// Ends the process: computes the status, writes captured output after a fatal message
/// and flushes the streams. After a fatal message in a module thread, the module threads
/// still running finish their modules and write their output first, so that nothing
/// they produced is lost; no further module is started. With `releaseThreads` (the end
/// after the last run, from the main thread: the number of threads the process has by then
/// by design), when no fatal message came and the program set a heap release, that release
/// runs last, once all output is out.
[[noreturn]] void exitLint(Lint &lint, bool final, unsigned releaseThreads = 0);
using HeapRelease = void (*)(unsigned expectedThreads);
void setHeapReleaseAtExit(HeapRelease release);
/// The same with the status given (the user ended the run on purpose).
[[noreturn]] void exitLintWithStatus(Lint &lint, int status);

/// The global wrap-up of the main thread after the last run: thread hint and completion.
/// Message 900: how many messages the run produced over how many modules.
void reportCompletion(Lint &lint);
void globalWrapUp(Lint &lint);
/// The -summary table of every message number issued in the run, to the progress output
/// or to the file -summary=FILE named (refused with 333 in secure mode).
void produceSummary();
/// The closing markup of HTML and XML output ("</body>", "</html>"; "</" tag ">").
void closeMarkupOutput();

} // namespace tarvex
