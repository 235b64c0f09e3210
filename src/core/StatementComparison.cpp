/*
 * Decides whether two clang syntax trees have the same structure, walking both in step. The entry
 * point settles null and differing classes and, for expressions, side effects, macro locations and
 * children; the class switch then compares what those leave open, such as operators, literal
 * values and declarations. Statements that are not expressions have their parts compared in the
 * switch, which calls back into the entry point. A false answer can also mean that the pair is of
 * a kind not compared.
 */
#include "core/StatementComparison.h"

#include "clang/AST/ASTContext.h"
#include "clang/AST/Expr.h"
#include "clang/AST/Stmt.h"

namespace tarvex {

namespace {

bool same(const clang::ASTContext &context, const clang::Stmt *a, const clang::Stmt *b, bool effects) {
  return isSameStatement(context, a, b, effects);
}

/// What the class of the pair requires beyond the children; false for the classes that
/// are never compared.
bool sameClassDetails(const clang::ASTContext &context, const clang::Stmt *a, const clang::Stmt *b,
                      bool effects) {
  // The casts of `b` rely on the caller having found both classes equal.
  switch (a->getStmtClass()) {
  case clang::Stmt::UnaryOperatorClass:
    return llvm::cast<clang::UnaryOperator>(a)->getOpcode() == llvm::cast<clang::UnaryOperator>(b)->getOpcode();
  case clang::Stmt::BinaryOperatorClass:
  case clang::Stmt::CompoundAssignOperatorClass:
    return llvm::cast<clang::BinaryOperator>(a)->getOpcode() == llvm::cast<clang::BinaryOperator>(b)->getOpcode();
  case clang::Stmt::IntegerLiteralClass: {
    const llvm::APInt &x = llvm::cast<clang::IntegerLiteral>(a)->getValue();
    const llvm::APInt &y = llvm::cast<clang::IntegerLiteral>(b)->getValue();
    // The widths go first because APInt's `==` requires equal ones. With a 32-bit int and a 64-bit
    // long, 1 and 1L differ here.
    return x.getBitWidth() == y.getBitWidth() && x == y;
  }
  case clang::Stmt::FloatingLiteralClass: {
    const auto *x = llvm::cast<clang::FloatingLiteral>(a);
    const auto *y = llvm::cast<clang::FloatingLiteral>(b);
    // Bits are compared, not numeric values; 1.0f and 1.0 already differ in semantics.
    return &x->getSemantics() == &y->getSemantics() && x->getValue().bitwiseIsEqual(y->getValue());
  }
  case clang::Stmt::CharacterLiteralClass:
    return llvm::cast<clang::CharacterLiteral>(a)->getValue() == llvm::cast<clang::CharacterLiteral>(b)->getValue();
  case clang::Stmt::StringLiteralClass:
    return llvm::cast<clang::StringLiteral>(a)->getBytes() == llvm::cast<clang::StringLiteral>(b)->getBytes();
  case clang::Stmt::DeclRefExprClass:
    // The declaration counts, not the spelling: two variables named `i` in different scopes
    // differ.
    return llvm::cast<clang::DeclRefExpr>(a)->getDecl() == llvm::cast<clang::DeclRefExpr>(b)->getDecl();
  case clang::Stmt::MemberExprClass:
    return llvm::cast<clang::MemberExpr>(a)->getMemberDecl() == llvm::cast<clang::MemberExpr>(b)->getMemberDecl();
  case clang::Stmt::CStyleCastExprClass:
    // Types compare as written, so a typedef and the type it names differ. The operand was
    // compared as a child.
    return llvm::cast<clang::CStyleCastExpr>(a)->getTypeAsWritten() ==
           llvm::cast<clang::CStyleCastExpr>(b)->getTypeAsWritten();
  case clang::Stmt::ParenExprClass:
  case clang::Stmt::ImplicitCastExprClass:
  case clang::Stmt::CallExprClass:
  case clang::Stmt::ArraySubscriptExprClass:
  case clang::Stmt::NullStmtClass:
  case clang::Stmt::BreakStmtClass:
  case clang::Stmt::ContinueStmtClass:
    return true;
  case clang::Stmt::CompoundStmtClass: {
    const auto *x = llvm::cast<clang::CompoundStmt>(a);
    const auto *y = llvm::cast<clang::CompoundStmt>(b);
    // The loop tests only the end of `x`, so unequal sizes would run `j` past its end.
    if (x->size() != y->size())
      return false;
    for (auto i = x->body_begin(), j = y->body_begin(); i != x->body_end(); ++i, ++j)
      if (!same(context, *i, *j, effects))
        return false;
    return true;
  }
  case clang::Stmt::IfStmtClass: {
    const auto *x = llvm::cast<clang::IfStmt>(a);
    const auto *y = llvm::cast<clang::IfStmt>(b);
    // A missing else is null: two missing ones match, one missing does not.
    return same(context, x->getCond(), y->getCond(), effects) && same(context, x->getThen(), y->getThen(), effects) &&
           same(context, x->getElse(), y->getElse(), effects);
  }
  case clang::Stmt::WhileStmtClass: {
    const auto *x = llvm::cast<clang::WhileStmt>(a);
    const auto *y = llvm::cast<clang::WhileStmt>(b);
    return same(context, x->getCond(), y->getCond(), effects) && same(context, x->getBody(), y->getBody(), effects);
  }
  case clang::Stmt::DoStmtClass: {
    const auto *x = llvm::cast<clang::DoStmt>(a);
    const auto *y = llvm::cast<clang::DoStmt>(b);
    return same(context, x->getCond(), y->getCond(), effects) && same(context, x->getBody(), y->getBody(), effects);
  }
  case clang::Stmt::ForStmtClass: {
    const auto *x = llvm::cast<clang::ForStmt>(a);
    const auto *y = llvm::cast<clang::ForStmt>(b);
    // Parts left out of the header are null, so `for (;;)` matches only a header lacking the same
    // parts.
    return same(context, x->getInit(), y->getInit(), effects) && same(context, x->getCond(), y->getCond(), effects) &&
           same(context, x->getInc(), y->getInc(), effects) && same(context, x->getBody(), y->getBody(), effects);
  }
  case clang::Stmt::ReturnStmtClass:
    return same(context, llvm::cast<clang::ReturnStmt>(a)->getRetValue(),
                llvm::cast<clang::ReturnStmt>(b)->getRetValue(), effects);
  // Declaration statements end here, so two blocks that each declare a local are never the same.
  default:
    return false;
  }
}

} // namespace

bool isSameStatement(const clang::ASTContext &context, const clang::Stmt *a, const clang::Stmt *b,
                     bool allowSideEffects) {
  if (!a || !b)
    return !a && !b;
  if (a->getStmtClass() != b->getStmtClass())
    return false;
  if (const auto *x = llvm::dyn_cast<clang::Expr>(a)) {
    const auto *y = llvm::cast<clang::Expr>(b);
    // Possible effects count too, so a call that merely might change something is refused along
    // with `i++`.
    if (!allowSideEffects && x->HasSideEffects(context, /*IncludePossibleEffects=*/true))
      return false;
    // Even two uses of one macro differ: with N defined as 4, `N` does not match `N`.
    if (x->getExprLoc().isMacroID() || y->getExprLoc().isMacroID())
      return false;
    auto i = x->child_begin(), j = y->child_begin();
    // A null child makes the pair differ, even when both are null.
    for (; i != x->child_end() && j != y->child_end(); ++i, ++j)
      if (!*i || !*j || !isSameStatement(context, *i, *j, allowSideEffects))
        return false;
    // One list may outlast the other: `f(a)` and `f(a, b)` agree until `b` is left over.
    if (i != x->child_end() || j != y->child_end())
      return false;
  }
  return sameClassDetails(context, a, b, allowSideEffects);
}

} // namespace tarvex
