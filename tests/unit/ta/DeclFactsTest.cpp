// The per-module answers the thread analysis keeps about declarations: each fact of each
// declaration is computed once, the facts of one declaration do not mix, and a fact may
// be computed from another fact of the same cache.
#include "ta/DeclFacts.h"

#include <gtest/gtest.h>

#include <map>
#include <utility>

namespace tarvex::ta {
namespace {

// The cache only keeps the pointers: stand-in addresses serve as declarations.
const clang::Decl *decl(int n) {
  static char storage[16];
  return reinterpret_cast<const clang::Decl *>(&storage[n]);
}

TEST(DeclFacts, EachFactComputedOnce) {
  DeclFacts facts;
  std::map<std::pair<int, int>, int> computed;
  struct Case {
    int decl;
    DeclFacts::Fact fact;
    bool answer;
  };
  const Case cases[] = {
      {0, DeclFacts::Tracked, true},          {0, DeclFacts::SharedVariable, false},
      {0, DeclFacts::RecordedAccess, true},   {1, DeclFacts::Tracked, false},
      {1, DeclFacts::SharedVariable, true},   {2, DeclFacts::RecordedAccess, false},
  };
  for (int round = 0; round < 3; ++round)
    for (const Case &c : cases) {
      // Later rounds offer the opposite answer: the first one must stay.
      bool offered = round == 0 ? c.answer : !c.answer;
      bool got = facts.get(decl(c.decl), c.fact, [&] {
        ++computed[{c.decl, int(c.fact)}];
        return offered;
      });
      EXPECT_EQ(got, c.answer) << "decl " << c.decl << " fact " << int(c.fact) << " round " << round;
    }
  for (const Case &c : cases)
    EXPECT_EQ((computed[{c.decl, int(c.fact)}]), 1) << "decl " << c.decl << " fact " << int(c.fact);
  EXPECT_EQ(facts.size(), 3u);
}

TEST(DeclFacts, FactComputedFromAnotherFact) {
  DeclFacts facts;
  int tracked = 0, shared = 0;
  auto isTracked = [&](int n) {
    return facts.get(decl(n), DeclFacts::Tracked, [&] {
      ++tracked;
      return n % 2 == 0;
    });
  };
  auto isShared = [&](int n) {
    return facts.get(decl(n), DeclFacts::SharedVariable, [&] {
      ++shared;
      return isTracked(n) && n < 4;
    });
  };
  // The inner fact of a declaration not seen before is added while the outer one is
  // computed (the map grows under it).
  for (int n = 0; n < 8; ++n)
    EXPECT_EQ(isShared(n), n % 2 == 0 && n < 4) << n;
  for (int n = 0; n < 8; ++n) {
    EXPECT_EQ(isShared(n), n % 2 == 0 && n < 4) << n;
    EXPECT_EQ(isTracked(n), n % 2 == 0) << n;
  }
  EXPECT_EQ(tracked, 8);
  EXPECT_EQ(shared, 8);
}

} // namespace
} // namespace tarvex::ta
