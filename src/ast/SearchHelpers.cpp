/*
 * Answers questions about where a syntax-tree node sits and what an expression refers to. The
 * upward searches read the context's parent lists, either one level up or through one permitted
 * kind of wrapper node. The downward searches strip parentheses and casts, and two of them call
 * each other: one resolves an expression to a declaration, the other resolves the pointer under a
 * dereference. The rest orders designator keys and tests a base class for a destructor written
 * virtual.
 */
#include "ast/SearchHelpers.h"

#include "ast/AncestorSearch.h"
#include "core/InternalError.h"

#include "clang/AST/ASTContext.h"
#include "clang/AST/DeclCXX.h"
#include "clang/AST/Expr.h"
#include "clang/AST/ExprCXX.h"
#include "clang/AST/ParentMapContext.h"

namespace tarvex {

const clang::Stmt *firstParentStatementOfDeclaration(clang::ASTContext &context, const clang::Decl *decl) {
  return decl ? firstParentStatement(context, clang::DynTypedNode::create(*decl)) : nullptr;
}

// Looks at direct parents only. In `({ f(); })` the braces' compound statement finds the statement
// expression, while the call `f()` gets null because its parent is that compound statement.
const clang::StmtExpr *findParentStatementExpression(clang::ASTContext &context, const clang::Stmt *node) {
  if (!node)
    return nullptr;
  for (const clang::DynTypedNode &parent : context.getParents(*node))
    if (const auto *statementExpression = parent.get<clang::StmtExpr>())
      return statementExpression;
  return nullptr;
}

namespace {

/// The first node of kind `Sought` above `node`, stepping only through parents of kind
/// `Through`, each path depth first in the parent lists' order.
template <typename Sought, typename Through>
const Sought *findAncestorThrough(clang::ASTContext &context, const clang::DynTypedNode &node) {
  for (const clang::DynTypedNode &parent : context.getParents(node)) {
    // The sought kind is tested before the wrapper kind, so the nearest match on a path wins. A
    // parent of neither kind ends its path, and the loop goes on to the next parent.
    if (const auto *found = parent.get<Sought>())
      return found;
    if (parent.get<Through>())
      if (const Sought *found = findAncestorThrough<Sought, Through>(context, parent))
        return found;
  }
  return nullptr;
}

template <typename Sought, typename Through>
const Sought *findAncestorThrough(clang::ASTContext &context, const clang::Stmt *node) {
  return node ? findAncestorThrough<Sought, Through>(context, clang::DynTypedNode::create(*node)) : nullptr;
}

} // namespace

const clang::DesignatedInitExpr *findAncestorDesignatedInit(clang::ASTContext &context, const clang::Stmt *node) {
  return findAncestorThrough<clang::DesignatedInitExpr, clang::ConstantExpr>(context, node);
}

const clang::TypedefDecl *findAncestorTypedef(clang::ASTContext &context, const clang::Stmt *node) {
  return findAncestorThrough<clang::TypedefDecl, clang::ConstantExpr>(context, node);
}

const clang::TypeAliasDecl *findAncestorTypeAlias(clang::ASTContext &context, const clang::Stmt *node) {
  return findAncestorThrough<clang::TypeAliasDecl, clang::ConstantExpr>(context, node);
}

const clang::SubstNonTypeTemplateParmExpr *findAncestorSubstNonTypeTemplateParm(clang::ASTContext &context,
                                                                                 const clang::Stmt *node) {
  return findAncestorThrough<clang::SubstNonTypeTemplateParmExpr, clang::ImplicitCastExpr>(context, node);
}

namespace {

/// Whether the chain of member accesses below `member` ends at `this` or at a parameter.
bool isMemberOfThisOrParameter(const clang::MemberExpr *member) {
  const clang::Expr *base = member->getBase()->IgnoreParenCasts();
  // Walks `arg.inner.ptr` down to `arg`. Only member accesses are followed, so a subscript or call
  // in the chain gives false.
  while (const auto *inner = llvm::dyn_cast<clang::MemberExpr>(base))
    base = inner->getBase()->IgnoreParenCasts();
  if (llvm::isa<clang::CXXThisExpr>(base))
    return true;
  const auto *ref = llvm::dyn_cast<clang::DeclRefExpr>(base);
  return ref && llvm::isa<clang::ParmVarDecl>(ref->getDecl());
}

} // namespace

// True when `expr` leads to a variable without local storage, which includes static locals.
// `found` may be null if only the answer matters, but the pointer-field case at the end then does
// not apply.
bool findReferencedVariable(const clang::Expr *expr, const clang::ValueDecl **found) {
  if (!expr)
    return false;
  const clang::Expr *e = expr->IgnoreParenCasts();
  auto store = [&](const clang::ValueDecl *d) {
    if (found)
      *found = d;
    return true;
  };
  if (const auto *ref = llvm::dyn_cast<clang::DeclRefExpr>(e)) {
    const auto *variable = llvm::dyn_cast<clang::VarDecl>(ref->getDecl());
    return variable && !variable->hasLocalStorage() && store(variable);
  }
  const auto *member = llvm::dyn_cast<clang::MemberExpr>(e);
  if (member) {
    // A static member is the answer itself, whatever object it is reached through, so this comes
    // before the descent into the base.
    if (const auto *variable = llvm::dyn_cast<clang::VarDecl>(member->getMemberDecl()))
      if (variable->isStaticDataMember())
        return store(variable);
    // The outermost object wins: for a global `config`, `config.limits[2].name` descends through
    // member and subscript and stores `config`.
    if (llvm::isa<clang::FieldDecl>(member->getMemberDecl()) && findReferencedVariable(member->getBase(), found))
      return true;
  } else if (const auto *subscript = llvm::dyn_cast<clang::ArraySubscriptExpr>(e)) {
    if (findReferencedVariable(subscript->getBase(), found))
      return true;
  } else if (const auto *unary = llvm::dyn_cast<clang::UnaryOperator>(e)) {
    if (unary->getOpcode() == clang::UO_Deref && findReferencedPointerTarget(unary->getSubExpr(), found))
      return true;
  } else if (const auto *binary = llvm::dyn_cast<clang::BinaryOperator>(e)) {
    if (binary->isPtrMemOp() && findReferencedVariable(binary->getLHS(), found))
      return true;
  }
  // Reached only after the base gave nothing. In `this->node->next` the recursion has already
  // stored the pointer field `node`; in `this->pair.first`, with `pair` a plain struct, the base
  // fails and `first` is stored.
  if (found && member && e->getType().getCanonicalType()->isPointerType() &&
      llvm::isa<clang::FieldDecl>(member->getMemberDecl()) && isMemberOfThisOrParameter(member))
    return store(member->getMemberDecl());
  return false;
}

bool findReferencedPointerTarget(const clang::Expr *expr, const clang::ValueDecl **found) {
  if (!expr)
    return false;
  const clang::Expr *q = expr->IgnoreParenCasts();
  // `*found` may already be written when the type test fails, so its value counts only on a true
  // result.
  if (findReferencedVariable(q, found) && q->getType().getCanonicalType()->isPointerType())
    return true;
  // Handles `*(table + 2)`: the left operand is an array decaying to a pointer, and the array
  // beneath the decay is looked up. An array on the right is not considered.
  if (const auto *binary = llvm::dyn_cast<clang::BinaryOperator>(q))
    if (const auto *decay = llvm::dyn_cast<clang::ImplicitCastExpr>(binary->getLHS()))
      if (decay->getCastKind() == clang::CK_ArrayToPointerDecay)
        return findReferencedVariable(decay->getSubExpr()->IgnoreParenCasts(), found);
  return false;
}

// Answers whether `a` goes before `b`. `APInt` compares only equal widths, so the wider value is
// cut to the narrower one's width first.
bool compareConstantValues(const DesignatorKey &a, const DesignatorKey &b) {
  // With neither flag set, the code would fall through to the case meant for `b` alone being
  // stored.
  TRVX_CHECK(a.stored || b.stored);
  const unsigned wa = a.value.getBitWidth(), wb = b.value.getBitWidth();
  if (a.stored && b.stored) {
    if (wa < wb)
      return b.depth > a.depth || a.value.ult(b.value.trunc(wa));
    // With `a` 32 bits wide holding 0x103 and `b` 8 bits wide holding 5, `a` is cut to 3 and goes
    // first. If `a` is deeper, differing widths give false instead.
    if (a.depth <= b.depth)
      return a.value.trunc(wb).ult(b.value);
    return wa == wb && a.value.ult(b.value);
  }
  // This case and the one after it mirror each other, so swapping the arguments keeps the order
  // consistent: the narrower key goes first, except that depth and value decide at equal width or
  // where the cases below say so.
  if (a.stored) {
    if (wb < wa)
      return false;
    if (b.depth > a.depth)
      return wa < wb;
    return a.value.ult(b.value.trunc(wa));
  }
  if (wa < wb)
    return true;
  if (a.depth > b.depth)
    return false;
  return a.value.trunc(wb).ult(b.value);
}

// The result is inverted: false means a match was stored in `found`, true means keep looking, as a
// walk over bases expects. A null base or missing destructor leaves `found` untouched, as does a
// destructor that is virtual only by inheritance.
bool findVirtualDestructorBase(const clang::CXXRecordDecl *&found, const clang::CXXRecordDecl *base) {
  const clang::CXXDestructorDecl *destructor = base ? base->getDestructor() : nullptr;
  if (!destructor || !destructor->isVirtualAsWritten())
    return true;
  found = base;
  return false;
}

} // namespace tarvex
