/*
 * Keeps the locks of one path as an ordered list of entries and reports misuse as locks are taken
 * and released. lock and addLockerLock append entries, unlock and removeEntry take out the newest
 * match, and the try-lock methods settle the entries of a group. An entry's state is 0 for not
 * locked, 1 for locked and 2 for unknown. Copies of a state share one body until own() splits it,
 * so entries are changed through own(). The held sets are a cache in that body, filled by
 * computeHeldSets and dropped when a mutex entry is removed or changes state.
 */
#include "ta/TaUnitLockState.h"

#include "core/InternalError.h"
#include "diag/catalogue/Catalogue.h"
#include "ta/UnitImp.h"

#include <algorithm>
#include <atomic>

namespace tarvex::ta {

const char *accessTypeText(AccessKind kind) {
  static const char *const texts[] = {"atomic read", "read", "atomic write", "write"};
  return texts[kind & 3];
}

// Gives a body that no other state shares, made or copied when needed. References into entries
// taken before the call may point to the old body, so they must be fetched again after it.
TaUnitLockState::Body &TaUnitLockState::own() {
  if (!shared_)
    shared_ = llvm::makeIntrusiveRefCnt<Body>();
  else if (shared_->UseCount() != 1)
    shared_ = llvm::makeIntrusiveRefCnt<Body>(*shared_);
  else
    // The last owner: what other threads did with the body before they let it go is seen.
    std::atomic_thread_fence(std::memory_order_acquire);
  return *shared_;
}

// Takes the entries from first on. The held sets and inherited_ are not taken over, and no body is
// made when nothing is left to copy.
TaUnitLockState::TaUnitLockState(const TaUnitLockState &other, size_t first) {
  const std::vector<LockEntry> &from = other.entries();
  if (first < from.size())
    own().entries.assign(from.begin() + first, from.end());
}

TaUnitLockState TaUnitLockState::lockedEntriesOf(const TaUnitLockState &other) {
  TaUnitLockState result;
  for (const LockEntry &e : other.entries())
    if (!e.locker && e.state == 1) {
      LockEntry copy = e;
      // Clearing the group cuts the tie to the try-lock, so a later resolveTryLock or
      // markTryLockUnknown leaves this entry alone.
      copy.group = 0;
      result.own().entries.push_back(copy);
    }
  if (!result.entries().empty())
    result.computeHeldSets();
  return result;
}

void TaUnitLockState::clear() { *this = TaUnitLockState(); }

void TaUnitLockState::resetWithInheritedLock(uint32_t index, clang::SourceLocation location) {
  clear();
  own().entries.push_back({location, index, 0, 0, false, false, 1});
  // The first entry now counts as inherited: heldSet includes it, but findOwn does not see it, so
  // unlocking it here is reported as not locked. This must follow clear, which replaces the whole
  // state.
  inherited_ = 1;
}

// Searches from the newest entry down to inherited_, so a mutex locked twice gives its later lock.
// With inherited_ 1 and indexes 3, 5, 3 the search for 3 gives 2; with just the first entry it
// gives -1. A negative state matches any.
int TaUnitLockState::findOwn(uint32_t index, int state) const {
  const std::vector<LockEntry> &entries = this->entries();
  for (size_t i = entries.size(); i > inherited_; --i) {
    const LockEntry &e = entries[i - 1];
    if (e.index == index && (state < 0 || e.state == state))
      return int(i - 1);
  }
  return -1;
}

void TaUnitLockState::dropHeldSets() {
  if (!shared_)
    return;
  // Without entries the state holds no body, as one that never had any.
  if (shared_->entries.empty()) {
    shared_ = nullptr;
    return;
  }
  if (shared_->held.size() == 0 && shared_->exclusive.size() == 0)
    return;
  Body &body = own();
  body.held = BitSet();
  body.exclusive = BitSet();
}

void TaUnitLockState::computeHeldSets() {
  if (shared_ && shared_->held.size() != 0)
    return;
  // Computed in this state's own body: a copy sharing the entries keeps its sets as they were.
  Body &body = own();
  uint32_t largest = 0;
  for (const LockEntry &e : body.entries)
    if (!e.locker)
      largest = std::max(largest, e.index);
  // Writing even a false bit gives the sets a size, so they count as computed when nothing is
  // held.
  body.held.setBit(largest, false);
  body.exclusive.setBit(largest, false);
  for (const LockEntry &e : body.entries)
    if (!e.locker && e.state == 1) {
      body.held.setBit(e.index);
      if (!e.shared)
        body.exclusive.setBit(e.index);
    }
}

const BitSet &TaUnitLockState::heldSet(AccessKind kind) {
  // Most paths hold nothing: they share one empty pair of sets (what computeHeldSets makes
  // of no entries) and so keep no words of their own that each copy of the path would copy.
  if (entries().empty()) {
    static const BitSet none = [] {
      BitSet set;
      set.setBit(0, false);
      return set;
    }();
    return none;
  }
  computeHeldSets();
  return isWriteKind(kind) ? shared_->exclusive : shared_->held;
}

void TaUnitLockState::lock(UnitImp &unit, uint32_t index, bool shared, uint32_t sequence, uint32_t group,
                           clang::SourceLocation location, bool tryEvent) {
  int found = findOwn(index);
  // Event codes are a base plus 1 for shared: a plain shared lock is 7, an exclusive try-lock
  // event 16.
  int code = group == 0 || !tryEvent ? 6 + shared : 16 + shared;
  if (unit.isLockerIndex(index)) {
    unit.noteLockerEventOfIndex(index, code, location);
    if (found >= 0) {
      if (auto b = unit.report(location, diag::locker_already_locked))
        unit.addMutexArgument(*b, index);
      unit.report(entries()[found].location, diag::locked_here);
      unit.reportHistory(index, 0);
      return;
    }
    // An entry with a group is a try-lock of unknown outcome, state 2, until resolveTryLock
    // settles it; with group 0 it is held at once. The locker's entry goes in before those of its
    // mutexes.
    own().entries.push_back({location, index, sequence, group, true, shared, uint8_t(group == 0 ? 1 : 2)});
    if (TaLocker *locker = unit.lockerOfIndex(index))
      for (uint32_t m : locker->mutexes) {
        size_t before = entries().size();
        lock(unit, m, shared, sequence, group, location, tryEvent);
        // The nested call may add nothing, and back() would then be an older entry that must not
        // be marked.
        if (entries().size() > before)
          own().entries.back().viaLocker = true;
      }
    return;
  }
  if (found >= 0) {
    unit.noteRecursiveLock(index);
    if (shared && !entries()[found].shared) {
      if (auto b = unit.report(location, diag::share_operation_on_exclusively_locked_mutex)) {
        unit.addMutexArgument(*b, index);
        *b << 0;
      }
      unit.report(entries()[found].location, diag::locked_here);
      unit.reportHistory(index, 0);
    }
  }
  unit.addMutexUse(index, found >= 0, shared, location);
  unit.noteMutexEvent(index, code, location);
  Body &body = own();
  body.entries.push_back({location, index, sequence, group, false, shared, uint8_t(group == 0 ? 1 : 2)});
  if (body.held.size() != 0) {
    body.held.setBit(index);
    if (!shared)
      body.exclusive.setBit(index);
  }
}

void TaUnitLockState::addLockerLock(uint32_t index, bool shared, uint32_t sequence, clang::SourceLocation location) {
  own().entries.push_back({location, index, sequence, 0, true, shared, 1});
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
  // The mutexes go first and in reverse. With entries L, M1, M2 the calls remove M2, M1 and then
  // L, each the last entry at that time, so no order mismatch is reported. A mutex no longer
  // locked is passed over.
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
  const LockEntry &entry = entries()[found];
  if (size_t(found) + 1 == entries().size()) {
    if (shared && !entry.shared) {
      if (auto b = unit.report(location, diag::share_operation_on_exclusively_locked_mutex)) {
        unit.addMutexArgument(*b, index);
        *b << 1;
      }
      unit.report(entry.location, diag::locked_here);
      unit.reportHistory(index, 0);
      return;
    }
  } else if (!(entry.sequence != 0 && entry.sequence == entries().back().sequence)) {
    // Reached when the entry is not the last and was not locked in one step with it: sequences 5,
    // 5 may be unlocked in either order, 4, 5 only from the end, and 0 never matches. The entry is
    // still removed below.
    unit.report(location, diag::unlock_order_mismatch);
    unit.report(entry.location, diag::locked_here);
    unit.reportHistory(index, 0);
  }
  std::vector<LockEntry> &entries = own().entries;
  entries.erase(entries.begin() + found);
  // Lockers are not in the held sets, so removing one leaves the sets right.
  if (!locker)
    dropHeldSets();
}

void TaUnitLockState::removeEntry(uint32_t index) {
  int found = findOwn(index);
  TRVX_CHECK(found >= 0);
  std::vector<LockEntry> &entries = own().entries;
  entries.erase(entries.begin() + found);
  dropHeldSets();
}

void TaUnitLockState::resolveTryLock(UnitImp &unit, uint32_t group, bool locked) {
  if (group == 0)
    return;
  bool changed = false;
  // Noting the state may keep a copy of it: each change is made in a body of this state's own.
  for (size_t i = 0; i < entries().size(); ++i) {
    if (entries()[i].group != group)
      continue;
    LockEntry &e = own().entries[i];
    // A failed try-lock stays in the list with state 0, which isUnlocked treats as not held.
    e.state = locked ? 1 : 0;
    changed = true;
    if (locked)
      unit.noteLockState(*this, e.location);
  }
  if (changed)
    dropHeldSets();
}

void TaUnitLockState::markTryLockUnknown(uint32_t group) {
  if (group == 0 || std::none_of(entries().begin(), entries().end(),
                                 [&](const LockEntry &e) { return e.group == group; }))
    return;
  for (LockEntry &e : own().entries)
    if (e.group == group)
      e.state = 2;
  dropHeldSets();
}

bool TaUnitLockState::isLocked(uint32_t index) const { return findOwn(index, 1) >= 0; }

bool TaUnitLockState::isStateUnknown(uint32_t index) const {
  int found = findOwn(index);
  return found >= 0 && entries()[found].state == 2;
}

// Not the opposite of isLocked: an own entry of state 2 alone makes both false.
bool TaUnitLockState::isUnlocked(uint32_t index) const {
  const std::vector<LockEntry> &entries = this->entries();
  for (size_t i = inherited_; i < entries.size(); ++i)
    if (entries[i].index == index && entries[i].state != 0)
      return false;
  return true;
}

namespace {
// Bits of the filter leave out entries: 1 lockers and what they locked, 2 entries with state 0, 4
// entries with state 2.
bool skipped(const LockEntry &e, unsigned filter) {
  if ((filter & 1) && (e.locker || e.viaLocker))
    return true;
  if ((filter & 2) && e.state == 0)
    return true;
  return (filter & 4) && e.state == 2;
}
} // namespace

bool TaUnitLockState::sameLockState(const TaUnitLockState &a, const TaUnitLockState &b, unsigned filter) {
  // Shared entries (or none on both sides) are the same under every filter.
  if (a.shared_ == b.shared_)
    return true;
  const std::vector<LockEntry> &x = a.entries(), &y = b.entries();
  size_t i = 0, j = 0;
  for (;;) {
    while (i < x.size() && skipped(x[i], filter))
      ++i;
    while (j < y.size() && skipped(y[j], filter))
      ++j;
    bool aEnd = i == x.size(), bEnd = j == y.size();
    if (aEnd || bEnd)
      return aEnd && bEnd;
    // Only index and mode are compared, in list order; state, group and place are not. With filter
    // 2, M1 held plus M2 at state 0 equals M1 alone.
    if (x[i].index != y[j].index || x[i].shared != y[j].shared)
      return false;
    ++i, ++j;
  }
}

bool TaUnitLockState::operator<(const TaUnitLockState &other) const {
  const std::vector<LockEntry> &mine = entries(), &theirs = other.entries();
  size_t i = 0, j = 0;
  for (;;) {
    while (i < mine.size() && mine[i].locker)
      ++i;
    while (j < theirs.size() && theirs[j].locker)
      ++j;
    bool aEnd = i == mine.size(), bEnd = j == theirs.size();
    // A list that is the start of the other comes first; of two equal lists neither is less, as an
    // ordered container needs.
    if (aEnd || bEnd)
      return aEnd && !bEnd;
    const LockEntry &x = mine[i], &y = theirs[j];
    if (x.index != y.index)
      return x.index < y.index;
    if (x.shared != y.shared)
      return x.shared;
    if (x.group != y.group)
      return x.group < y.group;
    // States 0 and 2 rank alike and come before 1.
    if ((x.state == 1) != (y.state == 1))
      return y.state == 1;
    ++i, ++j;
  }
}

void TaUnitLockState::reportLocksHeldAtExit(UnitImp &unit, clang::SourceLocation location) const {
  for (const LockEntry &e : entries()) {
    // Lockers are passed over, as lock gives the mutexes they lock entries of their own; an
    // untested try-lock counts as held.
    if (e.locker || (e.state != 1 && e.state != 2))
      continue;
    if (auto b = unit.report(location, diag::mutex_locked_without_unlock))
      unit.addMutexArgument(*b, e.index);
    unit.report(e.location, diag::locked_here);
    unit.reportHistory(e.index, 0);
  }
}

} // namespace tarvex::ta
