// Module worker threads: start, throttle, per-module run and count-down.
#pragma once
#include "core/RunServices.h"
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

namespace clang {
class CompilerInstance;
}

namespace tarvex {

class Lint;

/// The module file names of the first run, in start order.
std::vector<std::string> moduleNames();

/// Starts a module thread (main thread only) and waits until fewer than the thread limit
/// run. `interfaceName` is set for a module-interface build.
void startModule(Lint &lint, const std::string &fileName, const std::string &interfaceName);

/// Lets every unit the first run kept for the wrap-up go, and waits until their threads
/// have ended; at `endOfRuns` (no run follows) the units are left for the exit to free.
void releaseKeptUnits(bool endOfRuns);
/// The threads of kept units that stay parked until the exit (after releaseKeptUnits at the
/// end of the runs); they touch nothing any more.
unsigned parkedKeptThreads();

/// Lints one module in the calling thread with its own Lint.
void lintModule(Lint &lint, const std::string &fileName, const std::string &interfaceName);

/// Body of a module thread; exposed so tests can drive threads with their own work.
/// The work runs with the thread's copy of the parent's state in place.
using ModuleWork = void (*)(Lint &lint, const std::string &fileName,
                            const std::string &interfaceName);
void setModuleWorkForTesting(ModuleWork work);

} // namespace tarvex
