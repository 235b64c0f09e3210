#include "driver/ThreadStacks.h"

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <pthread.h>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace tarvex {

namespace {

struct ThreadStack {
  char *mapping = nullptr; // the guard page, then the stack
  size_t size = 0;         // the stack's bytes, above the guard page
  pthread_t thread{};      // the thread that runs on it; set by that thread as it ends
  void *(*entry)(void *) = nullptr;
  void *argument = nullptr;
};

struct StackPool {
  std::mutex mutex;
  std::vector<ThreadStack *> ended; // entry returned; the thread may still be on its way out
  std::vector<ThreadStack *> free;  // its thread joined: nothing runs on it
  size_t mapped = 0;
};

/// Never destroyed: a thread may end after the program's static objects are gone.
StackPool &pool() {
  static auto *stacks = new StackPool;
  return *stacks;
}

size_t pageSize() {
  static const size_t size = size_t(::sysconf(_SC_PAGESIZE));
  return size;
}

void *runOnStack(void *raw) {
  auto *stack = static_cast<ThreadStack *>(raw);
  void *result = stack->entry(stack->argument);
  StackPool &stacks = pool();
  std::lock_guard<std::mutex> guard(stacks.mutex);
  stack->thread = pthread_self();
  stacks.ended.push_back(stack);
  return result;
}

/// Moves the stacks of ended threads that have left them to the free list. Called with
/// the pool's mutex held; a thread not out yet is asked again at the next start.
void takeBackEndedStacks(StackPool &stacks) {
  size_t kept = 0;
  for (ThreadStack *stack : stacks.ended) {
    if (pthread_tryjoin_np(stack->thread, nullptr) == 0)
      stacks.free.push_back(stack);
    else
      stacks.ended[kept++] = stack;
  }
  stacks.ended.resize(kept);
}

/// A free stack of `size` bytes (the one freed last, whose pages are likeliest to be in
/// memory still), or a new mapping; null when none can be mapped.
ThreadStack *takeStack(StackPool &stacks, size_t size) {
  for (size_t i = stacks.free.size(); i-- > 0;) {
    if (stacks.free[i]->size != size)
      continue;
    ThreadStack *stack = stacks.free[i];
    stacks.free.erase(stacks.free.begin() + long(i));
    return stack;
  }
  const size_t guard = pageSize();
  void *mapping = ::mmap(nullptr, guard + size, PROT_READ | PROT_WRITE,
                         MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_STACK, -1, 0);
  if (mapping == MAP_FAILED)
    return nullptr;
  if (::mprotect(mapping, guard, PROT_NONE) != 0) {
    ::munmap(mapping, guard + size);
    return nullptr;
  }
  ++stacks.mapped;
  auto *stack = new ThreadStack;
  stack->mapping = static_cast<char *>(mapping);
  stack->size = size;
  return stack;
}

} // namespace

int startThreadOnReusedStack(size_t size, void *(*entry)(void *), void *argument) {
  StackPool &stacks = pool();
  std::lock_guard<std::mutex> guard(stacks.mutex);
  takeBackEndedStacks(stacks);
  ThreadStack *stack = takeStack(stacks, size);
  if (!stack)
    return EAGAIN;
  stack->entry = entry;
  stack->argument = argument;
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  int rc = pthread_attr_setstack(&attributes, stack->mapping + pageSize(), size);
  pthread_t thread;
  if (rc == 0)
    rc = pthread_create(&thread, &attributes, runOnStack, stack);
  pthread_attr_destroy(&attributes);
  if (rc != 0)
    stacks.free.push_back(stack);
  return rc;
}

size_t threadStacksMapped() {
  std::lock_guard<std::mutex> guard(pool().mutex);
  return pool().mapped;
}

size_t freeThreadStacks(size_t size) {
  StackPool &stacks = pool();
  std::lock_guard<std::mutex> guard(stacks.mutex);
  takeBackEndedStacks(stacks);
  return size_t(std::count_if(stacks.free.begin(), stacks.free.end(),
                              [&](const ThreadStack *stack) { return stack->size == size; }));
}

} // namespace tarvex
