// Copies of a path's cells share chunks until one writes: a write never shows in another
// copy, and the merge of states that share chunks gives what the merge of copies gives.
#include "vt/walk/SharedChunks.h"
#include "vt/walk/WalkState.h"

#include <gtest/gtest.h>

#include <functional>

using namespace tarvex;
using namespace tarvex::vt::walk;

namespace {

using Ints = SharedChunks<int, 2>; // chunks of 4

std::vector<int> items(const Ints &s) { return std::vector<int>(s.begin(), s.end()); }

TEST(SharedChunks, AWriteShowsInItsOwnCopyOnly) {
  Ints a = {0, 1, 2, 3, 4, 5, 6, 7, 8};
  ASSERT_EQ(a.chunkCount(), 3u);
  Ints b = a;
  for (size_t k = 0; k < 3; ++k)
    EXPECT_TRUE(a.sharesChunk(k, b)) << k;
  b.write(5) = 50;
  EXPECT_EQ(items(a), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(items(b), (std::vector<int>{0, 1, 2, 3, 4, 50, 6, 7, 8}));
  // Only the chunk written was copied.
  EXPECT_TRUE(a.sharesChunk(0, b));
  EXPECT_FALSE(a.sharesChunk(1, b));
  EXPECT_TRUE(a.sharesChunk(2, b));
  // A second write to that chunk copies nothing more, and a copy of the copy sees it.
  b.write(4) = 40;
  Ints c = b;
  a = Ints{};
  EXPECT_EQ(items(c), (std::vector<int>{0, 1, 2, 3, 40, 50, 6, 7, 8}));
  c.write(0) = -1;
  EXPECT_EQ(b[0], 0);
  EXPECT_EQ(c[0], -1);
}

TEST(SharedChunks, ResizeAndPushBackBehaveAsAVectorDoes) {
  Ints a = {1, 2, 3, 4, 5, 6};
  Ints kept = a;
  a.resize(2); // shrinks into the first chunk
  EXPECT_EQ(a.chunkCount(), 1u);
  a.resize(7); // the slots left behind come back value-initialized
  EXPECT_EQ(items(a), (std::vector<int>{1, 2, 0, 0, 0, 0, 0}));
  EXPECT_EQ(items(kept), (std::vector<int>{1, 2, 3, 4, 5, 6}));
  a.push_back(9);
  EXPECT_EQ(a.size(), 8u);
  EXPECT_EQ(a[7], 9);
  a.resize(0);
  EXPECT_TRUE(a.empty());
  EXPECT_EQ(a.chunkCount(), 0u);
  Ints moved = std::move(kept);
  EXPECT_TRUE(kept.empty());
  EXPECT_EQ(moved.size(), 6u);
}

Cell integer(int64_t lo, int64_t hi) {
  Cell c;
  c.kind = CellKind::Integer;
  c.interval = APSIntInterval(llvm::APSInt(llvm::APInt(32, lo, true), false),
                              llvm::APSInt(llvm::APInt(32, hi, true), false));
  return c;
}

/// A state holding the cells of `s` in chunks of its own.
State unshared(const State &s) {
  State r;
  for (const Cell &c : s.cells)
    r.cells.push_back(c);
  return r;
}

/// Merges `source` into `target` at `depth` and checks that the merge of unshared copies
/// gives the same cells.
void expectMergeOfCopies(State &target, const State &source, unsigned depth) {
  State separate = unshared(target), separateSource = unshared(source);
  branchDepth = depth;
  mergeInto(target, source);
  mergeInto(separate, separateSource);
  branchDepth = 0;
  ASSERT_EQ(target.cells.size(), separate.cells.size());
  for (size_t i = 0; i < separate.cells.size(); ++i)
    EXPECT_TRUE(sameCell(target.cells[i], separate.cells[i])) << i;
}

TEST(SharedChunks, SwapTradesElementsAndKeepsSharing) {
  // Sizes within the smallest table of chunks (16) and past it, each way.
  struct Case {
    size_t left, right;
  } cases[] = {{0, 9}, {9, 5}, {70, 3}, {66, 80}};
  for (const Case &k : cases) {
    Ints a, b;
    for (size_t i = 0; i < k.left; ++i)
      a.push_back(int(i));
    for (size_t i = 0; i < k.right; ++i)
      b.push_back(-int(i));
    Ints copyOfA = a, copyOfB = b;
    a.swap(b);
    EXPECT_EQ(items(a), items(copyOfB)) << k.left << " " << k.right;
    EXPECT_EQ(items(b), items(copyOfA)) << k.left << " " << k.right;
    for (size_t c = 0; c < a.chunkCount(); ++c)
      EXPECT_TRUE(a.sharesChunk(c, copyOfB)) << c;
    // A write after the swap copies its chunk as before.
    if (!b.empty()) {
      b.write(0) = 100;
      EXPECT_EQ(copyOfA[0], 0);
    }
  }
}

TEST(SharedChunks, ChangingACopyLeavesTheTableItSharedAsItWas) {
  // Each change of a copy, on a sequence within the smallest table (16 chunks) and on one
  // past it; the copy must end as a vector given the same change does, and the original
  // keep its elements and every chunk.
  using Change = std::function<void(Ints &, std::vector<int> &)>;
  const struct {
    const char *name;
    Change change;
  } changes[] = {
      {"write", [](Ints &s, std::vector<int> &v) { s.write(3) = v[3] = 30; }},
      {"shrink within a chunk", [](Ints &s, std::vector<int> &v) { s.resize(v.size() - 1), v.pop_back(); }},
      {"shrink by chunks", [](Ints &s, std::vector<int> &v) { s.resize(5), v.resize(5); }},
      {"shrink to nothing", [](Ints &s, std::vector<int> &v) { s.resize(0), v.clear(); }},
      {"grow by chunks", [](Ints &s, std::vector<int> &v) { s.resize(v.size() + 70), v.resize(v.size() + 70); }},
      {"push_back", [](Ints &s, std::vector<int> &v) { s.push_back(-7), v.push_back(-7); }},
      {"appendWritten", [](Ints &s, std::vector<int> &v) { s.appendWritten() = -8, v.push_back(-8); }},
      {"assign to itself", [](Ints &s, std::vector<int> &) { s = *&s; }},
      {"assign another", [](Ints &s, std::vector<int> &v) { s = Ints{4, 5}, v = {4, 5}; }},
  };
  for (size_t size : {size_t(10), size_t(64), size_t(66)})
    for (const auto &c : changes) {
      Ints original;
      for (size_t i = 0; i < size; ++i)
        original.push_back(int(i));
      const std::vector<int> before = items(original);
      Ints kept = original, changed = original;
      std::vector<int> expected = before;
      c.change(changed, expected);
      EXPECT_EQ(items(changed), expected) << c.name << " " << size;
      EXPECT_EQ(items(original), before) << c.name << " " << size;
      for (size_t k = 0; k < original.chunkCount(); ++k)
        EXPECT_TRUE(original.sharesChunk(k, kept)) << c.name << " " << size << " " << k;
      // And the other way round: changing the changed copy again touches neither.
      if (!changed.empty()) {
        changed.write(0) = 99;
        EXPECT_EQ(original[0], 0) << c.name << " " << size;
        EXPECT_EQ(kept[0], 0) << c.name << " " << size;
      }
    }
}

TEST(SharedChunks, MovesLeaveTheSourceEmptyAndCopiesCountTheTable) {
  Ints a = {1, 2, 3, 4, 5, 6};
  Ints b = a;
  Ints c = std::move(a);
  EXPECT_TRUE(a.empty());
  EXPECT_EQ(a.chunkCount(), 0u);
  EXPECT_EQ(items(c), items(b));
  a = std::move(c); // back into the emptied one
  EXPECT_TRUE(c.empty());
  EXPECT_EQ(items(a), (std::vector<int>{1, 2, 3, 4, 5, 6}));
  c = b;
  b = Ints{};
  // The table lives while a copy holds it: the others still read it whole.
  EXPECT_EQ(items(c), (std::vector<int>{1, 2, 3, 4, 5, 6}));
  EXPECT_TRUE(a.sharesChunk(1, c));
  c.write(0) = 10;
  EXPECT_EQ(a[0], 1);
  EXPECT_TRUE(a.sharesChunk(1, c));
  EXPECT_FALSE(a.sharesChunk(0, c));
}

TEST(SharedChunks, MergeOfSharedStatesIsTheMergeOfCopies) {
  // Forty cells in several chunks. The second path changes one cell; the zero-tested cell
  // in a chunk both paths share still takes the meeting's depth.
  State entry;
  for (int i = 0; i < 40; ++i)
    entry.cells.push_back(integer(i, i));
  Cell tested = integer(0, 5);
  tested.zeroTested = true;
  tested.zeroDepth = 1;
  entry.cells.write(2) = tested;
  State onTrue = entry, onFalse = entry;
  onFalse.cells.write(20) = integer(100, 100);
  expectMergeOfCopies(onTrue, onFalse, 4);
  EXPECT_EQ(onTrue.cells[2].zeroDepth, 4u);
  EXPECT_EQ(onTrue.cells[20].interval->toString(), "20:100");
  // The entry state is untouched by the merge of its copies.
  EXPECT_EQ(entry.cells[2].zeroDepth, 1u);
  EXPECT_EQ(entry.cells[20].interval->toString(), "20");
}

TEST(SharedChunks, AMergeThatCopiesTheTargetsChunkMergesTheRestOfIt) {
  // The merge reads each chunk once; its first write may copy the target's chunk (or
  // table) away from another holder, and the cells after it are read from the chunk as
  // it was. The paths differ in two cells of one chunk and in one of the next.
  const struct {
    const char *name;
    std::function<void(const State &, State &)> hold;
  } holders[] = {
      {"nothing else", [](const State &, State &) {}},
      {"a copy of the table", [](const State &target, State &other) { other = target; }},
      {"a copy of the chunks",
       [](const State &target, State &other) { other = target, other.cells.write(30) = integer(-1, -1); }},
  };
  for (const auto &h : holders) {
    State entry;
    for (int i = 0; i < 40; ++i)
      entry.cells.push_back(integer(i, i));
    State target = entry, source = entry, other;
    entry = State();
    h.hold(target, other);
    const State before = unshared(target);
    source.cells.write(4) = integer(-4, -4);
    source.cells.write(6) = integer(60, 60);
    source.cells.write(9) = integer(90, 90);
    expectMergeOfCopies(target, source, 2);
    EXPECT_EQ(target.cells[4].interval->toString(), "-4:4") << h.name;
    EXPECT_EQ(target.cells[6].interval->toString(), "6:60") << h.name;
    EXPECT_EQ(target.cells[9].interval->toString(), "9:90") << h.name;
    // The other holder keeps the cells it had.
    for (size_t i = 0; i < other.cells.size() && i < 30; ++i)
      EXPECT_TRUE(sameCell(other.cells[i], before.cells[i])) << h.name << " " << i;
  }
}

TEST(SharedChunks, AChunkNoteLastsUntilItsChunkIsWritten) {
  Ints a = {0, 1, 2, 3, 4, 5, 6, 7};
  EXPECT_EQ(a.chunkNote(0), 0);
  a.setChunkNote(0, 2);
  a.setChunkNote(1, 2);
  Ints b = a; // shared: the notes hold in both
  EXPECT_EQ(b.chunkNote(0), 2);
  b.write(1) = 10; // b's copy of chunk 0 starts without a note; a's keeps its own
  EXPECT_EQ(b.chunkNote(0), 0);
  EXPECT_EQ(a.chunkNote(0), 2);
  b = Ints{};
  a.write(5) = 50; // written in place: the note goes
  EXPECT_EQ(a.chunkNote(1), 0);
  EXPECT_EQ(a.chunkItems(1)[1], 50);
  EXPECT_FALSE(a.freshChunk(1));
}

TEST(SharedChunks, AMarkHoldsOnlyWhileNoSequenceChanges) {
  // Each step runs after the mark is taken, on a sequence within the smallest table (16
  // chunks) and on one past it, alone and with a copy sharing its table; the mark must
  // still hold after the steps that change nothing, and fail after every other. Steps that
  // end at the size they began with cover changes a size alone would not show.
  using Step = std::function<void(Ints &)>;
  const struct {
    const char *name;
    Step step;
    bool holds;
  } steps[] = {
      {"read", [](Ints &s) { (void)s[3], (void)s.chunkItems(0), (void)s.chunkNote(1); }, true},
      {"note", [](Ints &s) { s.setChunkNote(0, 2); }, true},
      {"copy", [](Ints &s) { Ints copy = s; (void)copy; }, true},
      {"assign to itself", [](Ints &s) { s = *&s; }, true},
      {"write", [](Ints &s) { s.write(3) = 30; }, false},
      {"write to another", [](Ints &) { Ints other = {1}; other.write(0) = 2; }, false},
      {"write to a copy", [](Ints &s) { Ints copy = s; copy.write(0) = 7; }, false},
      {"appendWritten", [](Ints &s) { s.appendWritten() = 8; }, false},
      {"push_back", [](Ints &s) { s.push_back(9); }, false},
      {"shrink within a chunk and grow back over the written slot",
       [](Ints &s) { s.resize(s.size() - 1), s.resize(s.size() + 1); }, false},
      {"shrink by chunks and grow back", [](Ints &s) { size_t n = s.size(); s.resize(1), s.resize(n); }, false},
      {"grow by chunks and shrink back", [](Ints &s) { size_t n = s.size(); s.resize(n + 70), s.resize(n); }, false},
      {"assign another of the same size",
       [](Ints &s) { Ints other; for (size_t i = 0; i < s.size(); ++i) other.push_back(int(i)); s = other; }, false},
      {"swap with another of the same size",
       [](Ints &s) { Ints other; for (size_t i = 0; i < s.size(); ++i) other.push_back(int(i)); s.swap(other); }, false},
  };
  for (size_t size : {size_t(10), size_t(66)})
    for (bool shared : {false, true})
      for (const auto &step : steps) {
        Ints s;
        for (size_t i = 0; i < size; ++i)
          s.push_back(int(i));
        Ints copy;
        if (shared)
          copy = s;
        const Ints::Mark before = s.mark();
        step.step(s);
        EXPECT_EQ(s.mark() == before, step.holds) << step.name << " " << size << " " << shared;
        if (shared && step.holds) {
          EXPECT_TRUE(copy.mark() == before) << step.name << " " << size;
        }
      }
  // The slot a grow takes back over loses its element and its chunk's note.
  Ints s = {1, 2, 3, 4, 5, 6};
  s.resize(5);
  s.setChunkNote(1, 2);
  s.resize(6);
  EXPECT_EQ(s[5], 0);
  EXPECT_EQ(s.chunkNote(1), 0);
  EXPECT_FALSE(Ints::Mark() == Ints().mark()) << "a default mark holds for no sequence";
}

TEST(SharedChunks, NewChunksShareOneEmptyChunkUntilWritten) {
  Ints a = {1, 2};
  a.resize(13); // chunks 1 to 3 are new
  Ints b;
  b.resize(8);
  EXPECT_FALSE(a.freshChunk(0)); // the slots of a written chunk are not fresh
  for (size_t k = 1; k < 4; ++k)
    EXPECT_TRUE(a.freshChunk(k)) << k;
  EXPECT_TRUE(a.sharesChunk(1, b));
  a.write(9) = 9; // copies chunk 2 alone; the others stay empty and shared
  EXPECT_FALSE(a.freshChunk(2));
  EXPECT_TRUE(a.freshChunk(3));
  EXPECT_EQ(items(a), (std::vector<int>{1, 2, 0, 0, 0, 0, 0, 0, 0, 9, 0, 0, 0}));
  EXPECT_EQ(items(b), (std::vector<int>(8, 0)));
  Ints c;
  c.resize(12);
  EXPECT_EQ(c[9], 0);
  EXPECT_TRUE(c.freshChunk(2));
}

TEST(SharedChunks, AnAppendedElementIsWrittenAsResizeAndWriteLeaveIt) {
  // Cases: into a chunk shared with a copy, into a new chunk, into a slot a shrink left
  // behind; each against the same sequence grown by resize and written.
  for (size_t start : {size_t(2), size_t(4), size_t(7)}) {
    Ints a = {1, 2, 3, 4, 5, 6, 7, 8};
    a.resize(start);
    a.setChunkNote(0, 2);
    Ints copy = a, expected = a;
    int &slot = a.appendWritten();
    expected.resize(start + 1);
    expected.write(start) = 0;
    EXPECT_EQ(&slot, &a.chunkItems(start >> 2)[start & 3]) << start;
    EXPECT_EQ(items(a), items(expected)) << start;
    EXPECT_EQ(a.chunkCount(), expected.chunkCount()) << start;
    for (size_t k = 0; k < a.chunkCount(); ++k) {
      EXPECT_EQ(a.chunkNote(k), expected.chunkNote(k)) << start << " " << k;
      EXPECT_EQ(a.freshChunk(k), expected.freshChunk(k)) << start << " " << k;
      EXPECT_EQ(a.sharesChunk(k, copy), expected.sharesChunk(k, copy)) << start << " " << k;
    }
    slot = 9; // the sequence's own: the copy does not see it
    EXPECT_EQ(items(copy).size(), start);
    EXPECT_EQ(a[start], 9);
  }
}

TEST(SharedChunks, AQuietNoteNeverHidesACellTheMergeChanges) {
  // Merges that skip shared chunks found quiet (no zero test, no uninitialized interval)
  // still give what a merge of unshared copies gives, after the chunk gains such a cell.
  const struct {
    const char *name;
    std::function<void(Cell &)> change;
    std::function<void(const Cell &)> expect;
  } cases[] = {
      {"a zero test takes the meeting's depth",
       [](Cell &c) { c.zeroTested = true, c.zeroDepth = 1; },
       [](const Cell &c) { EXPECT_EQ(c.zeroDepth, 6u); }},
      {"an uninitialized cell loses its interval",
       [](Cell &c) { c.kind = CellKind::Uninitialized; },
       [](const Cell &c) { EXPECT_FALSE(c.interval); }},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    State path;
    for (int i = 0; i < 12; ++i)
      path.cells.push_back(integer(i, i));
    branchDepth = 5;
    {
      State other = path;
      mergeInto(path, other); // notes every chunk quiet
    }
    c.change(path.cells.write(5)); // no longer shared: written in place
    State copy = path;
    expectMergeOfCopies(path, copy, 6);
    c.expect(path.cells[5]);
  }
}

TEST(SharedChunks, CellsMadeOnAnotherPathMergeAsEmptyCellsDo) {
  // The target's cells 4 to 7 meet cells the source only holds because it grew past them
  // (fresh chunks): the merge gives what the merge with written empty cells gives, both
  // where the target keeps its cells and where it does not.
  Cell unknown, possiblyUninitialized, zeroTested, pending, nullPointer, maybeNull, freed;
  possiblyUninitialized.kind = CellKind::PossiblyUninitialized;
  zeroTested.zeroTested = true, zeroTested.zeroDepth = 1;
  pending.pendingAssignment = reinterpret_cast<const clang::Expr *>(&pending);
  nullPointer.kind = CellKind::Null;
  maybeNull.kind = CellKind::MaybeNull;
  freed.life = Life::Freed;
  const struct {
    const char *name;
    Cell cell;
  } cases[] = {
      {"unknown: kept", unknown},
      {"possibly uninitialized: kept", possiblyUninitialized},
      {"an integer", integer(3, 4)},
      {"zero-tested", zeroTested},
      {"a pending assignment", pending},
      {"null", nullPointer},
      {"maybe null", maybeNull},
      {"freed", freed},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    State target, separate;
    for (int i = 0; i < 8; ++i) {
      Cell cell = i < 4 ? integer(i, i) : c.cell;
      target.cells.push_back(cell), separate.cells.push_back(cell);
    }
    State source, written;
    for (int i = 0; i < 4; ++i)
      source.cells.push_back(integer(i, i)), written.cells.push_back(integer(i, i));
    source.cells.resize(8);
    for (int i = 4; i < 8; ++i)
      written.cells.push_back(Cell());
    ASSERT_TRUE(source.cells.freshChunk(1));
    ASSERT_FALSE(written.cells.freshChunk(1));
    for (unsigned depth : {2u, 3u}) { // the second merge finds the chunk noted
      branchDepth = depth;
      mergeInto(target, source);
      mergeInto(separate, written);
    }
    branchDepth = 0;
    for (size_t i = 0; i < 8; ++i)
      EXPECT_TRUE(sameCell(target.cells[i], separate.cells[i])) << i;
  }
}

TEST(SharedChunks, ElementsOneWriteLeftAreKnownTheSameInEveryCopy) {
  Ints a = {0, 1, 2, 3, 4, 5, 6, 7};
  Ints b = a;
  b.write(1) = 10; // copies chunk 0: its other elements keep the writes that made them
  const struct {
    size_t index;
    bool same;
  } afterCopy[] = {{0, true}, {1, false}, {2, true}, {3, true}, {5, true}};
  for (const auto &c : afterCopy)
    EXPECT_EQ(b.sameWrite(c.index, a), c.same) << c.index;
  // Another write is another, though it stores the value already there.
  a.write(2) = 2;
  EXPECT_FALSE(a.sameWrite(2, b));
  EXPECT_TRUE(a.sameWrite(3, b));
  // A chunk taken from the released ones keeps nothing of its former sequence.
  {
    Ints dropped = {9, 9, 9, 9};
    dropped.write(0) = 8;
  }
  Ints c = a;
  c.write(7) = 70;
  EXPECT_TRUE(c.sameWrite(4, a));
  EXPECT_FALSE(c.sameWrite(7, a));
  // Value-initialized elements, whether new or left behind by a shrink, are the same.
  Ints shrunk = {1, 2, 3, 4}, grown;
  shrunk.resize(1);
  shrunk.resize(4);
  grown.resize(4);
  EXPECT_EQ(items(shrunk), (std::vector<int>{1, 0, 0, 0}));
  EXPECT_FALSE(shrunk.sameWrite(0, grown));
  for (size_t i = 1; i < 4; ++i)
    EXPECT_TRUE(shrunk.sameWrite(i, grown)) << i;
  // An appended element is written: it is no other sequence's.
  Ints appended = grown, one = {1};
  EXPECT_EQ(appended.appendWritten(), 0); // into a new chunk
  EXPECT_EQ(one.appendWritten(), 0);      // into a slot of its chunk no write reached
  Ints longer;
  longer.resize(5);
  EXPECT_FALSE(appended.sameWrite(4, longer));
  EXPECT_TRUE(appended.sameWrite(3, longer));
}

TEST(SharedChunks, AnElementsWriteNumberStaysUntilItIsWrittenOnItsPath) {
  Ints a = {0, 1, 2, 3, 4, 5};
  const uint64_t first = a.writeNumber(1), fourth = a.writeNumber(4);
  Ints b = a;
  b.write(0) = 7; // copies chunk 0: element 1 keeps the write that made it
  b.write(5) = 8;
  EXPECT_EQ(b.writeNumber(1), first);
  EXPECT_EQ(b.writeNumber(4), fourth);
  EXPECT_NE(b.writeNumber(0), a.writeNumber(0));
  // A write of the value already there is a write.
  b.write(1) = 1;
  EXPECT_NE(b.writeNumber(1), first);
  EXPECT_EQ(a.writeNumber(1), first);
  // A value-initialized element has none.
  Ints fresh;
  fresh.resize(3);
  EXPECT_EQ(fresh.writeNumber(2), 0u);
}

TEST(SharedChunks, CellsOneWriteLeftStillTakeTheMeetingsDepth) {
  // The second path writes cell 3, so chunk 0 is no longer shared; cells 0 to 2 are left
  // by the writes before the branch and merge as cells that are the same: the zero-tested
  // one takes the meeting's depth, the uninitialized one loses its interval.
  State entry;
  for (int i = 0; i < 8; ++i)
    entry.cells.push_back(integer(i, i));
  Cell tested = integer(0, 5);
  tested.zeroTested = true, tested.zeroDepth = 1;
  entry.cells.write(1) = tested;
  Cell uninitialized = integer(7, 7);
  uninitialized.kind = CellKind::Uninitialized;
  entry.cells.write(2) = uninitialized;
  State onTrue = entry, onFalse = entry;
  onFalse.cells.write(3) = integer(30, 30);
  ASSERT_FALSE(onTrue.cells.sharesChunk(0, onFalse.cells));
  expectMergeOfCopies(onTrue, onFalse, 3);
  EXPECT_EQ(onTrue.cells[1].zeroDepth, 3u);
  EXPECT_FALSE(onTrue.cells[2].interval);
  EXPECT_EQ(onTrue.cells[3].interval->toString(), "3:30");
}

std::vector<size_t> escapedCells(const State &s) {
  std::vector<size_t> ids;
  forEachEscapedCell(s, [&](size_t i) { ids.push_back(i); });
  return ids;
}

TEST(SharedChunks, ScansForPendingWritesAndNullSuspicionsSeeLaterWrites) {
  State s;
  for (int i = 0; i < 12; ++i)
    s.cells.push_back(integer(i, i));
  s.cells.write(1).escaped = true;
  clearPendingAssignments(s); // notes every chunk as holding none
  forgetMaybeNull(s);
  EXPECT_EQ(escapedCells(s), (std::vector<size_t>{1}));
  s.cells.write(6).pendingAssignment = reinterpret_cast<const clang::Expr *>(&s);
  s.cells.write(9).kind = CellKind::MaybeNull;
  s.cells.write(10).escaped = true;
  State copy = s; // shared chunks keep what was noted
  EXPECT_EQ(escapedCells(s), (std::vector<size_t>{1, 10}));
  clearPendingAssignments(s);
  forgetMaybeNull(s);
  EXPECT_EQ(s.cells[6].pendingAssignment, nullptr);
  EXPECT_EQ(s.cells[9].kind, CellKind::Unknown);
  EXPECT_NE(copy.cells[6].pendingAssignment, nullptr);
  EXPECT_EQ(copy.cells[9].kind, CellKind::MaybeNull);
  EXPECT_EQ(s.cells[5].kind, CellKind::Integer);
}

} // namespace
