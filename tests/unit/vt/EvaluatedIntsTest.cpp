// The constant evaluator's integers kept per syntax tree: the same answer as the evaluator
// for every node, asked once or again, and a tree's answers never given for another's nodes.
#include "vt/walk/EvaluatedInts.h"

#include <clang/AST/ASTContext.h>
#include <clang/AST/Decl.h>
#include <clang/AST/Stmt.h>
#include <clang/Frontend/ASTUnit.h>
#include <clang/Tooling/Tooling.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tarvex::vt::walk;

namespace {

/// The expression `name` returns.
const clang::Expr *returned(clang::ASTContext &ctx, llvm::StringRef name) {
  // Only top-level declarations and the direct statements of the body are searched, and the first
  // return wins. A return nested in an if or a switch is not found.
  for (const clang::Decl *d : ctx.getTranslationUnitDecl()->decls())
    if (const auto *f = llvm::dyn_cast<clang::FunctionDecl>(d); f && f->getName() == name && f->hasBody())
      for (const clang::Stmt *s : llvm::cast<clang::CompoundStmt>(f->getBody())->body())
        if (const auto *r = llvm::dyn_cast<clang::ReturnStmt>(s))
          return r->getRetValue();
  // No such function or no direct return; the callers assert on the pointer before using it.
  return nullptr;
}

// The value prints by its own signedness, so the all-ones result of 0u - 1u reads 4294967295 and
// not -1.
std::string text(const std::optional<llvm::APSInt> &v) {
  return v ? llvm::toString(*v, 10) : "none";
}

// One function for each kind of answer: 'a' is 97, so sum is 97 * 2 + 4 = 198; variable depends on
// its parameter and has no constant; element reads the second entry of a constant table.
const char *const kFirst = R"(
enum { four = 4 };
static const int table[] = {7, 8};
int size(void) { return sizeof(long long); }
int sum(void) { return 'a' * 2 + four; }
unsigned wrapped(void) { return 0u - 1u; }
int variable(int x) { return x + 1; }
int element(void) { return table[1]; }
)";

TEST(EvaluatedInts, AnswersAsTheEvaluatorDoesAskedOnceOrAgain) {
  auto ast = clang::tooling::buildASTFromCode(kFirst, "first.c");
  ASSERT_TRUE(ast);
  // The context and the expressions belong to ast, so ast has to outlive every use of them.
  clang::ASTContext &ctx = ast->getASTContext();
  struct Case {
    const char *function;
    const char *value;
  } cases[] = {{"size", "8"}, {"sum", "198"}, {"wrapped", "4294967295"}, {"variable", "none"},
               {"element", "8"}};
  // The second round asks for the same nodes again, after all the others were asked, so a kept
  // answer must match the first one, "none" included.
  for (int round = 0; round < 2; ++round)
    for (const Case &k : cases) {
      const clang::Expr *e = returned(ctx, k.function);
      ASSERT_TRUE(e) << k.function;
      EXPECT_EQ(text(evaluatedInt(e, ctx)), k.value) << k.function << " round " << round;
    }
}

TEST(EvaluatedInts, EachTreeKeepsItsOwnAnswers) {
  auto first = clang::tooling::buildASTFromCode(kFirst, "first.c");
  auto second = clang::tooling::buildASTFromCode("int sum(void) { return 3 - 5; }", "second.c");
  ASSERT_TRUE(first && second);
  const clang::Expr *a = returned(first->getASTContext(), "sum");
  const clang::Expr *b = returned(second->getASTContext(), "sum");
  ASSERT_TRUE(a && b);
  // Asked in turn: each tree's node gets its own tree's value.
  EXPECT_EQ(text(evaluatedInt(a, first->getASTContext())), "198");
  EXPECT_EQ(text(evaluatedInt(b, second->getASTContext())), "-2");
  // Asked again after the other tree had its turn, which must not have replaced or mixed up this
  // tree's answer.
  EXPECT_EQ(text(evaluatedInt(a, first->getASTContext())), "198");
  // A tree destroyed and another built where it was: the new tree's answers.
  first.reset();
  // The first tree's memory is free by now, so nodes of the third may get the same addresses. An
  // answer kept by address alone could then give 198 for this 42. The pointer a dangles from here
  // on and is not used again.
  auto third = clang::tooling::buildASTFromCode("int sum(void) { return 6 * 7; }", "third.c");
  ASSERT_TRUE(third);
  const clang::Expr *c = returned(third->getASTContext(), "sum");
  ASSERT_TRUE(c);
  EXPECT_EQ(text(evaluatedInt(c, third->getASTContext())), "42");
  // The second tree lived through all of this, so its answer must still stand.
  EXPECT_EQ(text(evaluatedInt(b, second->getASTContext())), "-2");
}

/// Every expression in the bodies of the unit's functions.
std::vector<const clang::Expr *> expressionsOf(clang::ASTContext &ctx) {
  std::vector<const clang::Expr *> out;
  for (const clang::Decl *d : ctx.getTranslationUnitDecl()->decls()) {
    const auto *f = llvm::dyn_cast<clang::FunctionDecl>(d);
    if (!f || !f->hasBody())
      continue;
    // An explicit stack replaces recursion. Children come off in reverse, so the result is not in
    // source order; the caller checks each node by itself and does not rely on order.
    std::vector<const clang::Stmt *> stack{f->getBody()};
    while (!stack.empty()) {
      const clang::Stmt *s = stack.back();
      stack.pop_back();
      if (const auto *e = llvm::dyn_cast<clang::Expr>(s))
        out.push_back(e);
      // A statement can have an empty child slot, such as a missing part of a for loop, and
      // llvm::dyn_cast does not accept null, so those are left off the stack.
      for (const clang::Stmt *child : s->children())
        if (child)
          stack.push_back(child);
    }
  }
  return out;
}

// Adds width and signedness to the value, as in "5 i32s", so that a 5 of the wrong type does not
// compare equal.
std::string typed(const std::optional<llvm::APSInt> &v) {
  return v ? text(v) + " i" + std::to_string(v->getBitWidth()) + (v->isUnsigned() ? "u" : "s") : "none";
}

TEST(EvaluatedInts, LiteralsHaveTheValuesTheEvaluatorGives) {
  // The same text is parsed as C and as C++, where literals differ: 'a' is an int in C but a char
  // in C++. The case labels bring in implicit conversions, for instance 0x100000002LL, which
  // becomes 2 when converted to the 32-bit type of x.
  const char *const code = R"(
typedef __WCHAR_TYPE__ wchar;
int a(void) { return 'a'; }
int high(void) { return '\xff'; }
int pair(void) { return 'ab'; }
wchar wide(void) { return L'\xffff'; }
unsigned u(void) { return 4000000000u; }
long long big(void) { return (0x7fffffffffffffffLL); }
unsigned long ul(void) { return 18446744073709551615ul; }
int labels(int x) {
  switch (x) { case 3: return 1; case (-1): return 2; case 'z': return 3; case 2 + 2: return 4; }
  return x;
}
#ifdef __cplusplus
#define BOOL bool
#else
#define BOOL _Bool
#endif
int converted(unsigned x, long long y, unsigned long long z, short s) {
  switch (x) { case 5: return 1; case -1: return 2; case 'q': return 3; case 0x100000002LL: return 4; }
  switch (y) { case 7: return 5; case 4000000000u: return 6; case '\xf0': return 7; }
  switch (z) { case -2147483647 - 1: return 8; case -9: return 9; case L'x': return 10; }
  return (short)70000 + (unsigned char)300 + (long long)-5 + (s == 65535) + (BOOL)2;
}
)";
  for (const char *file : {"literals.c", "literals.cpp"}) {
    // A label such as -1 for an unsigned x is a narrowing conversion, which C++ rejects in a case
    // label unless that diagnostic is turned off.
    auto ast = clang::tooling::buildASTFromCodeWithArgs(code, {"-Wno-multichar", "-Wno-c++11-narrowing"}, file);
    ASSERT_TRUE(ast) << file;
    clang::ASTContext &ctx = ast->getASTContext();
    unsigned literals = 0, others = 0;
    for (const clang::Expr *e : expressionsOf(ctx)) {
      // A literal, under parentheses and constant expression nodes, has an answer; nothing else.
      const clang::Expr *core = e;
      // Peels off the wrappers a literal may sit under. A conversion to bool ends the loop, and so
      // does a written cast: (short)70000 counts as another node, while the 70000 inside it is a
      // literal.
      while (true) {
        const auto *cast = llvm::dyn_cast<clang::ImplicitCastExpr>(core);
        if (llvm::isa<clang::ParenExpr, clang::ConstantExpr>(core) ||
            (cast && cast->getCastKind() == clang::CK_IntegralCast && !cast->getType()->isBooleanType()))
          core = llvm::cast<clang::Expr>(*core->child_begin());
        else
          break;
      }
      // The kept evaluation answers as the evaluator for literals and other nodes alike.
      clang::Expr::EvalResult any;
      // The evaluation can also succeed with something that is not an integer, so isInt comes
      // before getInt.
      const bool evaluates = e->EvaluateAsInt(any, ctx) && any.Val.isInt();
      EXPECT_EQ(typed(evaluatedInt(e, ctx)), evaluates ? typed(any.Val.getInt()) : "none") << file;
      std::optional<llvm::APSInt> literal = literalInt(e, ctx);
      // Being constant is not enough for literalInt: 2 + 2 evaluates to 4 but must give "none"
      // here, while its two operands are literals.
      if (!llvm::isa<clang::IntegerLiteral, clang::CharacterLiteral>(core)) {
        EXPECT_EQ(typed(literal), "none") << file;
        ++others;
        continue;
      }
      ++literals;
      clang::Expr::EvalResult r;
      // Asserted, since the next line reads the integer out of r.
      ASSERT_TRUE(e->EvaluateAsInt(r, ctx) && r.Val.isInt()) << file;
      EXPECT_EQ(typed(literal), typed(r.Val.getInt())) << file;
      EXPECT_EQ(typed(literal), typed(e->getIntegerConstantExpr(ctx))) << file;
    }
    // The loop would pass without checking anything if the walk found no nodes, so each language
    // must supply a minimum of both kinds.
    EXPECT_GE(literals, 30u) << file;
    EXPECT_GE(others, 5u) << file;
  }
}

} // namespace
