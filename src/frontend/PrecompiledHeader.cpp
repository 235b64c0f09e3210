#include "frontend/PrecompiledHeader.h"

#include "contexts/LintContextManager.h"
#include "core/ExitLint.h"
#include "core/FilePatterns.h"
#include "core/Lint.h"
#include "core/RunConfig.h"
#include "core/ThreadState.h"
#include "diag/LintDiagBuilder.h"
#include "diag/catalogue/Catalogue.h"
#include "frontend/CompilerSetup.h"
#include "frontend/LintFrontendAction.h"
#include "frontend/MacroOptions.h"
#include "frontend/ModuleBuildCoordinator.h"
#include "frontend/SizeOptions.h"

#include "clang/Frontend/CompilerInstance.h"
#include "clang/Lex/HeaderSearchOptions.h"
#include "clang/Lex/PreprocessorOptions.h"
#include "clang/Serialization/ASTReader.h"
#include "clang/Serialization/InMemoryModuleCache.h"
#include "llvm/ADT/ScopeExit.h"
#include "llvm/ADT/StringExtras.h"
#include "llvm/Support/FileSystem.h"
#include "llvm/Support/xxhash.h"

#include <mutex>
#include <set>

namespace tarvex {

namespace {

/// Every decision and build of every thread happens under this lock, so that two
/// modules never write the same file and a waiting module finds the finished one.
std::mutex &pchMutex() {
  static std::mutex m;
  return m;
}

/// The precompiled files this run has built (under pchMutex): +pch builds each anew
/// once, and a file is never rebuilt twice in one run.
std::set<std::string> &builtThisRun() {
  static std::set<std::string> files;
  return files;
}

/// Whether clang would accept `file` for a module with the options of `ci`: the format
/// version, the language, target and preprocessor options.
bool acceptable(const std::string &file, clang::CompilerInstance &ci) {
  clang::InMemoryModuleCache cache;
  return clang::ASTReader::isAcceptableASTFile(
      file, ci.getFileManager(), cache, ci.getPCHContainerReader(), ci.getLangOpts(), ci.getTargetOpts(),
      ci.getPreprocessorOpts(), ci.getHeaderSearchOpts().ModuleCachePath,
      /*RequireStrictOptionMatches=*/false);
}

/// What the precompiled form depends on beyond what clang checks itself: the macro
/// options, the -header files, the include directories, the reserved words and the
/// sizes and alignments of the options in force.
std::string optionStamp() {
  const LintContext &context = currentContext();
  std::string text;
  for (const LintMacroDefinition &d :
       currentLint().globalContext().macroDefinitions.definitionsInForce(context.macroDefinitionHistoryLength))
    text += macroDirectiveText(d);
  for (const std::string &header : context.headers)
    text += "-header " + header + "\n";
  for (const std::string &dir : context.includes.includeDirectories)
    text += "-i " + dir + "\n";
  for (const std::string &dir : context.includes.lateIncludeDirectories)
    text += "--i " + dir + "\n";
  text += context.reservedWords.print() + printSizeOptions(context.sizes) + printAlignmentOptions(context.alignments);
  return "tarvex-options-" + llvm::utohexstr(llvm::xxh3_64bits(text));
}

/// Reads the stamp a precompiled file was built with (kept where clang keeps the
/// resource directory, which module runs do not use).
class StampReader : public clang::ASTReaderListener {
public:
  bool ReadHeaderSearchOptions(const clang::HeaderSearchOptions &options, llvm::StringRef, bool) override {
    stamp = options.ResourceDir;
    return false;
  }
  std::string stamp;
};

bool builtWithStamp(const std::string &file, clang::CompilerInstance &ci, const std::string &stamp) {
  clang::InMemoryModuleCache cache;
  StampReader reader;
  if (clang::ASTReader::readASTFileControlBlock(file, ci.getFileManager(), cache, ci.getPCHContainerReader(),
                                                /*FindModuleFileExtensions=*/false, reader,
                                                /*ValidateDiagnosticOptions=*/false))
    return false;
  return reader.stamp == stamp;
}

/// Whether the file must be built: missing, older than its header, not acceptable to
/// clang under the module's options, built under other options of this system, or +pch
/// asking for a fresh one this run.
bool mustBuild(const std::string &file, const std::string &header, const PrecompiledHeaderSettings &pch,
               clang::CompilerInstance &ci) {
  if (builtThisRun().count(file))
    return false;
  llvm::sys::fs::file_status built, source;
  if (llvm::sys::fs::status(file, built) || !llvm::sys::fs::exists(built))
    return true;
  if (pch.forcesRebuild())
    return true;
  if (!llvm::sys::fs::status(header, source) &&
      source.getLastModificationTime() > built.getLastModificationTime())
    return true;
  return !acceptable(file, ci) || !builtWithStamp(file, ci, optionStamp());
}

/// Builds `output` from `header` for a module like the one of `module`. True when the
/// file was written.
bool build(const std::string &header, const std::string &output, const std::string &headerName,
           clang::CompilerInstance &module) {
  Lint &lint = currentLint();
  const bool cpp = module.getLangOpts().CPlusPlus;
  std::unique_ptr<LintCompilerInstance> ci = createCompilerInstance(header, cpp);
  ci->getLangOpts() = module.getLangOpts();
  clang::FrontendOptions &fe = ci->getFrontendOpts();
  auto inputs = fe.Inputs;
  fe = module.getFrontendOpts();
  fe.Inputs = inputs;
  fe.ProgramAction = clang::frontend::GeneratePCH;
  fe.OutputFile = output;
  fe.SkipFunctionBodies = false;
  ci->getHeaderSearchOpts().ResourceDir = optionStamp();
  applyIncludeDirectories(*ci, currentContext());
  lint.runCompilerInstanceCallbacks(*ci);
  // A fatal message during the build ends the run: the partly written file goes with it.
  registerPartialOutputFile(output);

  // The header's messages are those of the modules that read it: the build is quiet, and
  // a header with errors is then read by the modules as without a precompiled form.
  const bool quietBefore = lint.quietMode;
  lint.quietMode = true;
  auto restore = llvm::make_scope_exit([&] { lint.quietMode = quietBefore; });
  prepareTarget(*ci);
  LintPCHAction action;
  bool written = false;
  if (action.BeginSourceFile(*ci, ci->getFrontendOpts().Inputs[0])) {
    if (llvm::Error err = action.Execute())
      llvm::consumeError(std::move(err));
    written = !ci->getDiagnostics().hasErrorOccurred();
    // The front end's end of file writes the output, or erases it after errors.
    action.EndSourceFile();
  }
  unregisterPartialOutputFile(output);
  restore.release();
  lint.quietMode = quietBefore;
  if (!written) {
    llvm::sys::fs::remove(output);
    reportGlobal(diag::err_pch_not_created) << headerName;
  }
  return written;
}

} // namespace

bool LintPCHAction::BeginSourceFileAction(clang::CompilerInstance &ci) {
  setUpPreprocessor(ci);
  return clang::GeneratePCHAction::BeginSourceFileAction(ci);
}

void preparePrecompiledHeader(clang::CompilerInstance &ci) {
  Lint &lint = currentLint();
  const PrecompiledHeaderSettings &pch = lint.globalContext().precompiledHeader;
  const std::string &file = pch.fileName(ci.getLangOpts().CPlusPlus);
  if (file.empty() || currentContext().preprocessOnly)
    return;
  std::vector<std::string> found = expandFileArgument(pch.headerName, currentContext().includes.includeDirectories);
  // A directory is no header.
  std::erase_if(found, [](const std::string &name) { return llvm::sys::fs::is_directory(name); });
  if (found.empty()) {
    reportGlobal(diag::err_pch_pp_file_not_found) << pch.headerName;
    noteFatalMessage(322);
    exitLint(lint, true);
  }
  {
    std::lock_guard<std::mutex> guard(pchMutex());
    if (mustBuild(file, found.front(), pch, ci)) {
      builtThisRun().insert(file);
      build(found.front(), file, pch.headerName, ci);
    }
  }
  if (llvm::sys::fs::exists(file))
    ci.getPreprocessorOpts().ImplicitPCHInclude = file;
}

} // namespace tarvex
