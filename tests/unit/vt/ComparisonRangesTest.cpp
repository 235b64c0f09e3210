// The value ranges of comparison operands and whether a comparison's outcome is fixed.
#include "TestIntervals.h"
#include "../exprs/ExpressionSnippet.h"
#include "vt/ComparisonRanges.h"

#include <gtest/gtest.h>

using namespace tarvex;
using namespace tarvex::test;

namespace {

// Runs three functions over tables of cases: one tells whether a comparison of two ranges has a
// fixed outcome, one narrows a range by a comparison with a bound, and one finds the range of a
// parsed C expression. The ranges are built by small helpers or by parsing a snippet, then passed
// to the function under test. Results are mostly compared as text such as "0:4", with bit width
// and signedness checked apart, because the text shows neither. A row carries its inputs together
// with the expected answer, so a new case needs no new code.
struct OutcomeCase {
  APSIntInterval a, b;
  clang::BinaryOperatorKind op;
  bool known;
};

TEST(ComparisonRanges, OutcomeKnown) {
  // A fixed outcome may be true or false: every value of 0:10 lies below 20:30, so BO_LT is known
  // to hold and BO_GE is known to fail, and both rows say true. With 0:10 against 10:30 the pair
  // 10 and 10 breaks BO_LT while 0 and 10 keeps it, so nothing is fixed.
  const OutcomeCase cases[] = {
      {uRange(0, 10), uRange(20, 30), clang::BO_LT, true},
      {uRange(0, 10), uRange(20, 30), clang::BO_GE, true},
      {uRange(0, 10), uRange(20, 30), clang::BO_EQ, true},
      {uRange(0, 10), uRange(20, 30), clang::BO_NE, true},
      {uRange(0, 10), uRange(10, 30), clang::BO_LT, false}, // touching bounds
      {uRange(20, 30), uRange(0, 20), clang::BO_GT, false},
      {uRange(0, 10), uRange(0, 10), clang::BO_EQ, false},
      {uRange(0, 10), uRange(5, 30), clang::BO_LE, false},
      {sRange(-20, -10), sRange(0, 5), clang::BO_LT, true},
      {sRange(-20, 10), sRange(0, 5), clang::BO_LT, false},
      // One signed interval: entirely negative answers at once; else only its
      // non-negative part takes part.
      {uRange(0, 10), sRange(-5, -1), clang::BO_EQ, true},
      {uRange(20, 30), sRange(-5, 10), clang::BO_GT, true},
      {uRange(0, 30), sRange(-5, 10), clang::BO_GT, false},
      // Different widths are brought together first.
      {uRange(0, 255, 8), uRange(256, 300, 32), clang::BO_LT, true},
      {sRange(-1, 1, 8), sRange(2, 3, 64), clang::BO_NE, true},
  };
  for (const OutcomeCase &c : cases) {
    // The call may change the ranges it is given, so it gets copies. The const table row stays as
    // written and the failure message prints the original operands.
    APSIntInterval a = c.a, b = c.b;
    EXPECT_EQ(comparisonOutcomeKnown(a, b, c.op), c.known)
        << c.a.toString() << " " << clang::BinaryOperator::getOpcodeStr(c.op).str() << " " << c.b.toString();
  }
}

TEST(ComparisonRanges, OneSignedIntervalIsCut) {
  APSIntInterval a = uRange(20, 30), b = sRange(-5, 10);
  // The answer is dropped here because this test is about the side effect: b goes in as signed
  // -5:10 and comes back as unsigned 0:10.
  comparisonOutcomeKnown(a, b, clang::BO_GT);
  EXPECT_EQ(b.min, 0);
  EXPECT_EQ(b.max, 10);
  EXPECT_TRUE(b.isUnsigned());
}

// One narrowing step: the values of range for which "range op bound" can hold. With replaceLimit
// set, the limit that faces the bound is overwritten instead of only tightened.
struct NarrowCase {
  APSIntInterval range;
  clang::BinaryOperatorKind op;
  APSIntInterval bound;
  bool replaceLimit;
  const char *result; // "impossible", "undecided", "kept" or the narrowed range
};

// Folds the verdict and the optional range into one text. A range handed back with Impossible or
// Undecided gets a text no table row expects, so such a stray output fails the test.
std::string narrowResult(BoundTest test, const std::optional<APSIntInterval> &narrowed) {
  switch (test) {
  case BoundTest::Impossible:
    return narrowed ? "impossible with a range" : "impossible";
  case BoundTest::Undecided:
    return narrowed ? "undecided with a range" : "undecided";
  case BoundTest::Holds:
    return narrowed ? narrowed->toString() : "kept";
  }
  // Reached only when test is none of the three enumerators; no row expects this text.
  return "?";
}

TEST(ComparisonRanges, NarrowToComparison) {
  // For 0:10 < 5 the upper limit becomes 5 - 1, giving 0:4, while 0:10 < 20 already holds
  // throughout and is kept. BO_NE can cut only at an end: without 0 the range is 1:10, but taking
  // out 5 would leave two pieces, so the range stays whole. With replaceLimit, 50 > 60 would need
  // a lower limit of 61 above the upper limit 50, hence "impossible".
  const NarrowCase cases[] = {
      {uRange(0, 10), clang::BO_LT, uOne(5), false, "0:4"},
      {uRange(0, 10), clang::BO_LT, uOne(20), false, "kept"},
      {uRange(5, 10), clang::BO_LT, uOne(5), false, "impossible"},
      {uRange(0, 10), clang::BO_LE, uOne(5), false, "0:5"},
      {uRange(6, 10), clang::BO_LE, uOne(5), false, "impossible"},
      {uRange(0, 10), clang::BO_GT, uOne(5), false, "6:10"},
      {uRange(0, 10), clang::BO_GT, uOne(10), false, "impossible"},
      {uRange(0, 10), clang::BO_GE, uOne(5), false, "5:10"},
      {uRange(0, 10), clang::BO_GE, uOne(0), false, "kept"},
      {uRange(0, 10), clang::BO_EQ, uRange(3, 20), false, "3:10"},
      {uRange(0, 10), clang::BO_EQ, uOne(11), false, "impossible"},
      {uRange(0, 10), clang::BO_NE, uOne(0), false, "1:10"},
      {uRange(0, 10), clang::BO_NE, uOne(10), false, "0:9"},
      {uRange(0, 10), clang::BO_NE, uOne(5), false, "kept"},
      {uOne(5), clang::BO_NE, uOne(5), false, "impossible"},
      {uRange(0, 10), clang::BO_NE, uRange(0, 1), false, "undecided"},
      {uRange(0, 10), clang::BO_Add, uOne(1), false, "undecided"},
      // The limit the bound faces is replaced, even where the range grows.
      {uOne(3), clang::BO_LT, uOne(100), true, "3:99"},
      {uOne(50), clang::BO_GE, uOne(0), true, "0:50"},
      {uOne(50), clang::BO_GT, uOne(60), true, "impossible"},
      // Signed ranges and the type's limits.
      {sRange(-128, 127, 8), clang::BO_LT, sOne(-128, 8), false, "impossible"},
      {sRange(-128, 127, 8), clang::BO_LE, sOne(-128, 8), false, "-128"},
      {sRange(-128, 127, 8), clang::BO_GT, sOne(126, 8), false, "127"},
      {sRange(-5, 5, 8), clang::BO_GE, sOne(-1, 8), false, "-1:5"},
      {sRange(-5, 5, 8), clang::BO_NE, sOne(-5, 8), false, "-4:5"},
      {uRange(0, UINT64_MAX, 64), clang::BO_LT, uOne(UINT64_MAX, 64), false, "0:18446744073709551614"},
      {sRange(INT64_MIN, INT64_MAX, 64), clang::BO_GT, sOne(-1, 64), false, "0:9223372036854775807"},
      {uRange(0, 1, 1), clang::BO_NE, uOne(1, 1), false, "0"},
      // Wider than a machine word.
      {range("0", "340282366920938463463374607431768211455", 128, true), clang::BO_LT, uOne(7, 128), false,
       "0:6"},
      {sRange(-3, 3, 128), clang::BO_NE, sOne(3, 128), false, "-3:2"},
  };
  for (const NarrowCase &c : cases) {
    SCOPED_TRACE(c.range.toString() + " " + clang::BinaryOperator::getOpcodeStr(c.op).str() + " " +
                 c.bound.toString() + (c.replaceLimit ? " replacing" : ""));
    // Two separate outputs, so a range left by the first call cannot pass for the answer of the
    // second.
    std::optional<APSIntInterval> words, anyWidth;
    BoundTest test = narrowToComparison(c.range, c.op, c.bound, c.replaceLimit, words);
    EXPECT_EQ(narrowResult(test, words), c.result);
    // Both entry points must agree on each row, the 128-bit ones included.
    BoundTest anyTest = narrowToComparisonOnAnyWidth(c.range, c.op, c.bound, c.replaceLimit, anyWidth);
    EXPECT_EQ(narrowResult(anyTest, anyWidth), c.result);
    // The text "0:4" would read the same in another width or signedness, so a narrowed range is
    // also checked to keep the type of the range it came from.
    if (words) {
      EXPECT_EQ(words->getBitWidth(), c.range.getBitWidth());
      EXPECT_EQ(words->isUnsigned(), c.range.isUnsigned());
    }
  }
}

struct IntervalCase {
  const char *expression;
  bool signedFallback;
  const char *text;
  unsigned width;
  bool isUnsigned;
};

TEST(ComparisonRanges, ConstantInterval) {
  const char *declarations = "int i; unsigned char uc; unsigned u; struct S { unsigned f : 3; } s;\n";
  // The width follows the values and not always the C type: u & 15u is an unsigned int expression,
  // yet its range 0:15 is given in 4 bits, and the bit-field s.f gets its 3 bits. The signed rows
  // pass a false signedFallback too, so the flag does not decide the sign where a range is found.
  const IntervalCase cases[] = {
      {"7", false, "7", 32, false},
      {"300u", false, "300", 32, true},
      {"2 * 3 + 1", false, "7", 32, false},
      {"uc", false, "0:255", 8, true},
      {"u & 15u", false, "0:15", 4, true},
      {"s.f", false, "0:7", 3, true},
      {"i", false, "-2147483648:2147483647", 32, false},
  };
  for (const IntervalCase &c : cases) {
    ExpressionSnippet snippet(declarations, c.expression, {"-xc", "-std=c11", "-w"});
    ASSERT_TRUE(snippet.expression) << c.expression;
    APSIntInterval got = constantInterval(snippet.expression, snippet.context(), c.signedFallback);
    EXPECT_EQ(got.toString(), c.text) << c.expression;
    EXPECT_EQ(got.getBitWidth(), c.width) << c.expression;
    EXPECT_EQ(got.isUnsigned(), c.isUnsigned) << c.expression;
  }
}

TEST(ComparisonRanges, FallbackIsZeroOfOneBit) {
  // A floating value needs no countable integer bits.
  for (bool signedFallback : {false, true}) {
    ExpressionSnippet snippet("double d;\n", "d * 0.5", {"-xc", "-std=c11", "-w"});
    ASSERT_TRUE(snippet.expression);
    // The flag matters here: the one-bit zero is signed exactly when signedFallback is true.
    APSIntInterval got = constantInterval(snippet.expression, snippet.context(), signedFallback);
    EXPECT_EQ(got.toString(), "0");
    EXPECT_EQ(got.getBitWidth(), 1u);
    EXPECT_EQ(got.isUnsigned(), !signedFallback);
  }
}

} // namespace
