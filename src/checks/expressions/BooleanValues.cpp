// Values that are neither literals nor Boolean where a bool is expected (977).
#include "checks/expressions/BooleanValues.h"

#include "ast/ExpressionServices.h"
#include "ast/LintASTAnalyzer.h"
#include "ast/StatementServices.h"
#include "diag/catalogue/Catalogue.h"

#include "clang/AST/ASTContext.h"
#include "clang/AST/Expr.h"

namespace tarvex {

void reportNonLiteralNonBoolean(LintASTAnalyzer &analyzer, const clang::Expr *value, const char *word,
                                clang::SourceLocation loc) {
  if (!value)
    return;
  const clang::Expr *e = ignoreParenImpCasts(value);
  if (e->isTypeDependent() || e->isValueDependent() || e->getType()->isBooleanType() ||
      e->isIntegerConstantExpr(*analyzer.astContext))
    return;
  // In C a comparison or a logical operator has type int but a Boolean value.
  if (!analyzer.astContext->getLangOpts().CPlusPlus && isEffectivelyBooleanExpr(e))
    return;
  analyzer.diag(loc, value, diag::non_literal_non_boolean_assignment) << e->getType() << word;
}

} // namespace tarvex
