// Loops: while, do, for and range-based for statements and their conditions.
#include "vt/walk/FunctionWalk.h"

namespace tarvex::vt::walk {

bool FunctionWalk::mayRevive(const clang::Stmt *s) {
  return llvm::isa<clang::CompoundStmt, clang::IfStmt, clang::WhileStmt, clang::DoStmt,
                   clang::ForStmt, clang::SwitchStmt, clang::SwitchCase, clang::LabelStmt,
                   clang::AttributedStmt, clang::CXXForRangeStmt, clang::CXXTryStmt>(s);
}

void FunctionWalk::addUnknownCell(const clang::VarDecl *v) {
  noteLocal(v);
  int id = addCell(v);
  if (id >= 0)
    forget(id);
}

void FunctionWalk::walkRangeFor(const clang::CXXForRangeStmt *f) {
  if (f->getInit())
    walkStmt(f->getInit());
  if (f->getRangeInit())
    walkFullExpr(f->getRangeInit());
  if (abandoned_)
    return;
  bool wasDead = state_.dead;
  forgetChangedIn(f);
  if (wasDead)
    forgetAll();
  State skipped = state_;
  skipped.dead = wasDead;
  jumpTargets_.push_back(JumpTarget{f});
  ++branchDepth;
  state_.dead = wasDead;
  if (const clang::VarDecl *v = f->getLoopVariable())
    addUnknownCell(v);
  walkStmt(f->getBody());
  --branchDepth;
  if (abandoned_)
    return;
  mergeInto(state_, std::move(jumpTargets_.back().continues));
  mergeInto(skipped, std::move(state_));
  state_ = std::move(skipped);
  finishLoop(f);
}

void FunctionWalk::finishLoop(const clang::Stmt *loop) {
  mergeInto(state_, std::move(jumpTargets_.back().breaks));
  jumpTargets_.pop_back();
  for (Cell &c : state_.cells)
    c.pendingAssignment = nullptr;
  if (!state_.dead)
    forgetChangedIn(loop);
}

const FunctionWalk::LoopChanges &FunctionWalk::loopChanges(const clang::Stmt *loop) {
  auto [it, inserted] = loopChanges_.try_emplace(loop);
  if (!inserted)
    return *it->second;
  it->second = std::make_unique<LoopChanges>();
  LoopChanges &changes = *it->second;
  llvm::SmallVector<const clang::Stmt *, 64> stack{loop};
  while (!stack.empty()) {
    const clang::Stmt *s = stack.pop_back_val();
    if (!s)
      continue;
    if (const auto *b = llvm::dyn_cast<clang::BinaryOperator>(s)) {
      if (b->isAssignmentOp())
        changes.targets.push_back(b->getLHS());
    } else if (const auto *u = llvm::dyn_cast<clang::UnaryOperator>(s)) {
      if (u->isIncrementDecrementOp() || u->getOpcode() == clang::UO_AddrOf)
        changes.targets.push_back(u->getSubExpr());
    } else if (llvm::isa<clang::CallExpr, clang::CXXConstructExpr, clang::LabelStmt,
                         clang::GCCAsmStmt, clang::MSAsmStmt>(s)) {
      changes.calls = true;
      // A variable passed by reference may be changed by the call.
      for (const clang::Stmt *child : s->children())
        if (const auto *arg = llvm::dyn_cast_or_null<clang::Expr>(child))
          changes.bound.push_back(arg);
    } else if (const auto *ds = llvm::dyn_cast<clang::DeclStmt>(s)) {
      for (const clang::Decl *d : ds->decls())
        if (const auto *v = llvm::dyn_cast<clang::VarDecl>(d);
            v && v->getType()->isReferenceType() && v->getInit())
          changes.bound.push_back(v->getInit());
    } else if (const auto *lambda = llvm::dyn_cast<clang::LambdaExpr>(s)) {
      for (const clang::LambdaCapture &capture : lambda->captures())
        if (capture.capturesVariable() && capture.getCaptureKind() == clang::LCK_ByRef)
          if (const auto *v = llvm::dyn_cast<clang::VarDecl>(capture.getCapturedVar()))
            changes.captured.push_back(v);
    }
    for (const clang::Stmt *child : s->children())
      stack.push_back(child);
  }
  return changes;
}

void FunctionWalk::forgetChangedIn(const clang::Stmt *loop) {
  const LoopChanges &changes = loopChanges(loop);
  bool escapedChange = changes.calls;
  for (const clang::Expr *e : changes.targets) {
    int id = cellIndex(e->IgnoreParenImpCasts());
    if (id >= 0)
      forget(id);
    else
      escapedChange = true;
    forgetMembers(e);
  }
  for (const clang::Expr *arg : changes.bound)
    forgetBoundByReference(arg);
  for (const clang::VarDecl *v : changes.captured)
    if (auto it = cellOf_.find(v); it != cellOf_.end() && it->second < int(state_.cells.size()))
      forget(it->second);
  if (escapedChange)
    forgetEscaped();
}

void FunctionWalk::forgetBoundByReference(const clang::Expr *e) {
  if (!e->isGLValue())
    return;
  int id = cellIndex(e);
  if (id >= 0)
    forget(id);
  forgetMembers(e);
}

void FunctionWalk::forgetMembers(const clang::Expr *e) {
  if (const void *key = objectKey(e->IgnoreParenImpCasts()))
    forgetCellsOf(key);
}

void FunctionWalk::walkLoop(const clang::Stmt *loop, const clang::Stmt *init, const clang::Stmt *condVar,
              const clang::Expr *cond, const clang::Stmt *body, const clang::Expr *inc,
              bool bodyFirst, const char *keyword) {
  if (init)
    walkStmt(init);
  if (abandoned_ || state_.dead) {
    if (!state_.dead)
      return;
    // A dead loop may still hold labels.
  }
  // On entry: a condition that is false before the first iteration, or a for condition
  // written as a constant that is true (a for statement without condition is not).
  if (!bodyFirst && cond && !state_.dead && !condVar && !cond->containsErrors() &&
      conditionsReported()) {
    State probe = state_;
    std::swap(probe, state_);
    State onFalse = deadState();
    reportingOff_++;
    TriState known = splitCondition(cond, onFalse);
    reportingOff_--;
    std::swap(probe, state_);
    if (known == TriState::No) {
      reportKnownCondition(cond, loop->getBeginLoc(), keyword, "false");
      reportHistory(conditionHistory_);
      report(loop->getBeginLoc(), loop, diag::vt_loop_not_entered);
    } else if (known == TriState::Yes && llvm::isa<clang::ForStmt>(loop) &&
               cond->isIntegerConstantExpr(ast_)) {
      reportKnownCondition(cond, loop->getBeginLoc(), keyword, "true");
    }
  }
  forgetChangedIn(loop);
  if (state_.dead)
    forgetAll(); // walked only for labels inside; any path arriving there is unknown
  bool wasDead = state_.dead;
  jumpTargets_.push_back(JumpTarget{loop});
  State onFalse = deadState();
  if (!bodyFirst) {
    if (condVar)
      walkStmt(condVar);
    if (cond) {
      checkLoopComparison(cond);
      splitCondition(cond, onFalse);
    }
  }
  if (wasDead)
    state_.dead = true;
  ++branchDepth;
  walkStmt(body);
  if (abandoned_)
    return void(--branchDepth);
  mergeInto(state_, std::move(jumpTargets_.back().continues));
  if (inc)
    walkFullExpr(inc);
  --branchDepth;
  if (bodyFirst && cond)
    splitCondition(cond, onFalse);
  if (!cond)
    onFalse = deadState();
  state_ = std::move(onFalse);
  finishLoop(loop);
}

void FunctionWalk::checkLoopComparison(const clang::Expr *cond) {
  if (state_.dead || !generalWalk())
    return;
  const auto *b = llvm::dyn_cast<clang::BinaryOperator>(cond->IgnoreParens());
  if (!b || !b->isRelationalOp())
    return;
  const clang::Expr *var = b->getLHS()->IgnoreParenImpCasts();
  const clang::Expr *bound = b->getRHS();
  int id = cellIndex(var);
  if (id < 0 || !isIntegerLike(var->getType()))
    return;
  const clang::Expr *boundCore = bound->IgnoreParenImpCasts();
  if (boundCore->isIntegerConstantExpr(ast_))
    return;
  int boundId = cellIndex(boundCore);
  if (boundId < 0)
    return;
  const Cell &bc = state_.cells[boundId];
  if (bc.kind != CellKind::Integer || bc.vague || !bc.interval->isSingleValue())
    return;
  clang::QualType vt = var->getType();
  APSIntInterval range(ast_.getIntWidth(vt), vt->isUnsignedIntegerOrEnumerationType());
  APSIntInterval value = *bc.interval;
  APSIntInterval r = range;
  matchIntervalWidths(r, value);
  bool beyond = false;
  switch (b->getOpcode()) {
  case clang::BO_LT:
    beyond = value.min > r.max;
    break;
  case clang::BO_LE:
    beyond = value.min >= r.max;
    break;
  case clang::BO_GT:
    beyond = value.max < r.min;
    break;
  case clang::BO_GE:
    beyond = value.max <= r.min;
    break;
  default:
    break;
  }
  if (beyond)
    report(bound->getExprLoc(), b, diag::vt_loop_condition_out_of_range)
        << boundToString(bc.interval->min, false) << b->getOpcodeStr();
}

} // namespace tarvex::vt::walk
