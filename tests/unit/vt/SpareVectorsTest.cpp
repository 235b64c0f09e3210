// The vectors a walk gives back are the ones the thread's next walk takes: empty, their room
// and storage kept; a walk inside another starts with its own; large or surplus sets are
// freed; threads never share them. Hash tables are handed on the same way, with only the
// buckets of their first insertion.
#include "vt/walk/SpareVectors.h"

#include "llvm/ADT/DenseMap.h"
#include "llvm/ADT/DenseSet.h"
#include "llvm/ADT/SmallVector.h"

#include <gtest/gtest.h>

#include <thread>

using namespace tarvex::vt::walk;

namespace {

using Ints = std::vector<int>;
using Ptrs = std::vector<const void *>;
using Spare = SpareVectors<Ints, Ptrs>;

/// Leaves this thread with no spare set, whatever an earlier test gave back.
void drain() {
  while (Spare::spareCount()) {
    Ints a;
    Ptrs b;
    Spare::take(a, b);
  }
}

TEST(SpareVectors, TheNextWalkTakesTheVectorsGivenBackEmptyWithTheirStorage) {
  drain();
  Ints a = {1, 2, 3};
  a.reserve(64);
  Ptrs b(10, nullptr);
  const int *storageA = a.data();
  const void *const *storageB = b.data();
  size_t roomB = b.capacity();
  Spare::give(a, b);
  EXPECT_EQ(Spare::spareCount(), 1u);

  Ints c;
  Ptrs d;
  Spare::take(c, d);
  EXPECT_EQ(Spare::spareCount(), 0u);
  EXPECT_TRUE(c.empty());
  EXPECT_TRUE(d.empty());
  EXPECT_EQ(c.capacity(), 64u);
  EXPECT_EQ(d.capacity(), roomB);
  EXPECT_EQ(c.data(), storageA);
  EXPECT_EQ(d.data(), storageB);
}

TEST(SpareVectors, AWalkInsideAnotherStartsWithItsOwn) {
  drain();
  Ints a(8, 0);
  Ptrs b(8, nullptr);
  Spare::give(a, b);

  Ints outerA;
  Ptrs outerB;
  Spare::take(outerA, outerB);
  EXPECT_EQ(outerA.capacity(), 8u);
  // The inner walk finds no set spare: its vectors stay as they were.
  Ints innerA;
  Ptrs innerB;
  Spare::take(innerA, innerB);
  EXPECT_EQ(innerA.capacity(), 0u);
  EXPECT_EQ(innerB.capacity(), 0u);
  innerA.assign(20, 1);
  innerB.assign(20, nullptr);
  // Both give back, inner first: the outer walk's set is the one the next walk takes.
  Spare::give(innerA, innerB);
  Spare::give(outerA, outerB);
  EXPECT_EQ(Spare::spareCount(), 2u);
  Ints next;
  Ptrs nextB;
  Spare::take(next, nextB);
  EXPECT_EQ(next.capacity(), 8u);
  drain();
}

TEST(SpareVectors, LargeOrSurplusSetsAreFreed) {
  drain();
  struct Case {
    const char *name;
    size_t roomA, roomB;
    size_t alreadySpare;
    size_t spareAfter;
  };
  const Case cases[] = {
      {"usual room", 64, 64, 0, 1},
      {"room at the limit", Spare::kRoomKept, 1, 0, 1},
      {"first vector too large", Spare::kRoomKept + 1, 1, 0, 0},
      {"second vector too large", 1, Spare::kRoomKept + 1, 0, 0},
      {"one below the sets kept", 64, 64, Spare::kKept - 1, Spare::kKept},
      {"sets kept already", 64, 64, Spare::kKept, Spare::kKept},
  };
  for (const Case &c : cases) {
    drain();
    for (size_t k = 0; k < c.alreadySpare; ++k) {
      Ints a;
      Ptrs b;
      Spare::give(a, b);
    }
    Ints a;
    Ptrs b;
    a.reserve(c.roomA);
    b.reserve(c.roomB);
    Spare::give(a, b);
    EXPECT_EQ(Spare::spareCount(), c.spareAfter) << c.name;
  }
  drain();
}

TEST(SpareVectors, ThreadsDoNotShareSpareSets) {
  drain();
  Ints a(16, 0);
  Ptrs b(16, nullptr);
  Spare::give(a, b);
  size_t otherSpare = 99, otherRoom = 99;
  std::thread other([&] {
    otherSpare = Spare::spareCount();
    Ints c;
    Ptrs d;
    Spare::take(c, d);
    otherRoom = c.capacity();
  });
  other.join();
  EXPECT_EQ(otherSpare, 0u);
  EXPECT_EQ(otherRoom, 0u);
  EXPECT_EQ(Spare::spareCount(), 1u);
  drain();
}

using Cells = llvm::DenseMap<const void *, int>;
using Locals = llvm::DenseMap<int, llvm::SmallVector<int, 2>>;
using Reads = llvm::DenseSet<const void *>;
using Tables = SpareVectors<Cells, Locals, Reads>;

void drainTables() {
  while (Tables::spareCount()) {
    Cells a;
    Locals b;
    Reads c;
    Tables::take(a, b, c);
  }
}

int keys[200];

/// Fills the tables as a walk does: `n` entries each, some erased again (tombstones), and
/// values with storage of their own.
void fill(Cells &cells, Locals &locals, Reads &reads, int n) {
  for (int i = 0; i < n; ++i) {
    cells[&keys[i]] = i;
    locals[i].assign(5, i);
    reads.insert(&keys[i]);
  }
  for (int i = 0; i < n; i += 3) {
    cells.erase(&keys[i]);
    locals.erase(i);
    reads.erase(&keys[i]);
  }
}

TEST(SpareVectors, TheNextWalkTakesTheTablesEmptyWithTheirFirstBuckets) {
  drainTables();
  Cells a;
  Locals b;
  Reads c;
  fill(a, b, c, 20);
  const void *bucketsA = a.getPointerIntoBucketsArray();
  Tables::give(a, b, c);
  EXPECT_EQ(Tables::spareCount(), 1u);

  Cells d;
  Locals e;
  Reads f;
  Tables::take(d, e, f);
  EXPECT_EQ(Tables::spareCount(), 0u);
  // Nothing of the walk before is left, and the buckets are those of a new table after its
  // first insertion.
  EXPECT_TRUE(d.empty());
  EXPECT_TRUE(e.empty());
  EXPECT_TRUE(f.empty());
  EXPECT_EQ(d.getPointerIntoBucketsArray(), bucketsA);
  Cells fresh;
  fresh[&keys[0]] = 0;
  EXPECT_EQ(d.getMemorySize(), fresh.getMemorySize());
  for (int i = 0; i < 20; ++i) {
    EXPECT_EQ(d.count(&keys[i]), 0u) << i;
    EXPECT_EQ(e.count(i), 0u) << i;
    EXPECT_EQ(f.count(&keys[i]), 0u) << i;
  }
  // A table taken again fills, and walks its entries, as a new one does.
  Cells g;
  Locals h;
  Reads k;
  fill(d, e, f, 40);
  fill(g, h, k, 40);
  EXPECT_EQ(d.getMemorySize(), g.getMemorySize());
  auto order = [](const auto &table) {
    std::vector<const void *> keysSeen;
    for (const auto &entry : table)
      keysSeen.push_back(entry.first);
    return keysSeen;
  };
  EXPECT_EQ(order(d), order(g));
  std::vector<const void *> readsD(f.begin(), f.end()), readsK(k.begin(), k.end());
  EXPECT_EQ(readsD, readsK);
  drainTables();
}

TEST(SpareVectors, AWalkInsideAnotherDoesNotTakeItsCallersTables) {
  drainTables();
  Cells a;
  Locals b;
  Reads c;
  fill(a, b, c, 10);
  Tables::give(a, b, c);
  Cells outerA;
  Locals outerB;
  Reads outerC;
  Tables::take(outerA, outerB, outerC);
  outerA[&keys[1]] = 1;
  Cells innerA;
  Locals innerB;
  Reads innerC;
  Tables::take(innerA, innerB, innerC);
  EXPECT_EQ(innerA.getMemorySize(), 0u);
  EXPECT_EQ(innerB.getMemorySize(), 0u);
  EXPECT_EQ(innerC.getMemorySize(), 0u);
  EXPECT_NE(innerA.getPointerIntoBucketsArray(), outerA.getPointerIntoBucketsArray());
  EXPECT_EQ(outerA.lookup(&keys[1]), 1);
  drainTables();
}

TEST(SpareVectors, TablesGrownPastTheirFirstBucketsAreFreed) {
  struct Case {
    const char *name;
    int cells, locals, reads;
    size_t spareAfter;
  };
  // A first insertion makes 64 buckets, which hold 47 entries before the table grows.
  const Case cases[] = {
      {"unused", 0, 0, 0, 1},
      {"first buckets full", 47, 47, 47, 1},
      {"first table grown", 49, 1, 1, 0},
      {"second table grown", 1, 49, 1, 0},
      {"third table grown", 1, 1, 49, 0},
  };
  for (const Case &c : cases) {
    drainTables();
    Cells a;
    Locals b;
    Reads d;
    for (int i = 0; i < c.cells; ++i)
      a[&keys[i]] = i;
    for (int i = 0; i < c.locals; ++i)
      b[i].push_back(i);
    for (int i = 0; i < c.reads; ++i)
      d.insert(&keys[i]);
    Tables::give(a, b, d);
    EXPECT_EQ(Tables::spareCount(), c.spareAfter) << c.name;
  }
  drainTables();
}

} // namespace
