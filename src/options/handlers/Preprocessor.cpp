// Dialect options of the preprocessor: which words after a '#' are directives (+ppw,
// -ppw, --ppw, -ppw_asgn) and what sizeof(text) is worth in #if (-pp_sizeof). The
// front end sees them through the text it is served (frontend/SourceRewriting).
#include "contexts/LintContextManager.h"
#include "core/FilePatterns.h"
#include "options/OptionHandlers.h"
#include "options/TextUtilities.h"

#include <cstdlib>

namespace tarvex {

namespace {

void enableWordsOption(OptionInvocation &invocation, OptionRegistry &, std::string) {
  for (const std::string &word : invocation.arguments)
    currentContext().preprocessorWords.enablePreprocessorWord(trim(word));
}

void removeWordsOption(OptionInvocation &invocation, OptionRegistry &, std::string) {
  for (const std::string &word : invocation.arguments)
    currentContext().preprocessorWords.removePreprocessorWord(trim(word));
}

void assignWordOption(OptionInvocation &invocation, OptionRegistry &, std::string) {
  currentContext().preprocessorWords.assignPreprocessorWord(trim(invocation.arguments[0]),
                                                            trim(invocation.arguments[1]));
}

void sizeofOption(OptionInvocation &invocation, OptionRegistry &, std::string) {
  // The decimal number at the start of the value: "8x" is 8, no digits give 0.
  int32_t value = int32_t(strtol(invocation.arguments[1].c_str(), nullptr, 10));
  currentContext().sizeofValues[trim(invocation.arguments[0])] = value;
}

} // namespace

void registerPreprocessorHandlers(OptionHandlerTable &table) {
  table.add("+ppw", enableWordsOption);
  table.add("-ppw", removeWordsOption);
  table.add("--ppw", removeWordsOption);
  table.add("-ppw_asgn", assignWordOption);
  table.add("-pp_sizeof", sizeofOption);
}

} // namespace tarvex
