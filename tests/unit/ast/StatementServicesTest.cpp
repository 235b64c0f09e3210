// The statement and expression services that the check families share: each question
// over small snippets, with the shapes that tell right from wrong answers.
#include "ast/AncestorSearch.h"
#include "ast/SearchHelpers.h"
#include "ast/StatementServices.h"

#include "AstMatch.h"

#include "clang/AST/ASTContext.h"
#include "clang/AST/DeclCXX.h"
#include "clang/AST/ExprCXX.h"
#include "clang/AST/Stmt.h"
#include "clang/Frontend/ASTUnit.h"
#include "clang/Tooling/Tooling.h"
#include "llvm/ADT/StringExtras.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace tarvex;

namespace {

// Parses a piece of source held in memory and finds nodes in it; the tests then call one service
// on such nodes and compare its answer with a table or an expected text. The unit owns the tree,
// so a node pointer is good only while its Snippet lives. Lookups go by matcher text, take the
// first match and give null when there is none. The extension of the file name picks the language,
// C for t.c and C++ for t.cpp, and the extra arguments pick the standard.
struct Snippet {
  std::unique_ptr<clang::ASTUnit> unit;
  Snippet(const std::string &code, const std::string &file, std::vector<std::string> args = {}) {
    unit = clang::tooling::buildASTFromCodeWithArgs(code, args, file);
    // A constructor cannot use the ASSERT macros, since they return from the enclosing function
    // with a value expression, so a missing unit is recorded as a plain expectation.
    EXPECT_TRUE(unit);
  }
  clang::ASTContext &context() { return unit->getASTContext(); }
  /// The first node that `matcher` (a matcher as text, see AstMatch.h) matches, when it is a `Node`.
  template <typename Node> const Node *first(const std::string &matcher) {
    // Only the front match is tried: when it is a node of another class, get<Node>() gives null
    // even if a later match would fit.
    std::vector<clang::DynTypedNode> found = tarvex::test::matchNodes(matcher, context());
    return found.empty() ? nullptr : found.front().get<Node>();
  }
  /// The first statement of the body of function `name`.
  const clang::Stmt *firstStatement(const char *name) {
    // The pieces join into one matcher, for name f functionDecl(hasName("f"), isDefinition()). The
    // definition is asked for because a mere prototype has no body to read.
    const auto *f = first<clang::FunctionDecl>(R"m(functionDecl(hasName(")m" + std::string(name) + R"m("), isDefinition()))m");
    // The body must hold at least one statement, as its first entry is read straight away.
    return f ? *llvm::cast<clang::CompoundStmt>(f->getBody())->body_begin() : nullptr;
  }
  /// The initializer of variable `name`.
  const clang::Expr *init(const char *name) {
    // Parameters are variables to this matcher too, so the name should be unique in the snippet;
    // otherwise the first declaration met decides.
    const auto *v = first<clang::VarDecl>(R"m(varDecl(hasName(")m" + std::string(name) + R"m(")))m");
    return v ? v->getInit() : nullptr;
  }
};

// Parentheses and the cast in (int)1 are looked through, and the integers 0 and 1 stand for false
// and true. Arithmetic is not folded: 1 + 0 has the value 1 and still gives false. Neither does
// conversion to bool count, so 2 is not a literal true.
TEST(StatementServices, LiteralBoolValues) {
  struct Case {
    const char *expression;
    bool value;
    bool expected;
  } cases[] = {
      {"(true)", true, true},  {"true", false, false}, {"false", false, true},
      {"0", false, true},      {"(1)", true, true},    {"2", true, false},
      {"(int)1", true, true},  {"x", true, false},     {"1 + 0", true, false},
  };
  for (const Case &c : cases) {
    // With auto the variable takes the type of the expression, so no conversion to bool is wrapped
    // around the initializer under test.
    Snippet s(std::string("int x; auto v = ") + c.expression + ";", "t.cpp");
    EXPECT_EQ(isLiteralBoolValue(s.init("v"), c.value), c.expected) << c.expression;
  }
  // A literal of a bit-precise type of another width.
  Snippet wide("unsigned _BitInt(128) v = 1uwb;", "t.c", {"-std=c2x"});
  // In C23 the literal 1uwb has the type unsigned _BitInt(1), and an implicit cast widens it to
  // the 128 bits of v. The comparison with 1 therefore has to work for values of any width, not
  // just that of int.
  EXPECT_TRUE(isLiteralBoolValue(wide.init("v"), true));
  // A value-dependent literal is never a Boolean literal.
  Snippet dependent("template <int N> bool f() { return N; }", "t.cpp");
  // The template is never instantiated, so the return statement found is the one of the pattern,
  // where N has no value yet.
  const auto *ret = dependent.first<clang::ReturnStmt>(R"m(returnStmt())m");
  ASSERT_TRUE(ret);
  EXPECT_FALSE(isLiteralBoolValue(ret->getRetValue(), true));
  // A null expression is allowed and answers false.
  EXPECT_FALSE(isLiteralBoolValue(nullptr, true));
}

// The expected answers follow the type of the expression in C++: comparisons, logical operators,
// !a and the variable flag are bool, while a + b, a = b, a & b and -a are int. Parentheses change
// nothing.
TEST(StatementServices, EffectivelyBooleanExpressions) {
  struct Case {
    const char *expression;
    bool expected;
  } cases[] = {
      {"a < b", true},   {"(a == b)", true}, {"a != b", true}, {"a && b", true}, {"a || b", true},
      {"!a", true},      {"a + b", false},   {"a", false},     {"a = b", false}, {"a & b", false},
      {"flag", true},    {"(flag)", true},   {"-a", false},
  };
  for (const Case &c : cases) {
    Snippet s(std::string("int a, b; bool flag; auto v = ") + c.expression + ";", "t.cpp");
    EXPECT_EQ(isEffectivelyBooleanExpr(s.init("v")), c.expected) << c.expression;
  }
  // P declares no operator<, so C++20 rewrites p < q as (p <=> q) < 0. The tree then holds a
  // CXXRewrittenBinaryOperator, which is not a BinaryOperator and so needs its own handling in the
  // service.
  Snippet spaceship("#include <compare>\nstruct P { int x; auto operator<=>(const P &) const = default; };"
                    "P p, q; bool v = p < q;",
                    "t.cpp", {"-std=c++20"});
  const auto *rewritten = spaceship.first<clang::CXXRewrittenBinaryOperator>(R"m(cxxRewrittenBinaryOperator())m");
  if (rewritten) { // the standard header may be absent from the test environment
    EXPECT_TRUE(isEffectivelyBooleanExpr(rewritten));
  }
}

TEST(StatementServices, SwitchLabelsInSourceOrder) {
  Snippet s("void f(int x) { switch (x) { case 2: break; default: break; case 1: case 3: break; } }", "t.c");
  const auto *sw = s.first<clang::SwitchStmt>(R"m(switchStmt())m");
  ASSERT_TRUE(sw);
  llvm::SmallVector<const clang::SwitchCase *, 8> labels;
  sortedSwitchCases(sw, s.context().getSourceManager(), labels);
  // case 3 is the sub-statement of case 1, not an entry of the switch's block, and still has to
  // come out as a label of its own.
  ASSERT_EQ(labels.size(), 4u);
  std::vector<std::string> order;
  for (const clang::SwitchCase *label : labels) {
    // IgnoreImplicit takes off the constant wrapper and casts the front end may put around a
    // label's value. The cast to IntegerLiteral asserts on anything else, so labels added to this
    // snippet must be plain integers.
    if (const auto *c = llvm::dyn_cast<clang::CaseStmt>(label))
      order.push_back(std::to_string(
          llvm::cast<clang::IntegerLiteral>(c->getLHS()->IgnoreImplicit())->getValue().getZExtValue()));
    else
      order.push_back("default");
  }
  EXPECT_EQ(order, (std::vector<std::string>{"2", "default", "1", "3"}));
  // Labels already in the list are kept and sorted with the new ones.
  llvm::SmallVector<const clang::SwitchCase *, 8> twice(labels.begin(), labels.begin() + 1);
  // The list starts with case 2 and the call adds all four labels again, giving 1 + 4 = 5.
  // Duplicates are not removed, and sorting by position brings the two entries for case 2 together
  // at the front. A caller that wants the labels of one switch alone has to pass an empty list.
  sortedSwitchCases(sw, s.context().getSourceManager(), twice);
  EXPECT_EQ(twice.size(), 5u);
  EXPECT_EQ(twice[0], twice[1]);
}

/// The statement classes of the simple statements, as one text.
std::string kinds(const std::vector<const clang::Stmt *> &statements) {
  std::string text;
  for (const clang::Stmt *s : statements) {
    if (!text.empty())
      text += ' ';
    text += s->getStmtClassName();
  }
  return text;
}

TEST(StatementServices, SimpleStatements) {
  // Each body has a second pair of braces inside it, so that firstStatement returns a whole block
  // to collect from and not just one statement.
  Snippet s("int g(int);\n"
            "void branches(int x) { { if (x) g(1); else { g(2); return; } } }\n"
            "void loops(int x) { { while (x) g(1); for (;;) { g(2); } do g(3); while (x); } }\n"
            "void labels(int x) { { a: b: g(1); } }\n"
            "void switches(int x) { { switch (x) { case 1: g(1); break; default: g(2); } } }\n",
            "t.c");
  // The if itself is not listed. Both branches are opened, and so is the block of the else: g(1),
  // then g(2) and the return.
  EXPECT_EQ(kinds(collectSimpleStatements(s.firstStatement("branches"))), "CallExpr CallExpr ReturnStmt");
  const clang::Stmt *loops = s.firstStatement("loops");
  // By default a loop counts as one simple statement and its body is not entered.
  EXPECT_EQ(kinds(collectSimpleStatements(loops)), "WhileStmt ForStmt DoStmt");
  SimpleStatementMode intoLoops;
  intoLoops.intoLoopBodies = true;
  // With the mode set, the loops drop out of the list and the statement of each body takes their
  // place, the block of the for opened as well.
  EXPECT_EQ(kinds(collectSimpleStatements(loops, intoLoops)), "CallExpr CallExpr CallExpr");

  const clang::Stmt *labels = s.firstStatement("labels");
  // The block holds a: b: g(1), one label nested in the other. The first mode keeps the outer
  // label as a single entry, the second passes through both labels to the call, and the third
  // lists a, then b, then the call.
  struct LabelCase {
    SimpleStatementMode::LabelMode mode;
    const char *expected;
  } labelCases[] = {
      {SimpleStatementMode::LabelAsStatement, "LabelStmt"},
      {SimpleStatementMode::SkipLabels, "CallExpr"},
      {SimpleStatementMode::LabelAndSubStatement, "LabelStmt LabelStmt CallExpr"},
  };
  for (const LabelCase &c : labelCases) {
    SimpleStatementMode mode;
    mode.labels = c.mode;
    EXPECT_EQ(kinds(collectSimpleStatements(labels, mode)), c.expected) << int(c.mode);
  }

  const clang::Stmt *switches = s.firstStatement("switches");
  EXPECT_EQ(kinds(collectSimpleStatements(switches)), "SwitchStmt");
  // The block gives three entries, case 1, break and default, and the two labels then add their
  // calls, g(2) before g(1), five in all. The text shows classes only, so the order of the two
  // calls does not appear in it.
  SimpleStatementMode intoSwitches;
  intoSwitches.intoSwitchBodies = true;
  // The labels from the body, then each label's sub-statement once more (list order:
  // the front end keeps the last label first).
  EXPECT_EQ(kinds(collectSimpleStatements(switches, intoSwitches)),
            "CaseStmt BreakStmt DefaultStmt CallExpr CallExpr");
}

TEST(StatementServices, MacroNameAndFirstToken) {
  Snippet s("#define BUMP(v) v++\n#define RETURN_ZERO return 0\n#define ARG(x) (x)\n"
            "int f(int a) { BUMP(a); a--; ARG(a); RETURN_ZERO; }\n",
            "t.c");
  const auto *f = s.first<clang::FunctionDecl>(R"m(functionDecl(hasName("f"), isDefinition()))m");
  ASSERT_TRUE(f);
  std::vector<const clang::Stmt *> body(llvm::cast<clang::CompoundStmt>(f->getBody())->body_begin(),
                                        llvm::cast<clang::CompoundStmt>(f->getBody())->body_end());
  ASSERT_EQ(body.size(), 4u);
  const clang::SourceManager &sm = s.context().getSourceManager();
  const clang::LangOptions &lang = s.context().getLangOpts();
  // BUMP(a) expands to a++, whose first token comes from the macro's argument and not from its
  // body. The name has to be found all the same, unlike for RETURN_ZERO, where the first token is
  // in the body.
  EXPECT_EQ(statementMacroName(body[0], sm, lang), "BUMP");
  // a-- is the one statement written without a macro, and it gives an empty name, just as null
  // does below.
  EXPECT_EQ(statementMacroName(body[1], sm, lang), "");
  EXPECT_EQ(statementMacroName(body[2], sm, lang), "ARG");
  EXPECT_EQ(statementMacroName(body[3], sm, lang), "RETURN_ZERO");
  EXPECT_EQ(statementMacroName(nullptr, sm, lang), "");
  // The spelling is that of the expanded code: the statement written BUMP(a) starts with a, and
  // RETURN_ZERO starts with return.
  EXPECT_EQ(firstTokenSpelling(body[0], s.context()), "a");
  EXPECT_EQ(firstTokenSpelling(body[1], s.context()), "a");
  EXPECT_EQ(firstTokenSpelling(body[3], s.context()), "return");
}

TEST(StatementServices, ParenInitializerPairs) {
  // Initializing an aggregate with a list in parentheses is C++20, hence the argument. Clang keeps
  // such a list in a node class of its own, apart from the braced list.
  Snippet s("struct S { int a; int : 3; long b; };\n"
            "union U { char c; double d; };\n"
            "S s(1, 2L);\nint arr[](4, 5, 6);\nU u(7.0);\nS braced{1, 2};\nS partial(1);\n",
            "t.cpp", {"-std=c++20"});
  // Turns one walk into text: a word for each pair the callback gets, then the function's own
  // answer. The count starts at 1 on the first pair, so the default of -1 never stops the walk.
  auto pairs = [&](const char *name, int stopAfter = -1) {
    std::vector<std::string> seen;
    int count = 0;
    bool answer = forEachParenInitializerPair(s.init(name), [&](clang::QualType type, const clang::Expr *e) {
      // IgnoreImplicit uncovers the literal as written under a conversion to the field's type.
      // Returning true ends the walk and becomes the answer of forEachParenInitializerPair.
      seen.push_back(type.getAsString() + "=" + e->IgnoreImplicit()->getStmtClassName());
      return ++count == stopAfter;
    });
    seen.push_back(answer ? "true" : "false");
    return llvm::join(seen, " ");
  };
  // The unnamed bit-field between a and b takes no initializer. Were it counted, 2L would be
  // paired with it and not with the long.
  EXPECT_EQ(pairs("s"), "int=IntegerLiteral long=IntegerLiteral false");
  EXPECT_EQ(pairs("s", 1), "int=IntegerLiteral true");
  EXPECT_EQ(pairs("arr"), "int=IntegerLiteral int=IntegerLiteral int=IntegerLiteral false");
  // Stopping at the second pair leaves the 6 unseen.
  EXPECT_EQ(pairs("arr", 2), "int=IntegerLiteral int=IntegerLiteral true");
  // A braced list is not walked at all: the callback never runs and the answer is false.
  EXPECT_EQ(pairs("braced"), "false");
  // The union's initialized field is the first one, converted from the double.
  EXPECT_EQ(pairs("u"), "char=FloatingLiteral false");
  // Fewer initializers than fields: the front end fills the rest with value
  // initialization, so every field is paired.
  std::string partial = pairs("partial");
  // The 16 characters compared cover the first pair only, so the test does not fix how the front
  // end spells the filled-in value of b.
  EXPECT_EQ(partial.substr(0, 16), "int=IntegerLiter");
}

TEST(StatementServices, TypeSignatureTexts) {
  Snippet c("struct P { int a; const char *b; };\nenum E { A = -1, B };\nstruct Fwd;\n"
            "typedef int myint;\nstruct Q { myint a; const char *b; };\nstruct R { int z; const char *b; };\n",
            "t.c");
  const auto *p = c.first<clang::RecordDecl>(R"m(recordDecl(hasName("P")))m");
  const auto *e = c.first<clang::EnumDecl>(R"m(enumDecl(hasName("E")))m");
  const auto *fwd = c.first<clang::RecordDecl>(R"m(recordDecl(hasName("Fwd")))m");
  const auto *q = c.first<clang::RecordDecl>(R"m(recordDecl(hasName("Q")))m");
  const auto *r = c.first<clang::RecordDecl>(R"m(recordDecl(hasName("R")))m");
  // The text starts with a letter for the kind of tag, followed by the index, name and type of
  // each member. The name of the tag itself is not in it, so two structs with equal members give
  // equal texts.
  EXPECT_EQ(typeSignatureText(p).value_or("none"), "S{0:a[int],1:b[const char *]}");
  // An enumeration adds its integer type in parentheses and shows values in place of types. B has
  // no value of its own and follows A = -1, which makes it 0.
  EXPECT_EQ(typeSignatureText(e).value_or("none"), "E(int){0:A[-1],1:B[0]}");
  // A struct that is only declared has no members to list, so both the text and the digest are
  // absent, not empty.
  EXPECT_FALSE(typeSignatureText(fwd));
  EXPECT_FALSE(typeSignature(fwd));
  // A typedef of the same type gives the same digest, another member name another one.
  ASSERT_TRUE(typeSignature(p) && typeSignature(q) && typeSignature(r));
  // Types are spelled without their typedefs: myint reads as int, which makes the text of Q the
  // same as that of P. R differs from P only in calling its first member z.
  EXPECT_EQ(*typeSignature(p), *typeSignature(q));
  EXPECT_NE(*typeSignature(p), *typeSignature(r));
  // The digest is the MD5 of the text.
  EXPECT_EQ(llvm::toHex(*typeSignature(e), true), "a16b8fb3214ad09bfd0505b92d2379e8");

  Snippet cpp("class K { public: int x; int y; private: static const int s; void m(int); };\n"
              "union V { int i; float f; };\n"
              "struct Outer { struct In { int q; }; In in; };\n",
              "t.cpp");
  // A C++ class holds an implicit declaration of its own name, and isDefinition keeps that one out
  // of the match.
  const auto *k = cpp.first<clang::CXXRecordDecl>(R"m(cxxRecordDecl(hasName("K"), isDefinition()))m");
  // An access specifier is written with the index of the member after it and does not use that
  // index up: private and s both have 2. A comma comes before each entry whose index is not 0,
  // which is why public runs straight into 0:x.
  EXPECT_EQ(typeSignatureText(k).value_or("none"),
            "C{0:public0:x[int],1:y[int],2:private,2:s[const int],3:m[void (int)]}");
  const auto *v = cpp.first<clang::CXXRecordDecl>(R"m(cxxRecordDecl(hasName("V"), isDefinition()))m");
  EXPECT_EQ(typeSignatureText(v).value_or("none"), "U{0:i[int],1:f[float]}");
  const auto *in = cpp.first<clang::CXXRecordDecl>(R"m(cxxRecordDecl(hasName("In"), isDefinition()))m");
  const auto *outer = cpp.first<clang::CXXRecordDecl>(R"m(cxxRecordDecl(hasName("Outer"), isDefinition()))m");
  // The digest of the nested struct is needed to build the expected text of the outer one.
  ASSERT_TRUE(typeSignature(in));
  // A nested type enters as # and its own digest, without an index, so the field in is still
  // number 0. A change to a member of In thus changes the signature of Outer as well.
  EXPECT_EQ(typeSignatureText(outer).value_or("none"),
            "S{#" + llvm::toHex(*typeSignature(in), true) + "0:in[struct Outer::In]}");
}

TEST(StatementServices, TypeSignatureTextsWithSharedSpellings) {
  // The spellings of one tree shared by the signatures of all its tags: each text is the
  // one made without them, types that differ by a qualifier alone included.
  Snippet c("typedef int myint;\nstruct A { int a; const int b; volatile int *c; myint d[4]; };\n"
            "struct B { const int a; int b; int *c; const myint *d; struct A e; };\n"
            "union U { struct B b; volatile int v; int w; };\n",
            "s.c");
  Snippet cpp("struct O { struct I { const int q; int r; }; I i; const I *p; int (*f)(const int &); };\n"
              "class K { public: int x; const O *o; O::I i; };\n",
              "s.cpp");
  for (Snippet *snippet : {&c, &cpp}) {
    // The spellings belong to one tree, so each snippet starts with an empty set.
    TypeSpellings spellings;
    int tags = 0;
    for (const clang::DynTypedNode &node : tarvex::test::matchNodes("tagDecl(isDefinition())", snippet->context())) {
      const auto *tag = node.get<clang::TagDecl>();
      ASSERT_TRUE(tag);
      ++tags;
      // The text made without shared spellings is the reference. The set is carried from tag to
      // tag, so a spelling stored under the wrong type by one tag would show up as a difference in
      // a later one.
      std::optional<std::string> alone = typeSignatureText(tag);
      ASSERT_TRUE(alone);
      EXPECT_EQ(typeSignatureText(tag, &spellings).value_or("none"), *alone);
      EXPECT_EQ(typeSignature(tag, &spellings), typeSignature(tag));
    }
    EXPECT_GE(tags, 3);
  }
}

TEST(StatementServices, CaseLabelValuesAndParents) {
  Snippet s("int g(int);\nvoid f(int x) { switch (x) { case (1 + 2): g(x); break; case 4 ... 6: break; } }",
            "t.c");
  const auto *plus = s.first<clang::BinaryOperator>(R"m(binaryOperator(hasOperatorName("+")))m");
  const auto *call = s.first<clang::CallExpr>(R"m(callExpr())m");
  const auto *six = s.first<clang::IntegerLiteral>(R"m(integerLiteral(equals(6)))m");
  ASSERT_TRUE(plus && call && six);
  clang::ASTContext &context = s.context();
  const clang::CaseStmt *label = isCaseLabelExpression(context, clang::DynTypedNode::create(*plus));
  ASSERT_TRUE(label);
  // IgnoreImplicit leaves written parentheses in place, so (1 + 2) shows as a ParenExpr. A label
  // value still inside its constant wrapper is accepted too.
  EXPECT_TRUE(llvm::isa<clang::ParenExpr>(label->getLHS()->IgnoreImplicit()) ||
              llvm::isa<clang::ConstantExpr>(label->getLHS()));
  // 6 is the upper end of the range 4 ... 6, which the label stores apart from the lower end; both
  // ends count as label values.
  EXPECT_TRUE(isCaseLabelExpression(context, clang::DynTypedNode::create(*six)));
  // The statement after the label is not its value.
  EXPECT_FALSE(isCaseLabelExpression(context, clang::DynTypedNode::create(*call)));
  // g(x) follows the colon directly, so its parent is the label and not the block of the switch.
  EXPECT_TRUE(llvm::isa_and_nonnull<clang::CaseStmt>(
      firstParentStatement(context, clang::DynTypedNode::create(*call))));
  // Parentheses are nodes of the tree and count as a parent; the search does not go past them to
  // the label.
  EXPECT_TRUE(llvm::isa_and_nonnull<clang::ParenExpr>(
      firstParentStatement(context, clang::DynTypedNode::create(*plus))));
  // The body of a function has no statement parent.
  const auto *f = s.first<clang::FunctionDecl>(R"m(functionDecl(hasName("f"), isDefinition()))m");
  EXPECT_EQ(firstParentStatement(context, clang::DynTypedNode::create(*f->getBody())), nullptr);
}

} // namespace

namespace {

TEST(StatementServices, EmptyStatementsAndClauseEnds) {
  Snippet s("void f(int x) {\n"
            "  ;\n"
            "  {}\n"
            "  { ; ; }\n"
            "  { ; x++; }\n"
            "  { { } }\n"
            "  switch (x) { case 1: break; case 2: { x++; break; } case 3: { } case 4: x++; }\n"
            "}\n",
            "t.c");
  const auto *f = s.first<clang::FunctionDecl>(R"m(functionDecl(hasName("f"), isDefinition()))m");
  ASSERT_TRUE(f);
  std::vector<const clang::Stmt *> body(llvm::cast<clang::CompoundStmt>(f->getBody())->body_begin(),
                                        llvm::cast<clang::CompoundStmt>(f->getBody())->body_end());
  ASSERT_EQ(body.size(), 6u);
  EXPECT_TRUE(isEmptyStatement(body[0], false));
  EXPECT_TRUE(isEmptyStatement(body[1], false));
  // A block of nothing but empty statements is itself empty, whereas the single x++ in the next
  // one is enough to make it count.
  EXPECT_TRUE(isEmptyStatement(body[2], false));
  EXPECT_FALSE(isEmptyStatement(body[3], false));
  EXPECT_FALSE(isEmptyStatement(body[4], false)); // nested blocks are not looked into
  const auto *block = llvm::cast<clang::CompoundStmt>(llvm::cast<clang::SwitchStmt>(body[5])->getBody());
  std::vector<const clang::SwitchCase *> labels;
  // Each clause is a single statement, so each child of the block is a label. A second statement
  // after a label would be a child of its own, and the cast would assert on it.
  for (const clang::Stmt *child : block->body())
    labels.push_back(llvm::cast<clang::SwitchCase>(child));
  ASSERT_EQ(labels.size(), 4u);
  // Each label stands alone: its clause ends with what follows the label.
  const bool expected[] = {true, true, false, false};
  // A break directly after the label ends the clause, and so does one at the end of its block, as
  // in case 2. The empty block of case 3 and the x++ of case 4 let control fall through.
  for (size_t i = 0; i < labels.size(); ++i)
    EXPECT_EQ(isTerminatingStatement(labels[i], labels[i]), expected[i]) << i;
  EXPECT_FALSE(isTerminatingStatement(nullptr, nullptr));
}

} // namespace

namespace {

/// "name" for each variable, in order; with its mark as "name<" (bounded above), "name>"
/// (below) and a trailing "0" when null-tested.
std::string describe(const llvm::MapVector<const clang::VarDecl *, LoopConditionMark> &vars) {
  std::vector<std::string> parts;
  // A MapVector is walked in the order of insertion, so the expected texts also check that
  // variables come out in the order they appear in the condition.
  for (const auto &[var, mark] : vars)
    parts.push_back(var->getName().str() + (mark.bound == LoopBound::Above   ? "<"
                                            : mark.bound == LoopBound::Below ? ">"
                                                                             : "") +
                    (mark.nullTested ? "0" : ""));
  return llvm::join(parts, " ");
}

// A bound passes through casts and addition, and a minus sign turns it round: in n - i > 0, n is
// bounded below and the subtracted i above. Multiplication and a call's argument lose the bound,
// but the variable stays listed. Opposite bounds cancel: i < n && i > m leaves i without a mark.
// Equality and inequality set no bound.
TEST(StatementServices, LoopConditionVariables) {
  struct Case {
    const char *condition;
    const char *expected;
  } cases[] = {
      {"i < n", "i< n>"},
      {"n >= i", "n> i<"},
      {"i != n", "i n"},
      {"-i < n", "i> n>"},
      {"i < n && i > m", "i n> m<"},
      {"i + 1 < n", "i< n>"},
      {"n - i > 0", "n> i<"},
      {"i * 2 < n", "i n>"},
      {"p", "p0"},
      {"!p", "p0"},
      {"p != 0", "p0"},
      {"0 == p", "p0"},
      {"*p", "p"},
      {"p && q < r", "p0 q< r>"},
      {"f(i) < n", "i n>"},
      {"a[i] != 0", "a i"},
      {"(unsigned)i < (unsigned)n", "i< n>"},
      {"i == n", "i n"},
  };
  // A null test has to be on the pointer itself: p, !p and a comparison with 0 on either side mark
  // it. *p and a[i] != 0 test the value pointed to, so p and a come out unmarked.
  for (const Case &c : cases) {
    // The condition becomes the initializer of v so that init can find it. In C, _Bool accepts
    // both an int and a pointer condition by implicit conversion.
    Snippet s(std::string("int f(int); int m, n, a[4]; char *p, *q, *r; int i;\n"
                          "void g(void) { _Bool v = ") + c.condition + "; (void)v; }",
              "t.c");
    EXPECT_EQ(describe(collectLoopConditionVariables(s.init("v"), s.context())), c.expected) << c.condition;
  }
  // A null condition gives an empty map, but the call still needs a context, and this snippet is
  // there to supply one.
  Snippet none("int v;", "t.c");
  EXPECT_TRUE(collectLoopConditionVariables(nullptr, none.context()).empty());
}

// A chain such as i = j = 0 yields both targets, and a variable named in two parts of the clause
// is listed once. Passing i to a function or incrementing it does not initialize it, so those
// cases stay empty.
TEST(StatementServices, ForInitVariables) {
  struct Case {
    const char *init;
    const char *expected;
  } cases[] = {
      {"i = 0", "i"},
      {"i = 0, j = 1", "i j"},
      {"i = j = 0", "i j"},
      {"(i = 0), i += 2", "i"},
      {"int k = 0, l = 1", "k l"},
      {"f(i)", ""},
      {"", ""},
      {"i++", ""},
  };
  for (const Case &c : cases) {
    Snippet s(std::string("int f(int); int i, j; void g(void) { for (") + c.init + ";;) break; }", "t.c");
    const auto *loop = s.first<clang::ForStmt>(R"m(forStmt())m");
    ASSERT_TRUE(loop) << c.init;
    std::vector<std::string> names;
    // For the empty clause getInit() is null, and the result must then be an empty list.
    for (const clang::VarDecl *var : collectForInitVariables(loop->getInit()))
      names.push_back(var->getName().str());
    EXPECT_EQ(llvm::join(names, " "), c.expected) << c.init;
  }
}

// The small search services: parent searches that see through constant wrappers only,
// the variable an expression refers to, the ordering of designator keys and the
// base-class callback that finds a virtual destructor.
TEST(SearchHelpers, ParentStatementOfDeclaration) {
  Snippet s("int global = 1; void f(void) { int local = 2; int v = ({ int t = 3; t; }); }", "t.c");
  const auto *local = s.first<clang::VarDecl>(R"m(varDecl(hasName("local")))m");
  ASSERT_TRUE(local);
  // A local variable sits under the DeclStmt that declares it. The parent of global is the
  // translation unit, which is no statement, hence null.
  EXPECT_TRUE(llvm::isa_and_nonnull<clang::DeclStmt>(firstParentStatementOfDeclaration(s.context(), local)));
  EXPECT_EQ(firstParentStatementOfDeclaration(s.context(), s.first<clang::VarDecl>(R"m(varDecl(hasName("global")))m")),
            nullptr);
  EXPECT_EQ(firstParentStatementOfDeclaration(s.context(), nullptr), nullptr);
  // The block of a statement expression has it as its parent; the block's statements do not.
  const auto *statementExpression = s.first<clang::StmtExpr>(R"m(stmtExpr())m");
  ASSERT_TRUE(statementExpression);
  const clang::CompoundStmt *block = statementExpression->getSubStmt();
  EXPECT_EQ(findParentStatementExpression(s.context(), block), statementExpression);
  EXPECT_EQ(findParentStatementExpression(s.context(), block->body_back()), nullptr);
  EXPECT_EQ(findParentStatementExpression(s.context(), nullptr), nullptr);
}

TEST(SearchHelpers, AncestorsThroughConstantWrappers) {
  // The index of an array designator: its wrapper's parent is the designated initializer;
  // an operand of the index has the operator in between.
  Snippet c("int a[4] = { [1 + 1] = 5 };", "t.c");
  const auto *designated = c.first<clang::DesignatedInitExpr>(R"m(designatedInitExpr())m");
  ASSERT_TRUE(designated);
  const clang::Expr *index = designated->getArrayIndex(*designated->getDesignator(0));
  ASSERT_TRUE(index);
  // Taking the wrapper off here makes the search below start under it, so it has to climb through
  // the wrapper to reach the initializer.
  const auto *sum = llvm::dyn_cast<clang::BinaryOperator>(index->IgnoreImplicit());
  ASSERT_TRUE(sum);
  EXPECT_EQ(findAncestorDesignatedInit(c.context(), sum), designated);
  EXPECT_EQ(findAncestorDesignatedInit(c.context(), sum->getLHS()), nullptr);
  EXPECT_EQ(findAncestorDesignatedInit(c.context(), nullptr), nullptr);

  // The expressions a typedef or an alias declaration holds (an attribute's argument, an
  // array bound, a typeof or decltype operand) have the attribute or the type location as
  // their parent in the front end's map, not the declaration: the searches, which see
  // through constant wrappers only, find nothing above them.
  Snippet t("typedef int T __attribute__((aligned(8)));\n"
            "typedef int A[sizeof(int)]; typedef __typeof__(1 + 2) O; using U = decltype(3);\n"
            "template <int N> struct S { using V = int __attribute__((aligned(N))); };\n",
            "t.cpp");
  size_t expressions = 0;
  for (const clang::Stmt *found : tarvex::test::matchStmts("expr()", t.context())) {
    // Both searches are asked about each expression, whichever kind of declaration it was written
    // in.
    const auto *e = llvm::cast<clang::Expr>(found);
    ++expressions;
    EXPECT_EQ(findAncestorTypedef(t.context(), e), nullptr) << e->getStmtClassName();
    EXPECT_EQ(findAncestorTypeAlias(t.context(), e), nullptr) << e->getStmtClassName();
  }
  // A floor on the count, so that the loop cannot pass by having found few or no expressions to
  // ask about.
  EXPECT_GE(expressions, 8u);
  EXPECT_EQ(findAncestorTypedef(t.context(), nullptr), nullptr);
  EXPECT_EQ(findAncestorTypeAlias(t.context(), nullptr), nullptr);
}

TEST(SearchHelpers, SubstitutedTemplateParameter) {
  Snippet s("template <int N> int f() { return N + 1; } int x = f<3>();", "t.cpp");
  const auto *substituted = s.first<clang::SubstNonTypeTemplateParmExpr>(R"m(substNonTypeTemplateParmExpr())m");
  ASSERT_TRUE(substituted);
  // Instantiating f<3> puts the literal 3 where N stood, inside a node that records the
  // substitution. The search starts at that literal and has to arrive at this node.
  EXPECT_EQ(findAncestorSubstNonTypeTemplateParm(s.context(), substituted->getReplacement()), substituted);
  // The 1 is written in the template and replaces no parameter; its parent is the addition.
  const auto *one = s.first<clang::IntegerLiteral>(R"m(integerLiteral(equals(1)))m");
  ASSERT_TRUE(one);
  EXPECT_EQ(findAncestorSubstNonTypeTemplateParm(s.context(), one), nullptr);
}

// Globals, static locals and static members are found through casts, subscripts, dereferences and
// member access, while plain locals and parameters are not. For gp.sm the static member is the
// answer and not the object before the dot.
TEST(SearchHelpers, ReferencedVariables) {
  struct Case {
    const char *expression;
    const char *withSlot;    // what is found when a slot is given, "" for nothing
    const char *withoutSlot; // the answer without a slot: "" false, otherwise true
  } cases[] = {
      {"g", "g", "g"},
      {"(long)g", "g", "g"},
      {"loc", "", ""},
      {"local", "", ""},
      {"gp.f", "gp", "gp"},
      {"gp.sm", "sm", "sm"},
      {"P::sm", "sm", "sm"},
      {"ga[2]", "ga", "ga"},
      {"*gptr", "gptr", "gptr"},
      {"*(ga + 1)", "ga", "ga"},
      {"gp.*pm", "gp", "gp"},
      {"statics", "statics", "statics"},
      {"param->q", "q", ""},
      // The base is itself a pointer member of the parameter: the search of the base
      // succeeds first.
      {"param->next->q", "next", ""},
      {"param->f", "", ""},
      {"lp->q", "", ""},
  };
  // The slot changes the answer only for a pointer member reached through a parameter: param->q
  // stores q and gives true with a slot, and gives false without one. param->f finds nothing
  // because f is an int, and lp->q finds nothing because lp is a local and not a parameter.
  for (const Case &c : cases) {
    Snippet s(std::string("int g; struct P { int f; int *q; static int sm; P *next; } gp; int P::*pm = &P::f;\n"
                          "int ga[4]; int *gptr;\n"
                          "void f(int local, P *param) { static int statics; int loc = 0; P *lp = param;\n"
                          "  (void)(") +
                  c.expression + "); }",
              "t.cpp");
    // The cast to void gives the matcher one fixed node to find, whatever the class of the
    // expression under it. Asking for the void type keeps out the cast in (long)g.
    const auto *discard = s.first<clang::CStyleCastExpr>(R"m(cStyleCastExpr(hasDestinationType(voidType())))m");
    ASSERT_TRUE(discard) << c.expression;
    const clang::Expr *e = discard->getSubExpr();
    const clang::ValueDecl *found = nullptr;
    bool answer = findReferencedVariable(e, &found);
    EXPECT_EQ(answer, *c.withSlot != '\0') << c.expression;
    // The slot stays null when nothing is found, which compares as the empty text of the table.
    EXPECT_EQ(found ? found->getNameAsString() : std::string(), c.withSlot) << c.expression;
    EXPECT_EQ(findReferencedVariable(e), *c.withoutSlot != '\0') << c.expression;
  }
  EXPECT_FALSE(findReferencedVariable(nullptr));
  EXPECT_FALSE(findReferencedPointerTarget(nullptr));
}

// Makes a number 64 bits wide for each word, lowest word first. words({1}) and words({1, 0}) both
// have the value 1, but they are 64 and 128 bits wide, and the ordering cases depend on that
// difference in width.
llvm::APInt words(std::initializer_list<uint64_t> values) {
  std::vector<uint64_t> v(values);
  return llvm::APInt(unsigned(64 * v.size()), v);
}

TEST(SearchHelpers, DesignatorKeyOrdering) {
  // Many rows let value and depth disagree to show which one decides. The stored 5 orders before
  // the wider stored 1 when the depths are 1 and 2, but not when both are 2, where 5 is compared
  // with 1. A key compared with its equal gives false, as a strict order requires.
  struct Case {
    DesignatorKey a, b;
    bool expected;
  } cases[] = {
      // Both stored, equal widths: by value, whatever the depths.
      {{words({1}), true, 1}, {words({2}), true, 1}, true},
      {{words({2}), true, 1}, {words({1}), true, 1}, false},
      {{words({1}), true, 2}, {words({2}), true, 1}, true},
      {{words({1}), true, 1}, {words({1}), true, 1}, false},
      // Both stored, the first narrower: a deeper second key orders after it; otherwise the
      // second's low bits decide.
      {{words({5}), true, 1}, {words({1, 0}), true, 2}, true},
      {{words({5}), true, 2}, {words({1, 0}), true, 2}, false},
      {{words({0}), true, 2}, {words({1, 0}), true, 2}, true},
      // Both stored, the first wider: a deeper first key never orders first.
      {{words({0, 0}), true, 2}, {words({1}), true, 1}, false},
      {{words({0, 0}), true, 1}, {words({1}), true, 1}, true},
      // Only the first stored.
      {{words({0, 0}), true, 1}, {words({1}), false, 1}, false},
      {{words({9}), true, 1}, {words({1, 0}), false, 2}, true},
      {{words({9}), true, 1}, {words({1}), false, 2}, false},
      {{words({0}), true, 1}, {words({1, 0}), false, 1}, true},
      // Only the second stored.
      {{words({9}), false, 3}, {words({1, 0}), true, 1}, true},
      {{words({0}), false, 3}, {words({1}), true, 1}, false},
      {{words({0, 0}), false, 1}, {words({1}), true, 1}, true},
      {{words({1}), false, 1}, {words({1}), true, 1}, false},
  };
  for (size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(compareConstantValues(cases[i].a, cases[i].b), cases[i].expected) << "case " << i;
}

TEST(SearchHelpers, VirtualDestructorBase) {
  Snippet s("struct A { virtual ~A(); }; struct B { ~B(); }; struct I : A { ~I(); };\n"
            "struct C : B, A {}; struct D : B {}; struct E : B, I {};",
            "t.cpp");
  // Gives the name of the base at which the walk stopped, an empty text when it visited all of
  // them, and "?" when the snippet has no such class.
  auto firstVirtualBase = [&](const char *name) -> std::string {
    const auto *record = s.first<clang::CXXRecordDecl>(R"m(cxxRecordDecl(hasName(")m" + std::string(name) + R"m("), isDefinition()))m");
    if (!record)
      return "?";
    const clang::CXXRecordDecl *found = nullptr;
    // forallBases goes on, into the bases of bases too, while the callback gives true. The
    // callback gives false at a virtual destructor after storing that base, so found may be read
    // only when the walk was cut short.
    bool walkedAll = record->forallBases(
        [&](const clang::CXXRecordDecl *base) { return findVirtualDestructorBase(found, base); });
    return walkedAll ? std::string() : found->getNameAsString();
  };
  // B comes first among the bases of C, but its destructor is not virtual, so the walk passes it
  // and stops at A.
  EXPECT_EQ(firstVirtualBase("C"), "A");
  EXPECT_EQ(firstVirtualBase("D"), "");
  // A destructor virtual only by inheritance is not declared virtual: the walk goes on to A.
  EXPECT_EQ(firstVirtualBase("E"), "A");
}

} // namespace
