/*
 * Creates and deletes the calling thread's timekeeper and formats durations as text. The elapsed
 * time is measured from a process-wide start that is fixed by the first call of programStartTime,
 * so that call has to come early.
 */
#include "core/Timekeeper.h"

#include "core/ThreadState.h"

#include "llvm/Support/raw_ostream.h"

namespace tarvex {

void Timekeeper::report(bool timekeepingRequested) const {
  if (timekeepingRequested)
    threadErrs() << "timekeeper not enabled\n";
}

Timekeeper &threadTimekeeper() {
  LintThreadState &ts = threadState();
  if (!ts.threadTimekeeper)
    ts.threadTimekeeper = new Timekeeper();
  ts.timingEnabled = true;
  return *ts.threadTimekeeper;
}

void destroyThreadTimekeeper() {
  LintThreadState &ts = threadState();
  delete ts.threadTimekeeper;
  ts.threadTimekeeper = nullptr;
}

std::string formatDuration(int64_t d) {
  struct Unit {
    int64_t ns;
    const char *name;
  };
  static constexpr Unit units[] = {
      {60'000'000'000, "min"}, {1'000'000'000, "s"}, {1'000'000, "ms"}, {1'000, "us"}};
  // Used when the duration is below every unit, so 999 ns gives "0 us".
  const Unit *unit = &units[3];
  for (const Unit &u : units)
    if (d >= u.ns) {
      unit = &u;
      break;
    }
  int64_t q = d / unit->ns;
  std::string text = std::to_string(q) + " " + unit->name;
  int64_t rest = d - q * unit->ns;
  // Recursion prints the remainder in smaller units: 61'500'000'000 gives "1 min", then "1 s",
  // then "500 ms". A remainder under a microsecond is dropped, which also ends the recursion.
  if (rest >= 1'000)
    text += " " + formatDuration(rest);
  return text;
}

std::chrono::steady_clock::time_point &programStartTime() {
  static std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
  return start;
}

std::string elapsedTimeText() {
  auto elapsed = std::chrono::steady_clock::now() - programStartTime();
  return formatDuration(std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count());
}

} // namespace tarvex
