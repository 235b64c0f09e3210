// Hash-table keys for syntax-tree nodes.
#pragma once

#include "llvm/ADT/DenseMapInfo.h"

#include <cstdint>

namespace tarvex {

/// Keys a `DenseMap` by a node of the unit's arena. Nodes lie close together in the order
/// they were made, and a map filled in that order (a walk's cache) gives the default pointer
/// hash long runs of filled buckets that every absent key probes through; a multiplicative
/// hash spreads them over the table, so that a lookup costs about one probe whatever the
/// arena's layout.
template <typename Node> struct NodeKeyInfo : llvm::DenseMapInfo<const Node *> {
  static unsigned getHashValue(const Node *node) {
    return unsigned((uint64_t(reinterpret_cast<uintptr_t>(node)) * 0x9E3779B97F4A7C15ull) >> 32);
  }
};

} // namespace tarvex
