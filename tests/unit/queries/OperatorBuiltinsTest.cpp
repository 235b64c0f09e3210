// Unit cases of the builtin query functions on operators, casts, literals, subscripts,
// calls, constructions, declaration references, lambdas and member accesses.
#include "BuiltinFamilyTestSupport.h"

using namespace tarvex;
using namespace tarvex::test;

namespace {

// Each test parses this one snippet and finds its node by the name of the variable declared around
// it, so those names have to stay in step with the matchers. The "<" in lt and the call of f are
// matched without an ancestor; a second one of either would leave these matchers no longer tied to
// a single node.
const char *kCxx = R"cpp(
namespace std {
template <class T> struct strong_ordering { static const strong_ordering less; };
}
struct P { int v; P(int a, int b = 7); int get() const { return v; } virtual int virt(); };
int f(int a, int b = 2);
int arr[4];
void use(int i, int j, P *pp) {
  int lt = i < j;
  int post = i++;
  int pre = ++j;
  int s1 = arr[i];
  int s2 = i[arr];
  int call = f(i);
  P made(1);
  int m = pp->v;
  int viaVirt = pp->virt();
  int viaQual = pp->P::virt();
  unsigned long long big = 18446744073709551615ULL;
  unsigned long long half = 9223372036854775808ULL;
  float tenth = 0.1f;
  wchar_t wide = L'A';
  char high = '\xff';
  bool yes = true;
  auto none = [](int q) { return q; };
  auto byCopy = [=] { return i; };
  auto byRef = [&] { return j; };
  auto generic = [](auto q) { return q; };
  int *decayed = arr;
}
struct M { int mem; int get() { return mem; } int getThis() { return this->mem; } };
)cpp";

TEST(OperatorBuiltins, OperatorsAndSubscripts) {
  BuiltinSnippet s(kCxx, "t.cpp", {"-std=c++20"});
  // Reading i for the comparison needs an lvalue-to-rvalue conversion, so the left operand is the
  // implicit cast around the reference and not the reference itself.
  expectCases(s, s.node(R"m(binaryOperator(hasOperatorName("<")))m"), {
      {"getOpcodeStr()", "<"},
      {"isComparisonOp()", "true"},
      {"isRelationalOp()", "true"},
      {"isEqualityOp()", "false"},
      {"getLHS()", "<ImplicitCastExpr>"},
  });
  // Both ++ expressions match by operator name, so the enclosing variable tells them apart. Clang
  // counts only +, -, ~ and ! as arithmetic unary operators, hence an increment that is not
  // arithmetic.
  expectCases(s, s.node(R"m(unaryOperator(hasOperatorName("++"), hasAncestor(varDecl(hasName("post")))))m"), {
      {"getOpcodeStr()", "++"},
      {"isPostfix()", "true"},
      {"isPrefix()", "false"},
      {"isIncrementOp()", "true"},
      {"isDecrementOp()", "false"},
      {"isArithmeticOp()", "false"},
  });
  expectCases(s, s.node(R"m(unaryOperator(hasOperatorName("++"), hasAncestor(varDecl(hasName("pre")))))m"), {
      {"getOpcodeStr()", "++"},
      {"isPostfix()", "false"},
      {"isPrefix()", "true"},
  });
  // a[i] and i[a]: the base is the array either way; the left side is what is written first.
  auto names = [](const std::string &query) {
    // The array sits under a decay cast and the index under a load, so the query strips implicit
    // casts before it narrows to DeclRefExpr and asks for the declaration.
    return "getDecl(DeclRefExpr(ignoreParenImpCasts(" + query + ")))";
  };
  for (const char *name : {"s1", "s2"}) {
    QueryValue subscript = s.node(R"m(arraySubscriptExpr(hasAncestor(varDecl(hasName(")m" + std::string(name) + R"m(")))))m");
    EXPECT_EQ(s.eval("str(" + names("getBase()") + " \" \" " + names("getIdx()") + ")", subscript), "arr i") << name;
    // Unlike the base, the left side follows the source order: arr for arr[i], i for i[arr].
    EXPECT_EQ(s.eval(names("getLHS()"), subscript), std::string(name) == "s1" ? "arr" : "i") << name;
  }
  // Decay is a standard conversion, so no user-defined conversion function stands behind this
  // cast.
  expectCases(s, s.node(R"m(implicitCastExpr(hasParent(varDecl(hasName("decayed")))))m"), {
      {"getCastKindName()", "ArrayToPointerDecay"},
      {"getSubExpr()", "<DeclRefExpr>"},
      {"getConversionFunction()", "<None>"},
  });
}

TEST(OperatorBuiltins, CallsConstructionsAndMembers) {
  BuiltinSnippet s(kCxx, "t.cpp", {"-std=c++20"});
  QueryValue call = s.node(R"m(callExpr(callee(functionDecl(hasName("f")))))m");
  // Arguments count from 1, and 0 or anything past the last one has no value. f(i) writes one
  // argument, but the default b = 2 fills the second place, so getNumArgs() is 2 and getArg(3) is
  // the first index beyond the end.
  expectCases(s, call, {
      {"getNumArgs()", "2"},
      {"getArg(0)", "<None>"},
      {"getArg(1)", "<ImplicitCastExpr>"},
      {"getArg(2)", "<CXXDefaultArgExpr>"},
      {"getArg(3)", "<None>"},
      {"getDirectCallee()", "f"},
      {"getCalleeDecl()", "f"},
      {"getCallReturnType()", "int"},
      {"hasUnusedResultAttr()", "false"},
      {"isCallToStdMove()", "false"},
  });
  // With false as the last argument, the same call node no longer has a return type to give, while
  // the attribute question still answers false instead of going without a value.
  expectCases(s, call, {{"getCallReturnType()", "<None>"}, {"hasUnusedResultAttr()", "false"}}, false);
  QueryValue made = s.node(R"m(cxxConstructExpr(hasParent(varDecl(hasName("made")))))m");
  // made(1) leaves b to its default of 7, which again counts as argument 2, so constructions
  // number their arguments as calls do.
  expectCases(s, made, {
      {"getNumArgs()", "2"},
      {"getArg(2)", "<CXXDefaultArgExpr>"},
      {"getArg(3)", "<None>"},
      {"getConstructor()", "P::P"},
      {"isListInitialization()", "false"},
  });
  expectCases(s, s.node(R"m(memberExpr(member(hasName("v")), hasAncestor(varDecl(hasName("m")))))m"), {
      {"isArrow()", "true"},
      {"getMemberDecl()", "P::v"},
      {"hasQualifier()", "false"},
      {"isImplicitAccess()", "false"},
  });
  expectCases(s, s.node(R"m(memberExpr(hasAncestor(varDecl(hasName("viaVirt")))))m"), {
      {"performsVirtualDispatch()", "true"},
  });
  // Naming the class in pp->P::virt() fixes the function called, so there is no dispatch even
  // though virt is virtual and pp is a pointer.
  expectCases(s, s.node(R"m(memberExpr(hasAncestor(varDecl(hasName("viaQual")))))m"), {
      {"performsVirtualDispatch()", "false"},
      {"hasQualifier()", "true"},
  });
  expectCases(s, s.node(R"m(memberExpr(hasAncestor(varDecl(hasName("viaVirt")))))m"), {{"performsVirtualDispatch()", "<None>"}},
              false);
  // m standing for this->m is an implicit access; this->mem written out is not.
  expectCases(s, s.node(R"m(memberExpr(member(hasName("mem")), hasAncestor(cxxMethodDecl(hasName("get")))))m"),
              {{"isImplicitAccess()", "true"}});
  expectCases(s, s.node(R"m(memberExpr(member(hasName("mem")), hasAncestor(cxxMethodDecl(hasName("getThis")))))m"),
              {{"isImplicitAccess()", "false"}});
}

TEST(OperatorBuiltins, LiteralsAndLambdas) {
  BuiltinSnippet s(kCxx, "t.cpp", {"-std=c++20"});
  // The value is held as a signed 64-bit number: 18446744073709551615 has all 64 bits set and
  // reads as -1.
  expectCases(s, s.node(R"m(integerLiteral(hasParent(varDecl(hasName("big")))))m"), {{"getValue()", "-1"}});
  // 9223372036854775808 is 2^63, just the sign bit, and so reads as the smallest signed value.
  expectCases(s, s.node(R"m(integerLiteral(hasParent(varDecl(hasName("half")))))m"), {{"getValue()", "-9223372036854775808"}});
  QueryValue tenth = s.node(R"m(floatLiteral(hasParent(varDecl(hasName("tenth")))))m");
  // One tenth has no finite binary expansion, so the literal had to be rounded.
  expectCases(s, tenth, {{"isExact()", "false"}});
  expectCases(s, s.node(R"m(characterLiteral(hasParent(varDecl(hasName("wide")))))m"), {
      {"getValue()", "65"},
      {"isWide()", "true"},
      {"isAscii()", "false"},
  });
  // Where plain char is signed, '\xff' is -1; extended to 32 bits and read as unsigned it becomes
  // 4294967295, not 255.
  expectCases(s, s.node(R"m(characterLiteral(hasAncestor(varDecl(hasName("high")))))m"), {
      {"getValue()", "4294967295"},
      {"isAscii()", "true"},
  });
  expectCases(s, s.node(R"m(cxxBoolLiteral(hasParent(varDecl(hasName("yes")))))m"), {{"getValue()", "true"}});
  expectCases(s, s.node(R"m(lambdaExpr(hasAncestor(varDecl(hasName("none")))))m"), {
      {"hasDefaultCapture()", "false"},
      {"hasDefaultCaptureByCopy()", "false"},
      {"hasDefaultCaptureByReference()", "false"},
      {"isGenericLambda()", "false"},
      {"getDependentCallOperator()", "<None>"},
      {"hasExplicitParameters()", "true"},
      {"isMutable()", "false"},
  });
  // [=] { ... } has no parameter list at all, which is what makes hasExplicitParameters() false
  // here and true for [](int q).
  expectCases(s, s.node(R"m(lambdaExpr(hasAncestor(varDecl(hasName("byCopy")))))m"), {
      {"hasDefaultCapture()", "true"},
      {"hasDefaultCaptureByCopy()", "true"},
      {"hasDefaultCaptureByReference()", "false"},
      {"hasExplicitParameters()", "false"},
  });
  expectCases(s, s.node(R"m(lambdaExpr(hasAncestor(varDecl(hasName("byRef")))))m"), {
      {"hasDefaultCapture()", "true"},
      {"hasDefaultCaptureByCopy()", "false"},
      {"hasDefaultCaptureByReference()", "true"},
  });
  // The auto parameter turns the call operator into a template, which only a generic lambda has.
  // Its printed name runs through use(...) because the closure class is local to that function.
  expectCases(s, s.node(R"m(lambdaExpr(hasAncestor(varDecl(hasName("generic")))))m"), {
      {"isGenericLambda()", "true"},
      {"getDependentCallOperator()", "use(int, int, P *)::(anonymous class)::operator()"},
  });
}

TEST(OperatorBuiltins, FloatLiteralKeepsItsPrecision) {
  BuiltinSnippet s(kCxx, "t.cpp", {"-std=c++20"});
  QueryValue tenth = s.node(R"m(floatLiteral(hasParent(varDecl(hasName("tenth")))))m");
  QueryValue v = s.value("getValue()", tenth);
  ASSERT_TRUE(v.hasPayload);
  // Exact equality is intended. 0.1f is about 0.10000000149, and widening a float to double
  // changes nothing, so a value parsed straight as the double 0.1 would fail here.
  EXPECT_EQ(v.floating, double(0.1f));
}

} // namespace
