/*
 * Tests a set of message numbers from 1 to 9999 that takes one of four forms: a single number, a
 * pair, a contiguous range or a bitmap. The low two bits of word() tell the form, and inserting or
 * erasing may change it. The tests check the form as well as the members, because pair order
 * matters to equality and the bit functions accept only a bitmap.
 */
#include "core/MessageNumberSet.h"

#include <gtest/gtest.h>

#include <vector>

using namespace tarvex;

namespace {

// Inserts in the order given, which matters: {5, 7} and {7, 5} become pairs that do not compare
// equal.
MessageNumberSet setOf(std::initializer_list<unsigned> numbers) {
  MessageNumberSet set;
  for (unsigned n : numbers)
    set.insert(n);
  return set;
}

std::vector<unsigned> members(const MessageNumberSet &set) {
  std::vector<unsigned> out;
  set.forEach([&](unsigned n) { out.push_back(n); });
  return out;
}

TEST(MessageNumberSetTest, FormsFollowTheInsertedNumbers) {
  struct Case {
    std::vector<unsigned> inserted;
    uint64_t tag; // 0 bitmap, 1 single, 2 pair, 3 range
    // Expected print. Runs are joined by a dash, and a bitmap whose last run reaches 9999 prints a
    // space after it.
    const char *text;
  } cases[] = {
      {{}, 1, ""},
      {{42}, 1, "42"},
      {{5, 7}, 2, "5 7"},
      {{5, 6}, 3, "5-6"},
      {{6, 5}, 3, "5-6"},
      {{5, 6, 7, 4}, 3, "4-7"},
      {{5, 6, 9}, 0, "5-6 9"},
      {{5, 7, 9}, 0, "5 7 9"},
      {{1, 2, 3, 7, 9}, 0, "1-3 7 9"},
      {{9998, 9999, 1}, 0, "1 9998-9999 "},
      {{5, 5, 5}, 1, "5"},
      {{0}, 1, ""},
  };
  for (const Case &c : cases) {
    MessageNumberSet set;
    for (unsigned n : c.inserted)
      set.insert(n);
    SCOPED_TRACE(c.text);
    EXPECT_EQ(set.word() & 3, c.tag);
    EXPECT_EQ(set.toString(), c.text);
    // Inserting 0 is accepted but has no effect, so it is the one inserted number that must not be
    // found.
    for (unsigned n : c.inserted)
      EXPECT_EQ(set.contains(n), n != 0);
    EXPECT_FALSE(set.contains(0));
    // Asking for a number past the range just gives false, whereas inserting it is an internal
    // error, as the death test shows.
    EXPECT_FALSE(set.contains(10000));
  }
}

TEST(MessageNumberSetTest, EraseKeepsTheRest) {
  // Erasing at either end shortens the range, and erasing a number that is already gone returns
  // false.
  MessageNumberSet range = setOf({10, 11, 12, 13, 14});
  EXPECT_TRUE(range.erase(10));
  EXPECT_TRUE(range.erase(14));
  EXPECT_FALSE(range.erase(14));
  EXPECT_EQ(range.toString(), "11-13");
  EXPECT_TRUE(range.erase(12)); // middle of a three-number range: two numbers remain
  EXPECT_EQ(range.toString(), "11 13");
  EXPECT_TRUE(range.erase(11));
  EXPECT_EQ(range.toString(), "13");
  EXPECT_TRUE(range.erase(13));
  EXPECT_TRUE(range.empty());

  MessageNumberSet longRange = setOf({1, 2, 3, 4, 5, 6});
  // Leaves 1-2 and 4-6, which neither a pair nor one range can hold.
  EXPECT_TRUE(longRange.erase(3));
  EXPECT_EQ(members(longRange), (std::vector<unsigned>{1, 2, 4, 5, 6}));

  MessageNumberSet set = setOf({1, 2, 3, 7, 9, 500});
  // 11 is not in the set and is passed over.
  set.eraseAll(setOf({2, 9, 11}));
  EXPECT_EQ(set.toString(), "1 3 7 500");
  set.eraseAll(setOf({1, 3, 7, 500}));
  EXPECT_TRUE(set.empty());
  set.clear();
  // Cleared means the single form without a number, tag 1, as for a newly made set.
  EXPECT_EQ(set.word(), 1u);
}

TEST(MessageNumberSetTest, SubsetAnswersAsErasingACopyWould) {
  // The complement of the empty set holds every number from 1 to 9999.
  MessageNumberSet all = setOf({}).complement();
  struct Case {
    MessageNumberSet set, other;
    bool subset;
  } cases[] = {
      {setOf({}), setOf({}), true},
      {setOf({}), setOf({1, 3, 5}), true},
      {setOf({979}), setOf({979}), true},
      {setOf({979}), setOf({978}), false},
      {setOf({979}), all, true},
      {setOf({979}), setOf({1, 3, 979}), true},
      {setOf({979}), setOf({1, 3, 980}), false},
      {setOf({7, 9}), setOf({7, 8, 9}), true},
      {setOf({7, 9}), setOf({7, 8}), false},
      {setOf({9158, 9159}), setOf({9157, 9158, 9159, 9160}), true},
      {setOf({10, 11, 12}), setOf({9, 10, 11}), false},
      {setOf({10, 11, 12}), setOf({1, 10, 11, 12, 50}), true},
      {setOf({1, 3, 5}), setOf({1, 3, 5}), true},
      {setOf({1, 3, 5}), setOf({1, 2, 3, 4, 5}), true},
      {setOf({1, 3, 5}), setOf({1, 5, 9999}), false},
      {setOf({1, 3, 5}), setOf({1, 3}), false},
      {setOf({1, 3, 5, 9999}), all, true},
      {all, setOf({1, 3, 5}), false},
  };
  for (const Case &c : cases) {
    // The slow way serves as the reference: take other out of a copy, and the set was a subset
    // exactly when nothing is left.
    MessageNumberSet open = c.set;
    open.eraseAll(c.other);
    EXPECT_EQ(c.set.isSubsetOf(c.other), c.subset) << c.set.toString() << " in " << c.other.toString();
    EXPECT_EQ(open.empty(), c.subset) << c.set.toString() << " in " << c.other.toString();
  }
  // Bit 0 of a bitmap is no member, on either side.
  MessageNumberSet withZero = setOf({1, 3, 5});
  // insert() ignores 0, so only direct bit access can set this bit. The superset below lacks it,
  // and the answer must still be true.
  withZero.setBit(0);
  EXPECT_TRUE(withZero.isSubsetOf(setOf({1, 3, 5, 8})));
  EXPECT_TRUE(setOf({2, 4, 6}).isSubsetOf(setOf({2, 4, 6})));
}

TEST(MessageNumberSetTest, UnionInsertsInTheDocumentedOrder) {
  MessageNumberSet target;
  target.insertAll(MessageNumberSet());
  EXPECT_TRUE(target.empty());
  MessageNumberSet range = setOf({100, 101, 102, 103, 104, 105});
  target.insertAll(range);
  EXPECT_EQ(target.toString(), "100-105");
  EXPECT_EQ(target, range);
  // The second number of a pair goes in first: {7, 5} into {6} gives the range 5-7
  // only through 5, 6 -> range, then 7 extends it.
  MessageNumberSet single = setOf({6});
  MessageNumberSet pair;
  pair.insert(7);
  pair.insert(5);
  single.insertAll(pair);
  EXPECT_EQ(single.toString(), "5-7");
  MessageNumberSet fromBitmap;
  fromBitmap.insertAll(setOf({3, 9, 4000}));
  EXPECT_EQ(members(fromBitmap), (std::vector<unsigned>{3, 9, 4000}));
}

TEST(MessageNumberSetTest, UnionWithABitmapIsTheUnionOfItsNumbersOneByOne) {
  // A bitmap goes in a byte at a time once the target is a bitmap; before, number by
  // number, so that a compact target changes form as inserting each would change it.
  MessageNumberSet withZero = setOf({2, 700, 701});
  withZero.setBit(0);
  MessageNumberSet sourceWithZero = setOf({3, 9, 4000});
  sourceWithZero.setBit(0);
  const MessageNumberSet sources[] = {setOf({3, 9, 4000}), setOf({1, 2, 3, 7, 9998, 9999}), sourceWithZero,
                                      setOf({}).complement(), setOf({5, 6, 7}).complement()};
  const MessageNumberSet targets[] = {setOf({}),       setOf({4}),      setOf({5, 7}),   setOf({1, 2}),
                                      setOf({8, 9, 10}), setOf({3, 9, 4000, 12}), withZero};
  for (const MessageNumberSet &source : sources) {
    ASSERT_TRUE(source.isBitmap());
    for (const MessageNumberSet &target : targets) {
      SCOPED_TRACE(source.toString() + " into " + target.toString());
      MessageNumberSet expected = target;
      // Builds the reference by single inserts. The result of insertAll must match it in form and
      // print as well as in members.
      source.forEach([&](unsigned n) { expected.insert(n); });
      MessageNumberSet got = target;
      got.insertAll(source);
      EXPECT_EQ(got, expected);
      EXPECT_EQ(got.isBitmap(), expected.isBitmap());
      EXPECT_EQ(got.toString(), expected.toString());
      if (got.isBitmap()) {
        // Bit 0 of the source is not carried over, while one already set in the target survives.
        EXPECT_EQ(got.testBit(0), target.isBitmap() && target.testBit(0));
      }
    }
  }
}

TEST(MessageNumberSetTest, EqualityAcrossForms) {
  MessageNumberSet bitmap = setOf({5, 6, 9});
  // Erasing does not turn the bitmap back into a compact form, so {5, 6} exists here as a bitmap
  // and must still equal the range 5-6.
  bitmap.erase(9);
  ASSERT_TRUE(bitmap.isBitmap());
  EXPECT_EQ(bitmap, setOf({5, 6}));
  EXPECT_NE(bitmap, setOf({5, 7}));
  EXPECT_NE(setOf({5, 7}), setOf({5, 6}));
  EXPECT_EQ(setOf({5, 7}), setOf({5, 7}));
  EXPECT_NE(setOf({5, 7}), setOf({7, 5})); // same numbers, pair order differs
  MessageNumberSet copy = bitmap;
  EXPECT_EQ(copy, bitmap);
  copy.insert(8);
  EXPECT_FALSE(bitmap.contains(8)); // the copy owns its own bitmap
  MessageNumberSet moved = std::move(copy);
  EXPECT_TRUE(moved.contains(8));
  // A moved-from set is left empty and usable; its bitmap now belongs to the new set.
  EXPECT_TRUE(copy.empty());
}

TEST(MessageNumberSetTest, ComplementHoldsEveryOtherNumber) {
  // A bitmap that holds just 5 and 6, to try the complement on a set that could also be a range.
  MessageNumberSet erased = setOf({5, 6, 9});
  erased.erase(9);
  const MessageNumberSet cases[] = {setOf({}), setOf({42}), setOf({5, 7}), setOf({4, 5, 6, 7}),
                                    setOf({1, 2, 3, 7, 9998, 9999}), erased};
  for (const MessageNumberSet &set : cases) {
    SCOPED_TRACE(set.toString());
    const MessageNumberSet other = set.complement();
    EXPECT_TRUE(other.isBitmap());
    EXPECT_FALSE(other.contains(0));
    // Each number must be in exactly one of the two sets.
    for (unsigned n = 1; n < MessageNumberSet::kLimit; ++n)
      ASSERT_NE(other.contains(n), set.contains(n)) << n;
  }
  EXPECT_EQ(setOf({}).complement().toString(), "1-9999 ");
  EXPECT_EQ(setOf({1, 2, 3, 7, 9998, 9999}).complement().toString(), "4-6 8-9997");
}

TEST(MessageNumberSetTest, RangeOfOneNumberPrintsOnce) {
  MessageNumberSet set = setOf({5, 6});
  set.erase(6);
  // Prints the number alone, not as "5-5".
  EXPECT_EQ(set.toString(), "5");
}

TEST(MessageNumberSetTest, BitAccess) {
  MessageNumberSet set = setOf({1, 3, 5});
  ASSERT_TRUE(set.isBitmap());
  // Allowed because 1, 3 and 5 form neither a pair nor a range, so the set is already a bitmap.
  set.setBit(9999);
  EXPECT_TRUE(set.testBit(9999));
  EXPECT_TRUE(set.contains(9999));
  MessageNumberSet single = setOf({4});
  // Leaves a single number as it is; on a bitmap the same call is an internal error.
  single.normalize();
  EXPECT_EQ(single.toString(), "4");
}

// The internal-error report goes to standard output; the death itself is the check.
TEST(MessageNumberSetDeathTest, MisuseIsAnInternalError) {
  MessageNumberSet bitmap = setOf({1, 3, 5});
  // Each death check runs its statement in a child process, so the set here stays unchanged for
  // the next one.
  EXPECT_DEATH(bitmap.setBit(10000), "");
  EXPECT_DEATH(bitmap.normalize(), "");
  MessageNumberSet compact = setOf({1});
  EXPECT_DEATH(compact.setBit(2), "");
  EXPECT_DEATH((void)compact.testBit(2), "");
  EXPECT_DEATH(compact.insert(10000), "");
}

} // namespace
