// Unit cases of the builtin query functions on operators, casts, literals, subscripts,
// calls, constructions, declaration references, lambdas and member accesses.
#include "BuiltinFamilyTestSupport.h"

using namespace tarvex;
using namespace tarvex::test;
using namespace clang::ast_matchers;

namespace {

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
  expectCases(s, s.node(binaryOperator(hasOperatorName("<"))), {
      {"getOpcodeStr()", "<"},
      {"isComparisonOp()", "true"},
      {"isRelationalOp()", "true"},
      {"isEqualityOp()", "false"},
      {"getLHS()", "<ImplicitCastExpr>"},
  });
  expectCases(s, s.node(unaryOperator(hasOperatorName("++"), hasAncestor(varDecl(hasName("post"))))), {
      {"getOpcodeStr()", "++"},
      {"isPostfix()", "true"},
      {"isPrefix()", "false"},
      {"isIncrementOp()", "true"},
      {"isDecrementOp()", "false"},
      {"isArithmeticOp()", "false"},
  });
  expectCases(s, s.node(unaryOperator(hasOperatorName("++"), hasAncestor(varDecl(hasName("pre"))))), {
      {"getOpcodeStr()", "++"},
      {"isPostfix()", "false"},
      {"isPrefix()", "true"},
  });
  // a[i] and i[a]: the base is the array either way; the left side is what is written first.
  auto names = [](const std::string &query) {
    return "getDecl(DeclRefExpr(ignoreParenImpCasts(" + query + ")))";
  };
  for (const char *name : {"s1", "s2"}) {
    QueryValue subscript = s.node(arraySubscriptExpr(hasAncestor(varDecl(hasName(name)))));
    EXPECT_EQ(s.eval("str(" + names("getBase()") + " \" \" " + names("getIdx()") + ")", subscript), "arr i") << name;
    EXPECT_EQ(s.eval(names("getLHS()"), subscript), std::string(name) == "s1" ? "arr" : "i") << name;
  }
  expectCases(s, s.node(implicitCastExpr(hasParent(varDecl(hasName("decayed"))))), {
      {"getCastKindName()", "ArrayToPointerDecay"},
      {"getSubExpr()", "<DeclRefExpr>"},
      {"getConversionFunction()", "<None>"},
  });
}

TEST(OperatorBuiltins, CallsConstructionsAndMembers) {
  BuiltinSnippet s(kCxx, "t.cpp", {"-std=c++20"});
  QueryValue call = s.node(callExpr(callee(functionDecl(hasName("f")))));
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
  expectCases(s, call, {{"getCallReturnType()", "<None>"}, {"hasUnusedResultAttr()", "false"}}, false);
  QueryValue made = s.node(cxxConstructExpr(hasParent(varDecl(hasName("made")))));
  expectCases(s, made, {
      {"getNumArgs()", "2"},
      {"getArg(2)", "<CXXDefaultArgExpr>"},
      {"getArg(3)", "<None>"},
      {"getConstructor()", "P::P"},
      {"isListInitialization()", "false"},
  });
  expectCases(s, s.node(memberExpr(member(hasName("v")), hasAncestor(varDecl(hasName("m"))))), {
      {"isArrow()", "true"},
      {"getMemberDecl()", "P::v"},
      {"hasQualifier()", "false"},
      {"isImplicitAccess()", "false"},
  });
  expectCases(s, s.node(memberExpr(hasAncestor(varDecl(hasName("viaVirt"))))), {
      {"performsVirtualDispatch()", "true"},
  });
  expectCases(s, s.node(memberExpr(hasAncestor(varDecl(hasName("viaQual"))))), {
      {"performsVirtualDispatch()", "false"},
      {"hasQualifier()", "true"},
  });
  expectCases(s, s.node(memberExpr(hasAncestor(varDecl(hasName("viaVirt"))))), {{"performsVirtualDispatch()", "<None>"}},
              false);
  // m standing for this->m is an implicit access; this->mem written out is not.
  expectCases(s, s.node(memberExpr(member(hasName("mem")), hasAncestor(cxxMethodDecl(hasName("get"))))),
              {{"isImplicitAccess()", "true"}});
  expectCases(s, s.node(memberExpr(member(hasName("mem")), hasAncestor(cxxMethodDecl(hasName("getThis"))))),
              {{"isImplicitAccess()", "false"}});
}

TEST(OperatorBuiltins, LiteralsAndLambdas) {
  BuiltinSnippet s(kCxx, "t.cpp", {"-std=c++20"});
  expectCases(s, s.node(integerLiteral(hasParent(varDecl(hasName("big"))))), {{"getValue()", "-1"}});
  expectCases(s, s.node(integerLiteral(hasParent(varDecl(hasName("half"))))), {{"getValue()", "-9223372036854775808"}});
  QueryValue tenth = s.node(floatLiteral(hasParent(varDecl(hasName("tenth")))));
  expectCases(s, tenth, {{"isExact()", "false"}});
  expectCases(s, s.node(characterLiteral(hasParent(varDecl(hasName("wide"))))), {
      {"getValue()", "65"},
      {"isWide()", "true"},
      {"isAscii()", "false"},
  });
  expectCases(s, s.node(characterLiteral(hasAncestor(varDecl(hasName("high"))))), {
      {"getValue()", "4294967295"},
      {"isAscii()", "true"},
  });
  expectCases(s, s.node(cxxBoolLiteral(hasParent(varDecl(hasName("yes"))))), {{"getValue()", "true"}});
  expectCases(s, s.node(lambdaExpr(hasAncestor(varDecl(hasName("none"))))), {
      {"hasDefaultCapture()", "false"},
      {"hasDefaultCaptureByCopy()", "false"},
      {"hasDefaultCaptureByReference()", "false"},
      {"isGenericLambda()", "false"},
      {"getDependentCallOperator()", "<None>"},
      {"hasExplicitParameters()", "true"},
      {"isMutable()", "false"},
  });
  expectCases(s, s.node(lambdaExpr(hasAncestor(varDecl(hasName("byCopy"))))), {
      {"hasDefaultCapture()", "true"},
      {"hasDefaultCaptureByCopy()", "true"},
      {"hasDefaultCaptureByReference()", "false"},
      {"hasExplicitParameters()", "false"},
  });
  expectCases(s, s.node(lambdaExpr(hasAncestor(varDecl(hasName("byRef"))))), {
      {"hasDefaultCapture()", "true"},
      {"hasDefaultCaptureByCopy()", "false"},
      {"hasDefaultCaptureByReference()", "true"},
  });
  expectCases(s, s.node(lambdaExpr(hasAncestor(varDecl(hasName("generic"))))), {
      {"isGenericLambda()", "true"},
      {"getDependentCallOperator()", "use(int, int, P *)::(anonymous class)::operator()"},
  });
}

TEST(OperatorBuiltins, FloatLiteralKeepsItsPrecision) {
  BuiltinSnippet s(kCxx, "t.cpp", {"-std=c++20"});
  QueryValue tenth = s.node(floatLiteral(hasParent(varDecl(hasName("tenth")))));
  QueryValue v = s.value("getValue()", tenth);
  ASSERT_TRUE(v.hasPayload);
  EXPECT_EQ(v.floating, double(0.1f));
}

} // namespace
