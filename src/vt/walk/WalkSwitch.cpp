// Switch statements.
#include "vt/walk/FunctionWalk.h"
#include "vt/walk/EvaluatedInts.h"

namespace tarvex::vt::walk {

// Searches from the innermost target outwards and passes over entries without a `switchEntry`, so
// a label nested in a loop inside the switch body still finds its switch. Null makes `walkStmt`
// revive the path instead of merging an entry.
JumpTarget *FunctionWalk::innermostSwitch() {
  for (auto it = jumpTargets_.rbegin(); it != jumpTargets_.rend(); ++it)
    if (it->switchEntry)
      return &*it;
  return nullptr;
}

void FunctionWalk::walkSwitch(const clang::SwitchStmt *s) {
  if (s->getInit())
    walkStmt(s->getInit());
  if (s->getConditionVariableDeclStmt())
    walkStmt(s->getConditionVariableDeclStmt());
  ExprValue value = walkFullExpr(s->getCond());
  if (abandoned_)
    return;
  if (floatCells_)
    forgetTestedFloats(s->getCond(), state_);
  // Copied after the condition is walked, so its side effects are part of what each selected label
  // starts from. The jump target keeps pointers to `entry` and `later`, so both must outlive the
  // walk of the body.
  State entry = state_;
  std::optional<ta::TaUnitLockState> lockEntry = this->lockEntry();
  JumpTarget target{s};
  target.switchEntry = &entry;
  State later = deadState();
  // A vague or non-integer value leaves `switchValue` unset, and `labelEntry` then lets every
  // label start from the entry.
  if (value.kind == CellKind::Integer && !value.vague) {
    target.switchValue = value.interval;
    // Settled before the body is walked, because a default label may stand ahead of the case that
    // certainly matches.
    for (const clang::SwitchCase *c = s->getSwitchCaseList(); c; c = c->getNextSwitchCase())
      if (const auto *cs = llvm::dyn_cast<clang::CaseStmt>(c))
        if (caseMatch(*target.switchValue, cs) == TriState::Yes)
          target.certainCase = true;
    // A value a loop changes selects other labels in later passes, with what the loop
    // changed unknown, as the side of an if statement this pass cannot take.
    if (!loopVariant_.empty() && readsLoopVariant(s->getCond())) {
      // The forgetting works on `state_`, so the result is moved to `later` and the entry put
      // back.
      forgetLoopVariants();
      later = std::move(state_);
      state_ = entry;
      target.laterEntry = &later;
    }
  }
  if (lockEntry)
    target.lockScopes = threads_->scopeDepth();
  jumpTargets_.push_back(std::move(target));
  state_.dead = true; // code before the first case is not reached
  enterBranch();
  walkStmt(s->getBody());
  --branchDepth;
  if (abandoned_)
    return;
  if (lockEntry)
    state_.locks.arriveAt(s->getBody()->getEndLoc());
  // Joins the path running off the end of the body with those that left by break.
  mergeInto(state_, std::move(jumpTargets_.back().breaks));
  // Without a default label, and unless a label certainly matched, the value may select
  // no label.
  const JumpTarget &done = jumpTargets_.back();
  if (!done.sawDefault && !done.certainCase) {
    entry.locks.arriveAt(s->getBeginLoc());
    mergeInto(state_, std::move(entry));
  }
  // `certainCase` is not asked here: the match holds for this pass's value, not for what a later
  // pass may select.
  if (!done.sawDefault && done.laterEntry) {
    later.locks.arriveAt(s->getBeginLoc());
    mergeInto(state_, std::move(later));
  }
  jumpTargets_.pop_back();
  checkWritesOverwrittenOnEveryPath();
  if (ta::FunctionThreads *t = threadsHere(); t && lockEntry)
    t->settle(state_.locks, *lockEntry, "switch", s->getBeginLoc(), LockSwitch);
}

// Bounds take the width and signedness of the switch value, which APSInt comparisons require to
// agree: -1 against an unsigned 32-bit value becomes 4294967295. A dependent or non-constant
// bound, or a reversed range, gives none.
std::optional<std::pair<llvm::APSInt, llvm::APSInt>> FunctionWalk::caseBounds(const APSIntInterval &value,
                                                                               const clang::CaseStmt *c) const {
  auto bound = [&](const clang::Expr *e) -> std::optional<llvm::APSInt> {
    if (!e || e->isValueDependent())
      return std::nullopt;
    std::optional<llvm::APSInt> v = literalInt(e, ast_);
    if (!v)
      v = e->getIntegerConstantExpr(ast_);
    if (!v)
      return std::nullopt;
    return llvm::APSInt(v->extOrTrunc(value.getBitWidth()), value.isUnsigned());
  };
  std::optional<llvm::APSInt> lo = bound(c->getLHS());
  std::optional<llvm::APSInt> hi = c->caseStmtIsGNURange() ? bound(c->getRHS()) : lo;
  if (!lo || !hi || *lo > *hi)
    return std::nullopt;
  return std::pair(std::move(*lo), std::move(*hi));
}

// For a value in [0, 5], `case 7` is No and `case 3` is Possibly; for the single value 3, `case 1
// ... 4` is Yes. Unknown bounds give Possibly, so such a label is never ruled out.
TriState FunctionWalk::caseMatch(const APSIntInterval &value, const clang::CaseStmt *c) const {
  std::optional<std::pair<llvm::APSInt, llvm::APSInt>> bounds = caseBounds(value, c);
  if (!bounds)
    return TriState::Possibly;
  const auto &[lo, hi] = *bounds;
  if (hi < value.min || lo > value.max)
    return TriState::No;
  if (value.isSingleValue())
    return TriState::Yes;
  return TriState::Possibly;
}

// None tells the caller to merge the entry as it is. The later entry is not narrowed, since
// `switchValue` describes only this pass.
std::optional<State> FunctionWalk::caseEntry(const JumpTarget &t, const clang::SwitchCase *label,
                                             const State &entry) {
  const auto *c = llvm::dyn_cast<clang::CaseStmt>(label);
  if (!c || !t.switchValue || &entry != t.switchEntry || t.switchValue->isSingleValue())
    return std::nullopt;
  const clang::Expr *cond = llvm::cast<clang::SwitchStmt>(t.statement)->getCond();
  if (comparedCell(cond) < 0)
    return std::nullopt;
  std::optional<std::pair<llvm::APSInt, llvm::APSInt>> bounds = caseBounds(*t.switchValue, c);
  if (!bounds)
    return std::nullopt;
  // Narrowed as an if statement's test `cond == label` narrows its true branch.
  State fallen = std::move(state_);
  // Narrowing acts on `state_`, so the path falling into the label is set aside and restored
  // below.
  state_ = entry;
  ExprValue bound;
  bound.kind = CellKind::Integer;
  const auto &[lo, hi] = *bounds;
  if (lo == hi) {
    bound.interval = APSIntInterval(lo, lo);
    narrowByComparison(clang::BO_EQ, cond, bound, true);
  } else {
    // A range narrows in two steps: `case 2 ... 4` takes [0, 9] to [2, 9], then to [2, 4].
    bound.interval = APSIntInterval(lo, lo);
    narrowByComparison(clang::BO_GE, cond, bound, true);
    bound.interval = APSIntInterval(hi, hi);
    narrowByComparison(clang::BO_LE, cond, bound, true);
  }
  std::optional<State> narrowed(std::move(state_));
  state_ = std::move(fallen);
  return narrowed;
}

// Null means no path from the switch head selects the label, leaving it only what falls through.
// With the value 3 and a `case 3`, both `case 5` and default get null unless a later entry exists.
const State *FunctionWalk::labelEntry(const JumpTarget &t, const clang::SwitchCase *label) const {
  if (!t.switchValue)
    return t.switchEntry;
  bool selected = llvm::isa<clang::DefaultStmt>(label)
                      ? !t.certainCase
                      : caseMatch(*t.switchValue, llvm::cast<clang::CaseStmt>(label)) != TriState::No;
  return selected ? t.switchEntry : t.laterEntry;
}

} // namespace tarvex::vt::walk
