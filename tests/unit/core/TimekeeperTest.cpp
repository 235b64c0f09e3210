/*
 * Checks that durations in nanoseconds are written as minutes down to microseconds, cut, not
 * rounded.
 */
#include "core/Timekeeper.h"

#include <gtest/gtest.h>

using namespace tarvex;

TEST(Timekeeper, FormatDuration) {
  // Zero units are skipped, yet 999 ns still gives 0 us.
  struct Case {
    int64_t ns;
    const char *text;
  } cases[] = {
      {61'500'000'000, "1 min 1 s 500 ms"}, {2'000'000'123'456, "33 min 20 s 123 us"},
      {1'000'500, "1 ms"},                  {999, "0 us"},
      {59'999'999'999, "59 s 999 ms 999 us"}, {60'000'000'000, "1 min"},
      {1'000, "1 us"},                      {1'999'999, "1 ms 999 us"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(formatDuration(c.ns), c.text) << c.ns;
}
