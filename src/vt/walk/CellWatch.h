// Watching which cells of its caller the walk of a called body reads and writes, while the
// walk's result may be kept for later calls (see `WalkMemo.h`).
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>

namespace tarvex::vt::walk {

/// The sweeps over every cell a walk made (see `WalkMemo.h`).
namespace Sweep {
constexpr uint32_t ForgetEscaped = 1;   ///< escaped cells forgotten
constexpr uint32_t ForgetAll = 2;       ///< a label: escaped and referenced cells forgotten
constexpr uint32_t Merge = 4;           ///< paths met
constexpr uint32_t ClearPending = 8;    ///< pending assignments dropped
constexpr uint32_t MaybeNullEnded = 16; ///< a branch ended: possibly null pointers unknown
constexpr uint32_t EarlyEnds = 32;      ///< string terminators forgotten
constexpr uint32_t Deallocated = 64;    ///< pointers to released storage marked
} // namespace Sweep

/// While a called body's walk may be kept, its caller's cells are those below `readBelow`
/// (for reads) and `writeBelow` (for writes); sweeps do not count their reads, and the
/// writes of a sweep that forgets escaped cells are no touch either: a call that takes the
/// kept walk forgets its caller's escaped cells again.
struct CellWatch {
  static inline constinit thread_local size_t readBelow = 0;
  static inline constinit thread_local size_t writeBelow = 0;
  /// The lowest caller's cell read or written, or the largest size_t for none.
  static inline constinit thread_local size_t lowest = std::numeric_limits<size_t>::max();
  /// The sweeps made since the innermost kept walk began.
  static inline constinit thread_local uint32_t sweeps = 0;

  static void read(size_t i) {
    if (i < readBelow) [[unlikely]]
      lowest = i < lowest ? i : lowest;
  }
  /// A sweep that forgets escaped cells is running.
  static inline constinit thread_local bool forgetting = false;
  static void write(size_t i) {
    if (i < writeBelow && !forgetting) [[unlikely]]
      lowest = i < lowest ? i : lowest;
  }
};

/// A sweep over every cell: its reads are not watched (its writes are).
struct CellSweep {
  explicit CellSweep(uint32_t kind) : saved(CellWatch::readBelow), forgetting(CellWatch::forgetting) {
    CellWatch::readBelow = 0;
    CellWatch::sweeps |= kind;
    CellWatch::forgetting = (kind & (Sweep::ForgetEscaped | Sweep::ForgetAll)) != 0;
  }
  ~CellSweep() {
    CellWatch::readBelow = saved;
    CellWatch::forgetting = forgetting;
  }
  CellSweep(const CellSweep &) = delete;
  CellSweep &operator=(const CellSweep &) = delete;
  size_t saved;
  bool forgetting;
};

} // namespace tarvex::vt::walk
