#include "checks/conversions/ValueGuards.h"

#include "ast/AncestorSearch.h"
#include "ast/LintASTAnalyzer.h"
#include "core/StatementComparison.h"

#include "clang/AST/ASTContext.h"
#include "clang/AST/Expr.h"
#include "clang/AST/Stmt.h"

namespace tarvex {

namespace {

bool leavesBlock(const clang::Stmt *s) {
  if (const auto *block = llvm::dyn_cast_or_null<clang::CompoundStmt>(s))
    s = block->body_empty() ? nullptr : block->body_back();
  return llvm::isa_and_nonnull<clang::ReturnStmt, clang::BreakStmt, clang::ContinueStmt, clang::GotoStmt>(s);
}

/// A relational comparison seen from `holds`: its operands and the operator that holds.
struct Comparison {
  const clang::Expr *left = nullptr, *right = nullptr;
  clang::BinaryOperatorKind kind = clang::BO_LT;
};

bool comparisonOf(const clang::Expr *condition, bool holds, Comparison &out) {
  condition = condition->IgnoreParenImpCasts();
  if (const auto *negation = llvm::dyn_cast<clang::UnaryOperator>(condition);
      negation && negation->getOpcode() == clang::UO_LNot)
    return comparisonOf(negation->getSubExpr(), !holds, out);
  const auto *compare = llvm::dyn_cast<clang::BinaryOperator>(condition);
  if (!compare || !compare->isRelationalOp())
    return false;
  out.left = compare->getLHS()->IgnoreParenImpCasts();
  out.right = compare->getRHS()->IgnoreParenImpCasts();
  out.kind = holds ? compare->getOpcode() : clang::BinaryOperator::negateComparisonOp(compare->getOpcode());
  return true;
}

/// Whether a condition's conjuncts (when it holds) or disjuncts (when it fails) show the fact.
bool anyPart(const clang::Expr *condition, bool holds, ConditionFact fact) {
  condition = condition->IgnoreParenImpCasts();
  if (const auto *logical = llvm::dyn_cast<clang::BinaryOperator>(condition)) {
    if ((holds && logical->getOpcode() == clang::BO_LAnd) || (!holds && logical->getOpcode() == clang::BO_LOr))
      return anyPart(logical->getLHS(), holds, fact) || anyPart(logical->getRHS(), holds, fact);
  }
  return fact(condition, holds);
}

const clang::ValueDecl *variableOf(const clang::Expr *e) {
  const auto *ref = llvm::dyn_cast<clang::DeclRefExpr>(e->IgnoreParenImpCasts());
  return ref ? ref->getDecl() : nullptr;
}

} // namespace

bool isGuardedBy(const LintASTAnalyzer &analyzer, const clang::Expr *node, ConditionFact fact) {
  bool guarded = false;
  visitWalkAncestors(analyzer, node, [&](const clang::Stmt *parent, const clang::Stmt *child) {
    if (const auto *branch = llvm::dyn_cast<clang::IfStmt>(parent)) {
      if (child != branch->getCond() && branch->getCond())
        guarded = anyPart(branch->getCond(), child == branch->getThen(), fact);
    } else if (const auto *choice = llvm::dyn_cast<clang::ConditionalOperator>(parent)) {
      if (child != choice->getCond())
        guarded = anyPart(choice->getCond(), child == choice->getTrueExpr(), fact);
    } else if (const auto *logical = llvm::dyn_cast<clang::BinaryOperator>(parent);
               logical && logical->isLogicalOp() && child == logical->getRHS()) {
      guarded = anyPart(logical->getLHS(), logical->getOpcode() == clang::BO_LAnd, fact);
    } else if (const auto *block = llvm::dyn_cast<clang::CompoundStmt>(parent)) {
      for (const clang::Stmt *earlier : block->body()) {
        if (earlier == child)
          break;
        const auto *test = llvm::dyn_cast<clang::IfStmt>(earlier);
        if (test && test->getCond() && !test->getElse() && leavesBlock(test->getThen()) &&
            anyPart(test->getCond(), false, fact))
          guarded = true;
      }
    }
    return guarded;
  });
  return guarded;
}

bool isGuardedNonNegative(const LintASTAnalyzer &analyzer, const clang::Expr *e) {
  const clang::ASTContext &context = *analyzer.astContext;
  const clang::Expr *operand = e->IgnoreParenImpCasts();
  auto isZero = [&](const clang::Expr *x) {
    clang::Expr::EvalResult value;
    return !x->isValueDependent() && x->EvaluateAsInt(value, context) && !value.Val.getInt().isNegative();
  };
  return isGuardedBy(analyzer, e, [&](const clang::Expr *condition, bool holds) {
    Comparison c;
    if (!comparisonOf(condition, holds, c))
      return false;
    // e >= k or e > k with k not negative; k <= e or k < e.
    if (isSameStatement(context, c.left, operand, false) && isZero(c.right))
      return c.kind == clang::BO_GE || c.kind == clang::BO_GT;
    if (isSameStatement(context, c.right, operand, false) && isZero(c.left))
      return c.kind == clang::BO_LE || c.kind == clang::BO_LT;
    return false;
  });
}

bool isGuardedDifference(const LintASTAnalyzer &analyzer, const clang::BinaryOperator *difference) {
  const clang::ValueDecl *a = variableOf(difference->getLHS()), *b = variableOf(difference->getRHS());
  if (!a || !b || a == b)
    return false;
  return isGuardedBy(analyzer, difference, [&](const clang::Expr *condition, bool holds) {
    Comparison c;
    if (!comparisonOf(condition, holds, c))
      return false;
    const clang::ValueDecl *left = variableOf(c.left), *right = variableOf(c.right);
    if (left == a && right == b)
      return c.kind == clang::BO_GE || c.kind == clang::BO_GT;
    if (left == b && right == a)
      return c.kind == clang::BO_LE || c.kind == clang::BO_LT;
    return false;
  });
}

} // namespace tarvex
