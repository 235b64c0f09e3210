// Debug-mode options for the developers: -assert ends in the internal-error report,
// -segfault in the crash report, -dump-unmapped-errors lists clang errors without a number,
// -precision-test-arithmetic and -exhaustively_test_precision_adder check the known-bits
// arithmetic against brute force on the error stream.
// All are known only after -debug, which a lint comment cannot give.
#include "diag/catalogue/Catalogue.h"
#include "core/InternalError.h"
#include "core/Lint.h"
#include "core/ThreadState.h"
#include "exprs/PrecisionSelfTest.h"
#include "options/OptionHandlers.h"
#include "options/OptionMessages.h"

namespace tarvex {

namespace {

void assertOption(OptionInvocation &, OptionRegistry &, std::string) { TRVX_CHECK(false); }

void segfaultOption(OptionInvocation &, OptionRegistry &, std::string) {
  volatile int *nowhere = nullptr;
  *nowhere = 1;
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

} // namespace

void registerSelfTestHandlers(OptionHandlerTable &table) {
  table.add("-assert", assertOption);
  table.add("-segfault", segfaultOption);
  table.add("-dump-unmapped-errors", dumpUnmappedErrorsOption);
  table.add("-precision-test-arithmetic", precisionTestArithmeticOption);
  table.add("-exhaustively_test_precision_adder", exhaustivelyTestPrecisionAdderOption);
}

} // namespace tarvex
