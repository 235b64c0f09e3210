/*
 * Tests the process-wide message counters, to which several threads add and from which a recorded
 * tally can be taken back. countMessage feeds a count per ID, a count per custom number and the
 * issued total. While a thread has a tally set, the tally records what that thread counts, so that
 * withdraw can subtract just that.
 */
#include "diag/DiagnosticHook.h"
#include "diag/catalogue/Catalogue.h"

#include <gtest/gtest.h>

#include <map>
#include <thread>
#include <vector>

using namespace tarvex;

namespace {

// An uncounted key is missing from the table and reads as 0, so differences work for first-time
// keys too.
uint32_t countOf(const std::map<unsigned, uint32_t> &counts, unsigned key) {
  auto it = counts.find(key);
  return it == counts.end() ? 0 : it->second;
}

// The counts are the process's: each case looks at what it adds to them.
TEST(MessageCounts, CountsOfSeveralThreadsAddUpPerIdAndPerCustomNumber) {
  initializeCatalogue();
  const unsigned inCatalogue = diag::kFirstSystemDiagnostic - 1; // one of clang's IDs
  const unsigned beyond = diag::kEndSystemDiagnostics + 7;        // an ID the catalogue has not
  const auto idsBefore = MessageCounts::countsById();
  const auto customBefore = MessageCounts::customCounts();
  const uint64_t issuedBefore = MessageCounts::issued();
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 1000; ++i) {
        countMessage(inCatalogue, 9001, false);
        countMessage(beyond, 9002, false);
        // Counted twice over: under the ID of custom_message and, among the custom counts, under
        // 8123.
        countMessage(diag::custom_message, 8123, false);
      }
    });
  for (std::thread &t : threads)
    t.join();
  const auto ids = MessageCounts::countsById();
  const auto custom = MessageCounts::customCounts();
  EXPECT_EQ(countOf(ids, inCatalogue) - countOf(idsBefore, inCatalogue), 4000u);
  EXPECT_EQ(countOf(ids, beyond) - countOf(idsBefore, beyond), 4000u);
  EXPECT_EQ(countOf(ids, diag::custom_message) - countOf(idsBefore, diag::custom_message), 4000u);
  EXPECT_EQ(countOf(custom, 8123) - countOf(customBefore, 8123), 4000u);
  // 4 threads times 1000 rounds times 3 messages.
  EXPECT_EQ(MessageCounts::issued() - issuedBefore, 12000u);
  // The table lists only what was counted, in the order of the IDs.
  for (const auto &[id, count] : ids)
    EXPECT_NE(count, 0u) << id;
}

TEST(MessageCounts, WithdrawnTallyIsTakenBackAndStopsAtZero) {
  initializeCatalogue();
  const unsigned id = diag::kFirstSystemDiagnostic - 2;
  const unsigned beyond = diag::kEndSystemDiagnostics + 9;
  MessageTallyDelta tally;
  MessageCounts::setThreadTally(&tally);
  countMessage(id, 9003, false);
  countMessage(id, 9003, false);
  countMessage(beyond, 9004, false);
  countMessage(diag::custom_message, 8124, false);
  // Detached before the local tally is read and goes out of scope, so later messages of this
  // thread no longer reach it.
  MessageCounts::setThreadTally(nullptr);
  EXPECT_EQ(tally.issued, 4u);
  const uint32_t idBefore = countOf(MessageCounts::countsById(), id);
  // Keeps the unsigned idBefore - 2 below from wrapping.
  ASSERT_GE(idBefore, 2u);
  MessageCounts::withdraw(tally);
  const auto ids = MessageCounts::countsById();
  EXPECT_EQ(countOf(ids, id), idBefore - 2);
  EXPECT_EQ(countOf(ids, beyond), 0u);
  EXPECT_EQ(countOf(MessageCounts::customCounts(), 8124), 0u);
  // Taking back more than was counted leaves none, never a wrapped count.
  MessageTallyDelta more;
  // Far more than can be left after the first withdrawal.
  more.byId[id] = 1000;
  MessageCounts::withdraw(more);
  EXPECT_EQ(countOf(MessageCounts::countsById(), id), 0u);
}

} // namespace
