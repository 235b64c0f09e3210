// Vectors and hash tables that the walks of one thread hand on to each other: a walk takes
// the ones the last finished walk gave back, empty but with their room kept, so that most
// walks allocate nothing for them. A walk that starts inside another (a called body's) finds
// none spare and starts with its own.
#pragma once

#include <cstddef>
#include <tuple>
#include <utility>
#include <vector>

namespace tarvex::vt::walk {

template <typename... Vectors> class SpareVectors {
public:
  /// The sets kept per thread, the room a kept vector may have and the buckets a kept table
  /// may have: a set with a vector or a table grown by an unusually large walk is freed
  /// rather than kept. A table keeps only the buckets of its first insertion, so that an
  /// emptied one has the same buckets as a new table after that insertion, and is probed
  /// and walked in the same order.
  static constexpr size_t kKept = 4;
  static constexpr size_t kRoomKept = 4096;
  static constexpr size_t kBucketsKept = 64;

  /// Moves the thread's spare vectors (empty) into `vectors`, which must be empty; leaves
  /// them as they are when no set is spare.
  static void take(Vectors &...vectors) {
    auto &sets = spare();
    if (sets.empty())
      return;
    std::tuple<Vectors...> &set = sets.back();
    std::apply([&](Vectors &...kept) { (vectors.swap(kept), ...); }, set);
    sets.pop_back();
  }

  /// Empties `vectors` and keeps them, with their room, for the thread's next walk.
  static void give(Vectors &...vectors) {
    auto &sets = spare();
    if (sets.size() >= kKept || (!fitsKept(vectors) || ...))
      return;
    (vectors.clear(), ...);
    sets.emplace_back(std::move(vectors)...);
  }

  /// The number of sets spare on this thread.
  static size_t spareCount() { return spare().size(); }

private:
  template <typename T> static bool fitsKept(const std::vector<T> &vector) {
    return vector.capacity() <= kRoomKept;
  }
  /// A DenseMap or DenseSet (a bucket of either is its value type's size).
  template <typename Table> static bool fitsKept(const Table &table) {
    return table.getMemorySize() <= kBucketsKept * sizeof(typename Table::value_type);
  }

  static std::vector<std::tuple<Vectors...>> &spare() {
    static thread_local std::vector<std::tuple<Vectors...>> sets;
    return sets;
  }
};

} // namespace tarvex::vt::walk
