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
