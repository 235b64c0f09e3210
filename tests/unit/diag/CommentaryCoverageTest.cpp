// Every numbered message of the catalogue is explained, except the few that are never
// shown to a user and the front end's own errors (the block from 4001), which keep the
// front end's wording and have no explanation.
#include "diag/catalogue/Catalogue.h"

#include <gtest/gtest.h>

#include <set>

using namespace tarvex;

namespace {

bool explanationExpected(unsigned number) {
  static const std::set<unsigned> unexplained = {340, 374, 375, 2449};
  return !unexplained.count(number) && !(number >= 4001 && number <= 6999);
}

TEST(CommentaryCoverage, EveryNumberIsExplained) {
  initializeCatalogue();
  std::string missing, unexpected;
  unsigned explained = 0;
  for (const MessageListEntry &entry :
       buildMessageList(true, [](MessageType t) { return defaultCategoryWord(t).str(); })) {
    bool expected = explanationExpected(entry.number);
    std::string line = std::to_string(entry.number) + " " + entry.category + ": " + entry.text + "\n";
    if (expected && entry.commentary.empty())
      missing += line;
    if (!expected && !entry.commentary.empty())
      unexpected += line;
    explained += !entry.commentary.empty();
  }
  EXPECT_EQ(missing, "") << "numbers without an explanation";
  EXPECT_EQ(unexpected, "") << "numbers that should have no explanation";
  EXPECT_GT(explained, 1000u);
}

} // namespace
