#include "driver/Run.h"

#include "driver/InternalError.h"
#include "driver/Lint.h"
#include "driver/ThreadState.h"
#include "driver/Timekeeper.h"
#include "driver/Version.h"
#include "options/OptionRegistry.h"

#include "clang/Basic/SourceManager.h"
#include "clang/Frontend/CompilerInstance.h"
#include "llvm/Support/MemoryBuffer.h"
#include "llvm/Support/raw_ostream.h"

#include <cstdio>
#include <unistd.h>

namespace tarvex {

int &passCounter() {
  static int counter = 0;
  return counter;
}

std::vector<std::string> &argumentList() {
  static std::vector<std::string> arguments;
  return arguments;
}

std::string versionBanner() {
  return "Tarvex " TARVEX_VERSION_TEXT " for " TARVEX_PLATFORM ", Copyright " TARVEX_MAKER
         " 2026 [debug]\n";
}

void printBanner(const std::vector<std::string> &arguments) {
  enum { ToError, ToOutput, None } where = ToError;
  for (const std::string &arg : arguments) {
    if (arg == "-b")
      where = None;
    else if (arg == "+b")
      where = ToOutput;
  }
  if (where == None)
    return;
  std::string banner = versionBanner();
  llvm::raw_ostream &os = where == ToOutput ? threadOuts() : threadErrs();
  os << banner;
  os.flush();
}

namespace {

/// A scratch buffer of the option-file instance that carries a name, so that messages
/// about option words point into "<command line>" or "<LINT var>".
clang::SourceLocation namedScratchBuffer(Lint &lint, const std::string &text, const char *name) {
  clang::CompilerInstance &ci = lint.optionFileCompilerInstance();
  TRVX_CHECK(ci.hasSourceManager());
  clang::SourceManager &sm = ci.getSourceManager();
  clang::FileID fid = sm.createFileID(llvm::MemoryBuffer::getMemBufferCopy(text, name));
  return sm.getLocForStartOfFile(fid);
}

} // namespace

void processLintEnvironmentVariable(Lint &lint) {
  std::string raw;
  if (!getEnvironmentVariable("LINT", raw))
    return;
  clang::SourceManager &sm = lint.optionFileCompilerInstance().getSourceManager();
  clang::SourceLocation start = namedScratchBuffer(lint, raw, "<LINT var>");
  std::string text = raw;
  size_t consumed = 0;
  while (!text.empty()) {
    UniversalLocation loc(start.getLocWithOffset(int(consumed)), &sm);
    ParsedOption option;
    size_t n = parseOptionString(lint.optionRegistry(), text, option, LintVariableText, loc);
    if (n == 0)
      break;
    dispatchOption(lint.optionRegistry(), option);
    text.erase(0, n);
    consumed += n;
  }
}

void processCommandLine(Lint &lint, const std::vector<std::string> &arguments) {
  clang::SourceManager &sm = lint.optionFileCompilerInstance().getSourceManager();
  for (const std::string &arg : arguments) {
    if (arg.empty())
      continue;
    clang::SourceLocation start = namedScratchBuffer(lint, arg, "<command line>");
    ParsedOption option;
    if (parseOptionString(lint.optionRegistry(), arg, option, CommandLineWord,
                          UniversalLocation(start, &sm)) == 0)
      continue;
    dispatchOption(lint.optionRegistry(), option);
  }
}

void startRun(Lint &lint, const std::vector<std::string> &arguments, bool wrapUp) {
  lint.wrapUpRun = wrapUp;
  registerAllOptions(lint.optionRegistry());
  if (passCounter() > 1 || wrapUp)
    lint.quietMode = true;
  if (passCounter() == 0 && !wrapUp)
    printBanner(arguments);
  processLintEnvironmentVariable(lint);
  processCommandLine(lint, arguments);
  if (!wrapUp && passCounter() == 0 && arguments.empty())
    printOptionHelp(lint.optionRegistry());
}

void runLint(int argc, char **argv) {
  LintThreadState &ts = threadState();
  ts.isMainThread = true;
  ts.diagThreadName = "main";
  installCrashHandler();
  programStartTime() = std::chrono::steady_clock::now();
  threadTimekeeper().start(2);
  Lint &lint = currentLint();
  std::vector<std::string> &arguments = argumentList();
  arguments.assign(argv + 1, argv + argc);
  startRun(lint, arguments, /*wrapUp=*/false);

  threadTimekeeper().stop();
  threadOuts().flush();
  threadErrs().flush();
  fflush(stdout);
  _exit(0);
}

} // namespace tarvex
