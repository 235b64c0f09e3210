// Questions about single expressions that several check families ask: whether a value may
// be negative, which tag an expression stands for, and whether it has plain-char character.
#include "ast/DeclarationServices.h"
#include "ast/ExpressionServices.h"
#include "ExpressionSnippet.h"
#include "exprs/PrecisionEvaluation.h"
#include "exprs/PrecisionValue.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>

namespace {

const char *const kDeclarations =
    "enum Colour { RED, GREEN }; struct P { int m; unsigned n; };\n"
    "int x, y; unsigned u; short s; unsigned char uc; long long ll; double d; float f;\n"
    "char c, c2; signed char sc; int *ip; struct P p; enum Colour colour; int get(void);\n"
    "unsigned uget(void);\n";

ExpressionSnippet snippet(const char *expression) {
  return ExpressionSnippet(kDeclarations, expression, {"-xc", "-std=c11", "-w", "-m32"});
}

TEST(MayBeNegative, ByValueFormAndType) {
  struct Case {
    const char *expression;
    bool expected;
  };
  const Case cases[] = {
      {"-5", true},          {"5u", false},          {"5", false},
      {"-0.0", true},        {"x", true},            {"u", false},
      {"x & 0x7f", false},   {"x & y", true},        {"x >> 1", false},
      {"(unsigned)x", false}, {"(long long)u", false}, {"(int)u", true},
      {"x < y", false},      {"x && y", false},      {"!x", false},
      {"x - y", true},       {"u - 1u", false},      {"uc + 1", false},
      {"uc * uc", false},    {"x + uc", true},       {"x ? uc : 1", false},
      {"x ? uc : -1", true}, {"1 ? uc : x", false},  {"*ip", true},
      {"&x", false},         {"get()", true},        {"uget()", false},
      {"p.m", true},         {"p.n", false},         {"colour", false},
      {"d", true},           {"x = uc", false},      {"(x, u)", false},
      {"uc << 2", false},    {"x << 2", true},       {"~uc", true},
      {"(short)x", true},    {"(long long)uc", false},
      {"\"\\05\\04\"[x]", false}, {"x[\"abc\"]", false}, {"(\"\\x80\"[x])", true},
      {"L\"ab\"[x]", false}, {"\"abc\"[x] - 1", true},
  };
  for (const Case &c : cases) {
    ExpressionSnippet s = snippet(c.expression);
    ASSERT_TRUE(s.expression) << c.expression;
    EXPECT_EQ(tarvex::mayBeNegative(s.expression, s.context()), c.expected) << c.expression;
  }
  ExpressionSnippet s = snippet("x");
  EXPECT_FALSE(tarvex::mayBeNegative(nullptr, s.context()));
}

TEST(MayBeNegative, LongChainsStayBounded) {
  std::string chain = "x";
  for (int i = 0; i < 2000; ++i)
    chain += " + uc";
  ExpressionSnippet s = snippet(chain.c_str());
  ASSERT_TRUE(s.expression);
  EXPECT_TRUE(tarvex::mayBeNegative(s.expression, s.context()));
}

TEST(TagDeclOfExpression, EnumeratorsVariablesAndArms) {
  struct Case {
    const char *expression;
    const char *expected; // tag name, or "" for none
  };
  const Case cases[] = {
      {"RED", "Colour"},   {"colour", "Colour"},          {"p", "P"},
      {"x", ""},           {"x ? RED : GREEN", "Colour"}, {"x ? RED : 1", ""},
      {"(colour)", "Colour"},
  };
  for (const Case &c : cases) {
    ExpressionSnippet s = snippet(c.expression);
    ASSERT_TRUE(s.expression) << c.expression;
    const clang::TagDecl *tag = tarvex::getTagDeclOfExpression(s.expression);
    EXPECT_EQ(tag ? tag->getName().str() : std::string(), c.expected) << c.expression;
  }
}

TEST(PlainCharExpression, OperandsDecide) {
  struct Case {
    const char *expression;
    bool expected;
  };
  const Case cases[] = {
      {"c", true},         {"c + c2", true},  {"c | c2", true},   {"c + 1", false},
      {"c + sc", false},   {"sc", false},     {"uc", false},      {"'a'", false},
      {"x ? c : c2", true}, {"x ? c : x", false}, {"c = x", true}, {"c < c2", false},
  };
  for (const Case &c : cases) {
    ExpressionSnippet s = snippet(c.expression);
    ASSERT_TRUE(s.expression) << c.expression;
    EXPECT_EQ(tarvex::isPlainCharExpression(s.expression, s.context()), c.expected)
        << c.expression;
  }
}

TEST(IntegerConstant, AgreesWithTheEvaluator) {
  // Chains of additions, subtractions, products and bitwise operators are found link by
  // link; whatever the way, the value (or its absence) is the evaluator's.
  const char *const expressions[] = {
      "1 * 2 * 3 * 4 * 5",        "2147483647 + 1",        "46341 * 46341",
      "-2147483647 - 1 - 1",      "4000000000u * 2u + 1u",  "0u - 1u - 1u",
      "(1 + 2) * 3 - 4 & 7 | 8 ^ 5", "1 * 2 * x * 0",       "x + 1 + 2",
      "1 + 2 + x",                "3 * (4 + 5) * 6",       "(long long)1 * 4 * 1000000000",
      "RED + 1 + 1",              "'a' + 1 + 1",           "uc + 1 + 1",
      "1 << 3 * 2",               "5 / 0 + 1",             "(1 ? 2 : 3) * 4 * 5",
      "2147483647 * 2 * 0",       "1u + 1u + 1u + 1u",     "(1, 2)",
      "(x, 1, 2)",                "(1, 2) + 3",
  };
  for (const char *expression : expressions) {
    ExpressionSnippet s = snippet(expression);
    ASSERT_TRUE(s.expression) << expression;
    const auto *e = llvm::cast<clang::Expr>(s.expression);
    std::optional<llvm::APSInt> expected = e->getIntegerConstantExpr(s.context());
    // Asked of every operator of the chain first, from the top, as the checks ask.
    std::vector<const clang::Expr *> links;
    for (const clang::Expr *link = e; const auto *op = llvm::dyn_cast<clang::BinaryOperator>(link->IgnoreParens());
         link = op->getLHS())
      links.push_back(link);
    for (const clang::Expr *link : links) {
      std::optional<llvm::APSInt> got = tarvex::integerConstant(link, s.context());
      std::optional<llvm::APSInt> want = link->getIntegerConstantExpr(s.context());
      ASSERT_EQ(got.has_value(), want.has_value()) << expression;
      if (got) {
        EXPECT_EQ(tarvex::decimalText(*got), tarvex::decimalText(*want)) << expression;
      }
    }
    std::optional<llvm::APSInt> again = tarvex::integerConstant(e, s.context());
    ASSERT_EQ(again.has_value(), expected.has_value()) << expression;
    if (again) {
      EXPECT_EQ(tarvex::decimalText(*again), tarvex::decimalText(*expected)) << expression;
    }
  }
}

TEST(IntegerConstant, ConvertedLiteralsAgreeWithTheEvaluator) {
  // A literal brought to the other operand's type, or to the type assigned to, is read
  // without the evaluator: value, width and signedness are the evaluator's, widened,
  // narrowed, signed or not, in C and in C++.
  const char *const expressions[] = {
      "u == 5",      "u == 4294967295", "ll == 5",     "ll == 4000000000u", "ll == 2147483647",
      "uc = 300",    "c = 200",         "sc = 128",    "s = 70000",         "uc = 0x1FF",
      "u = 1",       "ll = 0xFFFFFFFF", "ll = 1u",     "u == (5)",          "colour == 1",
      "x == 'a'",    "u == -1",         "u == 5ll",    "s = 0x8000u",       "u == 1ull << 40",
      // Reads of variables brought to the other operand's type are no constants.
      "u == x",      "ll = s",          "u == -x",     "ll = (char)x",      "u == (short)-x",
      "ll == ~uc",   "x == (unsigned char)p.m",
  };
  const std::vector<std::string> languages[] = {{"-xc", "-std=c11", "-w", "-m32"},
                                                {"-xc++", "-std=c++17", "-w", "-m32"}};
  for (const std::vector<std::string> &arguments : languages)
    for (const char *expression : expressions) {
      ExpressionSnippet s(kDeclarations, expression, arguments);
      ASSERT_TRUE(s.expression) << expression;
      const auto *op = llvm::dyn_cast<clang::BinaryOperator>(s.expression);
      ASSERT_TRUE(op) << expression;
      const clang::Expr *right = op->getRHS();
      std::optional<llvm::APSInt> want = right->getIntegerConstantExpr(s.context());
      std::optional<llvm::APSInt> got = tarvex::integerConstant(right, s.context());
      ASSERT_EQ(got.has_value(), want.has_value()) << expression << " " << arguments[0];
      if (got) {
        EXPECT_EQ(tarvex::decimalText(*got), tarvex::decimalText(*want)) << expression << " " << arguments[0];
        EXPECT_EQ(got->isUnsigned(), want->isUnsigned()) << expression << " " << arguments[0];
        EXPECT_EQ(got->getBitWidth(), want->getBitWidth()) << expression << " " << arguments[0];
      }
    }
}

TEST(ConvertedIntegerLiteral, FormsAndPrecisionValues) {
  // An implicit conversion of a literal to another builtin integer type is recognised below
  // its parentheses; its precision value read from its converted value in its type is the
  // one the bit evaluator finds for it.
  struct Case {
    const char *expression;
    bool converted;
  };
  const Case cases[] = {
      {"u == 5", true},        {"u == (5)", true},     {"ll == 4000000000u", true}, {"uc = 300", true},
      {"sc = 128", true},      {"s = 0x8000u", true},  {"u == 5ll", false},         {"u == -1", false},
      {"x == 5", false},       {"u == 'a'", false},    {"u == (unsigned)5", false}, {"u == RED", false},
      {"u == 1ull << 40", false},
  };
  const std::vector<std::string> languages[] = {{"-xc", "-std=c11", "-w", "-m32"},
                                                {"-xc++", "-std=c++17", "-w", "-m32"}};
  for (const std::vector<std::string> &arguments : languages)
    for (const Case &c : cases) {
      ExpressionSnippet s(kDeclarations, c.expression, arguments);
      ASSERT_TRUE(s.expression) << c.expression;
      const auto *op = llvm::dyn_cast<clang::BinaryOperator>(s.expression);
      ASSERT_TRUE(op) << c.expression;
      const clang::Expr *right = op->getRHS();
      EXPECT_EQ(tarvex::convertedIntegerLiteral(right) != nullptr, c.converted) << c.expression << " " << arguments[0];
      if (!c.converted)
        continue;
      std::optional<llvm::APSInt> value = tarvex::integerConstant(right, s.context());
      ASSERT_TRUE(value) << c.expression;
      const tarvex::PrecisionFlags flags;
      std::optional<tarvex::PrecisionValue> read =
          tarvex::constantPrecisionValue(*value, right->IgnoreParens()->getType(), s.context(), flags);
      std::optional<tarvex::PrecisionValue> evaluated = tarvex::evaluatePrecisionValue(right, s.context(), flags);
      ASSERT_TRUE(read && evaluated) << c.expression << " " << arguments[0];
      EXPECT_EQ(tarvex::precisionValueToString(*read), tarvex::precisionValueToString(*evaluated))
          << c.expression << " " << arguments[0];
    }
}

TEST(IntegerConstant, OperandFormsAgreeWithTheEvaluator) {
  // What the form of an operand shows (a read of a variable that may change, in C a member,
  // a subscript or a call) is answered without the evaluator, as are character constants;
  // const, constexpr and reference variables, builtins and the rest are still the
  // evaluator's, in C, in C++ before C++11 and in C++17.
  struct Language {
    const char *declarations;
    std::vector<std::string> arguments;
    std::vector<const char *> expressions;
  };
  const char *const shared = "int v; const int k = 3; volatile int vv; int *ip; int a[4];\n"
                             "struct S { int m; } s, *sp; int get(void);\n";
  const std::vector<const char *> sharedExpressions = {
      "v",     "(v)",    "((v))",   "k",      "vv",    "v + 1", "1 + v",        "*ip",
      "-v",    "~v",     "!v",      "-(v)",   "-k",    "!ip",   "sizeof(v)",    "s.m",
      "sp->m", "-sp->m", "a[1]",    "ip[0]",  "get()", "!get()", "__builtin_expect(1, 1)",
      "'a'",   "'\\xff'", "(char)'\\xff'", "'ab'",  "-'a'",  "L'x'",  "(v, 1)",
      // Signs and complements of literals, and conversions of what may change.
      "-1",    "+7",     "~0",      "~0u",    "-1u",   "-(5)",  "-2147483647",  "-0x80000000",
      "~0ull", "-9223372036854775807LL", "-(-1)", "(char)v", "(unsigned char)-v", "-(short)v",
      "(long)(char)v", "(char)k", "(short)s.m", "(char)get()",
      // Operators with an operand whose form shows it is none, on either side.
      "v & 0x80", "0x80 & v", "v * 0", "0 * v", "1 << v", "v >> 1", "s.m + 1", "1 - sp->m",
      "a[1] | 0", "get() ^ 1", "v == 1", "1 < v", "k * v", "(char)v % 2", "-v / 1", "(v) + (1)",
      "k + 1", "k << 2", "1 == 1", "v && 0", "0 && v", "0 || v", "v, 1"};
  auto withShared = [&](std::vector<const char *> more) {
    more.insert(more.begin(), sharedExpressions.begin(), sharedExpressions.end());
    return more;
  };
  const Language languages[] = {
      {shared, {"-xc", "-std=c11", "-w"}, withShared({})},
      {shared, {"-xc++", "-std=c++98", "-w"}, withShared({})},
      {"int v; const int k = 3; volatile int vv; int *ip; int a[4];\n"
       "struct S { int m; } s, *sp; int get(void);\n"
       "constexpr int ce = 4; const int &r = k; int &rv = v; volatile const int vc = 5;\n"
       "const int nk = v; static int sv; constexpr S cs{7}; constexpr int ca[2] = {1, 2};\n"
       "constexpr int twice(int x) { return 2 * x; }\n",
       {"-xc++", "-std=c++17", "-w"},
       withShared({"ce", "r", "rv", "vc", "nk", "sv", "k + ce", "v + k", "cs.m", "ca[1]", "twice(3)", "-ce",
                   "u8'a'"})},
  };
  for (const Language &language : languages)
    for (const char *expression : language.expressions) {
      ExpressionSnippet s(language.declarations, expression, language.arguments);
      ASSERT_TRUE(s.expression) << expression;
      const auto *e = llvm::cast<clang::Expr>(s.expression);
      if (!e->getType()->isIntegralOrEnumerationType())
        continue;
      std::optional<llvm::APSInt> want = e->getIntegerConstantExpr(s.context());
      std::optional<llvm::APSInt> got = tarvex::integerConstant(e, s.context());
      ASSERT_EQ(got.has_value(), want.has_value()) << expression << " " << language.arguments[1];
      if (got) {
        EXPECT_EQ(tarvex::decimalText(*got), tarvex::decimalText(*want)) << expression;
        EXPECT_EQ(got->isUnsigned(), want->isUnsigned()) << expression;
        EXPECT_EQ(got->getBitWidth(), want->getBitWidth()) << expression;
      }
    }
}

TEST(UnfoldableCallOperand, FormShowsWhatTheEvaluatorCannotFold) {
  // A call of a function other than a builtin, below parentheses, casts and signs, never
  // folds where no function is constexpr; builtins, other forms and C++11 calls are left to
  // the evaluator. Whatever the form shows, the evaluator agrees.
  struct Case {
    const char *expression;
    bool c, cxx98, cxx17;
  };
  const Case cases[] = {
      {"get()", true, true, false},
      {"(get())", true, true, false},
      {"!get()", true, true, false},
      {"-get()", true, true, false},
      {"~(get())", true, true, false},
      {"+-get()", true, true, false},
      {"(char)get()", true, true, false},
      {"(long)-(short)get()", true, true, false},
      {"(*fp)()", true, true, false},
      {"get() + 1", false, false, false},
      {"*&v", false, false, false},
      {"sizeof(get())", false, false, false},
      {"__builtin_expect(1, 1)", false, false, false},
      {"__builtin_constant_p(get())", false, false, false},
      {"-__builtin_abs(-3)", false, false, false},
      {"v", false, false, false},
      {"twice(3)", false, false, false},
  };
  const char *const declarations = "int v; int get(void); int (*fp)(void);\n";
  const struct {
    const char *extra;
    std::vector<std::string> arguments;
    bool Case::*expected;
  } languages[] = {
      {"#define twice(x) (2 * (x))\n", {"-xc", "-std=c11", "-w"}, &Case::c},
      {"#define twice(x) (2 * (x))\n", {"-xc++", "-std=c++98", "-w"}, &Case::cxx98},
      {"constexpr int twice(int x) { return 2 * x; }\n", {"-xc++", "-std=c++17", "-w"}, &Case::cxx17},
  };
  for (const auto &language : languages)
    for (const Case &c : cases) {
      const std::string text = std::string(declarations) + language.extra;
      ExpressionSnippet s(text.c_str(), c.expression, language.arguments);
      ASSERT_TRUE(s.expression) << c.expression << " " << language.arguments[1];
      const auto *e = llvm::cast<clang::Expr>(s.expression);
      const bool unfoldable = tarvex::isUnfoldableCallOperand(e, s.context());
      EXPECT_EQ(unfoldable, c.*language.expected) << c.expression << " " << language.arguments[1];
      clang::Expr::EvalResult result;
      if (unfoldable) {
        EXPECT_FALSE(e->EvaluateAsRValue(result, s.context())) << c.expression << " " << language.arguments[1];
        EXPECT_FALSE(e->isEvaluatable(s.context())) << c.expression << " " << language.arguments[1];
      }
    }
}

TEST(IntegerLiteralValue, AgreesWithTheEvaluator) {
  // A literal's value and signedness are what the evaluator folds it to, whatever type its
  // spelling gives it; other expressions have none.
  const char *const literals[] = {"0",          "1",          "2147483647", "2147483648", "4294967295",
                                  "4294967296", "0x7fffffff", "0x80000000", "0xffffffffu", "9223372036854775807",
                                  "18446744073709551615u",     "1ll",        "1ull",        "077",
                                  "0b101"};
  for (const char *literal : literals) {
    ExpressionSnippet s = snippet(literal);
    ASSERT_TRUE(s.expression) << literal;
    const auto *e = llvm::cast<clang::Expr>(s.expression)->IgnoreParenImpCasts();
    std::optional<llvm::APSInt> got = tarvex::integerLiteralValue(e);
    clang::Expr::EvalResult folded;
    ASSERT_TRUE(got.has_value()) << literal;
    ASSERT_TRUE(e->EvaluateAsRValue(folded, s.context()) && folded.Val.isInt()) << literal;
    EXPECT_EQ(got->isUnsigned(), folded.Val.getInt().isUnsigned()) << literal;
    EXPECT_EQ(got->getBitWidth(), folded.Val.getInt().getBitWidth()) << literal;
    EXPECT_EQ(tarvex::decimalText(*got), tarvex::decimalText(folded.Val.getInt())) << literal;
  }
  for (const char *other : {"(1)", "-1", "'a'", "x", "RED"}) {
    ExpressionSnippet s = snippet(other);
    ASSERT_TRUE(s.expression) << other;
    EXPECT_FALSE(tarvex::integerLiteralValue(llvm::cast<clang::Expr>(s.expression)).has_value()) << other;
  }
}

TEST(IntegerConstant, RepeatedQuestionsAnswerForTheirUnit) {
  // The latest answers are kept per expression and unit: each snippet is a unit of its own,
  // built where the one before was (its expression often at the same address), and asked
  // three times.
  struct Case {
    const char *expression;
    const char *expected;
  };
  const Case cases[] = {
      {"(int)sizeof(char[7])", "7"}, {"(int)sizeof(char[9])", "9"}, {"x ? 1 : 2", "none"},
      {"(int)sizeof(char[7])", "7"}, {"(2 ? 4 : 5)", "4"},          {"(x ? 4 : 5)", "none"},
  };
  for (const Case &c : cases) {
    ExpressionSnippet s = snippet(c.expression);
    ASSERT_TRUE(s.expression) << c.expression;
    for (int ask = 0; ask < 3; ++ask) {
      std::optional<llvm::APSInt> got = tarvex::integerConstant(s.expression, s.context());
      EXPECT_EQ(got ? tarvex::decimalText(*got) : std::string("none"), c.expected) << c.expression;
    }
  }
}

TEST(DecimalText, SignFollowsTheValue) {
  EXPECT_EQ(tarvex::decimalText(llvm::APSInt(llvm::APInt(32, -5, true), false)), "-5");
  EXPECT_EQ(tarvex::decimalText(llvm::APSInt(llvm::APInt(32, -5, true), true)), "4294967291");
}

/// Checks a stripping in line against the front end's on the value assigned in `ll = form`.
void expectSameStripping(llvm::ArrayRef<const char *> forms,
                         llvm::function_ref<const clang::Expr *(const clang::Expr *)> ours,
                         llvm::function_ref<const clang::Expr *(const clang::Expr *)> theirs) {
  for (const char *form : forms) {
    ExpressionSnippet s = snippet((std::string("ll = ") + form).c_str());
    const auto *assignment = llvm::dyn_cast_or_null<clang::BinaryOperator>(s.expression);
    ASSERT_TRUE(assignment) << form;
    const clang::Expr *value = assignment->getRHS();
    EXPECT_EQ(ours(value), theirs(value)) << form;
  }
}

// Implicit casts and parentheses passed in line, and the rarer nodes the front end also
// passes, give the front end's answer for every form.
TEST(IgnoreParenImpCasts, AgreesWithTheFrontEndForEveryForm) {
  const char *const forms[] = {
      "x",           "(x)",          "((x))",          "(long)x",     "(int)(x)",
      "x + 1",       "-x",           "*ip",            "&x",          "__extension__ x",
      "(__extension__ (x))",         "_Generic(x, int: y, default: x)", "__builtin_choose_expr(1, x, y)",
      "(__builtin_choose_expr(0, x, (y)))", "uc",       "(uc)",        "d",
  };
  expectSameStripping(forms, [](const clang::Expr *e) { return tarvex::ignoreParenImpCasts(e); },
                      [](const clang::Expr *e) { return e->IgnoreParenImpCasts(); });
  // A temporary with a destructor: the full expression that ends its life is passed too.
  ExpressionSnippet s("struct S { ~S(); int m() const; }; void take(const S &); int get(S);",
                      "take(S()), get(S()) + S().m()", {"-xc++", "-std=c++17", "-w"});
  ASSERT_TRUE(s.expression);
  EXPECT_EQ(s.expression->getStmtClass(), clang::Stmt::ExprWithCleanupsClass);
  EXPECT_EQ(tarvex::ignoreParenImpCasts(s.expression), s.expression->IgnoreParenImpCasts());
  const auto *comma = llvm::dyn_cast<clang::BinaryOperator>(tarvex::ignoreParenImpCasts(s.expression));
  ASSERT_TRUE(comma);
  for (const clang::Expr *e : {comma->getLHS(), comma->getRHS()})
    EXPECT_EQ(tarvex::ignoreParenImpCasts(e), e->IgnoreParenImpCasts());
}

// Explicit casts too: the answer in line agrees with the front end's for every form,
// whichever node the implicit casts and parentheses stop at.
TEST(IgnoreParenCasts, AgreesWithTheFrontEndForEveryForm) {
  const char *const forms[] = {
      "x",        "(x)",           "(long)x",          "(int)(long)(x)",  "(long)(x + 1)",
      "x + 1",    "-x",            "*ip",              "(long)&x",        "__extension__ x",
      "(long)(__extension__ (x))", "_Generic(x, int: y, default: x)",     "(long)__builtin_choose_expr(1, x, y)",
      "uc",       "(char)uc",      "d",                "(long)d",         "7",
      "(long)7",  "ip[1]",         "(long)ip[1]",      "(long)(int)uc",
  };
  expectSameStripping(forms, [](const clang::Expr *e) { return tarvex::ignoreParenCasts(e); },
                      [](const clang::Expr *e) { return e->IgnoreParenCasts(); });
}

// The callee read at once for a name agrees with clang's general search for every form of
// callee, named or not.
TEST(CalleeDecl, AgreesWithTheFrontEndForEveryFormOfCallee) {
  struct Case {
    const char *expression;
    const char *named; // the callee's name, empty when the call names none
  };
  const Case cases[] = {
      {"get()", "get"},         {"(get)()", "get"},        {"(*get)()", "get"},
      {"(&get)()", "get"},      {"fp()", "fp"},            {"(*fp)()", "fp"},
      {"fps[0]()", ""},         {"(x ? get : get)()", ""}, {"__builtin_abs(x)", "__builtin_abs"},
      {"q.f()", "f"},           {"(*pq).f()", "f"},
  };
  const char *declarations = "int get(void); int (*fp)(void); int (*fps[2])(void);\n"
                             "struct Q { int (*f)(void); } q, *pq; int x;\n";
  for (const Case &c : cases) {
    ExpressionSnippet s(declarations, c.expression, {"-xc", "-std=c11", "-w"});
    const auto *call = llvm::dyn_cast_or_null<clang::CallExpr>(s.expression);
    ASSERT_TRUE(call) << c.expression;
    const clang::Decl *decl = tarvex::calleeDeclOf(call);
    EXPECT_EQ(decl, call->getCalleeDecl()) << c.expression;
    EXPECT_EQ(tarvex::directCalleeOf(call), call->getDirectCallee()) << c.expression;
    const auto *named = llvm::dyn_cast_or_null<clang::NamedDecl>(decl);
    EXPECT_EQ(named ? named->getName().str() : std::string(), c.named) << c.expression;
  }
  // A member function's callee is its member; an operator's the operator function.
  ExpressionSnippet s("struct S { int m(); int operator+(int); } o;", "o.m(), o + 1",
                      {"-xc++", "-std=c++17", "-w"});
  const auto *comma = llvm::dyn_cast_or_null<clang::BinaryOperator>(s.expression);
  ASSERT_TRUE(comma);
  for (const clang::Expr *e : {comma->getLHS(), comma->getRHS()}) {
    const auto *call = llvm::dyn_cast<clang::CallExpr>(e->IgnoreImplicit());
    ASSERT_TRUE(call);
    EXPECT_EQ(tarvex::calleeDeclOf(call), call->getCalleeDecl());
    EXPECT_TRUE(tarvex::directCalleeOf(call));
  }
}

// A syntax tree destroyed on another thread than the one that asked about it still ends
// that thread's generation: a later tree at the same address is not taken for it.
TEST(UnitGeneration, EndsForTheAskingThreadWhereverTheTreeIsDestroyed) {
  auto s = std::make_unique<ExpressionSnippet>(snippet("x"));
  const clang::ASTContext *address = &s->context();
  const unsigned asked = tarvex::unitGeneration(s->context());
  EXPECT_EQ(tarvex::unitGeneration(s->context()), asked);
  std::thread([&] { s.reset(); }).join();
  EXPECT_NE(tarvex::unitGeneration(), asked);
  // Asking about a tree at the address of the destroyed one begins a generation of its own.
  ExpressionSnippet next = snippet("y");
  const unsigned later = tarvex::unitGeneration(next.context());
  EXPECT_NE(later, asked);
  if (&next.context() == address) {
    EXPECT_EQ(tarvex::unitGeneration(next.context()), later);
  }
}

// A thread's first question makes its count; its later questions about the same tree,
// the short way, answer the same generation, and another tree begins a new one. The
// threads count apart: the other thread's questions leave this thread's generation.
TEST(UnitGeneration, FirstQuestionOfAThreadAndTheShortWay) {
  ExpressionSnippet first = snippet("x"), second = snippet("y");
  const unsigned here = tarvex::unitGeneration(first.context());
  std::thread([&] {
    const unsigned asked = tarvex::unitGeneration(first.context());
    EXPECT_EQ(tarvex::unitGeneration(), asked);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(tarvex::unitGeneration(first.context()), asked);
    }
    const unsigned other = tarvex::unitGeneration(second.context());
    EXPECT_NE(other, asked);
    EXPECT_EQ(tarvex::unitGeneration(second.context()), other);
    EXPECT_NE(tarvex::unitGeneration(first.context()), other);
  }).join();
  EXPECT_EQ(tarvex::unitGeneration(first.context()), here);
}

} // namespace
