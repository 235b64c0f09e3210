// Kept walks of called bodies: a key equal in everything the walk starts from finds the
// kept walk, a change of any keyed input misses it; the watch of the caller's cells sees
// reads and writes below the mark, no read inside a sweep and no write of a sweep that
// forgets escaped cells; the cache keeps a bounded number of walks per definition, stops
// keeping those of a definition whose walks are seldom taken again, and forgets them with
// the syntax tree.
#include "TestIntervals.h"
#include "vt/walk/WalkMemo.h"

#include <gtest/gtest.h>

#include <functional>

using namespace tarvex;
using namespace tarvex::vt::walk;

namespace {

using test::sRange;

MemoKey baseKey() {
  static int context;
  MemoKey k;
  k.context = &context;
  k.pass = 0;
  k.branchDepth = 1;
  k.level = 1;
  k.depthLimit = 3;
  k.history = true;
  ExprValue n;
  n.kind = CellKind::Integer;
  n.interval = sRange(0, 9);
  n.history = 4;
  n.source = 2;
  ExprValue p;
  p.kind = CellKind::NonNull;
  p.buffer = Buffer{16, 1, sRange(0, 0, 128), false};
  k.arguments = {n, p};
  return k;
}

const clang::FunctionDecl *fakeDefinition(uintptr_t n) {
  return reinterpret_cast<const clang::FunctionDecl *>(n * 64);
}

TEST(WalkMemo, EqualKeysMatchWhateverHistoryNumberOrSourceCell) {
  MemoKey a = baseKey(), b = baseKey();
  EXPECT_TRUE(sameKey(a, b));
  // Another history record and another cell read from: the walk starts alike.
  b.arguments[0].history = 90;
  b.arguments[0].source = 7;
  EXPECT_TRUE(sameKey(a, b));
}

TEST(WalkMemo, AChangedKeyedInputMisses) {
  static int otherContext;
  int local = 0;
  const struct {
    const char *name;
    std::function<void(MemoKey &)> change;
  } cases[] = {
      {"context", [](MemoKey &k) { k.context = &otherContext; }},
      {"pass", [](MemoKey &k) { k.pass = 1; }},
      {"result type", [&](MemoKey &k) { k.resultType = &local; }},
      {"glvalue", [](MemoKey &k) { k.glvalue = true; }},
      {"branch depth", [](MemoKey &k) { k.branchDepth = 0; }},
      {"scope depth", [](MemoKey &k) { k.scopeDepth = 4; }},
      {"nesting level", [](MemoKey &k) { k.level = 2; }},
      {"depth limit", [](MemoKey &k) { k.depthLimit = 4; }},
      {"instantiated", [](MemoKey &k) { k.instantiated = true; }},
      {"reporting off", [](MemoKey &k) { k.reportingOff = true; }},
      {"inside try", [](MemoKey &k) { k.insideTry = true; }},
      {"history kept", [](MemoKey &k) { k.history = false; }},
      {"argument count", [](MemoKey &k) { k.arguments.pop_back(); }},
      {"argument kind", [](MemoKey &k) { k.arguments[0].kind = CellKind::Unknown; }},
      {"argument interval", [](MemoKey &k) { k.arguments[0].interval = sRange(0, 8); }},
      {"interval width", [](MemoKey &k) { k.arguments[0].interval = sRange(0, 9, 64); }},
      {"argument without history", [](MemoKey &k) { k.arguments[0].history = 0; }},
      {"vague", [](MemoKey &k) { k.arguments[0].vague = true; }},
      {"zero tested", [](MemoKey &k) { k.arguments[0].zeroTested = true; }},
      {"buffer offset", [](MemoKey &k) { k.arguments[1].buffer->offset = sRange(1, 1, 128); }},
      {"buffer size", [](MemoKey &k) { k.arguments[1].buffer->size = 8; }},
      {"string end", [](MemoKey &k) { k.arguments[1].buffer->nul = 3; }},
      {"no buffer", [](MemoKey &k) { k.arguments[1].buffer.reset(); }},
      {"custody", [](MemoKey &k) { k.arguments[1].custody = Custody::Held; }},
      {"life", [](MemoKey &k) { k.arguments[1].life = Life::Freed; }},
      {"allocator", [](MemoKey &k) { k.arguments[1].allocator = Allocator::Malloc; }},
      {"fixed storage", [](MemoKey &k) { k.arguments[1].fixedStorage = FixedStorage::Static; }},
      {"pointee", [&](MemoKey &k) { k.arguments[1].pointee = reinterpret_cast<const clang::VarDecl *>(&local); }},
      {"static pointee", [&](MemoKey &k) { k.arguments[1].staticPointee = reinterpret_cast<const clang::VarDecl *>(&local); }},
      {"allocation", [&](MemoKey &k) { k.arguments[1].allocation = reinterpret_cast<const clang::Expr *>(&local); }},
  };
  for (const auto &c : cases) {
    MemoKey changed = baseKey();
    c.change(changed);
    EXPECT_FALSE(sameKey(baseKey(), changed)) << c.name;
    EXPECT_FALSE(sameKey(changed, baseKey())) << c.name;
  }
}

TEST(WalkMemo, WatchSeesCallerCellsOutsideSweeps) {
  State s;
  s.cells.resize(8);
  CellWatch::readBelow = CellWatch::writeBelow = 4;
  CellWatch::lowest = std::numeric_limits<size_t>::max();
  CellWatch::sweeps = 0;
  // The walk's own cells.
  (void)s.cells[5];
  s.cells.write(6).kind = CellKind::Null;
  EXPECT_EQ(CellWatch::lowest, std::numeric_limits<size_t>::max());
  {
    // A sweep reads every cell without counting; a write it makes counts.
    CellSweep sweep(Sweep::Merge);
    (void)s.cells[0];
    (void)s.cells[3];
    EXPECT_EQ(CellWatch::lowest, std::numeric_limits<size_t>::max());
    s.cells.write(3).vague = true;
    EXPECT_EQ(CellWatch::lowest, 3u);
  }
  EXPECT_EQ(CellWatch::sweeps, Sweep::Merge);
  {
    // What a sweep forgetting escaped cells writes is done again by a call that takes the
    // kept walk; a sweep inside it counts its writes again.
    CellSweep sweep(Sweep::ForgetEscaped);
    s.cells.write(2).vague = true;
    EXPECT_EQ(CellWatch::lowest, 3u);
    {
      CellSweep inner(Sweep::EarlyEnds);
      s.cells.write(2).vague = true;
      EXPECT_EQ(CellWatch::lowest, 2u);
    }
  }
  EXPECT_FALSE(CellWatch::forgetting);
  EXPECT_EQ(CellWatch::sweeps, Sweep::Merge | Sweep::ForgetEscaped | Sweep::EarlyEnds);
  (void)s.cells[1];
  EXPECT_EQ(CellWatch::lowest, 1u);
  CellWatch::readBelow = CellWatch::writeBelow = 0;
  CellWatch::lowest = std::numeric_limits<size_t>::max();
  CellWatch::sweeps = 0;
  // Nothing is watched between walks.
  (void)s.cells[0];
  s.cells.write(0).vague = true;
  EXPECT_EQ(CellWatch::lowest, std::numeric_limits<size_t>::max());
}

TEST(WalkMemo, CacheKeepsABoundedNumberPerDefinitionAndForgetsWithTheTree) {
  MemoCache &cache = MemoCache::forThread(1000);
  for (size_t i = 0; i < MemoCache::kPerDefinition + 2; ++i) {
    auto e = std::make_unique<MemoEntry>();
    e->nodes = i;
    cache.keep(fakeDefinition(1), std::move(e));
    // Taken often enough to be kept on.
    cache.taken(fakeDefinition(1));
  }
  EXPECT_TRUE(cache.keeps(fakeDefinition(1)));
  cache.keep(fakeDefinition(2), std::make_unique<MemoEntry>());
  const auto *one = cache.entries(fakeDefinition(1));
  ASSERT_NE(one, nullptr);
  ASSERT_EQ(one->size(), MemoCache::kPerDefinition);
  // The oldest gave way.
  EXPECT_EQ(one->front()->nodes, 2u);
  EXPECT_EQ(one->back()->nodes, MemoCache::kPerDefinition + 1);
  EXPECT_EQ(cache.entries(fakeDefinition(3)), nullptr);
  EXPECT_EQ(&MemoCache::forThread(1000), &cache);
  EXPECT_NE(MemoCache::forThread(1000).entries(fakeDefinition(2)), nullptr);
  // Another tree: a definition at the same address is another one.
  EXPECT_EQ(MemoCache::forThread(1001).entries(fakeDefinition(1)), nullptr);
  EXPECT_EQ(MemoCache::forThread(1001).entries(fakeDefinition(2)), nullptr);
}

TEST(WalkMemo, ADefinitionWhoseWalksAreSeldomTakenIsNoLongerKept) {
  MemoCache &cache = MemoCache::forThread(2000);
  const clang::FunctionDecl *often = fakeDefinition(1), *seldom = fakeDefinition(2);
  EXPECT_TRUE(cache.keeps(seldom));
  for (unsigned i = 0; i < MemoCache::kJudgedAfter; ++i) {
    cache.keep(often, std::make_unique<MemoEntry>());
    cache.keep(seldom, std::make_unique<MemoEntry>());
    if (i % MemoCache::kTakenEvery == 0)
      cache.taken(often);
    if (i + 1 < MemoCache::kJudgedAfter)
      EXPECT_TRUE(cache.keeps(seldom)) << i;
  }
  cache.taken(seldom);
  EXPECT_TRUE(cache.keeps(often));
  EXPECT_NE(cache.entries(often), nullptr);
  EXPECT_FALSE(cache.keeps(seldom));
  ASSERT_NE(cache.entries(seldom), nullptr);
  EXPECT_TRUE(cache.entries(seldom)->empty());
  // The next tree starts afresh.
  EXPECT_TRUE(MemoCache::forThread(2001).keeps(seldom));
}

TEST(WalkMemo, ReleasedCacheKeepsNothingAndKeepsAgainForTheSameTree) {
  MemoCache::forThread(3000).keep(fakeDefinition(1), std::make_unique<MemoEntry>());
  ASSERT_NE(MemoCache::forThread(3000).entries(fakeDefinition(1)), nullptr);
  MemoCache::releaseForThread();
  EXPECT_EQ(MemoCache::forThread(3000).entries(fakeDefinition(1)), nullptr);
  // A walk of the same tree after the release keeps its walks again.
  MemoCache::forThread(3000).keep(fakeDefinition(1), std::make_unique<MemoEntry>());
  const auto *kept = MemoCache::forThread(3000).entries(fakeDefinition(1));
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(kept->size(), 1u);
}

} // namespace
