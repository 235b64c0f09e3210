// Unit cases of the builtin query functions on expressions: constant evaluation with its
// conversions, the guards against value-dependent expressions, value categories and the
// stripping functions.
#include "BuiltinFamilyTestSupport.h"

#include "ast/WalkExtensions.h"

#include "clang/AST/Expr.h"

using namespace tarvex;
using namespace tarvex::test;

namespace {

/// The initializer of the variable `name`.
QueryValue initOf(BuiltinSnippet &s, const std::string &name) {
  // hasParent accepts only a direct child of the variable, so this is the outermost expression of
  // the initializer, with any implicit conversion still around it.
  return s.node(R"m(expr(hasParent(varDecl(hasName(")m" + std::string(name) + R"m(")))))m");
}

TEST(ExpressionBuiltins, ConstantEvaluation) {
  BuiltinSnippet s(R"c(
int f(void);
int x;
void t(void) {
int a = 1 + 2;
int b = x;
int c = (f(), 3);
double d = 3.5;
unsigned e = -1;
long long g = -1LL;
int h = -1;
unsigned long k = sizeof(int);
int m = f();
float n = 1.5f;
long double o = 0.1L;
double p = 0.0;
int q = 2;
void *r = (void *)0;
int s1 = 0;
int t = 1;
}
)c",
                   "t.c");
  // The unit is C, so the C++11 test answers false even for 1 + 2, while the integer constant
  // tests accept it.
  expectCases(s, initOf(s, "a"), {
      {"evaluateAsInt()", "3"},
      {"getIntegerConstantExpr()", "3"},
      {"isIntegerConstantExpr()", "true"},
      {"isConstantExpr()", "true"},
      {"isCXX98IntegralConstantExpr()", "true"},
      {"isCXX11ConstantExpr()", "false"},
  });
  // x is an ordinary global whose value is not known at compile time, so neither an integer nor a
  // truth value can be given.
  expectCases(s, initOf(s, "b"), {
      {"evaluateAsInt()", "<None>"},
      {"evaluateAsBooleanCondition()", "<None>"},
      {"isConstantExpr()", "false"},
  });
  // A call with a side effect: no integer value, yet a known truth value.
  expectCases(s, initOf(s, "c"), {
      {"evaluateAsInt()", "<None>"},
      {"evaluateAsBooleanCondition()", "true"},
  });
  expectCases(s, initOf(s, "d"), {
      {"evaluateAsInt()", "<None>"},
      {"evaluateAsFloat()", "3.500000"},
  });
  // The bits of the value, read without sign up to 64 bits.
  expectCases(s, initOf(s, "h"), {{"evaluateAsInt()", "4294967295"}, {"getIntegerConstantExpr()", "4294967295"}});
  // -1LL already fills 64 bits and prints as -1, unlike the 32-bit -1 of h, which is widened
  // without sign.
  expectCases(s, initOf(s, "g"), {{"evaluateAsInt()", "-1"}});
  expectCases(s, initOf(s, "k"), {{"getIntegerConstantExpr()", "4"}});
  expectCases(s, initOf(s, "m"), {{"getIntegerConstantExpr()", "<None>"}, {"hasNonTrivialCall()", "true"}});
  expectCases(s, initOf(s, "n"), {{"evaluateAsFloat()", "1.500000"}, {"evaluateAsInt()", "<None>"}});
  // The integer and floating queries do not convert into each other: the int 2 has no floating
  // value, just as 3.5 has no integer value. The truth value works for both kinds.
  expectCases(s, initOf(s, "q"), {{"evaluateAsFloat()", "<None>"}, {"evaluateAsBooleanCondition()", "true"}});
  expectCases(s, initOf(s, "p"), {{"evaluateAsBooleanCondition()", "false"}});
  expectCases(s, initOf(s, "r"), {{"isNullPointerConstant()", "true"}});
  expectCases(s, initOf(s, "s1"), {{"isNullPointerConstant()", "true"}});
  expectCases(s, initOf(s, "t"), {{"isNullPointerConstant()", "false"}});
  // Without an ASTContext nothing is evaluated.
  expectCases(s, initOf(s, "a"), {
      {"evaluateAsInt()", "<None>"},
      {"evaluateAsBooleanCondition()", "<None>"},
      {"isIntegerConstantExpr()", "false"},
      {"isNullPointerConstant()", "false"},
      {"ignoreParenNoopCasts()", "<None>"},
      {"isLValue()", "false"},
  }, false);
}

TEST(ExpressionBuiltins, LongDoubleRoundsToNearestDouble) {
  BuiltinSnippet s("long double o = 0.1L;\n", "t.c");
  QueryValue init = s.node(R"m(expr(hasParent(varDecl(hasName("o")))))m");
  // value() is used in place of eval(), because the printed form has six decimals and would hide
  // an error in the last bit.
  QueryValue v = s.value("evaluateAsFloat()", init);
  // The floating member is compared only once the query is known to have given a value.
  ASSERT_TRUE(v.hasPayload);
  // The comparison is exact on purpose. 0.1L has more digits than a double holds, and cutting them
  // off would give the double just below 0.1; only rounding to nearest gives 0.1 itself.
  EXPECT_EQ(v.floating, 0.1);
}

TEST(ExpressionBuiltins, ValueDependentExpressionsAreNotEvaluated) {
  // One standard lies before C++11 and one after it, and the C++98 and C++11 constant tests are
  // asked under both.
  for (const char *standard : {"-std=c++98", "-std=c++17"}) {
    BuiltinSnippet s("template <int N> int f() { return N + 1; }\n", "t.cpp", {standard});
    // f is never instantiated, so the one binary operator in the unit is N + 1 with N still open.
    QueryValue sum = s.node(R"m(binaryOperator())m");
    expectCases(s, sum, {
        {"isValueDependent()", "true"},
        {"evaluateAsInt()", "<None>"},
        {"evaluateAsBooleanCondition()", "<None>"},
        {"getIntegerConstantExpr()", "<None>"},
        {"isIntegerConstantExpr()", "false"},
        {"isConstantExpr()", "false"},
        {"isCXX98IntegralConstantExpr()", "false"},
        {"isCXX11ConstantExpr()", "false"},
        {"isNullPointerConstant()", "false"},
    });
  }
}

TEST(ExpressionBuiltins, CategoriesStrippingAndCallees) {
  BuiltinSnippet s(R"cpp(
namespace std { template <class T> T &&move(T &t) { return static_cast<T &&>(t); } }
struct B { int bits : 3; int m; int g(); };
int x;
int use(B &b) {
  int y = (x);
  int z = b.bits;
  std::move(x);
  return x + y + z;
}
)cpp",
                   "t.cpp", {"-std=c++17"});
  // The initializer (x) is an implicit cast around parentheses around the reference to x. Each
  // stripping function stops at the first layer it does not handle: ignoreParens stays on the
  // cast, ignoreImpCasts ends at the parentheses, and ignoreParenImpCasts reaches the reference.
  QueryValue paren = s.node(R"m(implicitCastExpr(hasParent(varDecl(hasName("y")))))m");
  expectCases(s, paren, {
      {"ignoreParenImpCasts()", "<DeclRefExpr>"},
      {"ignoreParens()", "<ImplicitCastExpr>"},
      {"ignoreImpCasts()", "<ParenExpr>"},
      {"isRValue()", "true"},
      {"isLValue()", "false"},
      {"getType()", "int"},
  });
  // x is used three times in use(), so the parent is part of the matcher to select the one in
  // parentheses.
  expectCases(s, s.node(R"m(declRefExpr(to(varDecl(hasName("x"))), hasParent(parenExpr())))m"), {
      {"isLValue()", "true"},
      {"isRValue()", "false"},
      {"isGLValue()", "true"},
  });
  QueryValue bitField = s.node(R"m(memberExpr(member(hasName("bits"))))m");
  expectCases(s, bitField, {
      {"refersToBitField()", "true"},
      {"getSourceBitField()", "B::bits"},
      {"isOrdinaryOrBitFieldObject()", "true"},
  });
  // move returns an rvalue reference, so the call is an xvalue and therefore also a glvalue.
  expectCases(s, s.node(R"m(callExpr(callee(functionDecl(hasName("move")))))m"), {
      {"isXValue()", "true"},
      {"isGLValue()", "true"},
      {"getReferencedDeclOfCallee(getCallee())", "std::move"},
  });
  expectCases(s, s.node(R"m(binaryOperator(hasRHS(ignoringImpCasts(declRefExpr(to(varDecl(hasName("z"))))))))m"), {
      {"str(getSpellingLineNumber(getExprLoc()) \":\" getSpellingColumnNumber(getExprLoc()))", "9:16"},
  });
}

TEST(ExpressionBuiltins, ChainsEvaluatedDuringAWalk) {
  // While a unit is walked the answers are kept, and an operator over an operand that does
  // not evaluate is known not to evaluate: the chain over x is settled in one pass, asked
  // top-down as the walk asks it.
  std::string code = "int x;\nvoid t(void) {\nint y = x";
  // Additions group to the left, so this makes a tree 3000 operators deep with x at the bottom. If
  // no answer were kept, asking at each operator could mean descending the rest of the chain every
  // time.
  for (int i = 0; i < 3000; ++i)
    code += " + 1";
  code += ";\nint j = 1 + 2 + x + 3;\nint k = 1 + 2 + 3;\nint c = 1";
  for (int i = 0; i < 3000; ++i)
    code += " + 1";
  code += ";\n}\n";
  BuiltinSnippet s(code, "t.c");
  // Filling this slot is what puts the queries into the state of a walk; it is shared state
  // outside the snippet and is cleared again at the end.
  setCurrentASTContextSlot(&s.ast());
  auto chain = matchStmts(R"m(binaryOperator(hasAncestor(varDecl(hasName("y")))))m", s.ast());
  ASSERT_EQ(chain.size(), 3000u);
  size_t empty = 0;
  for (const auto &n : chain)
    empty += s.eval("evaluateAsInt()", QueryValue::ofStmt(n)) == "<None>";
  EXPECT_EQ(empty, 3000u);
  // A chain of constants: each node is computed from the one below it, 3001 down to 2.
  auto constants = matchStmts(R"m(binaryOperator(hasAncestor(varDecl(hasName("c")))))m", s.ast());
  ASSERT_EQ(constants.size(), 3000u);
  size_t right = 0;
  // The matches come outermost first: index 0 is the whole sum, 3001, and index 2999 is 1 + 1,
  // which is 2.
  for (size_t i = 0; i < constants.size(); ++i)
    right += s.eval("evaluateAsInt()", QueryValue::ofStmt(constants[i])) ==
             std::to_string(3001 - i);
  EXPECT_EQ(right, 3000u);
  for (const char *name : {"j", "k"}) {
    std::vector<std::string> values;
    for (const clang::Stmt *n : matchStmts(R"m(binaryOperator(hasAncestor(varDecl(hasName(")m" + std::string(name) + R"m(")))))m", s.ast()))
      values.push_back(s.eval("evaluateAsInt()", QueryValue::ofStmt(n)));
    // For j, the two outer sums contain x and have no value, but 1 + 2 below them must still give
    // 3, so a failure spreads only upwards. For k, the sums are 6 and 3.
    EXPECT_EQ(values, (std::string(name) == "j" ? std::vector<std::string>{"<None>", "<None>", "3"}
                                                : std::vector<std::string>{"6", "3"}))
        << name;
  }
  setCurrentASTContextSlot(nullptr);
}

TEST(ExpressionBuiltins, KeptAnswersAgreeWithTheEvaluator) {
  // Every expression of the unit asked top-down during a walk (answers kept, operators
  // computed from their operands) and then without a walk (the evaluator alone): the same.
  const char *code = R"c(
enum E { A = 3, B = -2 };
const int k = 7;
int x;
unsigned u;
void t(void) {
  int i1 = 2147483647 + 1;
  int i2 = -2147483647 - 1;
  int i3 = -(-2147483647 - 1);
  unsigned u1 = 0u - 1u;
  unsigned u2 = 4000000000u * 2u;
  unsigned u3 = 4294967295u + 2u + 1u;
  long long l1 = 9223372036854775807LL * 2;
  int i4 = (5 / 0) + 1;
  int i5 = 7 % 3 + 1 / 2;
  int i6 = (1 << 31) + (1 << 33);
  int i7 = A * B + (A < B) - (A == 3) + ~A;
  char c1 = (char)300 + 1;
  short s1 = (short)(70000 + k);
  unsigned char uc = 255 + (unsigned char)2;
  int i8 = (x + 1) * 0 + (u > 1);
  long l2 = (long)u + 1 - -(-1);
  int i9 = (1, 2) + (x ? 1 : 2) + (1 && x) + !5;
  _Bool b1 = 2 + 3;
  int i10 = (int)(unsigned short)-1 ^ 0xff | 3 & 5;
  long long l3 = -9223372036854775807LL - 1 - 1;
}
)c";
  // The initializers gather the cases where computing from operands could part from the evaluator:
  // signed overflow, unsigned wrap-around, division by zero, oversized shifts, narrowing casts and
  // unknown operands. For u3, 4294967295u + 2u wraps to 1, and adding 1u gives 2.
  BuiltinSnippet s(code, "t.c");
  auto all = matchStmts(R"m(expr(hasAncestor(functionDecl(hasName("t")))))m", s.ast());
  std::vector<std::string> walked, alone;
  setCurrentASTContextSlot(&s.ast());
  for (const auto &n : all)
    walked.push_back(s.eval("evaluateAsInt()", QueryValue::ofStmt(n)));
  setCurrentASTContextSlot(nullptr);
  for (const auto &n : all)
    alone.push_back(s.eval("evaluateAsInt()", QueryValue::ofStmt(n)));
  // A lower bound on the matches keeps the comparison from passing on an empty or nearly empty
  // list.
  ASSERT_GT(all.size(), 140u);
  EXPECT_EQ(walked, alone);
  // Bottom-up as well: the innermost nodes asked first.
  std::vector<std::string> upward;
  setCurrentASTContextSlot(&s.ast());
  // Going backwards through the same list asks operands before the operators that use them, so an
  // operator meets answers that were already asked for.
  for (auto n = all.rbegin(); n != all.rend(); ++n)
    upward.push_back(s.eval("evaluateAsInt()", QueryValue::ofStmt(*n)));
  setCurrentASTContextSlot(nullptr);
  // The answers were gathered from last to first, so they are turned round to line up with those
  // in alone.
  std::reverse(upward.begin(), upward.end());
  EXPECT_EQ(upward, alone);
}

} // namespace
