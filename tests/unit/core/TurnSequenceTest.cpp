#include "core/TurnSequence.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <numeric>
#include <random>
#include <thread>
#include <vector>

using namespace tarvex;

namespace {

/// Hands in the turns in the order given, each adding its number to `done`; answers
/// `done` after each hand-in.
std::vector<std::vector<unsigned>> handInInOrder(const std::vector<unsigned> &order) {
  TurnSequence turns;
  std::vector<unsigned> done;
  std::vector<std::vector<unsigned>> after;
  for (unsigned turn : order) {
    turns.handIn(turn, [&done, turn] { done.push_back(turn); });
    after.push_back(done);
  }
  return after;
}

} // namespace

TEST(TurnSequence, WorkRunsInTurnOrderWhenTheTurnDueIsHandedIn) {
  struct Case {
    std::vector<unsigned> order;
    std::vector<std::vector<unsigned>> after;
  } cases[] = {
      {{1, 2, 3}, {{1}, {1, 2}, {1, 2, 3}}},
      {{3, 2, 1}, {{}, {}, {1, 2, 3}}},
      {{2, 1, 4, 3}, {{}, {1, 2}, {1, 2}, {1, 2, 3, 4}}},
      {{1, 3, 4, 2}, {{1}, {1}, {1}, {1, 2, 3, 4}}},
  };
  for (const Case &c : cases)
    EXPECT_EQ(handInInOrder(c.order), c.after) << ::testing::PrintToString(c.order);
}

TEST(TurnSequence, AWaitForATurnEndsWithItsWorkNotWithTheLaterTurns) {
  TurnSequence turns;
  turns.handIn(2, [] {});
  EXPECT_FALSE(turns.done(2));
  std::future<bool> second = std::async(std::launch::async, [&] { return turns.waitUntilDone(2); });
  EXPECT_EQ(second.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
  turns.handIn(1, [] {});
  EXPECT_TRUE(second.get());
  EXPECT_TRUE(turns.done(1));
  EXPECT_TRUE(turns.done(2));
  EXPECT_FALSE(turns.done(3));
}

TEST(TurnSequence, TurnsLetGoStopWaitingAndTheEarlierOnesStillWaitForTheirWork) {
  TurnSequence turns;
  turns.handIn(3, [] {});
  std::future<bool> third = std::async(std::launch::async, [&] { return turns.waitUntilDone(3); });
  std::future<bool> first = std::async(std::launch::async, [&] { return turns.waitUntilDone(1); });
  turns.letGoTurnsAfter(1); // turn 2 never comes
  EXPECT_FALSE(third.get());
  EXPECT_TRUE(turns.done(3));
  EXPECT_EQ(first.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
  turns.handIn(1, [] {});
  EXPECT_TRUE(first.get());
  // A later, looser let-go does not take back an earlier one.
  turns.letGoTurnsAfter(5);
  EXPECT_FALSE(turns.waitUntilDone(4));
}

TEST(TurnSequence, ThreadsHandingInAtOnceGetTheirWorkRunOneAtATimeInOrder) {
  constexpr unsigned kTurns = 64;
  std::vector<unsigned> order(kTurns);
  std::iota(order.begin(), order.end(), 1u);
  std::shuffle(order.begin(), order.end(), std::mt19937(53));
  TurnSequence turns;
  std::vector<unsigned> done;
  std::atomic<int> running{0};
  std::atomic<bool> overlapped{false};
  std::vector<std::thread> threads;
  for (unsigned turn : order)
    threads.emplace_back([&, turn] {
      turns.handIn(turn, [&, turn] {
        if (running.fetch_add(1) != 0)
          overlapped = true;
        done.push_back(turn);
        std::this_thread::yield();
        running.fetch_sub(1);
      });
      EXPECT_TRUE(turns.waitUntilDone(turn));
    });
  for (std::thread &t : threads)
    t.join();
  std::vector<unsigned> expected(kTurns);
  std::iota(expected.begin(), expected.end(), 1u);
  EXPECT_EQ(done, expected);
  EXPECT_FALSE(overlapped.load());
}

namespace {

/// Which of the waiters (each waiting for the turn given) have returned, and with what:
/// 1 their turn's work was done, 0 it was let go, -1 still waiting, -2 answered at an
/// earlier step. A waiter expected to be waiting is given a short while to return; one
/// expected to have returned is given ample time, so that a slow machine fails nothing.
std::vector<int> waitersAnswered(std::vector<std::future<bool>> &waiters, const std::vector<int> &expected) {
  std::vector<int> answers;
  for (size_t k = 0; k < waiters.size(); ++k) {
    std::future<bool> &w = waiters[k];
    if (!w.valid()) {
      answers.push_back(-2);
      continue;
    }
    const auto patience = k < expected.size() && expected[k] == -1 ? std::chrono::milliseconds(30)
                                                                   : std::chrono::milliseconds(10000);
    if (w.wait_for(patience) == std::future_status::timeout)
      answers.push_back(-1);
    else
      answers.push_back(w.get() ? 1 : 0);
  }
  return answers;
}

} // namespace

TEST(TurnSequence, EachWaiterReturnsWhenItsOwnTurnIsDoneOrLetGo) {
  // Steps: a positive number hands that turn in, a negative one lets go the turns after it.
  struct Case {
    std::vector<unsigned> waitFor;
    std::vector<int> steps;
    std::vector<std::vector<int>> after; // per step, as waitersAnswered
  } cases[] = {
      // Two threads wait for the same turn; one for a later turn stays waiting.
      {{2, 2, 4},
       {1, 2, 3},
       {{-1, -1, -1}, {1, 1, -1}, {-2, -2, -1}}},
      // Turns handed in out of order: the work of 1 to 3 is done when 1 comes.
      {{3, 1, 2, 5},
       {3, 2, 1},
       {{-1, -1, -1, -1}, {-1, -1, -1, -1}, {1, 1, 1, -1}}},
      // A let-go ends the later waits with false; the earlier ones still wait for their work.
      {{1, 3, 4},
       {-2, 1},
       {{-1, 0, 0}, {1, -2, -2}}},
      // The work of a turn handed in before the let-go, but after the last turn kept, is
      // never done.
      {{2, 3},
       {3, -1, 2},
       {{-1, -1}, {0, 0}, {-2, -2}}},
  };
  for (const Case &c : cases) {
    TurnSequence turns;
    std::vector<std::future<bool>> waiters;
    for (unsigned turn : c.waitFor)
      waiters.push_back(std::async(std::launch::async, [&turns, turn] { return turns.waitUntilDone(turn); }));
    ASSERT_EQ(c.steps.size(), c.after.size());
    for (size_t i = 0; i < c.steps.size(); ++i) {
      if (c.steps[i] > 0)
        turns.handIn(unsigned(c.steps[i]), [] {});
      else
        turns.letGoTurnsAfter(unsigned(-c.steps[i]));
      EXPECT_EQ(waitersAnswered(waiters, c.after[i]), c.after[i])
          << ::testing::PrintToString(c.waitFor) << " step " << i;
    }
    turns.letGoTurnsAfter(0); // no waiter outlives its case
    for (std::future<bool> &w : waiters)
      if (w.valid())
        w.get();
  }
}

TEST(TurnSequence, ManyWaitersOfEveryTurnAreAllWokenWhateverTheOrderTurnsAreHandedIn) {
  constexpr unsigned kTurns = 24;
  std::vector<unsigned> order(kTurns);
  std::iota(order.begin(), order.end(), 1u);
  std::shuffle(order.begin(), order.end(), std::mt19937(11));
  TurnSequence turns;
  std::atomic<unsigned> doneThrough{0};
  std::atomic<bool> earlyReturn{false};
  std::vector<std::thread> waiters;
  for (unsigned turn = 1; turn <= kTurns; ++turn)
    for (int copy = 0; copy < 3; ++copy)
      waiters.emplace_back([&, turn] {
        EXPECT_TRUE(turns.waitUntilDone(turn));
        if (doneThrough.load() < turn)
          earlyReturn = true;
      });
  for (unsigned turn : order)
    turns.handIn(turn, [&doneThrough, turn] { doneThrough = turn; });
  for (std::thread &t : waiters)
    t.join();
  EXPECT_EQ(doneThrough.load(), kTurns);
  EXPECT_FALSE(earlyReturn.load());
}
