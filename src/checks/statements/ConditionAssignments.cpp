// The front end warns of an assignment used as a condition unless it stands in an extra
// pair of parentheses; 820 reports exactly that pair: one pair of parentheses directly
// around a built-in assignment of any kind, at the opening parenthesis, with the
// parenthesized condition as its range and no notes (the front end's notes suggest
// edits of the unparenthesized form). Anything else inside the parentheses (another pair,
// an overloaded assignment, a comparison) is left alone.
#include "ast/LintASTAnalyzer.h"
#include "diag/catalogue/Catalogue.h"

#include "clang/AST/Expr.h"
#include "clang/AST/Stmt.h"

namespace tarvex {

namespace {

void checkCondition(LintASTAnalyzer &analyzer, const clang::Expr *cond) {
  if (!cond)
    return;
  const auto *paren = llvm::dyn_cast<clang::ParenExpr>(cond->IgnoreImpCasts());
  if (!paren)
    return;
  const auto *assignment = llvm::dyn_cast<clang::BinaryOperator>(paren->getSubExpr());
  if (!assignment || !assignment->isAssignmentOp())
    return;
  analyzer.diag(paren->getLParen(), paren, diag::parentheiszed_condition_is_assignment) << paren->getSourceRange();
}

} // namespace

void CheckIfParenthesizedAssignment(LintASTAnalyzer &analyzer, const clang::IfStmt *s) {
  if (!s->getConditionVariable())
    checkCondition(analyzer, s->getCond());
}

void CheckWhileParenthesizedAssignment(LintASTAnalyzer &analyzer, const clang::WhileStmt *s) {
  if (!s->getConditionVariable())
    checkCondition(analyzer, s->getCond());
}

void CheckDoParenthesizedAssignment(LintASTAnalyzer &analyzer, const clang::DoStmt *s) {
  checkCondition(analyzer, s->getCond());
}

void CheckForParenthesizedAssignment(LintASTAnalyzer &analyzer, const clang::ForStmt *s) {
  if (!s->getConditionVariable())
    checkCondition(analyzer, s->getCond());
}

} // namespace tarvex
