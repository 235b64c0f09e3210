/*
 * Implements the packed bit set on 64-bit words, where bit i sits in word i / 64 at position i %
 * 64. Operations that write grow the set first, and it does not shrink; those that only read treat
 * indexes past the end as unset. Bits beyond size_ in the last word stay zero, which lets the
 * whole-word loops skip masking.
 */
#include "metrics/BitSet.h"

#include "core/InternalError.h"

#include <algorithm>
#include <bit>

namespace tarvex {

void BitSet::grow(uint64_t bits) {
  if (bits <= size_)
    return;
  size_ = bits;
  // Rounds up to whole words: 64 bits need one word, 65 need two. New words start at zero.
  words_.resize((bits + 63) / 64, 0);
}

BitSet::BitSet(const BitSet &source, const std::vector<uint32_t> &table) {
  if (table.empty())
    return;
  // Sized once by the largest image, so setBit need not grow again. Source {0, 2} with table {5,
  // 9, 1} gives {1, 5} and a size of 10, as the unused 9 counts too.
  grow(uint64_t(*std::max_element(table.begin(), table.end())) + 1);
  for (size_t w = 0; w < source.words_.size(); ++w)
    for (uint64_t bits = source.words_[w]; bits; bits &= bits - 1) {
      const uint64_t index = w * 64 + uint64_t(std::countr_zero(bits));
      // An index the table does not cover has no image.
      TRVX_CHECK(index < table.size());
      setBit(table[index]);
    }
}

BitSet &BitSet::unionWith(const BitSet &other) {
  grow(other.size_);
  for (size_t w = 0; w < other.words_.size(); ++w)
    words_[w] |= other.words_[w];
  return *this;
}

bool BitSet::unionWithAny(const BitSet &other) {
  unionWith(other);
  for (uint64_t i = 0; i < other.size_; i += 64) {
    uint64_t word = words_[i / 64];
    // Masks the last partial word: for a size of 70 the second round keeps the low 6 bits. Bits
    // that were in this set before the union count as well.
    if (other.size_ - i < 64)
      word &= (uint64_t(1) << (other.size_ - i)) - 1;
    if (word)
      return true;
  }
  return false;
}

BitSet BitSet::setUnion(const BitSet &other) const {
  BitSet out = *this;
  out.unionWith(other);
  return out;
}

BitSet BitSet::setIntersection(const BitSet &other) const {
  BitSet out;
  out.grow(std::max(size_, other.size_));
  for (size_t w = 0; w < std::min(words_.size(), other.words_.size()); ++w)
    out.words_[w] = words_[w] & other.words_[w];
  return out;
}

BitSet BitSet::setDifference(const BitSet &other) const {
  BitSet out = *this;
  out.grow(other.size_);
  for (size_t w = 0; w < std::min(words_.size(), other.words_.size()); ++w)
    out.words_[w] &= ~other.words_[w];
  return out;
}

void BitSet::setBit(uint32_t index, bool value) {
  // Widened before adding 1, because the largest 32-bit index would otherwise wrap to 0. Clearing
  // a bit past the end also grows the set.
  grow(uint64_t(index) + 1);
  const uint64_t mask = uint64_t(1) << (index % 64);
  if (value)
    words_[index / 64] |= mask;
  else
    words_[index / 64] &= ~mask;
}

void BitSet::clearBit(uint32_t index) { setBit(index, false); }

void BitSet::flipBit(uint32_t index) {
  grow(uint64_t(index) + 1);
  words_[index / 64] ^= uint64_t(1) << (index % 64);
}

bool BitSet::testBit(uint32_t index) const {
  return index < size_ && (words_[index / 64] >> (index % 64)) & 1;
}

bool BitSet::isDisjoint(const BitSet &other) const {
  for (size_t w = 0; w < std::min(words_.size(), other.words_.size()); ++w)
    if (words_[w] & other.words_[w])
      return false;
  return true;
}

bool BitSet::isEmpty() const {
  return std::all_of(words_.begin(), words_.end(), [](uint64_t w) { return w == 0; });
}

uint32_t BitSet::count() const {
  uint32_t n = 0;
  for (uint64_t w : words_)
    n += uint32_t(std::popcount(w));
  return n;
}

const std::string &triStateText(uint8_t value) {
  static const std::string unknown = "unknown";
  if (value == 0) {
    static const std::string no = "no";
    return no;
  }
  if (value == 1) {
    static const std::string yes = "yes";
    return yes;
  }
  return unknown;
}

} // namespace tarvex
