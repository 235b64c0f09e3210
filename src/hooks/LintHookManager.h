// The hook manager of one linting thread: the registered hook actions (indexed by event),
// the stack of event frames that field references read, the accept and reject marks and
// the recursion guard.
#pragma once
#include "core/UniversalLocation.h"
#include "hooks/HookTables.h"

#include <bitset>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace tarvex {

/// One -hook: the event, the request text as the option engine delivered it, and the
/// origin bits of the -hook option (the authority its request runs with).
struct HookAction {
  int event = 0;
  std::string request;
  uint32_t origin = 0;
};

/// One event being raised, or a node a walk of a field reference reached.
struct HookFrame {
  int event = 0;
  UniversalLocation location;
  const void *subject = nullptr;
};

class LintHookManager {
public:
  LintHookManager() = default;
  /// A thread's copy keeps the actions and the depth; everything of running events
  /// starts empty.
  LintHookManager(const LintHookManager &other) { *this = other; }
  LintHookManager &operator=(const LintHookManager &other);

  void addAction(int event, std::string request, uint32_t origin);
  const std::vector<HookAction> &actions() const { return actions_; }
  /// Whether some action is registered for `event`: the one test an event costs.
  bool wants(int event) const { return event >= 0 && event < kHookEventCount && wanted_[event]; }
  bool hasActions() const { return !actions_.empty(); }

  int maxDepth = 20;
  bool acceptFlag = false;
  bool rejectFlag = false;
  /// The frames of the events being raised, innermost last, plus the frames that the
  /// walks of the reference being expanded pushed.
  std::deque<HookFrame> frames;
  /// Where messages that a hook action requests appear (set by set_msg_loc).
  UniversalLocation hookMessageLocation;
  /// The command pipe whose answer is being processed.
  std::string currentPipe;

  const HookFrame *innermost() const { return frames.empty() ? nullptr : &frames.back(); }
  bool eventActive(int event) const { return event >= 0 && event < kHookEventCount && active_[event]; }
  void setEventActive(int event, bool on) {
    if (event >= 0 && event < kHookEventCount)
      active_[event] = on;
  }

private:
  std::vector<HookAction> actions_;
  /// Per event, the indexes of its actions in registration order.
  std::vector<std::vector<uint32_t>> byEvent_;
  std::bitset<kHookEventCount> wanted_;
  std::bitset<kHookEventCount> active_;

  friend bool raiseHookEvent(LintHookManager &, int, const void *, const UniversalLocation &);
};

/// The hook manager of the calling thread's driver instance.
LintHookManager &hookManager();

/// Raises one event: runs, in registration order, every action registered for it, each
/// request option by option, until one sets the accept or reject mark. Answers true when
/// an action rejected the event.
bool raiseHookEvent(LintHookManager &manager, int event, const void *subject,
                    const UniversalLocation &location);

/// Where a message that a hook action requests appears: the location set_msg_loc chose,
/// else that of the innermost frame when valid, else `fallback`.
UniversalLocation hookEventLocation(const LintHookManager &manager, const UniversalLocation &fallback);

} // namespace tarvex
