// Library classification options: +libclass, +libdir/-libdir, +libh/-libh, +libm/-libm
// and -library. They change the library options of the context in force.
#include "contexts/LibraryRegions.h"
#include "contexts/LintContextManager.h"
#include "core/FilePatterns.h"
#include "options/OptionHandlers.h"
#include "options/OptionMessages.h"

namespace tarvex {

namespace {

LintLibraryOptions &libraryOptions() { return currentContext().library; }

void libraryClassOption(OptionInvocation &invocation, OptionRegistry &, std::string) {
  LintLibraryOptions &library = libraryOptions();
  library.clearLibraryClasses();
  for (const std::string &argument : invocation.arguments) {
    std::string word = trim(argument);
    if (!library.setLibraryClass(word))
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

void registerLibraryHandlers(OptionHandlerTable &table) {
  table.add("+libclass", libraryClassOption);
  for (const char *name : {"+libdir", "-libdir", "+libh", "-libh", "+libm", "-libm"})
    table.add(name, libraryPatternOption);
  table.add("-library", libraryOption);
}

} // namespace tarvex
