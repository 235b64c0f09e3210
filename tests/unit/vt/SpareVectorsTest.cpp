// The vectors a walk gives back are the ones the thread's next walk takes: empty, their room
// and storage kept; a walk inside another starts with its own; large or surplus sets are
// freed; threads never share them.
#include "vt/walk/SpareVectors.h"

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

} // namespace
