/*
 * Resolves a word to file names and handles each in turn: option files are read in place through
 * an installed reader, other files are started as modules. An option file may name further files
 * and so lead back here, with the nesting depth kept in the run configuration. A word that matches
 * nothing ends the run, unless it is a wild card for modules or modules are not being started at
 * this point. The reader has to be set with setOptionFileReader before option files can be run.
 */
#include "driver/FileArguments.h"

#include "diag/LintDiagBuilder.h"
#include "diag/catalogue/Catalogue.h"
#include "core/ExitLint.h"
#include "core/FilePatterns.h"
#include "contexts/LintContextManager.h"
#include "core/Lint.h"
#include "driver/ModuleRun.h"
#include "core/RunConfig.h"
#include "core/RunServices.h"
#include "core/ThreadState.h"

#include <atomic>

namespace tarvex {

namespace {

std::atomic<OptionFileReader> optionFileReader{nullptr};

// Looks at the last path component only: "src.d/main" has no extension, while ".profile" counts as
// having one.
bool hasExtension(const std::string &name) {
  size_t slash = name.find_last_of("/\\");
  std::string last = slash == std::string::npos ? name : name.substr(slash + 1);
  return last != "." && last != ".." && last.find('.') != std::string::npos;
}

LintDiagBuilder reportAt(const UniversalLocation &location, unsigned id) {
  if (!location.isEmpty())
    return location.report(id);
  return reportGlobal(id);
}

/// A fatal message about a file word: issued, then the run ends.
[[noreturn]] void fatalFileMessage(Lint &lint, const UniversalLocation &location, unsigned id,
                                   int number, const std::string &name) {
  // The mark is set before exitLint, which reads it to choose the status and its fatal path.
  reportAt(location, id) << name;
  noteFatalMessage(number);
  exitLint(lint, true);
}

// With unitCheckDepth 1, modules named at depth 0 still start, but those named inside an option
// file (depth 1 or more) do not. 0 turns the check off.
bool modulesSkipped(const RunConfig &config) {
  return config.unitCheckDepth > 0 && config.optionFileDepth >= config.unitCheckDepth;
}

void runIndirectFile(Lint &lint, const std::string &fileName, const UniversalLocation &location) {
  RunConfig &config = runConfig();
  // Loaded once, so the test and the call use the same pointer.
  OptionFileReader reader = optionFileReader.load();
  if (!reader)
    return;
  // Raised only while the reader runs; modulesSkipped and the soleModule test depend on it.
  ++config.optionFileDepth;
  reader(lint, fileName, location);
  --config.optionFileDepth;
}

} // namespace

void setOptionFileReader(OptionFileReader reader) { optionFileReader.store(reader); }

// `name` receives the trimmed, unquoted word without any default extension, which the caller uses
// in its messages.
std::vector<std::string> fileArgumentNames(const std::string &word, std::string &name) {
  const LintContext &context = currentContext();
  name = trim(word);
  if (name.size() >= 2 && name.front() == '"' && name.back() == '"')
    name = name.substr(1, name.size() - 2);
  else if (name == "\"")
    name.clear();
  const std::vector<std::string> &dirs = context.includes.includeDirectories;
  bool endsInStar = !name.empty() && name.back() == '*' &&
                    !(name.size() >= 2 && name[name.size() - 2] == '*');
  if (hasExtension(name) || endsInStar)
    return expandFileArgument(name, dirs);
  // The first extension that yields files wins. With "cpp" and "c", "main" is tried as main.cpp,
  // then main.c, and last as it stands.
  for (const std::string &ext : context.extensions.searchExtensions) {
    std::vector<std::string> files = expandFileArgument(name + "." + ext, dirs);
    if (!files.empty())
      return files;
  }
  return expandFileArgument(name, dirs);
}

void processFileArgument(Lint &lint, const std::string &word, int mode,
                         const std::string &interfaceName, const UniversalLocation &location) {
  RunConfig &config = runConfig();
  std::string name;
  std::vector<std::string> files = fileArgumentNames(word, name);
  // Read afresh after every option file or module, whose options may change the context.
  auto context = [] () -> LintContext & { return currentContext(); };
  if (files.empty()) {
    // Tested before the skip conditions, so a missing option file is fatal even where modules are
    // not started.
    if (mode == FileArgumentOptionFile || context().hasIndirectFileExtension(name))
      fatalFileMessage(lint, location, diag::cannot_open_options_file, 307, name);
    if (modulesSkipped(config) || config.subFileMode == 1 || config.subFileMode == 2)
      return;
    // An unmatched pattern is reported and the run goes on; an unmatched plain name is fatal.
    if (hasWildCard(name)) {
      reportAt(location, diag::cannot_open_module_from_wild_card_pattern) << name;
      return;
    }
    fatalFileMessage(lint, location, diag::cannot_open_module, 305, name);
  }
  for (const std::string &file : files) {
    context().includes.loadIncludeVariable();
    // In this mode every match is read as options, whatever its extension.
    if (mode == FileArgumentOptionFile) {
      runIndirectFile(lint, file, location);
      continue;
    }
    if (context().hasIndirectFileExtension(file)) {
      if (mode == FileArgumentModuleInterface)
        reportAt(location, diag::bad_option)
            << file << "cannot build configuration file as module interface";
      else
        runIndirectFile(lint, file, location);
      continue;
    }
    // Placed after the option-file cases, so those files still run when modules are skipped.
    if (modulesSkipped(config))
      continue;
    // Only the main thread starts modules; a module thread that meets a module name reports it and
    // moves on.
    if (!threadState().isMainThread) {
      reportAt(location, diag::recursive_module_not_permitted);
      continue;
    }
    // Neither mode starts the module; the first one met turns mode 2 into 1.
    if (config.subFileMode == 1 || config.subFileMode == 2) {
      if (config.subFileMode == 2)
        config.subFileMode = 1;
      continue;
    }
    if (runStopped())
      exitLint(lint, true);
    // Holds for the startModule call below only. A pattern matching two files gives false for
    // both, as does a module named inside an option file.
    config.soleModule = files.size() == 1 && config.commandLineWordsLeft == 0 &&
                        config.optionFileDepth == 0 && lint.firstRunModuleCount == 0 &&
                        passCounter() == 0 && !lint.wrapUpRun && mode != FileArgumentModuleInterface;
    startModule(lint, file, mode == FileArgumentModuleInterface ? interfaceName : std::string());
    config.soleModule = false;
  }
}

// With an empty location, messages are reported globally.
void processFileArgument(const std::string &word, int mode) {
  processFileArgument(currentLint(), word, mode, std::string(), UniversalLocation());
}

} // namespace tarvex
