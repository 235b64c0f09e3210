/*
 * Keeps the per-unit state behind the checks: the thread's current analyzer, lazily filled caches,
 * and the stacks of open functions. Construction registers the analyzer for its thread and
 * destruction unregisters it, so free functions can reach it in between. Cached answers stay until
 * one of the forget or release methods drops them.
 */
#include "ast/LintASTAnalyzer.h"
#include "ast/CheckRegistry.h"

#include "ast/ExpressionServices.h"
#include "diag/catalogue/Catalogue.h"
#include "contexts/LintContextManager.h"
#include "core/InternalError.h"
#include "core/Lint.h"
#include "core/ThreadState.h"
#include "exprs/SideEffects.h"
#include "options/LintContext.h"
#include "options/LintGlobalContext.h"
#include "semantics/SemanticsRegistry.h"

#include "clang/AST/ASTContext.h"
#include "clang/AST/Expr.h"
#include "clang/Frontend/CompilerInstance.h"

namespace tarvex {

namespace {
// Expects one live analyzer per thread: the destructor stores null, not an earlier pointer.
thread_local LintASTAnalyzer *threadAnalyzer = nullptr;
} // namespace

LintASTAnalyzer *currentAnalyzer() { return threadAnalyzer; }

bool cplusplusUnit(const LintContext &) {
  const LintASTAnalyzer *analyzer = currentAnalyzer();
  return !analyzer || analyzer->astContext->getLangOpts().CPlusPlus;
}

LintASTAnalyzer::LintASTAnalyzer(clang::CompilerInstance &instance)
    : compilerInstance(&instance), astContext(nullptr), sourceManager(nullptr) {
  TRVX_CHECK(instance.hasASTContext() && instance.hasSourceManager());
  astContext = &instance.getASTContext();
  sourceManager = &instance.getSourceManager();
  structCandidates.reserve(16);
  threadAnalyzer = this;
}

LintASTAnalyzer::~LintASTAnalyzer() { threadAnalyzer = nullptr; }

SideEffectAnalysis &LintASTAnalyzer::sideEffects() {
  // The registry's address is taken on the first call; later calls return the same object without
  // consulting the current lint again.
  if (!sideEffects_)
    sideEffects_ = std::make_unique<SideEffectAnalysis>(
        *astContext, &currentLint().globalContext().semanticsRegistry);
  return *sideEffects_;
}

void LintASTAnalyzer::releaseExpressionFacts() {
  // Assigning an empty table gives up its buckets too, which clear() can keep.
  chainBegins_ = decltype(chainBegins_)();
  chainEnds_ = decltype(chainEnds_)();
  guardRunEnds = decltype(guardRunEnds)();
  readsVariableFirst_ = decltype(readsVariableFirst_)();
  foldsToNoValue_ = decltype(foldsToNoValue_)();
  firstAssignments_ = decltype(firstAssignments_)();
}

void LintASTAnalyzer::forgetFunctionExpressionFacts() {
  // A cache added here belongs in releaseExpressionFacts() as well, and the reverse.
  chainBegins_.clear();
  chainEnds_.clear();
  guardRunEnds.clear();
  readsVariableFirst_.clear();
  foldsToNoValue_.clear();
  firstAssignments_.clear();
}

void LintASTAnalyzer::computeFunctionSideEffects(const clang::FunctionDecl *function) {
  sideEffects().computeFunctionSideEffects(function);
}

const FunctionSemantics *LintASTAnalyzer::semanticsOf(const clang::FunctionDecl *function) {
  if (!function)
    return nullptr;
  // Compares the pointer as asked, so another redeclaration misses here but still hits the map
  // below, whose key is canonical.
  if (function == lastSemanticsQuery)
    return lastSemanticsAnswer;
  auto [entry, inserted] = semanticsOfCallee.try_emplace(function->getCanonicalDecl(), nullptr);
  // A null result is stored too, so a function without semantics is looked up once. The lookup
  // must not insert into this map, which could invalidate `entry`.
  if (inserted)
    entry->second = currentLint().globalContext().semanticsRegistry.lookupSemantics(*function);
  lastSemanticsQuery = function;
  lastSemanticsAnswer = entry->second;
  return entry->second;
}

void LintASTAnalyzer::forgetSemanticsOf(const clang::FunctionDecl *function) {
  semanticsOfCallee.erase(function->getCanonicalDecl());
  // Reset whatever it holds, since it may name a different redeclaration of the same function.
  lastSemanticsQuery = nullptr;
  lastSemanticsAnswer = nullptr;
}

LintDiagBuilder LintASTAnalyzer::diag(clang::SourceLocation loc, const void *node,
                                      unsigned diagID, const clang::NamedDecl *onlySymbol) {
  TRVX_CHECK(compilerInstance->hasDiagnostics());
  if (auditedSlot)
    auditSlotMessage(*auditedSlot, diagID);
  return LintDiagBuilder::openUnlessDropped(compilerInstance->getDiagnostics(), loc, node, diagID, onlySymbol);
}

bool LintASTAnalyzer::reportInternalCondition(uint32_t code, clang::SourceLocation loc) {
  // Qualified because the member overloads hide the namespace function of the same name.
  return tarvex::reportInternalCondition(code, *sourceManager, loc);
}
bool LintASTAnalyzer::reportInternalCondition(uint32_t code, const clang::Stmt *s) {
  return tarvex::reportInternalCondition(code, sourceManager, s);
}
bool LintASTAnalyzer::reportInternalCondition(uint32_t code, const clang::Decl *d) {
  return tarvex::reportInternalCondition(code, sourceManager, d);
}

void LintASTAnalyzer::enterFunction(const clang::FunctionDecl *f) {
  // The three stacks grow and shrink together. A nested function starts with its own empty frame
  // list, so its `break` does not reach the loops of the function around it.
  functionStack.push_back(f);
  functionLocals.emplace_back();
  loopFrames.emplace_back();
}

void LintASTAnalyzer::leaveFunction() {
  TRVX_CHECK(!functionStack.empty() && !functionLocals.empty() && !loopFrames.empty());
  functionStack.pop_back();
  functionLocals.pop_back();
  loopFrames.pop_back();
}

void LintASTAnalyzer::clearLabelRecords() {
  referencedLabels.clear();
  definedLabels.clear();
}

bool LintASTAnalyzer::isCurrentCallee(const clang::Expr *ref) const {
  if (calleeStack.empty() || !ref)
    return false;
  // Compares node addresses, innermost call only: in `f(f)` the callee's reference matches and the
  // argument's does not. `ref` must be the bare node, without parentheses or implicit casts around
  // it.
  const clang::Expr *callee = calleeStack.back()->getCallee();
  return callee && ignoreParenImpCasts(callee) == ref;
}

} // namespace tarvex
