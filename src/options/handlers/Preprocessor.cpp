// Dialect options of the preprocessor and the keywords: which words after a '#' are
// directives (+ppw, -ppw, --ppw, -ppw_asgn), what sizeof(text) is worth in #if
// (-pp_sizeof), what a #pragma does (+pragma, -pragma), and which words are keywords or
// drop text (+rw, -rw, --rw, -rw_asgn, +rw_asgn). The front end sees them through the
// text it is served (frontend/SourceRewriting), through its identifier table
// (frontend/ReservedWordSetup) and through its pragma handlers (pp/PragmaActions).
#include "contexts/LintContextManager.h"
#include "core/FilePatterns.h"
#include "core/Lint.h"
#include "core/ThreadState.h"
#include "diag/catalogue/Catalogue.h"
#include "core/RunConfig.h"
#include "core/RunServices.h"
#include "frontend/ReservedWordSetup.h"
#include "options/OptionHandlers.h"
#include "options/OptionMessages.h"
#include "options/TextUtilities.h"

#include <cstdlib>
#include "clang/Frontend/CompilerInstance.h"

namespace tarvex {

namespace {

void enableWordsOption(OptionInvocation &invocation, OptionRegistry &, std::string) {
  LintContext &context = currentContext();
  for (const std::string &argument : invocation.arguments) {
    std::string word = trim(argument);
    if (context.preprocessorWords.enablePreprocessorWord(word))
      context.recordOptionText("+ppw", {word});
  }
}

/// -ppw and --ppw differ only in the text the dump shows.
void removeWordsOption(OptionInvocation &invocation, OptionRegistry &, std::string matchedName) {
  LintContext &context = currentContext();
  for (const std::string &argument : invocation.arguments) {
    std::string word = trim(argument);
    context.preprocessorWords.removePreprocessorWord(word);
    context.recordOptionText(matchedName, {word});
  }
}

void assignWordOption(OptionInvocation &invocation, OptionRegistry &, std::string) {
  LintContext &context = currentContext();
  std::string word1 = trim(invocation.arguments[0]), word2 = trim(invocation.arguments[1]);
  if (context.preprocessorWords.assignPreprocessorWord(word1, word2))
    context.recordOptionText("-ppw_asgn", {word1, word2});
}

void sizeofOption(OptionInvocation &invocation, OptionRegistry &, std::string) {
  // The decimal number at the start of the value: "8x" is 8, no digits give 0.
  int32_t value = int32_t(strtol(invocation.arguments[1].c_str(), nullptr, 10));
  currentContext().sizeofValues[trim(invocation.arguments[0])] = value;
}

/// +pragma(identifier, action) and -pragma(identifier).
void pragmaOption(OptionInvocation &invocation, OptionRegistry &, std::string matchedName) {
  LintPragmaOptions &pragmas = currentContext().pragmas;
  std::string identifier = trimmedArgument(invocation, 0);
  if (matchedName[0] == '-') {
    removePragmaAction(pragmas, identifier);
    return;
  }
  if (!addPragmaAction(pragmas, identifier, trimmedArgument(invocation, 1)))
    reportBadOption(invocation, identifier.empty() ? "empty name" : "unrecognized action");
}

/// Records a reserved-word change; inside a module it also reaches the module's keywords.
void addReservedWord(ReservedWordEntry entry) {
  currentContext().reservedWords.add(entry);
  clang::CompilerInstance *ci = currentCompilerInstance();
  if (ci && runConfig().insideModule && ci->hasPreprocessor())
    applyReservedWordEntry(ci->getPreprocessor(), entry);
}

void reservedWordsOption(OptionInvocation &invocation, OptionRegistry &, std::string matchedName) {
  for (const std::string &argument : invocation.arguments) {
    std::string word = trim(argument);
    if (word.empty()) {
      reportBadOption(invocation, "empty argument to '" + invocation.nameText + "' ignored");
      continue;
    }
    addReservedWord(ReservedWordEntry{word, matchedName != "+rw", ""});
  }
}

void assignReservedWordOption(OptionInvocation &invocation, OptionRegistry &, std::string) {
  std::string word = trim(invocation.arguments[0]), meaning = trim(invocation.arguments[1]);
  if (word.empty() || meaning.empty()) {
    reportBadOption(invocation, "the arguments to '-rw_asgn' may not be empty");
    return;
  }
  addReservedWord(ReservedWordEntry{word, false, meaning});
}

/// -p, -p(width): the modules from here on are only preprocessed; a precompiled header
/// named before is not used.
void preprocessOnlyOption(OptionInvocation &invocation, OptionRegistry &, std::string) {
  LintContext &context = currentContext();
  context.preprocessOnly = true;
  context.preprocessWidth =
      invocation.arguments.empty() ? 0 : uint32_t(strtoul(invocation.arguments[0].c_str(), nullptr, 10));
  PrecompiledHeaderSettings &pch = currentLint().globalContext().precompiledHeader;
  if (!pch.headerName.empty()) {
    reportSuspiciousOption(invocation, "'-p' overrides '-pch'; precompiled headers will not be processed");
    pch.clear(invocation.location);
  }
}

/// -pch(header), +pch(header): the header whose precompiled form the modules load.
void precompiledHeaderOption(OptionInvocation &invocation, OptionRegistry &, std::string matchedName) {
  const LintContext &context = currentContext();
  if (context.preprocessOnly) {
    reportSuspiciousOption(invocation, "'-pch' after '-p' is ignored");
    return;
  }
  if (context.secureMode) {
    reportBadOption(invocation, "precompiled headers cannot be used in secure mode");
    return;
  }
  if (invocation.origin & OriginLintComment) {
    reportBadOption(invocation, "precompiled header option is meaningless inside a module");
    return;
  }
  Lint &lint = currentLint();
  PrecompiledHeaderSettings &pch = lint.globalContext().precompiledHeader;
  std::string header = trim(invocation.arguments[0]);
  // A header named like its own precompiled form would be overwritten by the build.
  const std::string stem = precompiledHeaderStem(header);
  if (header == stem + ".lcph" || header == stem + ".lpph") {
    reportBadOption(invocation, "the precompiled header would overwrite the header itself");
    return;
  }
  if (pch.requested && lint.moduleThreadCount == 0)
    reportAt(invocation.location, diag::no_intervening_module);
  pch.setHeader(header, matchedName, invocation.location);
  pch.requested = true;
  currentContext().recordOptionText(matchedName, {header});
}

} // namespace

void registerPreprocessorHandlers(OptionHandlerTable &table) {
  table.add("+ppw", enableWordsOption);
  table.add("-ppw", removeWordsOption);
  table.add("--ppw", removeWordsOption);
  table.add("-ppw_asgn", assignWordOption);
  table.add("-pp_sizeof", sizeofOption);
  table.add("+pragma", pragmaOption);
  table.add("-pragma", pragmaOption);
  table.add("-p", preprocessOnlyOption);
  table.add("-pch", precompiledHeaderOption);
  table.add("+pch", precompiledHeaderOption);
  table.add("+rw", reservedWordsOption);
  table.add("-rw", reservedWordsOption);
  table.add("--rw", reservedWordsOption);
  table.add("-rw_asgn", assignReservedWordOption);
  table.add("+rw_asgn", assignReservedWordOption);
}

} // namespace tarvex
