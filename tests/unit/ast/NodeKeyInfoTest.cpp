#include "ast/NodeKeyInfo.h"

#include "llvm/ADT/DenseMap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace clang {
class Stmt;
}

namespace tarvex {
namespace {

const clang::Stmt *nodeAt(uintptr_t base, uintptr_t stride, uintptr_t n) {
  return reinterpret_cast<const clang::Stmt *>(base + stride * n);
}

// Nodes made one after the other in an arena, of any node size, land in buckets spread
// over the table: half a table's worth of them takes nearly as many buckets as a random
// hash would give (about 79 %), and no run of neighbouring filled buckets grows long, where
// the default pointer hash packs such nodes into runs of thousands that every absent key
// probes through. `hashOf(n)` is the hash of the n-th key filled.
template <typename HashOf> void expectSpread(HashOf hashOf, const char *what) {
  constexpr unsigned kBuckets = 1u << 14;
  std::vector<bool> filled(kBuckets);
  unsigned distinct = 0;
  for (uintptr_t n = 0; n < kBuckets / 2; ++n) {
    unsigned bucket = hashOf(n) & (kBuckets - 1);
    distinct += !filled[bucket];
    filled[bucket] = true;
  }
  unsigned run = 0, longest = 0;
  for (unsigned b = 0; b < kBuckets; ++b) {
    run = filled[b] ? run + 1 : 0;
    longest = std::max(longest, run);
  }
  EXPECT_GE(distinct, kBuckets / 2 * 7 / 10) << what;
  EXPECT_LE(longest, 64u) << what;
}

constexpr uintptr_t kStrides[] = {8, 16, 24, 40, 64, 96, 256};

TEST(NodeKeyInfo, ArenaNeighboursSpreadOverTheTable) {
  for (uintptr_t stride : kStrides)
    expectSpread(
        [&](uintptr_t n) {
          return NodeKeyInfo<clang::Stmt>::getHashValue(nodeAt(0x7f3a12345670, stride, n));
        },
        ("stride " + std::to_string(stride)).c_str());
}

TEST(NodeKeyInfo, MapFindsEveryKeyAndNoOther) {
  llvm::DenseMap<const clang::Stmt *, unsigned, NodeKeyInfo<clang::Stmt>> map;
  for (uintptr_t n = 0; n < 20000; ++n)
    map.try_emplace(nodeAt(0x55d0a0000000, 32, n), unsigned(n));
  ASSERT_EQ(map.size(), 20000u);
  for (uintptr_t n = 0; n < 20000; ++n) {
    auto it = map.find(nodeAt(0x55d0a0000000, 32, n));
    ASSERT_NE(it, map.end());
    EXPECT_EQ(it->second, unsigned(n));
    EXPECT_FALSE(map.count(nodeAt(0x55d0a0000010, 32, n)));
  }
  using Default = llvm::DenseMapInfo<const clang::Stmt *>;
  EXPECT_EQ(NodeKeyInfo<clang::Stmt>::getEmptyKey(), Default::getEmptyKey());
  EXPECT_EQ(NodeKeyInfo<clang::Stmt>::getTombstoneKey(), Default::getTombstoneKey());
}

using NodeNumber = std::pair<const clang::Stmt *, unsigned>;
using PairInfo = NodeNumberKeyInfo<clang::Stmt>;

// A cache keyed by node and switches is filled with arena neighbours under one number, or
// with each node under several (the switch sets of one run, the high bit of a model's own
// key among them): either way the keys spread as single nodes do.
TEST(NodeNumberKeyInfo, ArenaNeighboursUnderEachNumberSpreadOverTheTable) {
  struct Case {
    const char *what;
    std::vector<unsigned> numbers;
  };
  const Case cases[] = {
      {"number 0", {0}},
      {"number 1", {1}},
      {"high bit", {1u << 31}},
      {"numbers 0..7", {0, 1, 2, 3, 4, 5, 6, 7}},
      {"numbers 0, 1 and high bit", {0, 1, 1u << 31}},
  };
  for (const Case &c : cases)
    for (uintptr_t stride : kStrides)
      expectSpread(
          [&](uintptr_t n) {
            const size_t k = c.numbers.size();
            return PairInfo::getHashValue({nodeAt(0x7f3a12345670, stride, n / k), c.numbers[n % k]});
          },
          (std::string(c.what) + ", stride " + std::to_string(stride)).c_str());
}

// The map answers as any other: each node under each number is found with its own value,
// the same node under a number never filled and absent neighbours are not, and the
// reserved keys stay those of the default pair key.
TEST(NodeNumberKeyInfo, MapFindsEveryKeyAndNoOther) {
  const unsigned numbers[] = {0, 1, 6, 1u << 31};
  llvm::DenseMap<NodeNumber, unsigned, PairInfo> map;
  for (uintptr_t n = 0; n < 5000; ++n)
    for (unsigned i = 0; i < 4; ++i)
      map.try_emplace({nodeAt(0x55d0a0000000, 32, n), numbers[i]}, unsigned(n * 4 + i));
  ASSERT_EQ(map.size(), 20000u);
  for (uintptr_t n = 0; n < 5000; ++n) {
    for (unsigned i = 0; i < 4; ++i) {
      auto it = map.find({nodeAt(0x55d0a0000000, 32, n), numbers[i]});
      ASSERT_NE(it, map.end());
      EXPECT_EQ(it->second, unsigned(n * 4 + i));
    }
    EXPECT_FALSE(map.count({nodeAt(0x55d0a0000000, 32, n), 2}));
    EXPECT_FALSE(map.count({nodeAt(0x55d0a0000010, 32, n), 0}));
  }
  using Default = llvm::DenseMapInfo<NodeNumber>;
  EXPECT_EQ(PairInfo::getEmptyKey(), Default::getEmptyKey());
  EXPECT_EQ(PairInfo::getTombstoneKey(), Default::getTombstoneKey());
  EXPECT_TRUE(PairInfo::isEqual({nodeAt(0x1000, 8, 1), 3}, {nodeAt(0x1000, 8, 1), 3}));
  EXPECT_FALSE(PairInfo::isEqual({nodeAt(0x1000, 8, 1), 3}, {nodeAt(0x1000, 8, 1), 4}));
}

} // namespace
} // namespace tarvex
