#include "vt/walk/LoopChanges.h"

#include <clang/AST/Decl.h>
#include <clang/AST/Expr.h>
#include <clang/AST/ExprCXX.h>
#include <clang/AST/StmtCXX.h>

namespace tarvex::vt::walk {

void gatherLoopChanges(const clang::Stmt *loop, LoopChanges &out,
                       llvm::function_ref<LoopChanges *(const clang::Stmt *)> nested) {
  llvm::SmallVector<const clang::Stmt *, 64> stack;
  // A nested loop being gathered: its nodes are those met while the stack stays above the
  // height it left, and its changes the ends of the lists that grew meanwhile.
  struct Open {
    LoopChanges *into;
    size_t height, targets, bound, captured, calls;
  };
  llvm::SmallVector<Open, 4> open;
  size_t calls = 0;
  auto close = [&] {
    const Open o = open.pop_back_val();
    o.into->targets.assign(out.targets.begin() + o.targets, out.targets.end());
    o.into->bound.assign(out.bound.begin() + o.bound, out.bound.end());
    o.into->captured.assign(out.captured.begin() + o.captured, out.captured.end());
    o.into->calls = calls > o.calls;
  };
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
    while (!open.empty() && stack.size() <= open.back().height)
      close();
    const clang::Stmt *s = stack.pop_back_val();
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
      if (s != loop)
        if (LoopChanges *into = nested(s))
          open.push_back({into, stack.size(), out.targets.size(), out.bound.size(),
                          out.captured.size(), calls});
      break;
    default:
      break;
    }
    if (llvm::isa<clang::CallExpr, clang::CXXConstructExpr, clang::LabelStmt,
                  clang::GCCAsmStmt, clang::MSAsmStmt>(s)) {
      ++calls;
      // A variable passed by reference may be changed by the call.
      for (const clang::Stmt *child : s->children())
        if (const auto *arg = llvm::dyn_cast_or_null<clang::Expr>(child))
          out.bound.push_back(arg);
    } else if (const auto *ds = llvm::dyn_cast<clang::DeclStmt>(s)) {
      for (const clang::Decl *d : ds->decls())
        if (const auto *v = llvm::dyn_cast<clang::VarDecl>(d);
            v && v->getType()->isReferenceType() && v->getInit())
          out.bound.push_back(v->getInit());
    } else if (const auto *lambda = llvm::dyn_cast<clang::LambdaExpr>(s)) {
      for (const clang::LambdaCapture &capture : lambda->captures())
        if (capture.capturesVariable() && capture.getCaptureKind() == clang::LCK_ByRef)
          if (const auto *v = llvm::dyn_cast<clang::VarDecl>(capture.getCapturedVar()))
            out.captured.push_back(v);
    }
    for (const clang::Stmt *child : s->children())
      place(child);
  }
  while (!open.empty())
    close();
  out.calls = calls > 0;
}

} // namespace tarvex::vt::walk
