// For clauses without side effects (520, 521) and controlling expressions of C that are
// not essentially Boolean (9036).
#include "ast/AncestorSearch.h"
#include "ast/DeclarationServices.h"
#include "ast/ExpressionServices.h"
#include "ast/LintASTAnalyzer.h"
#include "diag/catalogue/Catalogue.h"
#include "exprs/SideEffects.h"
#include "misra/EssentialTypes.h"

#include "clang/AST/ASTContext.h"
#include "clang/AST/Decl.h"
#include "clang/AST/DeclCXX.h"
#include "clang/AST/ExprCXX.h"
#include "clang/AST/Stmt.h"
#include "clang/Basic/SourceManager.h"

namespace tarvex {

namespace {

/// 520 or 521 for a clause expression that has no side effect.
void checkClauseSideEffects(LintASTAnalyzer &analyzer, const clang::Expr *clause, unsigned id) {
  // An omitted clause arrives here as null and is skipped, so `for (;;)` gets neither message.
  if (clause && !analyzer.sideEffects().hasAnySideEffect(clause, walkInsideAsm(analyzer)))
    analyzer.diag(clause->getExprLoc(), clause, id);
}

} // namespace

void CheckForFirstNoSideEffects(LintASTAnalyzer &analyzer, const clang::ForStmt *s) {
  // The first part of a `for` is a statement, not always an expression. A declaration such as `int
  // i = 0` becomes null in this cast, and the helper then passes over it.
  checkClauseSideEffects(analyzer, llvm::dyn_cast_or_null<clang::Expr>(s->getInit()), diag::for_first_no_side_effects);
}

void CheckForThirdNoSideEffects(LintASTAnalyzer &analyzer, const clang::ForStmt *s) {
  checkClauseSideEffects(analyzer, s->getInc(), diag::for_third_no_side_effects);
}

namespace {

/// 9036 when the controlling expression of a C statement is not essentially Boolean.
void checkEssentiallyBoolean(LintASTAnalyzer &analyzer, const clang::Stmt *s, clang::SourceLocation keyword,
                             const char *word, const clang::Expr *condition) {
  // Only C is judged. The null test covers `for (;;)`, which has no condition, and a dependent
  // condition has no settled type to classify.
  if (analyzer.astContext->getLangOpts().CPlusPlus || !condition || condition->isTypeDependent() ||
      condition->isValueDependent())
    return;
  // Parentheses and implicit conversions come off first, so the category is that of the operand as
  // written and not of the value it was converted to.
  EssentialType type = essentialType(ignoreParenImpCasts(condition), *analyzer.astContext);
  if (type.is(EssentialTypeCategory::Boolean))
    return;
  analyzer.diag(keyword, s, diag::condition_not_essentially_boolean)
      << word << essentialTypeName(type) << condition->getSourceRange();
}

} // namespace

void CheckIfConditionNotEssentiallyBoolean(LintASTAnalyzer &analyzer, const clang::IfStmt *s) {
  // With a condition variable, `getCond()` is a use of that variable which Clang supplies, not an
  // expression from the source, so such statements are left out.
  if (!s->getConditionVariable())
    checkEssentiallyBoolean(analyzer, s, s->getIfLoc(), "if", s->getCond());
}

void CheckForConditionNotEssentiallyBoolean(LintASTAnalyzer &analyzer, const clang::ForStmt *s) {
  if (!s->getConditionVariable())
    checkEssentiallyBoolean(analyzer, s, s->getForLoc(), "for", s->getCond());
}

void CheckDoConditionNotEssentiallyBoolean(LintASTAnalyzer &analyzer, const clang::DoStmt *s) {
  // A `do` statement cannot declare a condition variable, so no test for one is needed. The
  // message goes to the `do` keyword, although the condition stands at the end.
  checkEssentiallyBoolean(analyzer, s, s->getDoLoc(), "do", s->getCond());
}

void CheckWhileConditionNotEssentiallyBoolean(LintASTAnalyzer &analyzer, const clang::WhileStmt *s) {
  if (!s->getConditionVariable())
    checkEssentiallyBoolean(analyzer, s, s->getWhileLoc(), "while", s->getCond());
}

} // namespace tarvex
