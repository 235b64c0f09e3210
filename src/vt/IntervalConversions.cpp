// Conversions between integer intervals of different widths and signedness.
#include "vt/IntervalConversions.h"

#include "core/InternalError.h"

#include <llvm/Support/MathExtras.h>

#include <bit>

namespace tarvex {

using llvm::APInt;
using llvm::APSInt;

void matchWidths(APSInt &a, APSInt &b) {
  if (a.getBitWidth() == b.getBitWidth() && a.isUnsigned() == b.isUnsigned())
    return;
  unsigned width = std::max(a.getBitWidth(), b.getBitWidth());
  if (a.isUnsigned() != b.isUnsigned())
    ++width;
  bool bothUnsigned = a.isUnsigned() && b.isUnsigned();
  for (APSInt *x : {&a, &b}) {
    if (x->getBitWidth() < width)
      *x = x->extend(width);
    x->setIsUnsigned(bothUnsigned);
  }
}

void matchIntervalWidths(APSIntInterval &a, APSIntInterval &b) {
  matchWidths(a.min, b.min);
  matchWidths(a.max, b.max);
}

APSIntInterval convertInterval(const APSIntInterval &interval, unsigned width,
                               bool isUnsigned) {
  TRVX_CHECK(width > 0 && interval.getBitWidth() > 0);
  const APSInt *lo = &interval.min, *hi = &interval.max;
  if (boundLess(*hi, *lo))
    std::swap(lo, hi);
  // The same type: nothing wraps.
  if (width == interval.getBitWidth() && isUnsigned == interval.isUnsigned())
    return APSIntInterval(*lo, *hi);
  // Both ends wrap by the same multiple of 2^width exactly when they lie less than 2^width
  // apart and keep their order after the conversion. (A conversion to as many bits or
  // more moves neither end by a multiple.)
  const unsigned from = interval.getBitWidth();
  if (from <= 64 && width <= 64) {
    // The same reckoning on the ends' bits in one word each, with no bound built on the way.
    const uint64_t fromMask = llvm::maskTrailingOnes<uint64_t>(from);
    if (width < from && std::bit_width((hi->getZExtValue() - lo->getZExtValue()) & fromMask) > width)
      return APSIntInterval(width, isUnsigned);
    // An end at the new width: truncated, or extended as its own signedness says.
    auto bits = [&](const APSInt &end) {
      uint64_t b = end.getZExtValue();
      if (width > from && end.isSigned())
        b = static_cast<uint64_t>(llvm::SignExtend64(b, from));
      return b & llvm::maskTrailingOnes<uint64_t>(width);
    };
    const uint64_t l = bits(*lo), h = bits(*hi);
    if (isUnsigned ? l > h : llvm::SignExtend64(l, width) > llvm::SignExtend64(h, width))
      return APSIntInterval(width, isUnsigned);
    return APSIntInterval(width, isUnsigned, l, h);
  }
  if (width < from && (*hi - *lo).getActiveBits() > width)
    return APSIntInterval(width, isUnsigned);
  APSInt newLo(lo->extOrTrunc(width), isUnsigned), newHi(hi->extOrTrunc(width), isUnsigned);
  if (newLo > newHi)
    return APSIntInterval(width, isUnsigned);
  return APSIntInterval(std::move(newLo), std::move(newHi));
}

APSIntInterval toInt64Interval(const APSIntInterval &interval) {
  return convertInterval(interval, 64, false);
}

APSIntInterval toInt64Interval(const APSInt &min, const APSInt &max) {
  TRVX_CHECK(min.getBitWidth() > 0 && max.getBitWidth() > 0);
  APSInt lo = min, hi = max;
  matchWidths(lo, hi);
  return toInt64Interval(APSIntInterval(std::move(lo), std::move(hi)));
}

APSIntInterval triStateInterval(TriState t) {
  APSInt zero = makeZero(64, false), one = makeOne(64, false);
  switch (t) {
  case TriState::No:
    return APSIntInterval(zero);
  case TriState::Yes:
    return APSIntInterval(one);
  default:
    return APSIntInterval(zero, one);
  }
}

APSIntInterval fullRangeInterval() { return APSIntInterval(64, false); }

namespace {

/// `value` saturated into `w` bits of the given signedness, made at its width: no value of
/// that width is built only to be replaced.
APSInt saturated(unsigned w, bool unsignedTarget, const APSInt &value) {
  if (value.isSigned() && value.isNegative()) {
    TRVX_CHECK(value.getBitWidth() > 0);
    if (unsignedTarget)
      return APSInt(APInt::getZero(w), true);
    if (value.getSignificantBits() > w)
      return APSInt(APInt::getSignedMinValue(w), false);
    return APSInt(value.sextOrTrunc(w), false);
  }
  if (value.getActiveBits() > (unsignedTarget ? w : w - 1))
    return APSInt(unsignedTarget ? APInt::getMaxValue(w) : APInt::getSignedMaxValue(w),
                  unsignedTarget);
  return APSInt(value.zextOrTrunc(w), unsignedTarget);
}

} // namespace

void saturatingConvert(APSInt &target, const APSInt &value) {
  target = saturated(target.getBitWidth(), target.isUnsigned(), value);
}

APSIntInterval toInt128Interval(const APSIntInterval &interval) {
  return APSIntInterval(saturated(128, false, interval.min), saturated(128, false, interval.max));
}

namespace {

/// The hull of two intervals of one width and signedness, made in `target`.
void hullInto(APSIntInterval &target, const APSIntInterval &source) {
  if (boundLess(source.min, target.min))
    target.min = source.min;
  if (boundLess(target.max, source.max))
    target.max = source.max;
}

} // namespace

std::optional<APSIntInterval> mergeIntervals(const APSIntInterval &target,
                                             const APSIntInterval &source) {
  if (target.isUnsigned() != source.isUnsigned())
    return std::nullopt;
  if (target.getBitWidth() == source.getBitWidth()) {
    APSIntInterval r = target;
    hullInto(r, source);
    return r;
  }
  if (target.isSigned())
    return std::nullopt;
  unsigned needed = 1;
  for (const APSInt *x : {&target.min, &target.max, &source.min, &source.max})
    needed = std::max(needed, x->getActiveBits());
  unsigned narrow = std::min(target.getBitWidth(), source.getBitWidth());
  unsigned width = needed <= narrow ? narrow : std::max(target.getBitWidth(), source.getBitWidth());
  APSIntInterval t(target.min.extOrTrunc(width), target.max.extOrTrunc(width));
  APSIntInterval s(source.min.extOrTrunc(width), source.max.extOrTrunc(width));
  return mergeIntervals(t, s);
}

bool mergeIntervalInto(APSIntInterval &target, const APSIntInterval &source) {
  if (target.isUnsigned() == source.isUnsigned() && target.getBitWidth() == source.getBitWidth()) {
    hullInto(target, source);
    return true;
  }
  std::optional<APSIntInterval> hull = mergeIntervals(target, source);
  if (!hull)
    return false;
  target = std::move(*hull);
  return true;
}

} // namespace tarvex
