// Limits and compiler adaptation: the parsing limits handed to the front end, the
// value-tracking limits, translation limits, size thresholds, the compiler family and
// the extra identifier characters.
#include "contexts/LintContextManager.h"
#include "core/Lint.h"
#include "options/OptionHandlers.h"
#include "options/OptionMessages.h"
#include "options/TextUtilities.h"
#include "core/FilePatterns.h"

#include "clang/Frontend/CompilerInstance.h"

namespace tarvex {

namespace {

/// The five parsing limits, each with the field of the option record it sets.
struct ParsingLimit {
  const char *name;
  uint32_t LintContext::*field;
};
constexpr ParsingLimit kParsingLimits[] = {
    {"-tr_limit", &LintContext::templateRecursionLimit},
    {"-ar_limit", &LintContext::arrowDepthLimit},
    {"-br_limit", &LintContext::bracketDepthLimit},
    {"-cc_limit", &LintContext::constexprCallLimit},
    {"-cs_limit", &LintContext::constexprStepLimit},
};

void parsingLimitOption(OptionInvocation &invocation, OptionRegistry &, std::string matchedName) {
  uint32_t value = 0;
  if (!parseParsingLimit(trimmedArgument(invocation, 0), value)) {
    reportBadOption(invocation, "argument index must be a non-negative integer");
    return;
  }
  for (const ParsingLimit &limit : kParsingLimits)
    if (matchedName == limit.name)
      currentContext().*limit.field = value;
}

/// Limits set later do not change a front end that already parses.
void applyParsingLimits(clang::CompilerInstance &instance) {
  const LintContext &context = currentContext();
  clang::LangOptions &lang = instance.getLangOpts();
  lang.InstantiationDepth = context.templateRecursionLimit;
  lang.ArrowDepth = context.arrowDepthLimit;
  lang.BracketDepth = context.bracketDepthLimit;
  lang.ConstexprCallDepth = context.constexprCallLimit;
  lang.ConstexprStepLimit = context.constexprStepLimit;
}

void valueTrackingOption(OptionInvocation &invocation, OptionRegistry &, std::string matchedName) {
  int32_t value = 0;
  if (!parseValueTrackingCount(trimmedArgument(invocation, 0), value)) {
    reportBadOption(invocation, "expected a positive integer");
    return;
  }
  LintValueTrackingOptions &vt = currentContext().valueTracking;
  (matchedName == "-vt_depth" || matchedName == "-vtdepth" ? vt.depth : vt.passes) = value;
}

/// -specific_climit(n): n in base 10, text that is no number giving 0; no message.
void specificCallLimitOption(OptionInvocation &invocation, OptionRegistry &, std::string) {
  currentContext().valueTracking.specificCallLimit = leadingDecimalValue(trimmedArgument(invocation, 0));
}

void languageLimitOption(OptionInvocation &invocation, OptionRegistry &, std::string) {
  std::string detail = applyLanguageLimit(currentContext().languageLimits, trimmedArgument(invocation, 0),
                                          trimmedArgument(invocation, 1), trimmedArgument(invocation, 2));
  if (!detail.empty())
    reportBadOption(invocation, detail);
}

void sizeThresholdOption(OptionInvocation &invocation, OptionRegistry &, std::string) {
  std::vector<std::string> errors;
  applySizeThresholds(currentContext().sizeThresholds, trimmedArgument(invocation, 0),
                      trimmedArgument(invocation, 1), errors);
  for (const std::string &detail : errors)
    reportBadOption(invocation, detail);
}

void compilerOption(OptionInvocation &invocation, OptionRegistry &, std::string matchedName) {
  const std::string code = invocation.text.substr(std::min(matchedName.size(), invocation.text.size()));
  static const std::pair<const char *, int32_t> kCodes[] = {{"none", 0}, {"msc", 1}, {"gnu", 2}};
  for (const auto &[name, value] : kCodes)
    if (code == name) {
      currentContext().compiler.compilerCode = value;
      return;
    }
  reportBadOption(invocation, "unknown compiler code '" + code + "'");
}

void dollarOption(OptionInvocation &, OptionRegistry &, std::string) {
  currentContext().compiler.dollar = true;
}

void identifierCharactersOption(OptionInvocation &invocation, OptionRegistry &, std::string) {
  CompilerAdaptation &compiler = currentContext().compiler;
  for (char c : invocation.arguments.front()) {
    if (c == '$')
      compiler.dollar = true;
    else if (c == '@')
      compiler.at = true;
    else if (c == '`')
      compiler.backquote = true;
  }
}

/// The compiler family switches on its dialect (never off); '$' in identifiers follows
/// the option record, off unless -$ or -ident asked for it. The front end has no setting
/// for '@' and '`' in identifiers: they are recorded only. One callback serves -c, -$ and
/// -ident, so that it runs again after the language standard has reset the dialect.
void applyCompilerAdaptation(clang::CompilerInstance &instance) {
  const CompilerAdaptation &compiler = currentContext().compiler;
  clang::LangOptions &lang = instance.getLangOpts();
  if (compiler.compilerCode == 1) {
    lang.MSVCCompat = lang.MicrosoftExt = lang.AsmBlocks = true;
    lang.DelayedTemplateParsing = true;
  } else if (compiler.compilerCode == 2) {
    lang.GNUMode = lang.GNUKeywords = lang.GNUInline = true;
  }
  lang.DollarIdents = compiler.dollar;
}

} // namespace

void registerLimitsHandlers(OptionHandlerTable &table) {
  for (const ParsingLimit &limit : kParsingLimits)
    table.add(limit.name, parsingLimitOption);
  table.addCallback("applyParsingLimits", applyParsingLimits);
  for (const char *name : {"-vt_depth", "-vtdepth", "-vt_passes", "-vtpasses", "-passes"})
    table.add(name, valueTrackingOption);
  table.add("-specific_climit", specificCallLimitOption);
  table.add("-lang_limit", languageLimitOption);
  table.add("-size", sizeThresholdOption);
  table.add("-c", compilerOption);
  table.addCallback("applyCompilerSupport", applyCompilerAdaptation);
  table.add("-$", dollarOption);
  table.add("-ident", identifierCharactersOption);
  table.addCallback("applyIdentifierCharacters", applyCompilerAdaptation);
}

} // namespace tarvex
