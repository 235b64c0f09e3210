// The per-function purity record: its four marks and the order in which the purity
// analysis sets and clears them.
#include "ast/DeclUsageInfo.h"

#include <gtest/gtest.h>

using namespace tarvex;

namespace {

// Each test drives one PurityState through a sequence of calls and compares three of its marks
// after each step, the step's name going into the failure message. The fourth mark, the answer
// itself, is read apart through isPure, because that question ends the program while the answer is
// not yet known.
struct Marks {
  bool known, visited, inProgress;
};

void expectMarks(const PurityState &state, Marks marks, const char *step) {
  EXPECT_EQ(isPurityKnown(state), marks.known) << step;
  EXPECT_EQ(isPurityVisited(state), marks.visited) << step;
  EXPECT_EQ(isPurityInProgress(state), marks.inProgress) << step;
}

TEST(PurityState, NewRecordsAreClear) {
  PurityState state;
  expectMarks(state, {false, false, false}, "new state");
  EXPECT_EQ(sizeof(PurityState), 1u);
  DeclUsageInfo info;
  expectMarks(info.purityState, {false, false, false}, "new usage record");
}

TEST(PurityState, AnalysisOfOneFunction) {
  PurityState state;
  markPurityInProgress(state);
  // Starting sets two marks in one call: visited and in progress.
  expectMarks(state, {false, true, true}, "started");
  setPure(state, true); // a pure semantic decides it at once
  expectMarks(state, {true, true, true}, "pure semantic");
  EXPECT_TRUE(isPure(state));
  clearPurityInProgress(state);
  expectMarks(state, {true, true, false}, "finished");
  EXPECT_TRUE(isPure(state));
}

TEST(PurityState, SetPureTouchesOnlyItsTwoFields) {
  PurityState state;
  setPure(state, true);
  setPure(state, false);
  // The second setPure overwrites the first answer and known stays set; visited is still false, as
  // no analysis was started on this record.
  expectMarks(state, {true, false, false}, "pure then impure");
  EXPECT_FALSE(isPure(state));
  markPurityInProgress(state);
  setPure(state, true);
  expectMarks(state, {true, true, true}, "decided while in progress");
  EXPECT_TRUE(isPure(state));
}

TEST(PurityState, ResetClearsEveryField) {
  PurityState state;
  markPurityInProgress(state);
  setPure(state, true);
  resetPurity(state);
  expectMarks(state, {false, false, false}, "reset");
  markPurityInProgress(state);
  clearPurityInProgress(state);
  clearPurityInProgress(state); // clearing twice keeps the visited mark
  expectMarks(state, {false, true, false}, "visited only");
}

TEST(PurityStateDeathTest, AskingBeforeItIsKnownIsAnInternalError) {
  PurityState state;
  markPurityInProgress(state);
  // Visited and in progress do not count as known. The empty pattern accepts whatever text the
  // dying process prints.
  EXPECT_DEATH((void)isPure(state), "");
}

} // namespace
