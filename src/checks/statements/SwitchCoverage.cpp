// One message per enumerator that a switch over an enumeration does not handle, at the
// switch keyword, in ascending order of the values (of several enumerators with one value
// only the first declared counts; deprecated, unavailable and unused ones never count).
// A case range handles every value it spans. Nothing for a switch whose condition or case
// values depend on a template parameter, whose case values repeat, whose enumeration is
// incomplete or empty, or, without a default label, whose condition is a constant.
#include "ast/LintASTAnalyzer.h"
#include "ast/ExpressionServices.h"
#include "diag/catalogue/Catalogue.h"

#include "clang/AST/ASTContext.h"
#include "clang/AST/Attr.h"
#include "clang/AST/Decl.h"
#include "clang/AST/Stmt.h"
#include "clang/AST/Expr.h"

#include <algorithm>
#include <vector>

namespace tarvex {

namespace {

/// A value in the width and signedness of the promoted condition.
llvm::APSInt converted(llvm::APSInt value, unsigned width, bool isSigned) {
  value = value.extOrTrunc(width);
  value.setIsSigned(isSigned);
  return value;
}

} // namespace

void CheckEnumeratorsMissingFromSwitch(LintASTAnalyzer &analyzer, const clang::SwitchStmt *s) {
  const clang::Expr *cond = s->getCond();
  if (!cond || cond->isTypeDependent() || cond->isValueDependent() || cond->containsErrors())
    return;
  const clang::ASTContext &context = *analyzer.astContext;
  const clang::Expr *unpromoted = ignoreParenImpCasts(cond);
  const auto *enumType = unpromoted->getType()->getAs<clang::EnumType>();
  if (!enumType)
    return;
  const clang::EnumDecl *decl = enumType->getDecl()->getDefinition();
  if (!decl || decl->enumerators().empty())
    return;
  const unsigned width = context.getIntWidth(cond->getType());
  const bool isSigned = cond->getType()->isSignedIntegerOrEnumerationType();

  bool hasDefault = false;
  std::vector<llvm::APSInt> values;
  std::vector<std::pair<llvm::APSInt, llvm::APSInt>> ranges;
  for (const clang::SwitchCase *c = s->getSwitchCaseList(); c; c = c->getNextSwitchCase()) {
    if (llvm::isa<clang::DefaultStmt>(c)) {
      if (hasDefault)
        return; // two default labels: an erroneous case list
      hasDefault = true;
      continue;
    }
    const auto *label = llvm::cast<clang::CaseStmt>(c);
    const clang::Expr *lhs = label->getLHS();
    if (!lhs || lhs->isValueDependent())
      return;
    clang::Expr::EvalResult low;
    if (!lhs->EvaluateAsInt(low, context))
      return;
    llvm::APSInt lowValue = converted(low.Val.getInt(), width, isSigned);
    if (const clang::Expr *rhs = label->getRHS()) {
      clang::Expr::EvalResult high;
      if (rhs->isValueDependent() || !rhs->EvaluateAsInt(high, context))
        return;
      ranges.push_back({lowValue, converted(high.Val.getInt(), width, isSigned)});
    } else {
      values.push_back(lowValue);
    }
  }
  std::stable_sort(values.begin(), values.end());
  if (std::adjacent_find(values.begin(), values.end()) != values.end())
    return; // duplicate case values
  std::stable_sort(ranges.begin(), ranges.end(),
                   [](const auto &a, const auto &b) { return a.first < b.first; });
  if (!hasDefault) {
    clang::Expr::EvalResult constant;
    if (cond->EvaluateAsInt(constant, context))
      return;
  }

  std::vector<std::pair<llvm::APSInt, const clang::EnumConstantDecl *>> enumerators;
  for (const clang::EnumConstantDecl *e : decl->enumerators())
    enumerators.push_back({converted(e->getInitVal(), width, isSigned), e});
  std::stable_sort(enumerators.begin(), enumerators.end(),
                   [](const auto &a, const auto &b) { return a.first < b.first; });
  enumerators.erase(std::unique(enumerators.begin(), enumerators.end(),
                                [](const auto &a, const auto &b) { return a.first == b.first; }),
                    enumerators.end());

  const unsigned id = hasDefault ? diag::enum_case_missing_in_default_switch : diag::enum_case_missing;
  auto value = values.begin();
  auto range = ranges.begin();
  for (const auto &[v, e] : enumerators) {
    if (e->getAvailability() >= clang::AR_Deprecated || e->hasAttr<clang::UnusedAttr>())
      continue;
    while (value != values.end() && *value < v)
      ++value;
    if (value != values.end() && *value == v)
      continue;
    while (range != ranges.end() && range->second < v)
      ++range;
    if (range != ranges.end() && range->first <= v)
      continue;
    analyzer.diag(s->getSwitchLoc(), s, id) << static_cast<const clang::NamedDecl *>(e);
  }
}

} // namespace tarvex
