/*
 * Keeps the hook actions of each driver instance and runs them when an event is raised. The state
 * lives in one process-wide map keyed by instance and guarded by a mutex, and a thread caches the
 * entry of its current instance so that repeated lookups take no lock. raiseHookEvent pushes a
 * frame, feeds each action's request to the option engine one option at a time, and stops once an
 * accept or reject mark is set. Copying an instance's state carries over its actions but nothing
 * of running events, while the command pipes become shared.
 */
#include "hooks/LintHookManager.h"

#include "hooks/CommandPipes.h"
#include "hooks/HookState.h"

#include "core/InternalError.h"
#include "core/Lint.h"
#include "core/ThreadState.h"
#include "diag/catalogue/Catalogue.h"
#include "options/OptionAuthority.h"
#include "options/OptionMessages.h"
#include "options/OptionRegistry.h"

#include "clang/Frontend/CompilerInstance.h"

#include <memory>
#include <mutex>
#include <unordered_map>

namespace tarvex {

LintHookManager &LintHookManager::operator=(const LintHookManager &other) {
  if (this == &other)
    return *this;
  // byEvent_ holds indexes into actions_, and wanted_ tells which of its lists are filled, so
  // these three must be copied together.
  actions_ = other.actions_;
  byEvent_ = other.byEvent_;
  wanted_ = other.wanted_;
  maxDepth = other.maxDepth;
  acceptFlag = rejectFlag = false;
  frames.clear();
  active_.reset();
  hookMessageLocation = UniversalLocation();
  currentPipe.clear();
  return *this;
}

void LintHookManager::addAction(int event, std::string request, uint32_t origin) {
  TRVX_CHECK(event >= 0 && event < kHookEventCount);
  if (byEvent_.empty())
    byEvent_.resize(kHookEventCount);
  // The size before the push is the new action's index: the third action overall, registered for
  // event 5, enters 2 in byEvent_[5]. The order of the two pushes therefore matters.
  byEvent_[event].push_back(uint32_t(actions_.size()));
  actions_.push_back(HookAction{event, std::move(request), origin});
  wanted_.set(event);
}

namespace {

/// The hook state of one driver instance: its manager and the run's command pipes. Kept
/// beside the instance (keyed by it) and copied with it.
struct HookState {
  LintHookManager manager;
  std::shared_ptr<CommandPipeManager> pipes = std::make_shared<CommandPipeManager>();
};

struct HookStates {
  std::mutex mutex;
  // Held through unique_ptr so that a state keeps its address when the map rehashes; cachedState
  // and the references in copyHookState rely on that.
  std::unordered_map<const Lint *, std::unique_ptr<HookState>> byLint;
};
HookStates &hookStates() {
  static HookStates *states = new HookStates; // outlives static destruction
  return *states;
}

// The caller must hold states.mutex, since a first request for an instance inserts into the map.
HookState &lockedState(HookStates &states, const Lint &lint) {
  std::unique_ptr<HookState> &state = states.byLint[&lint];
  if (!state)
    state = std::make_unique<HookState>();
  return *state;
}

/// The calling thread's instance and its state, found once per instance.
thread_local const Lint *cachedLint = nullptr;
thread_local HookState *cachedState = nullptr;

HookState &currentHookState() {
  const Lint &lint = currentLint();
  if (&lint != cachedLint) {
    HookStates &states = hookStates();
    std::lock_guard<std::mutex> guard(states.mutex);
    cachedState = &lockedState(states, lint);
    cachedLint = &lint;
  }
  return *cachedState;
}

} // namespace

LintHookManager &hookManager() { return currentHookState().manager; }
CommandPipeManager &commandPipes() { return *currentHookState().pipes; }

void copyHookState(const Lint &to, const Lint &from) {
  HookStates &states = hookStates();
  // Declared before the guard and so destroyed after it: if this was the last owner of the
  // target's old pipes, their teardown runs with the mutex already released.
  std::shared_ptr<CommandPipeManager> released;
  std::lock_guard<std::mutex> guard(states.mutex);
  HookState &source = lockedState(states, from);
  HookState &target = lockedState(states, to);
  if (&source == &target)
    return;
  target.manager = source.manager;
  released = std::move(target.pipes);
  target.pipes = source.pipes;
}

void releaseHookState(const Lint &lint) {
  std::unique_ptr<HookState> released;
  {
    HookStates &states = hookStates();
    std::lock_guard<std::mutex> guard(states.mutex);
    auto it = states.byLint.find(&lint);
    if (it != states.byLint.end()) {
      released = std::move(it->second);
      states.byLint.erase(it);
    }
  }
  // A later instance may be allocated at the same address; a leftover match would then hand out
  // the destroyed state.
  if (cachedLint == &lint)
    cachedLint = nullptr;
}

namespace {

/// Runs one action's request option by option; true when an option set a mark.
bool runRequest(const HookAction &action, LintHookManager &manager, Lint &lint) {
  // The request runs with the authority of the -hook that registered it, whatever option
  // caused the event.
  OptionAuthorityScope authority((action.origin & OriginLintComment) != 0);
  const clang::SourceManager &sm = lint.optionFileCompilerInstance().getSourceManager();
  // A view into action.request, so the action must stay alive and unchanged until the loop ends.
  std::string_view rest = action.request;
  while (!rest.empty()) {
    OptionInvocation option;
    size_t consumed = parseOptionString(lint.optionRegistry(), rest, option,
                                        OriginSubOption | OriginHookAction, UniversalLocation(&sm));
    // A step that takes nothing ends the request.
    if (consumed == 0)
      break;
    rest.remove_prefix(std::min(consumed, rest.size()));
    option.origin |= action.origin & OriginLintComment;
    dispatchOption(lint.optionRegistry(), option);
    if (manager.acceptFlag || manager.rejectFlag)
      return true;
  }
  return false;
}

} // namespace

bool raiseHookEvent(LintHookManager &manager, int event, const void *subject,
                    const UniversalLocation &location) {
  // Cleared ahead of the early returns, so that marks of an earlier event do not linger when this
  // one has nothing to run.
  manager.acceptFlag = manager.rejectFlag = false;
  const LintContext &context = currentContext();
  // An event without actions costs this test (the ^k dump aside).
  if (!manager.wants(event) && !context.isOn(Flag::dbg_k))
    return false;
  Lint &lint = currentLint();
  if (!context.isOn(Flag::hk))
    return false;
  if (!context.isOn(Flag::hl) && context.isLibraryRegion())
    return false;
  if (event != he::shutdown && lint.exitStarted)
    return false;
  if (context.isOn(Flag::dbg_k) && event != he::message && !location.isEmpty() && location.isValid() &&
      (context.flag(Flag::dbg_k) >= 2 || hookEventKind(event) != HookEventKind::ValueTracking))
    location.report(diag::dump_hook_event) << hookEventName(event).str();
  // Asked again because the dump flag alone also gets past the first test, and byEvent_ may still
  // be empty then.
  if (!manager.wants(event))
    return false;

  manager.frames.push_back(HookFrame{event, location, subject});
  bool ended = false;
  // Actions registered while this event runs join later raises only.
  const size_t count = manager.byEvent_[event].size();
  for (size_t i = 0; i < count; ++i) {
    const uint32_t index = manager.byEvent_[event][i];
    // The frame just pushed counts: with maxDepth 20, actions still run at 20 frames, while at 21
    // each one is reported and skipped.
    if (int(manager.frames.size()) > manager.maxDepth) {
      // Past the depth an action does not run: nested events cannot grow without bound.
      reportAt(location, diag::hook_recurse_limit) << int64_t(manager.maxDepth);
      continue;
    }
    if (!context.isOn(Flag::re) && manager.eventActive(event))
      continue;
    // With re on, the same event can be raised again inside its own action; restoring the earlier
    // value keeps the inner raise from clearing the outer one's mark.
    bool wasActive = manager.eventActive(event);
    manager.setEventActive(event, true);
    manager.hookMessageLocation = UniversalLocation();
    // Copied, not referenced: the request may register further actions, and growing actions_ would
    // move the element while runRequest still reads its text.
    const HookAction action = manager.actions_[index];
    ended = runRequest(action, manager, lint);
    manager.setEventActive(event, wasActive);
    if (ended)
      break;
  }
  bool rejected = ended && manager.rejectFlag;
  manager.frames.pop_back();
  return rejected;
}

UniversalLocation hookEventLocation(const LintHookManager &manager, const UniversalLocation &fallback) {
  if (!manager.hookMessageLocation.isEmpty() && manager.hookMessageLocation.isValid())
    return manager.hookMessageLocation;
  if (const HookFrame *frame = manager.innermost())
    if (!frame->location.isEmpty() && frame->location.isValid())
      return frame->location;
  return fallback;
}

} // namespace tarvex
