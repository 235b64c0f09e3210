// The last answers to a question asked at nearly every name a body reads, one per slot,
// the slot chosen by the declaration's address. Asked again of the same declaration, a
// question whose answer never changes while the declaration lives is answered from its
// slot; another declaration of the same slot takes the slot over.
#pragma once
#include <cstddef>
#include <cstdint>

namespace tarvex::ta {

template <size_t Slots> class RecentAnswers {
public:
  /// The answer for `key` (never null), computed by `compute()` unless its slot holds it.
  template <typename Compute> bool get(const void *key, Compute compute) {
    Slot &slot = slots_[(reinterpret_cast<uintptr_t>(key) >> 4) % Slots];
    if (slot.key != key) {
      slot.answer = compute();
      slot.key = key;
    }
    return slot.answer;
  }

private:
  struct Slot {
    const void *key = nullptr;
    bool answer = false;
  };
  Slot slots_[Slots];
};

} // namespace tarvex::ta
