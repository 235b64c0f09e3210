// Options for the developers: -assert ends in the internal-error report, -segfault in the
// crash report, -dump-unmapped-errors lists clang errors without a number,
// -precision-test-arithmetic and -exhaustively_test_precision_adder check the known-bits
// arithmetic against brute force on the error stream; the build version, stream flushing,
// one message of each category, the target triple, the typographical ambiguity hash of a
// name. All but -version and -show_active_modules are known only after -debug, which a
// lint comment cannot give.
#include "diag/catalogue/Catalogue.h"
#include "core/ConfusableIdentifiers.h"
#include "core/InternalError.h"
#include "core/Lint.h"
#include "core/ThreadState.h"
#include "exprs/PrecisionSelfTest.h"
#include "contexts/LintContextManager.h"
#include "core/FilePatterns.h"
#include "core/RunConfig.h"
#include "core/Version.h"
#include "options/OptionHandlers.h"
#include "options/OptionMessages.h"

#include <cstdio>
#include <cstdlib>

namespace tarvex {

namespace {

void assertOption(OptionInvocation &, OptionRegistry &, std::string) { TRVX_CHECK(false); }

void segfaultOption(OptionInvocation &, OptionRegistry &, std::string) {
  volatile int *nowhere = nullptr;
  *nowhere = 1;
}

/// -abort ends the process at once, with what was written so far flushed.
[[noreturn]] void abortOption(OptionInvocation &, OptionRegistry &, std::string) {
  threadOuts().flush();
  threadErrs().flush();
  std::fflush(nullptr);
  std::_Exit(EXIT_FAILURE);
}

/// Lists the clang errors that have no message number yet (nothing while all are numbered).
void dumpUnmappedErrorsOption(OptionInvocation &, OptionRegistry &, std::string) {
  dumpUnmappedErrors(threadErrs(), &currentLint().globalDiagnostics());
}

void precisionTestArithmeticOption(OptionInvocation &invocation, OptionRegistry &, std::string) {
  const std::vector<std::string> &arguments = invocation.arguments;
  if (arguments.size() != 3)
    return;
  std::string refusal = precisionTestRefusal(arguments[1], arguments[2]);
  if (!refusal.empty()) {
    reportBadOption(invocation, refusal);
    return;
  }
  parsePrecisionTest(arguments[0], arguments[1], arguments[2], threadErrs());
}

void exhaustivelyTestPrecisionAdderOption(OptionInvocation &invocation, OptionRegistry &,
                                          std::string) {
  if (!runPrecisionAdderTests(threadErrs()))
    reportBadOption(invocation, "precision addder tests failed");
}

void versionOption(OptionInvocation &, OptionRegistry &, std::string) {
  threadErrs() << "\nversion-" TARVEX_VERSION_TEXT "\n\n";
}

/// -flush_output_streams flushes the thread's streams; the + form also the C library's.
void flushOutputStreamsOption(OptionInvocation &invocation, OptionRegistry &, std::string) {
  threadOuts().flush();
  threadErrs().flush();
  if (invocation.nameText[0] == '+') {
    std::fflush(stdout);
    std::fflush(stderr);
  }
}

/// One message of each category, whatever the suppressions say; they are restored after.
void messageCategoryZooOption(OptionInvocation &invocation, OptionRegistry &, std::string) {
  LintSuppressions &suppressions = currentContext().suppressions();
  suppressions.saveSuppressions();
  MessageNumberSet all;
  for (unsigned number = 1; number < MessageNumberSet::kLimit; ++number)
    all.insert(number);
  suppressions.enableMessages(all);
  for (unsigned id : {unsigned(diag::static_initializer_has_side_effects), unsigned(diag::vt_always_null),
                      unsigned(diag::gotoconsideredharmful), unsigned(diag::note_previous_exit),
                      unsigned(diag::pointer_subtraction)})
    reportAt(invocation.location, id);
  suppressions.restoreSuppressions();
}

/// Later compiler instances take this target.
void targetTripleOption(OptionInvocation &invocation, OptionRegistry &, std::string) {
  runConfig().targetTriple = trim(invocation.arguments.front());
}

/// The typographical ambiguity hash of the argument: its form under every look-alike rule.
void typographicalAmbiguityHashOption(OptionInvocation &invocation, OptionRegistry &, std::string) {
  threadErrs() << normalizeIdentifier(invocation.arguments.front(), ConfusableAllRules) << "\n";
  threadErrs().flush();
}

} // namespace

void registerSelfTestHandlers(OptionHandlerTable &table) {
  table.add("-assert", assertOption);
  table.add("-segfault", segfaultOption);
  table.add("-abort", abortOption);
  table.add("-dump-unmapped-errors", dumpUnmappedErrorsOption);
  table.add("-precision-test-arithmetic", precisionTestArithmeticOption);
  table.add("-exhaustively_test_precision_adder", exhaustivelyTestPrecisionAdderOption);
  table.add("-version", versionOption);
  table.add("-flush_output_streams", flushOutputStreamsOption);
  table.add("+flush_output_streams", flushOutputStreamsOption);
  table.add("-message_category_zoo", messageCategoryZooOption);
  table.add("-target-triple", targetTripleOption);
  table.add("-typographical_ambiguity_hash", typographicalAmbiguityHashOption);
  // Accepted without an effect on this platform.
  table.add("-show_active_modules", emptyOptionHandler);
  table.add("-windows_test_output_debug_string", emptyOptionHandler);
}

} // namespace tarvex
