// -sem and -function when thread analysis refuses the semantics they produce: the registry
// is left exactly as it was before the option, a record the option created included, while
// the changes that are not checked stay in force.
#include "../OptionRunner.h"
#include "core/Lint.h"
#include "core/ThreadState.h"
#include "options/LintGlobalContext.h"
#include "options/OptionRegistry.h"
#include "semantics/SemanticsRegistry.h"

#include <gtest/gtest.h>

using namespace tarvex;

namespace {

/// What the refusing validator was asked, and the names it refuses ("*" refuses all).
struct ValidatorLog {
  std::set<std::string> refused;
  std::vector<std::string> calls; // "function | option"
};
ValidatorLog validatorLog;

bool refusingValidator(const std::string &function, const FunctionSemantics &,
                       const std::string &option, const UniversalLocation *) {
  validatorLog.calls.push_back(function + " | " + option);
  return !validatorLog.refused.count("*") && !validatorLog.refused.count(function);
}

/// The fields the options below touch, as one line, or "-" for no record.
std::string summary(const std::string &name) {
  const FunctionSemantics *s = currentLint().globalContext().semanticsRegistry.findSemanticsNamed(name);
  if (!s)
    return "-";
  std::string text = std::string(s->pure ? "pure " : "") + (s->r_no ? "r_no " : "") +
                     (s->r_null ? "r_null " : "") + "kind=" + std::to_string(s->functionKind) +
                     " thread=" + std::to_string(s->threadSemanticKind) +
                     (s->returnExpression ? " ret" : "") + (s->functionWideExpression ? " wide" : "");
  for (const auto &[argument, flags] : s->argumentFlagWords)
    text += " " + std::to_string(argument) + ":" + std::to_string(flags);
  return text;
}

class SemanticsUndo : public ::testing::Test {
protected:
  void SetUp() override {
    test_support::registerOptionsOnce();
    currentLint().globalContext().semanticsRegistry = SemanticsRegistry();
    validatorLog = ValidatorLog();
    setSemanticsValidator(refusingValidator);
  }
  void TearDown() override { setSemanticsValidator(nullptr); }
  void run(const std::string &word) { test_support::runOption(word); }
};

TEST_F(SemanticsUndo, RefusedSemLeavesNothingOfTheOption) {
  validatorLog.refused = {"*"};
  const std::string fopenBefore = summary("fopen");
  // Every argument of a refused option goes, the unchecked ones (pure, the expression) too.
  run("-sem(fopen, pure, @p == 1, r_no)");
  EXPECT_EQ(summary("fopen"), fopenBefore);
  run("-sem(my_lock, pure, mutex_remaining(1), thread_lock)");
  EXPECT_EQ(summary("my_lock"), "-"); // created by the option, removed again
  EXPECT_FALSE(currentLint().globalContext().semanticsRegistry.hasSemanticsNamed("my_lock"));
  EXPECT_EQ(validatorLog.calls,
            (std::vector<std::string>{"fopen | -sem(fopen, pure, @p == 1, r_no)",
                                      "my_lock | -sem(my_lock, pure, mutex_remaining(1), thread_lock)"}));
  // Nothing checked, nothing asked: the option stays in force.
  run("-sem(my_pure, pure, @n >= 0)");
  EXPECT_EQ(summary("my_pure"), "pure kind=0 thread=0 ret");
  EXPECT_EQ(validatorLog.calls.size(), 2u);
}

TEST_F(SemanticsUndo, AcceptedSemIsKept) {
  validatorLog.refused = {"other"};
  run("-sem(my_lock, pure, mutex_remaining(1), thread_lock)");
  EXPECT_EQ(summary("my_lock"), "pure kind=0 thread=0 1:" + std::to_string(Arg_mutex_remaining));
  EXPECT_TRUE(currentLint().globalContext().semanticsRegistry.findSemanticsNamed("my_lock")->thread_lock);
  EXPECT_EQ(validatorLog.calls.size(), 1u);
}

TEST_F(SemanticsUndo, RefusedFunctionCopiesAreUndoneTargetByTarget) {
  run("-sem(src, chneg(2), @n > 0, 1n > 0)");
  validatorLog.calls.clear();
  validatorLog.refused = {"refused_new", "fopen"};
  const std::string fopenBefore = summary("fopen");
  const std::string copied = std::to_string(Arg_chneg);
  struct Case {
    const char *option;
    std::vector<std::pair<const char *, std::string>> targets; // summaries after the option
  };
  const Case cases[] = {
      // argument, return and function-wide copies are checked, target by target
      {"-function(src(2), refused_new(2), kept_arg(1))",
       {{"refused_new", "-"}, {"kept_arg", "kind=0 thread=0 1:" + copied}}},
      {"-function(src(2), fopen(1))", {{"fopen", fopenBefore}}},
      {"-function(src(r), refused_new(r))", {{"refused_new", "-"}}},
      {"-function(src(r), fopen(r))", {{"fopen", fopenBefore}}},
      {"-function(src(0), refused_new(0), kept_wide(0))",
       {{"refused_new", "-"}, {"kept_wide", "kind=0 thread=0 wide"}}},
      // a whole copy is not checked
      {"-function(src, refused_new)", {{"refused_new", "kind=0 thread=0 ret wide 2:" + copied}}},
  };
  for (const Case &c : cases) {
    run(c.option);
    for (const auto &[target, expected] : c.targets)
      EXPECT_EQ(summary(target), expected) << c.option << " " << target;
    currentLint().globalContext().semanticsRegistry.eraseSemantics("refused_new");
  }
  EXPECT_EQ(validatorLog.calls,
            (std::vector<std::string>{
                "refused_new | -function(src(2), refused_new(2), kept_arg(1))",
                "kept_arg | -function(src(2), refused_new(2), kept_arg(1))",
                "fopen | -function(src(2), fopen(1))",
                "refused_new | -function(src(r), refused_new(r))",
                "fopen | -function(src(r), fopen(r))",
                "refused_new | -function(src(0), refused_new(0), kept_wide(0))",
                "kept_wide | -function(src(0), refused_new(0), kept_wide(0))",
            }));
}

TEST_F(SemanticsUndo, RefusedRemovalsKeepTheRecord) {
  validatorLog.refused = {"*"};
  const std::string lockBefore = summary("std::lock");
  for (const char *option : {"-function(std::lock(1))", "-function(std::lock(0))", "-function(std::lock(t))"}) {
    run(option);
    EXPECT_EQ(summary("std::lock"), lockBefore) << option;
  }
  // The removal of the return semantics and of the whole record are not checked.
  run("-function(fgets(r))");
  EXPECT_FALSE(currentLint().globalContext().semanticsRegistry.findSemanticsNamed("fgets")->r_null);
  run("-function(fgets)");
  EXPECT_EQ(summary("fgets"), "-");
  EXPECT_EQ(validatorLog.calls.size(), 3u);
  // Once accepted the same removal takes effect.
  validatorLog.refused.clear();
  run("-function(std::lock(1))");
  EXPECT_EQ(currentLint().globalContext().semanticsRegistry.findSemanticsNamed("std::lock")->argumentFlags(1), 0u);
}

} // namespace
