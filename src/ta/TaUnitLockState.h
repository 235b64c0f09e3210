// The lock state of one path of a function walk: which mutexes and lockers are locked, in
// which order, in which mode, where, and which are the outcome of a try-lock whose result
// is not yet known. Value tracking copies it at branches and compares it where paths meet:
// copies share their entries and held sets until one of them changes them.
#pragma once
#include "metrics/BitSet.h"

#include "clang/Basic/SourceLocation.h"
#include "llvm/ADT/IntrusiveRefCntPtr.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace tarvex::ta {

class UnitImp;

/// Atomic read 0, read 1, atomic write 2, write 3.
enum AccessKind : uint8_t { AtomicRead = 0, Read = 1, AtomicWrite = 2, Write = 3 };
/// "read", "write", "atomic read", "atomic write".
const char *accessTypeText(AccessKind kind);
inline bool isWriteKind(AccessKind kind) { return kind >= AtomicWrite; }

struct LockEntry {
  clang::SourceLocation location;
  uint32_t index = 0;
  uint32_t sequence = 0;
  uint32_t group = 0;
  bool locker = false;
  bool shared = false;
  /// 0 not locked, 1 locked, 2 unknown (a try-lock not yet decided).
  uint8_t state = 1;
  /// A mutex held through a locker, which its destruction unlocks.
  bool viaLocker = false;
};

class TaUnitLockState {
public:
  TaUnitLockState() = default;
  /// The entries of `other` from position `first` on.
  TaUnitLockState(const TaUnitLockState &other, size_t first);
  /// Only the locked mutex entries, in lock order, with both held sets filled (a state
  /// without entries has its held sets without words of its own).
  static TaUnitLockState lockedEntriesOf(const TaUnitLockState &other);

  void clear();
  void swap(TaUnitLockState &other) noexcept {
    std::swap(shared_, other.shared_);
    std::swap(inherited_, other.inherited_);
    std::swap(sequenceCounter_, other.sequenceCounter_);
    std::swap(groupCounter_, other.groupCounter_);
  }
  void resetWithInheritedLock(uint32_t index, clang::SourceLocation location);
  uint32_t nextSequence() { return ++sequenceCounter_; }
  uint32_t nextTryLockGroup() { return ++groupCounter_; }

  /// A lock with a try-lock group other than 0 is in doubt until its result is tested; it
  /// is noted as "try locked" unless the function waits for the mutex (`tryEvent` false).
  void lock(UnitImp &unit, uint32_t index, bool shared, uint32_t sequence, uint32_t group,
            clang::SourceLocation location, bool tryEvent = true);
  /// A locker that takes over mutexes locked already.
  void addLockerLock(uint32_t index, bool shared, uint32_t sequence, clang::SourceLocation location);
  void unlock(UnitImp &unit, uint32_t index, bool shared, clang::SourceLocation location);

  void resolveTryLock(UnitImp &unit, uint32_t group, bool locked);
  void markTryLockUnknown(uint32_t group);

  bool isLocked(uint32_t index) const;
  bool isStateUnknown(uint32_t index) const;
  bool isUnlocked(uint32_t index) const;
  /// The mutexes held in any mode (read kinds) or exclusively (write kinds). A state
  /// without entries answers with one shared empty set of one bit.
  const BitSet &heldSet(AccessKind kind);

  /// Equal entry lists; filter bit 1 skips lockers and the mutexes they hold, bit 2
  /// entries in state 0 (and, with bit 4, in state 2), bit 4 alone entries in state 2.
  static bool sameLockState(const TaUnitLockState &a, const TaUnitLockState &b, unsigned filter);
  /// The order of held-only states.
  bool operator<(const TaUnitLockState &other) const;

  /// Message 454 for every mutex still held (state 1 or 2), at `location`.
  void reportLocksHeldAtExit(UnitImp &unit, clang::SourceLocation location) const;

  const std::vector<LockEntry> &entries() const { return shared_ ? shared_->entries : kNoEntries; }
  uint32_t inheritedCount() const { return inherited_; }
  bool hasOwnEntries() const { return entries().size() > inherited_; }
  /// Whether the two share their entries (a copy that neither changed since).
  bool sharesEntriesWith(const TaUnitLockState &other) const { return shared_ && shared_ == other.shared_; }
  /// Removes the latest own entry of the index.
  void removeEntry(uint32_t index);

private:
  void computeHeldSets();
  void dropHeldSets();
  /// The latest own entry of `index` (in state `state` unless it is -1), or -1.
  int findOwn(uint32_t index, int state = -1) const;

  /// The entries and held sets, shared by copies until one changes them (none: no entries
  /// and no held sets).
  struct Body : llvm::ThreadSafeRefCountedBase<Body> {
    std::vector<LockEntry> entries;
    BitSet exclusive;
    BitSet held;
  };
  static inline const std::vector<LockEntry> kNoEntries{};
  /// The body this state alone holds (copied first when it is shared), to change.
  Body &own();

  llvm::IntrusiveRefCntPtr<Body> shared_;
  uint32_t inherited_ = 0;
  uint32_t sequenceCounter_ = 0;
  uint32_t groupCounter_ = 0;
};

} // namespace tarvex::ta
