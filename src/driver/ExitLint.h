// Exit status and the orderly end of the process.
#pragma once
#include <cstdint>
#include <string>

namespace tarvex {

class Lint;

/// How the exit status is chosen (-exitcode, -zero, flag rz).
struct ExitStatusSettings {
  bool returnCodeOnlyForFailure = false; // flag rz
  bool explicitCode = false;             // -exitcode=n
  int code = 0;
  bool zero = false; // -zero
};

/// The exit status: under rz 1 after a fatal message else 0; else the explicit code;
/// else 0 under -zero; else the counted messages, at most 255. A run that issued a
/// fatal message never ends with status 0.
int exitStatus(const ExitStatusSettings &settings, int fatalMessageNumber, uint64_t countedMessages);

/// Process-wide message totals and the fatal-message mark.
struct RunTotals {
  uint64_t issued = 0;
  uint64_t supplemental = 0;
  uint64_t counted = 0;
};
/// Counts one issued message (the message pipeline calls it).
void noteIssuedMessage(bool supplemental, bool countsForExitStatus);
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
/// they produced is lost; no further module is started.
[[noreturn]] void exitLint(Lint &lint, bool final);

/// The global wrap-up of the main thread after the last run: thread hint and completion.
void globalWrapUp(Lint &lint);

} // namespace tarvex
