#include "ast/AncestorSearch.h"

#include "clang/AST/ASTContext.h"
#include "clang/AST/Expr.h"
#include "clang/AST/ExprCXX.h"
#include "clang/AST/ParentMapContext.h"
#include "clang/AST/Stmt.h"

namespace tarvex {

namespace {

/// Depth first over every parent, in the order of the parent lists: true as soon as
/// `match` holds for an ancestor; false when every path reaches the top.
template <typename Match>
bool anyAncestor(clang::ASTContext &context, const clang::DynTypedNode &node, Match match) {
  for (const clang::DynTypedNode &parent : context.getParents(node)) {
    if (match(parent))
      return true;
    if (anyAncestor(context, parent, match))
      return true;
  }
  return false;
}

} // namespace

bool isInsideSizeof(clang::ASTContext &context, const clang::DynTypedNode &node) {
  return anyAncestor(context, node, [](const clang::DynTypedNode &n) {
    const auto *e = n.get<clang::UnaryExprOrTypeTraitExpr>();
    return e && e->getKind() == clang::UETT_SizeOf;
  });
}

bool isInsideTypeid(clang::ASTContext &context, const clang::DynTypedNode &node) {
  return anyAncestor(context, node, [](const clang::DynTypedNode &n) {
    return n.get<clang::CXXTypeidExpr>() != nullptr;
  });
}

bool hasCompoundStatementParent(clang::ASTContext &context, const clang::DynTypedNode &node) {
  for (const clang::DynTypedNode &parent : context.getParents(node))
    if (parent.get<clang::CompoundStmt>())
      return true;
  return false;
}

} // namespace tarvex
