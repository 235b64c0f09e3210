// Where paths meet: a cell the same on both paths merges as mergeCell would merge it.
#include "vt/walk/WalkState.h"

#include <gtest/gtest.h>

#include <functional>

using namespace tarvex;
using namespace tarvex::vt::walk;

namespace {

// Builds a signed interval: the false handed to APSInt marks the bounds as signed, and the true
// handed to APInt lets negative bounds such as -4 be given as int64_t. The width is part of the
// interval's type, so range(0, 7) and range(0, 7, 64) differ although their bounds are the same
// numbers.
APSIntInterval range(int64_t lo, int64_t hi, unsigned width = 32) {
  return APSIntInterval(llvm::APSInt(llvm::APInt(width, lo, true), false),
                        llvm::APSInt(llvm::APInt(width, hi, true), false));
}

Cell integer(int64_t lo, int64_t hi) {
  Cell c;
  c.kind = CellKind::Integer;
  c.interval = range(lo, hi);
  return c;
}

// Merges a state holding one cell with a state holding the same cell, and compares the result with
// what mergeCell makes of that cell and itself. A shortcut for equal cells in mergeInto must
// therefore still apply the changes a merge makes to equal inputs.
TEST(CellMerge, SameCellsMergeAsMergeCellDoes) {
  Cell zeroTested = integer(0, 9);
  zeroTested.zeroTested = true;
  // Differs from the branch depth of 3 set below, so that a merge which leaves the old mark in
  // place shows.
  zeroTested.zeroDepth = 1;
  Cell uninitialized;
  uninitialized.kind = CellKind::Uninitialized;
  uninitialized.interval = range(1, 1); // left by an earlier assignment on the path
  Cell pointer;
  pointer.kind = CellKind::MaybeNull;
  pointer.buffer = Buffer{16, 1, Int128Interval(2, 5), false};
  pointer.allocator = Allocator::Malloc;
  pointer.custody = 1;
  pointer.file = 3;
  pointer.history = 7;
  const struct {
    const char *name;
    Cell cell;
  } cases[] = {
      {"an integer", integer(-4, 12)},
      {"an integer tested against zero: the depth of the meeting", zeroTested},
      {"uninitialized: no interval", uninitialized},
      {"a pointer with its buffer, stream and history", pointer},
      {"unknown", Cell()},
  };
  // The merges read this shared variable for the depth of the meeting point, so it is set before
  // the expected cell is computed as well as before mergeInto runs.
  branchDepth = 3;
  for (const auto &c : cases) {
    // The expected cell need not equal the input: the zero-tested one goes in with zeroDepth 1 and
    // comes out with 3, and the uninitialized one loses its interval.
    Cell expected = c.cell;
    mergeCell(expected, c.cell);
    State target, source;
    target.cells = {c.cell};
    source.cells = {c.cell};
    mergeInto(target, source);
    EXPECT_TRUE(sameCell(target.cells[0], expected)) << c.name;
  }
  EXPECT_EQ(zeroTested.zeroDepth, 1u);
  // The comparison above would also pass if both merges were wrong in the same way, so the two
  // cells that a merge alters are checked here against fixed values, side by side in one state.
  State target, source;
  target.cells = {zeroTested, uninitialized};
  source.cells = {zeroTested, uninitialized};
  mergeInto(target, source);
  EXPECT_EQ(target.cells[0].zeroDepth, 3u);
  EXPECT_FALSE(target.cells[1].interval.has_value());
  // Put back because the variable outlives the test and later merges would take their marks from
  // it.
  branchDepth = 0;
}

// Cells keep branch depths in 16 bits: a merge deeper than that keeps the deepest mark.
TEST(CellMerge, DepthsPastTheirRangeKeepTheDeepestMark) {
  Cell null;
  null.kind = CellKind::Null;
  // Against the null cell this one differs in kind and in life, so a single merge has to write
  // both nullDepth and lifeDepth.
  Cell nonNull;
  nonNull.kind = CellKind::NonNull;
  nonNull.life = Life::Freed;
  Cell zero = integer(0, 3);
  zero.zeroTested = true;
  // The depths lie on both sides of the 16-bit limit. 0xffff is the last one kept exactly; 0x10000
  // and 1 << 20 would both become 0 if merely cut to 16 bits, which would read as the shallowest
  // depth instead of the deepest.
  const struct {
    unsigned depth;
    uint16_t mark;
  } cases[] = {{3, 3}, {0xfffe, 0xfffe}, {0xffff, 0xffff}, {0x10000, 0xffff}, {1u << 20, 0xffff}};
  for (const auto &c : cases) {
    branchDepth = c.depth;
    Cell pointer = null;
    mergeCell(pointer, nonNull);
    EXPECT_EQ(pointer.kind, CellKind::MaybeNull) << c.depth;
    EXPECT_EQ(pointer.nullDepth, c.mark) << c.depth;
    EXPECT_EQ(pointer.lifeDepth, c.mark) << c.depth;
    // Both sides are equal here, yet zeroDepth is still written anew, so this mark has to be
    // capped on the path for equal cells too.
    Cell tested = zero;
    mergeCell(tested, zero);
    EXPECT_EQ(tested.zeroDepth, c.mark) << c.depth;
    EXPECT_EQ(depthMark(c.depth), c.mark) << c.depth;
  }
  branchDepth = 0;
}

// Each row changes one field of a common base, and sameCell must notice it. The first test relies
// on sameCell for its verdict, so a field it overlooked could be merged wrongly without failing
// there. A field added to Cell needs a row here.
TEST(CellMerge, EveryFieldTellsCellsApart) {
  const struct {
    const char *field;
    std::function<void(Cell &)> change;
  } cases[] = {
      {"kind", [](Cell &c) { c.kind = CellKind::Unknown; }},
      {"vague", [](Cell &c) { c.vague = true; }},
      {"escaped", [](Cell &c) { c.escaped = true; }},
      {"tested", [](Cell &c) { c.tested = true; }},
      {"zeroTested", [](Cell &c) { c.zeroTested = true; }},
      {"allocator", [](Cell &c) { c.allocator = Allocator::New; }},
      {"origins own", [](Cell &c) { c.origins.own = 4; }},
      {"origins others", [](Cell &c) { c.origins.others = 1u << 2; }},
      {"custody", [](Cell &c) { c.custody = 2; }},
      {"life", [](Cell &c) { c.life = 1; }},
      {"handedOver", [](Cell &c) { c.handedOver = true; }},
      {"fixedStorage", [](Cell &c) { c.fixedStorage = FixedStorage::Static; }},
      {"uninitializedBeforeCall", [](Cell &c) { c.uninitializedBeforeCall = true; }},
      {"nullDepth", [](Cell &c) { c.nullDepth = 2; }},
      {"originsDepth", [](Cell &c) { c.originsDepth = 2; }},
      {"lifeDepth", [](Cell &c) { c.lifeDepth = 2; }},
      {"zeroDepth", [](Cell &c) { c.zeroDepth = 2; }},
      {"loopUninitDepth", [](Cell &c) { c.loopUninitDepth = 2; }},
      {"history", [](Cell &c) { c.history = 4; }},
      {"interval bounds", [](Cell &c) { c.interval = range(0, 8); }},
      {"interval width", [](Cell &c) { c.interval = range(0, 7, 64); }},
      {"no interval", [](Cell &c) { c.interval.reset(); }},
      {"buffer", [](Cell &c) { c.buffer = Buffer{8, 1, Int128Interval(0), true}; }},
      {"buffer offset", [](Cell &c) { c.buffer->offset = Int128Interval(1); }},
      {"buffer string end", [](Cell &c) { c.buffer->nul = 3; }},
      {"no buffer", [](Cell &c) { c.buffer.reset(); }},
      {"pointee", [](Cell &c) { c.pointee = reinterpret_cast<const clang::VarDecl *>(&c); }},
      {"allocation", [](Cell &c) { c.allocation = reinterpret_cast<const clang::Expr *>(&c); }},
      {"deallocation", [](Cell &c) { c.deallocation = reinterpret_cast<const clang::Expr *>(&c); }},
      {"pendingAssignment", [](Cell &c) { c.pendingAssignment = reinterpret_cast<const clang::Expr *>(&c); }},
      {"pendingDepth", [](Cell &c) { c.pendingDepth = 2; }},
      {"file", [](Cell &c) { c.file = 2; }},
      {"member", [](Cell &c) { c.member = 1; }},
      {"older", [](Cell &c) { c.older = 1; }},
      {"serial", [](Cell &c) { c.serial = 1; }},
  };
  // The base needs both an interval and a buffer: the rows that reset them would otherwise change
  // nothing, and the rows that set the buffer's offset or string end write through the optional,
  // which must hold a value.
  Cell base = integer(0, 7);
  base.buffer = Buffer{8, 1, Int128Interval(0), false};
  // Without this, a sameCell that answered false for everything would pass all the rows.
  ASSERT_TRUE(sameCell(base, base));
  for (const auto &c : cases) {
    Cell changed = base;
    c.change(changed);
    EXPECT_FALSE(sameCell(base, changed)) << c.field;
    EXPECT_FALSE(sameCell(changed, base)) << c.field;
  }
}

// Two objects of one allocating expression (made by two calls of a function, or in two
// passes of a loop): where the paths meet, which one the pointer designates is known only
// when they agree.
TEST(CellMerge, ObjectsOfOneAllocationStayApart) {
  // The addresses of the two elements serve as two distinct expression identities. No Expr lies
  // behind them, so the merge may compare these pointers but must not read through them.
  int sites[2];
  const auto *site = reinterpret_cast<const clang::Expr *>(&sites[0]);
  const auto *other = reinterpret_cast<const clang::Expr *>(&sites[1]);
  auto object = [](const clang::Expr *allocation, uint16_t older, uint16_t serial = 0) {
    Cell c;
    c.kind = CellKind::NonNull;
    c.allocation = allocation;
    c.allocator = Allocator::Malloc;
    c.older = older;
    c.serial = serial;
    return c;
  };
  Cell null;
  null.kind = CellKind::Null;
  // For one expression, older and serial merge separately: equal values stay, differing ones
  // become OneOfSeveral and Unknown. Thus (1, 3) with (0, 3) gives OneOfSeveral but keeps serial
  // 3, while (0, 4) with (0, 3) keeps 0 and loses the serial. A null side has no object to
  // disagree with, so the other side's three values are taken whole. Two different expressions
  // leave no allocation, and both numbers return to their starting values.
  const struct {
    const char *name;
    Cell target, source;
    const clang::Expr *allocation;
    uint16_t older, serial;
  } cases[] = {
      {"the same object", object(site, 2, 1), object(site, 2, 1), site, 2, 1},
      {"the newest and an older one", object(site, 0, 4), object(site, 1, 3), site, ObjectAge::OneOfSeveral,
       ObjectSerial::Unknown},
      {"an older one and the newest", object(site, 1, 3), object(site, 0, 4), site, ObjectAge::OneOfSeveral,
       ObjectSerial::Unknown},
      {"one object, newer ones made on one path", object(site, 1, 3), object(site, 0, 3), site,
       ObjectAge::OneOfSeveral, 3},
      {"the newest of each path", object(site, 0, 4), object(site, 0, 3), site, 0, ObjectSerial::Unknown},
      {"one of several stays so", object(site, ObjectAge::OneOfSeveral, 2), object(site, 0, 2), site,
       ObjectAge::OneOfSeveral, 2},
      {"null on the first path keeps the other's object", null, object(site, 3, 5), site, 3, 5},
      {"null on the second path keeps the first's object", object(site, 3, 5), null, site, 3, 5},
      {"two expressions of one kind: neither", object(site, 1, 1), object(other, 0, 1), nullptr,
       ObjectAge::Newest, 0},
  };
  for (const auto &c : cases) {
    Cell merged = c.target;
    mergeCell(merged, c.source);
    EXPECT_EQ(merged.allocation, c.allocation) << c.name;
    EXPECT_EQ(merged.older, c.older) << c.name;
    EXPECT_EQ(merged.serial, c.serial) << c.name;
  }
}

// Two pointers designate one object of an expression where their counts on the path and
// their numbers in the walk agree as far as both are known.
TEST(CellMerge, SameHeapObject) {
  int sites[2];
  const auto *site = reinterpret_cast<const clang::Expr *>(&sites[0]);
  const auto *other = reinterpret_cast<const clang::Expr *>(&sites[1]);
  auto object = [](const clang::Expr *allocation, uint16_t older, uint16_t serial) {
    Cell c;
    c.kind = CellKind::NonNull;
    c.allocation = allocation;
    c.older = older;
    c.serial = serial;
    return c;
  };
  constexpr uint16_t several = ObjectAge::OneOfSeveral, unknown = ObjectSerial::Unknown;
  // This is not plain field equality. A lost count or number is no contradiction, but one of the
  // two must be known on both sides and agree: (several, 2) matches (0, 2) by number, and (1,
  // unknown) matches (1, 2) by count. With both lost, even identical cells are not the same
  // object, and neither are two cells without an allocation.
  const struct {
    const char *name;
    Cell a, b;
    bool same;
  } cases[] = {
      {"one count", object(site, 1, 2), object(site, 1, 2), true},
      {"counts differ", object(site, 0, 2), object(site, 1, 2), false},
      {"both differ", object(site, 0, 2), object(site, 1, 1), false},
      {"one count, numbers differ", object(site, 0, 2), object(site, 0, 3), false},
      {"one count, one number lost", object(site, 1, unknown), object(site, 1, 2), true},
      {"one count, both numbers lost", object(site, 1, unknown), object(site, 1, unknown), true},
      {"one count lost, one number", object(site, several, 2), object(site, 0, 2), true},
      {"both counts lost, one number", object(site, several, 2), object(site, several, 2), true},
      {"both counts lost, numbers differ", object(site, several, 2), object(site, several, 3), false},
      {"number unknown", object(site, several, unknown), object(site, several, unknown), false},
      {"other expression", object(site, 0, 0), object(other, 0, 0), false},
      {"no allocation", object(nullptr, 0, 0), object(nullptr, 0, 0), false},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(sameHeapObject(c.a, c.b), c.same) << c.name;
    // The answer must not depend on which pointer is asked about first.
    EXPECT_EQ(sameHeapObject(c.b, c.a), c.same) << c.name;
  }
}

TEST(CellMerge, StringEndsSurviveOnlyWhereThePathsAgree) {
  // With 10 elements the last index is 9, so an end at 3 comes early and one at 9 does not. A nul
  // of -1 means that the end is not known.
  Buffer ending{10, 1, Int128Interval(0), false};
  ending.nul = 3;
  Buffer later = ending, unknown = ending;
  later.nul = 6;
  unknown.nul = -1;
  EXPECT_EQ(mergeBuffers(ending, ending)->nul, 3);
  // Two known but different ends give -1, not the nearer or farther one, since either would be
  // false on one of the paths.
  EXPECT_EQ(mergeBuffers(ending, later)->nul, -1);
  EXPECT_EQ(mergeBuffers(ending, unknown)->nul, -1);
  EXPECT_EQ(mergeBuffers(unknown, ending)->nul, -1);
  EXPECT_TRUE(ending.endsEarly());
  Buffer atEnd = ending;
  atEnd.nul = 9; // a literal's terminator, in its last element
  EXPECT_FALSE(atEnd.endsEarly());

  // The ends left in local arrays: kept where both paths have the same one.
  const auto *a = reinterpret_cast<const clang::VarDecl *>(&ending);
  const auto *b = reinterpret_cast<const clang::VarDecl *>(&later);
  State target, source;
  // The entry for a is equal on both paths and stays; b ends at 4 on one and at 5 on the other, so
  // it is dropped. One entry remains, and earlyEnds stays set with it.
  target.arrayEnds = {{a, 3}, {b, 4}};
  target.earlyEnds = true;
  source.arrayEnds = {{a, 3}, {b, 5}};
  mergeInto(target, source);
  ASSERT_EQ(target.arrayEnds.size(), 1u);
  EXPECT_EQ(target.arrayEnds[0].first, a);
  EXPECT_TRUE(target.earlyEnds);
  // A dead path has no say in the meeting: the live path's ends are taken over, where keeping only
  // common entries would leave none.
  State dead = deadState(), live;
  live.arrayEnds = {{a, 3}};
  mergeInto(dead, live);
  EXPECT_EQ(dead.arrayEnds.size(), 1u);
}

TEST(CellMerge, FloatingCellsJoinAsTheirHull) {
  // A cell holds its floating interval as a number in the pool that currentFloats points to, so
  // the pool is installed before any merge and the former one put back at the end, before this
  // local pool is destroyed.
  FloatPool pool;
  FloatPool *before = currentFloats;
  currentFloats = &pool;
  auto d = [](double v) { return llvm::APFloat(v); };
  llvm::APFloat nan = llvm::APFloat::getNaN(llvm::APFloat::IEEEdouble());
  uint32_t minusOne = pool.add(FloatInterval(d(-1.0))), four = pool.add(FloatInterval(d(4.0)));
  uint32_t span = pool.add(FloatInterval(d(0.5), d(2.0)));
  uint32_t single = pool.add(FloatInterval(llvm::APFloat(1.0f)));
  // The NaN lower bound gives way to the other path's 0.5, while the upper bounds 3 and 2 still
  // join as usual to 3.
  uint32_t withNaN = pool.add(FloatInterval(nan, d(3.0)));
  const struct {
    const char *name;
    uint32_t target, source;
    const char *merged; // "" for none: the cell's value becomes unknown
  } cases[] = {
      {"two values: the hull", minusOne, four, "-1:4"},
      {"the hull either way", four, minusOne, "-1:4"},
      {"an interval inside the other's reach", span, four, "0.5:4"},
      {"the same interval", span, span, "0.5:2"},
      {"one path unknown", four, 0, ""},
      {"the other path unknown", 0, four, ""},
      {"two formats", four, single, ""},
      {"a NaN bound: the other path's bound", withNaN, span, "0.5:3"},
  };
  for (const auto &c : cases) {
    Cell target, source;
    target.real = c.target;
    source.real = c.source;
    mergeCell(target, source);
    // Number 0 means that the value is unknown, so it is turned into the empty text without
    // looking in the pool.
    EXPECT_EQ(target.real ? pool[target.real].toString() : "", c.merged) << c.name;
  }
  currentFloats = before;
}

} // namespace
