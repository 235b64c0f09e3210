// Options with a small effect of their own: no-op registrations, debug and secure mode,
// verbosity, option files, the banner line.
#include "contexts/LintContextManager.h"
#include "core/RunServices.h"
#include "core/FileNames.h"
#include "core/Lint.h"
#include "core/ThreadState.h"
#include "options/OptionHandlers.h"
#include "options/OptionMessages.h"

#include "llvm/Support/raw_ostream.h"

namespace tarvex {

namespace {

// The refusal returns before debugMode is touched, so the context keeps the value it had. Handlers
// such as flagOption and helpOption read the flag when they run, so -debug has to come before the
// options that need it.
void debugOption(OptionInvocation &invocation, OptionRegistry &, std::string) {
  if (currentContext().secureMode) {
    reportBadOption(invocation, "cannot enable debugging in secure mode");
    return;
  }
  currentContext().debugMode = true;
}

// The handlers that write files test this flag as they run, so it governs the options that follow
// it.
void secureOption(OptionInvocation &, OptionRegistry &, std::string) {
  currentContext().secureMode = true;
}

/// One letter of a -v/+v option.
void setVerbosityLetter(LintVerbosityOptions &v, char c, OptionInvocation &invocation) {
  switch (c) {
  case 'a': v.attemptToOpen = true; break;
  case 'c': v.uniqueCalls = true; break;
  case 'e': v.functionTemplates = true; break;
  case 'h': v.hierarchy = true; break;
  case 'i': v.indirectFiles = true; break;
  case 'm': v.modules = true; break;
  case 'o': v.optionTrace = true; break;
  case 'p': v.letterP = true; break;
  case 'q': v.queryMessages = true; break;
  case 'u': v.userMessages = true; break;
  case 'w': v.specificWalks = true; break;
  case '#': v.fileNumbers = true; break;
  // Turns on the switch of e as well, so t covers function templates without a separate letter.
  case 't': v.templates = v.functionTemplates = true; break;
  case 'f': v.headerFiles = v.modules = true; break;
  case '*':
    // Sets the switch of each accepted letter, but leaves hierarchyBrief and the line interval as
    // they were.
    v.hierarchy = v.attemptToOpen = v.fileNumbers = v.uniqueCalls = v.specificWalks = v.indirectFiles =
        v.templates = v.modules = v.optionTrace = v.headerFiles = v.functionTemplates = v.letterP =
            v.userMessages = v.queryMessages = true;
    break;
  case '-':
    // previousLetter still holds the character before this one, because verbosityOption updates it
    // after the call. So -vh- selects the brief hierarchy, while -v- and -vhm- are reported.
    if (v.previousLetter == 'h')
      v.hierarchyBrief = true;
    else
      reportBadOption(invocation, "'-' may only follow 'h'");
    break;
  case 'd':
    reportAt(invocation.location, diag::obsolete_option) << "-vd" << "module dialect is always given";
    break;
  default:
    if (c >= '0' && c <= '9') {
      // Digits build one decimal number: in -vm10f5 the 1 and 0 are taken in turn, f then sets
      // numberEnded, and the 5 is skipped without a message.
      if (!v.numberEnded) {
        v.lineInterval = v.lineInterval * 10 + uint64_t(c - '0');
        v.numberSeen = true;
        // A line interval turns on the switches of m and f too.
        v.modules = v.headerFiles = true;
      }
      return;
    }
    reportBadOption(invocation, std::string("unrecognized suboption '") + c + "'");
    break;
  }
}

// Handles both -v and +v and tells them apart by the text. A bare +v returns before the reset
// below, so it keeps the letters already chosen and only adds the copy to standard error.
void verbosityOption(OptionInvocation &invocation, OptionRegistry &, std::string) {
  LintVerbosityOptions &v = currentContext().verbosity;
  const std::string &text = invocation.text;
  if (text == "+v") {
    v.alsoToStandardError = true;
    return;
  }
  // Every letter is replaced; the files being read stay.
  std::deque<FileStackEntry> files = std::move(v.fileStack);
  // The reset also puts numberSeen, numberEnded and previousLetter back to their defaults, so
  // nothing from an earlier -v leaks into this parse. It would drop the file stack too, hence the
  // move out and back.
  v = LintVerbosityOptions();
  v.fileStack = std::move(files);
  v.modules = false;
  if (text == "-v")
    return;
  // With letters given, the sign decides this afresh: -vm turns the copy off even after an earlier
  // +v.
  v.alsoToStandardError = text[0] != '-';
  // Giving any letters implies m, so -vu shows modules as well as user messages.
  v.modules = true;
  // Index 2 is the first character after the sign and the v.
  for (size_t i = 2; i < text.size(); ++i) {
    setVerbosityLetter(v, text[i], invocation);
    v.previousLetter = text[i];
    if ((text[i] < '0' || text[i] > '9') && v.numberSeen)
      v.numberEnded = true;
  }
}

/// -verbosify(text): the user's own progress line, shown under the letter u.
void verbosifyOption(OptionInvocation &invocation, OptionRegistry &, std::string) {
  // front() needs at least one argument; nothing here checks for it.
  reportRunProgress(invocation.arguments.front() + "\n", 4 * currentLint().globalContext().nestingDepth,
                    ProgressKind::UserMessage);
}

// Files are processed in the order given, and a problem with one is located at this option. With
// no arguments nothing happens.
void indirectOption(OptionInvocation &invocation, OptionRegistry &, std::string) {
  for (const std::string &file : invocation.arguments)
    processFileArgument(currentLint(), file, FileArgumentOptionFile, std::string(), invocation.location);
}

void bannerLineOption(OptionInvocation &, OptionRegistry &, std::string) {
  threadOuts() << versionBanner();
}

void stopAtWalkOption(OptionInvocation &invocation, OptionRegistry &, std::string) {
  const std::string &text = invocation.arguments.front();
  char *end = nullptr;
  long value = std::strtol(text.c_str(), &end, 10);
  // strtol leaves end at the first character it cannot use, so 12x is refused because end points
  // at x. Empty text needs its own test, since end would then already be at the terminator.
  if (text.empty() || *end != '\0') {
    reportBadOption(invocation, "'" + text + "' is not a valid walk number");
    return;
  }
  currentContext().valueTracking.stopAtWalk = int32_t(value);
}

} // namespace

void registerGeneralHandlers(OptionHandlerTable &table) {
  // Accepted for compatibility or as markers; they change nothing themselves. The banner
  // words -b and +b are decided by a scan of the command line before options run.
  for (const char *name : {"-parse-test", "-dummy-reify-flags", "-ea", "+macros", "-macros",
                           "+linebuf", "-template", "+template", "++template", "-unreachable",
                           "-pass", "-b", "+b", "-plus", "-misra", "-specific",
                           "-specific_wlimit", "-specific_retry", "-static_depth", "-restore_at_end",
                           "-stack_overflow", "-allocate-test"})
    table.add(name, emptyOptionHandler);
  table.add("-debug", debugOption);
  table.add("-secure", secureOption);
  table.add("-v", verbosityOption);
  // Shares the handler of -v, which reads the sign from the invocation's text.
  table.add("+v", verbosityOption);
  table.add("-verbosify", verbosifyOption);
  table.add("-indirect", indirectOption);
  table.add("++b", bannerLineOption);
  table.add("-stop-at-walk", stopAtWalkOption);
}

} // namespace tarvex
