// Message 879: the semantic monikers of a function, the names that the semantics options
// (-sem, -function, -printf, -scanf) accept for it, exactly as the semantics registry
// builds them when it looks the function up.
#include "ast/ExpressionServices.h"
#include "ast/LintASTAnalyzer.h"
#include "contexts/LintContextManager.h"
#include "diag/catalogue/Catalogue.h"
#include "options/LintContext.h"
#include "semantics/SemanticsRegistry.h"

#include "clang/AST/Decl.h"
#include "clang/AST/ExprCXX.h"

namespace tarvex {

namespace {

/// Lists the monikers of `f` at `loc` when the flag sf selects `mode` (1 at calls and
/// constructions, 2 at first declarations).
void reportSemanticMonikers(LintASTAnalyzer &analyzer, clang::SourceLocation loc,
                            const clang::FunctionDecl *f, int mode) {
  if (!f || f->isInvalidDecl() || currentContext().flag(Flag::sf) != mode)
    return;
  SemanticsKeys keys = SemanticsRegistry::buildSemanticsKeys(*f);
  if (!keys.templateMoniker.empty())
    analyzer.diagAtLocation(loc, diag::possible_names_for_semantics3)
        << keys.signature << keys.templateMoniker << keys.name;
  else
    analyzer.diagAtLocation(loc, diag::possible_names_for_semantics2) << keys.signature << keys.name;
}

} // namespace

void ListSemanticMonikersOfFunction(LintASTAnalyzer &analyzer, const clang::FunctionDecl *f) {
  if (!f->getPreviousDecl())
    reportSemanticMonikers(analyzer, f->getLocation(), f, 2);
}

void ListSemanticMonikersOfCall(LintASTAnalyzer &analyzer, const clang::CallExpr *call) {
  // The flag first: off, as it nearly always is, it leaves the callee and the call's
  // location unasked.
  if (currentContext().flag(Flag::sf) != 1 || !call->getCallee())
    return;
  reportSemanticMonikers(analyzer, call->getExprLoc(), directCalleeOf(call), 1);
}

void ListSemanticMonikersOfConstruction(LintASTAnalyzer &analyzer,
                                        const clang::CXXConstructExpr *construction) {
  reportSemanticMonikers(analyzer, construction->getExprLoc(), construction->getConstructor(), 1);
}

} // namespace tarvex
