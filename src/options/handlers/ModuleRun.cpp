// Options that steer module runs: thread limit, passes, unit check, sizes and alignments,
// include directories, auto-included headers, macro options, language versions, option
// sub-files, the environment and module-interface builds.
#include "contexts/LintContextManager.h"
#include "diag/catalogue/Catalogue.h"
#include "core/RunServices.h"
#include "core/FilePatterns.h"
#include "core/InternalError.h"
#include "core/Lint.h"
#include "core/RunConfig.h"
#include "core/ThreadState.h"
#include "frontend/MacroOptions.h"
#include "frontend/ModuleBuildCoordinator.h"
#include "frontend/SizeOptions.h"
#include "frontend/LanguageStandard.h"
#include "options/OptionHandlers.h"
#include "options/OptionMessages.h"
#include "options/TextUtilities.h"

#include "llvm/Support/FileSystem.h"
#include "llvm/Support/Path.h"

#include <cstdlib>
#include <thread>

namespace tarvex {

namespace {

const char *const kBlanks = " \t\r\n\f\v";

// Returns an empty string when there are no arguments, so callers can use the result without
// testing for one first.
std::string firstArgument(const OptionInvocation &invocation) {
  return invocation.arguments.empty() ? std::string() : trim(invocation.arguments[0]);
}

void maxThreadsOption(OptionInvocation &invocation, OptionRegistry &, std::string) {
  // The thread limit has to be settled before any module has started; once one has, the option is
  // reported and changes nothing.
  if (currentLint().moduleThreadCount > 0) {
    reportSuspiciousOption(invocation, "-max_threads option must appear before first module to have any effect");
    return;
  }
  // Text that does not start with a number gives 0, the same as an explicit 0, and so asks for the
  // automatic choice below.
  long n = strtol(firstArgument(invocation).c_str(), nullptr, 10);
  if (n == 0) {
    n = long(std::thread::hardware_concurrency());
    reportAt(invocation.location, diag::automatic_max_threads_choice) << std::to_string(n);
  }
  if (n < 0) {
    reportBadOption(invocation, "invalid value for -max_threads options");
    return;
  }
  if (n > 128) {
    reportBadOption(invocation, "no more than 128 concurrent threads are currently supported");
    return;
  }
  runConfig().maxThreads = int(n);
  // Set for the automatic choice as well as for a written number. A refused value returns earlier
  // and leaves both fields as they were.
  runConfig().maxThreadsGiven = true;
}

// Takes the name and not the invocation because a bare -u or --u ends up here too. Only the "--"
// form sets a depth, one below the current option file: at optionFileDepth 1 it records 2.
void unitCheck(const std::string &nameText) {
  RunConfig &config = runConfig();
  config.unitCheck = true;
  if (nameText.compare(0, 2, "--") == 0)
    config.unitCheckDepth = config.optionFileDepth + 1;
}

void unitCheckOption(OptionInvocation &invocation, OptionRegistry &, std::string) {
  unitCheck(invocation.nameText);
}

/// Records one macro option for the modules to come or, inside a module, enters it at
/// the option's location through a pseudo-file.
void applyMacroDefinition(const OptionInvocation &invocation, const LintMacroDefinition &definition) {
  // Both conditions are needed: without a front end there is nothing to read the directive, and
  // outside a module the definition must wait for the modules to come.
  clang::CompilerInstance *ci = currentCompilerInstance();
  if (!ci || !runConfig().insideModule) {
    // A slot that the option's directive fills at the start of each module.
    currentLint().globalContext().macroEvents.appendPlaceHolder();
    currentLint().contextManager().addMacroDefinition(definition);
    return;
  }
  // The comparison relies on the order of the kinds: MacroUndefine and those after it are
  // undefinitions, those before it definitions.
  const char *buffer = definition.kind >= MacroUndefine ? "<-u option>" : "<-d option>";
  // Raw encoding 0 is clang's invalid source location, used here when the option has no position.
  unsigned raw = invocation.location.isEmpty() ? 0 : invocation.location.location().getRawEncoding();
  // The directive is judged against the definitions stored before this one; the store
  // learns of it once its pseudo-file has been read.
  LintMacroDefinitionStore &store = currentLint().globalContext().macroDefinitions;
  // The pointer refers to a local variable of the calling handler. It has to be cleared again
  // before this function returns, or the store would keep a dangling address.
  store.optionBeingRead = &definition;
  createOptionMacroBuffer(*ci, macroDirectiveText(definition), buffer, raw);
  store.optionBeingRead = nullptr;
  currentLint().contextManager().addMacroDefinition(definition);
}

/// -dNAME=VALUE and its kin. The definition is the name part of the word, then "=" and the
/// argument as the tokenizer read it: a quoted region that begins the value groups its
/// blanks and loses its quotes (-dT="unsigned long" defines T as unsigned long).
void macroOption(OptionInvocation &invocation, const std::string &matchedName) {
  int kind = macroDefinitionKind(matchedName);
  // Catches a name registered for this handler to which macroDefinitionKind gives no kind.
  TRVX_CHECK(kind != 0);
  // Taking the smaller length keeps substr within the string, as it throws when the start lies
  // past the end. For "-dN=1" this leaves "N".
  std::string text = invocation.nameText.substr(std::min(matchedName.size(), invocation.nameText.size()));
  // Three cases are kept apart: "-dN=1" gives "N=1", "-dN=" gives "N=" with an empty value, and
  // "-dN" gives just "N". The opener is what tells the last two apart.
  if (!invocation.arguments.empty())
    text += "=" + invocation.arguments[0];
  else if (invocation.opener == '=')
    text += "=";
  LintMacroDefinition definition;
  parseMacroDefinition(definition, text, kind);
  applyMacroDefinition(invocation, definition);
}

/// -DA=1;B;C= : the whole word, quotes kept (-DV="a b" defines V as the string literal
/// "a b"), one plain definition for each piece between semicolons.
void defineListOption(OptionInvocation &invocation, OptionRegistry &, std::string matchedName) {
  const std::string text = invocation.nameText.substr(std::min(matchedName.size(), invocation.nameText.size()));
  for (const std::string &piece : splitString(text, ';')) {
    LintMacroDefinition definition;
    parseMacroDefinition(definition, piece, MacroDefine);
    // Each piece is applied by itself, so inside a module every one gets its own pseudo-file and
    // its own entry in the store.
    applyMacroDefinition(invocation, definition);
  }
}

void defineOption(OptionInvocation &invocation, OptionRegistry &, std::string matchedName) {
  macroOption(invocation, matchedName);
}

/// -u and --u alone are the unit check; followed by a name they undefine it.
void undefineOption(OptionInvocation &invocation, OptionRegistry &, std::string matchedName) {
  // The whole option text is compared, so "-uNAME" does not match and goes on to macroOption.
  if (invocation.text == "-u" || invocation.text == "--u") {
    unitCheck(invocation.text);
    return;
  }
  macroOption(invocation, matchedName);
}

/// -s and -a: between modules only, since the front end's target of a module is fixed
/// when the module starts.
void scalarOption(OptionInvocation &invocation, OptionRegistry &, std::string) {
  LintContext &context = currentContext();
  const bool isSize = invocation.text.compare(0, 2, "-s") == 0;
  // The test comes before any parsing, so a refused option leaves sizes and alignments untouched.
  // Unlike for macros, a live compiler instance alone is enough to refuse.
  if (currentCompilerInstance()) {
    reportSuspiciousOption(invocation, isSize ? "sizes cannot be changed within a module"
                                              : "alignment cannot be changed within a module");
    return;
  }
  // The option text is passed whole along with both records, so isSize above affects only the
  // wording of the refusal. An empty result means success.
  std::string error = applyScalarOption(invocation.text, context.sizes, context.alignments);
  if (!error.empty())
    reportBadOption(invocation, error);
}

// Only reports and returns no verdict: includeOption adds the directory whatever is found here, so
// a path that does not exist yet still enters the search list.
void checkIncludeDirectory(const OptionInvocation &invocation, const std::string &dir) {
  if (dir.empty()) {
    reportSuspiciousOption(invocation, "empty path");
    return;
  }
  if (!llvm::sys::fs::exists(dir))
    reportSuspiciousOption(invocation, "path is not accessible");
  else if (!llvm::sys::fs::is_directory(dir))
    reportSuspiciousOption(invocation, "path refers to a file rather than a directory");
  else
    return;
  // Reached only when the path is missing or is not a directory. The hints below suggest why the
  // lookup failed, so a real directory with an odd name draws none of them.
  if (dir[0] == '~')
    reportSuspiciousOption(invocation, "path begins with unexpanded tilde prefix");
  std::string lower = toLowerCopy(dir);
  for (const char *ext : {".h", ".hpp", ".hxx"}) {
    size_t n = strlen(ext);
    // The length test must come first, because the subtraction would wrap around for a path
    // shorter than the extension. The lower-case copy lets "Foo.HPP" match too.
    if (lower.size() >= n && lower.compare(lower.size() - n, n, ext) == 0) {
      reportSuspiciousOption(invocation, "path resembles a header file name");
      break;
    }
  }
}

// With splitting, "a; b" gives "a" and "b"; without it the same text stays one directory, "a; b".
// Blanks are trimmed at the ends only, so those inside a path survive.
std::vector<std::string> splitDirectories(const std::string &text, bool split) {
  std::vector<std::string> out = split ? splitString(text, ';') : std::vector<std::string>{text};
  for (std::string &dir : out)
    dir = trim(dir, kBlanks);
  return out;
}

void includeOption(OptionInvocation &invocation, OptionRegistry &, std::string matchedName) {
  IncludeOptions &includes = currentContext().includes;
  const std::string &word = invocation.text;
  if (matchedName == "--i") {
    // The --i form splits at semicolons whatever the flags say, and fills a separate list that
    // "-i-" does not clear.
    for (const std::string &dir : splitDirectories(word.substr(3), true)) {
      checkIncludeDirectory(invocation, dir);
      includes.lateIncludeDirectories.push_back(dir);
    }
    return;
  }
  std::string text = word.substr(2);
  // A lone minus empties the list collected so far, so that directories given afterwards start
  // afresh.
  if (text == "-") {
    includes.includeDirectories.clear();
    return;
  }
  if (text.empty()) {
    reportSuspiciousOption(invocation, "no arguments were provided");
    return;
  }
  // These are warnings, not refusals: "-include" still adds the directory "nclude" below.
  if (word == "-include")
    reportSuspiciousOption(invocation, "the '-i' option is used to specify search directories, '-include' will add 'nclude' to the directory search list; use the -header option to auto-include files");
  else if (word.compare(0, 9, "-include=") == 0)
    reportSuspiciousOption(invocation, "the '-i' option is used to specify search directories, use the -header option to auto-include files");
  // Here splitting depends on Flag::im as it stands when the option is read. With the flag off,
  // "a;b" is a single directory.
  for (const std::string &dir : splitDirectories(text, currentContext().isOn(Flag::im))) {
    checkIncludeDirectory(invocation, dir);
    includes.includeDirectories.push_back(dir);
  }
}

void includeVariableOption(OptionInvocation &invocation, OptionRegistry &, std::string) {
  IncludeOptions &includes = currentContext().includes;
  // A false result means that the variable can no longer be changed; the report then names the one
  // in force.
  if (!includes.setIncludeVariable(firstArgument(invocation)))
    reportSuspiciousOption(invocation, "it is too late to use -incvar as '" + includes.includeVariable +
                                           "' has already been processed as incvar");
}

void headerOption(OptionInvocation &invocation, OptionRegistry &, std::string matchedName) {
  std::vector<std::string> &headers = currentContext().headers;
  // Clearing comes before adding, so "--header" with a file leaves that file alone in the list,
  // and without one leaves the list empty.
  if (matchedName == "--header")
    headers.clear();
  if (!invocation.arguments.empty())
    headers.push_back(trim(invocation.arguments[0], kBlanks));
}

/// +headerwarn and -headerwarn: including one of the files named issues 829.
void headerWarnOption(OptionInvocation &invocation, OptionRegistry &, std::string) {
  for (const std::string &file : invocation.arguments)
    currentContext().headerWarnFiles.push_back(trim(file, kBlanks));
}

void languageStandardOption(OptionInvocation &invocation, OptionRegistry &, std::string) {
  // Off the main thread the standard is not touched. The same text is reported as a suspicious
  // option if it comes from an option file and as a bad option otherwise.
  if (!threadState().isMainThread) {
    bool fromOptionFile = (invocation.origin & OriginOptionFile) != 0;
    const char *detail = "language standard cannot be changed while processing a module";
    if (fromOptionFile)
      reportSuspiciousOption(invocation, detail);
    else
      reportBadOption(invocation, detail);
    return;
  }
  bool isStd = invocation.nameText == "-std";
  std::vector<std::string> arguments = invocation.arguments;
  // An empty argument is put in so that the loop runs once and parseLanguageStandard gets to judge
  // the missing value.
  if (arguments.empty())
    arguments.emplace_back();
  for (const std::string &argument : arguments) {
    // All arguments work on the same language record in turn, and an error in one does not stop
    // those after it.
    std::string detail = parseLanguageStandard(argument, isStd, currentContext().debugMode,
                                               currentContext().language);
    if (!detail.empty())
      reportBadOption(invocation, detail);
  }
}

void setenvOption(OptionInvocation &invocation, OptionRegistry &, std::string) {
  std::string argument = firstArgument(invocation);
  // Secure mode is tested before anything else, so no path through this handler changes the
  // environment while it is on.
  if (currentContext().secureMode) {
    reportAt(invocation.location, diag::secure_mode_violation) << "process environment block" << "setenv";
    return;
  }
  const IncludeOptions &includes = currentContext().includes;
  // Both reports only say that the change comes too late; the variable is still set below. The
  // second comparison includes the "=", so a longer name that merely begins with the incvar name
  // does not match.
  if (argument.compare(0, 5, "LINT=") == 0)
    reportSuspiciousOption(invocation, "modifying the LINT environment variable after startup has no effect; this variable should be set before program startup");
  else if (includes.includeVariableRead && argument.compare(0, includes.includeVariable.size() + 1,
                                                            includes.includeVariable + "=") == 0)
    reportSuspiciousOption(invocation, "modifying the incvar environment variable '" + includes.includeVariable +
                                           "' has no effect at this point; incvar variable has already been processed");
  // The first "=" divides name from value, so "A=b=c" sets A to "b=c".
  size_t eq = argument.find('=');
  if (eq == std::string::npos) {
    reportBadOption(invocation, "expected 'var=value'");
    return;
  }
  setEnvironmentVariable(argument.substr(0, eq), argument.substr(eq + 1));
}

void skipFunctionOption(OptionInvocation &invocation, OptionRegistry &, std::string) {
  // The names go to the run configuration and not to the context, and repeated options add to
  // those already there.
  for (const std::string &name : invocation.arguments)
    runConfig().skippedFunctionBodies.insert(trim(name));
}

void subfileOption(OptionInvocation &invocation, OptionRegistry &, std::string) {
  RunConfig &config = runConfig();
  // The mode is shared by the whole run and sub-files can nest. Saving it lets an inner -subfile
  // switch from 3 to 2 and hand 3 back to the outer file when it ends.
  int saved = config.subFileMode;
  std::string what = invocation.arguments.size() > 1 ? trim(invocation.arguments[1]) : std::string();
  if (what == "options") {
    config.subFileMode = 2;
  } else if (what == "modules") {
    if (config.insideModule)
      reportBadOption(invocation, "the 'modules' argument to subfile cannot be used within a module");
    config.subFileMode = 3;
  } else {
    reportBadOption(invocation, "second argument to -sub_file must be either \"options\" or \"modules\"");
    return;
  }
  processFileArgument(currentLint(), firstArgument(invocation), FileArgumentOptionFile, std::string(),
                      invocation.location);
  // The restore has to follow the reading of the file, which is what the mode was set for. The
  // return for an unknown argument needs none, since the mode is unchanged there.
  runConfig().subFileMode = saved;
}

void buildModuleInterfaceOption(OptionInvocation &invocation, OptionRegistry &, std::string) {
  // Each test ends the option at its first failure, and nothing is registered or processed until
  // all of them have passed.
  if (!threadState().isMainThread) {
    reportBadOption(invocation.location, invocation.nameText, "cannot build a module interface unit inside another translation unit");
    return;
  }
  if (!currentContext().isOn(Flag::dbg_modules)) {
    reportBadOption(invocation.location, invocation.nameText, "cannot build a module interface unit with -f^modules");
    return;
  }
  if (currentContext().secureMode) {
    reportAt(invocation.location, diag::secure_mode_violation) << "module interface unit output file"
                                                              << invocation.nameText;
    return;
  }
  if (currentContext().language.cpp < 5) {
    reportBadOption(invocation.location, invocation.nameText, "building a module interface requires C++20 or later");
    return;
  }
  std::string file = firstArgument(invocation);
  // Without a second argument the name is the file name stripped of directory and extension:
  // "src/shapes.cppm" gives "shapes". Registration and processing below must get the same name.
  std::string name = invocation.arguments.size() > 1 ? trim(invocation.arguments[1])
                                                     : llvm::sys::path::stem(file).str();
  registerModuleInterfaceBuild(name);
  processFileArgument(currentLint(), file, FileArgumentModuleInterface, name, invocation.location);
}

/// The help of -s: every size option with its value in force.
std::string sizeOptionsHelp() {
  const SizeOptions &s = currentContext().sizes;
  // Rows and meanings are matched by index, so both arrays need the same length and order. A row
  // added without its meaning would make the loop read past the end of the second array.
  const std::pair<const char *, int32_t> rows[] = {
      {"   -sb", s.sb},   {"   -sbo", s.sbo}, {"   -ss", s.ss}, {"   -si", s.si},
      {"   -sl", s.sl},   {"   -sll", s.sll}, {"   -sf", s.sf}, {"   -sd", s.sd},
      {"   -sld", s.sld}, {"   -sp", s.sp},   {"   -sw", s.sw},
  };
  const char *const meanings[] = {
      "   bits in a byte (should match CHAR_BIT)\n", "  sizeof(bool)\n", "   sizeof(short)\n",
      "   sizeof(int)\n", "   sizeof(long)\n", "  sizeof(long long)\n", "   sizeof(float)\n",
      "   sizeof(double)\n", "  sizeof(long double)\n", "   sizeof(void*)\n", "   sizeof(wchar_t)\n",
  };
  std::string text;
  for (size_t i = 0; i < std::size(rows); ++i)
    text += rows[i].first + std::to_string(rows[i].second) + meanings[i];
  return text + "\n";
}

} // namespace

void registerModuleRunHandlers(OptionHandlerTable &table) {
  table.add("-max_threads", maxThreadsOption);
  table.add("-unit_check", unitCheckOption);
  table.add("--unit_check", unitCheckOption);
  for (const char *name : {"-d", "+d", "+D", "++d", "++D"})
    table.add(name, defineOption);
  // Kept apart from the forms above because -D takes a list divided by semicolons, where the
  // others define one macro each.
  table.add("-D", defineListOption);
  for (const char *name : {"-u", "-U", "--u", "--U"})
    table.add(name, undefineOption);
  table.add("-s", scalarOption);
  // The function itself is registered, not its text, so the sizes are read when the help is asked
  // for.
  table.addHelpText("-s", sizeOptionsHelp);
  table.add("-a", scalarOption);
  table.add("-i", includeOption);
  table.add("-I", includeOption);
  table.add("--i", includeOption);
  table.add("-incvar", includeVariableOption);
  table.add("-header", headerOption);
  table.add("--header", headerOption);
  table.add("+headerwarn", headerWarnOption);
  table.add("-headerwarn", headerWarnOption);
  table.add("-std", languageStandardOption);
  table.add("-A", languageStandardOption);
  table.addCallback("applyLanguageStandard", applyLanguageStandard);
  table.add("-setenv", setenvOption);
  table.add("-subfile", subfileOption);
  table.add("-skip_function", skipFunctionOption);
  table.add("-build_module_interface_unit", buildModuleInterfaceOption);
}

} // namespace tarvex
