// Tables of interval operations: the rules' worked examples, edge widths and failures.
#include "TestIntervals.h"
#include "vt/ComparisonRanges.h"
#include "vt/Int128Interval.h"
#include "vt/IntervalConversions.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <vector>

using namespace tarvex;
using namespace tarvex::test;
using llvm::APSInt;
using llvm::APInt;

namespace {

// Checks intervals against fixed tables first and against slower general forms afterwards. Each
// table row pairs operands with the result the rules call for, covering arithmetic, comparisons,
// printing, conversions and merging. The later tests draw random bounds, weighted towards the type
// limits, and require the 128-bit and machine-word forms to agree with the OnAnyWidth functions. A
// BinaryCase holds its computation as a callable, so the operation runs inside its own named test
// and not while the table is built. The tests share one piece of process-wide state, the limit
// format query, which the test that sets it also resets.
struct BinaryCase {
  const char *name;
  std::function<APSIntInterval()> compute;
  APSIntInterval expected;
};

class IntervalArithmetic : public ::testing::TestWithParam<BinaryCase> {};

// Type and text are both printed on failure, because intervals of different width or signedness
// can have the same text.
TEST_P(IntervalArithmetic, Result) {
  const BinaryCase &c = GetParam();
  APSIntInterval got = c.compute();
  EXPECT_EQ(got, c.expected) << got.toString() << " (" << got.getBitWidth()
                             << (got.isUnsigned() ? "u" : "s") << ") want "
                             << c.expected.toString();
}

// The constructor taking a width and a signedness builds the full range of that type, the answer
// expected wherever the result cannot be narrowed.
APSIntInterval whole(unsigned w, bool u) { return APSIntInterval(w, u); }
// Increment works in place, so the argument is taken by value and handed back; that lets a table
// row use it as an expression.
APSIntInterval inc(APSIntInterval i) { i.increment(); return i; }
APSIntInterval dec(APSIntInterval i) { i.decrement(); return i; }

// The last argument turns a row's name into its test name, so names must be unique and made of
// letters, digits and underscores. Two rows show why the ends alone are not enough. In
// or_range_single_not_at_ends, 5:8 or 2 gives 7, 6, 7 and 10, so the low end 6 comes from an inner
// value. In s32_rem_across_periods, 9:11 by 10 gives 9, 0 and 1, so the range crosses a period and
// the answer is 0:9.
INSTANTIATE_TEST_SUITE_P(
    Cases, IntervalArithmetic,
    ::testing::Values(
        // Sums and differences: exact while the ends wrap alike, the whole range otherwise.
        BinaryCase{"s8_add_wraps_apart", [] { return sRange(126, 127, 8).add(sOne(1, 8)); }, whole(8, false)},
        BinaryCase{"s8_add_corner_wraps", [] { return sRange(0, 127, 8).add(sRange(0, 127, 8)); }, whole(8, false)},
        BinaryCase{"s8_add_uniform_wrap", [] { return sOne(100, 8).add(sOne(100, 8)); }, sOne(-56, 8)},
        BinaryCase{"u8_add_uniform_wrap", [] { return uRange(250, 255, 8).add(uOne(10, 8)); }, uRange(4, 9, 8)},
        BinaryCase{"s32_add", [] { return sRange(-5, 3).add(sRange(10, 20)); }, sRange(5, 23)},
        BinaryCase{"u8_sub_wraps_apart", [] { return uRange(0, 5, 8).subtract(uOne(1, 8)); }, whole(8, true)},
        BinaryCase{"u8_sub_uniform_wrap", [] { return uRange(0, 5, 8).subtract(uOne(10, 8)); }, uRange(246, 251, 8)},
        BinaryCase{"s64_sub_overflow", [] { return sOne(INT64_MIN, 64).subtract(sRange(0, 1, 64)); }, whole(64, false)},
        BinaryCase{"u64_add_carry", [] { return uOne(UINT64_MAX, 64).add(uOne(2, 64)); }, uOne(1, 64)},
        BinaryCase{"plus_assign", [] { APSIntInterval a = sRange(1, 2); a += sRange(10, 10); return a; }, sRange(11, 12)},
        BinaryCase{"minus_assign", [] { APSIntInterval a = sRange(1, 2); a -= sRange(10, 10); return a; }, sRange(-9, -8)},
        // Products: signed ones saturate at the limits, unsigned ones wrap.
        BinaryCase{"s8_mul_saturates_up", [] { return sOne(100, 8).multiply(sOne(2, 8)); }, sOne(127, 8)},
        BinaryCase{"s8_mul_saturates_down", [] { return sOne(-100, 8).multiply(sOne(2, 8)); }, sOne(-128, 8)},
        BinaryCase{"u8_mul_uniform_wrap", [] { return uOne(16, 8).multiply(uOne(16, 8)); }, uOne(0, 8)},
        BinaryCase{"u8_mul_wraps_apart", [] { return uRange(15, 16, 8).multiply(uRange(16, 17, 8)); }, whole(8, true)},
        BinaryCase{"s32_mul_signs", [] { return sRange(-3, 4).multiply(sRange(-5, 2)); }, sRange(-20, 15)},
        BinaryCase{"s64_mul_saturates", [] { return sOne(INT64_MAX, 64).multiply(sRange(1, 2, 64)); }, sOne(INT64_MAX, 64)},
        BinaryCase{"u64_mul", [] { return uRange(1ull << 31, 1ull << 32, 64).multiply(uOne(1ull << 31, 64)); }, uRange(1ull << 62, 1ull << 63, 64)},
        BinaryCase{"u128_mul_wrap_apart", [] { return range("0", "18446744073709551616", 128, true).multiply(range("18446744073709551616", "18446744073709551616", 128, true)); }, whole(128, true)},
        BinaryCase{"u128_mul_uniform_wrap", [] { return range("18446744073709551616", "18446744073709551616", 128, true).multiply(range("18446744073709551616", "18446744073709551616", 128, true)); }, range("0", "0", 128, true)},
        BinaryCase{"u128_mul_exact", [] { return range("3", "5", 128, true).multiply(range("18446744073709551616", "18446744073709551616", 128, true)); }, range("55340232221128654848", "92233720368547758080", 128, true)},
        // Quotients and remainders.
        BinaryCase{"div_by_zero_range", [] { return sRange(7, 9).divide(sRange(0, 3)); }, whole(32, false)},
        BinaryCase{"s32_div", [] { return sRange(-8, 8).divide(sOne(2)); }, sRange(-4, 4)},
        BinaryCase{"s32_min_div_minus1", [] { return sOne(INT32_MIN).divide(sOne(-1)); }, sOne(INT32_MIN)},
        BinaryCase{"s8_div_wraps_apart", [] { return sRange(-128, -100, 8).divide(sOne(-1, 8)); }, whole(8, false)},
        BinaryCase{"s32_div_negative_divisor", [] { return sRange(-9, 9).divide(sRange(-3, -1)); }, sRange(-9, 9)},
        BinaryCase{"rem_singles", [] { return sOne(7).remainder(sOne(2)); }, sOne(1)},
        BinaryCase{"rem_min_by_minus1", [] { return sOne(INT32_MIN).remainder(sOne(-1)); }, sOne(0)},
        // A dividend of one sign: the remainder keeps it and stays below the divisor's
        // magnitude, exact within one period of a single divisor; of both signs, the
        // general rule.
        BinaryCase{"s32_rem_range", [] { return sRange(0, 9).remainder(sOne(2)); }, sRange(0, 1)},
        BinaryCase{"u32_rem_range", [] { return uRange(0, 9).remainder(uOne(2)); }, uRange(0, 1)},
        BinaryCase{"u32_rem_unknown", [] { return whole(32, true).remainder(uOne(8)); }, uRange(0, 7)},
        BinaryCase{"s32_rem_one_period", [] { return sRange(5, 7).remainder(sOne(10)); }, sRange(5, 7)},
        BinaryCase{"s32_rem_across_periods", [] { return sRange(9, 11).remainder(sOne(10)); }, sRange(0, 9)},
        BinaryCase{"s32_rem_loop_index", [] { return sRange(1, 4).remainder(sOne(4)); }, sRange(0, 3)},
        BinaryCase{"s32_rem_small_dividend", [] { return sRange(0, 2).remainder(sRange(5, 9)); }, sRange(0, 2)},
        BinaryCase{"s32_rem_divisor_range", [] { return sRange(0, 100).remainder(sRange(3, 5)); }, sRange(0, 4)},
        BinaryCase{"s32_rem_negative_divisor", [] { return sRange(0, 9).remainder(sOne(-4)); }, sRange(0, 3)},
        BinaryCase{"s32_rem_min_divisor", [] { return sRange(0, 9).remainder(sOne(INT32_MIN)); }, sRange(0, 9)},
        BinaryCase{"s32_rem_negative_dividend", [] { return sRange(-9, -1).remainder(sOne(4)); }, sRange(-3, 0)},
        BinaryCase{"s32_rem_negative_one_period", [] { return sRange(-7, -5).remainder(sOne(-10)); }, sRange(-7, -5)},
        BinaryCase{"s32_rem_both_signs", [] { return sRange(-5, 5).remainder(sOne(4)); }, sRange(-9, 9)},
        BinaryCase{"s32_rem_unknown", [] { return whole(32, false).remainder(sOne(8)); }, whole(32, false)},
        BinaryCase{"u32_rem_by_zero", [] { return uRange(0, 9).remainder(uRange(0, 2)); }, whole(32, true)},
        // Bitwise operators.
        BinaryCase{"and_range", [] { return sRange(3, 5).bitAnd(sOne(1)); }, whole(32, false)},
        BinaryCase{"and_singles", [] { return sOne(6).bitAnd(sOne(3)); }, sOne(2)},
        BinaryCase{"xor_singles", [] { return sOne(6).bitXor(sOne(3)); }, sOne(5)},
        BinaryCase{"or_singles", [] { return sOne(4).bitOr(sOne(1)); }, sOne(5)},
        BinaryCase{"or_range_single", [] { return sRange(0, 2).bitOr(sOne(1)); }, sRange(1, 3)},
        BinaryCase{"or_range_single_not_at_ends", [] { return sRange(5, 8).bitOr(sOne(2)); }, sRange(6, 10)},
        BinaryCase{"or_signed_range_across_zero", [] { return sRange(-3, 2, 8).bitOr(sOne(4, 8)); }, sRange(-3, 6, 8)},
        BinaryCase{"or_single_range", [] { return sOne(1).bitOr(sRange(0, 2)); }, whole(32, false)},
        // Shifts.
        BinaryCase{"shl_to_sign", [] { return sOne(1).shiftLeft(sOne(31)); }, sOne(INT32_MIN)},
        BinaryCase{"shl_by_width", [] { return sOne(1).shiftLeft(sOne(32)); }, whole(32, false)},
        BinaryCase{"shl_by_negative", [] { return sOne(1).shiftLeft(sOne(-1)); }, whole(32, false)},
        BinaryCase{"shl_amount_other_type", [] { return uOne(3, 64).shiftLeft(sOne(4, 8)); }, uOne(48, 64)},
        BinaryCase{"ashr", [] { return sOne(-8).shiftRight(sOne(1)); }, sOne(-4)},
        BinaryCase{"lshr", [] { return uOne(4294967288u).shiftRight(uOne(1)); }, uOne(2147483644u)},
        BinaryCase{"shift_range", [] { return sRange(1, 2).shiftRight(sOne(1)); }, whole(32, false)},
        // Unary operations.
        BinaryCase{"s8_increment_wraps_apart", [] { return inc(sRange(0, 127, 8)); }, whole(8, false)},
        BinaryCase{"s8_increment_uniform", [] { return inc(sOne(127, 8)); }, sOne(-128, 8)},
        BinaryCase{"u8_decrement_wraps_apart", [] { return dec(uRange(0, 5, 8)); }, whole(8, true)},
        BinaryCase{"u8_decrement", [] { return dec(uRange(1, 5, 8)); }, uRange(0, 4, 8)},
        BinaryCase{"negate", [] { return sRange(-5, 3).negate(); }, sRange(-3, 5)},
        BinaryCase{"s8_negate_min_in_range", [] { return sRange(-128, 5, 8).negate(); }, whole(8, false)},
        BinaryCase{"s8_negate_min_alone", [] { return sOne(-128, 8).negate(); }, sOne(-128, 8)},
        BinaryCase{"u8_negate_with_zero", [] { return uRange(0, 5, 8).negate(); }, whole(8, true)},
        BinaryCase{"u8_negate_without_zero", [] { return uRange(1, 5, 8).negate(); }, uRange(251, 255, 8)},
        BinaryCase{"complement", [] { return sRange(-1, 2).complement(); }, sRange(-3, 0)},
        BinaryCase{"not_nonzero", [] { return sRange(1, 5).logicalNot(); }, sOne(0)},
        BinaryCase{"not_zero", [] { return sOne(0).logicalNot(); }, sOne(1)},
        BinaryCase{"not_maybe", [] { return sRange(-1, 1).logicalNot(); }, sRange(0, 1)}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(IntervalComparisons, Table) {
  // There is no column for notEqual: it is derived from equal at the end of the loop.
  struct Case {
    APSIntInterval a, b;
    TriState less, greater, lessEqual, greaterEqual, equal;
  };
  using T = TriState;
  // Equal bounds do not mean equal values: 1:5 against itself is Possibly throughout, since each
  // side may hold a different value, while 5 against 5 is decided. Touching ranges decide only
  // some operators: 1:3 against 3:4 is surely lessEqual, because 3 <= 3, but less is Possibly.
  const Case cases[] = {
      {sOne(5), sOne(5), T::No, T::No, T::Yes, T::Yes, T::Yes},
      {sRange(1, 5), sRange(1, 5), T::Possibly, T::Possibly, T::Possibly, T::Possibly, T::Possibly},
      {sRange(1, 2), sRange(3, 4), T::Yes, T::No, T::Yes, T::No, T::No},
      {sRange(1, 3), sRange(3, 4), T::Possibly, T::No, T::Yes, T::Possibly, T::Possibly},
      {uRange(0, 255, 8), uOne(0, 8), T::No, T::Possibly, T::Possibly, T::Yes, T::Possibly},
      {sOne(-1, 8), sOne(0, 8), T::Yes, T::No, T::Yes, T::No, T::No},
  };
  for (const Case &c : cases) {
    // Names the row in each failure below, as the expectations themselves show only the two
    // TriState values.
    SCOPED_TRACE(c.a.toString() + " vs " + c.b.toString());
    EXPECT_EQ(c.a.less(c.b), c.less);
    EXPECT_EQ(c.a.greater(c.b), c.greater);
    EXPECT_EQ(c.a.lessEqual(c.b), c.lessEqual);
    EXPECT_EQ(c.a.greaterEqual(c.b), c.greaterEqual);
    EXPECT_EQ(c.a.equal(c.b), c.equal);
    // Inverting swaps Yes and No and leaves Possibly, so an undecided equal needs an undecided
    // notEqual.
    EXPECT_EQ(c.a.notEqual(c.b), invert(c.equal));
  }
}

TEST(IntervalQueries, SignsAndHelpers) {
  // An unsigned interval has no negative values, so its sign queries are decided whatever its
  // bounds.
  EXPECT_EQ(uRange(0, 5, 8).isNegative(), TriState::No);
  EXPECT_EQ(uRange(0, 5, 8).isNonNegative(), TriState::Yes);
  // Zero is not positive, so an interval that ends at 0 gives a definite No.
  EXPECT_EQ(sRange(-2, 0).isPositive(), TriState::No);
  EXPECT_EQ(sRange(-2, 3).isZero(), TriState::Possibly);
  EXPECT_EQ(sRange(-2, -1).isZero(), TriState::No);
  EXPECT_EQ(APSIntInterval(16, true), uRange(0, 65535, 16));
  EXPECT_EQ(APSIntInterval(8, false), sRange(-128, 127, 8));
  // An interval can be built from one bound, which then serves as both its ends.
  EXPECT_EQ(APSIntInterval(makeOne(8, true)), uOne(1, 8));
  EXPECT_TRUE(makeZero(16, false).isSigned());
  EXPECT_TRUE(sameUncertainInterval(sRange(1, 2), sRange(1, 2)));
  // Two equal single values give false: the query asks for the same interval with more than one
  // value in it. The next line shows that the signedness has to match as well.
  EXPECT_FALSE(sameUncertainInterval(sOne(1), sOne(1)));
  EXPECT_FALSE(sameUncertainInterval(sRange(1, 2), uRange(1, 2)));
}

TEST(IntervalQueries, WholeRangeOfEachWidthAndSignedness) {
  // The rows pair full ranges with ones that miss a limit by a single step, on one word and on
  // two. At one bit the signed range is -1:0, not 0:1.
  struct Case {
    APSIntInterval interval;
    bool whole;
  } cases[] = {
      {uRange(0, 1, 1), true},
      {sRange(-1, 0, 1), true},
      {uRange(0, 255, 8), true},
      {sRange(-128, 127, 8), true},
      {uRange(0, 254, 8), false},
      {uRange(1, 255, 8), false},
      {sRange(-127, 127, 8), false},
      {sRange(-128, 126, 8), false},
      {sRange(-1, 127, 8), false},
      {sRange(0, 127, 8), false},
      // Not reordered: the bounds swapped are no whole range.
      {uRange(255, 0, 8), false},
      {sRange(127, -128, 8), false},
      {uRange(0, 4294967295u, 32), true},
      {sRange(INT64_MIN, INT64_MAX, 64), true},
      {uRange(0, UINT64_MAX, 64), true},
      {sRange(INT64_MIN, INT64_MAX - 1, 64), false},
      {range("0", "340282366920938463463374607431768211455", 128, true), true},
      {range("-170141183460469231731687303715884105728", "170141183460469231731687303715884105727", 128, false), true},
      {range("0", "170141183460469231731687303715884105727", 128, false), false},
  };
  for (const Case &c : cases) {
    // The row's address minus the start of the array gives its index for the message.
    EXPECT_EQ(c.interval.isWholeRange(), c.whole) << "case " << (&c - cases);
    // Ties the query to its meaning: it must agree with a comparison against the full range built
    // for the same type, for the false rows too.
    EXPECT_EQ(c.interval.isWholeRange(), c.interval == APSIntInterval(c.interval.getBitWidth(), c.interval.isUnsigned()));
  }
}

TEST(IntervalQueries, WholeRangeBoundsAreTheTypeLimits) {
  // One-word limits are built from their bits; the wider ones are not: both give the limits.
  for (unsigned width : {1u, 2u, 7u, 8u, 16u, 31u, 32u, 33u, 63u, 64u, 65u, 127u, 128u, 130u})
    for (bool isUnsigned : {false, true}) {
      // The widths above include 63, 64 and 65, on both sides of one machine word, and 130, which
      // needs a third word.
      APSIntInterval whole(width, isUnsigned);
      APSInt lo = APSInt::getMinValue(width, isUnsigned), hi = APSInt::getMaxValue(width, isUnsigned);
      // Width and signedness are checked before the values, because APSInt comparison requires
      // both operands to have the same type.
      EXPECT_EQ(whole.min.getBitWidth(), width);
      EXPECT_EQ(whole.isUnsigned(), isUnsigned);
      EXPECT_EQ(whole.max.isUnsigned(), isUnsigned);
      EXPECT_TRUE(whole.min == lo && whole.max == hi) << width << (isUnsigned ? "u " : "s ") << whole.toString();
      EXPECT_TRUE(whole.isWholeRange());
    }
}

TEST(IntervalQueries, BoundsGivenByTheirBits) {
  // lo and hi are raw bit patterns, not values. At 8 signed bits 0xfe reads as -2, and at one
  // signed bit the pattern 1 reads as -1, so the row 1, 0 is the ordered interval -1:0.
  struct Case {
    unsigned width;
    bool isUnsigned;
    uint64_t lo, hi;
    const char *text;
  } cases[] = {
      {8, true, 3, 250, "3:250"},
      {8, false, 0xfe, 0x7f, "-2:127"},
      {1, false, 1, 0, "-1:0"},
      {64, false, uint64_t(INT64_MIN), uint64_t(INT64_MAX), "-9223372036854775808:9223372036854775807"},
      {64, true, 5, UINT64_MAX, "5:18446744073709551615"},
      {32, false, 0xffffffff, 0xffffffff, "-1"},
      // Not reordered, as the checked constructor does not reorder.
      {16, true, 9, 2, "9:2"},
  };
  for (const Case &c : cases) {
    APSIntInterval fromBits(c.width, c.isUnsigned, c.lo, c.hi);
    // The reference is built bound by bound through APInt from the same bits, so the two
    // constructors must agree on bounds in the wrong order as well.
    APSIntInterval checked(APSInt(APInt(c.width, c.lo), c.isUnsigned), APSInt(APInt(c.width, c.hi), c.isUnsigned));
    EXPECT_EQ(fromBits, checked) << c.text;
    // Plain text is expected here, which holds only while no limit format query that answers true
    // is installed. A single value prints once: -1, not -1:-1.
    EXPECT_EQ(fromBits.toString(), c.text);
  }
}

TEST(IntervalText, PlainAndRelativeToLimits) {
  struct Case {
    APSIntInterval interval;
    bool relative;
    const char *text;
  };
  // With relative set, a bound close to a limit is written as a distance from it, on either side:
  // 32765 is INT16_MAX - 2, and unsigned 32768 is INT16_MAX + 1. How far counts as close depends
  // on the limit: 70000 below INT64_MAX is still symbolic, 70000 below INT32_MAX is not, and
  // neither is 4294967296 below INT64_MAX.
  const Case cases[] = {
      {uRange(0, 255, 8), false, "0:255"},
      {sRange(-1, 1), false, "-1:1"},
      {sOne(7), false, "7"},
      {sRange(INT32_MIN, INT32_MAX), false, "-2147483648:2147483647"},
      {sRange(INT32_MIN, INT32_MAX), true, "(INT32_MIN):(INT32_MAX)"},
      {sOne(32765), true, "(INT16_MAX - 2)"},
      {sOne(65535), true, "(UINT16_MAX)"},
      {sOne(-32768), true, "(INT16_MIN)"},
      {sOne(-32766), true, "(INT16_MIN + 2)"},
      {sOne(-32770), true, "(INT16_MIN - 2)"},
      {sOne(16384), true, "16384"},
      {sOne(40000), true, "40000"},
      {sOne(7), true, "7"},
      {uOne(4294967295u), true, "(UINT32_MAX)"},
      {uOne(32768), true, "(INT16_MAX + 1)"},
      {uOne(UINT64_MAX, 64), true, "(UINT64_MAX)"},
      {sOne(INT64_MIN, 64), true, "(INT64_MIN)"},
      {sOne(INT64_MAX - 70000, 64), true, "(INT64_MAX - 70000)"},
      {sOne(INT64_MAX - 4294967296, 64), true, "9223372032559808511"},
      {sOne(INT32_MAX - 70000), true, "2147413647"},
      {sOne(INT64_MAX - 65535, 64), true, "(INT64_MAX - 65535)"},
      {sOne(8191, 14), true, "8191"},         // 14 bits never print symbolically
      {sOne(-8192, 14), true, "-8192"},
      {uOne(65534, 16), true, "(UINT16_MAX - 1)"}, // a 16-bit bound uses 15 and 16 only
      {range("170141183460469231731687303715884105727", "170141183460469231731687303715884105727", 128, false), true, "170141183460469231731687303715884105727"},
  };
  // The bounds are formatted directly with the row's own flag, so this table does not depend on
  // the process-wide query. The second bound is left out for a single value, as toString does.
  for (const Case &c : cases)
    EXPECT_EQ(boundToString(c.interval.min, c.relative) +
                  (c.interval.isSingleValue() ? "" : ":" + boundToString(c.interval.max, c.relative)),
              c.text);
}

TEST(IntervalText, FlagQueryIsConsulted) {
  // Static storage lets the lambda read the flag without a capture.
  static bool flagOn = false;
  // The query is consulted each time an interval is printed: flipping the flag afterwards changes
  // the next text without installing the query again.
  setLimitFormatQuery([] { return flagOn; });
  EXPECT_EQ(sOne(2147483647).toString(), "2147483647");
  flagOn = true;
  EXPECT_EQ(sOne(2147483647).toString(), "(INT32_MAX)");
  // Removes the query for the whole process. The flag is still true here, so without this later
  // tests that expect plain numbers would get symbolic limits.
  setLimitFormatQuery(nullptr);
  EXPECT_EQ(sOne(2147483647).toString(), "2147483647");
}

TEST(IntervalConversions, MatchWidths) {
  struct Case {
    APSInt a, b;
    unsigned width;
    bool isUnsigned;
  };
  // Operands of mixed signedness become signed with room for both: -1 in s32 and 4294967295 in u32
  // need 33 bits, and a full u64 needs 65. Two unsigned operands stay unsigned at the larger
  // width, so u8 with u16 gives u16.
  const Case cases[] = {
      {bound("-1", 32, false), bound("4294967295", 32, true), 33, false},
      {bound("200", 8, true), bound("3", 16, true), 16, true},
      {bound("-5", 64, false), bound("18446744073709551615", 64, true), 65, false},
      {bound("-5", 64, false), bound("7", 64, false), 64, false},
      {bound("-5", 8, false), bound("300", 32, true), 33, false},
  };
  for (const Case &c : cases) {
    // matchWidths rewrites both arguments, so it gets copies and the row keeps the originals to
    // compare with.
    APSInt a = c.a, b = c.b;
    matchWidths(a, b);
    for (auto [got, orig] : {std::pair{&a, &c.a}, std::pair{&b, &c.b}}) {
      EXPECT_EQ(got->getBitWidth(), c.width);
      EXPECT_EQ(got->isUnsigned(), c.isUnsigned);
      // The types differ now, so the comparison goes through isSameValue, which extends both sides
      // first; a plain == would require equal types.
      EXPECT_TRUE(APSInt::isSameValue(*got, *orig)) << boundToString(*got, false);
    }
  }
  // Intervals follow the same rule with both their ends: s8 with u16 needs 17 signed bits to hold
  // 65535 as well as negative values.
  APSIntInterval x = sRange(-1, 1, 8), y = uRange(0, 200, 16);
  matchIntervalWidths(x, y);
  EXPECT_EQ(x, sRange(-1, 1, 17));
  EXPECT_EQ(y, sRange(0, 200, 17));
}

TEST(IntervalConversions, ToInt64AndTriState) {
  struct Case {
    APSIntInterval from, to;
  };
  // Values above INT64_MAX wrap instead of saturating. The u64 range from 2^63 to its maximum
  // wraps as a whole to INT64_MIN:-1, while 0 to the maximum is split by the wrap and gives the
  // full signed range.
  const Case cases[] = {
      {sRange(-3, 5, 8), sRange(-3, 5, 64)},
      {uRange(0, 4294967295u), sRange(0, 4294967295, 64)}, // values are kept
      {uRange(0, UINT64_MAX, 64), APSIntInterval(64, false)},
      {uRange(1ull << 63, UINT64_MAX, 64), sRange(INT64_MIN, -1, 64)},
      {range("-5", "5", 128, false), sRange(-5, 5, 64)},
  };
  for (const Case &c : cases)
    EXPECT_EQ(toInt64Interval(c.from), c.to) << c.from.toString();
  // The two bounds may come in different types: -1 from s8 and 300 from u16 are each extended by
  // their own signedness.
  EXPECT_EQ(toInt64Interval(bound("-1", 8, false), bound("300", 16, true)), sRange(-1, 300, 64));
  // A truth value becomes a 64-bit interval of 0 and 1, and Possibly becomes 0:1, which keeps both
  // outcomes open.
  EXPECT_EQ(triStateInterval(TriState::No), sOne(0, 64));
  EXPECT_EQ(triStateInterval(TriState::Yes), sOne(1, 64));
  EXPECT_EQ(triStateInterval(TriState::Possibly), sRange(0, 1, 64));
  EXPECT_EQ(fullRangeInterval(), sRange(INT64_MIN, INT64_MAX, 64));
}

TEST(IntervalConversions, SaturatingConvert) {
  struct Case {
    APSInt target, value;
    const char *want;
  };
  // Only the width and signedness of target matter, not the 0 it holds. Out-of-range values stop
  // at the nearer limit: -5 becomes 0 in u8, 300 becomes 255, and 200 becomes 127 in s8, where a
  // wrap would give 251, 44 and -56.
  const Case cases[] = {
      {bound("0", 8, true), bound("-5", 32, false), "0"},
      {bound("0", 8, true), bound("300", 32, true), "255"},
      {bound("0", 8, true), bound("255", 32, true), "255"},
      {bound("0", 8, false), bound("-200", 32, false), "-128"},
      {bound("0", 8, false), bound("-100", 32, false), "-100"},
      {bound("0", 8, false), bound("200", 32, true), "127"},
      {bound("0", 8, false), bound("127", 32, false), "127"},
      {bound("0", 64, false), bound("-3", 8, false), "-3"},
  };
  for (const Case &c : cases) {
    // The conversion overwrites its target, so it works on a copy; the row's own value then shows
    // that the type was kept.
    APSInt t = c.target;
    saturatingConvert(t, c.value);
    EXPECT_EQ(t.getBitWidth(), c.target.getBitWidth());
    EXPECT_EQ(t.isUnsigned(), c.target.isUnsigned());
    EXPECT_EQ(boundToString(t, false), c.want);
  }
  EXPECT_EQ(toInt128Interval(sRange(-1, 1)), range("-1", "1", 128, false));
  EXPECT_EQ(toInt128Interval(uRange(0, 4294967295u)), range("0", "4294967295", 128, false));
  // Converting to 128 bits saturates, unlike the 64-bit conversion tested above: the largest
  // unsigned 128-bit value becomes the largest signed one, and the range keeps its low end 0.
  EXPECT_EQ(toInt128Interval(range("0", "340282366920938463463374607431768211455", 128, true)),
            range("0", "170141183460469231731687303715884105727", 128, false));
}

TEST(IntervalConversions, IntegralConversion) {
  struct Case {
    APSIntInterval from;
    unsigned width;
    bool isUnsigned;
    APSIntInterval to;
  };
  // The result is narrow only if both ends wrap by the same number of turns. To u8, 256:300 is one
  // turn up and gives 0:44, while 250:260 becomes 250 and 4 with the limit in between, so the full
  // range is expected. Negative values follow the same rule: -3:-1 becomes 253:255, but -1:1
  // splits at zero.
  const Case cases[] = {
      {sRange(250, 260), 8, true, APSIntInterval(8, true)},  // the wrap splits the interval
      {sRange(0, 300), 8, true, APSIntInterval(8, true)},    // longer than the target range
      {sRange(256, 300), 8, true, uRange(0, 44, 8)},          // uniform wrap
      {sRange(-1, 1), 8, true, APSIntInterval(8, true)},     // sign change inside
      {sRange(-3, -1), 8, true, uRange(253, 255, 8)},
      {uRange(0, 100), 32, false, sRange(0, 100)},
      {uRange(0, 4000000000u), 32, false, APSIntInterval(32, false)},
      {uRange(3000000000u, 4000000000u), 32, false, sRange(-1294967296, -294967296)},
      {sRange(-5, 5, 8), 64, false, sRange(-5, 5, 64)},
      {sRange(-5, 5, 8), 128, true, APSIntInterval(128, true)},
      {uRange(7, 9, 64), 128, false, range("7", "9", 128, false)},
      {range("-1", "0", 128, false), 64, true, APSIntInterval(64, true)},
      {range("18446744073709551616", "18446744073709551620", 128, false), 64, true, uRange(0, 4, 64)},
      // Ends of one word at the edges of 64 bits.
      {sRange(-3, -1, 64), 64, true, uRange(18446744073709551613u, 18446744073709551615u, 64)},
      {uRange(9223372036854775808u, 9223372036854775809u, 64), 64, false,
       sRange(INT64_MIN, INT64_MIN + 1, 64)},
      {sRange(INT64_MIN, INT64_MAX, 64), 64, true, APSIntInterval(64, true)},
      {sRange(-2, 2, 64), 32, true, APSIntInterval(32, true)},       // the wrap splits it
      {uRange(18446744073709551614u, 18446744073709551615u, 64), 32, false, sRange(-2, -1)},
      {uRange(4294967296u, 4294967300u, 64), 16, true, uRange(0, 4, 16)},
      {sRange(-70000, -69999), 64, true, uRange(18446744073709481616u, 18446744073709481617u, 64)},
      {uRange(5, 4000000000u), 64, false, sRange(5, 4000000000, 64)},
  };
  for (const Case &c : cases)
    EXPECT_EQ(convertInterval(c.from, c.width, c.isUnsigned), c.to)
        << c.from.toString() << " -> " << convertInterval(c.from, c.width, c.isUnsigned).toString();
}

TEST(IntervalMerge, HullOfConvergingPaths) {
  // An empty result means that the two intervals have no common type to merge in.
  struct Case {
    APSIntInterval target, source;
    std::optional<APSIntInterval> result;
  };
  // The hull also covers the gap: 0:3 and 5:9 give 0:9, including 4. Unsigned widths may differ,
  // and the smaller one is kept if the hull fits it: u32 0:5 with u8 1:9 gives u8 0:9, but with
  // 300 in the source the result needs 32 bits. Signed intervals of different widths are not
  // merged.
  const Case cases[] = {
      {sRange(0, 3), sRange(5, 9), sRange(0, 9)},
      {sRange(5, 9), sRange(0, 3), sRange(0, 9)},
      {uRange(1, 2, 8), uRange(0, 300), uRange(0, 300)},
      {uRange(0, 5), uRange(1, 9, 8), uRange(0, 9, 8)}, // fits the smaller width
      {sRange(1, 2, 8), sRange(0, 300), std::nullopt},  // signed widths differ
      {sRange(1, 2), uRange(0, 300), std::nullopt},     // signedness differs
  };
  for (const Case &c : cases) {
    std::optional<APSIntInterval> got = mergeIntervals(c.target, c.source);
    // Has to stop the test on a mismatch, since the expected value is dereferenced below whenever
    // a hull was returned.
    ASSERT_EQ(got.has_value(), c.result.has_value());
    if (got) {
      EXPECT_EQ(*got, *c.result) << got->toString();
    }
    // The hull made in the target itself: the same, or the target left as it was.
    APSIntInterval in = c.target;
    // The in-place form reports by its return value whether a hull was made, and a refused merge
    // must not leave the target half changed.
    EXPECT_EQ(mergeIntervalInto(in, c.source), c.result.has_value());
    EXPECT_EQ(in, c.result ? *c.result : c.target) << in.toString();
  }
}

TEST(IntervalFailures, MismatchedOperandsAreInternalErrors) {
  // Each statement runs in a child process, so its abort does not end the test program. Operands
  // are not converted to a common type: a caller has to match width and signedness first, as
  // matchIntervalWidths does. The rows cover arithmetic, comparison, bitwise operators,
  // construction from two bounds and the bare check.
  EXPECT_DEATH(sRange(1, 2).add(uRange(1, 2)), "");
  EXPECT_DEATH(sRange(1, 2, 8).less(sRange(1, 2, 16)), "");
  EXPECT_DEATH(sOne(1, 8).bitAnd(sOne(1, 16)), "");
  EXPECT_DEATH(APSIntInterval(bound("1", 8, false), bound("1", 8, true)), "");
  EXPECT_DEATH(assertCompatibleIntervals(sOne(1, 8), sOne(1, 9)), "");
}

TEST(Int128Interval, MatchesWideIntervals) {
  std::mt19937_64 rng(99);
  // The limits and their neighbours make sums and products overflow. Two to the power of 100 does
  // so only when multiplied, since its square needs more than 128 bits.
  const __int128 edges[] = {0, 1, -1, 2, -2, (__int128)INT64_MAX, (__int128)INT64_MIN,
                            ((__int128)1 << 100), -((__int128)1 << 100),
                            std::numeric_limits<__int128>::max(), std::numeric_limits<__int128>::min(),
                            std::numeric_limits<__int128>::max() - 1, std::numeric_limits<__int128>::min() + 1};
  auto pick = [&]() -> __int128 {
    // Three sources with equal chances: an edge, a sign-extended 64-bit value and 128 random bits.
    // Products of two 64-bit values stay within 2^126, so they exercise the exact path, while
    // full-width draws mostly overflow.
    switch (rng() % 3) {
    case 0: return edges[rng() % std::size(edges)];
    case 1: return (__int128)(int64_t)rng();
    // The shift is done unsigned, so that the top bit of the random word can move into the sign
    // position.
    default: return (__int128)(((unsigned __int128)rng() << 64) | rng());
    }
  };
  // Two independent picks come in either order, so they are sorted into a lower and an upper end.
  auto make = [&]() {
    __int128 a = pick(), b = pick();
    return Int128Interval(std::min(a, b), std::max(a, b));
  };
  for (int i = 0; i < 20000; ++i) {
    Int128Interval a = make(), b = make();
    APSIntInterval wa = a.toInterval(), wb = b.toInterval();
    // Converting to the wide form and back must lose nothing, or the comparisons below would test
    // different intervals.
    ASSERT_EQ(Int128Interval::fromInterval(wa), a);
    // The interval's own operations take the fixed form at this width: both are compared
    // with the APInt forms.
    ASSERT_EQ(a.add(b).toInterval(), addOnAnyWidth(wa, wb));
    ASSERT_EQ(a.subtract(b).toInterval(), subtractOnAnyWidth(wa, wb));
    ASSERT_EQ(a.multiply(b).toInterval(), multiplyOnAnyWidth(wa, wb));
    ASSERT_EQ(wa.add(wb), addOnAnyWidth(wa, wb));
    ASSERT_EQ(wa.subtract(wb), subtractOnAnyWidth(wa, wb));
    ASSERT_EQ(wa.multiply(wb), multiplyOnAnyWidth(wa, wb));
    // Bounds of 128 bits span two words; the built-in __int128 comparison serves as the reference
    // for their order.
    ASSERT_EQ(boundLess(wa.min, wb.min), a.min < b.min);
    // The comparisons and sign queries have no separate general form here: the two interval types
    // are checked against each other.
    ASSERT_EQ(a.less(b), wa.less(wb));
    ASSERT_EQ(a.greater(b), wa.greater(wb));
    ASSERT_EQ(a.lessEqual(b), wa.lessEqual(wb));
    ASSERT_EQ(a.greaterEqual(b), wa.greaterEqual(wb));
    ASSERT_EQ(a.equal(b), wa.equal(wb));
    ASSERT_EQ(a.notEqual(b), wa.notEqual(wb));
    ASSERT_EQ(a.isZero(), wa.isZero());
    ASSERT_EQ(a.isPositive(), wa.isPositive());
    ASSERT_EQ(a.isNegative(), wa.isNegative());
    ASSERT_EQ(a.isNonNegative(), wa.isNonNegative());
  }
  // A narrower unsigned source keeps its value: UINT64_MAX stays positive in 128 bits and does not
  // turn into -1.
  EXPECT_EQ(Int128Interval::fromInterval(uRange(0, UINT64_MAX, 64)).toString(), "0:18446744073709551615");
  // A source wider than 128 bits saturates: 2^128 - 1 exceeds the signed maximum and is cut to it.
  EXPECT_EQ(Int128Interval::fromInterval(range("0", "340282366920938463463374607431768211455", 129, true)),
            Int128Interval(0, std::numeric_limits<__int128>::max()));
  // The compound forms change the object in place: 0 plus 4:8 is 4:8, and minus 1 gives 3:7.
  Int128Interval offset(0);
  offset += Int128Interval(4, 8);
  offset -= Int128Interval(1);
  EXPECT_EQ(offset, Int128Interval(3, 7));
}

} // namespace

namespace {

// Bounds near the edges of a type and a few inside, at one width and signedness.
std::vector<APSInt> edgeBounds(unsigned w, bool u, std::mt19937_64 &rng) {
  // Returns 21 bounds, five for each of three distances and six random ones. In narrow types many
  // coincide, which only makes those values more likely to be drawn.
  std::vector<APSInt> out;
  auto add = [&](const APInt &v) { out.push_back(APSInt(v, u)); };
  APInt lo = u ? APInt::getMinValue(w) : APInt::getSignedMinValue(w);
  APInt hi = u ? APInt::getMaxValue(w) : APInt::getSignedMaxValue(w);
  for (int d = 0; d < 3; ++d) {
    // Distances are counted inwards from both limits. APInt arithmetic wraps at its width, so at
    // one or two bits the steps come round to values of the same type.
    add(lo + d);
    add(hi - d);
    add(APInt(w, d));
    // Sign extension gives 0, -1 and -2, which read as 0 and the two largest values when the type
    // is unsigned.
    add(APInt(w, -int64_t(d), true));
    // Starts at half the upper limit, where doubling a bound comes close to the limit or crosses
    // it: 127, 128 and 129 for u8, and 63, 64 and 65 for s8.
    add((u ? hi.lshr(1) : hi.ashr(1)) + d);
  }
  for (int i = 0; i < 6; ++i)
    add(APInt(w, rng()));
  return out;
}

} // namespace

TEST(IntervalArithmetic, MachineWordsMatchAnyWidth) {
  // The widths below stop at 64, the largest a single machine word holds. The fixed seed makes the
  // draws, and so a failure, repeatable.
  std::mt19937_64 rng(7);
  for (unsigned w : {1u, 2u, 7u, 8u, 16u, 31u, 32u, 33u, 63u, 64u})
    for (bool u : {false, true}) {
      std::vector<APSInt> bounds = edgeBounds(w, u, rng);
      auto pick = [&] { return bounds[rng() % bounds.size()]; };
      for (int i = 0; i < 4000; ++i) {
        // In one round out of five the bounds stay as drawn, so that both forms are also compared
        // on intervals whose low end exceeds the high one.
        APSInt a0 = pick(), a1 = pick(), b0 = pick(), b1 = pick();
        // Mostly ordered intervals, some with their bounds the other way round.
        if (i % 5 && a1 < a0)
          std::swap(a0, a1);
        if (i % 5 && b1 < b0)
          std::swap(b0, b1);
        // The constructor keeps the order it is given, so unordered draws reach the operations
        // unchanged.
        APSIntInterval a(a0, a1), b(b0, b1);
        SCOPED_TRACE(a.toString() + " and " + b.toString() + " at " + std::to_string(w) +
                     (u ? "u" : "s"));
        ASSERT_EQ(a.add(b), addOnAnyWidth(a, b));
        ASSERT_EQ(a.subtract(b), subtractOnAnyWidth(a, b));
        ASSERT_EQ(a.multiply(b), multiplyOnAnyWidth(a, b));
        // At one signed bit this pattern reads as -1, not 1. The comparison still holds: adding
        // either flips the one bit, and for -1:0 both split at a limit and give the whole range.
        APSIntInterval one(APSInt(APInt(w, 1), u));
        ASSERT_EQ(inc(a), addOnAnyWidth(a, one));
        ASSERT_EQ(dec(a), subtractOnAnyWidth(a, one));
        // The result has to be exactly -1, 0 or 1, not merely of the right sign, and the order
        // follows the signedness passed in, not only the bits.
        ASSERT_EQ(compareBounds(a0, b0, u), a0 == b0 ? 0 : (u ? a0.ult(b0) : a0.slt(b0)) ? -1 : 1);
        ASSERT_EQ(boundLess(a1, b1), u ? a1.ult(b1) : a1.slt(b1));
      }
    }
}

TEST(IntervalArithmetic, ComparisonNarrowingOnWordsMatchesAnyWidth) {
  std::mt19937_64 rng(11);
  // BO_Add is no comparison. It is in the list so that both forms must also agree on an operator
  // they cannot narrow by.
  const clang::BinaryOperatorKind ops[] = {clang::BO_LT, clang::BO_LE, clang::BO_GT, clang::BO_GE,
                                           clang::BO_EQ, clang::BO_NE, clang::BO_Add};
  for (unsigned w : {1u, 2u, 7u, 8u, 16u, 31u, 32u, 33u, 63u, 64u})
    for (bool u : {false, true}) {
      std::vector<APSInt> bounds = edgeBounds(w, u, rng);
      auto pick = [&] { return bounds[rng() % bounds.size()]; };
      for (int i = 0; i < 3000; ++i) {
        // Every third round reuses b0 as the upper end, giving a single value on the right;
        // independent draws would seldom do so at larger widths.
        APSInt a0 = pick(), a1 = pick(), b0 = pick(), b1 = i % 3 ? pick() : b0;
        // Mostly ordered ranges, a few the other way round; a third of the bounds single.
        if (i % 7 && a1 < a0)
          std::swap(a0, a1);
        if (i % 7 && b1 < b0)
          std::swap(b0, b1);
        // With one round in seven left unsorted, a and b may have their ends reversed, and the two
        // forms must treat such input alike too.
        APSIntInterval a(a0, a1), b(b0, b1);
        for (clang::BinaryOperatorKind op : ops)
          for (bool replace : {false, true}) {
            // Both outputs start empty, so a form that leaves its output unset differs from one
            // that writes to it, even when the returned tests agree.
            std::optional<APSIntInterval> words, anyWidth;
            // There are two results to match, the returned BoundTest and the narrowed interval,
            // for each operator with replace off and on.
            BoundTest test = narrowToComparison(a, op, b, replace, words);
            BoundTest anyTest = narrowToComparisonOnAnyWidth(a, op, b, replace, anyWidth);
            // The operator is printed as its enumerator number. Width and signedness are added
            // because the text of the intervals does not show them.
            ASSERT_EQ(test, anyTest) << a.toString() << " op " << int(op) << " " << b.toString() << " at " << w
                                     << (u ? "u" : "s");
            ASSERT_EQ(words, anyWidth) << a.toString() << " op " << int(op) << " " << b.toString() << " at "
                                       << w << (u ? "u" : "s");
          }
      }
    }
}
