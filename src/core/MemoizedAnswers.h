// Answers kept in a hash map for as long as the map lives, each worked out at its first
// asking by a computation that may itself ask for (and keep) other answers of the map.
#pragma once

#include <cstddef>

namespace tarvex {

/// The answer kept in `map` (an `llvm::DenseMap` from which nothing is erased) for `key`,
/// else `compute()`, kept there. The key is looked up once: its entry is made first and
/// filled once `compute` is done, through the same entry unless the answers `compute` kept
/// in between made the map grow (its entries then moved, and the key is looked up again).
/// `compute` never asks about `key` itself: it would find the entry empty.
template <typename Map, typename Compute>
typename Map::mapped_type memoizedIn(Map &map, const typename Map::key_type &key, Compute compute) {
  auto [entry, made] = map.try_emplace(key);
  if (!made)
    return entry->second;
  const size_t buckets = map.getMemorySize();
  typename Map::mapped_type *slot = &entry->second;
  typename Map::mapped_type answer = compute();
  if (map.getMemorySize() != buckets)
    slot = &map.find(key)->second;
  *slot = answer;
  return answer;
}

} // namespace tarvex
