// The life of a module's thread-analysis unit: made when the module's walk begins (while
// thread analysis is on), handed to the run-wide model when the walk ends.
#include "ast/LintASTAnalyzer.h"
#include "core/Lint.h"
#include "core/ThreadState.h"
#include "options/LintContext.h"
#include "ta/GlobalImp.h"
#include "ta/UnitImp.h"

#include "clang/AST/Decl.h"

namespace tarvex {

namespace ta {
void installUnit(std::unique_ptr<UnitImp> fresh);
std::unique_ptr<UnitImp> takeUnit();
} // namespace ta

void StartThreadAnalysisUnit(LintASTAnalyzer &analyzer, const clang::TranslationUnitDecl *unitDecl) {
  if (currentContext().flagValues()[Flag::tc] <= 0) {
    // Drops a unit of ours left from before; a model installed by someone else stays.
    if (ta::currentUnit())
      ta::installUnit(nullptr);
    return;
  }
  auto unit = std::make_unique<ta::UnitImp>();
  unit->setSourceManager(analyzer.sourceManager);
  if (unitDecl)
    unit->setSyntaxTree(&unitDecl->getASTContext());
  ta::installUnit(std::move(unit));
}

void FinishThreadAnalysisUnit(LintASTAnalyzer &, const clang::TranslationUnitDecl *) {
  std::unique_ptr<ta::UnitImp> unit = ta::takeUnit();
  if (unit && unit->isActive())
    ta::globalModel().submitUnit(*unit, currentLint().moduleNumber);
}

/// Every function the module defines is known to the model, walked by value tracking or
/// not (definitions in two modules conflict).
void RecordThreadFunctionDefinition(LintASTAnalyzer &, const clang::FunctionDecl *function) {
  ta::UnitImp *unit = ta::currentUnit();
  if (unit && function->doesThisDeclarationHaveABody() && !function->isDependentContext())
    unit->noteDefinition(function);
}

bool threadDefinitionConflictsExist(LintContext &context) {
  // Asked in the first pass as well, while modules still finish: the model is complete
  // (and merged) only once the wrap-up run begins.
  if (!currentLint().wrapUpRun)
    return false;
  return context.flagValues()[Flag::tc] > 0 && ta::globalModel().hasDefinitionConflicts();
}

} // namespace tarvex
