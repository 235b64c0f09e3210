// The option histories: which entries are in force after a prefix of records, with the
// records of environment operations among them.
#include "core/OptionHistory.h"

#include <gtest/gtest.h>

#include <string>

using namespace tarvex;

namespace {

/// Builds a history from a script of words: a lower-case letter is an entry with that
/// payload, "A:x" an always-applied record, "push", "pop", "save:N" and "restore:N" the
/// environment records.
OptionHistory<std::string> build(const std::vector<std::string> &script) {
  OptionHistory<std::string> h;
  for (const std::string &w : script) {
    if (w == "push")
      h.appendEnvironmentRecord(HistoryPush, "");
    else if (w == "pop")
      h.appendEnvironmentRecord(HistoryPop, "");
    else if (w.rfind("save:", 0) == 0)
      h.appendEnvironmentRecord(HistorySave, w.substr(5));
    else if (w.rfind("restore:", 0) == 0)
      h.appendEnvironmentRecord(HistoryRestore, w.substr(8));
    else if (w.rfind("A:", 0) == 0)
      h.append(w.substr(2), HistoryAlways);
    else
      h.append(w);
  }
  return h;
}

std::string inForce(const OptionHistory<std::string> &h, size_t length) {
  std::string out;
  h.forEachApplied(length, [&](const std::string &p) { out += p; });
  return out;
}

TEST(OptionHistory, EntriesInForceAfterEachPrefix) {
  struct Case {
    std::vector<std::string> script;
    std::string full; // entries in force after every record
  } cases[] = {
      {{}, ""},
      {{"a", "b"}, "ab"},
      {{"a", "push", "b", "pop"}, "a"},
      {{"a", "push", "b", "pop", "c"}, "ac"},
      {{"pop", "a"}, "a"}, // a pop without a push changes nothing
      // nested pushes: each pop matches the most recent unmatched push
      {{"a", "push", "b", "push", "c", "pop"}, "ab"},
      {{"a", "push", "b", "push", "c", "pop", "pop"}, "a"},
      // an always record is applied even between a push and its pop
      {{"a", "push", "A:x", "b", "pop"}, "ax"},
      {{"a", "save:S", "b", "restore:S"}, "a"},
      {{"a", "save:S", "b", "restore:S", "c", "restore:S"}, "a"},
      {{"a", "save:S", "b", "save:S", "c", "restore:S"}, "ab"}, // the later save counts
      {{"a", "b", "restore:N"}, ""}, // a name never saved: nothing before stays active
      // a pop returns to the set of its push, whatever a restore did in between
      {{"a", "save:S", "b", "push", "c", "restore:S", "d", "pop"}, "ab"},
      {{"a", "push", "b", "save:S", "pop", "c", "restore:S"}, "ab"},
  };
  for (const Case &c : cases) {
    OptionHistory<std::string> h = build(c.script);
    std::string where;
    for (const std::string &w : c.script)
      where += w + " ";
    EXPECT_EQ(inForce(h, h.size()), c.full) << where;
  }
}

TEST(OptionHistory, APrefixLeavesOutExactlyTheLaterRecords) {
  OptionHistory<std::string> h = build({"a", "push", "b", "pop", "c", "save:S", "d", "restore:S"});
  const char *expected[] = {"", "a", "a", "ab", "a", "ac", "ac", "acd", "ac"};
  for (size_t n = 0; n <= h.size(); ++n)
    EXPECT_EQ(inForce(h, n), expected[n]) << n;
}

} // namespace
