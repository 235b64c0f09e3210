#include "core/ConfusableIdentifiers.h"

#include <gtest/gtest.h>

using namespace tarvex;

namespace {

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

} // namespace
