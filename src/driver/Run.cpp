#include "driver/Run.h"

#include "ast/GlobalData.h"
#include "ast/StackUsage.h"
#include "checks/program/LibraryCalls.h"
#include "diag/catalogue/Catalogue.h"
#include "core/ExitLint.h"
#include "core/FileNames.h"
#include "core/InternalError.h"
#include "core/Lint.h"
#include "driver/ModuleRun.h"
#include "metrics/MetricOptions.h"
#include "core/RunConfig.h"
#include "core/ThreadState.h"
#include "core/Timekeeper.h"
#include "core/Version.h"
#include "contexts/LintContextManager.h"
#include "options/EnvironmentReferences.h"
#include "options/OptionRegistry.h"
#include "ta/GlobalImp.h"
#include "ta/SemanticsValidation.h"
#include "vt/APSIntInterval.h"

#include "clang/Basic/SourceManager.h"
#include "clang/Frontend/CompilerInstance.h"
#include "llvm/Support/MemoryBuffer.h"
#include "llvm/Support/raw_ostream.h"

#include <algorithm>
#include <cstdio>
#include <malloc.h>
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

/// Messages about option words carry their place only under the flag la ("locations for
/// all diagnostics"); otherwise they have a location without a position.
UniversalLocation optionTextLocation(clang::SourceLocation start, const clang::SourceManager &sm) {
  if (currentContext().isOn(Flag::la))
    return UniversalLocation(start, &sm);
  return UniversalLocation(&sm);
}

} // namespace

void processLintEnvironmentVariable(Lint &lint) {
  std::string raw;
  if (!getEnvironmentVariable("LINT", raw))
    return;
  clang::SourceManager &sm = lint.optionFileCompilerInstance().getSourceManager();
  std::string text = expandEnvironmentReferences(raw);
  clang::SourceLocation start = namedScratchBuffer(lint, text, "<LINT var>");
  processOptionText(lint.optionRegistry(), text, OriginLintVariable, UniversalLocation(start, &sm));
}

void processCommandLine(Lint &lint, const std::vector<std::string> &arguments) {
  clang::SourceManager &sm = lint.optionFileCompilerInstance().getSourceManager();
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string &arg = arguments[i];
    if (arg.empty())
      continue;
    runConfig().commandLineWordsLeft = int(std::count_if(
        arguments.begin() + long(i) + 1, arguments.end(), [](const std::string &a) { return !a.empty(); }));
    std::string text = expandEnvironmentReferences(arg);
    clang::SourceLocation start = namedScratchBuffer(lint, text, "<command line>");
    OptionInvocation option;
    if (parseOptionString(lint.optionRegistry(), text, option, OriginCommandLine,
                          optionTextLocation(start, sm)) == 0)
      continue;
    dispatchOption(lint.optionRegistry(), option);
  }
  runConfig().commandLineWordsLeft = -1;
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

namespace {

/// The first run decides the wrap-up: a module was linted, no unit check, no -p.
bool wrapUpWanted(const Lint &lint) {
  return lint.firstRunModuleCount != 0 && !runConfig().unitCheck && !currentContext().preprocessOnly;
}

/// Resets the main thread's instance and settings before another run over the arguments.
void resetForNextRun(Lint &lint) {
  lint = Lint();
  runConfig() = RunConfig();
}

/// After every run: wait for the modules; a fatal message in a module ends the run here.
void finishRun(Lint &lint) {
  waitForModules();
  if (runStopped())
    exitLint(lint, true);
}

} // namespace

namespace {

/// Module threads allocate from heaps of their own, which the C library grows by the page
/// with a change of protection; each such change takes the address space's lock for
/// writing and stalls every other thread's page faults (tens of thousands on Lua's modules
/// at eight threads). A heap grows by 16 MiB at a time instead: address space only, whose
/// pages become memory where they are touched, as before.
constexpr int kHeapGrowthPad = 16 << 20;

} // namespace

void runLint(int argc, char **argv) {
  mallopt(M_TOP_PAD, kHeapGrowthPad);
  ta::installSemanticsValidation();
  // Interval bounds print relative to nearby limits while flag fi is on where they print.
  setLimitFormatQuery([] { return currentContext().isOn(Flag::fi); });
  LintThreadState &ts = threadState();
  ts.isMainThread = true;
  ts.diagThreadName = "main";
  installCrashHandler();
  programStartTime() = std::chrono::steady_clock::now();
  threadTimekeeper().start(2);
  initializeCatalogue();
  Lint &lint = currentLint();
  std::vector<std::string> &arguments = argumentList();
  arguments.assign(argv + 1, argv + argc);
  startRun(lint, arguments, /*wrapUp=*/false);
  finishRun(lint);
  mergeHeldMetrics();
  completeMetricsAfterModules();

  // Units kept for a wrap-up that does not come are let go.
  if (!wrapUpWanted(lint))
    releaseKeptUnits(/*endOfRuns=*/true);
  if (wrapUpWanted(lint)) {
    TRVX_CHECK(passCounter() == 0);
    passCounter() = 1;
    reportRunProgress("--- Global Wrap-up\n", 0, ProgressKind::Module);
    resetForNextRun(lint);
    startRun(lint, arguments, /*wrapUp=*/true);
    finishRun(lint);
    releaseKeptUnits(/*endOfRuns=*/currentContext().valueTracking.passes < 2);
    {
      // The program-wide findings are reported whatever the wrap-up run kept quiet.
      bool quiet = lint.quietMode;
      lint.quietMode = false;
      reportRandomNumberUse();
      lint.quietMode = quiet;
    }
    for (;;) {
      if (++passCounter() > currentContext().valueTracking.passes)
        break;
      lint.quietMode = false;
      reportRunProgress("/// Start of Pass " + std::to_string(passCounter()) + "///\n", 0,
                        ProgressKind::StartOfPass);
      resetForNextRun(lint);
      beginPassOfRecordedCalls();
      startRun(lint, arguments, /*wrapUp=*/false);
      finishRun(lint);
    }
  }

  // The stack report comes first among the wrap-up's reports; nothing of it is quiet.
  lint.quietMode = false;
  ta::produceThreadAnalysisReports();
  produceStackReport();
  metricsGlobalWrapUp();
  globalWrapUp(lint);
  threadTimekeeper().stop();
  threadTimekeeper().report(currentContext().isOn(Flag::dbg_h));
  // Besides the main thread only the threads of the kept units are left, parked. The heap
  // goes back by several threads only after a run of several modules, whose units all stay
  // until the end: one module's heap is freed by the exit as fast, and the releasing threads
  // would only add the flushes of each other's address translations (system time).
  exitLint(lint, /*final=*/true, lint.moduleThreadCount >= 2 ? 1 + parkedKeptThreads() : 0);
}

} // namespace tarvex
