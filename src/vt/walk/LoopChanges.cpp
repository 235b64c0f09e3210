#include "vt/walk/LoopChanges.h"
#include "vt/walk/UnitCache.h"

#include <clang/AST/Decl.h>
#include <clang/AST/Expr.h>
#include <clang/AST/ExprCXX.h>
#include <clang/AST/StmtCXX.h>
#include <llvm/ADT/DenseMap.h>

#include <memory>

namespace tarvex::vt::walk {

bool NestedLoops::enter(const clang::Stmt *loop) {
  LoopChanges *into = place_(loop);
  if (!into)
    return false;
  open_.push_back({into, lists_.targets.size(), lists_.bound.size(), lists_.captured.size(), calls_});
  return true;
}

void NestedLoops::leave() {
  const Open o = open_.pop_back_val();
  o.into->targets.assign(lists_.targets.begin() + o.targets, lists_.targets.end());
  o.into->bound.assign(lists_.bound.begin() + o.bound, lists_.bound.end());
  o.into->captured.assign(lists_.captured.begin() + o.captured, lists_.captured.end());
  o.into->calls = calls_ > o.calls;
}

void NestedLoops::noteNode(const clang::Stmt *s) {
  if (llvm::isa<clang::CallExpr, clang::CXXConstructExpr, clang::LabelStmt, clang::GCCAsmStmt,
                clang::MSAsmStmt>(s)) {
    ++calls_;
    // A variable passed by reference may be changed by the call.
    for (const clang::Stmt *child : s->children())
      if (const auto *arg = llvm::dyn_cast_or_null<clang::Expr>(child))
        lists_.bound.push_back(arg);
  } else if (const auto *ds = llvm::dyn_cast<clang::DeclStmt>(s)) {
    for (const clang::Decl *d : ds->decls())
      if (const auto *v = llvm::dyn_cast<clang::VarDecl>(d);
          v && v->getType()->isReferenceType() && v->getInit())
        lists_.bound.push_back(v->getInit());
  } else if (const auto *lambda = llvm::dyn_cast<clang::LambdaExpr>(s)) {
    for (const clang::LambdaCapture &capture : lambda->captures())
      if (capture.capturesVariable() && capture.getCaptureKind() == clang::LCK_ByRef)
        if (const auto *v = llvm::dyn_cast<clang::VarDecl>(capture.getCapturedVar()))
          lists_.captured.push_back(v);
  }
}

void gatherLoopChanges(const clang::Stmt *loop, LoopChanges &out,
                       llvm::function_ref<LoopChanges *(const clang::Stmt *)> nested) {
  llvm::SmallVector<const clang::Stmt *, 64> stack;
  NestedLoops loops(out, nested);
  // A node to look at later. One of a single child that changes nothing (a cast,
  // parentheses, a member access, a unary operator other than ++, -- and &) is passed
  // through, its child placed where its own visit would have pushed it; a node without
  // children that changes nothing is left out. Neither changes the order of the others.
  auto place = [&stack](const clang::Stmt *child) __attribute__((always_inline)) {
    while (child) {
      switch (child->getStmtClass()) {
      case clang::Stmt::ImplicitCastExprClass:
      case clang::Stmt::CStyleCastExprClass:
        child = llvm::cast<clang::CastExpr>(child)->getSubExpr();
        continue;
      case clang::Stmt::ParenExprClass:
        child = llvm::cast<clang::ParenExpr>(child)->getSubExpr();
        continue;
      case clang::Stmt::MemberExprClass:
        child = llvm::cast<clang::MemberExpr>(child)->getBase();
        continue;
      case clang::Stmt::UnaryOperatorClass:
        if (const auto *u = llvm::cast<clang::UnaryOperator>(child);
            !u->isIncrementDecrementOp() && u->getOpcode() != clang::UO_AddrOf) {
          child = u->getSubExpr();
          continue;
        }
        stack.push_back(child);
        return;
      case clang::Stmt::DeclRefExprClass:
#define TRVX_CHILDLESS_NODE(Node) case clang::Stmt::Node##Class:
#include "vt/walk/ChildlessNodes.def"
        return;
      default:
        stack.push_back(child);
        return;
      }
    }
  };
  stack.push_back(loop);
  while (!stack.empty()) {
    const clang::Stmt *s = stack.pop_back_val();
    // The mark under a nested loop's children: the loop is done.
    if (!s) {
      loops.leave();
      continue;
    }
    // The commonest nodes, with their children read directly in the order `children()`
    // gives.
    switch (s->getStmtClass()) {
    case clang::Stmt::BinaryOperatorClass:
    case clang::Stmt::CompoundAssignOperatorClass: {
      const auto *b = llvm::cast<clang::BinaryOperator>(s);
      if (b->isAssignmentOp())
        out.targets.push_back(b->getLHS());
      place(b->getLHS());
      place(b->getRHS());
      continue;
    }
    case clang::Stmt::UnaryOperatorClass: {
      const auto *u = llvm::cast<clang::UnaryOperator>(s);
      if (u->isIncrementDecrementOp() || u->getOpcode() == clang::UO_AddrOf)
        out.targets.push_back(u->getSubExpr());
      place(u->getSubExpr());
      continue;
    }
    case clang::Stmt::CompoundStmtClass:
      for (const clang::Stmt *child : llvm::cast<clang::CompoundStmt>(s)->body())
        place(child);
      continue;
    case clang::Stmt::ArraySubscriptExprClass: {
      const auto *a = llvm::cast<clang::ArraySubscriptExpr>(s);
      place(a->getLHS());
      place(a->getRHS());
      continue;
    }
    case clang::Stmt::ReturnStmtClass:
      place(llvm::cast<clang::ReturnStmt>(s)->getRetValue());
      continue;
    case clang::Stmt::WhileStmtClass:
    case clang::Stmt::DoStmtClass:
    case clang::Stmt::ForStmtClass:
    case clang::Stmt::CXXForRangeStmtClass:
      if (s != loop && loops.enter(s))
        stack.push_back(nullptr);
      break;
    default:
      loops.noteNode(s);
      break;
    }
    for (const clang::Stmt *child : s->children())
      place(child);
  }
  out.calls = loops.calls() > 0;
}

namespace {

// Read from the syntax tree alone: kept for the unit, so that the walks of the functions
// that call a body with loops gather them once.
using KeptLoops = llvm::DenseMap<const clang::Stmt *, std::unique_ptr<LoopChanges>>;

KeptLoops &keptLoops(unsigned generation) {
  static thread_local UnitCache<KeptLoops> kept;
  return kept.forGeneration(generation);
}

} // namespace

LoopChanges *unfilledLoopChanges(const clang::Stmt *loop, unsigned generation) {
  auto [it, inserted] = keptLoops(generation).try_emplace(loop);
  if (!inserted)
    return nullptr;
  it->second = std::make_unique<LoopChanges>();
  return it->second.get();
}

const LoopChanges &loopChangesOf(const clang::Stmt *loop, unsigned generation) {
  KeptLoops &loops = keptLoops(generation);
  auto [it, inserted] = loops.try_emplace(loop);
  if (!inserted)
    return *it->second;
  it->second = std::make_unique<LoopChanges>();
  LoopChanges &changes = *it->second;
  gatherLoopChanges(loop, changes, [generation](const clang::Stmt *inner) {
    return unfilledLoopChanges(inner, generation);
  });
  return changes;
}

} // namespace tarvex::vt::walk
