#include "frontend/CompilerSetup.h"

#include "contexts/LintContextManager.h"
#include "diag/LintDiagnosticConsumer.h"
#include "frontend/DiagnosticRewriter.h"
#include "core/FileNames.h"
#include "core/InternalError.h"
#include "core/Lint.h"
#include "core/ThreadState.h"
#include "core/RunConfig.h"
#include "frontend/LintFrontendAction.h"
#include "frontend/ModuleBuildCoordinator.h"
#include "frontend/PrecompiledHeader.h"
#include "frontend/PreprocessedOutput.h"
#include "frontend/SizeOptions.h"
#include "frontend/SourceRewriting.h"

#include "clang/Basic/LangStandard.h"
#include "clang/Basic/TargetInfo.h"
#include "clang/Basic/TargetOptions.h"
#include "clang/Frontend/CompilerInstance.h"
#include "clang/Frontend/CompilerInvocation.h"
#include "clang/Frontend/Utils.h"
#include "clang/Lex/HeaderSearchOptions.h"
#include "clang/Lex/PreprocessorOptions.h"
#include "clang/Serialization/ASTReader.h"
#include "llvm/Support/Error.h"
#include "llvm/Support/VirtualFileSystem.h"
#include "llvm/TargetParser/Host.h"
#include "llvm/TargetParser/Triple.h"

#include <algorithm>
#include <map>
#include <mutex>


namespace tarvex {

namespace {

/// Reports every file the front end tries to open (header candidates included) to the
/// file-open trace, and serves source files with the directive words and the sizeof
/// values of the option context in force (frontend/SourceRewriting).
class TracingFileSystem : public llvm::vfs::ProxyFileSystem {
public:
  /// `cLanguage`: the module is read as C (the served texts take out linkage specifications).
  TracingFileSystem(llvm::IntrusiveRefCntPtr<llvm::vfs::FileSystem> fs, bool cLanguage)
      : ProxyFileSystem(std::move(fs)), cLanguage_(cLanguage) {}
  // The front end opens every file it reads through here, the header candidates of the
  // include directories among them (-i directories are never system directories, whose
  // candidates it would only ask the status of); directories are looked up by status and
  // are not traced.
  // A name is looked for as includeCandidates makes it: trimmed, and completed by ".h"
  // under +fdh; the first candidate found answers for the name asked.
  llvm::ErrorOr<std::unique_ptr<llvm::vfs::File>> openFileForRead(const llvm::Twine &path) override {
    const std::string asked = path.str();
    llvm::ErrorOr<std::unique_ptr<llvm::vfs::File>> file = std::make_error_code(std::errc::no_such_file_or_directory);
    for (const std::string &candidate : includeCandidates(asked, currentContext().flag(Flag::dh))) {
      traceFileOpen(candidate);
      file = ProxyFileSystem::openFileForRead(candidate);
      if (file)
        return serveRewritten(std::move(*file), candidate, cLanguage_);
    }
    return file;
  }
  llvm::ErrorOr<llvm::vfs::Status> status(const llvm::Twine &path) override {
    const std::string asked = path.str();
    std::vector<std::string> candidates = includeCandidates(asked, currentContext().flag(Flag::dh));
    if (candidates.size() == 1 && candidates[0] == asked)
      return ProxyFileSystem::status(path);
    for (const std::string &candidate : candidates) {
      llvm::ErrorOr<llvm::vfs::Status> found = ProxyFileSystem::status(candidate);
      if (found && !found->isDirectory())
        return llvm::vfs::Status::copyWithNewName(*found, asked);
    }
    // Directories are looked up as they are named.
    llvm::ErrorOr<llvm::vfs::Status> own = ProxyFileSystem::status(path);
    if (own && own->isDirectory())
      return own;
    return std::make_error_code(std::errc::no_such_file_or_directory);
  }

private:
  bool cLanguage_;
};

std::string effectiveTriple() {
  llvm::Triple wanted(runConfig().targetTriple);
  if (wanted.getArch() != llvm::Triple::UnknownArch)
    return wanted.str();
  return llvm::Triple::normalize(llvm::sys::getProcessTriple());
}

/// The `-std` word of clang's driver for the version of the settings: the GNU dialect of
/// the standard, as clang's own default standards are, and as the host configuration's
/// predefined macros are generated.
const char *driverStandard(bool isCpp, const LanguageVersions &v) {
  static constexpr const char *cpp[] = {"gnu++98", "gnu++03", "gnu++11", "gnu++14",
                                        "gnu++17", "gnu++20", "gnu++23", "gnu++2c"};
  static constexpr const char *c[] = {"gnu89", "gnu90", "gnu99", "gnu11", "gnu17", "gnu23"};
  return isCpp ? cpp[std::clamp(v.cpp, 0, 7)] : c[std::clamp(v.c, 0, 5)];
}

clang::LangStandard::Kind standardKind(bool isCpp, const LanguageVersions &v) {
  using K = clang::LangStandard::Kind;
  static constexpr K cpp[] = {K::lang_gnucxx98, K::lang_gnucxx98, K::lang_gnucxx11, K::lang_gnucxx14,
                              K::lang_gnucxx17, K::lang_gnucxx20, K::lang_gnucxx23, K::lang_gnucxx26};
  static constexpr K c[] = {K::lang_gnu89, K::lang_gnu89, K::lang_gnu99,
                            K::lang_gnu11, K::lang_gnu17, K::lang_gnu23};
  return isCpp ? cpp[std::clamp(v.cpp, 0, 7)] : c[std::clamp(v.c, 0, 5)];
}

/// What clang's own driver and compiler invocation make of `clang -std=S -x L` for the
/// target: the same command-line translation a compiler run goes through, so that the
/// options the driver derives from the standard (sized deallocation, aligned allocation,
/// exceptions, GNU compatibility version and the like) match a compiler run.
std::unique_ptr<clang::LangOptions> deriveLanguageOptions(bool isCpp, const LanguageVersions &v,
                                                          const std::string &triple) {
  auto diags = llvm::makeIntrusiveRefCnt<clang::DiagnosticsEngine>(
      llvm::makeIntrusiveRefCnt<clang::DiagnosticIDs>(), new clang::DiagnosticOptions(),
      new clang::IgnoringDiagConsumer(), /*ShouldOwnClient=*/true);
  std::string target = "--target=" + triple;
  std::string standard = std::string("-std=") + driverStandard(isCpp, v);
  const char *args[] = {isCpp ? "clang++" : "clang", target.c_str(), "-fsyntax-only",
                        standard.c_str(), "-x", isCpp ? "c++" : "c", "-"};
  clang::CreateInvocationOptions options;
  options.Diags = diags;
  if (std::unique_ptr<clang::CompilerInvocation> inv = clang::createInvocation(args, options))
    return std::make_unique<clang::LangOptions>(inv->getLangOpts());
  // A target the driver refuses: the language defaults of the standard alone.
  auto lang = std::make_unique<clang::LangOptions>();
  std::vector<std::string> includes;
  clang::LangOptions::setLangDefaults(*lang, isCpp ? clang::Language::CXX : clang::Language::C,
                                      llvm::Triple(triple), includes, standardKind(isCpp, v));
  return lang;
}

} // namespace

std::vector<std::string> includeCandidates(const std::string &path, int32_t completeWithH) {
  // Blanks around the name and around each of its components.
  static const char *const kBlanks = " \t\n\v\f\r";
  std::string name;
  const llvm::StringRef whole(path);
  for (size_t start = 0;;) {
    const size_t slash = whole.find('/', start);
    name += whole.slice(start, slash).trim(kBlanks).str();
    if (slash == llvm::StringRef::npos)
      break;
    name += '/';
    start = slash + 1;
  }
  const size_t dot = name.rfind('.');
  const bool hasExtension = dot != std::string::npos && (dot + 1 == name.size() || name[dot + 1] != '/');
  if (completeWithH <= 0 || hasExtension || name.empty())
    return {name};
  if (completeWithH == 1)
    return {name + ".h", name};
  return {name + ".h"};
}

const clang::LangOptions &languageDefaults(bool isCpp, const LanguageVersions &versions,
                                           const std::string &triple) {
  // Derived once per language, standard and target for the whole run.
  static std::mutex mutex;
  static std::map<std::string, std::unique_ptr<clang::LangOptions>> cache;
  std::string key = std::string(driverStandard(isCpp, versions)) + " " + triple;
  std::lock_guard<std::mutex> guard(mutex);
  std::unique_ptr<clang::LangOptions> &entry = cache[key];
  if (!entry)
    entry = deriveLanguageOptions(isCpp, versions, triple);
  return *entry;
}

clang::TargetInfo *createLintTarget(clang::DiagnosticsEngine &diags) {
  auto options = std::make_shared<clang::TargetOptions>();
  options->Triple = effectiveTriple();
  clang::TargetInfo *target = clang::TargetInfo::CreateTargetInfo(diags, options);
  TRVX_CHECK(target != nullptr);
  return target;
}

void applyIncludeDirectories(clang::CompilerInstance &ci, const LintContext &context) {
  clang::HeaderSearchOptions &hs = ci.getHeaderSearchOpts();
  hs.UseBuiltinIncludes = false;
  hs.UseStandardSystemIncludes = false;
  hs.UseStandardCXXIncludes = false;
  for (const std::string &dir : context.includes.includeDirectories)
    hs.AddPath(dir, clang::frontend::Angled, false, false);
  for (const std::string &dir : context.includes.lateIncludeDirectories)
    hs.AddPath(dir, clang::frontend::Angled, false, false);
  hs.AddPath(".", clang::frontend::Angled, false, false);
}

std::unique_ptr<LintCompilerInstance> createCompilerInstance(const std::string &fileName) {
  const LintContext &context = currentContext();
  return createCompilerInstance(fileName,
                                context.isCppFileName(fileName) || !runConfig().moduleInterfaceRequest.empty());
}

std::unique_ptr<LintCompilerInstance> createCompilerInstance(const std::string &fileName, bool isCpp) {
  const LintContext &context = currentContext();
  auto ci = std::make_unique<LintCompilerInstance>();
  clang::CompilerInvocation &inv = ci->getInvocation();
  std::string triple = effectiveTriple();
  inv.getTargetOpts().Triple = triple;
  if (!fileName.empty()) {
    clang::InputKind kind(isCpp ? clang::Language::CXX : clang::Language::C);
    inv.getFrontendOpts().Inputs.emplace_back(fileName, kind);
  }
  // The language as a compiler run of the standard in force would have it; the options'
  // own switches follow through the compiler-instance callbacks.
  clang::LangOptions &lang = inv.getLangOpts();
  lang = languageDefaults(isCpp, context.language, triple);
  // The compiler's macros come from options only; the module is analysed, never compiled:
  // no module maps are built behind the user's back, no Apple blocks, and an interface
  // build keeps the sources it was made from, so that importers can quote them.
  inv.getPreprocessorOpts().UsePredefines = false;
  lang.ImplicitModules = false;
  lang.Blocks = false;
  inv.getFrontendOpts().ModulesEmbedAllFiles = true;
  // The parser asks the AST consumer for each body only while skipping is on: for the
  // bodies of -skip_function and those after a word with the meaning "_ignore_init",
  // which lint comments may introduce anywhere.
  inv.getFrontendOpts().SkipFunctionBodies = true;
  inv.getHeaderSearchOpts().PrebuiltModulePaths.push_back(".");
  inv.getDiagnosticOpts().ShowColors = false;
  if (!fileName.empty())
    currentLint().runCompilerInstanceCallbacks(*ci);

  auto *consumer = new LintDiagnosticConsumer();
  createConfiguredDiagnostics(*ci, consumer);
  installDiagnosticRewriter(*consumer, *ci);

  llvm::IntrusiveRefCntPtr<llvm::vfs::FileSystem> fs(
      new TracingFileSystem(llvm::vfs::getRealFileSystem(), !isCpp));
  ci->createFileManager(fs);
  ci->createSourceManager(ci->getFileManager());
  return ci;
}

void prepareTarget(clang::CompilerInstance &ci) {
  const LintContext &context = currentContext();
  clang::DiagnosticsEngine &diags = ci.getDiagnostics();
  clang::TargetInfo *target = createLintTarget(diags);
  ci.setTarget(target);
  ci.getTarget().adjust(diags, ci.getLangOpts());
  const SizeOptions &sizes = context.sizes;
  applySizeOptions(sizes, ci.getTarget());
  applyAlignmentOptions(context.alignments, ci.getTarget(), unsigned(sizes.sb * sizes.sc));
  applyTargetTypeFlags({context.flag(Flag::zl), context.flag(Flag::zu), context.flag(Flag::dl)},
                       ci.getTarget());
}

bool runModuleAction(LintCompilerInstance &ci, const std::string &interfaceName, bool parse) {
  const LintContext &context = currentContext();
  prepareTarget(ci);
  std::unique_ptr<clang::FrontendAction> action;
  if (context.preprocessOnly)
    action = std::make_unique<LintPreprocessedOutputAction>();
  else if (interfaceName.empty())
    action = std::make_unique<LintFrontendAction>();
  else
    action = std::make_unique<LintModuleInterfaceAction>(interfaceName);
  const clang::FrontendInputFile &input = ci.getFrontendOpts().Inputs[0];
  ci.coordinator().aboutToBeginSourceFile(ci);
  if (!action->BeginSourceFile(ci, input))
    return false;
  // Loading a precompiled header gives the preprocessor the header's predefined text:
  // the module's own macro options and words come after it again, as without one.
  if (ci.getASTReader() && ci.hasPreprocessor())
    ci.getPreprocessor().setPredefines(ci.getPreprocessor().getPredefines() + predefinesAddedAtSetUp());
  clang::SourceManager &sm = ci.getSourceManager();
  clang::OptionalFileEntryRef main = sm.getFileEntryRefForID(sm.getMainFileID());
  if (main)
    ci.coordinator().mainFileEntered(ci, *main);
  if (parse || context.preprocessOnly)
    if (llvm::Error err = action->Execute())
      llvm::consumeError(std::move(err));
  action->EndSourceFile();
  if (main)
    ci.coordinator().mainFileLeft();
  return true;
}

} // namespace tarvex
