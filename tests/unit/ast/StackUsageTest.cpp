// The stack-usage walk of each function, run by several module threads at once: each
// thread's records hold its own figures, and with no diagram drawn the walk writes to no
// stream (a stream shared by the threads would be filled by several at once).
#include "ModuleWalkAction.h"
#include "ast/GlobalData.h"
#include "contexts/LintContextManager.h"
#include "core/RunServices.h"
#include "core/ThreadState.h"
#include "core/Lint.h"
#include "options/LintContext.h"

#include "clang/Tooling/Tooling.h"
#include "llvm/Support/raw_ostream.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <thread>
#include <vector>

using namespace tarvex;

namespace {

// The messages of the units go nowhere: clang's printer would write those of several
// threads to one stream at once.
class QuietWalkAction : public tarvex::testing::ModuleWalkAction {
  std::unique_ptr<clang::ASTConsumer> CreateASTConsumer(clang::CompilerInstance &ci, llvm::StringRef file) override {
    std::unique_ptr<clang::ASTConsumer> consumer = ModuleWalkAction::CreateASTConsumer(ci, file);
    ci.getDiagnostics().setClient(new clang::IgnoringDiagConsumer(), /*ShouldOwnClient=*/true);
    return consumer;
  }
};

void walk(const std::string &code) {
  currentContext().stack.stackReportEnabled = true;
  EXPECT_TRUE(clang::tooling::runToolOnCodeWithArgs(std::make_unique<QuietWalkAction>(), code, {"-w"}, "/m/input.c"));
}

TEST(StackUsage, ThreadsWalkTheirUnitsAndWriteNothingWithoutADiagram) {
  const struct Case {
    const char *code;
    const char *function;
    uint32_t autoUsage;
  } cases[] = {
      {"void f1(void) { char a[100]; { int b; } }", "f1", 104},
      {"void g(void);\nvoid f2(void) { int a; { char b[10]; } g(); }", "f2", 14},
      {"int h3(int n) { char c[20]; return n ? h3(n - 1) + c[0] : 0; }", "h3", 32},
  };
  sharedGlobalData().stackUsageRecords.clear();
  const uint64_t nothingWritten = llvm::nulls().tell();
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      // As a module thread, each keeps its own metric records, as it does its stack records,
      // and writes its progress lines to a stream of its own.
      markModuleThreadForTesting();
      std::string text;
      llvm::raw_string_ostream captured(text);
      threadState().outputOverride = &captured;
      threadState().errorOverride = &captured;
      for (int round = 0; round < 5; ++round)
        for (const Case &c : cases)
          walk(c.code);
      threadState().outputOverride = threadState().errorOverride = nullptr;
    });
  for (std::thread &thread : threads)
    thread.join();
  EXPECT_EQ(llvm::nulls().tell(), nothingWritten);
  // Each module's records joined the run's; every thread found the same figures.
  std::map<std::string, uint32_t> usage;
  for (const auto &[key, record] : sharedGlobalData().stackUsageRecords)
    usage[record.name] = record.autoUsage;
  std::map<std::string, uint32_t> expected;
  for (const Case &c : cases)
    expected[c.function] = c.autoUsage;
  EXPECT_EQ(usage, expected);
  sharedGlobalData().stackUsageRecords.clear();
}

} // namespace
