// The visit of escaped cells: every escaped cell in order, and, for a visit that settles the
// cells it sees (forgetting them), no second visit of a chunk until a cell of it is written.
#include "vt/walk/WalkState.h"

#include <gtest/gtest.h>

#include <vector>

using namespace tarvex;
using namespace tarvex::vt::walk;

namespace {

constexpr size_t kChunk = SharedChunks<Cell>::kChunk;

State withEscaped(size_t size, std::initializer_list<size_t> escaped) {
  State s;
  s.cells.resize(size);
  for (size_t i : escaped)
    s.cells.write(i).escaped = true;
  return s;
}

/// The cells a visit sees; a settling visit makes each vague, as forgetting does.
std::vector<size_t> visited(State &s, bool settles) {
  std::vector<size_t> seen;
  forEachEscapedCell(
      s,
      [&](size_t i) {
        seen.push_back(i);
        if (!s.cells[i].vague)
          s.cells.write(i).vague = true;
      },
      settles);
  return seen;
}

TEST(EscapedCells, ASettledChunkIsVisitedAgainOnlyAfterAWrite) {
  ASSERT_EQ(kChunk, 4u);
  // Three whole chunks and a part of a fourth.
  State s = withEscaped(14, {1, 2, 5, 9, 13});
  EXPECT_EQ(visited(s, true), (std::vector<size_t>{1, 2, 5, 9, 13}));
  // Settled: only the chunk held in part is visited again.
  EXPECT_EQ(visited(s, true), (std::vector<size_t>{13}));
  // A write to any cell of a chunk (escaped or not) brings its escaped cells back.
  s.cells.write(6).kind = CellKind::Null;
  EXPECT_EQ(visited(s, true), (std::vector<size_t>{5, 13}));
  s.cells.write(2).vague = false;
  EXPECT_EQ(visited(s, true), (std::vector<size_t>{1, 2, 13}));
  // A visit that does not settle sees every escaped cell, every time.
  EXPECT_EQ(visited(s, false), (std::vector<size_t>{1, 2, 5, 9, 13}));
  EXPECT_EQ(visited(s, false), (std::vector<size_t>{1, 2, 5, 9, 13}));
}

TEST(EscapedCells, CopiesShareTheNoteOnlyWhileTheyShareTheChunk) {
  State a = withEscaped(8, {0, 4});
  State b = a;
  EXPECT_EQ(visited(a, true), (std::vector<size_t>{0, 4}));
  // a wrote both chunks (the cells became vague): b still holds the old ones.
  EXPECT_EQ(visited(b, true), (std::vector<size_t>{0, 4}));
  // Shared chunks settled in one copy are settled in the other: their cells are the same.
  State c = b;
  EXPECT_EQ(visited(c, true), (std::vector<size_t>{}));
  c.cells.write(4).escaped = true;
  EXPECT_EQ(visited(c, true), (std::vector<size_t>{4}));
  EXPECT_EQ(visited(b, true), (std::vector<size_t>{}));
}

TEST(EscapedCells, AChunkHeldInPartIsNotNotedForACopyThatHoldsItWhole) {
  State whole = withEscaped(8, {5, 7});
  State part = whole;
  part.cells.resize(6);
  // The shorter copy visits its part of the shared chunk and notes nothing.
  std::vector<size_t> seen;
  forEachEscapedCell(part, [&](size_t i) { seen.push_back(i); }, true);
  EXPECT_EQ(seen, (std::vector<size_t>{5}));
  EXPECT_EQ(visited(whole, true), (std::vector<size_t>{5, 7}));
}

} // namespace
