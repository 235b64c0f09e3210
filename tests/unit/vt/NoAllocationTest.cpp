// Intervals of 64 bits or fewer never touch the heap, nor do the byte offsets of buffers.
#include "TestIntervals.h"
#include "vt/Int128Interval.h"
#include "vt/IntervalConversions.h"
#include "vt/walk/WalkState.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

namespace {
// Per thread, so allocations made on other threads do not disturb a test's before-and-after
// comparison.
thread_local size_t allocations = 0;
}

// Replaces the program's global allocator, so allocations inside the interval code and LLVM count
// too, not just those written here.
void *operator new(size_t size) {
  ++allocations;
  // malloc(0) may return null, which would be mistaken for running out of memory.
  if (void *p = std::malloc(size ? size : 1))
    return p;
  throw std::bad_alloc();
}
// Every delete form must use free, since the memory comes from malloc.
void operator delete(void *p) noexcept { std::free(p); }
void operator delete(void *p, size_t) noexcept { std::free(p); }
// Forwards so that arrays are counted as well: APInt keeps values wider than 64 bits in one.
void *operator new[](size_t size) { return operator new(size); }
void operator delete[](void *p) noexcept { std::free(p); }
void operator delete[](void *p, size_t) noexcept { std::free(p); }

using namespace tarvex;
using namespace tarvex::test;

namespace {

TEST(IntervalAllocation, NoneUpTo64Bits) {
  for (auto [width, isUnsigned] : {std::pair{8u, true}, {32u, false}, {64u, true}, {64u, false}}) {
    APSIntInterval a = APSIntInterval(width, isUnsigned), b = a;
    a.min = makeOne(width, isUnsigned);
    b.max = makeOne(width, isUnsigned);
    // One is a nonzero divisor and a valid shift count at each width tested.
    APSIntInterval one(makeOne(width, isUnsigned));
    // Read after the operands are built, so only the operations below are measured.
    size_t before = allocations;
    APSIntInterval r = a.add(b);
    r = r.subtract(a).multiply(b).multiply(one).divide(one).remainder(one);
    r = a.remainder(one).bitOr(one).bitAnd(b).bitXor(one).shiftLeft(one).shiftRight(one);
    r.increment();
    r.decrement();
    r = r.negate().complement().logicalNot();
    r += one;
    r -= one;
    // Volatile keeps the compiler from dropping the comparison results.
    volatile TriState t = a.less(b);
    t = a.equal(b);
    t = a.greaterEqual(b);
    t = a.isZero();
    // Widens the 8-bit case and narrows the others, flipping signedness each time.
    r = convertInterval(a, 16, !isUnsigned);
    r = toInt64Interval(a);
    r = triStateInterval(t);
    Int128Interval w = Int128Interval::fromInterval(a);
    w = w.add(w).multiply(w);
    t = w.less(w);
    EXPECT_EQ(allocations, before) << width;
  }
}

TEST(IntervalAllocation, NoneForBufferOffsets) {
  // A path that moves a pointer copies its buffer: the copy and the offset's arithmetic
  // stay off the heap.
  vt::walk::Buffer b;
  b.size = vt::walk::ByteSize(16);
  b.elementSize = 4;
  b.offset = Int128Interval(0);
  size_t before = allocations;
  vt::walk::Buffer moved = b;
  // Three elements of 4 bytes: 0 + 3 * 4 = 12.
  moved.offset = moved.offset.add(Int128Interval(3).multiply(Int128Interval(b.elementSize)));
  vt::walk::Buffer other = moved;
  // The hull of both offsets, 0 and 12, is 0:12.
  other.offset = Int128Interval(std::min(b.offset.min, moved.offset.min),
                                std::max(b.offset.max, moved.offset.max));
  TriState beyond = other.offset.greater(Int128Interval(b.size.min, b.size.max));
  TriState negative = moved.offset.isNegative();
  // Compared before toString below, whose string may itself allocate.
  EXPECT_EQ(allocations, before);
  // Even the highest offset, 12, is not above the size of 16.
  EXPECT_EQ(beyond, TriState::No);
  EXPECT_EQ(negative, TriState::No);
  EXPECT_EQ(other.offset.toString(), "0:12");
}

} // namespace
