#include "ast/WalkExtensions.h"

#include "ast/CrossModuleKeys.h"
#include "ast/DeclUsageInfo.h"
#include "core/RunConfig.h"
#include "metrics/FileMetrics.h"
#include "metrics/MetricLimits.h"
#include "ast/ExternalRegistry.h"
#include "ast/GlobalData.h"
#include "ast/LintASTAnalyzer.h"
#include "contexts/LintContextManager.h"
#include "core/Lint.h"
#include "core/ThreadState.h"
#include "core/InternalError.h"
#include "options/LintContext.h"
#include "options/LintSuppressions.h"
#include "pp/IdentifierClash.h"
#include "queries/QueryOptionSupport.h"

#include "clang/AST/ASTContext.h"
#include "clang/AST/Decl.h"

#include <vector>

namespace tarvex {

namespace {
thread_local clang::ASTContext *unitASTContext = nullptr;
/// What per-unit caches release when the unit's walk ends (the slot is cleared).
thread_local std::vector<void (*)()> unitEndReleases;
/// Whether the first run keeps this thread's unit for the wrap-up.
thread_local bool keptUnit = false;
} // namespace

LintContext &selectContextOfLocation(clang::SourceLocation loc, const clang::SourceManager &sm) {
  return currentLint().contextManager().selectContextOfLocation(loc, sm);
}

bool isLibraryContext(const LintContext &context) { return context.isLibraryRegion(); }

namespace {
/// Decides whether `decl` lies in library code by the context in force, writing the
/// `^L` trace line.
bool decideLibraryState(const clang::Decl *decl) {
  LintContext &context = currentLint().contextManager().current();
  bool library = isLibraryContext(context);
  if (context.flag(Flag::dbg_L) > 0) {
    llvm::raw_ostream &os = threadErrs();
    os << "\nrecording library state: " << decl->getDeclKindName();
    if (const auto *named = llvm::dyn_cast<clang::NamedDecl>(decl))
      os << " '" << named->getNameAsString() << "'";
    os << " library: " << (library ? "yes" : "no") << "\n";
  }
  return library;
}
} // namespace

void recordLibraryState(const clang::Decl *decl) {
  bool library = decideLibraryState(decl);
  DeclUsageInfo &info = usageInfo(decl);
  if (library)
    info.inLibrary = 1;
  info.libraryStateRecorded = 1;
}

bool isLibraryDecl(const clang::Decl *decl) {
  UnitUsage *unit = currentUnitUsage();
  if (unit)
    if (const DeclUsageInfo *info = unit->find(decl); info && info->libraryStateRecorded)
      return info->inLibrary;
  LintContextManager &contexts = currentLint().contextManager();
  const LintContextManager::Position saved = contexts.position();
  if (decl->getLocation().isValid())
    contexts.selectContextForLocation(false, UniversalLocation(decl->getLocation(),
                                                               &decl->getASTContext().getSourceManager()));
  bool library;
  if (unit) {
    recordLibraryState(decl);
    library = unit->find(decl)->inLibrary;
  } else {
    library = decideLibraryState(decl);
  }
  contexts.switchToPosition(saved);
  return library;
}

clang::ASTContext *currentASTContextSlot() { return unitASTContext; }
void setCurrentASTContextSlot(clang::ASTContext *context) {
  if (!context && unitASTContext)
    for (void (*release)() : unitEndReleases)
      release();
  unitASTContext = context;
  noteDecisionStateEdit();
}
void releaseAtUnitEnd(void (*release)()) {
  for (void (*known)() : unitEndReleases)
    if (known == release)
      return;
  unitEndReleases.push_back(release);
}

namespace {
thread_local DeclarationClashTable clashTable;
} // namespace

DeclarationClashTable &declarationClashes() { return clashTable; }

void pushClashScope(int kind) { clashTable.pushScope(kind); }
void popClashScope(int kind) { TRVX_CHECK(clashTable.popScope(kind)); }

// -astquery: the queries run before a node's children; the echo blocks they record wait
// on a stack, one entry per node that recorded any, until its children are walked.
namespace {
thread_local std::vector<std::vector<SavedEcho>> pendingEchoes;

QueryEvalContext astQueryContext(LintASTAnalyzer &analyzer, const clang::Decl *decl, const clang::Stmt *stmt) {
  QueryEvalContext context;
  context.astContext = analyzer.astContext;
  context.compilerInstance = analyzer.compilerInstance;
  context.category = decl ? QueryNodeCategory::Decl : QueryNodeCategory::Stmt;
  context.node = decl ? static_cast<const void *>(decl) : static_cast<const void *>(stmt);
  context.effects = &analysisQueryEffects();
  return context;
}
} // namespace

bool runAstQueries(LintASTAnalyzer &analyzer, const clang::Decl *decl, const clang::Stmt *stmt) {
  const AstQueryRegistry &registry = currentLint().globalContext().astQueries;
  if (registry.empty())
    return false;
  QueryEvalContext context = astQueryContext(analyzer, decl, stmt);
  std::vector<SavedEcho> saved;
  runAstQueries(registry, saved, context);
  if (saved.empty())
    return false;
  pendingEchoes.push_back(std::move(saved));
  return true;
}

void resumeAstQueries(LintASTAnalyzer &analyzer, const clang::Decl *decl, const clang::Stmt *stmt) {
  TRVX_CHECK(!pendingEchoes.empty());
  std::vector<SavedEcho> saved = std::move(pendingEchoes.back());
  pendingEchoes.pop_back();
  QueryEvalContext context = astQueryContext(analyzer, decl, stmt);
  context.afterChildren = true;
  resumeAstQueries(saved, context);
}

// The hook events of the walk are raised by the hook subsystem (hooks/HookRaisers.cpp).

// Whether value tracking acts for a module in a later run (its row in
// WalkExtensions.checks.def): not while the walk driver is absent.
bool valueTrackingEnabled(LintContext &context) {
  // A later run walks the calls recorded for the functions this module defines.
  if (!context.isOn(Flag::dbg_t))
    return false;
  GlobalDataReader hold;
  const LintGlobalData &shared = sharedGlobalData();
  std::lock_guard<std::mutex> calls(recordedCallsMutex());
  const unsigned module = currentLint().moduleNumber;
  for (const auto &[key, recorded] : shared.recordedCalls) {
    if (recorded.empty())
      continue;
    auto it = shared.externalDeclarations.find(key);
    if (it != shared.externalDeclarations.end() && it->second.isDefinition &&
        (module == 0 || it->second.moduleNumber == module))
      return true;
  }
  return false;
}

bool valueTrackingMayReplay(LintContext &context) {
  return context.isOn(Flag::dbg_t) && !runConfig().soleModule;
}

// The lint comments' special suppressions (next declaration, next expression, ...) are
// tied to the syntax tree once it is complete.
void resolveSpecialSuppressions(clang::SourceManager &) {
  if (clang::ASTContext *context = currentASTContextSlot())
    currentLint().contextManager().resolveSpecialSuppressions(*context);
}
// Cross-module keys are made with the unit's own name mangler; the wrap-up run keeps the
// unit's declaration of each key. The could-be-const report, the global wrap-up checks
// and whether they act are defined beside their checks.
void beginIntermoduleUnit(clang::ASTContext &context, bool keysNoted) {
  openCrossModuleKeys(context);
  if (!keysNoted)
    clearUnitKeyMap();
}
void endIntermoduleUnit() {
  closeCrossModuleKeys();
  if (!keptUnit)
    clearUnitKeyMap();
}
void recordIntermoduleDeclaration(const clang::Decl *decl) { noteUnitKeyDeclaration(decl); }
void keepUnitForWrapUp(bool keep) { keptUnit = keep; }
bool unitKeptForWrapUp() { return keptUnit; }
bool wrapUpSkipsBody(const clang::FunctionDecl *function) {
  return !function->isConstexpr() && !function->getReturnType()->getContainedDeducedType();
}
void recordModuleExternals(LintASTAnalyzer &analyzer) {
  collectTranslationUnitMetrics(*analyzer.sourceManager);
  // Under unit checkout no wrap-up run follows: the unit's limits are checked here, on the
  // module's own records, before they join the shared ones.
  if (runConfig().unitCheck)
    checkModuleMetricLimits();
  fileUnitExternals(*analyzer.sourceManager, currentLint().moduleNumber);
}

} // namespace tarvex
