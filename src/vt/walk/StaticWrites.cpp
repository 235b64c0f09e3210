#include "vt/walk/StaticWrites.h"
#include "vt/walk/UnitCache.h"

#include <clang/AST/Decl.h>
#include <clang/AST/Expr.h>
#include <llvm/ADT/DenseMap.h>
#include <llvm/ADT/SmallPtrSet.h>
#include <llvm/ADT/SmallVector.h>

#include <memory>

namespace tarvex::vt::walk {

bool walkTracksType(clang::QualType t) {
  return !t.isNull() && t->isScalarType() && !t.isVolatileQualified() &&
         !t->isReferenceType();
}

StaticWrites gatherStaticWrites(const clang::Stmt *body) {
  StaticWrites out;
  llvm::SmallVector<const clang::Stmt *, 64> stack{body};
  llvm::SmallPtrSet<const clang::VarDecl *, 8> written;
  // Static locals the body uses other than by reading, assigning or stepping them by
  // name: what a call or a write through a pointer may reach.
  llvm::SmallPtrSet<const clang::VarDecl *, 8> referred;
  while (!stack.empty()) {
    const clang::Stmt *s = stack.pop_back_val();
    if (!s)
      continue;
    ++out.size;
    const clang::Expr *target = nullptr;
    if (const auto *b = llvm::dyn_cast<clang::BinaryOperator>(s); b && b->isAssignmentOp())
      target = b->getLHS();
    else if (const auto *u = llvm::dyn_cast<clang::UnaryOperator>(s);
             u && u->isIncrementDecrementOp())
      target = u->getSubExpr();
    const auto *read = llvm::dyn_cast<clang::ImplicitCastExpr>(s);
    bool plain = target || (read && read->getCastKind() == clang::CK_LValueToRValue);
    auto visitChild = [&](const clang::Stmt *child) {
      if (!child)
        return;
      if (const auto *use = llvm::dyn_cast<clang::DeclRefExpr>(child))
        if (const auto *local = llvm::dyn_cast<clang::VarDecl>(use->getDecl());
            local && local->isStaticLocal() && (!plain || (target && target != use && !read)))
          referred.insert(local);
      // A node without children writes nothing: it is counted here rather than visited,
      // which leaves the order in which the writes are met as it is.
      if (llvm::isa<clang::DeclRefExpr, clang::IntegerLiteral, clang::CharacterLiteral,
                    clang::FloatingLiteral, clang::StringLiteral, clang::NullStmt,
                    clang::BreakStmt, clang::ContinueStmt, clang::GotoStmt>(child))
        ++out.size;
      else
        stack.push_back(child);
    };
    // The children of the commonest nodes read directly, in the order `children()` gives.
    if (read)
      visitChild(read->getSubExpr());
    else if (const auto *b = llvm::dyn_cast<clang::BinaryOperator>(s))
      visitChild(b->getLHS()), visitChild(b->getRHS());
    else if (const auto *u = llvm::dyn_cast<clang::UnaryOperator>(s))
      visitChild(u->getSubExpr());
    else if (const auto *p = llvm::dyn_cast<clang::ParenExpr>(s))
      visitChild(p->getSubExpr());
    else
      for (const clang::Stmt *child : s->children())
        visitChild(child);
    const auto *ref = target ? llvm::dyn_cast<clang::DeclRefExpr>(target->IgnoreParens()) : nullptr;
    const auto *v = ref ? llvm::dyn_cast<clang::VarDecl>(ref->getDecl()) : nullptr;
    if (v && v->hasGlobalStorage() && v->getTLSKind() == clang::VarDecl::TLS_None &&
        walkTracksType(v->getType()) && !v->getType().isConstQualified() &&
        !v->getType()->isDependentType() && written.insert(v).second)
      out.writes.push_back({v, false});
  }
  for (StaticWrites::Write &w : out.writes)
    w.referred = w.var->isStaticLocal() && referred.contains(w.var);
  return out;
}

const StaticWrites &staticWritesOf(const clang::Stmt *body, unsigned generation) {
  static thread_local UnitCache<llvm::DenseMap<const clang::Stmt *, std::unique_ptr<StaticWrites>>>
      kept;
  auto [it, inserted] = kept.forGeneration(generation).try_emplace(body);
  if (inserted)
    it->second = std::make_unique<StaticWrites>(gatherStaticWrites(body));
  return *it->second;
}

} // namespace tarvex::vt::walk
