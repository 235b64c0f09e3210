// Debug-mode options that exercise the failure reports: -assert ends in the internal-error
// report, -segfault in the crash report. Both are known only after -debug, which a lint
// comment cannot give.
#include "driver/InternalError.h"
#include "options/OptionHandlers.h"

namespace tarvex {

namespace {

void assertOption(OptionInvocation &, OptionRegistry &, std::string) { TRVX_CHECK(false); }

void segfaultOption(OptionInvocation &, OptionRegistry &, std::string) {
  volatile int *nowhere = nullptr;
  *nowhere = 1;
}

} // namespace

void registerSelfTestHandlers(OptionHandlerTable &table) {
  table.add("-assert", assertOption);
  table.add("-segfault", segfaultOption);
}

} // namespace tarvex
