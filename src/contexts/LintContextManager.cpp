#include "contexts/LintContextManager.h"

#include "driver/Lint.h"
#include "driver/ThreadState.h"

namespace tarvex {

LintContext &currentContext() { return currentLint().contextManager().current(); }

} // namespace tarvex
