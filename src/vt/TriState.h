// The three-valued answer of the value model's queries and comparisons.
#pragma once
#include <cstdint>

namespace tarvex {

/// 0 no, 1 yes, 2 possibly (some values yes, some no). The numeric values are part of the
/// interface: callers compare answers as numbers (no < yes < possibly).
enum class TriState : uint8_t { No = 0, Yes = 1, Possibly = 2 };

/// The answer of the opposite question: yes and no exchanged, possibly kept.
constexpr TriState invert(TriState t) {
  return t == TriState::Yes ? TriState::No : t == TriState::No ? TriState::Yes : t;
}

} // namespace tarvex
