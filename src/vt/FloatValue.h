// Float values (kind 11).
#pragma once
#include "vt/FloatInterval.h"
#include "vt/Value.h"

namespace tarvex {

class FloatValue final : public ValueBase<FloatValue, ValueKind::Float> {
public:
  explicit FloatValue(FloatInterval interval) : interval(std::move(interval)) {}
  /// The single value of a floating constant (internal error for any other constant).
  static std::unique_ptr<FloatValue> fromAPValue(const clang::APValue &constant);
  std::string toString(unsigned depth) const override { return interval.toString(); }

  FloatInterval interval;
};

} // namespace tarvex
