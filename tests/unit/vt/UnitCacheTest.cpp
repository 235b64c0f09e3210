// What the walks keep for a unit's syntax tree lasts as long as the tree: a later tree
// (another generation) finds nothing kept for the earlier one, even at the same addresses.
#include "vt/walk/UnitCache.h"

#include "llvm/ADT/DenseMap.h"

#include <gtest/gtest.h>

using namespace tarvex::vt::walk;

namespace {

TEST(UnitCache, KeepsEntriesForOneTreeOnly) {
  UnitCache<llvm::DenseMap<const void *, int>> cache;
  int node = 0;
  cache.forGeneration(1)[&node] = 7;
  // The unit's other walks find what the first one kept.
  EXPECT_EQ(cache.forGeneration(1).lookup(&node), 7);
  EXPECT_EQ(cache.forGeneration(1).size(), 1u);
  // A later unit whose node lies at the same address starts with nothing.
  EXPECT_FALSE(cache.forGeneration(2).count(&node));
  cache.forGeneration(2)[&node] = 9;
  EXPECT_EQ(cache.forGeneration(2).lookup(&node), 9);
  // Nor does going back to a number seen before bring old entries back.
  EXPECT_TRUE(cache.forGeneration(1).empty());
}

TEST(UnitCache, TheFirstTreeStartsEmpty) {
  // Generations count from 1: the cache's own start (0) is never a tree's.
  UnitCache<llvm::DenseMap<int, int>> cache;
  EXPECT_TRUE(cache.forGeneration(1).empty());
}

} // namespace
