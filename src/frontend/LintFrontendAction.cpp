#include "frontend/LintFrontendAction.h"
#include "frontend/FallthroughAnnotations.h"
#include "frontend/QuietWarnings.h"

#include "contexts/LibraryRegions.h"
#include "contexts/LintCommentHandler.h"
#include "metrics/FileMetrics.h"
#include "contexts/LintContextManager.h"
#include "core/Lint.h"
#include "core/FileNames.h"
#include "core/InternalError.h"
#include "core/Lint.h"
#include "core/RunConfig.h"
#include "core/ThreadState.h"
#include "diag/IssueDecision.h"
#include "frontend/MacroOptions.h"
#include "frontend/ModuleBuildCoordinator.h"
#include "frontend/ReservedWordSetup.h"
#include "pp/IncludeProgress.h"
#include "pp/LexicalChecks.h"
#include "pp/MacroDefinitionChecks.h"
#include "pp/ServedNotices.h"
#include "pp/LintPPCallbacks.h"
#include "pp/PragmaActions.h"
#include "pp/SkippedBlockReports.h"

#include "clang/AST/ASTConsumer.h"
#include "clang/Basic/SourceManager.h"
#include "clang/Frontend/CompilerInstance.h"
#include "clang/Lex/Preprocessor.h"
#include "clang/Lex/PreprocessorOptions.h"
#include "clang/Sema/Sema.h"
#include "clang/Sema/TemplateInstCallback.h"
#include "llvm/ADT/DenseSet.h"
#include "llvm/ADT/ScopeExit.h"
#include "llvm/Support/Path.h"

#include <atomic>

namespace tarvex {

namespace {
std::atomic<ASTConsumerFactory> consumerFactory{nullptr};
} // namespace

void setASTConsumerFactory(ASTConsumerFactory factory) { consumerFactory.store(factory); }

std::unique_ptr<clang::ASTConsumer> createLintASTConsumer(clang::CompilerInstance &ci) {
  if (ASTConsumerFactory factory = consumerFactory.load())
    return factory(ci);
  return std::make_unique<EmptyLintASTConsumer>();
}

void addHeaderIncludes(clang::CompilerInstance &ci) {
  clang::Preprocessor &pp = ci.getPreprocessor();
  const LintContext &context = currentContext();
  std::string text = pp.getPredefines();
  std::vector<LintMacroDefinition> macros =
      currentLint().globalContext().macroDefinitions.definitionsInForce(context.macroDefinitionHistoryLength);
  if (!macros.empty()) {
    text += "# 1 \"<command line option>\" 1\n";
    for (const LintMacroDefinition &d : macros)
      text += macroDirectiveText(d);
    text += "# 1 \"<built-in>\" 2\n";
  }
  // A precompiled header already holds the -header files, read before it was.
  if (ci.getPreprocessorOpts().ImplicitPCHInclude.empty())
    for (const std::string &header : context.headers)
      text += "#include \"" + header + "\"\n";
  pp.setPredefines(std::move(text));
}

namespace {
thread_local std::string addedPredefines;
} // namespace

const std::string &predefinesAddedAtSetUp() { return addedPredefines; }

void setUpPreprocessor(clang::CompilerInstance &ci) {
  TRVX_CHECK(ci.hasPreprocessor());
  clang::Preprocessor &pp = ci.getPreprocessor();
  // The checks read the unit's own inclusions from the directive log; the front end's
  // record is kept only where a precompiled header or module carries inclusions across
  // units (its reader finds those in the record).
  const bool buildsPch = ci.getFrontendOpts().ProgramAction == clang::frontend::GeneratePCH;
  if (!pp.getPreprocessingRecord() && (buildsPch || readsSerializedStates(ci)))
    pp.createPreprocessingRecord();
  const size_t predefinedBefore = pp.getPredefines().size();
  addHeaderIncludes(ci);
  applyReservedWords(pp, currentContext().reservedWords);
  addedPredefines = pp.getPredefines().substr(predefinedBefore);
  std::unique_ptr<clang::PPCallbacks> lexicalChecks = makeLexicalChecks(ci);
  // First, so that the front end tells it of a skipped block after the callbacks that
  // hold reports about the block.
  installSkippedBlockReports(ci);
  installLintCommentHandler(ci);
  // Added before the library classifier, so that it sees each file after the classifier.
  installMetricFileCallbacks(ci);
  installLibraryClassifier(ci);
  installLintPPCallbacks(ci);
  installLexicalChecks(ci, std::move(lexicalChecks));
  installMacroDefinitionChecks(ci);
  installIncludeProgress(ci);
  installServedNotices(ci);
  installPragmaActions(ci);
}

clang::SourceLocation mainFileEndLocation(const clang::SourceManager &sm, clang::FileID fid) {
  if (fid.isInvalid())
    return clang::SourceLocation();
  bool invalid = false;
  const clang::SrcMgr::SLocEntry &entry = sm.getSLocEntry(fid, &invalid);
  if (invalid || !entry.isFile())
    return clang::SourceLocation();
  clang::SourceLocation start = sm.getLocForStartOfFile(fid);
  unsigned size = sm.getFileIDSize(fid);
  uint64_t end = uint64_t(entry.getOffset()) + size;
  TRVX_CHECK(end < (uint64_t(1) << 31));
  return start.getLocWithOffset(int(size));
}

std::unique_ptr<clang::ASTConsumer>
LintFrontendAction::CreateASTConsumer(clang::CompilerInstance &ci, llvm::StringRef) {
  return createLintASTConsumer(ci);
}

bool LintFrontendAction::BeginSourceFileAction(clang::CompilerInstance &ci) {
  instance_ = &ci;
  setUpPreprocessor(ci);
  // The module's file is the innermost open file while the module is read: lint comments
  // see its directory as ENCLOSING_DIRECTORY, and option files they name are stacked above.
  openFilesBefore_ = currentLint().globalContext().openOptionFiles.size();
  currentLint().globalContext().openOptionFiles.push_back(getCurrentFile().str());
  pushedMainFile_ = true;
  return true;
}

namespace {

/// The template trace of -vt and -ve: one progress line as each instantiation begins,
/// with the depth of the front end's instantiation stack.
class TemplateTrace : public clang::TemplateInstantiationCallback {
public:
  void initialize(const clang::Sema &) override {}
  void finalize(const clang::Sema &) override {}
  void atTemplateEnd(const clang::Sema &, const clang::Sema::CodeSynthesisContext &) override {}
  void atTemplateBegin(const clang::Sema &sema, const clang::Sema::CodeSynthesisContext &inst) override {
    if (inst.Kind != clang::Sema::CodeSynthesisContext::TemplateInstantiation)
      return;
    const auto *entity = llvm::dyn_cast_or_null<clang::NamedDecl>(inst.Entity);
    // The front end begins some instantiations more than once (declaration, then
    // definition): each specialization is traced once.
    if (!entity || !traced_.insert(entity).second)
      return;
    const LintVerbosityOptions &v = currentContext().verbosity;
    const bool isFunction = llvm::isa<clang::FunctionDecl>(entity);
    if (isFunction ? !(v.templates || v.functionTemplates) : !v.templates)
      return;
    std::string name;
    llvm::raw_string_ostream os(name);
    entity->getNameForDiagnostic(os, sema.getPrintingPolicy(), /*Qualified=*/true);
    // The stack already holds this instantiation: the outermost one has depth 1.
    const size_t depth = sema.CodeSynthesisContexts.size() - sema.NonInstantiationEntries;
    // Indented by the thread's file depth, which the trace leaves as it found it.
    reportRunProgress("\n--- Instantiating (depth " + std::to_string(depth) + "): " + os.str() + "\n",
                      4 * currentLint().globalContext().nestingDepth,
                      isFunction && v.functionTemplates ? ProgressKind::FunctionTemplate
                                                        : ProgressKind::TemplateInstantiation);
  }

private:
  llvm::DenseSet<const clang::Decl *> traced_;
};

} // namespace

void executeWithActiveSema(clang::ASTFrontendAction &action, clang::CompilerInstance &ci,
                           void (*execute)(clang::ASTFrontendAction &)) {
  if (ci.hasPreprocessor() && ci.hasASTContext() && ci.hasASTConsumer() && !ci.hasSema())
    ci.createSema(action.getTranslationUnitKind(), /*CompletionConsumer=*/nullptr);
  const LintVerbosityOptions &v = currentContext().verbosity;
  if (ci.hasSema() && (v.templates || v.functionTemplates))
    ci.getSema().TemplateInstCallbacks.push_back(std::make_unique<TemplateTrace>());
  setActiveSema(ci.hasSema() ? &ci.getSema() : nullptr);
  auto clear = llvm::make_scope_exit([] { setActiveSema(nullptr); });
  execute(action);
}

void LintFrontendAction::ExecuteAction() {
  // Before the semantic analysis exists: it reads some mappings once, when created.
  quietUnissuableWarnings(getCompilerInstance());
  spareFinalReturnGraphs(getCompilerInstance());
  spareFallthroughReadings(getCompilerInstance());
  pauseSystemHeaderTests(getCompilerInstance());
  auto endQuiet = llvm::make_scope_exit([] { endQuietWarnings(); });
  executeWithActiveSema(*this, getCompilerInstance(), [](clang::ASTFrontendAction &a) {
    static_cast<LintFrontendAction &>(a).clang::ASTFrontendAction::ExecuteAction();
  });
}

void LintFrontendAction::EndSourceFileAction() {
  // The headers a fatal error left open go with the module's file.
  if (pushedMainFile_)
    currentLint().globalContext().openOptionFiles.resize(openFilesBefore_);
  pushedMainFile_ = false;
}

void LintFrontendAction::EndSourceFile() {
  // The front end's own end-of-file step would tear down the preprocessor, the syntax
  // tree and the semantic analysis; they stay with the compiler instance, whose owner
  // destroys them together, and the diagnostic consumer is not told that the file ended.
  EndSourceFileAction();
}

std::string LintModuleInterfaceAction::interfaceOutputName(llvm::StringRef inFile,
                                                           llvm::StringRef interfaceName) {
  llvm::SmallString<256> path(llvm::sys::path::parent_path(inFile));
  std::string leaf = interfaceName.str() + ".pcm";
  for (char &c : leaf)
    if (c == ':')
      c = '-';
  llvm::sys::path::append(path, leaf);
  return std::string(path.str());
}

bool LintModuleInterfaceAction::BeginSourceFileAction(clang::CompilerInstance &ci) {
  setUpPreprocessor(ci);
  return clang::GenerateModuleInterfaceAction::BeginSourceFileAction(ci);
}

void LintModuleInterfaceAction::ExecuteAction() {
  executeWithActiveSema(*this, getCompilerInstance(), [](clang::ASTFrontendAction &a) {
    static_cast<LintModuleInterfaceAction &>(a).clang::GenerateModuleInterfaceAction::ExecuteAction();
  });
}

const std::string &LintModuleInterfaceAction::outputFile(clang::CompilerInstance &ci,
                                                         llvm::StringRef inFile) {
  std::string &name = ci.getFrontendOpts().OutputFile;
  if (name.empty()) {
    name = interfaceOutputName(inFile, interfaceName_);
    if (llvm::raw_ostream *trace = moduleBuildTrace())
      *trace << "MT: naming output file '" << name << "'\n";
  }
  return name;
}

std::unique_ptr<clang::ASTConsumer>
LintModuleInterfaceAction::CreateASTConsumer(clang::CompilerInstance &ci, llvm::StringRef inFile) {
  outputFile(ci, inFile);
  return clang::GenerateModuleInterfaceAction::CreateASTConsumer(ci, inFile);
}

std::unique_ptr<llvm::raw_pwrite_stream>
LintModuleInterfaceAction::CreateOutputFile(clang::CompilerInstance &ci, llvm::StringRef inFile) {
  // Written through a temporary file and renamed at the end, so that an interrupted
  // build never leaves a half-written interface under the final name.
  return ci.createOutputFile(outputFile(ci, inFile), /*Binary=*/true, /*RemoveFileOnSignal=*/true,
                             /*UseTemporary=*/true, /*CreateMissingDirectories=*/false);
}

} // namespace tarvex
