// C11 generic selections: a default association that is neither first nor last (9210), a
// selection not produced by a function-like macro (9211), and a controlling expression
// with effects (2419) or calls (9213), which are never evaluated. Selections inside
// template instantiations are left alone.
#include "ast/LintASTAnalyzer.h"
#include "ast/ExpressionServices.h"
#include "ast/StatementServices.h"
#include "diag/catalogue/Catalogue.h"
#include "exprs/SideEffects.h"

#include "clang/AST/Expr.h"
#include "clang/Basic/SourceManager.h"
#include "clang/Lex/Lexer.h"
#include "clang/AST/ASTContext.h"

namespace tarvex {

namespace {

/// Follows macro callers (argument locations to their spelling, others to the start of
/// their expansion) until a file location is reached.
clang::SourceLocation callerFileLocation(const clang::SourceManager &sm, clang::SourceLocation loc) {
  while (loc.isMacroID())
    loc = sm.getImmediateMacroCallerLoc(loc);
  return loc;
}

/// One macro produced both ends of the selection, and its controlling expression holds
/// text that came from that macro's arguments.
bool isExpandedFromFunctionLikeMacro(const clang::GenericSelectionExpr *g, const clang::SourceManager &sm,
                                     const clang::LangOptions &options) {
  clang::SourceLocation keyword = g->getGenericLoc();
  clang::SourceLocation close = g->getRParenLoc();
  if (!keyword.isMacroID() || !close.isMacroID())
    return false;
  if (clang::Lexer::getImmediateMacroName(keyword, sm, options) !=
      clang::Lexer::getImmediateMacroName(close, sm, options))
    return false;
  clang::SourceLocation caller = sm.getImmediateMacroCallerLoc(keyword);
  bool differs = false;
  forEachStatementBelow(g->getControllingExpr(), [&](const clang::Stmt *node) {
    if (!differs && callerFileLocation(sm, node->getBeginLoc()) != caller)
      differs = true;
  });
  return differs;
}

/// The controlling operand is an expression and the selection was not produced by a
/// function-like macro from its arguments.
bool controllingExpressionWritten(const LintASTAnalyzer &analyzer, const clang::GenericSelectionExpr *g) {
  return g->isExprPredicate() && g->getControllingExpr() &&
         !isExpandedFromFunctionLikeMacro(g, *analyzer.sourceManager, analyzer.astContext->getLangOpts());
}

} // namespace

void CheckGenericSelectionDefaultNotFirstOrLast(LintASTAnalyzer &analyzer, const clang::GenericSelectionExpr *g) {
  if (!analyzer.instantiationStack.empty())
    return;
  unsigned count = g->getNumAssocs();
  if (count < 3)
    return;
  unsigned i = 0;
  for (clang::GenericSelectionExpr::ConstAssociation association : g->associations()) {
    if (i > 0 && i + 1 < count && !association.getTypeSourceInfo()) {
      analyzer.diag(g->getDefaultLoc(), g, diag::generic_selection_default_not_first_or_last);
      return;
    }
    ++i;
  }
}

void CheckGenericSelectionNotExpandedFromMacro(LintASTAnalyzer &analyzer, const clang::GenericSelectionExpr *g) {
  if (analyzer.instantiationStack.empty() && controllingExpressionWritten(analyzer, g))
    analyzer.diag(g->getGenericLoc(), g, diag::generic_selection_not_expanded_from_macro);
}

void CheckControllingExpressionTrueSideEffect(LintASTAnalyzer &analyzer, const clang::GenericSelectionExpr *g) {
  if (!analyzer.instantiationStack.empty() || !controllingExpressionWritten(analyzer, g))
    return;
  const clang::Expr *controlling = g->getControllingExpr();
  if (hasSideEffect(analyzer.sideEffects().computeSideEffects(controlling, /*inAsm=*/false)))
    analyzer.diag(controlling->getBeginLoc(), g, diag::controlling_expression_true_side_effect);
  forEachStatementBelow(controlling, [&](const clang::Stmt *node) {
    const auto *call = llvm::dyn_cast<clang::CallExpr>(node);
    // A call through a pointer names no function to report.
    const auto *function = call ? directCalleeOf(call) : nullptr;
    if (function)
      analyzer.diag(controlling->getBeginLoc(), g, diag::controlling_expression_has_func_call)
          << function << clang::SourceRange(call->getExprLoc());
  });
}

} // namespace tarvex
