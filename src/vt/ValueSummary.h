// What one argument of a walked call looked like, and the order of such summaries. The
// sets of recorded calls of all modules are merged by this order, so it must be a strict
// weak order that every module computes alike. A recorded call is the list of its
// arguments' summaries and the calls that led to it.
#pragma once
#include "vt/APSIntInterval.h"

#include "llvm/ADT/ArrayRef.h"

#include <memory>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace tarvex {

class Value;

struct ValueSummary {
  /// The bounds of a buffer pointer: its size, element size and offset, in bytes.
  struct BufferBounds {
    APSIntInterval first;
    llvm::APSInt elementSize; ///< takes no part in the order
    APSIntInterval second;
    /// Where the string the buffer holds ends (-1: not known), and whether it is a string
    /// literal's with no null character before that end.
    int32_t nul = -1;
    bool plainString = false;
  };
  /// A value described by its kind.
  struct Detail {
    int32_t kind = 0;
    std::optional<BufferBounds> bounds;
    /// The stream a pointer designates (a FILE value without history or places); takes
    /// no part in the order.
    std::shared_ptr<const Value> file;
    /// A pointer's nullness: 0 not null, 1 null, 2 possibly null. Compared after the kind,
    /// so that a call with a null argument is not taken for one with an address.
    int32_t nullness = 0;
  };

  /// Present for an integer value.
  std::optional<APSIntInterval> interval;
  std::optional<Detail> detail;

  bool operator<(const ValueSummary &other) const;
};

/// One call of an external function that a later pass walks again with these arguments.
struct RecordedCall {
  std::vector<ValueSummary> arguments;
  /// One text per call that led here, outermost first; the call itself is the last.
  std::vector<std::string> callPath;
};

/// The order of recorded calls: by their arguments alone.
struct RecordedCallOrder {
  bool operator()(const RecordedCall &a, const RecordedCall &b) const;
};

/// The calls recorded for later passes, by the callee's cross-module key.
using RecordedCallTable = std::map<std::string, std::set<RecordedCall, RecordedCallOrder>>;

/// At most this many calls are recorded per callee.
inline constexpr size_t kMaxRecordedCallsPerCallee = 256;

/// Adds the calls of `from` to `into` (a call with the same arguments is kept once, the
/// first path stays; at most the limit per callee); `from` is left empty.
void mergeRecordedCalls(RecordedCallTable &into, RecordedCallTable &from);

/// -1, 0 or 1: unsigned before signed, narrower before wider, then by minimum, then by
/// maximum.
int compareIntervals(const APSIntInterval &x, const APSIntInterval &y);

/// Shorter lists first; lists of one length by their first differing element.
bool lessValueSummaries(llvm::ArrayRef<ValueSummary> a, llvm::ArrayRef<ValueSummary> b);

} // namespace tarvex
