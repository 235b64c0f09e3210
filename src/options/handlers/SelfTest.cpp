// Debug-mode options for the developers: -assert ends in the internal-error report,
// -segfault in the crash report, -dump-unmapped-errors lists clang errors without a number.
// All are known only after -debug, which a lint comment cannot give.
#include "diag/catalogue/Catalogue.h"
#include "core/InternalError.h"
#include "core/Lint.h"
#include "core/ThreadState.h"
#include "options/OptionHandlers.h"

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

} // namespace

void registerSelfTestHandlers(OptionHandlerTable &table) {
  table.add("-assert", assertOption);
  table.add("-segfault", segfaultOption);
  table.add("-dump-unmapped-errors", dumpUnmappedErrorsOption);
}

} // namespace tarvex
