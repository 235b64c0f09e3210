#include "ta/TaUnitLockState.h"

#include "core/InternalError.h"
#include "diag/catalogue/Catalogue.h"
#include "ta/UnitImp.h"

namespace tarvex::ta {

const char *accessTypeText(AccessKind kind) {
  static const char *const texts[] = {"atomic read", "read", "atomic write", "write"};
  return texts[kind & 3];
}

TaUnitLockState::TaUnitLockState(const TaUnitLockState &other, size_t first) {
  if (first < other.entries_.size())
    entries_.assign(other.entries_.begin() + first, other.entries_.end());
}

TaUnitLockState TaUnitLockState::lockedEntriesOf(const TaUnitLockState &other) {
  TaUnitLockState result;
  for (const LockEntry &e : other.entries_)
    if (!e.locker && e.state == 1) {
      LockEntry copy = e;
      copy.group = 0;
      result.entries_.push_back(copy);
    }
  if (!result.entries_.empty())
    result.computeHeldSets();
  return result;
}

void TaUnitLockState::clear() { *this = TaUnitLockState(); }

void TaUnitLockState::resetWithInheritedLock(uint32_t index, clang::SourceLocation location) {
  clear();
  entries_.push_back({location, index, 0, 0, false, false, 1});
  inherited_ = 1;
}

int TaUnitLockState::findOwn(uint32_t index, int state) const {
  for (size_t i = entries_.size(); i > inherited_; --i) {
    const LockEntry &e = entries_[i - 1];
    if (e.index == index && (state < 0 || e.state == state))
      return int(i - 1);
  }
  return -1;
}

void TaUnitLockState::dropHeldSets() {
  held_ = BitSet();
  exclusive_ = BitSet();
}

void TaUnitLockState::computeHeldSets() {
  if (held_.size() != 0)
    return;
  uint32_t largest = 0;
  for (const LockEntry &e : entries_)
    if (!e.locker)
      largest = std::max(largest, e.index);
  held_.setBit(largest, false);
  exclusive_.setBit(largest, false);
  for (const LockEntry &e : entries_)
    if (!e.locker && e.state == 1) {
      held_.setBit(e.index);
      if (!e.shared)
        exclusive_.setBit(e.index);
    }
}

const BitSet &TaUnitLockState::heldSet(AccessKind kind) {
  // Most paths hold nothing: they share one empty pair of sets (what computeHeldSets makes
  // of no entries) and so keep no words of their own that each copy of the path would copy.
  if (entries_.empty()) {
    static const BitSet none = [] {
      BitSet set;
      set.setBit(0, false);
      return set;
    }();
    return none;
  }
  computeHeldSets();
  return isWriteKind(kind) ? exclusive_ : held_;
}

void TaUnitLockState::lock(UnitImp &unit, uint32_t index, bool shared, uint32_t sequence, uint32_t group,
                           clang::SourceLocation location, bool tryEvent) {
  int found = findOwn(index);
  int code = group == 0 || !tryEvent ? 6 + shared : 16 + shared;
  if (unit.isLockerIndex(index)) {
    unit.noteLockerEventOfIndex(index, code, location);
    if (found >= 0) {
      if (auto b = unit.report(location, diag::locker_already_locked))
        unit.addMutexArgument(*b, index);
      unit.report(entries_[found].location, diag::locked_here);
      unit.reportHistory(index, 0);
      return;
    }
    entries_.push_back({location, index, sequence, group, true, shared, uint8_t(group == 0 ? 1 : 2)});
    if (TaLocker *locker = unit.lockerOfIndex(index))
      for (uint32_t m : locker->mutexes) {
        size_t before = entries_.size();
        lock(unit, m, shared, sequence, group, location, tryEvent);
        if (entries_.size() > before)
          entries_.back().viaLocker = true;
      }
    return;
  }
  if (found >= 0) {
    unit.noteRecursiveLock(index);
    if (shared && !entries_[found].shared) {
      if (auto b = unit.report(location, diag::share_operation_on_exclusively_locked_mutex)) {
        unit.addMutexArgument(*b, index);
        *b << 0;
      }
      unit.report(entries_[found].location, diag::locked_here);
      unit.reportHistory(index, 0);
    }
  }
  unit.addMutexUse(index, found >= 0, shared, location);
  unit.noteMutexEvent(index, code, location);
  entries_.push_back({location, index, sequence, group, false, shared, uint8_t(group == 0 ? 1 : 2)});
  if (held_.size() != 0) {
    held_.setBit(index);
    if (!shared)
      exclusive_.setBit(index);
  }
}

void TaUnitLockState::addLockerLock(uint32_t index, bool shared, uint32_t sequence, clang::SourceLocation location) {
  entries_.push_back({location, index, sequence, 0, true, shared, 1});
}

void TaUnitLockState::unlock(UnitImp &unit, uint32_t index, bool shared, clang::SourceLocation location) {
  bool locker = unit.isLockerIndex(index);
  if (locker) {
    unit.noteLockerEventOfIndex(index, 18 + shared, location);
  } else {
    unit.noteMutexEvent(index, 18 + shared, location);
    unit.addMutexUse(index, false, shared, location);
  }
  auto notLocked = [&] {
    if (auto b = unit.report(location, diag::mutex_unlocked_without_lock)) {
      *b << int(locker);
      unit.addMutexArgument(*b, index);
    }
    unit.reportHistory(index, 0);
  };
  if (!hasOwnEntries())
    return notLocked();
  if (locker)
    if (TaLocker *l = unit.lockerOfIndex(index))
      for (auto it = l->mutexes.rbegin(); it != l->mutexes.rend(); ++it)
        if (findOwn(*it, 1) >= 0 || findOwn(*it, 2) >= 0)
          unlock(unit, *it, shared, location);
  // An entry of unknown state (a lock whose result was not tested) is unlocked as well.
  int found = findOwn(index, 1);
  if (found < 0)
    found = findOwn(index, 2);
  if (found < 0)
    return notLocked();
  const LockEntry &entry = entries_[found];
  if (size_t(found) + 1 == entries_.size()) {
    if (shared && !entry.shared) {
      if (auto b = unit.report(location, diag::share_operation_on_exclusively_locked_mutex)) {
        unit.addMutexArgument(*b, index);
        *b << 1;
      }
      unit.report(entry.location, diag::locked_here);
      unit.reportHistory(index, 0);
      return;
    }
  } else if (!(entry.sequence != 0 && entry.sequence == entries_.back().sequence)) {
    unit.report(location, diag::unlock_order_mismatch);
    unit.report(entry.location, diag::locked_here);
    unit.reportHistory(index, 0);
  }
  entries_.erase(entries_.begin() + found);
  if (!locker)
    dropHeldSets();
}

void TaUnitLockState::removeEntry(uint32_t index) {
  int found = findOwn(index);
  TRVX_CHECK(found >= 0);
  entries_.erase(entries_.begin() + found);
  dropHeldSets();
}

void TaUnitLockState::resolveTryLock(UnitImp &unit, uint32_t group, bool locked) {
  if (group == 0)
    return;
  bool changed = false;
  for (LockEntry &e : entries_) {
    if (e.group != group)
      continue;
    e.state = locked ? 1 : 0;
    changed = true;
    if (locked)
      unit.noteLockState(*this, e.location);
  }
  if (changed)
    dropHeldSets();
}

void TaUnitLockState::markTryLockUnknown(uint32_t group) {
  bool changed = false;
  for (LockEntry &e : entries_)
    if (e.group == group && group != 0) {
      e.state = 2;
      changed = true;
    }
  if (changed)
    dropHeldSets();
}

bool TaUnitLockState::isLocked(uint32_t index) const { return findOwn(index, 1) >= 0; }

bool TaUnitLockState::isStateUnknown(uint32_t index) const {
  int found = findOwn(index);
  return found >= 0 && entries_[found].state == 2;
}

bool TaUnitLockState::isUnlocked(uint32_t index) const {
  for (size_t i = inherited_; i < entries_.size(); ++i)
    if (entries_[i].index == index && entries_[i].state != 0)
      return false;
  return true;
}

namespace {
bool skipped(const LockEntry &e, unsigned filter) {
  if ((filter & 1) && (e.locker || e.viaLocker))
    return true;
  if ((filter & 2) && e.state == 0)
    return true;
  return (filter & 4) && e.state == 2;
}
} // namespace

bool TaUnitLockState::sameLockState(const TaUnitLockState &a, const TaUnitLockState &b, unsigned filter) {
  size_t i = 0, j = 0;
  for (;;) {
    while (i < a.entries_.size() && skipped(a.entries_[i], filter))
      ++i;
    while (j < b.entries_.size() && skipped(b.entries_[j], filter))
      ++j;
    bool aEnd = i == a.entries_.size(), bEnd = j == b.entries_.size();
    if (aEnd || bEnd)
      return aEnd && bEnd;
    if (a.entries_[i].index != b.entries_[j].index || a.entries_[i].shared != b.entries_[j].shared)
      return false;
    ++i, ++j;
  }
}

bool TaUnitLockState::operator<(const TaUnitLockState &other) const {
  size_t i = 0, j = 0;
  for (;;) {
    while (i < entries_.size() && entries_[i].locker)
      ++i;
    while (j < other.entries_.size() && other.entries_[j].locker)
      ++j;
    bool aEnd = i == entries_.size(), bEnd = j == other.entries_.size();
    if (aEnd || bEnd)
      return aEnd && !bEnd;
    const LockEntry &x = entries_[i], &y = other.entries_[j];
    if (x.index != y.index)
      return x.index < y.index;
    if (x.shared != y.shared)
      return x.shared;
    if (x.group != y.group)
      return x.group < y.group;
    if ((x.state == 1) != (y.state == 1))
      return y.state == 1;
    ++i, ++j;
  }
}

void TaUnitLockState::reportLocksHeldAtExit(UnitImp &unit, clang::SourceLocation location) const {
  for (const LockEntry &e : entries_) {
    if (e.locker || (e.state != 1 && e.state != 2))
      continue;
    if (auto b = unit.report(location, diag::mutex_locked_without_unlock))
      unit.addMutexArgument(*b, e.index);
    unit.report(e.location, diag::locked_here);
    unit.reportHistory(e.index, 0);
  }
}

} // namespace tarvex::ta
