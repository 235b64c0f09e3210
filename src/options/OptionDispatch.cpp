// The dispatcher: checks one parsed option against its specification and runs it.
#include "contexts/LintContextManager.h"
#include "core/FileNames.h"
#include "core/RunServices.h"
#include "core/Lint.h"
#include "core/RunConfig.h"
#include "core/ThreadState.h"
#include "hooks/HookRaisers.h"
#include "options/OptionAuthority.h"
#include "options/OptionFiles.h"
#include "options/OptionHandlers.h"
#include "options/OptionMessages.h"
#include "options/OptionRegistry.h"

#include "clang/Basic/SourceManager.h"

#include <string>

namespace tarvex {

namespace {

constexpr const char *kBlanks = " \t\r\n\f\v";

std::string trimmed(const std::string &s) {
  size_t b = s.find_first_not_of(kBlanks);
  if (b == std::string::npos)
    return std::string();
  size_t e = s.find_last_not_of(kBlanks);
  return s.substr(b, e - b + 1);
}

/// Options that source code must not run from a lint comment: they start programs,
/// write files, redirect streams, change the environment, read files into the
/// options or switch debug mode on. A few refuse only when they name a file.
enum class CommentRefusal { Always, WithArgument, WithFileArgument, WithSubOptionList, UnlessPipeAnswer };
struct RefusedInComments {
  const char *name;
  CommentRefusal when;
};
constexpr RefusedInComments kRefusedInComments[] = {
    {"-cmndpipe", CommentRefusal::Always},          {"-sendpipe", CommentRefusal::UnlessPipeAnswer},
    {"-hook", CommentRefusal::Always},              {"-write_file", CommentRefusal::Always},
    {"-os", CommentRefusal::Always},                {"+os", CommentRefusal::Always},
    {"-oe", CommentRefusal::Always},                {"+oe", CommentRefusal::Always},
    {"-dump_messages", CommentRefusal::Always},     {"-dump_message_list", CommentRefusal::Always},
    {"-setenv", CommentRefusal::Always},            {"-indirect", CommentRefusal::Always},
    {"-debug", CommentRefusal::Always},             {"-summary", CommentRefusal::WithArgument},
    {"-stack", CommentRefusal::WithFileArgument},   {"+html", CommentRefusal::WithSubOptionList},
    {"-html", CommentRefusal::WithSubOptionList},
    // The debugging generators and listings, which write the file they name.
    {"-dump_query_functions", CommentRefusal::Always},
    {"-generate-options-latex", CommentRefusal::Always},
    {"-generate-option-reference-latex", CommentRefusal::Always},
    {"-generate-flags-latex", CommentRefusal::Always},
    {"-generate-flag-reference-latex", CommentRefusal::Always},
    {"-generate-messages-latex", CommentRefusal::Always},
    {"-generate-semantics-latex", CommentRefusal::Always},
    {"-generate-query-builtin-function-reference-latex", CommentRefusal::Always},
    {"-generate-builtin-function-list", CommentRefusal::Always},
    {"-generate-version-latex", CommentRefusal::Always},
    {"-generate-metrics-latex", CommentRefusal::Always},
    {"-generate-thread-analysis-reports-latex", CommentRefusal::Always},
    {"-generate-query-astnode-hierarchy-graph", CommentRefusal::Always},
    // Reports written at the end of the run to the file they name.
    {"-thread_report", CommentRefusal::Always},
    {"+thread_report", CommentRefusal::Always},
};

bool refusedInLintComment(const OptionSpec &spec, const OptionInvocation &invocation) {
  if (!(invocation.origin & OriginLintComment))
    return false;
  for (const RefusedInComments &entry : kRefusedInComments) {
    if (spec.getName() != entry.name)
      continue;
    switch (entry.when) {
    case CommentRefusal::Always:
      return true;
    case CommentRefusal::WithArgument:
      return !invocation.arguments.empty();
    case CommentRefusal::WithFileArgument:
      for (const std::string &arg : invocation.arguments)
        if (arg.find("file") != std::string::npos)
          return true;
      return false;
    case CommentRefusal::UnlessPipeAnswer:
      // A helper's answer may ask the same helper again, never another one.
      return !(invocation.origin & OriginCommandPipe) || invocation.arguments.size() != 1;
    case CommentRefusal::WithSubOptionList:
      // head(file), foot(file): text read from a file into the output.
      for (const std::string &arg : invocation.arguments)
        if (arg.find('(') != std::string::npos)
          return true;
      return false;
    }
  }
  return false;
}

std::string argumentCountDetail(const char *prefix, int bound, size_t received) {
  std::string detail = prefix;
  detail += std::to_string(bound);
  detail += bound == 1 ? " argument" : " arguments";
  detail += ", received ";
  detail += std::to_string(received);
  return detail;
}

/// Message 72 for an argument count outside the spec's bounds; false when refused.
bool checkArgumentCount(const OptionSpec &spec, const OptionInvocation &invocation,
                        const std::string &name) {
  const int minimum = spec.getMinArguments();
  const int maximum = spec.getMaxArguments();
  const size_t count = invocation.arguments.size();
  const UniversalLocation &at = invocation.location;
  if (minimum == maximum && minimum >= 0 && count != size_t(minimum)) {
    reportBadOption(at, name, argumentCountDetail("expected ", minimum, count));
    return false;
  }
  if (minimum >= 1 && count < size_t(minimum)) {
    reportBadOption(at, name, argumentCountDetail("expected at least ", minimum, count));
    return false;
  }
  if (maximum == 0 && count > 0) {
    reportBadOption(at, name, "option does not accept arguments");
    return false;
  }
  if (maximum >= 1 && count > size_t(maximum)) {
    reportBadOption(at, name, argumentCountDetail("expected no more than ", maximum, count));
    return false;
  }
  return true;
}

/// How many options started by a lint comment are running on this thread. Everything
/// such an option starts (an option file it names, the options of that file, a sub-file)
/// keeps the lint-comment origin, so that source code cannot reach through a file what
/// it may not run itself.
thread_local int lintCommentNesting = 0;

struct LintCommentOriginScope {
  explicit LintCommentOriginScope(OptionInvocation &invocation) {
    if (lintCommentNesting > 0)
      invocation.origin |= OriginLintComment;
    active = (invocation.origin & OriginLintComment) != 0;
    lintCommentNesting += active;
  }
  ~LintCommentOriginScope() { lintCommentNesting -= active; }
  LintCommentOriginScope(const LintCommentOriginScope &) = delete;
  LintCommentOriginScope &operator=(const LintCommentOriginScope &) = delete;
  bool active;
};

} // namespace

OptionAuthorityScope::OptionAuthorityScope(bool lintComment) : saved_(lintCommentNesting) {
  lintCommentNesting = lintComment ? 1 : 0;
}
OptionAuthorityScope::~OptionAuthorityScope() { lintCommentNesting = saved_; }

namespace {

/// The -vo trace of one option: "Option: " and the option as written, after "Line N: "
/// when a lint comment of the source gave it.
void traceOption(const OptionInvocation &invocation) {
  if (!isProgressShown(ProgressKind::Option))
    return;
  std::string text;
  if ((invocation.origin & OriginLintComment) && !invocation.location.isEmpty() &&
      invocation.location.location().isValid()) {
    const clang::SourceManager &sm = invocation.location.sourceManager();
    clang::PresumedLoc presumed = sm.getPresumedLoc(invocation.location.location());
    if (presumed.isValid())
      text = "Line " + std::to_string(presumed.getLine()) + ": ";
  }
  text += "Option: " + invocation.text + "\n";
  reportRunProgress(text, 4 * currentLint().globalContext().nestingDepth, ProgressKind::Option);
}

} // namespace

void dispatchOption(OptionRegistry &registry, OptionInvocation &invocation) {
  if (invocation.malformed)
    return;
  LintCommentOriginScope originScope(invocation);
  Lint &lint = currentLint();
  LintContext &context = currentContext();
  if (invocation.isFileName) {
    processFileArgument(lint, invocation.nameText, FileArgumentOrdinary, std::string(),
                        invocation.location);
    // -library applies to the next module word only.
    if (!hasIndirectFileExtension(invocation.nameText))
      context.library.moduleIsLibrary = false;
    return;
  }
  // Under -subfile, modes other than "options only" ignore every option.
  if (runConfig().subFileMode & ~2)
    return;

  if (invocation.nameText != "-csigui" && invocation.nameText != "+csigui" && !context.preprocessOnly)
    traceOption(invocation);

  OptionMatch match = findOptionSpec(registry, invocation, context.debugMode);
  if (match && lint.quietMode && match.spec->has(OptionFirstRunOnly))
    return;
  if (!match) {
    reportBadOption(invocation, "not recognized");
    return;
  }
  // The registry owns the spec; handlers may not register, so the pointer stays valid.
  const OptionSpec &spec = *match.spec;
  // Options of hook actions raise no option events; a rejected pre_option skips the option.
  const bool optionEvents = !(invocation.origin & OriginHookAction);
  if (optionEvents && raiseOptionEvent(true, invocation))
    return;

  if (spec.has(OptionObsolete))
    reportObsoleteOption(invocation, spec.getObsoleteNote());
  reportDeprecatedOption(invocation, spec.getName());
  if (spec.has(OptionUnquoteArguments)) {
    for (std::string &arg : invocation.arguments) {
      if (arg == "\"")
        arg.clear();
      else if (arg.size() >= 2 && arg.front() == '"' && arg.back() == '"')
        arg = arg.substr(1, arg.size() - 2);
    }
  }
  if (spec.has(OptionTrimArguments))
    for (std::string &arg : invocation.arguments)
      arg = trimmed(arg);
  if ((spec.getContextMask() != 0 && !(spec.getContextMask() & invocation.origin)) ||
      refusedInLintComment(spec, invocation)) {
    reportBadOption(invocation, "this option cannot be used in this context");
    return;
  }
  // Counts are judged against the option as written (+fxx, -wlib), not the prefix it matched.
  if (!checkArgumentCount(spec, invocation, invocation.nameText))
    return;
  std::string matchedName =
      invocation.nameText.substr(0, std::min(match.length, invocation.nameText.size()));
  if (OptionHandler handler = spec.getHandler())
    handler(invocation, registry, std::move(matchedName));
  // The size-type checks ask whether the user chose the type or the default holds.
  const std::string &written = invocation.text;
  if (written == "-fdl" || written == "--fdl" || written == "+fdl" || written == "++fdl")
    currentContext().ptrdiffFlagExplicit = true;
  else if (written == "-fzl" || written == "--fzl" || written == "+fzl" || written == "-fzu")
    currentContext().sizeofFlagExplicit = true;
  if (optionEvents)
    raiseOptionEvent(false, invocation);
}

void processOptionText(OptionRegistry &registry, std::string_view text, uint32_t origin,
                       const UniversalLocation &start) {
  size_t offset = skipBlanksAndComments(text, 0);
  while (offset < text.size()) {
    OptionInvocation invocation;
    // Each word is placed only while the flag la is on, which an earlier word may change.
    UniversalLocation at(&start.sourceManager());
    if (currentContext().isOn(Flag::la))
      at = UniversalLocation(start.location().getLocWithOffset(int(offset)), &start.sourceManager());
    size_t consumed = parseOptionString(registry, text.substr(offset), invocation, origin, at);
    if (consumed == 0)
      break;
    dispatchOption(registry, invocation);
    offset = skipBlanksAndComments(text, offset + consumed);
  }
}

} // namespace tarvex
