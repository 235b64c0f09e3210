// Stacks of module threads, handed on from threads that have ended.
#pragma once
#include <cstddef>

namespace tarvex {

/// Starts `entry(argument)` on a thread of its own whose stack has `size` bytes above a
/// guard page. The stack is one a thread started here before ran on, once that thread has
/// ended (joined), or a new mapping: a run of many modules maps, unmaps and frees a stack
/// per module thread otherwise, each time with the address space's lock taken for writing
/// while every other thread faults pages in. A thread that never ends keeps its stack.
/// Returns 0, or the error that kept the stack or the thread from being made (no thread
/// runs then).
int startThreadOnReusedStack(size_t size, void *(*entry)(void *), void *argument);

/// The stacks mapped so far, all sizes together.
size_t threadStacksMapped();
/// Takes back the stacks of ended threads that are out, as a start does, and counts the
/// free stacks of `size` bytes.
size_t freeThreadStacks(size_t size);

} // namespace tarvex
