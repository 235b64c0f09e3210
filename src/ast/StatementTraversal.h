// The shapes of the statement classes that the syntax-tree walk traverses itself instead
// of through the base class's traversal functions: those whose traversal is the visit of
// the statement and then its children, and how the children of the commonest are queued.
#pragma once

#include "clang/AST/Expr.h"
#include "clang/AST/Stmt.h"
#include "llvm/ADT/PointerIntPair.h"
#include "llvm/ADT/SmallVector.h"

#include <algorithm>
#include <array>

namespace tarvex {

/// The walk's queue of statements: each with whether its subtree has been queued (the base
/// class's data-recursion queue).
using StatementQueue = llvm::SmallVectorImpl<llvm::PointerIntPair<clang::Stmt *, 1, bool>>;

inline constexpr size_t kStatementClasses = clang::Stmt::lastStmtConstant + 1;

/// The statement classes whose traversal is their visit and then their children, in the
/// order `children()` gives them: nothing else of theirs (a written type, a qualifier, a
/// declaration) is traversed.
inline constexpr clang::Stmt::StmtClass kVisitAndChildrenClasses[] = {
    clang::Stmt::AddrLabelExprClass,
    clang::Stmt::ArraySubscriptExprClass,
    clang::Stmt::AtomicExprClass,
    clang::Stmt::AttributedStmtClass,
    clang::Stmt::BinaryConditionalOperatorClass,
    clang::Stmt::BinaryOperatorClass,
    clang::Stmt::BreakStmtClass,
    clang::Stmt::CallExprClass,
    clang::Stmt::CaseStmtClass,
    clang::Stmt::CharacterLiteralClass,
    clang::Stmt::ChooseExprClass,
    clang::Stmt::CompoundAssignOperatorClass,
    clang::Stmt::CompoundStmtClass,
    clang::Stmt::ConditionalOperatorClass,
    clang::Stmt::ConstantExprClass,
    clang::Stmt::ContinueStmtClass,
    clang::Stmt::CXXBindTemporaryExprClass,
    clang::Stmt::CXXBoolLiteralExprClass,
    clang::Stmt::CXXConstructExprClass,
    clang::Stmt::CXXMemberCallExprClass,
    clang::Stmt::CXXNullPtrLiteralExprClass,
    clang::Stmt::CXXOperatorCallExprClass,
    clang::Stmt::CXXThisExprClass,
    clang::Stmt::DefaultStmtClass,
    clang::Stmt::DesignatedInitExprClass,
    clang::Stmt::DoStmtClass,
    clang::Stmt::ExprWithCleanupsClass,
    clang::Stmt::FloatingLiteralClass,
    clang::Stmt::ForStmtClass,
    clang::Stmt::GNUNullExprClass,
    clang::Stmt::GotoStmtClass,
    clang::Stmt::IfStmtClass,
    clang::Stmt::ImplicitCastExprClass,
    clang::Stmt::ImplicitValueInitExprClass,
    clang::Stmt::IndirectGotoStmtClass,
    clang::Stmt::IntegerLiteralClass,
    clang::Stmt::LabelStmtClass,
    clang::Stmt::NullStmtClass,
    clang::Stmt::OpaqueValueExprClass,
    clang::Stmt::ParenExprClass,
    clang::Stmt::ParenListExprClass,
    clang::Stmt::PredefinedExprClass,
    clang::Stmt::ReturnStmtClass,
    clang::Stmt::StmtExprClass,
    clang::Stmt::StringLiteralClass,
    clang::Stmt::SwitchStmtClass,
    clang::Stmt::UnaryOperatorClass,
    clang::Stmt::WhileStmtClass,
};
constexpr std::array<bool, kStatementClasses> visitAndChildrenByClass() {
  std::array<bool, kStatementClasses> plain{};
  for (clang::Stmt::StmtClass c : kVisitAndChildrenClasses)
    plain[c] = true;
  return plain;
}
inline constexpr std::array<bool, kStatementClasses> kVisitAndChildrenByClass = visitAndChildrenByClass();

/// Whether the name `name` is traversed as a name alone (a constructor's, destructor's,
/// conversion's or deduction guide's name has a type or a template of its own).
inline bool isPlainName(clang::DeclarationName name) {
  switch (name.getNameKind()) {
  case clang::DeclarationName::CXXConstructorName:
  case clang::DeclarationName::CXXDestructorName:
  case clang::DeclarationName::CXXConversionFunctionName:
  case clang::DeclarationName::CXXDeductionGuideName:
    return false;
  default:
    return true;
  }
}

/// Whether the traversal of `s` is its visit and then its children: a statement of a class
/// of `kVisitAndChildrenClasses`, or a name or member reference without a qualifier,
/// template arguments or a name with a type (whose children are then all of it).
inline bool isVisitAndChildren(const clang::Stmt *s) {
  if (kVisitAndChildrenByClass[s->getStmtClass()])
    return true;
  if (const auto *ref = llvm::dyn_cast<clang::DeclRefExpr>(s))
    return !ref->hasQualifier() && ref->getNumTemplateArgs() == 0 && isPlainName(ref->getDecl()->getDeclName());
  if (const auto *member = llvm::dyn_cast<clang::MemberExpr>(s))
    return !member->hasQualifier() && member->getNumTemplateArgs() == 0 &&
           isPlainName(member->getMemberDecl()->getDeclName());
  return false;
}

/// Queues the children of `s` (`isVisitAndChildren`) so that the first comes off the
/// queue first: those of the commonest classes read directly, the others' through
/// `children()`.
inline void queueChildren(clang::Stmt *s, StatementQueue &pending) {
  const auto push = [&](clang::Stmt *child) {
    if (child)
      pending.push_back({child, false});
  };
  switch (s->getStmtClass()) {
  case clang::Stmt::DeclRefExprClass:
  case clang::Stmt::IntegerLiteralClass:
  case clang::Stmt::CharacterLiteralClass:
  case clang::Stmt::FloatingLiteralClass:
  case clang::Stmt::StringLiteralClass:
    return;
  case clang::Stmt::ImplicitCastExprClass:
    push(llvm::cast<clang::ImplicitCastExpr>(s)->getSubExpr());
    return;
  case clang::Stmt::ParenExprClass:
    push(llvm::cast<clang::ParenExpr>(s)->getSubExpr());
    return;
  case clang::Stmt::UnaryOperatorClass:
    push(llvm::cast<clang::UnaryOperator>(s)->getSubExpr());
    return;
  case clang::Stmt::MemberExprClass:
    push(llvm::cast<clang::MemberExpr>(s)->getBase());
    return;
  case clang::Stmt::BinaryOperatorClass:
  case clang::Stmt::CompoundAssignOperatorClass:
    push(llvm::cast<clang::BinaryOperator>(s)->getRHS());
    push(llvm::cast<clang::BinaryOperator>(s)->getLHS());
    return;
  default: {
    const size_t queued = pending.size();
    for (clang::Stmt *child : s->children())
      push(child);
    std::reverse(pending.begin() + queued, pending.end());
  }
  }
}

} // namespace tarvex
