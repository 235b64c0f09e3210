// Every numbered message of the catalogue is explained, except the few that are never
// shown to a user and the front end's own errors, which keep the front end's wording.
#include "diag/catalogue/Catalogue.h"

#include <gtest/gtest.h>

#include <set>

using namespace tarvex;

namespace {

bool explanationExpected(unsigned number) {
  static const std::set<unsigned> unexplained = {340, 374, 375, 2449};
  return !unexplained.count(number) && !(number >= 4001 && number <= 6587);
}

// Until every number has its text this stays disabled; scripts/commentary-missing.py
// runs it to list the numbers that still lack one.
TEST(CommentaryCoverage, DISABLED_EveryNumberIsExplained) {
  initializeCatalogue();
  unsigned missing = 0;
  for (const MessageListEntry &entry :
       buildMessageList(true, [](MessageType t) { return defaultCategoryWord(t).str(); })) {
    bool expected = explanationExpected(entry.number);
    if (expected && entry.commentary.empty()) {
      ++missing;
      std::printf("missing %u %s: %s\n", entry.number, entry.category.c_str(), entry.text.c_str());
    }
    EXPECT_EQ(expected, !entry.commentary.empty()) << entry.number;
  }
  std::printf("%u numbers lack an explanation\n", missing);
}

} // namespace
