/*
 * Manages what the thread state points to: streams are looked up with a fallback to the process's
 * own, and the Lint is created, replaced or deleted together with the pointer to its contexts.
 */
#include "core/ThreadState.h"

#include "core/Lint.h"

#include "llvm/Support/raw_ostream.h"

namespace tarvex {

llvm::raw_ostream &threadOuts() {
  LintThreadState &ts = threadState();
  return ts.outputOverride ? *ts.outputOverride : llvm::outs();
}

llvm::raw_ostream &threadErrs() {
  LintThreadState &ts = threadState();
  return ts.errorOverride ? *ts.errorOverride : llvm::errs();
}

Lint &detail::createCurrentLint() {
  LintThreadState &ts = threadState();
  if (!ts.currentLint) {
    ts.currentLint = new Lint();
    ts.currentContexts = &ts.currentLint->contextManager();
  }
  return *ts.currentLint;
}

Lint &adoptCurrentLint(Lint &&carrier) {
  LintThreadState &ts = threadState();
  // An existing Lint is assigned in place, so references to it stay valid; only a new one is built
  // from the moved carrier.
  if (ts.currentLint)
    *ts.currentLint = carrier;
  else
    ts.currentLint = new Lint(std::move(carrier), Lint::FromCarrier{});
  ts.currentContexts = &ts.currentLint->contextManager();
  return *ts.currentLint;
}

void destroyCurrentLint() {
  LintThreadState &ts = threadState();
  delete ts.currentLint;
  ts.currentLint = nullptr;
  ts.currentContexts = nullptr;
}

} // namespace tarvex
