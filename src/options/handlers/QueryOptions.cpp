// Query options: -astquery registers a query that runs around every declaration and
// statement of the first walk; +dump_queries and -dump_queries switch the dumps of
// compiled queries on the error stream.
#include "contexts/LintContextManager.h"
#include "core/Lint.h"
#include "core/ThreadState.h"
#include "hooks/HookOptions.h"
#include "options/OptionHandlers.h"
#include "options/OptionMessages.h"
#include "options/OptionRegistry.h"
#include "queries/QueryOptionSupport.h"

namespace tarvex {

namespace {

// Compiles the query given to -astquery and adds it to the run's global list, and keeps the
// settings for dumping compiled queries in the current context. An invalid query is not added. The
// registration at the end also brings in the hook options, which have no registration of their own
// here.
void astQueryOption(OptionInvocation &invocation, OptionRegistry &, std::string) {
  LintQueryParser parser;
  CompiledQuery query =
      compileQueryOption(invocation.arguments.front(), "astquery option", invocation, parser, kGenericAstNode);
  if (query.valid())
    currentLint().globalContext().astQueries.add(std::move(query));
}

void dumpQueriesOption(OptionInvocation &invocation, OptionRegistry &, std::string) {
  LintContext::QueryDumpSettings &dump = currentContext().queryDump;
  // Switching off leaves the other dump settings alone, so a later +dump_queries finds them
  // unchanged.
  if (!invocation.nameText.empty() && invocation.nameText[0] == '-') {
    dump.enabled = false;
    return;
  }
  // Each field has one name that sets it and one that clears it. Arguments apply in order, so
  // "colors" followed by "nocolors" ends with colors off.
  static const struct {
    const char *name;
    bool LintContext::QueryDumpSettings::*field;
    bool value;
  } kSubOptions[] = {
      {"unicode", &LintContext::QueryDumpSettings::unicode, true},
      {"nounicode", &LintContext::QueryDumpSettings::unicode, false},
      {"colors", &LintContext::QueryDumpSettings::colors, true},
      {"nocolors", &LintContext::QueryDumpSettings::colors, false},
      {"compact", &LintContext::QueryDumpSettings::compact, true},
      {"nocompact", &LintContext::QueryDumpSettings::compact, false},
  };
  for (const std::string &argument : invocation.arguments) {
    bool known = false;
    for (const auto &sub : kSubOptions)
      if (argument == sub.name) {
        dump.*sub.field = sub.value;
        known = true;
      }
    // Returns before the dump is enabled, but suboptions already read stay applied: after
    // (compact, foo) compact is set while `enabled` keeps its former value.
    if (!known) {
      reportBadOption(invocation, "'" + argument + "' is not a valid suboption");
      return;
    }
  }
  dump.enabled = true;
}

} // namespace

void registerQueryOptionsHandlers(OptionHandlerTable &table) {
  table.add("-astquery", astQueryOption);
  table.add("+dump_queries", dumpQueriesOption);
  table.add("-dump_queries", dumpQueriesOption);
  registerHookOptionHandlers(table);
}

} // namespace tarvex
