/*
 * Runs a single table of pattern and text pairs through wildcardMatch and compares the result code
 * of each. In the rows, 0 goes with a match and 1 with a plain mismatch, while 2 is a third
 * outcome that must stay distinct from both. The rows cover stars, nested optional groups,
 * backquote escapes, path separators and case folding.
 */
#include "diag/WildcardMatch.h"

#include <gtest/gtest.h>

using namespace tarvex;

TEST(WildcardMatch, Table) {
  struct Case {
    const char *pattern, *text;
    // Folding takes effect together with path: "A" against "a" with fold alone expects 1, while
    // "DIR/A.H" against "dir/a.h" with both expects 0.
    bool groups, path, fold;
    int expected;
  } cases[] = {
      {"a*c", "abc", true, false, false, 0},        {"a*c", "ac", true, false, false, 0},
      {"a?c", "ac", true, false, false, 2},         {"ab[cd]", "ab", true, false, false, 0},
      {"ab[cd]", "abcd", true, false, false, 0},    {"ab[cd]", "abc", true, false, false, 1},
      {"x[y[z]]", "x", true, false, false, 0},      {"x[y[z]]", "xy", true, false, false, 0},
      {"x[y[z]]", "xyz", true, false, false, 0},    {"x[y[z]]", "xz", true, false, false, 1},
      {"*[abc]", "anything", true, false, false, 0}, {"a`*b", "a*b", true, false, false, 0},
      {"a`*b", "axb", true, false, false, 1},       {"dir/*.h", "dir\\x.h", true, true, false, 0},
      {"src", "src/", true, true, false, 0},        {"src", "src\\", true, true, false, 0},
      {"DIR/A.H", "dir/a.h", true, true, true, 0},  {"DIR/A.H", "dir/a.h", true, true, false, 1},
      {"", "", true, false, false, 0},              {"", "x", true, false, false, 1},
      {"", "/", true, true, false, 0},              {"ab*", "ab", true, false, false, 0},
      {"[]", "[]", true, false, false, 0},          {"[]", "x", true, false, false, 2},
      {"[a]", "[a]", false, false, false, 0},       {"[a]", "a", false, false, false, 1},
      {"ab`", "ab", true, false, false, 2},         {"ab`", "abc", true, false, false, 1},
      {"a/b", "a\\b", true, false, false, 1},       {"A", "a", true, false, true, 1},
      {"ab[cd", "ab", true, false, false, 0},       {"ab[cd", "abcd", true, false, false, 0},
      {"*x", "aaaa", true, false, false, 1},        {"x]y", "xy", true, false, false, 0},
  };
  // The call takes the text first, the reverse of the column order in the rows.
  for (const Case &c : cases)
    EXPECT_EQ(wildcardMatch(c.text, c.pattern, c.groups, c.path, c.fold), c.expected)
        << "pattern '" << c.pattern << "' text '" << c.text << "'";
}
