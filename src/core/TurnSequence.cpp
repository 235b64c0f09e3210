#include "core/TurnSequence.h"

#include <utility>

namespace tarvex {

void TurnSequence::handIn(unsigned turn, llvm::unique_function<void()> work) {
  std::unique_lock<std::mutex> lock(mutex_);
  handedIn_.emplace(turn, std::move(work));
  if (working_)
    return; // the thread at work takes it when its turn comes
  working_ = true;
  for (auto next = handedIn_.find(doneThrough_ + 1); next != handedIn_.end();
       next = handedIn_.find(doneThrough_ + 1)) {
    llvm::unique_function<void()> current = std::move(next->second);
    handedIn_.erase(next);
    lock.unlock();
    current();
    current = nullptr; // what the work held is let go before the lock is taken again
    lock.lock();
    ++doneThrough_;
    wakeDoneWaitersLocked();
  }
  working_ = false;
}

bool TurnSequence::done(unsigned turn) {
  std::lock_guard<std::mutex> lock(mutex_);
  return doneLocked(turn);
}

bool TurnSequence::waitUntilDone(unsigned turn) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (!doneLocked(turn)) {
    std::condition_variable woken;
    auto entry = waiters_.emplace(turn, &woken);
    woken.wait(lock, [&] { return doneLocked(turn); });
    waiters_.erase(entry);
  }
  return turn <= doneThrough_;
}

void TurnSequence::wakeDoneWaitersLocked() {
  // The turns done form a prefix and those let go a suffix of the waiting turns; an entry
  // woken before but not yet removed by its waiter is woken again, which does no harm.
  for (auto it = waiters_.begin(); it != waiters_.end() && it->first <= doneThrough_; ++it)
    it->second->notify_one();
  if (letGoAfter_ != ~0u)
    for (auto it = waiters_.upper_bound(letGoAfter_); it != waiters_.end(); ++it)
      it->second->notify_one();
}

void TurnSequence::letGoTurnsAfter(unsigned last) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (last < letGoAfter_)
    letGoAfter_ = last;
  wakeDoneWaitersLocked();
}

} // namespace tarvex
