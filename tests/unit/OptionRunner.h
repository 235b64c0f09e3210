// Unit tests that run options as the dispatcher does, on the calling thread's `Lint`.
#pragma once
#include "core/Lint.h"
#include "core/ThreadState.h"
#include "options/OptionRegistry.h"

namespace tarvex::test_support {

/// Registers every option once per test program.
inline void registerOptionsOnce() {
  static bool registered = [] {
    registerAllOptions(currentLint().optionRegistry());
    return true;
  }();
  (void)registered;
}

/// Parses one option word as if given on the command line and runs its handler.
inline void runOption(const std::string &word) {
  OptionRegistry &registry = currentLint().optionRegistry();
  OptionInvocation invocation;
  parseOptionString(registry, word, invocation, OriginCommandLine, UniversalLocation());
  dispatchOption(registry, invocation);
}

} // namespace tarvex::test_support
