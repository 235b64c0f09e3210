// The held sets of a path's lock state: a state without entries answers with one shared
// empty set (one bit, none set) in both modes, the same answer a state computes from entries
// that hold nothing; a state with entries answers from its own entries, also after entries
// come and go and after copies. Copies share their entries and held sets until one changes them.
#include "ta/TaUnitLockState.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tarvex::ta {
namespace {

/// The set as "size:bit,bit".
std::string text(const BitSet &set) {
  std::string out = std::to_string(set.size()) + ":";
  for (uint32_t i = 0; i < set.size(); ++i)
    if (set.testBit(i))
      out += std::to_string(i) + ",";
  return out;
}

/// "held|exclusive" of a state.
std::string held(TaUnitLockState &state) { return text(state.heldSet(Read)) + "|" + text(state.heldSet(Write)); }

TEST(TaUnitLockStateHeldSets, StatesWithoutEntriesShareOneEmptySet) {
  TaUnitLockState a, b;
  EXPECT_EQ(held(a), "1:|1:");
  EXPECT_EQ(&a.heldSet(Read), &b.heldSet(Write));
  EXPECT_EQ(&a.heldSet(AtomicRead), &a.heldSet(AtomicWrite));
  TaUnitLockState none = TaUnitLockState::lockedEntriesOf(a);
  EXPECT_EQ(held(none), "1:|1:");
  EXPECT_EQ(&none.heldSet(Read), &a.heldSet(Read));
}

TEST(TaUnitLockStateHeldSets, AnswersFollowTheEntries) {
  struct Case {
    const char *name;
    void (*make)(TaUnitLockState &);
    const char *expected;
  };
  const Case cases[] = {
      {"inherited lock", [](TaUnitLockState &s) { s.resetWithInheritedLock(5, {}); }, "6:5,|6:5,"},
      // A locker's own entry is not a mutex held: the answer is that of no entries.
      {"locker only", [](TaUnitLockState &s) { s.addLockerLock(2, false, 1, {}); }, "1:|1:"},
      {"locker taken away",
       [](TaUnitLockState &s) {
         s.addLockerLock(2, false, 1, {});
         s.removeEntry(2);
       },
       "1:|1:"},
      {"inherited lock cleared",
       [](TaUnitLockState &s) {
         s.resetWithInheritedLock(3, {});
         (void)s.heldSet(Read);
         s.clear();
       },
       "1:|1:"},
      {"inherited lock, locker", [](TaUnitLockState &s) {
         s.resetWithInheritedLock(4, {});
         s.addLockerLock(7, true, 1, {});
       },
       "5:4,|5:4,"},
  };
  for (const Case &c : cases) {
    TaUnitLockState state;
    c.make(state);
    EXPECT_EQ(held(state), c.expected) << c.name;
    TaUnitLockState copy = state;
    EXPECT_EQ(held(copy), c.expected) << c.name << " (copy)";
    TaUnitLockState locked = TaUnitLockState::lockedEntriesOf(state);
    EXPECT_EQ(held(locked), c.expected) << c.name << " (locked entries)";
  }
}

TEST(TaUnitLockStateHeldSets, AStateWithEntriesKeepsItsOwnSets) {
  TaUnitLockState empty, locked;
  locked.resetWithInheritedLock(1, {});
  EXPECT_NE(&locked.heldSet(Read), &empty.heldSet(Read));
  EXPECT_NE(&locked.heldSet(Read), &locked.heldSet(Write));
  EXPECT_EQ(held(locked), "2:1,|2:1,");
  // Exchanging the states exchanges the answers.
  locked.swap(empty);
  EXPECT_EQ(held(locked), "1:|1:");
  EXPECT_EQ(held(empty), "2:1,|2:1,");
}


/// The entries as "index:state," in order.
std::string entries(const TaUnitLockState &state) {
  std::string out;
  for (const LockEntry &e : state.entries())
    out += std::to_string(e.index) + ":" + std::to_string(e.state) + ",";
  return out;
}

// Copies share the entries until one of them changes them; the change is the changer's own.
TEST(TaUnitLockStateSharing, CopiesShareUntilOneChanges) {
  struct Case {
    const char *name;
    void (*change)(TaUnitLockState &);
    const char *changed;
    bool stillShared;
  };
  const Case cases[] = {
      {"locker added", [](TaUnitLockState &s) { s.addLockerLock(9, false, 1, {}); }, "1:1,4:1,9:1,", false},
      {"entry removed", [](TaUnitLockState &s) { s.removeEntry(4); }, "1:1,", false},
      {"cleared", [](TaUnitLockState &s) { s.clear(); }, "", false},
      // Computing the held sets fills a body of the copy's own (the original keeps none).
      {"held sets asked", [](TaUnitLockState &s) { (void)s.heldSet(Read); }, "1:1,4:1,", false},
      // A try-lock group no entry has changes nothing, and nothing is copied for it.
      {"no entry of the group", [](TaUnitLockState &s) { s.markTryLockUnknown(2); }, "1:1,4:1,", true},
      {"no try-lock resolved", [](TaUnitLockState &s) { s.markTryLockUnknown(0); }, "1:1,4:1,", true},
  };
  for (const Case &c : cases) {
    TaUnitLockState original;
    original.resetWithInheritedLock(1, {});
    original.addLockerLock(4, false, 1, {});
    TaUnitLockState copy = original;
    EXPECT_TRUE(copy.sharesEntriesWith(original)) << c.name;
    EXPECT_TRUE(TaUnitLockState::sameLockState(copy, original, 0)) << c.name;
    c.change(copy);
    EXPECT_EQ(entries(copy), c.changed) << c.name;
    EXPECT_EQ(entries(original), "1:1,4:1,") << c.name;
    EXPECT_EQ(copy.sharesEntriesWith(original), c.stillShared) << c.name;
  }
}

TEST(TaUnitLockStateSharing, StatesWithoutEntriesShareNothing) {
  TaUnitLockState a, b;
  EXPECT_FALSE(a.sharesEntriesWith(b));
  EXPECT_TRUE(TaUnitLockState::sameLockState(a, b, 0));
  // The last entry taken away leaves a state like one that never had any.
  a.addLockerLock(3, false, 1, {});
  TaUnitLockState copy = a;
  copy.removeEntry(3);
  EXPECT_EQ(entries(copy), "");
  EXPECT_EQ(entries(a), "3:1,");
  EXPECT_EQ(held(copy), "1:|1:");
  EXPECT_EQ(&copy.entries(), &b.entries());
}

TEST(TaUnitLockStateSharing, HeldSetsOfACopyAreItsOwn) {
  TaUnitLockState original;
  original.resetWithInheritedLock(2, {});
  original.addLockerLock(5, false, 1, {});
  EXPECT_EQ(held(original), "3:2,|3:2,");
  // Sets computed before the copy are shared with it; a change drops only the changer's.
  TaUnitLockState copy = original;
  EXPECT_EQ(&copy.heldSet(Read), &original.heldSet(Read));
  copy.removeEntry(5);
  EXPECT_EQ(held(copy), "3:2,|3:2,");
  EXPECT_NE(&copy.heldSet(Read), &original.heldSet(Read));
  EXPECT_EQ(entries(original), "2:1,5:1,");
}

} // namespace
} // namespace tarvex::ta
