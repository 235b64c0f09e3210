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

StaticWrites gatherStaticWrites(const clang::Stmt *body,
                                llvm::function_ref<LoopChanges *(const clang::Stmt *)> loopsToFill) {
  StaticWrites out;
  llvm::SmallVector<const clang::Stmt *, 64> stack{body};
  // The changes of the loops in the body, gathered on the way (see `NestedLoops`): the scan
  // meets a loop's nodes as a scan of the loop alone does.
  LoopChanges inLoops;
  NestedLoops loops(inLoops, loopsToFill);
  llvm::SmallPtrSet<const clang::VarDecl *, 8> written;
  // Static locals the body uses other than by reading, assigning or stepping them by
  // name: what a call or a write through a pointer may reach.
  llvm::SmallPtrSet<const clang::VarDecl *, 8> referred;
  uint64_t size = 0;
  // A child of a node that reads it (`plain`: a read, or the target of an assignment or
  // step, which is `target`). In line at each of its calls, as it was before it had a loop.
  auto visitChild = [&](const clang::Stmt *child, bool plain,
                        const clang::Expr *target) __attribute__((always_inline)) {
    // A node of one child that writes nothing is counted here and its child visited in its
    // place rather than pushed: the stack holds the child where the node's own visit would
    // have pushed it, so the writes are met in the same order.
    for (; child; ++size) {
      switch (child->getStmtClass()) {
      case clang::Stmt::ImplicitCastExprClass: {
        const auto *read = llvm::cast<clang::ImplicitCastExpr>(child);
        plain = read->getCastKind() == clang::CK_LValueToRValue, target = nullptr;
        child = read->getSubExpr();
        continue;
      }
      case clang::Stmt::ParenExprClass:
        child = llvm::cast<clang::ParenExpr>(child)->getSubExpr(), plain = false, target = nullptr;
        continue;
      case clang::Stmt::MemberExprClass:
        child = llvm::cast<clang::MemberExpr>(child)->getBase(), plain = false, target = nullptr;
        continue;
      case clang::Stmt::CStyleCastExprClass:
        child = llvm::cast<clang::CStyleCastExpr>(child)->getSubExpr(), plain = false, target = nullptr;
        continue;
      case clang::Stmt::UnaryOperatorClass:
        // An increment or decrement writes its operand, and a loop's changes count an
        // address taken: met where it is popped.
        if (const auto *u = llvm::cast<clang::UnaryOperator>(child);
            !u->isIncrementDecrementOp() && u->getOpcode() != clang::UO_AddrOf) {
          child = u->getSubExpr(), plain = false, target = nullptr;
          continue;
        }
        stack.push_back(child);
        return;
      case clang::Stmt::DeclRefExprClass:
        ++size;
        if (!plain || (target && target != child))
          if (const auto *local = llvm::dyn_cast<clang::VarDecl>(llvm::cast<clang::DeclRefExpr>(child)->getDecl());
              local && local->isStaticLocal())
            referred.insert(local);
        return;
      // A node without children writes nothing: it is counted here rather than visited,
      // which leaves the order in which the writes are met as it is.
#define TRVX_CHILDLESS_NODE(Node) case clang::Stmt::Node##Class:
#include "vt/walk/ChildlessNodes.def"
        ++size;
        return;
      default:
        stack.push_back(child);
        return;
      }
    }
  };
  while (!stack.empty()) {
    const clang::Stmt *s = stack.pop_back_val();
    // A null body, or the mark under a loop's children: the loop is done.
    if (!s) {
      if (loops.inside())
        loops.leave();
      continue;
    }
    ++size;
    // The children of the commonest nodes read directly, in the order `children()` gives.
    const clang::Expr *target = nullptr;
    switch (s->getStmtClass()) {
    case clang::Stmt::ImplicitCastExprClass: {
      const auto *read = llvm::cast<clang::ImplicitCastExpr>(s);
      visitChild(read->getSubExpr(), read->getCastKind() == clang::CK_LValueToRValue, nullptr);
      continue;
    }
    case clang::Stmt::BinaryOperatorClass:
    case clang::Stmt::CompoundAssignOperatorClass: {
      const auto *b = llvm::cast<clang::BinaryOperator>(s);
      if (b->isAssignmentOp()) {
        target = b->getLHS();
        if (loops.inside())
          inLoops.targets.push_back(target);
      }
      visitChild(b->getLHS(), target, target);
      visitChild(b->getRHS(), target, target);
      break;
    }
    case clang::Stmt::UnaryOperatorClass: {
      const auto *u = llvm::cast<clang::UnaryOperator>(s);
      if (u->isIncrementDecrementOp())
        target = u->getSubExpr();
      if (loops.inside() && (target || u->getOpcode() == clang::UO_AddrOf))
        inLoops.targets.push_back(u->getSubExpr());
      visitChild(u->getSubExpr(), target, target);
      break;
    }
    case clang::Stmt::ParenExprClass:
      visitChild(llvm::cast<clang::ParenExpr>(s)->getSubExpr(), false, nullptr);
      continue;
    // More common nodes whose children are read without the general search, in the same
    // order.
    case clang::Stmt::CompoundStmtClass:
      for (const clang::Stmt *child : llvm::cast<clang::CompoundStmt>(s)->body())
        visitChild(child, false, nullptr);
      continue;
    case clang::Stmt::MemberExprClass:
      visitChild(llvm::cast<clang::MemberExpr>(s)->getBase(), false, nullptr);
      continue;
    case clang::Stmt::ArraySubscriptExprClass: {
      const auto *a = llvm::cast<clang::ArraySubscriptExpr>(s);
      visitChild(a->getLHS(), false, nullptr);
      visitChild(a->getRHS(), false, nullptr);
      continue;
    }
    case clang::Stmt::CStyleCastExprClass:
      visitChild(llvm::cast<clang::CStyleCastExpr>(s)->getSubExpr(), false, nullptr);
      continue;
    case clang::Stmt::ReturnStmtClass:
      visitChild(llvm::cast<clang::ReturnStmt>(s)->getRetValue(), false, nullptr);
      continue;
    case clang::Stmt::WhileStmtClass:
    case clang::Stmt::DoStmtClass:
    case clang::Stmt::ForStmtClass:
    case clang::Stmt::CXXForRangeStmtClass:
      if (loops.enter(s))
        stack.push_back(nullptr);
      for (const clang::Stmt *child : s->children())
        visitChild(child, false, nullptr);
      continue;
    case clang::Stmt::CallExprClass: {
      // The callee, then the arguments.
      if (loops.inside())
        loops.noteNode(s);
      const auto *call = llvm::cast<clang::CallExpr>(s);
      visitChild(call->getCallee(), false, nullptr);
      for (const clang::Expr *arg : call->arguments())
        visitChild(arg, false, nullptr);
      continue;
    }
    case clang::Stmt::IfStmtClass:
      // A loop notes nothing of an if itself. (`if consteval` has no condition to read.)
      if (const auto *i = llvm::cast<clang::IfStmt>(s); !i->isConsteval()) {
        const clang::Stmt *parts[] = {i->getInit(), i->getConditionVariableDeclStmt(), i->getCond(),
                                      i->getThen(), i->getElse()};
        for (const clang::Stmt *child : parts)
          visitChild(child, false, nullptr);
        continue;
      }
      [[fallthrough]];
    default:
      if (loops.inside())
        loops.noteNode(s);
      for (const clang::Stmt *child : s->children())
        visitChild(child, false, nullptr);
      continue;
    }
    if (!target)
      continue;
    const auto *ref = llvm::dyn_cast<clang::DeclRefExpr>(target->IgnoreParens());
    const auto *v = ref ? llvm::dyn_cast<clang::VarDecl>(ref->getDecl()) : nullptr;
    if (v && v->hasGlobalStorage() && v->getTLSKind() == clang::VarDecl::TLS_None &&
        walkTracksType(v->getType()) && !v->getType().isConstQualified() &&
        !v->getType()->isDependentType() && written.insert(v).second)
      out.writes.push_back({v, false});
  }
  out.size = size;
  for (StaticWrites::Write &w : out.writes)
    w.referred = w.var->isStaticLocal() && referred.contains(w.var);
  return out;
}

const StaticWrites &staticWritesOf(const clang::Stmt *body, unsigned generation) {
  static thread_local UnitCache<llvm::DenseMap<const clang::Stmt *, std::unique_ptr<StaticWrites>>>
      kept;
  auto [it, inserted] = kept.forGeneration(generation).try_emplace(body);
  if (inserted)
    it->second = std::make_unique<StaticWrites>(gatherStaticWrites(
        body, [generation](const clang::Stmt *loop) { return unfilledLoopChanges(loop, generation); }));
  return *it->second;
}

} // namespace tarvex::vt::walk
