// Records that later analyses read: deprecated names, the stack report, thread-library
// names and lock-state rules, MISRA interpretations.
#include "contexts/LintContextManager.h"
#include "core/FilePatterns.h"
#include "core/Lint.h"
#include "diag/catalogue/Catalogue.h"
#include "options/OptionHandlers.h"
#include "options/OptionMessages.h"
#include "options/OptionRegistry.h"
#include "options/TextUtilities.h"

namespace tarvex {

namespace {

// Blank arguments stay in the list as empty strings, so positions still match those in the
// invocation.
std::vector<std::string> trimmedArguments(const OptionInvocation &invocation) {
  std::vector<std::string> arguments;
  for (size_t i = 0; i < invocation.arguments.size(); ++i)
    arguments.push_back(trimmedArgument(invocation, i));
  return arguments;
}

// Checks the category first and then, for options, the name; a failed check reports the option and
// returns before the table of deprecations is touched.
void deprecateOption(OptionInvocation &invocation, OptionRegistry &registry, std::string) {
  const int32_t category = deprecationCategory(trimmedArgument(invocation, 0));
  if (category < 0) {
    reportBadOption(invocation, "invalid deprecation category");
    return;
  }
  const std::string name = trimmedArgument(invocation, 1);
  if (category == DeprecatedOption) {
    // The name must be one the dispatcher finds as it is written.
    OptionInvocation probe;
    // The probe carries nothing but the name. A match alone is not enough, because the spec found
    // may have another name than the text given; the comparison refuses such a spelling, so the
    // name stored below is the spec's own.
    probe.nameText = name;
    OptionMatch match = findOptionSpec(registry, probe);
    if (!match || match.spec->getName() != name) {
      reportBadOption(invocation, "invalid option name");
      return;
    }
  }
  // The third argument may be left out; the entry is then added with an empty string in its place.
  currentContext().deprecations.add(category, name, trimmedArgument(invocation, 2));
}

void stackOption(OptionInvocation &invocation, OptionRegistry &registry, std::string) {
  LintContext &context = currentContext();
  // +stack, with or without arguments, and a bare -stack switch the report on and enable its
  // message too. A -stack with arguments skips this and just applies its sub-options, leaving the
  // report as it was.
  if (invocation.nameText == "+stack" || invocation.arguments.empty()) {
    context.stack.stackReportEnabled = true;
    context.suppressions().enableMessage(messageNumberOf(diag::stack_report));
  }
  // Errors are collected first and reported afterwards, one message for each, naming the
  // sub-option concerned.
  std::vector<SubOptionError> errors;
  applyStackSubOptions(context.stack, parseSubOptions(registry, invocation), errors);
  for (const SubOptionError &error : errors)
    reportSubOptionError(error.text, invocation.nameText, error.subOption, "", invocation.location);
}

// Serves both signs of the option; matchedName is what tells applyLockStateRules which of them was
// given. One call can produce several errors, and each is reported separately.
void lockStateOption(OptionInvocation &invocation, OptionRegistry &, std::string matchedName) {
  const std::vector<std::string> arguments = trimmedArguments(invocation);
  std::vector<std::string> errors;
  applyLockStateRules(currentContext().threads, arguments, matchedName, errors);
  for (const std::string &detail : errors)
    reportBadOption(invocation, detail);
}

// Registered for two options, so the flag is true for -mutex_init and false for -locker_tag. An
// empty detail means there is nothing to report.
void threadNamesOption(OptionInvocation &invocation, OptionRegistry &registry, std::string matchedName) {
  std::string detail = applyThreadNames(currentContext().threads, matchedName == "-mutex_init",
                                        parseSubOptions(registry, invocation));
  if (!detail.empty())
    reportBadOption(invocation, detail);
}

void mutexAttributeOption(OptionInvocation &invocation, OptionRegistry &, std::string) {
  const std::vector<std::string> arguments = trimmedArguments(invocation);
  std::string detail = applyMutexAttribute(currentContext().threads, arguments);
  if (!detail.empty())
    reportBadOption(invocation, detail);
}

// The sign comes from the name as written, and '+' passes true. Missing arguments reach
// applyMisraInterpretation as empty strings, so any complaint about them has to come back in the
// detail text.
void misraInterpretOption(OptionInvocation &invocation, OptionRegistry &, std::string) {
  std::string detail = applyMisraInterpretation(currentContext().misra, invocation.nameText[0] == '+',
                                                trimmedArgument(invocation, 0), trimmedArgument(invocation, 1));
  if (!detail.empty())
    reportBadOption(invocation.location, invocation.nameText, detail);
}

} // namespace

/// Message 586 for an option the user deprecated; the option still runs.
void reportDeprecatedOption(const OptionInvocation &invocation, const std::string &name) {
  const DeprecationTable &table = currentContext().deprecations;
  if (table.empty())
    return;
  // The lookup is limited to the option category, so the same name deprecated under another
  // category gives no message here.
  if (const DeprecationEntry *entry = table.find(DeprecatedOption, name))
    reportAt(invocation.location, diag::deprecated_name) << "option" << name << entry->commentary;
}

// Where both signs of an option share a handler, the handler itself tells them apart by the name
// it gets, so a new spelling added here also needs a look at that test.
void registerDetectionSettingsHandlers(OptionHandlerTable &table) {
  table.add("-deprecate", deprecateOption);
  table.add("-stack", stackOption);
  table.add("+stack", stackOption);
  table.add("-lock_state", lockStateOption);
  table.add("+lock_state", lockStateOption);
  table.add("-locker_tag", threadNamesOption);
  table.add("-mutex_init", threadNamesOption);
  table.add("-mutex_attr", mutexAttributeOption);
  table.add("+misra_interpret", misraInterpretOption);
  table.add("-misra_interpret", misraInterpretOption);
}

} // namespace tarvex
