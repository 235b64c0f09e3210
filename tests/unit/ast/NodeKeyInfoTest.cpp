#include "ast/NodeKeyInfo.h"

#include "llvm/ADT/DenseMap.h"

#include <gtest/gtest.h>

#include <algorithm>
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
// probes through.
template <typename Hash> void expectSpread(Hash hash, uintptr_t stride) {
  constexpr unsigned kBuckets = 1u << 14;
  std::vector<bool> filled(kBuckets);
  unsigned distinct = 0;
  for (uintptr_t n = 0; n < kBuckets / 2; ++n) {
    unsigned bucket = hash(nodeAt(0x7f3a12345670, stride, n)) & (kBuckets - 1);
    distinct += !filled[bucket];
    filled[bucket] = true;
  }
  unsigned run = 0, longest = 0;
  for (unsigned b = 0; b < kBuckets; ++b) {
    run = filled[b] ? run + 1 : 0;
    longest = std::max(longest, run);
  }
  EXPECT_GE(distinct, kBuckets / 2 * 7 / 10) << "stride " << stride;
  EXPECT_LE(longest, 64u) << "stride " << stride;
}

TEST(NodeKeyInfo, ArenaNeighboursSpreadOverTheTable) {
  for (uintptr_t stride : {8u, 16u, 24u, 40u, 64u, 96u, 256u})
    expectSpread(NodeKeyInfo<clang::Stmt>::getHashValue, stride);
}

// A map keyed this way answers as any other: every key is found with its value, absent
// neighbours are not, and the reserved keys stay those of the default pointer keys.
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

} // namespace
} // namespace tarvex
