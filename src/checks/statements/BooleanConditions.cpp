// Conditions judged by the type they have before the language converts them to bool:
// the conditions of if, for, while and do statements (9177) and the predicate of the
// conditional operator (9178) should be Boolean already (a comparison, a logical
// operation or a bool value); a class object that reaches bool through a conversion
// operator counts as Boolean only when that operator is explicit. A case label of a
// switch on an enumeration should name that enumeration's type (408).
#include "ast/LintASTAnalyzer.h"
#include "ast/ExpressionServices.h"
#include "ast/StatementServices.h"
#include "diag/catalogue/Catalogue.h"

#include "clang/AST/Decl.h"
#include "clang/AST/DeclCXX.h"
#include "clang/AST/Expr.h"
#include "clang/AST/ExprCXX.h"
#include "clang/AST/Stmt.h"

#include <optional>

namespace tarvex {

namespace {

bool isDependentOrBroken(const clang::Expr *e) { return e->isTypeDependent() || e->isValueDependent() || e->containsErrors(); }

/// The conversion operator through which the condition reaches bool, if any.
const clang::CXXConversionDecl *conversionOperatorOf(const clang::Expr *cond) {
  while (const auto *cleanups = llvm::dyn_cast<clang::ExprWithCleanups>(cond))
    cond = cleanups->getSubExpr();
  const auto *cast = llvm::dyn_cast<clang::ImplicitCastExpr>(cond);
  if (!cast)
    return nullptr;
  return llvm::dyn_cast_or_null<clang::CXXConversionDecl>(cast->getConversionFunction());
}

/// The type to name when the condition is not Boolean before its conversion; none when
/// it is Boolean, or is a class object with an explicit conversion operator to bool.
std::optional<clang::QualType> nonBooleanConditionType(const clang::Expr *cond) {
  if (const clang::CXXConversionDecl *conversion = conversionOperatorOf(cond)) {
    if (conversion->getCanonicalDecl()->isExplicit())
      return std::nullopt;
    clang::QualType object = conversion->getThisType()->getPointeeType();
    return object;
  }
  if (isEffectivelyBooleanExpr(ignoreParenImpCasts(cond)))
    return std::nullopt;
  return cond->IgnoreImpCasts()->getType();
}

void checkStatementCondition(LintASTAnalyzer &analyzer, const clang::Expr *cond, const char *keyword,
                             bool hasConditionVariable) {
  if (!cond || isDependentOrBroken(cond))
    return;
  std::optional<clang::QualType> type = nonBooleanConditionType(cond);
  if (!type || hasConditionVariable)
    return;
  analyzer.diag(cond->getBeginLoc(), cond, diag::autosar_rule_a5_0_2) << keyword << *type;
}

/// The type a case value or a switch condition stands for: an enumerator its
/// enumeration's (also in C, where the enumerator itself is an int), else its own.
const clang::Type *caseComparisonType(const clang::Expr *e) {
  const clang::Expr *q = ignoreParenImpCasts(e);
  if (const auto *ref = llvm::dyn_cast<clang::DeclRefExpr>(q))
    if (llvm::isa<clang::EnumConstantDecl>(ref->getDecl()))
      if (const auto *enumeration = llvm::dyn_cast<clang::EnumDecl>(ref->getDecl()->getDeclContext()))
        return enumeration->getTypeForDecl()->getCanonicalTypeInternal().getTypePtr();
  return q->getType().getCanonicalType().getTypePtr();
}

} // namespace

void CheckIfConditionBoolean(LintASTAnalyzer &analyzer, const clang::IfStmt *s) {
  checkStatementCondition(analyzer, s->getCond(), "if", s->getConditionVariable() != nullptr);
}

void CheckForConditionBoolean(LintASTAnalyzer &analyzer, const clang::ForStmt *s) {
  checkStatementCondition(analyzer, s->getCond(), "for", s->getConditionVariable() != nullptr);
}

void CheckWhileConditionBoolean(LintASTAnalyzer &analyzer, const clang::WhileStmt *s) {
  checkStatementCondition(analyzer, s->getCond(), "while", s->getConditionVariable() != nullptr);
}

void CheckDoConditionBoolean(LintASTAnalyzer &analyzer, const clang::DoStmt *s) {
  checkStatementCondition(analyzer, s->getCond(), "do", false);
}

void CheckConditionalPredicateBoolean(LintASTAnalyzer &analyzer, const clang::ConditionalOperator *c) {
  const clang::Expr *cond = c->getCond();
  if (!cond || isDependentOrBroken(cond))
    return;
  if (std::optional<clang::QualType> type = nonBooleanConditionType(cond))
    analyzer.diag(cond->getBeginLoc(), cond, diag::misra_cxx_5_0_14) << *type;
}

void CheckCaseTypeMatchesSwitch(LintASTAnalyzer &analyzer, const clang::SwitchStmt *s) {
  const clang::Expr *cond = s->getCond();
  if (!cond || isDependentOrBroken(cond))
    return;
  const clang::Type *switchType = caseComparisonType(cond);
  if (!switchType->isEnumeralType())
    return;
  // The front end keeps the labels last first.
  for (const clang::SwitchCase *label = s->getSwitchCaseList(); label; label = label->getNextSwitchCase()) {
    const auto *c = llvm::dyn_cast<clang::CaseStmt>(label);
    if (!c || c->caseStmtIsGNURange() || !c->getLHS())
      continue;
    const clang::Expr *value = c->getLHS();
    if (isDependentOrBroken(value))
      break;
    if (caseComparisonType(value) == switchType)
      continue;
    analyzer.diag(value->getExprLoc(), value, diag::case_type_differs_from_switch)
        << ignoreParenImpCasts(value)->getType() << ignoreParenImpCasts(cond)->getType();
  }
}

} // namespace tarvex
