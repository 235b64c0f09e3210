#include "diag/ParameterSuppressions.h"

#include <gtest/gtest.h>

using namespace tarvex;

namespace {

ParameterSuppression record(const std::string &pattern, std::initializer_list<unsigned> numbers) {
  ParameterSuppression r;
  r.pattern = pattern;
  for (unsigned n : numbers)
    r.numbers.insert(n);
  return r;
}

/// Whether `numbers` holds exactly the numbers some record of `list` names, among 1..999.
void expectUnionOf(const std::vector<ParameterSuppression> &list, const MessageNumberSet &numbers) {
  for (unsigned n = 1; n < 1000; ++n) {
    bool named = false;
    for (const ParameterSuppression &r : list)
      named = named || r.numbers.contains(n);
    EXPECT_EQ(numbers.contains(n), named) << n;
  }
}

} // namespace

// The numbers the lists in force name follow every addition and every replay to earlier
// lengths: a message whose number they lack is matched against no record.
TEST(ParameterPatterns, NamedNumbersFollowTheLists) {
  ParameterPatterns p;
  MessageNumberSet frozen;
  frozen.insert(9);
  ASSERT_TRUE(p.add(record("a*", {534, 550}), false, frozen));
  ASSERT_TRUE(p.add(record("b", {9, 10}), false, frozen)); // 9 is frozen: the '-' record loses it
  ASSERT_TRUE(p.add(record("c", {9, 700}), true, frozen));
  EXPECT_FALSE(p.add(record("c", {9, 700}), true, frozen)) << "the same record again";
  expectUnionOf(p.suppressing(), p.suppressingNumbers());
  expectUnionOf(p.enabling(), p.enablingNumbers());
  EXPECT_TRUE(p.suppressingNumbers().contains(550));
  EXPECT_FALSE(p.suppressingNumbers().contains(9));
  EXPECT_TRUE(p.enablingNumbers().contains(9));

  p.replay(1, 0);
  ASSERT_EQ(p.suppressing().size(), 1u);
  expectUnionOf(p.suppressing(), p.suppressingNumbers());
  EXPECT_FALSE(p.suppressingNumbers().contains(10));
  EXPECT_TRUE(p.enablingNumbers().empty());

  p.replay(p.suppressHistoryLength(), p.enableHistoryLength());
  expectUnionOf(p.suppressing(), p.suppressingNumbers());
  expectUnionOf(p.enabling(), p.enablingNumbers());
  EXPECT_TRUE(p.suppressingNumbers().contains(10));
  EXPECT_TRUE(p.enablingNumbers().contains(700));
}
