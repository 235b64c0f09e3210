// Switch statements.
#include "vt/walk/FunctionWalk.h"

namespace tarvex::vt::walk {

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
  walkFullExpr(s->getCond());
  if (abandoned_)
    return;
  State entry = state_;
  JumpTarget target{s};
  target.switchEntry = &entry;
  jumpTargets_.push_back(std::move(target));
  state_.dead = true; // code before the first case is not reached
  ++branchDepth;
  walkStmt(s->getBody());
  --branchDepth;
  if (abandoned_)
    return;
  mergeInto(state_, std::move(jumpTargets_.back().breaks));
  if (!jumpTargets_.back().sawDefault)
    mergeInto(state_, std::move(entry));
  jumpTargets_.pop_back();
}

} // namespace tarvex::vt::walk
