/*
 * Keeps a set of numbers in a single word and moves to a heap bitmap once the members no longer
 * fit a single number, a pair or a range. Insertion and erasure choose the form, and the other
 * operations branch on it, with byte-wise shortcuts where both sides are bitmaps. Erasing from a
 * bitmap does not shrink it back, so a bitmap may hold few members or none, and comparisons have
 * to allow for that. Bit 0 of a bitmap may be set through setBit and is masked or skipped when
 * members are read.
 */
#include "core/MessageNumberSet.h"

#include "core/InternalError.h"

#include <cstring>

namespace tarvex {

MessageNumberSet::MessageNumberSet(const MessageNumberSet &other) : word_(other.word_) {
  // The word copied above is the other set's address in this case; without a bitmap of its own,
  // this set would free the same memory a second time.
  if (other.isBitmap()) {
    auto *copy = new uint8_t[kBitmapBytes];
    std::memcpy(copy, other.bitmap(), kBitmapBytes);
    word_ = reinterpret_cast<uint64_t>(copy);
  }
}

MessageNumberSet &MessageNumberSet::operator=(const MessageNumberSet &other) {
  if (this != &other) {
    // The copy is complete before the old contents are freed, so a failed allocation leaves this
    // set unchanged.
    MessageNumberSet copy(other);
    *this = std::move(copy);
  }
  return *this;
}

MessageNumberSet &MessageNumberSet::operator=(MessageNumberSet &&other) noexcept {
  if (this != &other) {
    freeBitmap();
    word_ = other.word_;
    // Ownership has moved, so the source must become empty or both destructors would free the
    // bitmap.
    other.word_ = kEmpty;
  }
  return *this;
}

MessageNumberSet::~MessageNumberSet() { freeBitmap(); }

void MessageNumberSet::freeBitmap() {
  if (isBitmap())
    delete[] bitmap();
  word_ = kEmpty;
}

// Both numbers must fit in 14 bits, which 9999 does. On a fresh word, a range 5 to 7 becomes 3 | 5
// << 4 | 7 << 18 = 0x1C0053.
void MessageNumberSet::setCompact(uint64_t tag, unsigned first, unsigned second) {
  // Bits 2-3 and 32-63 of a compact word are kept.
  uint64_t keep = word_ & ~uint64_t(0xFFFFFFF3);
  word_ = keep | tag | (uint64_t(first) << 4) | (uint64_t(second) << 18);
}

void MessageNumberSet::toBitmap() {
  TRVX_CHECK(!isBitmap());
  auto *bits = new uint8_t[kBitmapBytes]();
  auto set = [bits](unsigned n) { bits[n / 8] |= uint8_t(1u << (n % 8)); };
  forEach(set);
  // Replaced only after forEach has read the members out of the old word. The address serves as
  // its own tag, because the allocation's alignment leaves the two low bits 0.
  word_ = reinterpret_cast<uint64_t>(bits);
}

void MessageNumberSet::normalize() {
  TRVX_CHECK(!isBitmap());
  unsigned a = first(), b = second();
  // A zero means the set is empty or has one number, so there is no pair to join.
  if (a == 0 || b == 0)
    return;
  if (b == a + 1)
    setCompact(kTagRange, a, b);
  else if (a == b + 1)
    setCompact(kTagRange, b, a);
}

void MessageNumberSet::setBit(unsigned n) {
  TRVX_CHECK(isBitmap());
  TRVX_CHECK(n < kLimit);
  bitmap()[n / 8] |= uint8_t(1u << (n % 8));
}

bool MessageNumberSet::testBit(unsigned n) const {
  TRVX_CHECK(isBitmap());
  TRVX_CHECK(n < kLimit);
  return bitmap()[n / 8] & (1u << (n % 8));
}

// Starting empty, 5 then 6 gives the range 5-6, and 7 or 4 extends it; 9 instead forces a bitmap.
// After 5 then 7 the set is a pair, and adding 6 makes a bitmap even though the three numbers are
// contiguous.
void MessageNumberSet::insert(unsigned number) {
  TRVX_CHECK(number < kLimit);
  if (number == 0 || contains(number))
    return;
  switch (tag()) {
  case kTagSingle:
    if (first() == 0) {
      setCompact(kTagSingle, number, 0);
    } else {
      setCompact(kTagPair, first(), number);
      normalize();
    }
    return;
  case kTagPair:
    toBitmap();
    break;
  case kTagRange:
    if (number + 1 == first()) {
      setCompact(kTagRange, number, second());
      return;
    }
    if (number == second() + 1) {
      setCompact(kTagRange, first(), number);
      return;
    }
    toBitmap();
    break;
  default:
    break;
  }
  setBit(number);
}

bool MessageNumberSet::erase(unsigned number) {
  if (!contains(number))
    return false;
  unsigned a = first(), b = second();
  switch (tag()) {
  case kTagSingle:
    setCompact(kTagSingle, 0, 0);
    return true;
  case kTagPair:
    setCompact(kTagSingle, a == number ? b : a, 0);
    return true;
  case kTagRange:
    // Shrinking an end keeps the range tag, so 5-6 without 5 is the range 6-6, which this test
    // empties later. Removing 6 from 5-7 leaves the pair 5 and 7, while removing 6 from 5-8 needs
    // a bitmap.
    if (a == b)
      setCompact(kTagSingle, 0, 0);
    else if (number == a)
      setCompact(kTagRange, a + 1, b);
    else if (number == b)
      setCompact(kTagRange, a, b - 1);
    else if (b - a == 2)
      setCompact(kTagPair, a, b);
    else
      break; // a hole in a longer range needs the bitmap
    return true;
  default:
    break;
  }
  if (!isBitmap())
    toBitmap();
  bitmap()[number / 8] &= uint8_t(~(1u << (number % 8)));
  return true;
}

void MessageNumberSet::forEach(llvm::function_ref<void(unsigned)> fn) const {
  switch (tag()) {
  case kTagSingle:
    if (first() != 0)
      fn(first());
    return;
  case kTagPair:
    // A pair is stored in the order its numbers were inserted, so it is sorted here.
    fn(first() < second() ? first() : second());
    fn(first() < second() ? second() : first());
    return;
  case kTagRange:
    for (unsigned n = first(); n <= second(); ++n)
      fn(n);
    return;
  default:
    for (unsigned byte = 0; byte < kBitmapBytes; ++byte) {
      if (!bitmap()[byte])
        continue;
      for (unsigned bit = 0; bit < 8; ++bit)
        if (unsigned n = byte * 8 + bit; n != 0 && (bitmap()[byte] & (1u << bit)))
          fn(n);
    }
  }
}

// The source must be another set, since inserting could change its form while it is being read.
void MessageNumberSet::insertAll(const MessageNumberSet &source) {
  TRVX_CHECK(this != &source);
  if (source.tag() == kTagPair) {
    // Insertion order decides how a pair is stored: a source holding 7 then 3 leaves an empty
    // target holding 3 then 7.
    insert(source.second());
    insert(source.first());
    return;
  }
  if (!source.isBitmap()) {
    source.forEach([this](unsigned n) { insert(n); });
    return;
  }
  const uint8_t *from = source.bitmap();
  // A compact set takes the numbers one by one, in increasing order, for as long as it
  // stays compact; once a bitmap, it takes the rest (and again those it holds) a byte at
  // a time. Number 0 is never taken.
  for (unsigned byte = 0; byte < kBitmapBytes && !isBitmap(); ++byte) {
    if (!from[byte])
      continue;
    for (unsigned bit = 0; bit < 8 && !isBitmap(); ++bit)
      if (unsigned n = byte * 8 + bit; n != 0 && (from[byte] & (1u << bit)))
        insert(n);
  }
  if (!isBitmap())
    return;
  uint8_t *to = bitmap();
  to[0] |= uint8_t(from[0] & ~1u);
  for (unsigned byte = 1; byte < kBitmapBytes; ++byte)
    to[byte] |= from[byte];
}

// The result is a bitmap whatever the number of members. The 1250 bytes hold exactly the bits 0 to
// 9999, so flipping whole bytes sets nothing above the limit.
MessageNumberSet MessageNumberSet::complement() const {
  auto *bits = new uint8_t[kBitmapBytes];
  if (isBitmap()) {
    for (unsigned i = 0; i < kBitmapBytes; ++i)
      bits[i] = uint8_t(~bitmap()[i]);
  } else {
    std::memset(bits, 0xFF, kBitmapBytes);
    forEach([bits](unsigned n) { bits[n / 8] &= uint8_t(~(1u << (n % 8))); });
  }
  bits[0] &= uint8_t(~1u); // 0 is never a member
  MessageNumberSet result;
  result.word_ = reinterpret_cast<uint64_t>(bits);
  return result;
}

void MessageNumberSet::eraseAll(const MessageNumberSet &other) {
  // Without this case, a compact set would be changed by erase while forEach is still walking it.
  if (this == &other) {
    clear();
    return;
  }
  if (isBitmap() && other.isBitmap()) {
    for (unsigned i = 0; i < kBitmapBytes; ++i)
      bitmap()[i] &= uint8_t(~other.bitmap()[i]);
    return;
  }
  other.forEach([this](unsigned n) { erase(n); });
}

bool MessageNumberSet::isSubsetOf(const MessageNumberSet &other) const {
  if (isBitmap() && other.isBitmap()) {
    for (unsigned i = 0; i < kBitmapBytes; ++i)
      if (bitmap()[i] & uint8_t(~other.bitmap()[i]) & (i == 0 ? 0xFE : 0xFF))
        return false;
    return true;
  }
  switch (tag()) {
  case kTagSingle:
    return first() == 0 || other.contains(first());
  case kTagPair:
    return other.contains(first()) && other.contains(second());
  default:
    break;
  }
  // Reached by a range, or by a bitmap tested against a compact set. The walk goes on after a
  // miss, but the answer stays false.
  bool all = true;
  forEach([&](unsigned n) { all = all && other.contains(n); });
  return all;
}

void MessageNumberSet::clear() { freeBitmap(); }

bool MessageNumberSet::empty() const {
  if (!isBitmap())
    return tag() == kTagSingle && first() == 0;
  // A bitmap whose members have all been erased is still a bitmap, so its bytes have to be looked
  // at.
  for (unsigned i = 0; i < kBitmapBytes; ++i)
    if (bitmap()[i] & (i == 0 ? 0xFE : 0xFF))
      return false;
  return true;
}

std::string MessageNumberSet::toString() const {
  switch (tag()) {
  case kTagSingle:
    return first() == 0 ? std::string() : std::to_string(first());
  case kTagPair:
    return std::to_string(first()) + " " + std::to_string(second());
  case kTagRange:
    if (first() == second())
      return std::to_string(first());
    return std::to_string(first()) + "-" + std::to_string(second());
  default:
    break;
  }
  std::string text;
  unsigned runStart = 0, runEnd = 0;
  // Writes the run gathered so far; a runStart of 0 means there is none yet, which works because 0
  // is not a member. Members 3, 5, 6 and 7 give "3 5-7".
  auto flush = [&] {
    if (runStart == 0)
      return;
    if (!text.empty())
      text += ' ';
    text += std::to_string(runStart);
    if (runEnd != runStart)
      text += "-" + std::to_string(runEnd);
    if (runEnd == kLimit - 1)
      text += ' ';
  };
  forEach([&](unsigned n) {
    if (runStart != 0 && n == runEnd + 1) {
      runEnd = n;
      return;
    }
    flush();
    runStart = runEnd = n;
  });
  // A run is written when the next one begins, so the last is still pending here.
  flush();
  return text;
}

bool operator==(const MessageNumberSet &a, const MessageNumberSet &b) {
  if (a.isBitmap() && b.isBitmap())
    return std::memcmp(a.bitmap(), b.bitmap(), MessageNumberSet::kBitmapBytes) == 0;
  if (!a.isBitmap() && !b.isBitmap()) {
    if (a.tag() != b.tag())
      return false;
    if (a.tag() == MessageNumberSet::kTagSingle)
      return a.first() == b.first();
    return a.first() == b.first() && a.second() == b.second();
  }
  // One side is a bitmap and the other compact, yet they can hold the same numbers: inserting 1, 3
  // and 5 and erasing 5 leaves a bitmap equal to the pair 1 and 3.
  for (unsigned n = 1; n < MessageNumberSet::kLimit; ++n)
    if (a.contains(n) != b.contains(n))
      return false;
  return true;
}

} // namespace tarvex
