// A cell's interval kept as words reads back as the interval it was given, compares, merges
// and goes into history records as the interval would; an interval wider than 64 bits is
// numbered in the thread's pool, which a walk empties at its end.
#include "vt/walk/WalkState.h"
#include "vt/IntervalConversions.h"

#include "TestIntervals.h"

#include <gtest/gtest.h>

using namespace tarvex;
using namespace tarvex::test;
using namespace tarvex::vt::walk;

namespace {

struct Case {
  const char *name;
  APSIntInterval interval;
};

std::vector<Case> cases() {
  return {
      {"one bit", uRange(0, 1, 1)},
      {"signed 8, negative", sRange(-128, -3, 8)},
      {"unsigned 8", uRange(200, 255, 8)},
      {"signed 32", sRange(-5, 7)},
      {"signed 32, single", sOne(-1)},
      {"unsigned 32, whole", APSIntInterval(32, true)},
      {"signed 64, whole", APSIntInterval(64, false)},
      {"unsigned 64, top", range("18446744073709551614", "18446744073709551615", 64, true)},
      {"signed 65", sRange(-1, 1, 65)},
      {"signed 128", range("-170141183460469231731687303715884105728", "3", 128, false)},
      {"unsigned 128, whole", APSIntInterval(128, true)},
  };
}

TEST(CellInterval, ReadsAsTheIntervalGiven) {
  wideCellIntervals().clear();
  for (const Case &c : cases()) {
    CellInterval kept = c.interval;
    ASSERT_TRUE(kept) << c.name;
    EXPECT_EQ(*kept, c.interval) << c.name;
    EXPECT_EQ(kept->toString(), c.interval.toString()) << c.name;
    EXPECT_EQ(kept.getBitWidth(), c.interval.getBitWidth()) << c.name;
    EXPECT_EQ(kept.isUnsigned(), c.interval.isUnsigned()) << c.name;
    EXPECT_EQ(kept.isWholeRange(), c.interval.isWholeRange()) << c.name;
    std::optional<APSIntInterval> read = kept;
    EXPECT_EQ(read, c.interval) << c.name;
    const CellInterval whole = CellInterval::wholeRange(c.interval.getBitWidth(), c.interval.isUnsigned());
    EXPECT_EQ(*whole, APSIntInterval::wholeRange(c.interval.getBitWidth(), c.interval.isUnsigned())) << c.name;
    EXPECT_TRUE(whole.isWholeRange()) << c.name;
  }
  CellInterval none = std::optional<APSIntInterval>();
  EXPECT_FALSE(none);
  EXPECT_FALSE(std::optional<APSIntInterval>(none));
  CellInterval reset = sOne(4);
  reset.reset();
  EXPECT_TRUE(reset == none);
}

TEST(CellInterval, ComparesAndMergesAsIntervalsDo) {
  wideCellIntervals().clear();
  const std::vector<Case> all = cases();
  for (const Case &a : all)
    for (const Case &b : all) {
      const CellInterval x = a.interval, y = b.interval;
      EXPECT_EQ(x == y, a.interval == b.interval) << a.name << " / " << b.name;
      APSIntInterval expected = a.interval;
      CellInterval merged = x;
      if (merged.hullOnWords(y)) {
        ASSERT_TRUE(mergeIntervalInto(expected, b.interval)) << a.name << " / " << b.name;
        EXPECT_EQ(*merged, expected) << a.name << " / " << b.name;
      } else {
        // Left for the merge of intervals: wider than a word, or of another type.
        EXPECT_TRUE(merged == x) << a.name << " / " << b.name;
        EXPECT_TRUE(a.interval.getBitWidth() > 64 || a.interval.getBitWidth() != b.interval.getBitWidth() ||
                    a.interval.isUnsigned() != b.interval.isUnsigned())
            << a.name << " / " << b.name;
      }
    }
  // Two wide intervals numbered apart compare by their values.
  EXPECT_TRUE(CellInterval(sRange(-1, 1, 65)) == CellInterval(sRange(-1, 1, 65)));
}

TEST(CellInterval, HistoryRecordsKeepTheCellsInterval) {
  wideCellIntervals().clear();
  History h;
  h.enabled = true;
  for (const Case &c : cases()) {
    uint32_t id = h.addOfCell(c.name, {}, nullptr, CellKind::Integer, CellInterval(c.interval), 0);
    std::optional<APSIntInterval> kept = h.intervalOf(h[id]);
    ASSERT_TRUE(kept) << c.name;
    EXPECT_EQ(*kept, c.interval) << c.name;
    EXPECT_EQ(kept->isUnsigned(), c.interval.isUnsigned()) << c.name;
  }
  uint32_t none = h.addOfCell("none", {}, nullptr, CellKind::Unknown, CellInterval(), 0);
  EXPECT_FALSE(h.intervalOf(h[none]));
  h.enabled = false;
  EXPECT_EQ(h.addOfCell("off", {}, nullptr, CellKind::Integer, CellInterval(sOne(1)), 0), 0u);
}

TEST(CellInterval, WideIntervalsLiveInThePoolUntilTheWalkEnds) {
  std::vector<APSIntInterval> &pool = wideCellIntervals();
  pool.clear();
  const APSIntInterval first = sRange(-3, 3, 128), second = uRange(7, 9, 128);
  Cell a;
  a.interval = first;
  Cell copy = a;
  ASSERT_EQ(pool.size(), 1u);
  EXPECT_EQ(*copy.interval, first);
  // Intervals of a word take no number.
  a.interval = sOne(5);
  EXPECT_EQ(pool.size(), 1u);
  // A walk's end empties the pool: the cells of the next walk number theirs from 0 again
  // and read their own values, not the earlier walk's.
  pool.clear();
  Cell next;
  next.interval = second;
  ASSERT_EQ(pool.size(), 1u);
  EXPECT_EQ(*next.interval, second);
  EXPECT_FALSE(next.interval == CellInterval(first));
}

} // namespace
