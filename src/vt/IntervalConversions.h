// Conversions between integer intervals of different widths and signedness.
#pragma once
#include "vt/APSIntInterval.h"

#include <optional>

namespace tarvex {

/// Brings two integers to one width and signedness without changing their values: the
/// larger width, one bit more when the signedness differs; unsigned only when both were.
void matchWidths(llvm::APSInt &a, llvm::APSInt &b);
/// `matchWidths` of the two minima, then of the two maxima.
void matchIntervalWidths(APSIntInterval &a, APSIntInterval &b);

/// The interval read as a signed 64-bit interval. Values that fit keep their value; when the
/// interval reaches beyond the signed 64-bit range the conversion wraps as
/// `convertInterval` does.
APSIntInterval toInt64Interval(const APSIntInterval &interval);
/// The same for two separate bounds (brought to one type first, values unchanged).
APSIntInterval toInt64Interval(const llvm::APSInt &min, const llvm::APSInt &max);

/// s64 [0, 0] for no, [1, 1] for yes, [0, 1] for possibly.
APSIntInterval triStateInterval(TriState t);
/// s64 [INT64_MIN, INT64_MAX].
APSIntInterval fullRangeInterval();

/// Gives `target` (keeping its width and signedness) the value clamped to its range.
void saturatingConvert(llvm::APSInt &target, const llvm::APSInt &value);

/// Both bounds converted to 128-bit signed integers by `saturatingConvert`; every integer of
/// 128 bits or fewer that fits keeps its value.
APSIntInterval toInt128Interval(const APSIntInterval &interval);

/// The integral conversion of an interval to another width and signedness, bound by bound
/// (extended by the source's signedness, or truncated). When the interval's ends wrap by
/// different multiples of 2^width (the interval is longer than the target range, or the
/// wrap splits it) the result is the whole target range; a uniform wrap stays exact.
APSIntInterval convertInterval(const APSIntInterval &interval, unsigned width,
                               bool isUnsigned);

/// The hull of two intervals met on converging paths, in the target's terms: the hull when
/// width and signedness agree; for two unsigned intervals of different widths, the hull at
/// the smaller width when every bound fits it, else at the larger; nothing (the target keeps
/// its interval) when the signedness differs or signed widths differ.
std::optional<APSIntInterval> mergeIntervals(const APSIntInterval &target,
                                             const APSIntInterval &source);
/// The same hull made in `target` itself (its bounds moved only where `source` reaches
/// past them); false, with `target` as it was, where there is none.
bool mergeIntervalInto(APSIntInterval &target, const APSIntInterval &source);

} // namespace tarvex
