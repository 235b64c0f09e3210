// A walk's history pool takes over the storage of the thread's earlier pool (records and their
// pointer facts): it still starts empty, numbers its records from 1, and a record made in it
// holds nothing of the records an earlier walk made in the same storage.
#include "vt/walk/WalkState.h"

#include <gtest/gtest.h>

using namespace tarvex;
using namespace tarvex::vt::walk;

namespace {

// Fills history pools with marked records, ends some of them, and checks what a later or a
// simultaneous pool shows. A pool takes records only once enabled is set; add returns the new
// record's number, counted from 1, and 0 stands for no record. Pointer facts are numbered the same
// way and belong to a record only after backPointer was called for it.
APSIntInterval single(int64_t v) { return APSIntInterval(llvm::APSInt::get(v)); }

// Sets the fields that later tests expect to be empty, so a leftover in reused storage would show.
// Record i + 1 links to number i three times, which makes the first one link to 0, that is to
// nothing.
void fill(History &h, unsigned n) {
  for (unsigned i = 0; i < n; ++i) {
    h.add("earlier", {}, nullptr, CellKind::Integer, single(i), i, i, i);
    History::Record &r = h.back();
    r.zeroTested = true;
    History::PointerFacts &p = h.backPointer();
    p.storage = 9;
    p.hasPointee = true;
    p.pointeeInterval = single(5);
    p.buffer = Buffer{};
  }
}

TEST(HistoryPool, ALaterPoolStartsEmptyWhateverTheEarlierOneHeld) {
  struct Case {
    const char *name;
    unsigned earlier;
  } cases[] = {{"nothing before", 0}, {"a few before", 3}, {"many before", 5000}};
  for (const Case &k : cases) {
    {
      // The inner block ends this pool before the next one is made, so its storage is free to be
      // taken over.
      History first;
      first.enabled = true;
      fill(first, k.earlier);
    }
    History next;
    next.enabled = true;
    EXPECT_EQ(next.add("fresh", {}, nullptr, CellKind::Unknown, std::nullopt, 0), 1u) << k.name;
    const History::Record &r = next[1];
    EXPECT_STREQ(r.text, "fresh") << k.name;
    EXPECT_FALSE(next.intervalOf(r)) << k.name;
    EXPECT_EQ(r.links, (std::array<uint32_t, 3>{0, 0, 0})) << k.name;
    EXPECT_FALSE(r.zeroTested) << k.name;
    EXPECT_EQ(r.pointer, 0u) << k.name;
    // Joining with 0 gives the other record, and joining a record with itself gives that record.
    EXPECT_EQ(next.join(1, 0), 1u) << k.name;
    EXPECT_EQ(next.join(0, 1), 1u) << k.name;
    EXPECT_EQ(next.join(1, 1), 1u) << k.name;
    // Pointer facts are numbered in the new pool too, from 1, and start empty.
    History::PointerFacts &p = next.backPointer();
    EXPECT_EQ(next[1].pointer, 1u) << k.name;
    EXPECT_FALSE(p.hasPointee || p.pointeeInterval || p.buffer) << k.name;
    EXPECT_EQ(p.storage, 0u) << k.name;
    // A second call returns the same facts; it must not start new ones for the same record.
    EXPECT_EQ(&next.backPointer(), &p) << k.name;
  }
}

TEST(HistoryPool, RecordsKeepTheirIntervalsAsGiven) {
  // The limits are sign-extended from 64 bits to the asked width, so -3 is still -3 in 128 bits.
  auto interval = [](unsigned width, bool isUnsigned, int64_t lo, int64_t hi) {
    return APSIntInterval(llvm::APSInt(llvm::APInt(width, uint64_t(lo), true), isUnsigned),
                          llvm::APSInt(llvm::APInt(width, uint64_t(hi), true), isUnsigned));
  };
  // The widths lie on both sides of 64 bits, with whole 64-bit ranges at the edge and 65 bits just
  // past it, so both narrow and wide limits must come back unchanged.
  const struct {
    const char *name;
    std::optional<APSIntInterval> given;
  } cases[] = {
      {"none", std::nullopt},
      {"signed 32", interval(32, false, -5, 7)},
      {"one bit", interval(1, true, 0, 1)},
      {"unsigned 64, whole", APSIntInterval(64, true)},
      {"signed 64, whole", APSIntInterval(64, false)},
      {"signed 128", interval(128, false, -3, INT64_MAX)},
      {"unsigned 8", interval(8, true, 200, 255)},
      {"unsigned 128, whole", APSIntInterval(128, true)},
      {"signed 65", interval(65, false, -1, 1)},
  };
  History h;
  h.enabled = true;
  for (const auto &c : cases)
    h.add(c.name, {}, nullptr, CellKind::Integer, c.given, 0);
  // Numbers follow the order of adding, so id starts at 1 and moves in step with the table.
  for (uint32_t id = 1; const auto &c : cases) {
    std::optional<APSIntInterval> kept = h.intervalOf(h[id++]);
    // Stops the test when only one side has an interval, because kept is dereferenced below.
    ASSERT_EQ(kept.has_value(), c.given.has_value()) << c.name;
    if (c.given) {
      EXPECT_EQ(*kept, *c.given) << c.name;
      EXPECT_EQ(kept->isUnsigned(), c.given->isUnsigned()) << c.name;
      EXPECT_EQ(kept->toString(), c.given->toString()) << c.name;
    }
  }
}

TEST(HistoryPool, PoolsAliveTogetherKeepTheirOwnRecords) {
  History outer;
  outer.enabled = true;
  fill(outer, 4);
  {
    History inner;
    inner.enabled = true;
    EXPECT_EQ(inner.add("inner", {}, nullptr, CellKind::Null, std::nullopt, 0), 1u);
    // The outer pool goes on from its own four records while the inner one is alive and has just
    // given out number 1.
    EXPECT_EQ(outer.add("outer", {}, nullptr, CellKind::NonNull, std::nullopt, 4), 5u);
  }
  // Read after the inner pool has ended, so its end must not have disturbed the outer records.
  EXPECT_STREQ(outer[5].text, "outer");
  EXPECT_EQ(outer[5].links[0], 4u);
  EXPECT_STREQ(outer[4].text, "earlier");
  ASSERT_NE(outer[4].pointer, 0u);
  EXPECT_EQ(outer.pointerFacts(outer[4]).storage, 9u);
  // Nobody called backPointer for record 5, so it has no facts although the records before it do.
  EXPECT_EQ(outer[5].pointer, 0u);
  // A disabled pool makes no record in storage an earlier pool left.
  History off;
  // enabled was never set on this pool, so add makes nothing and returns 0.
  EXPECT_EQ(off.add("none", {}, nullptr, CellKind::Unknown, std::nullopt, 0), 0u);
}

} // namespace
