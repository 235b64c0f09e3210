// What one argument of a walked call looked like, and the order of such summaries. The
// sets of recorded calls of all modules are merged by this order, so it must be a strict
// weak order that every module computes alike.
#pragma once
#include "vt/APSIntInterval.h"

#include "llvm/ADT/ArrayRef.h"

#include <memory>
#include <optional>

namespace tarvex {

class Value;

struct ValueSummary {
  /// The bounds of a buffer pointer: offset, element size, buffer size.
  struct BufferBounds {
    APSIntInterval first;
    llvm::APSInt elementSize; ///< takes no part in the order
    APSIntInterval second;
  };
  /// A value described by its kind.
  struct Detail {
    int32_t kind = 0;
    std::optional<BufferBounds> bounds;
    /// The FILE value of a FILE object (kind 12); takes no part in the order.
    std::shared_ptr<const Value> file;
  };

  /// Present for an integer value.
  std::optional<APSIntInterval> interval;
  std::optional<Detail> detail;

  bool operator<(const ValueSummary &other) const;
};

/// -1, 0 or 1: unsigned before signed, narrower before wider, then by minimum, then by
/// maximum.
int compareIntervals(const APSIntInterval &x, const APSIntInterval &y);

/// Shorter lists first; lists of one length by their first differing element.
bool lessValueSummaries(llvm::ArrayRef<ValueSummary> a, llvm::ArrayRef<ValueSummary> b);

} // namespace tarvex
