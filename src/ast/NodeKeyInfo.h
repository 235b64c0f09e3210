// Hash-table keys for syntax-tree nodes.
#pragma once

#include "llvm/ADT/DenseMapInfo.h"

#include <cstdint>
#include <utility>

namespace tarvex {

/// Fibonacci hashing's multiplier: the odd number nearest 2^64 over the golden ratio.
inline constexpr uint64_t kNodeHashMultiplier = 0x9E3779B97F4A7C15ull;

/// Keys a `DenseMap` by a node of the unit's arena. Nodes lie close together in the order
/// they were made, and a map filled in that order (a walk's cache) gives the default pointer
/// hash long runs of filled buckets that every absent key probes through; a multiplicative
/// hash spreads them over the table, so that a lookup costs about one probe whatever the
/// arena's layout.
template <typename Node> struct NodeKeyInfo : llvm::DenseMapInfo<const Node *> {
  static unsigned getHashValue(const Node *node) {
    return unsigned((uint64_t(reinterpret_cast<uintptr_t>(node)) * kNodeHashMultiplier) >> 32);
  }
};

/// Keys a `DenseMap` by a node and a number (a cache of answers per node and the switches
/// they were found under). The node is spread as `NodeKeyInfo` spreads it, the number is
/// mixed into the low half, the high half folded down and the whole multiplied again by a
/// second odd constant: the fold keeps the two multiplications from acting as one (whose
/// square of the multiplier spreads arena neighbours badly), so that keys under one number
/// spread as the nodes do and one node's keys under several numbers land apart. Reserved
/// keys and equality are the default pair key's.
template <typename Node>
struct NodeNumberKeyInfo : llvm::DenseMapInfo<std::pair<const Node *, unsigned>> {
  static unsigned getHashValue(const std::pair<const Node *, unsigned> &key) {
    uint64_t mixed = uint64_t(reinterpret_cast<uintptr_t>(key.first)) * kNodeHashMultiplier;
    mixed ^= key.second;
    mixed ^= mixed >> 32;
    return unsigned((mixed * 0xBF58476D1CE4E5B9ull) >> 32);
  }
};

} // namespace tarvex
