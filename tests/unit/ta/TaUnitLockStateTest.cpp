// The held sets of a path's lock state: a state without entries answers with one shared
// empty set (one bit, none set) in both modes, the same answer a state computes from entries
// that hold nothing; a state with entries answers from its own entries, also after entries
// come and go and after copies.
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

} // namespace
} // namespace tarvex::ta
