// Internal-error report, crash handler and process environment.
#pragma once
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

namespace tarvex {

/// The file-name part of a path: the text after the last '/' or '\'.
std::string_view baseFileName(std::string_view path);
/// djb2-style hash of a text, taken from the last character towards the first.
uint32_t hashFileName(std::string_view text);
/// The code printed by the internal-error report for a check at path:line.
uint32_t internalErrorCode(std::string_view path, unsigned line);

/// Prints the framed internal-error report and ends the process by a trap.
[[noreturn]] void reportInternalError(uint32_t code);
[[noreturn]] inline void reportInternalError(std::string_view path, unsigned line) {
  reportInternalError(internalErrorCode(path, line));
}

/// Writes the report body for the given return addresses (exposed for tests).
std::string formatInternalErrorReport(uint32_t code, int diagInfoCode, const char *threadName,
                                      void *const *frames, int frameCount);

/// Prepares the main thread: alternate signal stack, SIGCHLD, SIGSEGV handler unless
/// TRVX_EXCLUDE_EXCEPTION_HANDLER is set, version variables, the optional status line.
void installCrashHandler();
/// Gives the calling thread its own alternate signal stack (in its thread-local storage).
void setUpAlternateSignalStack();
/// Puts back the alternate signal stack the thread had before; a thread that set up its
/// own calls it before it ends, since its storage goes with the thread.
void restoreAlternateSignalStack();
/// Exit status of a crash: distinct from every status a normal run can end with.
int crashExitStatus(int signalNumber);

/// Every getenv/setenv made once the run has started goes through this mutex.
std::mutex &environmentMutex();
void setEnvironmentVariable(const std::string &name, const std::string &value);
/// getenv under the environment mutex; nullopt-like empty optional when absent.
bool getEnvironmentVariable(const std::string &name, std::string &value);
bool isTerminal();

} // namespace tarvex

/// A broken internal invariant: ends the process with the internal-error report.
#define TRVX_CHECK(cond)                                                                           \
  do {                                                                                             \
    if (__builtin_expect(!(cond), 0))                                                              \
      ::tarvex::reportInternalError(__FILE__, __LINE__);                                           \
  } while (0)
#define TRVX_UNREACHABLE() ::tarvex::reportInternalError(__FILE__, __LINE__)
