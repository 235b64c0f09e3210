// Known-bits values of types, constants and expressions over small C snippets: a table of
// expressions with the masks and counts each rule gives, and the flags that change them.
#include "exprs/PrecisionEvaluation.h"
#include "ExpressionSnippet.h"

#include "clang/AST/Decl.h"
#include "clang/AST/Stmt.h"
#include "clang/Frontend/ASTUnit.h"
#include "clang/Tooling/Tooling.h"
#include "llvm/ADT/SmallString.h"

#include <gtest/gtest.h>

using namespace tarvex;

namespace {

const char *declarations =
    "unsigned char x; int a, n, i; unsigned u; int c; long long ll; _Bool b; double d; int *p; signed char sc;\n"
    "enum E3 { E0 = 0, E2 = 2, E4 = 4 } e3; volatile enum E3 ve; enum F : unsigned char { F1 = 1 } "
    "f;\n"
    "enum N { NM = -3, NP = 1 } en; struct B { int f : 3; unsigned g : 5; } s; int g(void);\n";

/// "S32 zero=fffffff0 one=0 4/4": signedness and width, the two masks in hex, the counts;
/// "none" when there is no value.
std::string describe(const std::optional<PrecisionValue> &value) {
  if (!value)
    return "none";
  llvm::SmallString<40> zero, one;
  value->zero.toStringUnsigned(zero, 16);
  value->one.toStringUnsigned(one, 16);
  return std::string(value->isSigned ? "S" : "U") + std::to_string(value->width()) +
         " zero=" + zero.c_str() + " one=" + one.c_str() + " " + std::to_string(value->lowBits) +
         "/" + std::to_string(value->highBits);
}

std::string evaluate(const std::string &expression, PrecisionFlags flags = {}) {
  ExpressionSnippet snippet(declarations, expression,
                            {"-xc", "-std=c2x", "-w", "--target=x86_64-linux-gnu"});
  if (!snippet.expression)
    return "";
  return describe(evaluatePrecisionValue(snippet.expression, snippet.context(), flags));
}

struct EvaluationCase {
  const char *expression;
  const char *expected;
};

TEST(PrecisionEvaluation, ExpressionsByRule) {
  const EvaluationCase cases[] = {
      {"x & 0x0F", "S32 zero=FFFFFFF0 one=0 4/4"}, // the promoted operand has bits 8-31 known 0; the smaller counts
      {"!a", "S32 zero=FFFFFFFE one=0 1/1"},
      {"!d", "S32 zero=FFFFFFFE one=0 1/1"},
      {"a / 0", "none"},
      {"a % 0", "none"},
      {"u >> 3", "U32 zero=E0000000 one=0 29/29"},
      {"i >> 3", "S32 zero=0 one=0 28/28"},
      {"x << n", "S32 zero=0 one=0 8/40"}, // an amount that may be negative: every amount from 0 to the width
      {"x << 3", "S32 zero=FFFFF807 one=0 11/11"},
      {"c ? 3 : 5", "S32 zero=FFFFFFF8 one=1 3/3"}, // bits known in both arms; the counts of the arm that needs more
      {"e3", "U3 zero=1 one=0 3/3"}, // bits 0 in every enumerator are known 0
      {"(int)e3", "S32 zero=FFFFFFF9 one=0 3/3"},
      {"ve", "U32 zero=0 one=0 32/32"}, // a volatile enumeration is taken by its integer type
      {"f", "U8 zero=0 one=0 8/8"}, // a fixed underlying type is taken as such while the flag pe is off
      {"en", "S3 zero=2 one=0 2/2"},
      {"d", "none"},
      {"p", "none"},
      {"s.f", "S32 zero=0 one=0 2/2"},
      {"s.g", "U32 zero=0 one=0 5/5"},
      {"-1", "S32 zero=0 one=FFFFFFFF 0/1"},
      {"5u", "U32 zero=FFFFFFFA one=5 3/3"},
      {"u * 4u", "U32 zero=0 one=0 34/34"},
      {"x * 3", "S32 zero=FFFFFC00 one=0 10/10"},
      {"x * x", "S32 zero=FFFF0000 one=0 16/16"},
      {"a * a", "S32 zero=0 one=0 63/63"},
      {"a + 1", "S32 zero=0 one=0 31/32"},
      {"u - 1u", "U32 zero=0 one=0 32/33"},
      {"-a", "S32 zero=0 one=0 31/32"},
      {"~x", "S32 zero=0 one=FFFFFF00 8/8"},
      {"++a", "S32 zero=0 one=0 31/32"},
      {"b", "U8 zero=FE one=0 1/1"},
      {"a < u", "S32 zero=FFFFFFFE one=0 1/1"},
      {"a && u", "S32 zero=FFFFFFFE one=0 1/1"},
      {"x | 0x10", "S32 zero=FFFFFF00 one=10 8/8"},
      {"x ^ 0x0F", "S32 zero=FFFFFF00 one=0 8/8"},
      {"sc ^ sc", "S32 zero=0 one=0 7/7"}, // sign-extended operands: the larger operand's counts
      {"sc ^ x", "S32 zero=0 one=0 8/8"},
      {"sc ^ a", "S32 zero=0 one=0 31/31"},
      {"u % 8u", "U32 zero=0 one=0 3/3"},
      {"x % 3", "S32 zero=0 one=0 2/2"},
      {"u / 3u", "U32 zero=0 one=0 32/32"},
      {"a = 1", "none"},
      {"(a, x)", "S32 zero=FFFFFF00 one=0 8/8"},
      {"g()", "S32 zero=0 one=0 31/31"},
      {"(unsigned char)g()", "U32 zero=FFFFFF00 one=0 8/8"}, // a call that never folds, converted
      {"x & g()", "S32 zero=FFFFFF00 one=0 8/8"},
      {"__builtin_expect(3, 0) | x", "S64 zero=FFFFFFFFFFFFFF00 one=3 8/8"}, // a builtin still folds
      {"c ? a : x", "S32 zero=0 one=0 31/31"},
      {"c ? (a = 1) : 0", "S32 zero=0 one=0 31/31"}, // a true arm without a value may be anything of the type
      {"c ? (a = x) : x", "S32 zero=0 one=0 31/31"},
      {"a ?: 0", "S32 zero=0 one=0 31/31"}, // the common operand has a value only when it folds
      {"a += x", "S32 zero=0 one=0 31/31"},
      {"x >> 9", "S32 zero=7FFFFF one=0 0/0"}, // a right shift of a signed value leaves the vacated bits unknown
      {"u >> n", "U32 zero=0 one=0 0/32"},
      {"ll + a", "S64 zero=0 one=0 63/64"},
      {"a + u", "U32 zero=0 one=0 32/33"}, // the signed operand is converted to the unsigned type first
      {"(unsigned char)a", "U32 zero=FFFFFF00 one=0 8/8"}, // a narrowing keeps the width, the excess bits known 0
      {"u << 40", "U32 zero=FFFFFFFF one=0 64/64"}, // an amount beyond the width counts as the width
  };
  for (const EvaluationCase &c : cases)
    EXPECT_EQ(evaluate(c.expression), c.expected) << c.expression;
}

TEST(PrecisionEvaluation, DeepExpressionHasNoValue) {
  std::string chain = "a";
  for (int k = 0; k < 600; ++k)
    chain += " + a";
  EXPECT_EQ(evaluate(chain), "none");
  EXPECT_EQ(evaluate("a + a + a"), "S32 zero=0 one=0 31/33");
}

TEST(PrecisionEvaluation, Flags) {
  PrecisionFlags pm{true, false, 0}, po{false, true, 0}, enumerators{false, false, 1},
      integerType{false, false, -1};
  // Products and left shifts limited to the larger operand, or to the type.
  EXPECT_EQ(evaluate("x * x", pm), "S32 zero=FFFF0000 one=0 8/8");
  EXPECT_EQ(evaluate("a * a", po), "S32 zero=0 one=0 31/31");
  EXPECT_EQ(evaluate("x << 3", pm), "S32 zero=FFFFF807 one=0 8/8");
  // pe above 0 takes a fixed enumeration by its enumerators; below 0 every enumeration by
  // its integer type.
  EXPECT_EQ(evaluate("f", enumerators), "U1 zero=0 one=0 1/1");
  EXPECT_EQ(evaluate("e3", integerType), "U32 zero=0 one=0 32/32");
}

TEST(PrecisionEvaluation, RepeatedQuestionsGiveTheFirstAnswers) {
  // The latest answers are kept per expression, unit and flags: asking again, under other
  // flags in between, or about the same text in another unit answers as a first question.
  PrecisionFlags plain{}, pm{true, false, 0};
  ExpressionSnippet snippet(declarations, "x * x", {"-xc", "-std=c2x", "-w", "--target=x86_64-linux-gnu"});
  ASSERT_TRUE(snippet.expression);
  auto ask = [&](const PrecisionFlags &flags) {
    return describe(evaluatePrecisionValue(snippet.expression, snippet.context(), flags));
  };
  const std::string first = ask(plain), limited = ask(pm);
  EXPECT_EQ(first, "S32 zero=FFFF0000 one=0 16/16");
  EXPECT_EQ(limited, "S32 zero=FFFF0000 one=0 8/8");
  EXPECT_EQ(ask(plain), first);
  EXPECT_EQ(ask(pm), limited);
  EXPECT_EQ(ask(pm), limited);
  EXPECT_EQ(evaluate("x * x"), first);
  EXPECT_EQ(evaluate("x * x", pm), limited);
  EXPECT_EQ(evaluate("a + a + a"), "S32 zero=0 one=0 31/33");
}

TEST(PrecisionEvaluation, TypeValuesAnswerPerTypeFlagsAndUnit) {
  // The latest types' values are kept per type as written, flags and unit: a qualified type
  // answers as itself, the flags asked under count, and another unit's enumeration with the
  // same name answers by its own enumerators.
  const std::vector<std::string> arguments = {"-xc", "-std=c2x", "-w", "--target=x86_64-linux-gnu"};
  PrecisionFlags plain{}, enumerators{false, false, 1}, integerType{false, false, -1};
  auto typeOf = [](const clang::Expr *e) { return e->IgnoreImplicit()->getType(); };
  {
    // The types asked in one unit: those of `f` and `e3`, and e3's made volatile.
    ExpressionSnippet snippet(declarations, "f, e3", arguments);
    ASSERT_TRUE(snippet.expression);
    const auto *comma = llvm::cast<clang::BinaryOperator>(snippet.expression);
    const clang::QualType fixed = typeOf(comma->getLHS()), plainEnum = typeOf(comma->getRHS());
    clang::QualType qualified = plainEnum;
    qualified.addVolatile();
    auto ask = [&](clang::QualType type, const PrecisionFlags &flags) {
      return describe(typePrecisionValue(type, snippet.context(), flags));
    };
    for (int round = 0; round < 2; ++round) {
      EXPECT_EQ(ask(fixed, plain), "U8 zero=0 one=0 8/8");
      EXPECT_EQ(ask(fixed, enumerators), "U1 zero=0 one=0 1/1");
      EXPECT_EQ(ask(plainEnum, plain), "U3 zero=1 one=0 3/3");
      EXPECT_EQ(ask(plainEnum, integerType), "U32 zero=0 one=0 32/32");
      EXPECT_EQ(ask(qualified, plain), "U32 zero=0 one=0 32/32");
      EXPECT_EQ(ask(plainEnum, plain), "U3 zero=1 one=0 3/3");
    }
  }
  const EvaluationCase units[] = {
      {"enum E { A = 1, B = 2 } e;", "U2 zero=0 one=0 2/2"},
      {"enum E { A = 1, B = 64 } e;", "U7 zero=3E one=0 7/7"},
  };
  for (int round = 0; round < 3; ++round)
    for (const EvaluationCase &unit : units) {
      ExpressionSnippet snippet(unit.expression, "e", arguments);
      ASSERT_TRUE(snippet.expression);
      EXPECT_EQ(describe(typePrecisionValue(typeOf(snippet.expression), snippet.context(), plain)), unit.expected)
          << unit.expression;
    }
}

/// The left operand of the comparison `comparison` as written, asked alone in one unit, and
/// in another unit asked right after the same operand without its implicit conversions.
struct OperandAnswers {
  std::string alone, belowFirst, below;
};

OperandAnswers askLeftOperand(const std::string &comparison) {
  const std::vector<std::string> arguments = {"-xc", "-std=c2x", "-w", "--target=x86_64-linux-gnu"};
  auto leftOf = [](const ExpressionSnippet &snippet) {
    return llvm::cast<clang::BinaryOperator>(snippet.expression)->getLHS();
  };
  OperandAnswers answers;
  ExpressionSnippet alone(declarations, comparison, arguments);
  EXPECT_TRUE(alone.expression);
  if (!alone.expression)
    return answers;
  answers.alone = describe(evaluatePrecisionValue(leftOf(alone), alone.context(), {}));
  ExpressionSnippet after(declarations, comparison, arguments);
  const clang::Expr *written = leftOf(after);
  answers.below = describe(evaluatePrecisionValue(written->IgnoreImplicit(), after.context(), {}));
  answers.belowFirst = describe(evaluatePrecisionValue(written, after.context(), {}));
  return answers;
}

TEST(PrecisionEvaluation, ConvertedOperandAnsweredAsWhenAskedFirst) {
  // The answer for an operand below its implicit conversions is kept and the conversions are
  // applied to it; the answer is that of the operand as written asked on its own.
  const EvaluationCase cases[] = {
      {"x == 300", "S32 zero=FFFFFF00 one=0 8/8"},  // read, then widened to int
      {"a == u", "U32 zero=0 one=0 31/32"},        // int to unsigned
      {"a == ll", "S64 zero=0 one=0 31/31"},       // int to long long
      {"ve == 1", "U32 zero=0 one=0 32/32"},       // a volatile enumeration read, then promoted
      {"b == a", "S32 zero=FFFFFFFE one=0 1/1"},
      {"s.g == a", "S32 zero=0 one=0 5/5"},       // a bit-field's width
      {"(x & 3) == 2u", "U32 zero=FFFFFFFC one=0 2/3"}, // an operation in parentheses
      {"(unsigned char)300 == a", "S32 zero=FFFFFFD3 one=2C 6/6"}, // folds: asked afresh
      {"-1 == u", "U32 zero=0 one=FFFFFFFF 32/32"}, // folds in the unsigned type
      {"(x ? u : 2u) == ll", "S64 zero=FFFFFFFF00000000 one=0 32/32"},
  };
  for (const EvaluationCase &c : cases) {
    OperandAnswers answers = askLeftOperand(c.expression);
    EXPECT_EQ(answers.alone, c.expected) << c.expression;
    EXPECT_EQ(answers.belowFirst, c.expected) << c.expression;
  }
}

TEST(PrecisionEvaluation, ConvertedOperandAtTheDepthLimit) {
  // An operand whose evaluation nests to the limit has a value; one conversion more takes
  // the evaluation of the operand as written past it, with or without the kept answer.
  std::string chain = "a";
  for (int k = 0; k < 254; ++k)
    chain += " + a";
  OperandAnswers answers = askLeftOperand("(" + chain + ") == ll");
  EXPECT_EQ(answers.below, "S32 zero=0 one=0 31/285");
  EXPECT_EQ(answers.alone, "none");
  EXPECT_EQ(answers.belowFirst, "none");
}

} // namespace
