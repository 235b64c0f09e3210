// Try-lock results before they are tested: a result changed (2512) or computed with (2513)
// no longer tells whether the lock was obtained.
#include "ast/ExpressionServices.h"
#include "ast/LintASTAnalyzer.h"
#include "diag/catalogue/Catalogue.h"
#include "semantics/FunctionSemantics.h"
#include "ta/UnitImp.h"
#include "ta/WalkThreads.h"

#include "clang/AST/ASTContext.h"
#include "clang/AST/Expr.h"
#include "clang/AST/ExprCXX.h"

namespace tarvex::ta {

// Notes the call under the casts and parentheses of the initializer as the key to this variable,
// whether or not it is a try-lock. An initializer that is no call leaves the map alone.
void FunctionThreads::initializing(const clang::VarDecl *variable) {
  const clang::Expr *init = variable->getInit();
  if (!init)
    return;
  if (const auto *call = llvm::dyn_cast<clang::CallExpr>(ignoreParenImpCasts(init->IgnoreImplicit())))
    assignedCalls_[call] = variable;
}

// Works from the expression alone: a variable is looked up in `tryLockVariables_`, a direct call
// is judged by its callee's semantics. An indirect call has no callee to judge and gives nothing.
std::optional<FunctionThreads::TryLock> FunctionThreads::untestedTryLock(const clang::Expr *e) {
  e = ignoreParenImpCasts(e);
  if (const auto *ref = llvm::dyn_cast<clang::DeclRefExpr>(e)) {
    auto it = tryLockVariables_.find(ref->getDecl());
    // `tested_` is keyed by the call, not the variable, so testing one variable also settles any
    // other that holds the same call's result.
    if (it == tryLockVariables_.end() || it->second.blocking || tested_.contains(it->second.call))
      return std::nullopt;
    return it->second;
  }
  const auto *call = llvm::dyn_cast<clang::CallExpr>(e);
  const clang::FunctionDecl *callee = call ? call->getDirectCallee() : nullptr;
  if (!callee || isBlockingLock(callee))
    return std::nullopt;
  const FunctionSemantics *s = unit_.getCallSemantics(callee, call->getExprLoc());
  if (!s || (s->threadSemanticKind != ThreadKind_mutex_lock && s->threadSemanticKind != ThreadKind_mutex_lock_shared))
    return std::nullopt;
  std::optional<int64_t> success = tryLockSuccessValue(s->tryLockKind);
  if (!success)
    return std::nullopt;
  // Group 0 is a filler: the checks below read only `call`.
  return TryLock{0, *success, false, call};
}

void FunctionThreads::reportTryLockUse(const clang::Expr *at, unsigned message, const TryLock &result) {
  // Keyed by the expression alone, so its first message wins: with both sides untested, `a += b`
  // gives 2512 and no 2513.
  if (!reportedUses_.insert(at).second)
    return;
  if (unit_.report(at->getExprLoc(), message))
    unit_.report(result.call->getExprLoc(), diag::returned_here);
}

void FunctionThreads::checkTryLockUses(const clang::Stmt *s) {
  if (!s || llvm::isa<clang::LambdaExpr, clang::StmtExpr>(s))
    return;
  if (const auto *b = llvm::dyn_cast<clang::BinaryOperator>(s)) {
    std::optional<TryLock> left = untestedTryLock(b->getLHS()), right = untestedTryLock(b->getRHS());
    clang::BinaryOperatorKind op = b->getOpcode();
    if (b->isAssignmentOp()) {
      // The variable's result is lost unless it is assigned the same result again.
      bool same = left && right && left->call == right->call;
      // Calls are compared by node: `ok = m.try_lock()` reached again while `ok` still holds that
      // call's result is no loss. `left` is a copy, so it outlives the erase.
      if (left && !same) {
        reportTryLockUse(b, diag::try_lock_return_was_modified, *left);
        if (const auto *ref = llvm::dyn_cast<clang::DeclRefExpr>(ignoreParenImpCasts(b->getLHS())))
          tryLockVariables_.erase(ref->getDecl());
      }
      if (right && b->isCompoundAssignmentOp())
        reportTryLockUse(b, diag::try_lock_return_was_manipulated, *right);
    } else if (op == clang::BO_EQ || op == clang::BO_NE) {
      // A comparison with a constant tests the result; with anything else it computes.
      clang::ASTContext &ast = *analyzer_.astContext;
      // A value-dependent operand has no value to evaluate yet and counts as not constant.
      auto constant = [&](const clang::Expr *e) {
        return !e->isValueDependent() && e->isIntegerConstantExpr(ast);
      };
      if (left && !constant(b->getRHS()))
        reportTryLockUse(b, diag::try_lock_return_was_manipulated, *left);
      else if (right && !constant(b->getLHS()))
        reportTryLockUse(b, diag::try_lock_return_was_manipulated, *right);
    } else if (op != clang::BO_LAnd && op != clang::BO_LOr && op != clang::BO_Comma) {
      // Relational operators land here too: `ok < 1` is reported where `ok == 0` is not. One
      // message covers both operands, the left one first.
      if (left || right)
        reportTryLockUse(b, diag::try_lock_return_was_manipulated, left ? *left : *right);
    }
  } else if (const auto *u = llvm::dyn_cast<clang::UnaryOperator>(s)) {
    if (std::optional<TryLock> operand = untestedTryLock(u->getSubExpr())) {
      if (u->isIncrementDecrementOp())
        reportTryLockUse(u, diag::try_lock_return_was_modified, *operand);
      else if (u->getOpcode() == clang::UO_Plus || u->getOpcode() == clang::UO_Minus ||
               u->getOpcode() == clang::UO_Not || u->getOpcode() == clang::UO_AddrOf)
        reportTryLockUse(u, diag::try_lock_return_was_manipulated, *operand);
    }
  }
  // Children come after their parent, so in `ok = ok + 1` the assignment reports 2512 and erases
  // `ok`, and the addition then finds nothing to report. Null children are caught on entry.
  for (const clang::Stmt *child : s->children())
    checkTryLockUses(child);
}

} // namespace tarvex::ta
