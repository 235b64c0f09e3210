// Work that numbered turns hand in, in any order, done in the order of the turns.
#pragma once
#include "llvm/ADT/FunctionExtras.h"

#include <condition_variable>
#include <map>
#include <mutex>

namespace tarvex {

/// Turns are numbered from 1. The thread that hands in the work of the next turn to be
/// done does it, and then the work of every later turn already handed in, while the
/// threads that handed those in go on; the work of one turn never runs beside another's.
/// A thread waits for its own turn's work only when it needs what that work found; it is
/// woken when that turn is done or let go, not by the work of every other turn.
class TurnSequence {
public:
  /// Hands in the work of `turn` (each turn once).
  void handIn(unsigned turn, llvm::unique_function<void()> work);
  /// Whether the work of `turn` is done, or the turn was let go.
  bool done(unsigned turn);
  /// Waits until the work of `turn` is done (true) or the turn was let go (false).
  bool waitUntilDone(unsigned turn);
  /// The turns after `last` are let go: the turn after `last` will never be handed in, so
  /// no later turn's work can come; waiting for them ends.
  void letGoTurnsAfter(unsigned last);

private:
  bool doneLocked(unsigned turn) const { return turn <= doneThrough_ || turn > letGoAfter_; }
  /// Wakes the waiters whose turn is done or let go. Called with the mutex held.
  void wakeDoneWaitersLocked();

  std::mutex mutex_;
  unsigned doneThrough_ = 0;            // every turn up to this one is done
  unsigned letGoAfter_ = ~0u;
  bool working_ = false;                // a thread is doing the handed-in work in order
  std::map<unsigned, llvm::unique_function<void()>> handedIn_;
  /// The waiting threads by the turn each waits for; each entry is removed by its waiter.
  std::multimap<unsigned, std::condition_variable *> waiters_;
};

} // namespace tarvex
