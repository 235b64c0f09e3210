#include "driver/ThreadStacks.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <pthread.h>
#include <thread>

using namespace tarvex;

namespace {

// Each test starts its threads with stacks of sizes of its own, so that the free stacks
// of a size it counts are its own.
constexpr size_t kMiB = size_t(1) << 20;
// What a thread's own records (its descriptor, its thread-local storage) take of its stack.
constexpr size_t kRecordsAtMost = size_t(64) << 10;

thread_local int threadValue = 7;

struct Probe {
  uintptr_t local = 0;    // the address of a local of the thread's entry
  uintptr_t stackLow = 0; // the thread's stack, as the thread sees it
  size_t stackSize = 0;
  int valueSeen = 0;      // the thread-local value as the thread found it
  std::mutex mutex;
  std::condition_variable condition;
  bool hold = false;      // the thread waits until this is cleared
  std::atomic<bool> done{false};
};

void *probeEntry(void *raw) {
  auto *probe = static_cast<Probe *>(raw);
  int local = 0;
  probe->local = reinterpret_cast<uintptr_t>(&local);
  pthread_attr_t attributes;
  if (pthread_getattr_np(pthread_self(), &attributes) == 0) {
    void *low = nullptr;
    pthread_attr_getstack(&attributes, &low, &probe->stackSize);
    probe->stackLow = reinterpret_cast<uintptr_t>(low);
    pthread_attr_destroy(&attributes);
  }
  probe->valueSeen = threadValue;
  threadValue = 99;
  std::unique_lock<std::mutex> lock(probe->mutex);
  probe->condition.wait(lock, [&] { return !probe->hold; });
  probe->done = true;
  return nullptr;
}

/// Waits (about five seconds at most) until `count` stacks of `size` bytes are free.
bool waitForFreeStacks(size_t size, size_t count) {
  for (int i = 0; i < 5000 && freeThreadStacks(size) < count; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return freeThreadStacks(size) >= count;
}

bool ranOnStackOf(const Probe &thread, const Probe &owner) {
  return thread.local >= owner.stackLow && thread.local < owner.stackLow + owner.stackSize;
}

} // namespace

TEST(ThreadStacks, AThreadThatEndedHandsItsStackOn) {
  const size_t size = 1 * kMiB;
  Probe first;
  ASSERT_EQ(startThreadOnReusedStack(size, probeEntry, &first), 0);
  ASSERT_TRUE(waitForFreeStacks(size, 1));
  EXPECT_TRUE(first.done.load());
  EXPECT_GE(first.stackSize, size - kRecordsAtMost);
  EXPECT_LE(first.stackSize, size);

  const size_t mappedBefore = threadStacksMapped();
  Probe second;
  ASSERT_EQ(startThreadOnReusedStack(size, probeEntry, &second), 0);
  EXPECT_EQ(freeThreadStacks(size), 0u);
  ASSERT_TRUE(waitForFreeStacks(size, 1));
  // No new mapping: the second thread ran on the first one's stack.
  EXPECT_EQ(threadStacksMapped(), mappedBefore);
  EXPECT_TRUE(ranOnStackOf(second, first));
  // Its thread-local storage lies on that stack too, and starts afresh for each thread.
  EXPECT_EQ(first.valueSeen, 7);
  EXPECT_EQ(second.valueSeen, 7);
}

TEST(ThreadStacks, ARunningThreadKeepsItsStack) {
  const size_t size = 3 * kMiB;
  // Left allocated should a check below fail: its thread may still wait on it.
  auto *running = new Probe;
  running->hold = true;
  ASSERT_EQ(startThreadOnReusedStack(size, probeEntry, running), 0);
  const size_t mappedBefore = threadStacksMapped();
  Probe other;
  ASSERT_EQ(startThreadOnReusedStack(size, probeEntry, &other), 0);
  ASSERT_TRUE(waitForFreeStacks(size, 1));
  EXPECT_TRUE(other.done.load());
  EXPECT_FALSE(running->done.load());
  EXPECT_EQ(threadStacksMapped(), mappedBefore + 1);
  EXPECT_FALSE(ranOnStackOf(other, *running));
  {
    std::lock_guard<std::mutex> lock(running->mutex);
    running->hold = false;
  }
  running->condition.notify_all();
  ASSERT_TRUE(waitForFreeStacks(size, 2));
  EXPECT_TRUE(running->done.load());
  delete running;
}

TEST(ThreadStacks, AStackOfAnotherSizeIsNotTaken) {
  const size_t smallSize = 5 * kMiB, largeSize = 6 * kMiB;
  Probe small;
  ASSERT_EQ(startThreadOnReusedStack(smallSize, probeEntry, &small), 0);
  ASSERT_TRUE(waitForFreeStacks(smallSize, 1));
  const size_t mappedBefore = threadStacksMapped();
  Probe large;
  ASSERT_EQ(startThreadOnReusedStack(largeSize, probeEntry, &large), 0);
  ASSERT_TRUE(waitForFreeStacks(largeSize, 1));
  EXPECT_EQ(threadStacksMapped(), mappedBefore + 1);
  EXPECT_EQ(freeThreadStacks(smallSize), 1u);
  EXPECT_GE(large.stackSize, largeSize - kRecordsAtMost);
  EXPECT_FALSE(ranOnStackOf(large, small));
}
