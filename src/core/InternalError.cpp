/*
 * Ends the process with a printed report when an internal check fails or a SIGSEGV arrives, and
 * gives locked access to the environment. A failed check packs its file name and line into one
 * code, formats the report as a string and stops by a trap. A crash signal goes to a handler that
 * formats into a stack buffer and exits with a status. Both paths take the diagnostic code and
 * thread name from the calling thread's state. The alternate signal stack belongs to one thread,
 * so each thread sets up and restores its own.
 */
#include "core/InternalError.h"

#include "core/ThreadState.h"
#include "core/Version.h"

#include "llvm/Support/ErrorHandling.h"
#include "llvm/Support/raw_ostream.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <execinfo.h>
#include <sys/resource.h>
#include <unistd.h>

namespace tarvex {

namespace {
// Any fixed value works; it only keeps codes from looking like plain line numbers.
constexpr uint32_t kErrorCodeMask = 0x5A3C96E1u;
constexpr size_t kAltStackSize = 0x8000;
// Thread-local because sigaltstack works per thread: two threads in the handler at once must not
// share this memory.
alignas(16) thread_local char altStackBuffer[kAltStackSize];
std::atomic<bool> crashReported{false};

// A write may take just part of the data, so the rest is offered again from where it stopped. An
// error or a zero result ends the attempt silently.
void writeAll(int fd, const char *data, size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n <= 0)
      return;
    data += n;
    size -= size_t(n);
  }
}

// LLVM's own message is dropped. The file and line are those of this call, so failures arriving
// from LLVM share one error code.
[[noreturn]] void llvmFatalError(void *, const char *, bool) {
  reportInternalError(__FILE__, __LINE__);
}
} // namespace

std::string_view baseFileName(std::string_view path) {
  size_t pos = path.find_last_of("/\\");
  return pos == std::string_view::npos ? path : path.substr(pos + 1);
}

// Arithmetic wraps modulo 2^32, and bytes from 0x80 up count as negative. For "ab" the 'b' comes
// first: 5381 * 33 + 98 = 177671, then 177671 * 33 + 97 = 5863240.
uint32_t hashFileName(std::string_view text) {
  uint32_t h = 5381;
  for (size_t i = text.size(); i-- > 0;)
    h = h * 33u + uint32_t(int32_t(static_cast<signed char>(text[i])));
  return h;
}

uint32_t internalErrorCode(std::string_view path, unsigned line) {
  uint32_t h = hashFileName(baseFileName(path)) & 0xFFFFu;
  uint32_t l = line & 0xFFFFu;
  uint32_t code = 0;
  for (int digit = 0; digit < 4; ++digit) {
    code |= ((l >> (4 * digit)) & 0xFu) << (8 * digit);
    code |= ((h >> (4 * digit)) & 0xFu) << (8 * digit + 4);
  }
  return code ^ kErrorCodeMask;
}

std::string formatInternalErrorReport(uint32_t code, int diagInfoCode, const char *threadName,
                                      void *const *frames, int frameCount) {
  std::string out;
  char line[160];
  out += "                   === INTERNAL ERROR ===\n";
  out += "Tarvex has encountered a serious error from which recovery\n";
  out += "is not possible and will now terminate.  Please provide the\n";
  out += "information below to " TARVEX_MAKER " technical support\n";
  out += "at " TARVEX_SUPPORT_CONTACT ".  If feasible, please provide a reduced\n";
  out += "test case along with any necessary options/configuration\n";
  out += "required to reproduce the issue.\n";
  out += " /--------------------------------------------------------\\\n";
  snprintf(line, sizeof line, "C| Tarvex Version: %s\n", TARVEX_VERSION_TEXT " " TARVEX_PLATFORM " 64-bit");
  out += line;
  snprintf(line, sizeof line, "U| Int. Error Code: %08X\n", code);
  out += line;
  snprintf(line, sizeof line, "T| Diagnostic Info: (%d) (%s)\n", diagInfoCode,
           threadName ? threadName : "unknown thread");
  out += line;
  static const char margins[] = " CUT";
  for (int i = 0; i < frameCount; ++i) {
    snprintf(line, sizeof line, "%c|   0x%016lX\n", margins[i % 4],
             static_cast<unsigned long>(reinterpret_cast<uintptr_t>(frames[i])));
    out += line;
  }
  // The margin letters repeat in fours, and a group that has reached its C is completed with empty
  // lines. Six frames leave a rest of 2: the last two carry a blank and C, so U and T are added. A
  // rest of 1 has just the blank and needs nothing.
  int rest = frameCount % 4;
  if (rest == 2)
    out += "U|\nT|\n";
  else if (rest == 3)
    out += "T|\n";
  out += " \\--------------------------------------------------------/\n";
  out += "                   === INTERNAL ERROR ===\n";
  return out;
}

void reportInternalError(uint32_t code) {
  void *frames[62];
  // Taken before anything else is called, so the list shows the path to the failed check, at most
  // 62 frames deep.
  int count = backtrace(frames, 62);
  LintThreadState &ts = threadState();
  std::string report = formatInternalErrorReport(code, ts.diagInfoCode, ts.diagThreadName, frames, count);
  // The messages still in the output stream's buffer come before the report.
  llvm::outs().flush();
  fflush(stdout);
  writeAll(STDOUT_FILENO, report.data(), report.size());
  // End at once by a trap; no core file is wanted from a report that says it all.
  struct rlimit noCore = {0, 0};
  setrlimit(RLIMIT_CORE, &noCore);
  // Stops without running destructors or exit handlers. The limit above must be set before this,
  // since the trap's signal would otherwise be free to dump core.
  __builtin_trap();
}

int crashExitStatus(int signalNumber) { return 128 + signalNumber; }

static void onCrashSignal(int signalNumber) {
  // The first thread to get here sees false and writes the report. A later one waits with no
  // signal blocked, so it can't end the process or mix its own text into the report before the
  // first one exits.
  if (crashReported.exchange(true)) {
    sigset_t none;
    sigemptyset(&none);
    sigsuspend(&none);
    return;
  }
  // The messages still in the output stream's buffer come before the report: a flush
  // writes the stream's own buffer with write(2) and takes no lock.
  llvm::outs().flush();
  // Formatted with async-signal-safe primitives only and written with write(2): the
  // crashing thread may hold the stdio lock.
  LintThreadState &ts = threadState();
  char buf[1024];
  int len = snprintf(buf, sizeof buf,
                     "\n                   === CRASH ===\n"
                     "Tarvex " TARVEX_VERSION_TEXT " for " TARVEX_PLATFORM
                     " has crashed: Diag Info Code %d.\n"
                     "Please contact " TARVEX_MAKER " Technical Support at " TARVEX_SUPPORT_CONTACT ".\n"
                     "If feasible, please provide a reduced test case along with any necessary\n"
                     "options/configuration required to reproduce the issue.\n",
                     ts.diagInfoCode);
  writeAll(STDOUT_FILENO, buf, size_t(len));
  if (ts.diagThreadName) {
    len = snprintf(buf, sizeof buf, "\nThread: %s\n", ts.diagThreadName);
  } else {
    len = snprintf(buf, sizeof buf, "\nThread: unknown");
  }
  writeAll(STDOUT_FILENO, buf, size_t(len));
  static const char tail[] = "                   === CRASH ===\n\n";
  writeAll(STDOUT_FILENO, tail, sizeof tail - 1);
  // Unlike exit, this runs no exit handlers or static destructors, which could hang or fault again
  // in a crashed process.
  _exit(crashExitStatus(signalNumber));
}

namespace {
/// The alternate signal stack the thread had before it took its own.
thread_local stack_t previousAltStack{};
// Set only when sigaltstack succeeded, so previousAltStack is read back only when it was really
// filled.
thread_local bool altStackReplaced = false;
} // namespace

// Call it once before the matching restore: a second call would record this thread's own buffer as
// the previous stack, and the restore would then leave it in use.
void setUpAlternateSignalStack() {
  stack_t ss{};
  ss.ss_sp = altStackBuffer;
  ss.ss_size = kAltStackSize;
  ss.ss_flags = 0;
  altStackReplaced = sigaltstack(&ss, &previousAltStack) == 0;
}

void restoreAlternateSignalStack() {
  if (!altStackReplaced)
    return;
  altStackReplaced = false;
  // What the thread had: none (disabled), or the one its runtime gave it and frees itself.
  if (previousAltStack.ss_flags & SS_DISABLE) {
    stack_t off{};
    off.ss_flags = SS_DISABLE;
    sigaltstack(&off, nullptr);
  } else {
    sigaltstack(&previousAltStack, nullptr);
  }
}

void installCrashHandler() {
  setUpAlternateSignalStack();
  bool exclude = getenv("TRVX_EXCLUDE_EXCEPTION_HANDLER") != nullptr;
  // With SIGCHLD ignored, ended children are reaped by the system and leave no zombies, so a later
  // wait can't collect their exit status.
  signal(SIGCHLD, SIG_IGN);
  if (!exclude) {
    struct sigaction sa {};
    sa.sa_handler = onCrashSignal;
    sigemptyset(&sa.sa_mask);
    // Runs the handler on the alternate stack; after a stack overflow the normal one has no room
    // left for it.
    sa.sa_flags = SA_ONSTACK;
    sigaction(SIGSEGV, &sa, nullptr);
  }
  static const std::pair<const char *, const char *> versionVariables[] = {
      {"LINT_MAJOR_VERSION", "2"}, {"LINT_MINOR_VERSION", "2"}, {"LINT_PATCH_LEVEL", "0"},
      {"LINT_VERSION", "2020"},    {"LINT_BETA_LEVEL", "0"},
  };
  for (auto &[name, value] : versionVariables)
    setEnvironmentVariable(name, value);
  // Consistency failures inside LLVM and clang end in the same report.
  llvm::install_fatal_error_handler(llvmFatalError, nullptr);
  llvm::install_bad_alloc_error_handler(llvmFatalError, nullptr);
  if (getenv("TRVX_EXCEPTION_HANDLER_INSTALL_STATUS")) {
    fprintf(stderr, "Exception handler %s\n", exclude ? "not installed" : "installed");
    fflush(stderr);
  }
}

std::mutex &environmentMutex() {
  // A function-local static is made on first use, so the mutex is ready even for a caller that
  // runs during static initialisation.
  static std::mutex m;
  return m;
}

void setEnvironmentVariable(const std::string &name, const std::string &value) {
  std::lock_guard<std::mutex> lock(environmentMutex());
  setenv(name.c_str(), value.c_str(), 1);
}

bool getEnvironmentVariable(const std::string &name, std::string &value) {
  std::lock_guard<std::mutex> lock(environmentMutex());
  const char *v = getenv(name.c_str());
  if (!v)
    return false;
  // Copied while the lock is held, because a later setenv may invalidate the pointer from getenv.
  // When the variable is absent, the caller's string is left as it was.
  value = v;
  return true;
}

bool isTerminal() { return isatty(STDOUT_FILENO) != 0; }

} // namespace tarvex
