#include "core/Lint.h"
#include "core/ThreadState.h"

#include "clang/Frontend/CompilerInstance.h"

#include <gtest/gtest.h>

#include <thread>

using namespace tarvex;

namespace {

/// What a module thread's copy of its parent's Lint holds: the context in force, the
/// run-wide state and the counters, with a registry and per-module tables of its own.
void expectCopyOf(Lint &copy, Lint &from) {
  EXPECT_EQ(copy.contextManager().current().tabWidth, 5);
  EXPECT_EQ(copy.globalContext().nestingDepth, 3);
  EXPECT_TRUE(copy.quietMode);
  EXPECT_TRUE(copy.wrapUpRun);
  EXPECT_EQ(copy.firstRunModuleCount, 2);
  EXPECT_EQ(copy.moduleThreadCount, 4);
  EXPECT_EQ(copy.moduleNumber, 7u);
  EXPECT_TRUE(copy.recursiveMutexTypeValues.empty());
  EXPECT_NE(&copy.optionRegistry(), &from.optionRegistry());
  EXPECT_NE(&copy.contextManager().current(), &from.contextManager().current());
  EXPECT_TRUE(copy.optionFileCompilerInstance().hasDiagnostics());
}

TEST(LintCopy, ModuleThreadTakesAFullCopy) {
  Lint parent;
  parent.contextManager().current().tabWidth = 5;
  parent.globalContext().nestingDepth = 3;
  parent.quietMode = true;
  parent.wrapUpRun = true;
  parent.firstRunModuleCount = 2;
  parent.moduleThreadCount = 4;
  parent.moduleNumber = 7;
  parent.addRecursiveMutexTypeValue(1);

  Lint constructed(parent);
  expectCopyOf(constructed, parent);
  Lint assigned;
  assigned = parent;
  expectCopyOf(assigned, parent);

  // A new thread's own Lint is made as a copy of the one carried to it (which has no
  // option-file instance of its own); a thread that has one gets it assigned.
  Lint carried(parent, Lint::CarrierCopy{});
  EXPECT_EQ(carried.contextManager().current().tabWidth, 5);
  EXPECT_EQ(carried.moduleNumber, 7u);
  Lint carriedAgain(parent, Lint::CarrierCopy{});
  std::thread fresh([&] {
    Lint &mine = adoptCurrentLint(std::move(carried));
    EXPECT_EQ(&mine, &currentLint());
    expectCopyOf(mine, parent);
    destroyCurrentLint();
  });
  fresh.join();
  std::thread existing([&] {
    Lint *before = &currentLint();
    Lint &mine = adoptCurrentLint(std::move(carriedAgain));
    EXPECT_EQ(&mine, before);
    expectCopyOf(mine, parent);
    destroyCurrentLint();
  });
  existing.join();
}

} // namespace
