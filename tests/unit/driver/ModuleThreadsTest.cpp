#include "diag/catalogue/Catalogue.h"
#include "core/Lint.h"
#include "driver/ModuleRun.h"
#include "core/RunConfig.h"
#include "core/ThreadState.h"
#include "frontend/ModuleBuildCoordinator.h"
#include "ast/GlobalData.h"
#include "metrics/MetricLimits.h"
#include "metrics/MetricOptions.h"

#include "llvm/ADT/SmallString.h"
#include "llvm/Support/FileSystem.h"
#include "llvm/Support/MemoryBuffer.h"
#include "llvm/Support/raw_ostream.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <map>
#include <sstream>
#include <thread>
#include <unistd.h>

using namespace tarvex;

namespace {

std::atomic<int> active{0};
std::atomic<int> mostActive{0};

/// Stands in for a module run: counts how many run at once and prints several lines
/// with pauses between them, so that unguarded output would interleave.
void countingWork(Lint &, const std::string &name, const std::string &) {
  int now = ++active;
  // Raises the maximum without a lock. A failed exchange reloads seen, so the loop ends once this
  // thread has stored its value or another has stored one at least as high: with now 3 and a
  // stored 2 it writes 3, but if 4 arrives first it stops.
  for (int seen = mostActive.load(); now > seen && !mostActive.compare_exchange_weak(seen, now);)
    ;
  llvm::raw_ostream &os = threadOuts();
  for (int i = 0; i < 4; ++i) {
    os << name << " line " << i << "\n";
    std::this_thread::sleep_for(std::chrono::milliseconds(3));
  }
  --active;
}

// Gives each test a default run configuration and the counting work, and takes both away again so
// that later tests see neither.
class ModuleThreads : public ::testing::Test {
protected:
  void SetUp() override {
    initializeCatalogue();
    threadState().isMainThread = true;
    runConfig() = RunConfig();
    setModuleWorkForTesting(&countingWork);
  }
  void TearDown() override {
    setModuleWorkForTesting(nullptr);
    runConfig() = RunConfig();
  }
};

TEST_F(ModuleThreads, ThreadLimitHoldsAndOutputStaysContiguous) {
  runConfig().maxThreads = 4;
  llvm::SmallString<128> path;
  int fd = -1;
  ASSERT_FALSE(llvm::sys::fs::createTemporaryFile("trvx-threads", "txt", fd, path));
  // Text still buffered must go out before descriptor 1 is redirected, or it would land in the
  // temporary file and be counted as module output.
  fflush(stdout);
  llvm::outs().flush();
  int savedOut = dup(STDOUT_FILENO);
  ASSERT_GE(dup2(fd, STDOUT_FILENO), 0);

  Lint &lint = currentLint();
  lint.firstRunModuleCount = 0;
  for (int i = 0; i < 10; ++i)
    startModule(lint, "m" + std::to_string(i) + ".c", "");
  waitForModules();

  // Pending text has to reach the temporary file before descriptor 1 points back to the real
  // output.
  fflush(stdout);
  dup2(savedOut, STDOUT_FILENO);
  close(savedOut);
  close(fd);

  EXPECT_LE(mostActive.load(), 4);
  EXPECT_GE(mostActive.load(), 2); // modules did run side by side
  EXPECT_LE(runningModules().highWater.load(), 4);
  EXPECT_EQ(lint.firstRunModuleCount, 10);

  auto buffer = llvm::MemoryBuffer::getFile(path);
  ASSERT_TRUE(bool(buffer));
  std::istringstream in((*buffer)->getBuffer().str());
  std::string line, previous;
  std::map<std::string, int> linesOf;
  std::vector<std::string> order;
  while (std::getline(in, line)) {
    std::string name = line.substr(0, line.find(' '));
    // A name is recorded whenever it differs from that of the line before. Ten unbroken blocks
    // give ten entries; a module cut in two by another would appear twice and push the count above
    // ten.
    if (name != previous)
      order.push_back(name);
    previous = name;
    ++linesOf[name];
  }
  llvm::sys::fs::remove(path);
  EXPECT_EQ(order.size(), 10u) << "a module's lines were split up";
  for (auto &[name, count] : linesOf)
    EXPECT_EQ(count, 4) << name;
}

TEST_F(ModuleThreads, SingleThreadRunsOneAtATime) {
  runConfig().maxThreads = 1;
  // The maximum is global and may still hold the value of an earlier test.
  mostActive = 0;
  Lint &lint = currentLint();
  for (int i = 0; i < 3; ++i)
    startModule(lint, "s" + std::to_string(i) + ".c", "");
  waitForModules();
  EXPECT_EQ(mostActive.load(), 1);
}

std::atomic<bool> writerDone{false};
std::atomic<bool> lookedUpAfterWriter{false};

/// Stands in for a wrap-up module: looks up the unit's metric records.
void metricLookupWork(Lint &, const std::string &, const std::string &) {
  checkModuleMetricLimits();
  lookedUpAfterWriter = writerDone.load();
}

// A wrap-up module looks its records up in the run's shared metric store: it waits while
// another thread changes the run's data.
TEST_F(ModuleThreads, WrapUpMetricLookupsWaitForAWriterOfTheRunsData) {
  Lint &lint = currentLint();
  // The context is shared beyond this test and TearDown does not restore its metric options, so
  // they are saved here and put back at the end.
  MetricOptions saved = lint.globalContext().metricOptions;
  MetricOptions &settings = lint.globalContext().metricOptions;
  settings.enabled = settings.frozen = true;
  settings.limits.assign(1, MetricLimit{});
  runConfig().maxThreads = 1;
  passCounter() = 1;
  setModuleWorkForTesting(&metricLookupWork);
  std::atomic<bool> writing{false};
  std::thread writer([&] {
    // Held until the lambda returns, thus past the store to writerDone. A lookup that waits for
    // the writer therefore finds the flag true, and one that slips through during the 100 ms pause
    // finds it false.
    GlobalDataWriter hold;
    writing = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    writerDone = true;
  });
  // The module may start only once the writer holds the data; otherwise its lookup could come
  // first and see writerDone still false.
  while (!writing)
    std::this_thread::yield();
  startModule(lint, "w.c", "");
  waitForModules();
  writer.join();
  EXPECT_TRUE(lookedUpAfterWriter.load());
  passCounter() = 0;
  lint.globalContext().metricOptions = saved;
}

/// Runs waitForModuleInterface in a thread and reports when it returned.
struct Waiter {
  std::atomic<bool> done{false};
  std::thread thread;
  explicit Waiter(const std::string &name) {
    thread = std::thread([this, name] {
      waitForModuleInterface(name, 4, nullptr);
      done = true;
    });
  }
  // Polls about once per millisecond and returns early when the wait ends. A short limit thus
  // shows that the thread still blocks, a long one merely bounds a failing test.
  bool finishesWithin(int ms) {
    for (int i = 0; i < ms && !done; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return done;
  }
  // The thread uses this object, so it is joined before the members go. A test must bring about
  // the end of the wait first, or the join blocks.
  ~Waiter() { thread.join(); }
};

// Sets the count under its mutex and then wakes the waiters, so that they judge again whether a
// builder can still be running.
void setRunning(int n) {
  RunningModules &rm = runningModules();
  {
    std::lock_guard<std::mutex> guard(rm.mutex);
    rm.running = n;
  }
  notifyModuleBuildWaiters();
}

TEST(ModuleBuildWait, TraceOfUnknownAndSerialCases) {
  resetModuleInterfaceBuilds();
  std::string text;
  llvm::raw_string_ostream os(text);
  waitForModuleInterface("m", 4, &os);
  EXPECT_EQ(text, "MT: checking module build status for 'm'\nMT: unrecognized module name 'm'\n");
  registerModuleInterfaceBuild("m");
  text.clear();
  // The build is registered but not ended, and this call runs on the test's own thread: it has to
  // return at once, as nothing else would end the wait.
  waitForModuleInterface("m", 1, &os);
  EXPECT_NE(text.find("waiting is not applicable in single-threaded mode"), std::string::npos);
  moduleInterfaceBuildEnded("m", true);
  text.clear();
  waitForModuleInterface("m", 4, &os);
  EXPECT_NE(text.find("build already completed for 'm'"), std::string::npos);
}

TEST(ModuleBuildWait, ReleasedWhenTheBuildCompletes) {
  resetModuleInterfaceBuilds();
  registerModuleInterfaceBuild("a");
  setRunning(2); // the importer and the builder
  Waiter w("a");
  EXPECT_FALSE(w.finishesWithin(30));
  moduleInterfaceBuildEnded("a", true);
  EXPECT_TRUE(w.finishesWithin(2000));
  setRunning(0);
}

TEST(ModuleBuildWait, GivesUpWhenNoRunningThreadCanBuild) {
  resetModuleInterfaceBuilds();
  // A registered build whose thread never starts: the importer is the only runner.
  registerModuleInterfaceBuild("never");
  setRunning(1);
  {
    Waiter w("never");
    EXPECT_TRUE(w.finishesWithin(2000));
  }
  // The other running thread ends without building: the wait ends as well.
  setRunning(2);
  Waiter w("never");
  EXPECT_FALSE(w.finishesWithin(30));
  // With the count down from 2 to 1, the waiting importer is the sole runner left, so no thread
  // remains that could finish the build.
  setRunning(1);
  EXPECT_TRUE(w.finishesWithin(2000));
  setRunning(0);
  // Waits that were given up must also leave the waiting count balanced.
  EXPECT_EQ(runningModules().waitingModuleBuilds.load(), 0);
}

} // namespace
