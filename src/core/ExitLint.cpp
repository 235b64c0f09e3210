/*
 * Keeps the run's fatal-message mark, prints the closing reports and ends the process.
 * globalWrapUp issues the completion message, the summary table and the closing markup. Both exit
 * functions lead to endProcess, which writes pending output, removes partial files after a fatal
 * message and leaves without returning. Module threads and the main thread take different paths
 * there: a module thread with a fatal message hands over its output and parks, while the main
 * thread waits for the modules first.
 */
#include "core/ExitLint.h"

#include "contexts/LintContextManager.h"
#include "diag/DiagnosticHook.h"
#include "diag/LintDiagBuilder.h"
#include "diag/catalogue/Catalogue.h"
#include "core/FileNames.h"
#include "core/Lint.h"
#include "core/RunServices.h"
#include "core/RunConfig.h"
#include "core/ThreadState.h"
#include "hooks/HookRaisers.h"
#include "diag/render/FormatTemplate.h"
#include "diag/render/TextServices.h"

#include "llvm/Support/FileSystem.h"
#include "llvm/Support/raw_ostream.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <set>
#include <unistd.h>

namespace tarvex {

namespace {
std::atomic<int> firstFatal{0};
std::mutex partialFilesMutex;
std::set<std::string> &partialFiles() {
  static std::set<std::string> files;
  return files;
}
} // namespace

RunTotals runTotals() {
  return {MessageCounts::issued(), MessageCounts::supplemental(), MessageCounts::counted()};
}

void noteFatalMessage(int messageNumber) {
  int none = 0;
  // The exchange succeeds only while the mark is still 0, so with several threads reporting, the
  // first number stays and later ones are ignored.
  firstFatal.compare_exchange_strong(none, messageNumber);
}

// A number noted here takes precedence over the one the message counts hold; 0 means no fatal
// message.
int fatalMessageNumber() {
  int mine = firstFatal.load();
  return mine ? mine : int(MessageCounts::fatalMessageNumber());
}

// The path stays in the set until it is unregistered, so a writer must unregister a finished file
// or a later fatal message deletes it.
void registerPartialOutputFile(const std::string &path) {
  std::lock_guard<std::mutex> guard(partialFilesMutex);
  partialFiles().insert(path);
}

void unregisterPartialOutputFile(const std::string &path) {
  std::lock_guard<std::mutex> guard(partialFilesMutex);
  partialFiles().erase(path);
}

// The closing markup must come last, because the summary may itself go to the progress output,
// inside the elements that are being closed.
void globalWrapUp(Lint &lint) {
  lint.quietMode = false;
  if (lint.moduleThreadCount >= 2 && !runConfig().maxThreadsGiven)
    reportGlobal(diag::defaulting_to_one_thread);
  reportCompletion(lint);
  produceSummary();
  closeMarkupOutput();
}

void produceSummary() {
  const LintContext &context = currentContext();
  const LintFormatOptions &format = context.formatSettings.format;
  if (!format.has(SummaryRequested))
    return;
  const std::string &tmpl = format.formatSummary;
  // The heading and the data rows go through the same template, so a custom format lays out both
  // alike.
  auto row = [&](const std::string &number, const std::string &count, const std::string &type,
                 const std::string &text) {
    FormatValues values;
    values.set('n', number);
    values.set('c', count);
    values.set('t', type);
    values.set('m', text);
    return expandFormatTemplate(tmpl, values, {}, 1);
  };
  std::string text = row("Number", "Count", "Type", "Text") + "\n\n";

  struct Row {
    uint64_t count = 0;
    MessageType type = MessageType::Info;
    std::string text;
  };
  std::map<unsigned, Row> rows;
  const clang::DiagnosticIDs &ids = *currentLint().globalDiagnostics().getDiagnosticIDs();
  auto catalogueText = [&](unsigned id) {
    llvm::StringRef description = diagnosticTextOf(id);
    // Ids below clang's upper limit can lack a text of their own here; clang's description then
    // fills the row.
    if (description.empty() && id < clang::diag::DIAG_UPPER_LIMIT)
      description = ids.getDescription(id);
    return convertMessageMarkup(description, /*latex=*/false);
  };
  for (const auto &[id, count] : MessageCounts::countsById()) {
    const unsigned number = messageNumberOf(id);
    // Custom messages share one id but carry their own numbers, so they are left out here and
    // added from customCounts below.
    if (number == messageNumberOf(diag::custom_message))
      continue;
    // Several ids can map to one message number. Their counts add up in one row, while type and
    // text come from the last id visited.
    Row &r = rows[number];
    r.count += count;
    r.type = messageTypeOf(id);
    r.text = catalogueText(id);
  }
  for (const auto &[number, count] : MessageCounts::customCounts()) {
    Row &r = rows[number];
    r.count += count;
    r.type = messageTypeOf(diag::custom_message);
    r.text = catalogueText(diag::custom_message);
  }
  for (const auto &[number, r] : rows)
    text += row(std::to_string(number), std::to_string(r.count),
                messageCategoryName(unsigned(r.type), context.isOn(Flag::in), context.flag(Flag::cc)),
                r.text) +
            "\n";

  if (format.summaryText.empty()) {
    reportRunProgress(text, 0, ProgressKind::MessageSummary);
    return;
  }
  if (context.secureMode) {
    reportGlobal(diag::secure_mode_violation) << format.summaryText << "writing summary information";
    return;
  }
  std::error_code error;
  // A file named "-" is standard output: the messages before it go out first.
  threadOuts().flush();
  llvm::raw_fd_ostream file(format.summaryText, error, llvm::sys::fs::OF_None);
  if (error) {
    reportGlobal(diag::cannot_open_file) << format.summaryText << error.message();
    return;
  }
  file << expandTabMarkers(text, context.tabWidth);
  // Closing writes out the buffer, so a failure such as a full disk may show only now; the error
  // is checked after it.
  file.close();
  if (file.has_error()) {
    reportGlobal(diag::cannot_open_file) << format.summaryText << file.error().message();
    // An error still pending when a raw_fd_ostream is destroyed is a fatal error in LLVM, so it is
    // cleared once reported.
    file.clear_error();
  }
}

void closeMarkupOutput() {
  const LintFormatOptions &format = currentContext().formatSettings.format;
  if (format.xmlOutput && !format.xmlTag.empty())
    reportRunProgress("</" + format.xmlTag + ">\n", 0, ProgressKind::SGMLData);
  if (format.htmlOutput)
    reportRunProgress("</body>\n</html>\n", 0, ProgressKind::SGMLData);
}

void reportCompletion(Lint &lint) {
  // The totals are read before the completion message is issued, so the message does not count
  // itself. With 12 issued and 2 supplemental, it receives 10, 2 and 12.
  const RunTotals totals = runTotals();
  reportGlobal(diag::successful_completion)
      << std::to_string(totals.issued - totals.supplemental) << std::to_string(totals.supplemental)
      << std::to_string(totals.issued) << unsigned(lint.moduleThreadCount);
}

namespace {

[[noreturn]] void endProcess(Lint &lint, bool final, int status, unsigned releaseThreads = 0);

HeapRelease heapRelease = nullptr;

int finalStatus(Lint &lint) {
  const RunTotals totals = runTotals();
  return int(lint.globalContext().exitCodeSettings.exitStatus(
      currentContext().isOn(Flag::rz), totals.counted, unsigned(fatalMessageNumber())));
}

} // namespace

void setHeapReleaseAtExit(HeapRelease release) { heapRelease = release; }

void exitLint(Lint &lint, bool final, unsigned releaseThreads) {
  // After a fatal message the modules still running finish first: the status counts their
  // messages, and not those of modules whose text is not written.
  if (fatalMessageNumber() && threadState().isMainThread)
    waitForModules();
  endProcess(lint, final, finalStatus(lint), releaseThreads);
}

void exitLintWithStatus(Lint &lint, int status) {
  // A module thread whose output is captured writes it first.
  if (isModuleThread() && !fatalMessageNumber()) {
    threadOuts().flush();
    threadErrs().flush();
    writeCapturedOutput(/*lockHeld=*/false);
  }
  endProcess(lint, false, status);
}

namespace {

void endProcess(Lint &lint, bool final, int status, unsigned releaseThreads) {
  // Read once, so that every later decision in this function agrees even if another thread notes a
  // fatal message meanwhile.
  const int fatal = fatalMessageNumber();
  lint.exitStarted = true;
  raiseShutdownEvent(int32_t(fatal), uint64_t(status));
  LintThreadState &ts = threadState();
  if (fatal) {
    if (isModuleThread()) {
      // A module thread: its output goes out now; the main thread ends the process once
      // the other running modules have finished and written theirs.
      noteRunStoppedInModule(lint.moduleNumber);
      writeCapturedOutput(/*lockHeld=*/false);
      // This must follow the write above: once this thread is counted as finished, the main thread
      // may go on to end the process.
      countDownCurrentModuleThread();
      // The function must not return, and returning to the module's work would produce more
      // output. The thread sleeps until the process ends; the loop is needed because pause returns
      // after a handled signal.
      for (;;)
        pause();
    }
    if (ts.isMainThread)
      waitForModules();
    // Taken after the wait, since modules that are still finishing need this mutex to write their
    // output.
    outputMutex().lock(); // held until the process ends
    {
      std::lock_guard<std::mutex> guard(partialFilesMutex);
      for (const std::string &path : partialFiles())
        llvm::sys::fs::remove(path);
    }
    lint.quietMode = false;
    closeMarkupOutput();
  }
  if (!fatal)
    writeHeldOutput();
  // The process ends below through _Exit or _exit, which run no destructors or atexit handlers, so
  // whatever is still buffered in these streams would be lost without the explicit flushes.
  threadOuts().flush();
  threadErrs().flush();
  llvm::outs().flush();
  llvm::errs().flush();
  fflush(stdout);
  fflush(stderr);
  const LintContext &context = currentContext();
  if (final && context.isOn(Flag::pa) && !context.secureMode) {
    llvm::errs() << "press return to exit...\n";
    llvm::errs().flush();
    std::getchar();
  }
  // No helper program outlives the run.
  shutdownAllCommandPipes();
  if (fatal)
    _Exit(status);
  // Reached only without a fatal message. The release comes after the flushes, so no pending
  // output depends on memory it gives back.
  if (releaseThreads && heapRelease)
    heapRelease(releaseThreads);
  _exit(status);
}

} // namespace

} // namespace tarvex
