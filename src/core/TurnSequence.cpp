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
    lock.lock();
    ++doneThrough_;
    condition_.notify_all();
  }
  working_ = false;
}

bool TurnSequence::done(unsigned turn) {
  std::lock_guard<std::mutex> lock(mutex_);
  return doneLocked(turn);
}

bool TurnSequence::waitUntilDone(unsigned turn) {
  std::unique_lock<std::mutex> lock(mutex_);
  condition_.wait(lock, [&] { return doneLocked(turn); });
  return turn <= doneThrough_;
}

void TurnSequence::letGoTurnsAfter(unsigned last) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (last < letGoAfter_)
    letGoAfter_ = last;
  condition_.notify_all();
}

} // namespace tarvex
