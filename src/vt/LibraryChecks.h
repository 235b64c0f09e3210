// The checks of library calls that depend only on values: sizes used against the room of
// a buffer, the mathematical domain of an argument, and the state machine of C streams.
// The walk supplies the values and reports what these return.
#pragma once
#include "vt/APSIntInterval.h"
#include "vt/FileValue.h"
#include "vt/FloatInterval.h"

#include "llvm/ADT/SmallVector.h"

#include <cstdint>
#include <optional>

namespace tarvex {

/// How a size compares with the room it must fit into.
enum class SizeFinding : uint8_t { None, Possible, Apparent };

/// `used` and `room` in bytes (any width; compared as 128-bit signed intervals). Apparent
/// when every size used exceeds all the room, possible when some may; nothing when none
/// can or both are the same uncertain interval.
SizeFinding compareSizes(const APSIntInterval &used, const APSIntInterval &room);

/// The size checks one kind of library function asks for (arguments numbered from 1).
struct BufferCheck {
  enum Kind : uint8_t {
    SizeAgainstBuffer,    ///< argument `size` against buffer `buffer`
    ProductAgainstBuffer, ///< arguments `size` * `count` against buffer `buffer`
    BufferAgainstBuffer,  ///< the room of buffer `size` against buffer `buffer`
  } kind;
  unsigned buffer, size, count;
  /// The buffer is read (access beyond array) rather than written (data overrun).
  bool reading;
};
/// The checks of function kind `kind`, in order (none for other kinds).
llvm::SmallVector<BufferCheck, 2> bufferChecksOf(int32_t kind);

/// Whether an argument value lies below, or above, a small whole bound.
struct DomainBounds {
  TriState belowZero, belowOne, belowMinusOne, aboveOne;
};
DomainBounds domainBoundsOf(const APSIntInterval &value);
/// `domainBoundsOf(value).belowZero` alone: whether the value is below zero.
TriState belowZero(const APSIntInterval &value);
DomainBounds domainBoundsOf(const FloatInterval &value);

/// A value outside the domain the argument flags give.
struct DomainFinding {
  bool apparent;
  const char *range;
};
/// The first domain of `flags` (dom_1, dom_lt1, dom_lt0, dom_ltn1) the value may leave.
std::optional<DomainFinding> checkDomain(uint64_t flags, const DomainBounds &bounds);

/// One message of a stream operation, with the place of its supplemental note when that
/// place is known.
struct StreamFinding {
  /// The message: 2470, 2471, 2474 ... 2481.
  unsigned number;
  /// The note: 0 none, 1 "stream was %0 here", 2 orientation, 3 pushback.
  unsigned note = 0;
  /// The word of note 1: "closed", "opened", "read" or "written".
  const char *word = "";
  std::optional<UniversalLocation> noteAt;
};

/// Applies the stream operation that argument flags `flags` describe to `file`, at `at`;
/// appends its findings. Only definite states report.
void applyStreamOperation(FileValue &file, uint64_t flags, const UniversalLocation &at,
                          llvm::SmallVectorImpl<StreamFinding> &findings);

} // namespace tarvex
