/*
 * Runs a table of arguments through parseLanguageStandard and checks the message it returns, empty
 * on success, and the two version numbers it leaves in LanguageVersions. The rows cover strict and
 * lenient spelling, short years, debug mode and refused input.
 */
#include "options/ModuleSetupOptions.h"
#include "frontend/LanguageStandard.h"

#include <gtest/gtest.h>

using namespace tarvex;

namespace {

TEST(LanguageStandard, ArgumentsOfStdAndA) {
  struct Case {
    const char *argument;
    // A lenient call takes the inexact "C++16" and settles on 3, one below the 4 of c++17, where a
    // strict call refuses it.
    bool strict, debug;
    const char *detail;
    int c, cpp; // versions afterwards (defaults 3 and 4)
  } cases[] = {
      {"c++17", true, false, "", 3, 4},
      {"c++2017", true, false, "", 3, 4},
      {"c++16", true, false, "-std requires the exact year of a C++ version", 3, 4},
      {"C++16", false, false, "", 3, 3},
      {"c99", true, false, "", 2, 4},
      {"C99", true, false, "-std requires that the 'c' in its argument be lowercase", 3, 4},
      {"C99", false, false, "", 2, 4},
      {"c++0x", true, false, "", 3, 2},
      {"c123", true, false, "invalid year '123'", 3, 4},
      {"c++1x", true, false, "invalid year '1x'", 3, 4},
      {"c++", true, false, "invalid year '++'", 3, 4},
      {"c++26", true, false, "-std requires the exact year of a C++ version", 3, 4},
      {"c++26", true, true, "", 3, 7},
      {"x11", true, false, "unknown language 'x11'", 3, 4},
      {"c1960", false, false, "unknown C version '1960'", 3, 4},
      {"", true, false, "use of this option without specifying a language and year is no longer supported", 3, 4},
      {"c89", true, false, "", 0, 4},
      {"c23", true, false, "", 5, 4},
  };
  for (const Case &k : cases) {
    // Made afresh for each row, so a refused argument must leave the defaults 3 and 4 untouched.
    LanguageVersions v;
    EXPECT_EQ(parseLanguageStandard(k.argument, k.strict, k.debug, v), k.detail) << k.argument;
    EXPECT_EQ(v.c, k.c) << k.argument;
    EXPECT_EQ(v.cpp, k.cpp) << k.argument;
  }
}

} // namespace
