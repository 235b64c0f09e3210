// The walk under the function metrics: the code of one function definition as written
// (no implicit code, no template instantiations), in source order, each node entered
// before its children and left after them. It keeps its own stack, so deeply nested code
// costs heap, not call stack. `Derived` supplies the hooks:
//   void enterStmt(const clang::Stmt *), void leaveStmt(const clang::Stmt *),
//   bool enterDecl(const clang::Decl *)   (false: the declaration's parts are not walked),
//   static constexpr bool kLambdaBodies   (whether lambda bodies and the member functions
//                                          of local classes are part of the walk).
#pragma once
#include "clang/AST/Decl.h"
#include "clang/AST/DeclCXX.h"
#include "clang/AST/Expr.h"
#include "clang/AST/ExprCXX.h"
#include "clang/AST/StmtCXX.h"
#include "llvm/ADT/SmallVector.h"

#include <vector>

namespace tarvex {

/// The written parts of a function definition before its body: the default arguments of
/// its parameters (as the parameters), its noexcept operand, its trailing requires
/// clause and the written initializers of a constructor; then the body when `body`.
void functionDefinitionParts(const clang::FunctionDecl *f, bool body,
                             llvm::SmallVectorImpl<const clang::Stmt *> &stmts,
                             llvm::SmallVectorImpl<const clang::Decl *> &decls,
                             llvm::SmallVectorImpl<bool> &isDecl);

template <class Derived> class WrittenCodeWalk {
protected:
  struct Item {
    const clang::Stmt *stmt;
    const clang::Decl *decl;
    bool leave;
  };

  /// Walks the written parts of `f`, body included.
  void walkFunction(const clang::FunctionDecl *f) {
    pushFunctionParts(f);
    run();
  }

  void run() {
    while (!stack_.empty()) {
      Item item = stack_.back();
      stack_.pop_back();
      if (item.leave) {
        derived().leaveStmt(item.stmt);
      } else if (item.stmt) {
        derived().enterStmt(item.stmt);
        stack_.push_back({item.stmt, nullptr, true});
        pushChildren(item.stmt);
      } else if (derived().enterDecl(item.decl)) {
        pushDeclParts(item.decl);
      }
    }
  }

private:
  Derived &derived() { return static_cast<Derived &>(*this); }

  /// Pushes what was gathered, last first, so that it is walked in order.
  void flush() {
    size_t s = 0, d = 0;
    llvm::SmallVector<Item, 8> items;
    for (bool isDecl : isDecl_)
      items.push_back(isDecl ? Item{nullptr, decls_[d++], false} : Item{stmts_[s++], nullptr, false});
    for (auto it = items.rbegin(); it != items.rend(); ++it)
      if (it->stmt || it->decl)
        stack_.push_back(*it);
    stmts_.clear();
    decls_.clear();
    isDecl_.clear();
  }
  void stmt(const clang::Stmt *s) {
    stmts_.push_back(s);
    isDecl_.push_back(false);
  }
  void decl(const clang::Decl *d) {
    decls_.push_back(d);
    isDecl_.push_back(true);
  }

  void pushFunctionParts(const clang::FunctionDecl *f) {
    functionDefinitionParts(f, true, stmts_, decls_, isDecl_);
    flush();
  }

  void pushChildren(const clang::Stmt *s) {
    using namespace clang;
    if (const auto *lambda = dyn_cast<LambdaExpr>(s)) {
      for (unsigned i = 0, n = lambda->capture_size(); i != n; ++i) {
        const LambdaCapture *c = lambda->capture_begin() + i;
        if (!c->isExplicit())
          continue;
        if (lambda->isInitCapture(c))
          decl(c->getCapturedVar());
        else
          stmt(lambda->capture_init_begin()[i]);
      }
      const CXXMethodDecl *op = lambda->getCallOperator();
      if (lambda->hasExplicitParameters())
        for (const ParmVarDecl *p : op->parameters())
          decl(p);
      if (const auto *proto = op->getType()->getAs<FunctionProtoType>())
        stmt(proto->getNoexceptExpr());
      stmt(lambda->getTrailingRequiresClause());
      if (Derived::kLambdaBodies)
        stmt(lambda->getBody());
    } else if (const auto *block = dyn_cast<BlockExpr>(s)) {
      stmt(block->getBody());
    } else if (const auto *range = dyn_cast<CXXForRangeStmt>(s)) {
      stmt(range->getInit());
      if (range->getLoopVariable())
        decl(range->getLoopVariable());
      stmt(range->getRangeInit());
      stmt(range->getBody());
    } else if (const auto *list = dyn_cast<InitListExpr>(s)) {
      const InitListExpr *written = list->isSemanticForm() && list->getSyntacticForm() ? list->getSyntacticForm() : list;
      for (const Expr *e : written->inits())
        stmt(e);
    } else if (const auto *pseudo = dyn_cast<PseudoObjectExpr>(s)) {
      stmt(pseudo->getSyntacticForm());
    } else if (const auto *binary = dyn_cast<BinaryConditionalOperator>(s)) {
      stmt(binary->getCommon());
      stmt(binary->getFalseExpr());
    } else if (const auto *coroutine = dyn_cast<CoroutineBodyStmt>(s)) {
      stmt(coroutine->getBody());
    } else if (const auto *coreturn = dyn_cast<CoreturnStmt>(s)) {
      stmt(coreturn->getOperand());
    } else if (const auto *suspend = dyn_cast<CoroutineSuspendExpr>(s)) {
      stmt(suspend->getOperand());
    } else if (const auto *handler = dyn_cast<CXXCatchStmt>(s)) {
      decl(handler->getExceptionDecl());
      stmt(handler->getHandlerBlock());
    } else if (const auto *declStmt = dyn_cast<DeclStmt>(s)) {
      for (const Decl *d : declStmt->decls())
        decl(d);
    } else {
      for (const Stmt *child : s->children())
        stmt(child);
    }
    flush();
  }

  void pushDeclParts(const clang::Decl *d) {
    using namespace clang;
    if (const auto *v = dyn_cast<VarDecl>(d)) {
      const ASTContext &context = v->getASTContext();
      for (const VariableArrayType *vla = context.getAsVariableArrayType(v->getType()); vla;
           vla = context.getAsVariableArrayType(vla->getElementType()))
        stmt(vla->getSizeExpr());
      if (const auto *p = dyn_cast<ParmVarDecl>(v)) {
        if (p->hasDefaultArg() && !p->hasUnparsedDefaultArg() && !p->hasUninstantiatedDefaultArg())
          stmt(p->getDefaultArg());
      } else if (!isRangeLoopVariable(v)) {
        stmt(v->getInit());
      }
    } else if (const auto *record = dyn_cast<RecordDecl>(d)) {
      for (const Decl *member : record->decls())
        if (!member->isImplicit())
          decl(member);
    } else if (const auto *field = dyn_cast<FieldDecl>(d)) {
      stmt(field->getBitWidth());
      if (field->hasInClassInitializer())
        stmt(field->getInClassInitializer());
    } else if (const auto *enumeration = dyn_cast<EnumDecl>(d)) {
      for (const EnumConstantDecl *e : enumeration->enumerators())
        stmt(e->getInitExpr());
    } else if (const auto *assertion = dyn_cast<StaticAssertDecl>(d)) {
      stmt(assertion->getAssertExpr());
    } else if (const auto *f = dyn_cast<FunctionDecl>(d)) {
      // Only the member functions of a local class come here, and only for a walk that
      // counts nested bodies.
      if (Derived::kLambdaBodies && isa<CXXMethodDecl>(f) && f->doesThisDeclarationHaveABody())
        functionDefinitionParts(f, true, stmts_, decls_, isDecl_);
    }
    flush();
  }

  static bool isRangeLoopVariable(const clang::VarDecl *v) { return v->isCXXForRangeDecl(); }

  std::vector<Item> stack_;
  llvm::SmallVector<const clang::Stmt *, 8> stmts_;
  llvm::SmallVector<const clang::Decl *, 8> decls_;
  llvm::SmallVector<bool, 16> isDecl_;
};

} // namespace tarvex
