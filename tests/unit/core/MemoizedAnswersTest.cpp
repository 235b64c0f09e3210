// Answers kept at their first asking by a computation that keeps other answers of the same
// map on its way: each key worked out once, every answer kept where it belongs, whether the
// map grew meanwhile or not.
#include "core/MemoizedAnswers.h"

#include "llvm/ADT/DenseMap.h"

#include <gtest/gtest.h>

#include <functional>

using namespace tarvex;

namespace {

/// The sum 1 + 2 + ... + n, each term's answer asked of the map: asking about n keeps the
/// answers of n - 1 down to 1 before that of n.
struct Sums {
  llvm::DenseMap<int, long> kept;
  int computed = 0;
  long of(int n) {
    return memoizedIn(kept, n, [&] {
      ++computed;
      return n <= 1 ? long(n) : n + of(n - 1);
    });
  }
};

TEST(MemoizedAnswers, EachKeyWorkedOutOnceWhileTheMapGrows) {
  Sums sums;
  const size_t before = sums.kept.getMemorySize();
  EXPECT_EQ(sums.of(500), 125250);
  EXPECT_GT(sums.kept.getMemorySize(), before); // the map grew under the first asking
  EXPECT_EQ(sums.computed, 500);
  EXPECT_EQ(sums.of(500), 125250);
  EXPECT_EQ(sums.of(250), 31375);
  EXPECT_EQ(sums.computed, 500);
  for (int n : {1, 2, 3, 100, 499, 500})
    EXPECT_EQ(sums.kept.lookup(n), long(n) * (n + 1) / 2) << n;
}

TEST(MemoizedAnswers, AnswersKeptWithoutGrowth) {
  Sums sums;
  sums.kept.reserve(64); // room for every answer: the entry made first is filled in place
  const size_t before = sums.kept.getMemorySize();
  EXPECT_EQ(sums.of(10), 55);
  EXPECT_EQ(sums.kept.getMemorySize(), before);
  EXPECT_EQ(sums.kept.size(), 10u);
  for (int n = 1; n <= 10; ++n)
    EXPECT_EQ(sums.kept.lookup(n), long(n) * (n + 1) / 2) << n;
  EXPECT_EQ(sums.of(11), 66);
  EXPECT_EQ(sums.computed, 11);
}

} // namespace
