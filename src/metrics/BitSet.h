// A set of small unsigned indexes kept as packed bits, growing on demand.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace tarvex {

class BitSet {
public:
  BitSet() = default;
  /// `table[i]` for every index i of `source`; empty when the table is. Every index of the
  /// source must have an entry in the table.
  BitSet(const BitSet &source, const std::vector<uint32_t> &table);

  BitSet &unionWith(const BitSet &other);
  /// `unionWith`, then whether any of the first size-of-other bits is set.
  bool unionWithAny(const BitSet &other);
  BitSet setUnion(const BitSet &other) const;
  BitSet setIntersection(const BitSet &other) const;
  BitSet setDifference(const BitSet &other) const;
  void setBit(uint32_t index, bool value = true);
  void clearBit(uint32_t index);
  void flipBit(uint32_t index);
  bool testBit(uint32_t index) const;
  bool isDisjoint(const BitSet &other) const;
  bool isEmpty() const;
  /// The number of set bits.
  uint32_t count() const;
  /// The number of bits held.
  uint64_t size() const { return size_; }

private:
  void grow(uint64_t bits);
  std::vector<uint64_t> words_;
  uint64_t size_ = 0;
};

/// "no" for 0, "yes" for 1, "unknown" for anything else.
const std::string &triStateText(uint8_t value);

} // namespace tarvex
