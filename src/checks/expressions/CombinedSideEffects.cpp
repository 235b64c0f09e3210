// A full expression (an expression statement, a condition, a declaration or a return
// statement) that holds a built-in increment or decrement together with another
// operation with a side effect: a call, an assignment, another increment or decrement
// (9049). The message stands at the first increment or decrement and highlights every
// operation counted.
#include "ast/AncestorSearch.h"
#include "ast/LintASTAnalyzer.h"
#include "diag/catalogue/Catalogue.h"

#include "clang/AST/Expr.h"
#include "clang/AST/ExprCXX.h"
#include "clang/AST/Stmt.h"

#include "llvm/ADT/SmallVector.h"

#include <algorithm>

namespace tarvex {

namespace {

bool isIncrementOrDecrement(const clang::Stmt *s) {
  const auto *unary = llvm::dyn_cast<clang::UnaryOperator>(s);
  return unary && unary->isIncrementDecrementOp();
}

bool hasSideEffectOperation(const clang::Stmt *s) {
  if (llvm::isa<clang::CallExpr>(s) || isIncrementOrDecrement(s))
    return true;
  const auto *binary = llvm::dyn_cast<clang::BinaryOperator>(s);
  return binary && binary->isAssignmentOp();
}

/// Visits `s` and its descendants in pre-order, without recursion.
template <typename Visit> void forEachInPreOrder(const clang::Stmt *s, Visit visit) {
  llvm::SmallVector<const clang::Stmt *, 32> stack{s};
  while (!stack.empty()) {
    const clang::Stmt *n = stack.pop_back_val();
    visit(n);
    size_t first = stack.size();
    for (const clang::Stmt *c : n->children())
      if (c)
        stack.push_back(c);
    std::reverse(stack.begin() + first, stack.end());
  }
}

} // namespace

void CheckIncDecCombined(LintASTAnalyzer &analyzer, const clang::Stmt *s) {
  bool fullExpression = llvm::isa<clang::DeclStmt, clang::ReturnStmt>(s) ||
                        (llvm::isa<clang::Expr>(s) && isFullExpressionOfParent(analyzer, s));
  if (!fullExpression)
    return;
  const clang::UnaryOperator *first = nullptr;
  llvm::SmallVector<clang::SourceRange, 4> ranges;
  forEachInPreOrder(s, [&](const clang::Stmt *n) {
    if (!first && isIncrementOrDecrement(n))
      first = llvm::cast<clang::UnaryOperator>(n);
    if (hasSideEffectOperation(n))
      ranges.push_back(n->getSourceRange());
  });
  if (!first || ranges.size() < 2)
    return;
  clang::SourceLocation at = first->getOperatorLoc();
  if (at.isInvalid())
    at = s->getBeginLoc();
  LintDiagBuilder builder = analyzer.diag(at, s, diag::inc_dec_operator_combined_with_others);
  for (clang::SourceRange range : ranges)
    builder << range;
}

} // namespace tarvex
