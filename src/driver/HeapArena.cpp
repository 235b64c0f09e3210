// The program's heap in one reserved range, and its pages handed back to the system by
// several threads at the end of the process.
//
// The kernel frees a process's pages on one CPU after it has asked to exit, and the parent
// waits for that: on a run of many modules, whose units all stay in memory until the end,
// that is tens of milliseconds of serial time. mimalloc takes its segments from the range
// reserved here (an arena it is given at start-up) before it asks the system, so the range
// holds nearly all of the heap, and at the end the threads below let its pages go together;
// the exit is then left with the few pages outside it. Without the reservation (the system
// refuses it, commits address space strictly or limits it) the heap is mimalloc's own and
// the exit frees it as before.
#include "driver/HeapArena.h"

#include <mimalloc.h>

#include <pthread.h>
#include <semaphore.h>
#include <sys/mman.h>
#include <sys/resource.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <thread>

namespace tarvex {

namespace {

// Address space only: pages come when they are first touched and count against no commit
// limit until then.
constexpr size_t kArenaSize = size_t(16) << 30;
// mimalloc's segments are 32 MiB long and aligned to their size; the range is handed out in
// segments, and each releasing thread takes every n-th of them, so that the threads share
// the segments in use (they lie at the start of the range) evenly.
constexpr size_t kSegmentSize = size_t(32) << 20;
constexpr unsigned kMaxReleaseThreads = 8;

char *arenaStart = nullptr;

bool strictOvercommit() {
  FILE *file = std::fopen("/proc/sys/vm/overcommit_memory", "r");
  if (!file)
    return false;
  int mode = 0;
  bool strict = std::fscanf(file, "%d", &mode) == 1 && mode == 2;
  std::fclose(file);
  return strict;
}

// Before the other static objects allocate, so that nearly all of the heap lies in the range.
__attribute__((constructor(101))) void reserveHeapArena() {
  // Under strict accounting the whole range would count as committed memory at once, and
  // under a limit of the address space it would take the room of the threads' stacks.
  rlimit addressSpace{};
  if (strictOvercommit() || getrlimit(RLIMIT_AS, &addressSpace) != 0 ||
      addressSpace.rlim_cur != RLIM_INFINITY)
    return;
  void *mapped = mmap(nullptr, kArenaSize + kSegmentSize, PROT_READ | PROT_WRITE,
                      MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (mapped == MAP_FAILED)
    return;
  auto address = reinterpret_cast<uintptr_t>(mapped);
  uintptr_t start = (address + kSegmentSize - 1) & ~uintptr_t(kSegmentSize - 1);
  // The unaligned ends are let go; mimalloc gets the aligned range, readable, writable and
  // zero, with no decommitting of it (a page it frees stays for its next use).
  if (start != address)
    munmap(mapped, start - address);
  if (uintptr_t end = address + kArenaSize + kSegmentSize; end != start + kArenaSize)
    munmap(reinterpret_cast<void *>(start + kArenaSize), end - (start + kArenaSize));
  if (!mi_manage_os_memory(reinterpret_cast<void *>(start), kArenaSize, /*is_committed=*/true,
                           /*is_large=*/false, /*is_zero=*/true, /*numa_node=*/-1)) {
    munmap(reinterpret_cast<void *>(start), kArenaSize);
    return;
  }
  arenaStart = reinterpret_cast<char *>(start);
}

// The threads that release touch nothing of the heap once they have been told to start:
// their arguments, counters and semaphores are static, they never return (a thread's end
// frees its memory through the heap), and the exit ends them.
sem_t readyToRelease;
sem_t startReleasing;
sem_t doneReleasing;
std::atomic<unsigned> releaseThreads{1};

void releaseSegments(unsigned index) {
  const unsigned stride = releaseThreads.load(std::memory_order_acquire);
  for (size_t offset = size_t(index) * kSegmentSize; offset < kArenaSize;
       offset += size_t(stride) * kSegmentSize)
    madvise(arenaStart + offset, kSegmentSize, MADV_DONTNEED);
}

void *releaseThreadEntry(void *argument) {
  sem_post(&readyToRelease);
  sem_wait(&startReleasing);
  releaseSegments(unsigned(reinterpret_cast<uintptr_t>(argument)));
  sem_post(&doneReleasing);
  for (;;)
    pause();
}

unsigned threadsOfProcess() {
  FILE *file = std::fopen("/proc/self/status", "r");
  if (!file)
    return 0;
  char line[128];
  unsigned threads = 0;
  while (std::fgets(line, sizeof line, file))
    if (std::sscanf(line, "Threads: %u", &threads) == 1)
      break;
  std::fclose(file);
  return threads;
}

} // namespace

void releaseHeapArenaAtExit(unsigned expectedThreads) {
  if (!arenaStart)
    return;
  // A thread that is still ending may free into the heap: only when every other thread is
  // one of those parked until the exit are the pages let go.
  if (threadsOfProcess() != expectedThreads)
    return;
  unsigned wanted = std::thread::hardware_concurrency();
  if (wanted > kMaxReleaseThreads)
    wanted = kMaxReleaseThreads;
  if (wanted < 2)
    return;
  // The threads are all made and waiting before any page goes: making one allocates.
  if (sem_init(&readyToRelease, 0, 0) != 0 || sem_init(&startReleasing, 0, 0) != 0 ||
      sem_init(&doneReleasing, 0, 0) != 0)
    return;
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstacksize(&attributes, 64 * 1024);
  unsigned made = 1;
  for (; made < wanted; ++made) {
    pthread_t thread;
    if (pthread_create(&thread, &attributes, releaseThreadEntry,
                       reinterpret_cast<void *>(uintptr_t(made))) != 0)
      break;
  }
  pthread_attr_destroy(&attributes);
  releaseThreads.store(made, std::memory_order_release);
  for (unsigned i = 1; i < made; ++i)
    sem_wait(&readyToRelease);
  for (unsigned i = 1; i < made; ++i)
    sem_post(&startReleasing);
  releaseSegments(0);
  for (unsigned i = 1; i < made; ++i)
    sem_wait(&doneReleasing);
}

} // namespace tarvex
