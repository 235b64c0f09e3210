// Loops: while, do, for and range-based for statements and their conditions.
#include "vt/walk/FunctionWalk.h"

#include "ast/ExpressionServices.h"
#include "ast/StatementServices.h"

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
  if (wasDead) {
    forgetChangedIn(f);
    forgetAll();
  }
  enterLoopBody(changedCells(f));
  State skipped = state_;
  skipped.dead = wasDead;
  std::optional<ta::TaUnitLockState> lockEntry = this->lockEntry();
  jumpTargets_.push_back(JumpTarget{f});
  if (lockEntry)
    jumpTargets_.back().lockScopes = threads_->scopeDepth();
  enterBranch();
  state_.dead = wasDead;
  if (const clang::VarDecl *v = f->getLoopVariable())
    addUnknownCell(v);
  llvm::SmallVector<int, 8> changed = changedCells(f);
  const size_t cellMark = declOf_.size();
  size_t variantMark = loopVariant_.size();
  loopVariant_.insert(loopVariant_.end(), changed.begin(), changed.end());
  walkStmt(f->getBody());
  loopVariant_.resize(variantMark);
  --branchDepth;
  if (abandoned_)
    return;
  if (lockEntry)
    state_.locks.arriveAt(f->getBody()->getEndLoc());
  mergeInto(state_, std::move(jumpTargets_.back().continues));
  if (lockEntry && threadsHere())
    threads_->checkIteration(*lockEntry, state_.locks, f->getBeginLoc());
  if (lockEntry && !state_.dead)
    state_.locks = ta::PathLocks(*lockEntry);
  mergeInto(skipped, std::move(state_));
  state_ = std::move(skipped);
  finishLoop(f, changed, cellMark);
  settleLoopLocks(lockEntry, f);
}

void FunctionWalk::forgetLoopVariants() {
  for (int id : loopVariant_)
    if (id < static_cast<int>(state_.cells.size()))
      forget(id);
}

TriState FunctionWalk::splitBranchCondition(const clang::Expr *cond, State &onFalse) {
  if (loopVariant_.empty() || state_.dead)
    return splitCondition(cond, onFalse);
  State before = state_;
  TriState known = splitCondition(cond, onFalse);
  if (known == TriState::Possibly || abandoned_ || !readsLoopVariant(cond))
    return known;
  // The side this pass cannot take is taken in a later one, with other values.
  uint32_t history = conditionHistory_;
  State decided = std::move(known == TriState::Yes ? state_ : onFalse);
  state_ = std::move(before);
  forgetLoopVariants();
  State otherFalse = deadState();
  reportingOff_++;
  splitCondition(cond, otherFalse);
  reportingOff_--;
  conditionHistory_ = history;
  if (known == TriState::Yes) {
    onFalse = std::move(otherFalse);
    state_ = std::move(decided);
  } else {
    onFalse = std::move(decided);
  }
  return TriState::Possibly;
}

bool FunctionWalk::readsLoopVariant(const clang::Expr *e, size_t firstCell) {
  llvm::SmallVector<const clang::Stmt *, 16> stack{e};
  while (!stack.empty()) {
    const clang::Stmt *s = stack.pop_back_val();
    if (!s)
      continue;
    if (llvm::isa<clang::DeclRefExpr, clang::MemberExpr>(s)) {
      int id = cellIndex(llvm::cast<clang::Expr>(s));
      if (id >= 0 && size_t(id) >= firstCell && llvm::is_contained(loopVariant_, id))
        return true;
    }
    for (const clang::Stmt *child : s->children())
      stack.push_back(child);
  }
  return false;
}

bool FunctionWalk::settleInitialized(const clang::Stmt *init, std::vector<int> &variant) {
  const auto *e = llvm::dyn_cast_or_null<clang::Expr>(init);
  if (!e || loopVariant_.empty() || state_.dead)
    return false;
  // A for statement's init assigns its variables afresh on every pass of the loops around
  // it: with a value no pass changes, the condition sees the same on entry each time.
  llvm::SmallVector<int, 4> settled;
  llvm::SmallVector<const clang::Expr *, 4> parts{e};
  while (!parts.empty()) {
    const auto *b = llvm::dyn_cast<clang::BinaryOperator>(ignoreParenImpCasts(parts.pop_back_val()));
    if (!b)
      continue;
    if (b->getOpcode() == clang::BO_Comma) {
      parts.push_back(b->getLHS());
      parts.push_back(b->getRHS());
    } else if (b->getOpcode() == clang::BO_Assign && !readsLoopVariant(b->getRHS())) {
      if (int id = cellIndex(b->getLHS()); id >= 0 && llvm::is_contained(loopVariant_, id))
        settled.push_back(id);
    }
  }
  if (settled.empty())
    return false;
  variant = loopVariant_;
  llvm::erase_if(loopVariant_, [&](int id) { return llvm::is_contained(settled, id); });
  return true;
}

void FunctionWalk::finishLoop(const clang::Stmt *loop, llvm::ArrayRef<int> changed, size_t cellMark, bool once) {
  correlations_.clear();
  mergeInto(state_, std::move(jumpTargets_.back().breaks));
  jumpTargets_.pop_back();
  // Every path out of the loop overwrote the value before reading it: so did the first
  // pass, and a loop not entered has a path of its own that did not.
  checkWritesOverwrittenOnEveryPath();
  // A value the loop writes (a variable made in it included) may be read by a later pass,
  // and so may one a called body wrote through a pointer. A value written before the loop
  // that the loop leaves alone was read by the first pass or by none: it goes on waiting.
  clearPendingAssignments(state_, [&](size_t id, const Cell &c) {
    return c.escaped || id >= cellMark || llvm::is_contained(changed, int(id));
  });
  if (!state_.dead && !once)
    forgetChangedIn(loop);
}

const LoopChanges &FunctionWalk::loopChanges(const clang::Stmt *loop) {
  return loopChangesOf(loop, generation_);
}

void FunctionWalk::forgetChangedIn(const clang::Stmt *loop) {
  const LoopChanges &changes = loopChanges(loop);
  bool escapedChange = changes.calls;
  for (const clang::Expr *e : changes.targets) {
    int id = cellIndex(ignoreParenImpCasts(e));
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
  if (memberCellsOf_.empty())
    return;
  if (const void *key = objectKey(ignoreParenImpCasts(e)))
    forgetCellsOf(key);
}

llvm::SmallVector<int, 8> FunctionWalk::changedCells(const clang::Stmt *loop) {
  llvm::SmallVector<int, 8> ids;
  for (const clang::Expr *e : loopChanges(loop).targets) {
    int id = cellIndex(ignoreParenImpCasts(e));
    if (id >= 0)
      ids.push_back(id);
  }
  return ids;
}

void FunctionWalk::enterLoopBody(llvm::ArrayRef<int> changed) {
  // A later pass may come to a test with other values than a join before it gave.
  correlations_.clear();
  // An assignment before the loop waits through the first pass, which reads it or
  // overwrites it first on some of its paths; after the loop it may have been read by any
  // iteration (see finishLoop).
  for (int id : changed) {
    Cell &c = state_.cells.write(id);
    if (c.kind == CellKind::Uninitialized || c.kind == CellKind::PossiblyUninitialized ||
        c.kind == CellKind::Null || c.kind == CellKind::MaybeNull)
      c.loopUninitDepth = depthMark(branchDepth + 1);
  }
}

void FunctionWalk::applyStepRule(const clang::Expr *cond, const clang::Expr *inc,
                                 const std::vector<std::pair<int, llvm::APSInt>> &starts,
                                 llvm::ArrayRef<int> changed) {
  if (!cond || !inc || state_.dead)
    return;
  // The condition: `v < n` or `n > v`.
  const auto *b = llvm::dyn_cast<clang::BinaryOperator>(ignoreParenImpCasts(cond));
  if (!b)
    return;
  const clang::Expr *var = nullptr;
  if (b->getOpcode() == clang::BO_LT)
    var = b->getLHS();
  else if (b->getOpcode() == clang::BO_GT)
    var = b->getRHS();
  if (!var)
    return;
  int id = cellIndex(stripReads(var));
  if (id < 0)
    return;
  // The step: `v += c` or `v = e + c` with a constant c, alone or among increments joined
  // by commas (`i += 4, x++`), where no other operand writes v.
  llvm::SmallVector<const clang::Expr *, 4> parts{ignoreParenImpCasts(inc)};
  const clang::Expr *step = nullptr;
  while (!parts.empty()) {
    const clang::Expr *part = parts.pop_back_val();
    const clang::Expr *target = nullptr, *added = nullptr;
    if (const auto *u = llvm::dyn_cast<clang::UnaryOperator>(part); u && u->isIncrementDecrementOp()) {
      target = u->getSubExpr();
    } else if (const auto *ca = llvm::dyn_cast<clang::CompoundAssignOperator>(part)) {
      target = ca->getLHS();
      if (ca->getOpcode() == clang::BO_AddAssign)
        added = ca->getRHS();
    } else if (const auto *a = llvm::dyn_cast<clang::BinaryOperator>(part)) {
      if (a->getOpcode() == clang::BO_Comma) {
        parts.push_back(ignoreParenImpCasts(a->getLHS()));
        parts.push_back(ignoreParenImpCasts(a->getRHS()));
        continue;
      }
      if (a->getOpcode() == clang::BO_Assign) {
        target = a->getLHS();
        if (const auto *sum = llvm::dyn_cast<clang::BinaryOperator>(ignoreParenImpCasts(a->getRHS()));
            sum && sum->getOpcode() == clang::BO_Add)
          added = sum->getRHS();
      }
    }
    if (!target || cellIndex(ignoreParenImpCasts(target)) != id)
      continue;
    if (!added || step)
      return;
    step = added;
  }
  if (!step)
    return;
  std::optional<llvm::APSInt> c = ignoreParenImpCasts(step)->getIntegerConstantExpr(ast_);
  // Or a variable of one known value that the body does not change (a stride parameter
  // of a call walked with its argument).
  if (!c)
    if (int sid = cellIndex(stripReads(step)); sid >= 0 && !llvm::is_contained(changed, sid))
      if (const Cell &sc = std::as_const(state_.cells)[sid];
          sc.kind == CellKind::Integer && !sc.escaped && sc.interval && sc.interval->isSingleValue())
        c = sc.interval->min;
  if (!c || c->getSignificantBits() > 64 || c->isZero() || c->isNegative())
    return;
  Cell &cell = state_.cells.write(id);
  if (cell.kind != CellKind::Integer)
    return;
  for (const auto &[startId, start] : starts) {
    if (startId != id)
      continue;
    const APSIntInterval i = *cell.interval;
    if (start.getBitWidth() != i.getBitWidth() || start.isUnsigned() != i.isUnsigned() ||
        i.min != start || i.max < start)
      return;
    llvm::APSInt s(c->extOrTrunc(i.getBitWidth()), i.isUnsigned());
    // The last value the steps reach below the bound.
    llvm::APSInt span = i.max - start;
    if (!i.isUnsigned() && span.isNegative())
      return;
    llvm::APSInt r = i.isUnsigned() ? llvm::APSInt(span.urem(s), true)
                                    : llvm::APSInt(span.srem(s), false);
    cell.interval = APSIntInterval(i.min, i.max - r);
    return;
  }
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
    exchangeState(probe);
    State onFalse = deadState();
    reportingOff_++;
    TriState known = splitCondition(cond, onFalse);
    reportingOff_--;
    exchangeState(probe);
    if (known == TriState::No) {
      reportKnownCondition(cond, loop->getBeginLoc(), keyword, "false");
      reportHistory(conditionHistory_);
      report(loop->getBeginLoc(), loop, diag::vt_loop_not_entered);
    } else if (known == TriState::Yes && cond->isIntegerConstantExpr(ast_) &&
               (llvm::isa<clang::ForStmt>(loop) || !isLiteralBoolValue(cond, true))) {
      // `while (1)` and `while (true)` are the idiom; `while (2)` is not.
      reportKnownCondition(cond, loop->getBeginLoc(), keyword, "true");
    }
  }
  bool wasDead = state_.dead;
  if (wasDead) {
    forgetChangedIn(loop);
    forgetAll(); // walked only for labels inside; any path arriving there is unknown
  }
  // The body is walked once, from the state on entry: what it changes is unknown after
  // the loop, and meanwhile the first pass sees the values the loop starts from.
  llvm::SmallVector<int, 8> changed = changedCells(loop);
  const size_t cellMark = declOf_.size();
  // The condition's first test comes from where the loop is entered: what a join before
  // it told apart holds there (`if (p) q = f(p); while (p) { use(q); ... }`), and nowhere
  // in the body, which later passes reach with other values.
  llvm::SmallVector<Correlation, 2> entry;
  if (!bodyFirst && cond && !condVar && !state_.dead)
    for (const Correlation &k : correlations_)
      if (!k.cells || state_.cells.writeNumber(k.value) == k.joinWrite)
        entry.push_back(k);
  enterLoopBody(changed);
  for (Correlation &k : entry)
    if (k.cells)
      k.joinWrite = state_.cells.writeNumber(k.value);
  std::optional<ta::TaUnitLockState> lockEntry = this->lockEntry();
  jumpTargets_.push_back(JumpTarget{loop});
  if (lockEntry)
    jumpTargets_.back().lockScopes = threads_->scopeDepth();
  State onFalse = deadState();
  TriState known = TriState::Possibly;
  if (!bodyFirst) {
    if (condVar)
      walkStmt(condVar);
    if (cond) {
      checkLoopComparison(cond, changed);
      std::vector<std::pair<int, llvm::APSInt>> starts;
      for (int id : changed) {
        const Cell &c = state_.cells[id];
        if (c.kind == CellKind::Integer && c.interval->isSingleValue())
          starts.emplace_back(id, c.interval->min);
      }
      llvm::DenseSet<int> outer = std::move(loopNarrowed_);
      loopNarrowed_ = llvm::DenseSet<int>(changed.begin(), changed.end());
      if (ta::FunctionThreads *t = threadsHere())
        t->fullExpression(cond, state_.locks);
      // A while statement right after the assignments of its variables (`i = 0; while
      // (i < n)`) starts from them on every pass of the loops around it, as a for
      // statement does from its init.
      const clang::Stmt *start = init;
      if (!start && whileAfter_.first == loop)
        start = whileAfter_.second;
      std::vector<int> variant;
      bool settled = settleInitialized(start, variant);
      if (!entry.empty()) [[unlikely]]
        correlations_ = std::move(entry);
      known = splitBranchCondition(cond, onFalse);
      correlations_.clear();
      // A condition false on entry: the loop is left before any pass, with the values it
      // was entered with. The bound that replaced a start's limit on the way in does not
      // hold on this way out (`n = 4; while (n >= 12) n -= 12;` leaves n 4, not 4:11).
      if (known == TriState::No)
        for (const auto &[id, start] : starts)
          if (const Cell &c = std::as_const(onFalse.cells)[id];
              c.kind == CellKind::Integer && c.interval && !c.interval->isSingleValue() &&
              c.interval->getBitWidth() == start.getBitWidth() &&
              c.interval->isUnsigned() == start.isUnsigned() && c.interval->min <= start &&
              start <= c.interval->max)
            onFalse.cells.write(id).interval = APSIntInterval(start);
      if (settled)
        loopVariant_ = std::move(variant);
      if (ta::FunctionThreads *t = threadsHere())
        t->condition(cond, state_.locks, onFalse.locks);
      loopNarrowed_ = std::move(outer);
      if (llvm::isa<clang::ForStmt>(loop))
        applyStepRule(cond, inc, starts, changed);
    }
  }
  if (wasDead)
    state_.dead = true;
  enterBranch();
  size_t variantMark = loopVariant_.size();
  loopVariant_.insert(loopVariant_.end(), changed.begin(), changed.end());
  walkStmt(body);
  if (abandoned_) {
    loopVariant_.resize(variantMark);
    return void(--branchDepth);
  }
  if (lockEntry)
    state_.locks.arriveAt(body->getEndLoc());
  mergeInto(state_, std::move(jumpTargets_.back().continues));
  // A condition false on entry, and no label in the body that a jump brings to life: the
  // body never runs, and what it would assign keeps its value.
  const bool neverRuns = known == TriState::No && !wasDead && state_.dead;
  if (lockEntry && threadsHere())
    threads_->checkIteration(*lockEntry, state_.locks, loop->getBeginLoc());
  if (inc)
    walkFullExpr(inc);
  loopVariant_.resize(variantMark);
  --branchDepth;
  // `do { ... } while (0)` runs its body once: what the body assigns keeps its value.
  bool once = false;
  if (bodyFirst && cond && !cond->isValueDependent())
    if (std::optional<llvm::APSInt> v = cond->getIntegerConstantExpr(ast_))
      once = v->isZero();
  if (once) {
    // The condition is not walked.
  } else if (bodyFirst && cond) {
    // The condition ends the loop after some pass, with what the passes changed.
    if (!state_.dead)
      forgetChangedIn(loop);
    if (ta::FunctionThreads *t = threadsHere())
      t->fullExpression(cond, state_.locks);
    splitCondition(cond, onFalse);
    if (ta::FunctionThreads *t = threadsHere())
      t->condition(cond, state_.locks, onFalse.locks);
    state_ = std::move(onFalse);
  } else if (!cond || (known == TriState::Yes && cond->isIntegerConstantExpr(ast_))) {
    state_.dead = true; // left only through break, return or goto
  } else {
    // Not entered, or left after some pass through the body (the lock state of a pass
    // was compared with the entry's above: the loop goes on with the entry's).
    if (lockEntry && !state_.dead)
      state_.locks = ta::PathLocks(*lockEntry);
    mergeInto(state_, std::move(onFalse));
  }
  finishLoop(loop, changed, cellMark, once || neverRuns);
  settleLoopLocks(lockEntry, loop);
}

void FunctionWalk::settleLoopLocks(const std::optional<ta::TaUnitLockState> &entry, const clang::Stmt *loop) {
  ta::FunctionThreads *t = threadsHere();
  if (!t || !entry)
    return;
  LockStateStatement rule = llvm::isa<clang::DoStmt>(loop)            ? LockDo
                            : llvm::isa<clang::ForStmt>(loop)         ? LockFor
                            : llvm::isa<clang::CXXForRangeStmt>(loop) ? LockRangeFor
                                                                      : LockWhile;
  t->settle(state_.locks, *entry, "break", loop->getBeginLoc(), rule);
}

void FunctionWalk::leaveLockScopes(const JumpTarget &target, clang::SourceLocation at) {
  ta::FunctionThreads *t = threadsHere();
  if (!t)
    return;
  for (auto &arrival : state_.locks.arrivals)
    arrival.state = t->leavingScopes(target.lockScopes, arrival.state, at);
  state_.locks.arriveAt(at);
}

std::optional<ta::TaUnitLockState> FunctionWalk::lockEntry() const {
  if (!threadsHere())
    return std::nullopt;
  return state_.locks.arrivals.front().state;
}

void FunctionWalk::checkLoopComparison(const clang::Expr *cond, llvm::ArrayRef<int> changed) {
  if (state_.dead || !generalWalk())
    return;
  const clang::Expr *q = ignoreParenImpCasts(cond);
  // Of && and ||, the left operand ends the loop first; a negation compares all the same.
  while (true) {
    if (const auto *l = llvm::dyn_cast<clang::BinaryOperator>(q); l && l->isLogicalOp())
      q = ignoreParenImpCasts(l->getLHS());
    else if (const auto *u = llvm::dyn_cast<clang::UnaryOperator>(q);
             u && u->getOpcode() == clang::UO_LNot)
      q = ignoreParenImpCasts(u->getSubExpr());
    else
      break;
  }
  const auto *b = llvm::dyn_cast<clang::BinaryOperator>(q);
  if (!b || !(b->isRelationalOp() || b->isEqualityOp()))
    return;
  const clang::Expr *sides[2] = {b->getLHS(), b->getRHS()};
  int ids[2];
  bool changing[2];
  for (int k = 0; k < 2; ++k) {
    if (sides[k]->isIntegerConstantExpr(ast_))
      return; // a comparison with a constant is the compiler's
    ids[k] = cellIndex(ignoreParenImpCasts(sides[k]));
    changing[k] = ids[k] < 0 || llvm::is_contained(changed, ids[k]);
  }
  if (changing[0] == changing[1])
    return;
  // The side the loop leaves alone holds one known value; the other side moves.
  int known = changing[0] ? 1 : 0;
  const clang::Expr *moving = ignoreParenImpCasts(sides[1 - known]);
  const Cell &kc = state_.cells[ids[known]];
  if (kc.kind != CellKind::Integer || kc.vague || !kc.interval->isSingleValue() ||
      !isIntegerLike(moving->getType()))
    return;
  clang::QualType mt = moving->getType();
  APSIntInterval range(intWidth(mt), unsignedType(mt));
  APSIntInterval value = *kc.interval;
  APSIntInterval r = range;
  matchIntervalWidths(r, value);
  // A value the moving side cannot hold: the comparison never ends the loop.
  if (value.min <= r.max && value.min >= r.min)
    return;
  report(sides[known]->getExprLoc(), b, diag::vt_loop_condition_out_of_range)
      << boundToString(kc.interval->min, false) << b->getOpcodeStr();
  reportHistory(kc.history);
}

} // namespace tarvex::vt::walk
