// The answers kept in front of a costly question about a node: a node asked again is answered
// from its slot, two nodes of one slot each get their own answer, the answer is the
// question's own, and an answer holds only for its generation and what else it depends on.
#include "core/RecentAnswers.h"

#include <gtest/gtest.h>

#include <map>

namespace tarvex {
namespace {

// The table only keeps the addresses: stand-in addresses serve as nodes. Slots are chosen by
// the address over 16, so addresses 16 apart take neighbouring slots and addresses 16 * N
// apart share one.
const void *node(size_t n) {
  alignas(16) static char storage[16 * 64];
  return &storage[n * 16];
}

/// The answer for `key` from `answers`, worked out by `compute()` unless kept.
template <typename Answers, typename Compute>
bool answerOf(Answers &answers, const void *key, Compute compute, unsigned generation = 0, int extra = 0) {
  if (const bool *known = answers.find(key, generation, extra))
    return *known;
  const bool answer = compute();
  answers.keep(key, generation, answer, extra);
  return answer;
}

TEST(RecentAnswers, AnswersAgainWithoutAsking) {
  RecentAnswers<bool, int, 8> answers;
  std::map<const void *, int> asked;
  auto question = [&](size_t n) { return answerOf(answers, node(n), [&] { return ++asked[node(n)], n % 3 == 0; }); };
  struct Case {
    size_t node;
    bool answer;
    int askedAfter;
  };
  const Case cases[] = {
      {0, true, 1}, {1, false, 1}, {0, true, 1}, {1, false, 1}, {7, false, 1}, {3, true, 1}, {7, false, 1},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(question(c.node), c.answer) << c.node;
    EXPECT_EQ(asked[node(c.node)], c.askedAfter) << c.node;
  }
}

TEST(RecentAnswers, SharedSlotAsksAgain) {
  RecentAnswers<bool, int, 4> answers;
  int asked = 0;
  // 1 and 5 share a slot of four: each takes it over from the other and is asked again.
  auto question = [&](size_t n) { return answerOf(answers, node(n), [&] { return ++asked, n == 5; }); };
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

TEST(RecentAnswers, OtherGenerationOrExtraAsksAgain) {
  RecentAnswers<bool, int, 4> answers;
  int asked = 0;
  auto question = [&](unsigned generation, int extra) {
    return answerOf(answers, node(1), [&] { return ++asked, extra == 2; }, generation, extra);
  };
  EXPECT_FALSE(question(1, 0));
  EXPECT_FALSE(question(1, 0));
  EXPECT_EQ(asked, 1);
  // A later unit's tree may hold another node at the same address.
  EXPECT_FALSE(question(2, 0));
  EXPECT_EQ(asked, 2);
  // An answer that depends on more than the node is kept with it.
  EXPECT_TRUE(question(2, 2));
  EXPECT_EQ(asked, 3);
  EXPECT_TRUE(question(2, 2));
  EXPECT_EQ(asked, 3);
}

} // namespace
} // namespace tarvex
