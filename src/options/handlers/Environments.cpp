// Option environments: -env_push / -env_pop keep and bring back the options in force as
// a stack, -env_save / -env_restore under a name. The context manager owns the stack and
// the named store; these handlers check the argument and report failures.
#include "contexts/LintContextManager.h"
#include "core/Lint.h"
#include "core/ThreadState.h"
#include "options/OptionHandlers.h"
#include "options/OptionMessages.h"

namespace tarvex {

namespace {

bool validEnvironmentName(const std::string &name) {
  if (name.empty())
    return false;
  for (char c : name)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_'))
      return false;
  return true;
}

/// Inside a module, an environment that switches the flag lo on or off behind the
/// user's back is suspicious.
void checkLibraryOverride(const OptionInvocation &invocation, bool wasOn) {
  if (threadState().isMainThread)
    return;
  if (currentContext().isOn(Flag::lo) != wasOn)
    reportSuspiciousOption(invocation, "option indirectly changes state of 'flo' flag option in a module");
}

void envPush(OptionInvocation &, OptionRegistry &, std::string) {
  currentLint().contextManager().pushOptionEnvironment();
}

void envPop(OptionInvocation &invocation, OptionRegistry &, std::string) {
  bool wasOn = currentContext().isOn(Flag::lo);
  if (!currentLint().contextManager().popOptionEnvironment()) {
    reportBadOption(invocation, "cannot use this option without a previous corresponding -env_push option");
    return;
  }
  checkLibraryOverride(invocation, wasOn);
}

void envSave(OptionInvocation &invocation, OptionRegistry &, std::string) {
  const std::string &name = invocation.arguments[0];
  if (!validEnvironmentName(name)) {
    reportBadOption(invocation, "'" + name + "' is not a valid name (must contain only letters, numbers, and _)");
    return;
  }
  currentLint().contextManager().saveOptionEnvironment(name);
}

void envRestore(OptionInvocation &invocation, OptionRegistry &, std::string) {
  const std::string &name = invocation.arguments[0];
  if (name.empty()) {
    reportBadOption(invocation, "empty option environment name specified");
    return;
  }
  bool wasOn = currentContext().isOn(Flag::lo);
  if (!currentLint().contextManager().restoreOptionEnvironment(name)) {
    reportBadOption(invocation, "no previously saved option environment with the name '" + name + "'");
    return;
  }
  checkLibraryOverride(invocation, wasOn);
}

} // namespace

void registerEnvironmentsHandlers(OptionHandlerTable &table) {
  table.add("-env_push", envPush);
  table.add("-env_pop", envPop);
  table.add("-env_save", envSave);
  table.add("-env_restore", envRestore);
}

} // namespace tarvex
