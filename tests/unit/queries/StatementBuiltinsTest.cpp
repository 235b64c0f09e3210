// Unit cases of the builtin query functions on statements.
#include "BuiltinFamilyTestSupport.h"

using namespace tarvex;
using namespace tarvex::test;

namespace {

// The layout matters to the tests: the blocks of g are taken by position, and the labels of the
// first switch are told apart by their columns.
const char *kCxx = R"cpp(
int f();
void g(int x) {
  { x; ; }
  { ; ; }
  { }
  switch (x) { case 1: break; case 2: break; default: break; }
  if (int v = f()) { x = v; }
  if (x) x = 1;
  if constexpr (false) x = 2;
  if constexpr (true) x = 3;
  if constexpr (false) x = 4; else x = 5;
  try { f(); } catch (int e) { } catch (...) { }
  for (int i = 0; i < 3; ++i) { }
  for (;;) { break; }
  while (x) { --x; }
  do { } while (x);
  switch (x) { L2: case 3: [[likely]] f(); }
  goto L2;
}
int h() { return 1; }
void k() { return; }
)cpp";

TEST(StatementBuiltins, BlocksAndSwitches) {
  BuiltinSnippet s(kCxx, "t.cpp", {"-std=c++20"});
  // Matches only blocks standing directly in the body of g. The bodies of loops, if and try have
  // another parent, so indexes 0 to 2 are the three blocks at the top, in source order.
  auto blocks = matchStmts(R"m(compoundStmt(hasParent(compoundStmt(hasParent(functionDecl(hasName("g")))))))m", s.ast());
  ASSERT_GE(blocks.size(), 3u);
  QueryValue xBlock = QueryValue::ofStmt(blocks[0]);
  QueryValue nullBlock = QueryValue::ofStmt(blocks[1]);
  QueryValue emptyBlock = QueryValue::ofStmt(blocks[2]);
  // A call without a node argument works on the node passed here. Statements count from 1, so 0
  // and 3 both fall outside this block of two. getStmtExprResult skips the trailing null statement
  // and finds x.
  expectCases(s, xBlock, {
      {"getNumStmts()", "2"},
      {"getStmt(0)", "<None>"},
      {"getStmt(1)", "<DeclRefExpr>"},
      {"getStmt(2)", "<NullStmt>"},
      {"getStmt(3)", "<None>"},
      {"getStmtExprResult()", "<DeclRefExpr>"},
  });
  // With nothing but null statements in the block, the result is a null statement, not an empty
  // value.
  expectCases(s, nullBlock, {{"getStmtExprResult()", "<NullStmt>"}});
  expectCases(s, emptyBlock, {{"getStmtExprResult()", "<None>"}, {"getStmt(1)", "<None>"}});

  // The list of cases runs from the last label written to the first.
  QueryValue sw = s.node(R"m(switchStmt(has(compoundStmt(has(defaultStmt())))))m");
  // Only the first switch has a default label. Two spaces and "switch (x) { " put case 1 at column
  // 16, and each "case 1: break; " adds 15, giving 31 and 46. The chain is walked backwards from
  // 46 and ends with no value after the third label.
  expectCases(s, sw, {
      {"getFirstSwitchCase()", "<DefaultStmt>"},
      {"getSpellingColumnNumber(getBeginLoc(getFirstSwitchCase()))", "46"},
      {"getSpellingColumnNumber(getBeginLoc(getNextSwitchCase(getFirstSwitchCase())))", "31"},
      {"getSpellingColumnNumber(getBeginLoc(getNextSwitchCase(getNextSwitchCase(getFirstSwitchCase()))))", "16"},
      {"getNextSwitchCase(getNextSwitchCase(getNextSwitchCase(getFirstSwitchCase())))", "<None>"},
      {"getConditionVariable()", "<None>"},
      {"getStmtClassName()", "SwitchStmt"},
  });
  QueryValue labelled = s.node(R"m(labelStmt())m");
  // For "L2: case 3: [[likely]] f();" stripping goes through the label, the case and the attribute
  // to the call, while getSubStmt takes one step and stops at the case.
  expectCases(s, labelled, {
      {"getName()", "L2"},
      {"getStmtClassName(stripLabelLikeStatements())", "CallExpr"},
      {"getStmtClassName(getSubStmt())", "CaseStmt"},
      {"getStmtClassName()", "LabelStmt"},
  });
  // A statement that is not a label comes back unchanged.
  expectCases(s, s.node(R"m(gotoStmt())m"), {{"getLabel()", "L2"}, {"stripLabelLikeStatements()", "<GotoStmt>"}});
}

TEST(StatementBuiltins, IfTryAndLoops) {
  BuiltinSnippet s(kCxx, "t.cpp", {"-std=c++20"});
  // The variable v is declared in the condition, so it is not an init statement and getInit has no
  // value. An ordinary if discards no branch, hence no nondiscarded case.
  expectCases(s, s.node(R"m(ifStmt(hasConditionVariableStatement(declStmt())))m"), {
      {"getConditionVariable()", "v"},
      {"getConditionVariableDeclStmt()", "<DeclStmt>"},
      {"getElse()", "<None>"},
      {"getInit()", "<None>"},
      {"isConstexpr()", "false"},
      {"getNondiscardedCase()", "<None>"},
  });
  auto constexprIfs = matchStmts(R"m(ifStmt(isConstexpr()))m", s.ast());
  ASSERT_EQ(constexprIfs.size(), 3u);
  std::vector<std::string> kept;
  for (const auto &n : constexprIfs)
    kept.push_back(s.eval("str(getNondiscardedCase())", QueryValue::ofStmt(n)));
  // In source order: false without an else keeps nothing, true keeps "x = 3", and false with an
  // else keeps "x = 5".
  EXPECT_EQ(kept, (std::vector<std::string>{"<None>", "<BinaryOperator>", "<BinaryOperator>"}));
  // The last argument, false, evaluates without an AST context. The condition cannot be evaluated
  // then, so the if that kept "x = 3" above has no value here.
  expectCases(s, QueryValue::ofStmt(constexprIfs[1]), {{"getNondiscardedCase()", "<None>"}},
              false);
  QueryValue tryStatement = s.node(R"m(cxxTryStmt())m");
  // Handlers count from 1, so 0 and 3 give no value. The second is "catch (...)", which has
  // neither a type nor a declaration.
  expectCases(s, tryStatement, {
      {"getNumHandlers()", "2"},
      {"getCaughtType(getHandler(1))", "int"},
      {"getExceptionDecl(getHandler(1))", "e"},
      {"getCaughtType(getHandler(2))", "<None>"},
      {"getExceptionDecl(getHandler(2))", "<None>"},
      {"getHandler(3)", "<None>"},
      {"getHandler(0)", "<None>"},
      {"getTryBlock()", "<CompoundStmt>"},
  });
  expectCases(s, s.node(R"m(forStmt(hasLoopInit(declStmt())))m"), {
      {"getInit()", "<DeclStmt>"},
      {"getCond()", "<BinaryOperator>"},
      {"getInc()", "<UnaryOperator>"},
      {"getStmtClassName()", "ForStmt"},
  });
  // Picks "for (;;)", the one loop without an init statement. Its missing parts have no value, but
  // the body is there.
  expectCases(s, s.node(R"m(forStmt(unless(hasLoopInit(anything()))))m"), {
      {"getInit()", "<None>"},
      {"getCond()", "<None>"},
      {"getInc()", "<None>"},
      {"getBody()", "<CompoundStmt>"},
  });
  // x is an int used as a condition, so the outermost node is the implicit conversion to bool, not
  // the reference to x.
  expectCases(s, s.node(R"m(whileStmt())m"), {{"getCond()", "<ImplicitCastExpr>"}, {"getConditionVariable()", "<None>"}});
  expectCases(s, s.node(R"m(doStmt())m"), {{"getCond()", "<ImplicitCastExpr>"}});
  expectCases(s, s.node(R"m(returnStmt(hasAncestor(functionDecl(hasName("h")))))m"), {{"getRetValue()", "<IntegerLiteral>"}});
  expectCases(s, s.node(R"m(returnStmt(hasAncestor(functionDecl(hasName("k")))))m"), {{"getRetValue()", "<None>"}});
  // Again without a context: dump needs one and gives no value, while the class name comes from
  // the node alone.
  expectCases(s, s.node(R"m(returnStmt(hasAncestor(functionDecl(hasName("k")))))m"), {
      {"dump()", "<None>"},
      {"getStmtClassName()", "ReturnStmt"},
  }, false);
}

TEST(StatementBuiltins, IfConstevalIsNoConstexprIf) {
  BuiltinSnippet s("constexpr int z() { if consteval { return 1; } else { return 2; } }\n", "t.cpp", {"-std=c++2b"});
  // "if consteval" has no condition to evaluate and is not a constexpr if, so neither branch is
  // reported as kept, although both exist.
  expectCases(s, s.node(R"m(ifStmt())m"), {{"isConstexpr()", "false"}, {"getNondiscardedCase()", "<None>"}});
}

TEST(StatementBuiltins, DumpAndLocations) {
  BuiltinSnippet s("void k(void) { return; }\n", "t.c");
  QueryValue ret = s.node(R"m(returnStmt())m");
  // Only the 11 characters of the class name and its space are compared, since the node's address
  // follows and changes from run to run.
  EXPECT_EQ(s.eval("dump()", ret).substr(0, 11), "ReturnStmt ");
  // "void k(void) { " is 15 characters long, so return starts at column 16. Without a value the
  // statement also ends at that keyword: the semicolon is not part of it.
  expectCases(s, ret, {
      {"str(getSpellingLineNumber(getBeginLoc()) \":\" getSpellingColumnNumber(getBeginLoc()))", "1:16"},
      {"str(getSpellingLineNumber(getEndLoc()) \":\" getSpellingColumnNumber(getEndLoc()))", "1:16"},
  });
}

} // namespace
