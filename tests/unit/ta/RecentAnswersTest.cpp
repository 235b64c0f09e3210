// The answers kept in front of a question asked at every name: a declaration asked again
// is answered from its slot, two declarations of one slot each get their own answer, and
// the answer is the question's own.
#include "ta/RecentAnswers.h"

#include <gtest/gtest.h>

#include <map>

namespace tarvex::ta {
namespace {

// The table only keeps the addresses: stand-in addresses serve as declarations. Slots are
// chosen by the address over 16, so addresses 16 apart take neighbouring slots and
// addresses 16 * Slots apart share one.
const void *decl(size_t n) {
  alignas(16) static char storage[16 * 64];
  return &storage[n * 16];
}

TEST(RecentAnswers, AnswersAgainWithoutAsking) {
  RecentAnswers<8> answers;
  std::map<const void *, int> asked;
  auto question = [&](size_t n) { return answers.get(decl(n), [&] { return ++asked[decl(n)], n % 3 == 0; }); };
  struct Case {
    size_t decl;
    bool answer;
    int askedAfter;
  };
  const Case cases[] = {
      {0, true, 1}, {1, false, 1}, {0, true, 1}, {1, false, 1}, {7, false, 1}, {3, true, 1}, {7, false, 1},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(question(c.decl), c.answer) << c.decl;
    EXPECT_EQ(asked[decl(c.decl)], c.askedAfter) << c.decl;
  }
}

TEST(RecentAnswers, SharedSlotAsksAgain) {
  RecentAnswers<4> answers;
  int asked = 0;
  // 1 and 5 share a slot of four: each takes it over from the other and is asked again.
  auto question = [&](size_t n) { return answers.get(decl(n), [&] { return ++asked, n == 5; }); };
  EXPECT_FALSE(question(1));
  EXPECT_TRUE(question(5));
  EXPECT_FALSE(question(1));
  EXPECT_EQ(asked, 3);
  EXPECT_FALSE(question(1));
  EXPECT_EQ(asked, 3);
  // Another slot is untouched by them.
  EXPECT_FALSE(question(2));
  EXPECT_TRUE(question(5));
  EXPECT_FALSE(question(2));
  EXPECT_EQ(asked, 5);
}

} // namespace
} // namespace tarvex::ta
