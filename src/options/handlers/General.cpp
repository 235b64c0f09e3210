// Options with a small effect of their own: no-op registrations, debug and secure mode,
// verbosity, option files, the banner line.
#include "contexts/LintContextManager.h"
#include "core/RunServices.h"
#include "core/Lint.h"
#include "core/ThreadState.h"
#include "options/OptionHandlers.h"
#include "options/OptionMessages.h"

#include "llvm/Support/raw_ostream.h"

namespace tarvex {

namespace {

void debugOption(OptionInvocation &invocation, OptionRegistry &, std::string) {
  if (currentContext().secureMode) {
    reportBadOption(invocation, "cannot enable debugging in secure mode");
    return;
  }
  currentContext().debugMode = true;
}

void secureOption(OptionInvocation &, OptionRegistry &, std::string) {
  currentContext().secureMode = true;
}

void verbosityOption(OptionInvocation &invocation, OptionRegistry &, std::string matchedName) {
  VerbositySettings &v = currentContext().verbosity;
  v.sign = matchedName[0];
  v.specification = invocation.text.substr(matchedName.size());
}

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
  if (text.empty() || *end != '\0') {
    reportBadOption(invocation, "'" + text + "' is not a valid walk number");
    return;
  }
  currentContext().stopAtWalk = int32_t(value);
}

} // namespace

void registerGeneralHandlers(OptionHandlerTable &table) {
  // Accepted for compatibility or as markers; they change nothing themselves. The banner
  // words -b and +b are decided by a scan of the command line before options run.
  for (const char *name : {"-parse-test", "-dummy-reify-flags", "-ea", "+macros", "-macros",
                           "+linebuf", "-template", "+template", "++template", "-unreachable",
                           "-pass", "-b", "+b", "-plus", "-misra", "-specific",
                           "-specific_wlimit", "-specific_retry", "-static_depth"})
    table.add(name, emptyOptionHandler);
  table.add("-debug", debugOption);
  table.add("-secure", secureOption);
  table.add("-v", verbosityOption);
  table.add("+v", verbosityOption);
  table.add("-indirect", indirectOption);
  table.add("++b", bannerLineOption);
  table.add("-stop-at-walk", stopAtWalkOption);
}

} // namespace tarvex
