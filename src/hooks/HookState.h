// The hook state that travels with a driver instance: a thread's copy of an instance
// takes the hook actions and the maximum depth, and shares the run's command pipes.
#pragma once

namespace tarvex {

class Lint;

/// `to` takes the actions, the depth and the command pipes of `from`; the frames and marks
/// of running events stay behind. Command pipes that `to` no longer shares end.
void copyHookState(const Lint &to, const Lint &from);
/// The instance is going away: its hook state goes with it.
void releaseHookState(const Lint &lint);

} // namespace tarvex
