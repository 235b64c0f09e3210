#include "frontend/CompilerSetup.h"

#include "diag/LintDiagnosticConsumer.h"
#include "core/FileNames.h"
#include "core/InternalError.h"
#include "core/RunConfig.h"
#include "frontend/LintFrontendAction.h"
#include "frontend/ModuleBuildCoordinator.h"
#include "frontend/SizeOptions.h"

#include "clang/Basic/LangStandard.h"
#include "clang/Basic/TargetInfo.h"
#include "clang/Basic/TargetOptions.h"
#include "clang/Frontend/CompilerInstance.h"
#include "clang/Frontend/CompilerInvocation.h"
#include "clang/Lex/HeaderSearchOptions.h"
#include "clang/Lex/PreprocessorOptions.h"
#include "llvm/Support/Error.h"
#include "llvm/Support/VirtualFileSystem.h"
#include "llvm/TargetParser/Host.h"
#include "llvm/TargetParser/Triple.h"


namespace tarvex {

namespace {

/// Reports every path the file manager asks for (header look-ups included) to the
/// file-open trace.
class TracingFileSystem : public llvm::vfs::ProxyFileSystem {
public:
  using ProxyFileSystem::ProxyFileSystem;
  llvm::ErrorOr<llvm::vfs::Status> status(const llvm::Twine &path) override {
    traceFileOpen(path.str());
    return ProxyFileSystem::status(path);
  }
  llvm::ErrorOr<std::unique_ptr<llvm::vfs::File>> openFileForRead(const llvm::Twine &path) override {
    return ProxyFileSystem::openFileForRead(path);
  }
};

std::string effectiveTriple(const RunConfig &config) {
  llvm::Triple wanted(config.targetTriple);
  if (wanted.getArch() != llvm::Triple::UnknownArch)
    return wanted.str();
  return llvm::Triple::normalize(llvm::sys::getProcessTriple());
}

clang::LangStandard::Kind standardKind(bool isCpp, const LanguageVersions &v) {
  using K = clang::LangStandard::Kind;
  if (isCpp) {
    static constexpr K kinds[] = {K::lang_cxx98, K::lang_cxx98, K::lang_cxx11, K::lang_cxx14,
                                  K::lang_cxx17, K::lang_cxx20, K::lang_cxx23, K::lang_cxx26};
    return kinds[v.cpp < 0 ? 0 : v.cpp > 7 ? 7 : v.cpp];
  }
  static constexpr K kinds[] = {K::lang_c89, K::lang_c89, K::lang_c99,
                                K::lang_c11, K::lang_c17, K::lang_c23};
  return kinds[v.c < 0 ? 0 : v.c > 5 ? 5 : v.c];
}

} // namespace

void applyLanguageStandard(clang::LangOptions &lang, bool isCpp, const RunConfig &config) {
  std::vector<std::string> includes;
  llvm::Triple triple(effectiveTriple(config));
  clang::LangOptions::setLangDefaults(lang, isCpp ? clang::Language::CXX : clang::Language::C,
                                      triple, includes, standardKind(isCpp, config.language));
  if (!isCpp) {
    lang.C99 = lang.C11 = lang.C17 = lang.C23 = false;
    lang.CPlusPlus = lang.CPlusPlus11 = lang.CPlusPlus14 = lang.CPlusPlus17 = false;
    lang.CPlusPlus20 = lang.CPlusPlus23 = lang.CPlusPlus26 = false;
    lang.Bool = false;
    lang.WChar = false;
    int v = config.language.c;
    lang.C99 = v >= 2;
    lang.C11 = v >= 3;
    lang.C17 = v >= 4;
    lang.C23 = v >= 5;
    lang.Bool = lang.C23;
    lang.LineComment = v >= 2;
  } else {
    int v = config.language.cpp;
    lang.CPlusPlus = true;
    lang.LineComment = true;
    lang.CXXExceptions = true;
    lang.Bool = true;
    lang.WChar = true;
    lang.CPlusPlus11 = v >= 2;
    lang.CPlusPlus14 = v >= 3;
    lang.CPlusPlus17 = v >= 4;
    lang.CPlusPlus20 = v >= 5;
    lang.CPlusPlus23 = v >= 6;
    lang.CPlusPlus26 = v >= 7;
    lang.Coroutines = lang.CPlusPlus20;
  }
  lang.CharIsSigned = true;
  lang.Trigraphs = false;
}

clang::TargetInfo *createLintTarget(clang::DiagnosticsEngine &diags, const RunConfig &config) {
  auto options = std::make_shared<clang::TargetOptions>();
  options->Triple = effectiveTriple(config);
  clang::TargetInfo *target = clang::TargetInfo::CreateTargetInfo(diags, options);
  TRVX_CHECK(target != nullptr);
  return target;
}

void applyIncludeDirectories(clang::CompilerInstance &ci, const RunConfig &config) {
  clang::HeaderSearchOptions &hs = ci.getHeaderSearchOpts();
  hs.UseBuiltinIncludes = false;
  hs.UseStandardSystemIncludes = false;
  hs.UseStandardCXXIncludes = false;
  for (const std::string &dir : config.includes.includeDirectories)
    hs.AddPath(dir, clang::frontend::Angled, false, false);
  for (const std::string &dir : config.includes.lateIncludeDirectories)
    hs.AddPath(dir, clang::frontend::Angled, false, false);
  hs.AddPath(".", clang::frontend::Angled, false, false);
}

std::unique_ptr<LintCompilerInstance> createCompilerInstance(const std::string &fileName) {
  const RunConfig &config = runConfig();
  auto ci = std::make_unique<LintCompilerInstance>();
  clang::CompilerInvocation &inv = ci->getInvocation();
  inv.getTargetOpts().Triple = effectiveTriple(config);
  bool isCpp = config.extensions.isCppFileName(fileName) || !config.moduleInterfaceRequest.empty();
  if (!fileName.empty()) {
    clang::InputKind kind(isCpp ? clang::Language::CXX : clang::Language::C);
    inv.getFrontendOpts().Inputs.emplace_back(fileName, kind);
  }
  applyLanguageStandard(inv.getLangOpts(), isCpp, config);
  // The compiler's macros come from options only; the module is analysed, never compiled.
  inv.getPreprocessorOpts().UsePredefines = false;
  inv.getHeaderSearchOpts().PrebuiltModulePaths.push_back(".");
  inv.getDiagnosticOpts().ShowColors = false;

  ci->createDiagnostics(new LintDiagnosticConsumer(), /*ShouldOwnClient=*/true);
  configureDiagnostics(ci->getDiagnostics());

  llvm::IntrusiveRefCntPtr<llvm::vfs::FileSystem> fs(
      new TracingFileSystem(llvm::vfs::getRealFileSystem()));
  ci->createFileManager(fs);
  ci->createSourceManager(ci->getFileManager());
  return ci;
}

bool runModuleAction(LintCompilerInstance &ci, const std::string &interfaceName) {
  const RunConfig &config = runConfig();
  clang::DiagnosticsEngine &diags = ci.getDiagnostics();
  clang::TargetInfo *target = createLintTarget(diags, config);
  ci.setTarget(target);
  ci.getTarget().adjust(diags, ci.getLangOpts());
  const SizeOptions &sizes = config.sizes;
  applySizeOptions(sizes, ci.getTarget());
  applyAlignmentOptions(config.alignments, ci.getTarget(), unsigned(sizes.sb * sizes.sc));
  applyTargetTypeFlags(config.typeFlags, ci.getTarget());

  std::unique_ptr<clang::FrontendAction> action;
  if (interfaceName.empty())
    action = std::make_unique<LintFrontendAction>();
  else
    action = std::make_unique<LintModuleInterfaceAction>(interfaceName);
  const clang::FrontendInputFile &input = ci.getFrontendOpts().Inputs[0];
  ci.coordinator().aboutToBeginSourceFile(ci);
  if (!action->BeginSourceFile(ci, input))
    return false;
  clang::SourceManager &sm = ci.getSourceManager();
  if (clang::OptionalFileEntryRef main = sm.getFileEntryRefForID(sm.getMainFileID()))
    ci.coordinator().mainFileEntered(ci, *main);
  if (llvm::Error err = action->Execute())
    llvm::consumeError(std::move(err));
  action->EndSourceFile();
  return true;
}

} // namespace tarvex
