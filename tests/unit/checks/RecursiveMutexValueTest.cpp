// The value a PTHREAD_MUTEX_RECURSIVE definition gives: numeric literals with automatic
// base and the suffixes compilers accept, a leading minus, and the texts that give none.
#include "checks/macros/DefineAndIncludeDirectives.h"

#include <gtest/gtest.h>

using namespace tarvex;

TEST(RecursiveMutexValueTest, ReadsLiteralsWithAcceptedSuffixes) {
  struct Case {
    const char *text;
    int64_t value;
  } cases[] = {
      {"2", 2}, {"-1", -1}, {"0x2L", 2}, {"2I64", 2}, {"010", 8}, {"1UL", 1}, {"-0x10", -16}, {"0", 0},
  };
  for (const Case &c : cases) {
    std::optional<int64_t> value = recursiveMutexTypeValue(c.text);
    ASSERT_TRUE(value.has_value()) << c.text;
    EXPECT_EQ(*value, c.value) << c.text;
  }
}

TEST(RecursiveMutexValueTest, RefusesOtherSuffixesAndOverflow) {
  for (const char *text : {"2x", "2.0", "", "-", "99999999999999999999", "0x2G", "2I32"})
    EXPECT_FALSE(recursiveMutexTypeValue(text).has_value()) << text;
}
