#include "options/DeprecationTable.h"
#include "options/OptionGroups.h"
#include "options/PrecompiledHeaderSettings.h"

#include <gtest/gtest.h>

using namespace tarvex;

namespace {

TEST(OptionGroups, CountsAndLimitsAreWholeNumbers) {
  struct Case {
    const char *text;
    bool countAccepted;
    int32_t count;
    bool limitAccepted;
    uint32_t limit;
  } cases[] = {
      {"3", true, 3, true, 3},
      {"0", true, 0, true, 0},
      {"", true, 0, true, 0}, // an empty argument reads as 0
      {"-1", false, 0, false, 0},
      {"12x", false, 0, false, 0},
      {"x", false, 0, false, 0},
      {"2048", true, 2048, true, 2048},
      {"99999999999999999999", false, 0, false, 0}, // beyond the range of long
  };
  for (const Case &c : cases) {
    int32_t count = -7;
    EXPECT_EQ(parseValueTrackingCount(c.text, count), c.countAccepted) << c.text;
    if (c.countAccepted) {
      EXPECT_EQ(count, c.count) << c.text;
    }
    uint32_t limit = 7;
    EXPECT_EQ(parseParsingLimit(c.text, limit), c.limitAccepted) << c.text;
    if (c.limitAccepted) {
      EXPECT_EQ(limit, c.limit) << c.text;
    }
  }
  LintValueTrackingOptions fresh;
  EXPECT_EQ(fresh.print(), "/* Value Tracking Options */\n-vt_depth=1\n-vt_passes=1\n-specific_climit=0\n");
}

TEST(OptionGroups, StackSubOptions) {
  LintStackOptions stack;
  stack.stackReportEnabled = true;
  std::vector<SubOptionError> errors;
  applyStackSubOptions(stack,
                       {{"&file", {"\"s.txt\""}}, {"&overhead", {"16"}}, {"&external", {"40"}},
                        {"&summary", {}}, {"foo", {"100"}}, {"bar", {}}, {"&bogus", {}},
                        {"&file", {}}, {"foo", {"64"}}},
                       errors);
  EXPECT_EQ(stack.reportFile, "s.txt");
  EXPECT_EQ(stack.callOverhead, 16);
  EXPECT_EQ(stack.externalStack, 40);
  EXPECT_EQ(stack.functionStack.at("foo"), 64); // a later size replaces an earlier one
  EXPECT_EQ(stack.functionStack.count("bar"), 0u);
  EXPECT_TRUE(stack.stackReportEnabled);
  ASSERT_EQ(errors.size(), 3u);
  EXPECT_EQ(errors[0].subOption, "bar");
  EXPECT_EQ(errors[0].text, "expected an explicit size");
  EXPECT_EQ(errors[1].text, "unrecognized sub-option");
  EXPECT_EQ(errors[2].text, "no argument to &file");
  applyStackSubOptions(stack, {{"&off", {}}}, errors);
  EXPECT_FALSE(stack.stackReportEnabled);
}

TEST(OptionGroups, LanguageLimits) {
  LanguageLimits limits;
  const int parameters = languageLimitIndex("function_parameters");
  ASSERT_EQ(parameters, 4);
  EXPECT_EQ(limits.limit(0, parameters), 31);
  EXPECT_EQ(limits.limit(1, parameters), 127);
  EXPECT_EQ(limits.limit(2, parameters), 256);
  EXPECT_EQ(limits.limit(0, languageLimitIndex("placeholders")), 0);
  EXPECT_EQ(languageLimitIndex("FUNCTION_PARAMETERS"), LanguageLimits::kCount);
  EXPECT_STREQ(languageLimitDescription(40), "unknown limit");
  EXPECT_STREQ(languageLimitDescription(-1), "unknown limit");
  EXPECT_STREQ(languageLimitDescription(10), "#include levels");

  struct Case {
    const char *language, *name, *value, *detail;
  } cases[] = {
      {"C", "function_parameters", "40", ""},
      {"c", "function_parameters", "1", "invalid language 'c', valid values are 'C' and 'C++'"},
      {"C++", "Function_parameters", "1", "invalid limit 'Function_parameters'"},
      {"C", "base_classes", "5", ""},
  };
  for (const Case &c : cases)
    EXPECT_EQ(applyLanguageLimit(limits, c.language, c.name, c.value), c.detail) << c.language << c.name;
  EXPECT_EQ(limits.limit(0, parameters), 40);
  EXPECT_EQ(limits.limit(1, parameters), 40);
  EXPECT_EQ(limits.limit(2, parameters), 256);
  EXPECT_EQ(limits.limit(1, languageLimitIndex("base_classes")), 5);
  applyLanguageLimit(limits, "C", "function_parameters", "default");
  EXPECT_EQ(limits.limit(0, parameters), 31);
  applyLanguageLimit(limits, "C", "function_parameters", "many"); // not a number: 0, no limit
  EXPECT_EQ(limits.limit(1, parameters), 0);
}

TEST(OptionGroups, LockStateRules) {
  struct Case {
    const char *option;
    std::vector<std::string> arguments;
    std::vector<std::string> errors;
  } refused[] = {
      {"-lock_state", {"if"}, {"must be pairs (id, name)"}},
      {"-lock_state",
       {"iff", "1", "while", "x"},
       {"invalid id (iff) for option '-lock_state'", "invalid value (x) for option '-lock_state'"}},
      {"-lock_state", {"if", "1", "loop", "2"}, {"invalid id (loop) for option '-lock_state'"}},
      {"+lock_state", {"if", "9223372036854775806"}, {"invalid value (9223372036854775806) for option '+lock_state'"}},
      {"-lock_state", {"if", "99999999999999999999"}, {"invalid value (99999999999999999999) for option '-lock_state'"}},
      {"-lock_state", {"if", "3z"}, {"invalid value (3z) for option '-lock_state'"}},
  };
  for (const Case &c : refused) {
    LintThreadOptions threads;
    std::vector<std::string> errors;
    applyLockStateRules(threads, c.arguments, c.option, errors);
    EXPECT_EQ(errors, c.errors) << c.arguments.front();
    EXPECT_EQ(threads.lockStateRules, LintThreadOptions().lockStateRules) << "a refused option stores nothing";
  }

  LintThreadOptions threads;
  std::vector<std::string> errors;
  applyLockStateRules(threads, {"if", "1", "while", "max"}, "-lock_state", errors);
  EXPECT_TRUE(errors.empty());
  EXPECT_EQ(threads.lockStateRules[LockIf], (LockStateRule{1, true}));
  EXPECT_EQ(threads.lockStateRules[LockWhile], (LockStateRule{INT64_MAX - 1, false}));
  applyLockStateRules(threads, {"iteration", "2", "while", "3"}, "+lock_state", errors);
  for (LockStateStatement s : {LockDo, LockFor, LockRangeFor})
    EXPECT_EQ(threads.lockStateRules[s], (LockStateRule{2, false}));
  EXPECT_EQ(threads.lockStateRules[LockWhile], (LockStateRule{3, false}));
  applyLockStateRules(threads, {"for_range", "min_all", "conditional", "-4"}, "-lock_state", errors);
  EXPECT_EQ(threads.lockStateRules[LockRangeFor], (LockStateRule{INT64_MIN, false}));
  EXPECT_EQ(threads.lockStateRules[LockConditional], (LockStateRule{-4, true}));
  EXPECT_TRUE(errors.empty());
}

TEST(OptionGroups, MutexAttributesAndNames) {
  struct Case {
    std::vector<std::string> arguments;
    const char *detail;
    bool shared;
    MutexAttributeValue pair;
  } cases[] = {
      {{"0x4"}, "", false, {4, -1}},
      {{"shared", "8", "0xc"}, "", true, {8, 12}},
      {{"2", "0xff"}, "", false, {2, 255}},
      {{"recursive", "010"}, "", false, {8, -1}},
      {{"recursive"}, "value sub-option is required", false, {}},
      {{"recursive", "2x"}, "'2x' sub-option is invalid", false, {}},
  };
  for (const Case &c : cases) {
    LintThreadOptions threads;
    EXPECT_EQ(applyMutexAttribute(threads, c.arguments), c.detail) << c.arguments.back();
    const auto &list = c.shared ? threads.sharedAttributeValues : threads.recursiveAttributeValues;
    if (*c.detail) {
      EXPECT_TRUE(threads.recursiveAttributeValues.empty() && threads.sharedAttributeValues.empty());
    } else {
      ASSERT_EQ(list.size(), 1u);
      EXPECT_EQ(list.front(), c.pair);
    }
  }

  LintThreadOptions threads;
  EXPECT_TRUE(threads.isAdoptLockTag("std::adopt_lock_t"));
  EXPECT_TRUE(threads.isRecursiveMutexInitializer("PTHREAD_RWLOCK_INITIALIZER"));
  EXPECT_TRUE(threads.isSharedMutexInitializer("PTHREAD_RWLOCK_INITIALIZER"));
  EXPECT_EQ(applyThreadNames(threads, false, {{"adopt", {"my::adopt_t"}}}), "");
  EXPECT_EQ(applyThreadNames(threads, false, {{"defer", {"my::adopt_t"}}}), "");
  EXPECT_TRUE(threads.isAdoptLockTag("my::adopt_t"));
  EXPECT_FALSE(threads.isDeferLockTag("my::adopt_t")); // already a tag: kept where it is
  EXPECT_EQ(applyThreadNames(threads, false, {{"adopt", {"a_t"}}, {"maybe", {"x"}}}),
            "'maybe' sub-option is invalid");
  EXPECT_FALSE(threads.isAdoptLockTag("a_t")); // the whole option is refused
  EXPECT_EQ(applyThreadNames(threads, false, {{"defer", {"a", "b"}}}),
            "'defer' sub-option should specify exactly one name");
  EXPECT_EQ(applyThreadNames(threads, true, {{"plain", {"PTHREAD_RECURSIVE_MUTEX_INITIALIZER"}}}), "");
  EXPECT_FALSE(threads.isPlainMutexInitializer("PTHREAD_RECURSIVE_MUTEX_INITIALIZER"));
  EXPECT_EQ(applyThreadNames(threads, true, {{"both", {"MY_INIT"}}}), "");
  EXPECT_TRUE(threads.isRecursiveMutexInitializer("MY_INIT") && threads.isSharedMutexInitializer("MY_INIT"));
  EXPECT_EQ(applyThreadNames(threads, true, {{"plain", {"MY_INIT"}}}), "");
  EXPECT_FALSE(threads.isPlainMutexInitializer("MY_INIT"));
  EXPECT_EQ(applyThreadNames(threads, true, {{"try_to", {"x"}}}), "'try_to' sub-option is invalid");
}

TEST(OptionGroups, MisraInterpretations) {
  MisraInterpretations misra;
  EXPECT_EQ(misra.bits, 0x25);
  struct Case {
    bool on;
    const char *version, *text, *detail;
    uint8_t bits;
  } cases[] = {
      {true, "c2012", "essential type of sizeof is the UTLR of the result", "", 0x27},
      {false, "c2012", "essential type of sizeof is the UTLR of the result", "", 0x25},
      {true, "C2012", "essential type of sizeof is the UTLR of the result", "invalid MISRA version", 0x25},
      {true, "c2004", "return can replace break in switch", "unknown MISRA C 2004 interpretation", 0x25},
      {true, "c++2008", "x", "unknown MISRA C++ 2008 interpretation", 0x25},
      {true, "c2012", "x", "unknown MISRA C 2012 interpretation", 0x25},
      {true, "any", "goto can replace break in switch", "", 0xa5},
      {true, "any", "x", "unknown MISRA interpretation", 0xa5},
      {false, "c2004", "allow types of equal size for rule 10.1", "", 0x85},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(applyMisraInterpretation(misra, c.on, c.version, c.text), c.detail) << c.text;
    EXPECT_EQ(misra.bits, c.bits) << c.text;
  }
}

TEST(OptionGroups, SizeThresholdsAndDeprecations) {
  SizeThresholds thresholds;
  std::vector<std::string> errors;
  applySizeThresholds(thresholds, "sxa", "100", errors);
  EXPECT_EQ(thresholds.staticVariables, 100);
  EXPECT_EQ(thresholds.autoVariables, 100);
  EXPECT_EQ(errors, std::vector<std::string>{"unknown flag 'x'"});
  // The amount is read as the C library reads a base-10 number: the leading digits, 0
  // when there are none, saturated to the 32-bit range; no message.
  const struct {
    const char *amount;
    int32_t value;
  } amounts[] = {{"", 0}, {"12k", 12}, {"k", 0}, {" 10x", 10}, {"99999999999", INT32_MAX}, {"-7", -7}};
  for (const auto &c : amounts) {
    errors.clear();
    applySizeThresholds(thresholds, "sa", c.amount, errors);
    EXPECT_EQ(thresholds.staticVariables, c.value) << c.amount;
    EXPECT_EQ(thresholds.autoVariables, c.value) << c.amount;
    EXPECT_TRUE(errors.empty()) << c.amount;
  }
  errors.clear();
  applySizeThresholds(thresholds, "s", "-4", errors);
  EXPECT_EQ(thresholds.staticVariables, -4);
  EXPECT_TRUE(errors.empty());

  EXPECT_EQ(deprecationCategory("variable"), deprecationCategory("symbol"));
  EXPECT_EQ(deprecationCategory("rw"), DeprecatedKeyword);
  EXPECT_EQ(deprecationCategory("class"), -1);
  DeprecationTable table;
  EXPECT_TRUE(table.empty());
  table.add(DeprecatedMacro, "min", "use MIN");
  DeprecationTable shared = table; // shares the list until one side adds
  table.add(DeprecatedMacro, "min", "see header");
  table.add(DeprecatedFunction, "f", "");
  table.add(DeprecatedFunction, "f", "obsolete");
  EXPECT_EQ(table.commentary(DeprecatedMacro, "min"), "use MIN, see header");
  EXPECT_EQ(table.commentary(DeprecatedFunction, "f"), "obsolete");
  EXPECT_FALSE(table.isDeprecated(DeprecatedSymbol, "min"));
  EXPECT_EQ(shared.commentary(DeprecatedMacro, "min"), "use MIN");
  EXPECT_FALSE(shared.isDeprecated(DeprecatedFunction, "f"));
}

} // namespace

namespace {

TEST(OptionGroups, PrecompiledFileNames) {
  struct Case {
    const char *header, *cFile, *cppFile;
  } cases[] = {
      {"hdr.h", "hdr.lcph", "hdr.lpph"},
      {"inc/all.h", "inc/all.lcph", "inc/all.lpph"},
      {"noext", "noext.lcph", "noext.lpph"},
      {".h", ".lcph", ".lpph"},
      // Only the last component's extension goes: directory dots stay.
      {"../inc/hdr", "../inc/hdr.lcph", "../inc/hdr.lpph"},
      {"./hdr", "./hdr.lcph", "./hdr.lpph"},
      {"cfg.d/all", "cfg.d/all.lcph", "cfg.d/all.lpph"},
      {"a.b/c.tar.h", "a.b/c.tar.lcph", "a.b/c.tar.lpph"},
  };
  for (const Case &c : cases) {
    PrecompiledHeaderSettings pch;
    pch.setHeader(c.header, "-pch", UniversalLocation());
    EXPECT_EQ(pch.fileName(false), c.cFile) << c.header;
    EXPECT_EQ(pch.fileName(true), c.cppFile) << c.header;
    EXPECT_FALSE(pch.forcesRebuild());
  }
  PrecompiledHeaderSettings pch;
  pch.setHeader("x.h", "+pch", UniversalLocation());
  EXPECT_TRUE(pch.forcesRebuild());
  pch.clear(UniversalLocation());
  EXPECT_EQ(pch.fileName(false), "");
  EXPECT_EQ(pch.fileName(true), "");
  EXPECT_FALSE(pch.forcesRebuild());
}

} // namespace
