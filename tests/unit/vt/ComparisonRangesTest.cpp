// The value ranges of comparison operands and whether a comparison's outcome is fixed.
#include "TestIntervals.h"
#include "../exprs/ExpressionSnippet.h"
#include "vt/ComparisonRanges.h"

#include <gtest/gtest.h>

using namespace tarvex;
using namespace tarvex::test;

namespace {

struct OutcomeCase {
  APSIntInterval a, b;
  clang::BinaryOperatorKind op;
  bool known;
};

TEST(ComparisonRanges, OutcomeKnown) {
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
    APSIntInterval a = c.a, b = c.b;
    EXPECT_EQ(comparisonOutcomeKnown(a, b, c.op), c.known)
        << c.a.toString() << " " << clang::BinaryOperator::getOpcodeStr(c.op).str() << " " << c.b.toString();
  }
}

TEST(ComparisonRanges, OneSignedIntervalIsCut) {
  APSIntInterval a = uRange(20, 30), b = sRange(-5, 10);
  comparisonOutcomeKnown(a, b, clang::BO_GT);
  EXPECT_EQ(b.min, 0);
  EXPECT_EQ(b.max, 10);
  EXPECT_TRUE(b.isUnsigned());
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
    APSIntInterval got = constantInterval(snippet.expression, snippet.context(), signedFallback);
    EXPECT_EQ(got.toString(), "0");
    EXPECT_EQ(got.getBitWidth(), 1u);
    EXPECT_EQ(got.isUnsigned(), !signedFallback);
  }
}

} // namespace
