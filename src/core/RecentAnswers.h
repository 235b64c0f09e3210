// The latest answers of a costly question about a node, a few kept per thread: the checks
// of one node ask about the same operands one after the other.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tarvex {

/// Answers keyed by a node, the generation of its unit's syntax tree (an answer holds only
/// in its unit) and what else the answer depends on (`Extra`, compared with `==`). A slot
/// per node address, taken over by any later node of that slot.
template <typename Value, typename Extra = bool, size_t N = 16> class RecentAnswers {
public:
  /// The answer kept for `key`, or null.
  const Value *find(const void *key, unsigned generation, const Extra &extra = {}) const {
    const Slot &s = slotOf(key);
    return s.key == key && s.generation == generation && s.extra == extra ? &s.value : nullptr;
  }
  /// Keeps `value` as the answer for `key`. Asked after the answer is worked out: working
  /// it out may have asked about other nodes, whose answers may have taken the slot.
  void keep(const void *key, unsigned generation, const Value &value, const Extra &extra = {}) {
    Slot &s = slotOf(key);
    s.key = key;
    s.generation = generation;
    s.extra = extra;
    s.value = value;
  }

private:
  struct Slot {
    const void *key = nullptr;
    unsigned generation = 0;
    Extra extra{};
    Value value{};
  };
  const Slot &slotOf(const void *key) const { return slots_[(reinterpret_cast<uintptr_t>(key) >> 4) % N]; }
  Slot &slotOf(const void *key) { return slots_[(reinterpret_cast<uintptr_t>(key) >> 4) % N]; }
  Slot slots_[N];
};

} // namespace tarvex
