/*
 * Checks how look-alike names are folded to one spelling, how the rules that make two names agree
 * are found, and how such a rule set is put into words. Each table row is one call with its
 * expected result. The second test hands the rule set it was given, not the expected one, on to
 * the explanation, so a wrong set fails both expectations. Rule sets are bit masks, written as
 * plain numbers in many later rows, so renumbering the rules breaks those rows.
 */
#include "core/ConfusableIdentifiers.h"

#include <gtest/gtest.h>

using namespace tarvex;

namespace {

// Rows with several rules fix the order of the steps: "rh" must become "rn" before the pair turns
// into "m", and "r_n" and "RN" need underscore and case dealt with first. A folded pair is used
// up, so "rnn" gives "mn".
TEST(NormalizeIdentifier, Table) {
  struct Case {
    const char *name;
    unsigned rules;
    const char *form;
  } cases[] = {
      // Under all rules.
      {"Il1", ConfusableAllRules, "iii"},
      {"il_l", ConfusableAllRules, "iii"},
      {"I_L_I", ConfusableAllRules, "iii"},
      {"rn", ConfusableAllRules, "m"},
      {"M", ConfusableAllRules, "m"},
      {"Oo0", ConfusableAllRules, "ooo"},
      {"h2", ConfusableAllRules, "nz"},
      {"rh", ConfusableAllRules, "m"},
      {"r_n", ConfusableAllRules, "m"},
      {"RN", ConfusableAllRules, "m"},
      // Single rules; the replacement letters stay capitals without the case rule.
      {"Foo_Bar", 0, "Foo_Bar"},
      {"Foo_Bar", ConfusableIgnoreCase, "foo_bar"},
      {"Foo_Bar", ConfusableIgnoreUnderscores, "FooBar"},
      {"corn", ConfusableRnAsM, "com"},
      {"rh", ConfusableRnAsM, "rh"},
      {"rh", ConfusableRnAsM | ConfusableHAsN, "m"},
      {"a0b1l5", ConfusableZeroAsO | ConfusableOneAsI | ConfusableLowerLAsI | ConfusableFiveAsS, "aObIIS"},
      {"x2y8", ConfusableTwoAsZ | ConfusableEightAsB, "xZyB"},
      {"rnn", ConfusableRnAsM | ConfusableHAsN, "mn"},
      // Bytes from 128 up are never lower-cased nor mapped.
      {"\xC3\x84l", ConfusableAllRules, "\xC3\x84i"},
      {"", ConfusableAllRules, ""},
  };
  for (const Case &c : cases)
    EXPECT_EQ(normalizeIdentifier(c.name, c.rules), c.form) << c.name << " under " << c.rules;
}

// Only rules the names need are reported: "Il1" and "IlI" agree once '1' is 'I', so 'l' costs
// nothing, while "bar1" and "barl" meet only at "barI" and need 16 | 32. Underscores in the same
// place in both names cost nothing either: 49 is 1 + 16 + 32.
TEST(ConfusableNameKind, SmallestRuleSetOfOneGreedyPass) {
  struct Case {
    const char *name, *earlier;
    unsigned rules;
    const char *clause;
  } cases[] = {
      {"Foo", "foo", 1, "ignoring case"},
      {"my_var", "myvar", 2, "ignoring underscores"},
      {"bar1", "barl", 16 | 32, "treating '1' as 'I' and treating 'l' as 'I'"},
      {"corn", "com", 4, "treating 'rn' as 'm'"},
      {"Il1", "IlI", 16, "treating '1' as 'I'"},
      {"Ab_1", "ab_l", 49, "ignoring case, treating '1' as 'I', and treating 'l' as 'I'"},
      {"rh", "m", 4 | 512, "treating 'rn' as 'm' and treating 'h' as 'n'"},
      {"O0", "OO", 8, "treating '0' as 'O'"},
      // Spelled the same, or different under all rules: nothing to report.
      {"x", "x", ConfusableNone, ""},
      {"abc", "abd", ConfusableNone, ""},
      {"\xC3\x84", "\xC3\xA4", ConfusableNone, ""},
      {"", "", ConfusableNone, ""},
  };
  for (const Case &c : cases) {
    unsigned rules = confusableNameKind(c.name, c.earlier);
    EXPECT_EQ(rules, c.rules) << c.name << " against " << c.earlier;
    EXPECT_EQ(explainIdentifierConfusion(rules), c.clause) << c.name << " against " << c.earlier;
  }
}

// Clauses follow the bit values, lowest first. Two are joined by "and" alone; from three on, a
// comma also stands before "and".
TEST(ExplainIdentifierConfusion, JoinsClausesInRuleOrder) {
  EXPECT_EQ(explainIdentifierConfusion(0), "");
  EXPECT_EQ(explainIdentifierConfusion(ConfusableNone), "");
  EXPECT_EQ(explainIdentifierConfusion(1 | 2), "ignoring case and ignoring underscores");
  EXPECT_EQ(explainIdentifierConfusion(1 | 2 | 8), "ignoring case, ignoring underscores, and treating '0' as 'O'");
  EXPECT_EQ(explainIdentifierConfusion(64 | 128 | 256 | 512),
            "treating '5' as 'S', treating '2' as 'Z', treating '8' as 'B', and treating 'h' as 'n'");
}

} // namespace

