// Per-thread phase timing and the text of durations.
#pragma once
#include <chrono>
#include <cstdint>
#include <string>

namespace tarvex {

/// Marks the start and end of timed phases. Phase timings are not recorded; the report
/// says so when the user asks for it with the debug flag ^h.
class Timekeeper {
public:
  void start(int phase) {}
  void stop() {}
  /// Writes "timekeeper not enabled" when `timekeepingRequested` is true.
  void report(bool timekeepingRequested) const;
};

/// The calling thread's timekeeper, created on first use.
Timekeeper &threadTimekeeper();
void destroyThreadTimekeeper();

/// "1 min 1 s 500 ms" style text of a duration in nanoseconds.
std::string formatDuration(int64_t nanoseconds);

/// Monotonic start of the run, taken first thing by the entry point.
std::chrono::steady_clock::time_point &programStartTime();
/// formatDuration of the time elapsed since the run started.
std::string elapsedTimeText();

} // namespace tarvex
