/*
 * Evaluates semantic expressions over value intervals and checks what comes back and what is left
 * in the `SemEvaluationContext`: the culprit of a false condition, errors, bounds on the return
 * value and traces of macro expansion. Argument values are passed as a list, while the return
 * value, the preprocessor and the source location are set on the context beforehand. Results pile
 * up in the context, so a case takes a new one or calls `reset` first. The printer is checked next
 * to the evaluator, because both expand macros.
 */
#include "semantics/FunctionSemantics.h"
#include "semantics/SemEvaluation.h"
#include "semantics/SemanticsRegistry.h"
#include "vt/IntervalConversions.h"
#include "vt/Value.h"

#include "clang/AST/ASTContext.h"
#include "clang/AST/Decl.h"
#include "clang/Frontend/ASTUnit.h"
#include "clang/Lex/Preprocessor.h"
#include "clang/Tooling/Tooling.h"

#include <gtest/gtest.h>

using namespace tarvex;

namespace {

sem::SemExpressionPtr parsed(const std::string &text) {
  auto parser = createSemExpressionParser(text);
  auto root = parser->parseExpression(0);
  EXPECT_FALSE(parser->hadError) << text;
  return root;
}

// `APSInt::get` gives signed 64-bit bounds, the same form `s64` uses for expected results.
std::unique_ptr<Value> integer(int64_t min, int64_t max) {
  return std::make_unique<IntegerValue>(
      APSIntInterval(llvm::APSInt::get(min), llvm::APSInt::get(max)));
}

// For callers that don't care whether a macro name was left in the text; the flag is dropped.
std::string text(SemEvaluationContext &context, const sem::SemExpression *node, int32_t depth = 0) {
  bool unexpanded = false;
  return printSemanticExpression(context, node, depth, unexpanded);
}

struct Evaluated {
  APSIntInterval value = fullRangeInterval();
  std::string culprit; // the culprit's text, "-" for none
};

Evaluated evaluate(SemEvaluationContext &context, const std::string &expression,
                   const std::vector<const Value *> &arguments) {
  auto root = parsed(expression);
  Evaluated result;
  result.value = evaluateSemanticExpression(context, *root, nullptr, arguments);
  // The culprit is a node of the tree owned by `root`, so it has to become text before this
  // function returns and the tree is gone.
  result.culprit = context.culprit ? text(context, context.culprit) : "-";
  return result;
}

APSIntInterval s64(int64_t min, int64_t max) {
  return APSIntInterval(llvm::APSInt::get(min), llvm::APSInt::get(max));
}

// The culprit of a failed `&&` chain is the operand that failed, but a chain in parentheses is
// named as a whole. The printer adds a pair for the parentheses and another for each operator,
// hence three opening ones in that case. A range of 0 to 20 compared with 10 gives 0 to 1 and no
// culprit, as the condition may hold. A `?:` whose condition is undecided takes its second
// operand.
TEST(SemEvaluation, ArgumentConditionsAndCulprits) {
  auto two = integer(2, 2), twenty = integer(20, 20), five = integer(5, 5), range = integer(0, 20);
  auto one = integer(1, 1), zero = integer(0, 0), upTo5 = integer(0, 5), maybe = integer(0, 1);
  struct Case {
    const char *expression;
    std::vector<const Value *> arguments;
    APSIntInterval value;
    const char *culprit;
  } cases[] = {
      {"1n > 10 && 2n > 10", {two.get(), twenty.get()}, s64(0, 0), "(1n>10)"},
      {"1n > 10", {five.get()}, s64(0, 0), "(1n>10)"},
      {"1n > 3", {five.get()}, s64(1, 1), "-"},
      {"1n > 10", {range.get()}, s64(0, 1), "-"},
      {"1n > 0 && 2n > 0", {one.get(), zero.get()}, s64(0, 0), "(2n>0)"},
      {"(1n > 0 && 2n > 0)", {one.get(), zero.get()}, s64(0, 0), "(((1n>0)&&(2n>0)))"},
      {"!1n", {upTo5.get()}, s64(0, 0), "(!1n)"},
      {"!1n", {zero.get()}, s64(1, 1), "-"},
      {"1n ? 2n : 3n", {maybe.get(), five.get(), zero.get()}, s64(5, 5), "-"},
      {"1n ? 2n : 3n", {zero.get(), five.get(), two.get()}, s64(2, 2), "-"},
      {"malloc(1n)", {five.get()}, s64(5, 5), "-"},
      {"1n + 2n * 3", {one.get(), two.get()}, s64(7, 7), "-"},
  };
  for (const Case &c : cases) {
    SemEvaluationContext context;
    Evaluated e = evaluate(context, c.expression, c.arguments);
    EXPECT_EQ(e.value, c.value) << c.expression << " gave " << e.value.toString();
    EXPECT_EQ(e.culprit, c.culprit) << c.expression;
    EXPECT_TRUE(context.errors.empty()) << c.expression;
  }
  SemEvaluationContext allocation;
  evaluate(allocation, "malloc(1n)", {five.get()});
  // A `malloc` call evaluates to its size argument; that it describes an allocation is visible
  // only in the context.
  EXPECT_EQ(allocation.allocationKind, 2);
  EXPECT_TRUE(allocation.allocationDescribed);
}

TEST(SemEvaluation, ErrorsRejectTheExpression) {
  auto two = integer(2, 2);
  struct Case {
    const char *expression;
    std::vector<std::string> errors;
  } cases[] = {
      {"3n", {"'3n' references nonexistent argument in call"}},
      {"3n + 1", {"'3n' references nonexistent argument in call"}},
      {"@n", {"'@n' is not appropriate for function-wide semantic"}},
      {"LIMIT", {"could not resolve identifier 'LIMIT'"}},
      {"a::b", {"operator '::' cannot be evaluated in semantic"}},
  };
  for (const Case &c : cases) {
    SemEvaluationContext context;
    // Two arguments are supplied, so `3n` is the first reference past the end. A rejected
    // expression also gives 0, like a false condition, but with an error and no culprit; callers
    // have to look at the errors to tell them apart.
    Evaluated e = evaluate(context, c.expression, {two.get(), two.get()});
    EXPECT_EQ(context.errors, c.errors) << c.expression;
    EXPECT_EQ(e.value, s64(0, 0)) << c.expression;
    EXPECT_EQ(e.culprit, "-") << c.expression;
  }
}

TEST(SemEvaluation, WidthsOfUnaryAndBitwiseResults) {
  auto u32 = std::make_unique<IntegerValue>(APSIntInterval(llvm::APSInt(llvm::APInt(32, 3), true)));
  SemEvaluationContext context;
  APSIntInterval negated = evaluateSemanticExpression(context, *parsed("-1n"), nullptr, {u32.get()});
  // Negating an unsigned 32-bit 3 must give -3 and not a large unsigned number, so the result is
  // signed and wider than any 64-bit operand.
  EXPECT_EQ(negated.getBitWidth(), 65u);
  EXPECT_TRUE(negated.isSigned());
  EXPECT_EQ(negated.min.getExtValue(), -3);
  auto max64 = std::make_unique<IntegerValue>(
      APSIntInterval(llvm::APSInt(llvm::APInt::getMaxValue(64), true)));
  APSIntInterval orred = evaluateSemanticExpression(context, *parsed("1n | 0"), nullptr, {max64.get()});
  // The two operators differ in width. `|` works in signed 64 bits, where the largest unsigned
  // value reads as -1; `^` keeps 65 bits, so the same operand comes through as UINT64_MAX.
  EXPECT_EQ(orred, s64(-1, -1));
  APSIntInterval xored = evaluateSemanticExpression(context, *parsed("1n ^ 0"), nullptr, {max64.get()});
  EXPECT_EQ(xored.getBitWidth(), 65u);
  EXPECT_EQ(xored.min.getZExtValue(), UINT64_MAX);
  UnknownValue unknown;
  SemEvaluationContext imprecise;
  // An unknown argument is no error: it gives the full range and marks the result as imprecise.
  EXPECT_EQ(evaluateSemanticExpression(imprecise, *parsed("1p"), nullptr, {&unknown}),
            fullRangeInterval());
  EXPECT_TRUE(imprecise.imprecise);
}

TEST(SemEvaluation, ReturnConditionsRecordBounds) {
  // Strict comparisons move the bound by one: `@n > 10` records 11, and `10 > @n` is turned round
  // to an upper bound of 9. In a disjunction each side still writes its bound, so `@n < 0 || @n >
  // 10` ends with a lower bound of 11 above an upper one of -1, and the flags warn that the pair
  // is no range. A null test joined by `||` is taken out and sets `mayBeNull` instead. With `@n`
  // in parentheses no bound is recorded.
  struct Case {
    const char *expression;
    int64_t lower, upper;
    bool mayBeNull, imprecise;
  } cases[] = {
      {"@n >= 0 && @n <= 255", 0, 255, false, false},
      {"@n > 10", 11, INT64_MAX, false, false},
      {"10 > @n", INT64_MIN, 9, false, false},
      {"@n == 5", 5, 5, false, false},
      {"@n < 0 || @n > 10", 11, -1, false, true},
      {"@p == 0 || @P >= 16", 16, INT64_MAX, true, false},
      {"@p <= 0", 1, 0, true, false},
      {"@p < 1", 1, 0, false, false},
      {"@P <= 100 && @P >= 8", 8, 100, false, false},
      {"(@n) < 10", INT64_MIN, INT64_MAX, false, false},
      {"10 < @n", 11, INT64_MAX, false, false},
  };
  UnknownValue unknown;
  for (const Case &c : cases) {
    SemEvaluationContext context;
    context.returnValue = &unknown;
    APSIntInterval value = evaluateSemanticExpression(context, *parsed(c.expression), nullptr, {});
    EXPECT_TRUE(context.errors.empty()) << c.expression;
    EXPECT_TRUE(context.returnReferenced) << c.expression;
    EXPECT_EQ(context.returnLowerBound.getExtValue(), c.lower) << c.expression;
    EXPECT_EQ(context.returnUpperBound.getExtValue(), c.upper) << c.expression;
    EXPECT_EQ(context.returnMayBeNull, c.mayBeNull) << c.expression;
    EXPECT_EQ(context.imprecise, c.imprecise) << c.expression;
    EXPECT_EQ(context.returnDisjunction, c.imprecise) << c.expression;
    if (std::string(c.expression) == "@n >= 0 && @n <= 255") {
      // The return value is unknown, yet the condition counts as true: it is recorded as a promise
      // about the result, not tested.
      EXPECT_EQ(value, s64(1, 1));
    }
  }
  // Arguments of a call are not searched for the return value, while operands of `!`, parentheses
  // and the branches of `?:` are.
  EXPECT_FALSE(referencesReturnValue(parsed("malloc(@n)").get()));
  EXPECT_TRUE(referencesReturnValue(parsed("!(@n)").get()));
  EXPECT_TRUE(referencesReturnValue(parsed("1n ? 0 : @n").get()));
  // Parentheses and the order of the operands don't matter, but it has to be `==` on the pointer
  // form.
  EXPECT_TRUE(isReturnNullComparison(parsed("((0 == @P))").get()));
  EXPECT_FALSE(isReturnNullComparison(parsed("@n == 0").get()));
  EXPECT_FALSE(isReturnNullComparison(parsed("@p != 0").get()));
}

TEST(SemEvaluation, ElementBoundsInBytesFromTheDeclaredType) {
  auto ast = clang::tooling::buildASTFromCode("int *f(void); struct S; struct S *g(void);\n"
                                              "long long huge[1]; long long *h(void);",
                                              "t.c");
  auto function = [&](const char *name) {
    for (clang::Decl *d : ast->getASTContext().getTranslationUnitDecl()->decls())
      if (auto *fn = llvm::dyn_cast<clang::FunctionDecl>(d); fn && fn->getName() == name)
        return fn;
    return static_cast<clang::FunctionDecl *>(nullptr);
  };
  UnknownValue unknown;
  SemEvaluationContext context;
  context.returnValue = &unknown;
  evaluateSemanticExpression(context, *parsed("@p < 10"), function("f"), {});
  // Nine elements are the most that `@p < 10` allows, and with a 4-byte int that is 9 * 4 = 36
  // bytes. The lower bound of 1 is not scaled.
  EXPECT_EQ(context.returnUpperBound.getExtValue(), 36);
  EXPECT_EQ(context.returnLowerBound.getExtValue(), 1);

  FunctionSemantics record;
  std::vector<std::string> reports;
  // `struct S` has no size, so the bound stays at 9, unscaled. The context is reset between the
  // rounds, but `record` is not: its flag is what keeps the second round from reporting again.
  for (int round = 0; round < 2; ++round) {
    context.reset();
    context.returnValue = &unknown;
    context.calledSemantics = &record;
    context.reportIncompleteType = [&](const std::string &reference) { reports.push_back(reference); };
    evaluateSemanticExpression(context, *parsed("@p < 10"), function("g"), {});
    EXPECT_EQ(context.returnUpperBound.getExtValue(), 9);
  }
  EXPECT_EQ(reports, std::vector<std::string>{"@p"});
  EXPECT_TRUE(record.incompleteTypeSizeReported);

  // A product beyond the width saturates instead of wrapping to a small bound.
  context.reset();
  context.returnValue = &unknown;
  // The limit is 2^62, so the product is (2^62 - 1) * 8, far beyond a signed 64-bit value.
  evaluateSemanticExpression(context, *parsed("@p < 4611686018427387904"), function("h"), {});
  EXPECT_EQ(context.returnUpperBound.getExtValue(), INT64_MAX);
}

TEST(SemEvaluation, MacrosAtTheCall) {
  auto ast = clang::tooling::buildASTFromCode("#define LIMIT 10\n#define SELF SELF + 1\n"
                                              "#define A B + 1\n#define B 2\n#define BAD 1n +\n"
                                              "#define X2 X1 + X1\n#define X1 X0 + X0\n#define X0 Y + Y\n"
                                              "#define Y Z + Z\n#define Z 1\n"
                                              "int anchor;\n",
                                              "t.c");
  clang::Preprocessor &pp = ast->getPreprocessor();
  clang::SourceManager &sources = ast->getSourceManager();
  auto two = integer(2, 2), twenty = integer(20, 20);
  SemEvaluationContext context;
  context.preprocessor = &pp;
  // Macros are looked up as of a source location; the end of the main file comes after all the
  // definitions.
  context.location = sources.getLocForEndOfFile(sources.getMainFileID());

  Evaluated limit = evaluate(context, "1n > LIMIT", {two.get()});
  EXPECT_EQ(limit.value, s64(0, 0));
  EXPECT_EQ(limit.culprit, "(1n>LIMIT)");
  auto greater = parsed("1n > LIMIT");
  bool unexpanded = false;
  EXPECT_EQ(printSemanticExpression(context, greater.get(), 0, unexpanded), "(1n>LIMIT)");
  EXPECT_TRUE(unexpanded);
  unexpanded = false;
  EXPECT_EQ(printSemanticExpression(context, greater.get(), 1, unexpanded), "(1n>10)");
  EXPECT_FALSE(unexpanded);

  auto a = parsed("A");
  // The depth is the number of expansion levels the printer may open: `A` becomes `B + 1`, then `2
  // + 1`. `unexpanded` stays true as long as a macro name that could still be opened is left in
  // the text.
  const std::pair<int, const char *> depths[] = {{0, "A"}, {1, "(B+1)"}, {2, "(2+1)"}};
  for (const auto &[depth, expected] : depths) {
    unexpanded = false;
    EXPECT_EQ(printSemanticExpression(context, a.get(), depth, unexpanded), expected);
    EXPECT_EQ(unexpanded, depth < 2) << depth;
  }
  unexpanded = false;
  // Inside its own expansion `SELF` is a plain identifier, as in the preprocessor, so it does not
  // count as unexpanded.
  EXPECT_EQ(printSemanticExpression(context, parsed("SELF").get(), 1, unexpanded), "(SELF+1)");
  EXPECT_FALSE(unexpanded);
  // The body of `BAD` is no complete expression, so the printer falls back to the macro's name at
  // any depth.
  EXPECT_EQ(printSemanticExpression(context, parsed("BAD").get(), 3, unexpanded), "BAD");
  EXPECT_EQ(printSemanticExpression(context, parsed("-1n").get(), 0, unexpanded), "(-1n)");
  EXPECT_EQ(printSemanticExpression(context, parsed("!(1n == 0)").get(), 0, unexpanded), "(!((1n==0)))");
  EXPECT_EQ(printSemanticExpression(context, parsed("@P == malloc(1n)").get(), 0, unexpanded),
            "(@P==malloc(1n))");

  // `reset` leaves the preprocessor and the location in place; the evaluations below expand macros
  // without setting them again.
  context.reset();
  EXPECT_EQ(evaluate(context, "SELF", {}).value, s64(0, 0));
  EXPECT_EQ(context.errors, std::vector<std::string>{"could not resolve identifier 'SELF'"});
  context.reset();
  evaluate(context, "BAD", {});
  EXPECT_EQ(context.errors, std::vector<std::string>{"unexpected end of input while processing "
                                                     "expansion of 'BAD' in semantic at token '<EOF>'"});
  context.reset();
  EXPECT_EQ(evaluate(context, "A", {}).value, s64(3, 3));
  // Each name has to leave this set once its expansion is done, or a later use of the same macro
  // would be taken for recursion.
  EXPECT_TRUE(context.expandingMacros.empty());
  // Sixteen leaves: well within the expansion budget.
  context.reset();
  EXPECT_EQ(evaluate(context, "X2", {}).value, s64(16, 16));
  (void)twenty;
}

// Each macro names the next one twice, so a full expansion of `M0` would have 2^40 leaves.
// Recursion checks don't help, as no macro contains itself; only a budget ends the work.
TEST(SemEvaluation, ExponentialExpansionIsBounded) {
  std::string code;
  for (int i = 0; i < 40; ++i)
    code += "#define M" + std::to_string(i) + " M" + std::to_string(i + 1) + " + M" +
            std::to_string(i + 1) + "\n";
  code += "#define M40 1\nint anchor;\n";
  auto ast = clang::tooling::buildASTFromCode(code, "t.c");
  SemEvaluationContext context;
  context.preprocessor = &ast->getPreprocessor();
  context.location = ast->getSourceManager().getLocForEndOfFile(ast->getSourceManager().getMainFileID());
  Evaluated e = evaluate(context, "M0", {});
  // Exactly one error: running out of budget must not be reported again for each branch given up.
  ASSERT_EQ(context.errors.size(), 1u);
  EXPECT_EQ(context.errors.front().rfind("too many macro expansions", 0), 0u);
  bool unexpanded = false;
  // A depth of 1000 is far more than the 40 levels, so it is not the depth that keeps the text
  // short; the printer needs a limit of its own.
  std::string printed = printSemanticExpression(context, parsed("M0").get(), 1000, unexpanded);
  EXPECT_LT(printed.size(), 100000u);
  (void)e;
}

TEST(SemEvaluation, BuiltinLockMarksMutexRemaining) {
  SemanticsRegistry registry;
  // The comparison is with the whole flag word, so any further flag on this argument of the
  // built-in record would fail it too.
  EXPECT_EQ(registry.findSemanticsNamed("std::lock")->argumentFlags(1),
            uint64_t(Arg_mutex_remaining));
}

} // namespace
