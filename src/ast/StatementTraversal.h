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
/// How the walk's loop traverses a statement of a class.
enum class TraversalShape : uint8_t {
  Dispatch, // through the base class's traversal function of its class
  Children, // its visit, then its children (`children()`)
  Leaf,     // its visit alone: it has no children
  Cast,     // its visit, then its operand: a cast's,
  Paren,    // ... the expression in parentheses,
  Unary,    // ... a unary operator's
  Binary,   // its visit, then its left and right operands
  Name,     // a name: a leaf unless it has a qualifier, template arguments or a typed name
  Member,   // a member reference: its visit and its base, on the same terms as a name
};

constexpr std::array<TraversalShape, kStatementClasses> traversalShapes() {
  std::array<TraversalShape, kStatementClasses> shapes{};
  for (clang::Stmt::StmtClass c : kVisitAndChildrenClasses)
    shapes[c] = TraversalShape::Children;
  for (clang::Stmt::StmtClass c : {clang::Stmt::IntegerLiteralClass, clang::Stmt::CharacterLiteralClass,
                                   clang::Stmt::FloatingLiteralClass, clang::Stmt::StringLiteralClass})
    shapes[c] = TraversalShape::Leaf;
  shapes[clang::Stmt::ImplicitCastExprClass] = TraversalShape::Cast;
  shapes[clang::Stmt::ParenExprClass] = TraversalShape::Paren;
  shapes[clang::Stmt::UnaryOperatorClass] = TraversalShape::Unary;
  shapes[clang::Stmt::BinaryOperatorClass] = TraversalShape::Binary;
  shapes[clang::Stmt::CompoundAssignOperatorClass] = TraversalShape::Binary;
  shapes[clang::Stmt::DeclRefExprClass] = TraversalShape::Name;
  shapes[clang::Stmt::MemberExprClass] = TraversalShape::Member;
  return shapes;
}
inline constexpr std::array<TraversalShape, kStatementClasses> kTraversalShapes = traversalShapes();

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

/// How the walk's loop traverses `s`: a name or member reference with a qualifier,
/// template arguments or a name with a type goes through the base class's traversal
/// function; those without have no other parts than their children.
inline TraversalShape traversalShapeOf(const clang::Stmt *s) {
  const TraversalShape shape = kTraversalShapes[s->getStmtClass()];
  if (shape == TraversalShape::Name) {
    const auto *ref = llvm::cast<clang::DeclRefExpr>(s);
    return !ref->hasQualifier() && ref->getNumTemplateArgs() == 0 && isPlainName(ref->getDecl()->getDeclName())
               ? TraversalShape::Leaf
               : TraversalShape::Dispatch;
  }
  if (shape == TraversalShape::Member) {
    const auto *member = llvm::cast<clang::MemberExpr>(s);
    return !member->hasQualifier() && member->getNumTemplateArgs() == 0 &&
                   isPlainName(member->getMemberDecl()->getDeclName())
               ? TraversalShape::Member
               : TraversalShape::Dispatch;
  }
  return shape;
}

/// Whether the traversal of `s` is its visit and then its children.
inline bool isVisitAndChildren(const clang::Stmt *s) { return traversalShapeOf(s) != TraversalShape::Dispatch; }

/// Queues the children of `s`, of traversal shape `shape` (not `Dispatch`), so that the first
/// comes off the queue first: those of the commonest classes read directly, the others'
/// through `children()`.
[[gnu::always_inline]] inline void queueChildren(clang::Stmt *s, TraversalShape shape, StatementQueue &pending) {
  const auto push = [&](clang::Stmt *child) {
    if (child)
      pending.push_back({child, false});
  };
  switch (shape) {
  case TraversalShape::Leaf:
  case TraversalShape::Dispatch:
  case TraversalShape::Name:
    return;
  case TraversalShape::Cast:
    push(llvm::cast<clang::ImplicitCastExpr>(s)->getSubExpr());
    return;
  case TraversalShape::Paren:
    push(llvm::cast<clang::ParenExpr>(s)->getSubExpr());
    return;
  case TraversalShape::Unary:
    push(llvm::cast<clang::UnaryOperator>(s)->getSubExpr());
    return;
  case TraversalShape::Member:
    push(llvm::cast<clang::MemberExpr>(s)->getBase());
    return;
  case TraversalShape::Binary:
    push(llvm::cast<clang::BinaryOperator>(s)->getRHS());
    push(llvm::cast<clang::BinaryOperator>(s)->getLHS());
    return;
  case TraversalShape::Children: {
    const size_t queued = pending.size();
    for (clang::Stmt *child : s->children())
      push(child);
    std::reverse(pending.begin() + queued, pending.end());
    return;
  }
  }
}

} // namespace tarvex
