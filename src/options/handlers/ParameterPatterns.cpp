// Parameterised suppression options: -estring, -esym, -emacro, --emacro, -ecall, -efunc,
// -efile, -etype, -egrep, -elibcall, -equery and their + forms. Each parameter becomes one pattern
// record in the run-wide '-' or '+' list, in force from the current region on.
#include "contexts/LintContextManager.h"
#include "diag/ParameterSuppressions.h"
#include "core/Lint.h"
#include "core/ThreadState.h"
#include "options/MessagePatterns.h"
#include "options/OptionHandlers.h"
#include "options/OptionMessages.h"
#include "options/OptionRegistry.h"
#include "queries/QueryOptionSupport.h"

#include "llvm/ADT/StringRef.h"

namespace tarvex {

namespace {

// Turns suppression options with parameters into pattern records. parameterPattern finds the kind
// by looking up the option name in this table, parses the message list and hands records to
// addParameterPattern; queryPattern does the same for a single compiled query. addParameterPattern
// is the common exit: it stores the record in the run-wide list and then moves the current
// context's view of that list forward. The sign of the option as written, not the kind, decides
// between the '-' and the '+' list.
constexpr struct {
  const char *name;
  ParameterPatternKind kind;
} kKinds[] = {
    {"estring", ParameterPatternKind::String}, {"esym", ParameterPatternKind::Symbol},
    {"emacro", ParameterPatternKind::Macro},   {"ecall", ParameterPatternKind::Call},
    {"efunc", ParameterPatternKind::Function}, {"efile", ParameterPatternKind::File},
    {"etype", ParameterPatternKind::Type},     {"egrep", ParameterPatternKind::Grep},
    {"elibcall", ParameterPatternKind::LibraryCall},
};

/// Adds `record` to the list in force and brings the current context's history lengths
/// up to date, so that later regions see it and earlier ones do not.
void addParameterPattern(ParameterSuppression record, bool plus) {
  LintContext &context = currentContext();
  ParameterPatterns &patterns = currentLint().globalContext().parameterPatterns;
  // When add returns false the context stays exactly as it was, lengths included.
  if (!patterns.add(std::move(record), plus, context.suppressions().frozenMessages()))
    return;
  context.suppressions().invalidatePotentiallyActiveSet();
  // The lists belong to the whole run, while the context holds only how much of each is in force.
  // Both lengths are refreshed whichever list grew, and replay must come after them because it is
  // given the new values.
  context.suppressionPatternHistoryLength = uint32_t(patterns.suppressHistoryLength());
  context.enablePatternHistoryLength = uint32_t(patterns.enableHistoryLength());
  patterns.replay(context.suppressionPatternHistoryLength, context.enablePatternHistoryLength);
}

/// Every blank-separated message pattern of `text` parsed into `set` (a refused piece adds nothing).
void parseMessageList(const std::string &text, MessageNumberSet &set, OptionInvocation &invocation) {
  // Only the blank character separates pieces. Two blanks in a row, as in "8  9", give an empty
  // piece, which is skipped; after the last piece the tail is empty and the loop ends.
  for (llvm::StringRef rest = text; !rest.empty();) {
    auto [piece, tail] = rest.split(' ');
    rest = tail;
    if (!piece.empty())
      parseMessagePattern(piece.str(), set, &invocation, /*exemptWildcards=*/true);
  }
}

// Reports only: the parameter is not altered and its record is still added by the caller. A
// backtick in the last position has nothing after it and is not examined.
void checkBackticks(const std::string &parameter, OptionInvocation &invocation) {
  static const llvm::StringRef meta = "\"*+-?[]`";
  for (size_t i = 0; i + 1 < parameter.size(); ++i) {
    if (parameter[i] != '`')
      continue;
    // Steps over the escaped character too, so in "``a" the second backtick counts as escaped and
    // does not start an escape of its own before the 'a'.
    char next = parameter[++i];
    if (meta.find(next) == llvm::StringRef::npos)
      reportSuspiciousOption(invocation, std::string("backtick preceding non-meta character '") + next +
                                             "' is superfluous");
  }
}

void parameterPattern(OptionInvocation &invocation, OptionRegistry &, std::string matchedName) {
  bool doubleMinus = llvm::StringRef(matchedName).starts_with("--");
  llvm::StringRef kindName = llvm::StringRef(matchedName).drop_front(doubleMinus ? 2 : 1);
  // Taken from the name as written, while the kind comes from matchedName. An empty name counts as
  // '+'.
  const bool plus = invocation.nameText.empty() || invocation.nameText[0] != '-';
  ParameterPatternKind kind = ParameterPatternKind::Symbol;
  bool known = false;
  for (const auto &k : kKinds)
    if (kindName == k.name) {
      kind = k.kind;
      known = true;
    }
  if (!known || invocation.arguments.empty())
    return;

  std::string messageList = invocation.arguments.front();
  // A bracketed message list changes the macro kind: "(666,715)" selects the expression form and
  // "{666,715}" the declaration form, and both leave "666 715" for parseMessageList. Without
  // brackets --emacro is handled just like -emacro.
  if (kind == ParameterPatternKind::Macro) {
    llvm::StringRef trimmed = llvm::StringRef(messageList).trim(" \t\r\n\f\v");
    bool parens = trimmed.starts_with("(") && trimmed.ends_with(")");
    bool braces = trimmed.starts_with("{") && trimmed.ends_with("}");
    if (parens || braces) {
      int base = parens ? int(ParameterPatternKind::MacroNextExpr) : int(ParameterPatternKind::MacroNextDecl);
      // Relies on the enumerator of each double-minus form directly following its single-minus
      // one; reordering ParameterPatternKind would silently select another kind.
      kind = ParameterPatternKind(base + (doubleMinus ? 1 : 0));
      messageList = trimmed.drop_front().drop_back().str();
      std::replace(messageList.begin(), messageList.end(), ',', ' ');
    }
  }

  // Here every argument, the first included, is a message list, so the records carry an empty
  // parameter.
  if (kind == ParameterPatternKind::LibraryCall) {
    MessageNumberSet set;
    for (const std::string &argument : invocation.arguments) {
      parseMessageList(argument, set, invocation);
      addParameterPattern({argument, "", set, kind}, plus);
    }
    return;
  }

  // The list is parsed once and shared: -esym(765, foo, bar) adds one record for foo and one for
  // bar, both with 765. With no parameter after the list, nothing is added.
  MessageNumberSet set;
  parseMessageList(messageList, set, invocation);
  for (size_t i = 1; i < invocation.arguments.size(); ++i) {
    const std::string &parameter = invocation.arguments[i];
    checkBackticks(parameter, invocation);
    // The search starts after the '-', so "-src/a.c" is reported. The record is added all the
    // same.
    if (kind == ParameterPatternKind::File && parameter.size() >= 2 && parameter[0] == '-' &&
        parameter.find_first_of("/\\", 1) != std::string::npos)
      reportSuspiciousOption(invocation, "a file pattern starting with '-' will match only the base name of "
                                         "the file but the pattern provided contains a directory separator");
    addParameterPattern({messageList, parameter, set, kind}, plus);
  }
}

/// -equery(#..., query), +equery(#..., query): one record whose query decides, each time
/// one of the messages is about to be issued, whether the record counts.
void queryPattern(OptionInvocation &invocation, OptionRegistry &, std::string matchedName) {
  const bool plus = invocation.nameText.empty() || invocation.nameText[0] != '-';
  LintQueryParser parser;
  parser.equery = true;
  CompiledQuery query =
      compileQueryOption(invocation.arguments[1], matchedName + " option", invocation, parser, kStmtClass);
  // An invalid query ends the option before its message list is parsed, so no record without a
  // working query reaches the list.
  if (!query.valid())
    return;
  MessageNumberSet set;
  parseMessageList(invocation.arguments[0], set, invocation);
  ParameterSuppression record{invocation.arguments[0], invocation.arguments[1], set, ParameterPatternKind::Query};
  record.query = makeMessageQuery(std::move(query));
  addParameterPattern(std::move(record), plus);
}

} // namespace

// Each name bound to parameterPattern must, without its leading signs, also stand in kKinds;
// otherwise the handler returns without any message.
void registerParameterPatternsHandlers(OptionHandlerTable &table) {
  table.add("-equery", queryPattern);
  table.add("+equery", queryPattern);
  for (const char *name : {"-estring", "+estring", "-esym", "+esym", "-emacro", "+emacro", "--emacro",
                           "-ecall", "+ecall", "-efunc", "+efunc", "-efile", "+efile", "-etype",
                           "+etype", "-egrep", "+egrep", "-elibcall", "+elibcall"})
    table.add(name, parameterPattern);
}

} // namespace tarvex
