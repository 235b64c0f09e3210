// A set of message numbers 1..9999 in one tagged 64-bit word. Most sets hold no number,
// one, two or one contiguous range; only the others own a bitmap of 10,000 bits.
//
// The word, low bits first: bits 0-1 the tag (1: none or one number, 2: two numbers,
// 3: a range, 0: the address of the owned bitmap); bits 2-3 are left as they are; bits
// 4-17 the first number (0 with tag 1: the empty set); bits 18-31 the second number or
// the upper end of the range. Number 0 is never a member.
#pragma once

#include "llvm/ADT/STLFunctionalExtras.h"

#include <cstdint>
#include <string>

namespace tarvex {

class MessageNumberSet {
public:
  static constexpr unsigned kLimit = 10000; ///< numbers are below this
  static constexpr unsigned kBitmapBytes = kLimit / 8;

  MessageNumberSet() = default;
  MessageNumberSet(const MessageNumberSet &other);
  MessageNumberSet(MessageNumberSet &&other) noexcept : word_(other.word_) { other.word_ = kEmpty; }
  MessageNumberSet &operator=(const MessageNumberSet &other);
  MessageNumberSet &operator=(MessageNumberSet &&other) noexcept;
  ~MessageNumberSet();

  /// Adds a number; a number above 9999 is an internal error, 0 is never a member.
  void insert(unsigned number);
  /// Defined here so that the issue decision, which asks it several times a message, has
  /// it inlined.
  bool contains(unsigned number) const {
    if (number == 0 || number >= kLimit)
      return false;
    switch (tag()) {
    case kTagSingle:
      return first() == number;
    case kTagPair:
      return first() == number || second() == number;
    case kTagRange:
      return number >= first() && number <= second();
    default:
      return bitmap()[number / 8] & (1u << (number % 8));
    }
  }
  /// Removes a number, answering whether it was there.
  bool erase(unsigned number);
  /// Inserts every number of `source`: a single number; two numbers second first; a
  /// range from its lower end up; a bitmap in increasing order.
  void insertAll(const MessageNumberSet &source);
  /// Removes every number of `other`.
  void eraseAll(const MessageNumberSet &other);
  /// Whether every member is also one of `other`: what erasing `other` from a copy and
  /// asking whether it is empty answers, without the copy.
  bool isSubsetOf(const MessageNumberSet &other) const;
  /// The numbers 1..9999 that are not members, as a bitmap.
  MessageNumberSet complement() const;
  void clear();
  bool empty() const;
  /// The numbers as option text: "a b" for two numbers, "a-b" for a range, the runs of a
  /// bitmap separated by blanks (a run ending with 9999 is followed by one more blank).
  std::string toString() const;
  /// Calls `fn` for every member in increasing order.
  void forEach(llvm::function_ref<void(unsigned)> fn) const;

  /// Turns a two-number set of adjacent numbers into a range; no-op otherwise.
  /// Internal error on a bitmap.
  void normalize();
  /// Bit access of the bitmap form; internal error on other forms or n >= 10000.
  void setBit(unsigned n);
  bool testBit(unsigned n) const;

  friend bool operator==(const MessageNumberSet &a, const MessageNumberSet &b);
  friend bool operator!=(const MessageNumberSet &a, const MessageNumberSet &b) { return !(a == b); }

  /// The raw word (for tests and dumps).
  uint64_t word() const { return word_; }
  bool isBitmap() const { return tag() == kTagBitmap; }

private:
  static constexpr uint64_t kTagBitmap = 0, kTagSingle = 1, kTagPair = 2, kTagRange = 3;
  static constexpr uint64_t kEmpty = 1;
  static constexpr uint64_t kNumberMask = 0x3FFF;

  uint64_t tag() const { return word_ & 3; }
  unsigned first() const { return unsigned((word_ >> 4) & kNumberMask); }
  unsigned second() const { return unsigned((word_ >> 18) & kNumberMask); }
  void setCompact(uint64_t tag, unsigned first, unsigned second);
  uint8_t *bitmap() const { return reinterpret_cast<uint8_t *>(word_); }
  /// Replaces a compact set by a bitmap holding the same numbers.
  void toBitmap();
  void freeBitmap();

  uint64_t word_ = kEmpty;
};

} // namespace tarvex
