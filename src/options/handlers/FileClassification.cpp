// How file names are classified: the extensions of C++ modules and option files and
// those tried for a name without one (+cpp, -cpp, +lnt, -lnt, +ext), and which headers,
// directories and modules are library code (+libclass, +libdir, -libdir, +libh, -libh,
// +libm, -libm, -library). They change the option groups of the context in force.
#include "contexts/LibraryRegions.h"
#include "contexts/LintContextManager.h"
#include "core/FilePatterns.h"
#include "options/OptionHandlers.h"
#include "options/OptionMessages.h"

#include <algorithm>

namespace tarvex {

namespace {

std::string withoutLeadingDot(const std::string &argument) {
  return !argument.empty() && argument[0] == '.' ? argument.substr(1) : argument;
}

/// +cpp and +lnt add their arguments (duplicates are kept), warning where folded file
/// names would spoil an upper-case extension; -cpp and -lnt remove every equal entry,
/// and report an argument that is not listed.
void extensionListOption(OptionInvocation &invocation, std::vector<std::string> &list, bool add) {
  const bool folding = currentContext().isOn(Flag::ff);
  for (const std::string &argument : invocation.arguments) {
    std::string ext = withoutLeadingDot(argument);
    if (add) {
      if (folding && std::any_of(ext.begin(), ext.end(), [](char c) { return c >= 'A' && c <= 'Z'; }))
        reportSuspiciousOption(invocation, "upper case characters within extension '" + argument +
                                               "' will match lower case when +fff is on; try -fff");
      list.push_back(ext);
      continue;
    }
    auto removed = std::remove(list.begin(), list.end(), ext);
    if (removed == list.end())
      reportAt(invocation.location, diag::option_tries_to_remove) << invocation.text;
    list.erase(removed, list.end());
  }
}

void cppExtensionsOption(OptionInvocation &invocation, OptionRegistry &, std::string matchedName) {
  extensionListOption(invocation, currentContext().extensions.cppExtensions, matchedName[0] == '+');
}

void lntExtensionsOption(OptionInvocation &invocation, OptionRegistry &, std::string matchedName) {
  extensionListOption(invocation, currentContext().extensions.lntExtensions, matchedName[0] == '+');
}

void searchExtensionsOption(OptionInvocation &invocation, OptionRegistry &, std::string) {
  std::vector<std::string> &list = currentContext().extensions.searchExtensions;
  list.clear();
  for (const std::string &argument : invocation.arguments)
    list.push_back(withoutLeadingDot(argument));
}

LintLibraryOptions &libraryOptions() { return currentContext().library; }

void libraryClassOption(OptionInvocation &invocation, OptionRegistry &, std::string) {
  LintLibraryOptions &library = libraryOptions();
  library.clearLibraryClasses();
  for (const std::string &argument : invocation.arguments) {
    std::string word = trim(argument);
    if (library.setLibraryClass(word))
      currentContext().recordOptionText("+libclass", {word});
    else
      reportBadOption(invocation, "invalid header class '" + word +
                                      "' (valid header classes are all, angle, ansi and foreign");
  }
}

/// +libdir, -libdir, +libh, -libh, +libm, -libm: the sign chooses the list of the pair.
void libraryPatternOption(OptionInvocation &invocation, OptionRegistry &, std::string matchedName) {
  LintLibraryOptions &library = libraryOptions();
  std::string_view kind = std::string_view(matchedName).substr(4);
  LibraryPatternPair &pair = kind == "dir" ? library.directories : kind == "h" ? library.headers : library.modules;
  std::vector<std::string> patterns;
  for (const std::string &argument : invocation.arguments)
    patterns.push_back(trim(argument));
  pair.add(patterns, matchedName[0] == '+');
  currentContext().recordOptionText(matchedName, patterns);
}

/// From the command line or an option file the next module is library code; in a lint
/// comment the rest of the file being read is; from anywhere else nothing happens.
void libraryOption(OptionInvocation &invocation, OptionRegistry &, std::string) {
  if (invocation.origin & OriginLintComment)
    markFileLibraryFrom(invocation.location);
  else if (invocation.origin & (OriginCommandLine | OriginOptionFile))
    libraryOptions().moduleIsLibrary = true;
}

} // namespace

void registerFileClassificationHandlers(OptionHandlerTable &table) {
  table.add("+cpp", cppExtensionsOption);
  table.add("-cpp", cppExtensionsOption);
  table.add("+lnt", lntExtensionsOption);
  table.add("-lnt", lntExtensionsOption);
  table.add("+ext", searchExtensionsOption);
  table.add("+libclass", libraryClassOption);
  for (const char *name : {"+libdir", "-libdir", "+libh", "-libh", "+libm", "-libm"})
    table.add(name, libraryPatternOption);
  table.add("-library", libraryOption);
}

} // namespace tarvex
