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

using namespace tarvex::vt::walk;

namespace {

/// The expression `name` returns.
const clang::Expr *returned(clang::ASTContext &ctx, llvm::StringRef name) {
  for (const clang::Decl *d : ctx.getTranslationUnitDecl()->decls())
    if (const auto *f = llvm::dyn_cast<clang::FunctionDecl>(d); f && f->getName() == name && f->hasBody())
      for (const clang::Stmt *s : llvm::cast<clang::CompoundStmt>(f->getBody())->body())
        if (const auto *r = llvm::dyn_cast<clang::ReturnStmt>(s))
          return r->getRetValue();
  return nullptr;
}

std::string text(const std::optional<llvm::APSInt> &v) {
  return v ? llvm::toString(*v, 10) : "none";
}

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
  clang::ASTContext &ctx = ast->getASTContext();
  struct Case {
    const char *function;
    const char *value;
  } cases[] = {{"size", "8"}, {"sum", "198"}, {"wrapped", "4294967295"}, {"variable", "none"},
               {"element", "8"}};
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
  EXPECT_EQ(text(evaluatedInt(a, first->getASTContext())), "198");
  // A tree destroyed and another built where it was: the new tree's answers.
  first.reset();
  auto third = clang::tooling::buildASTFromCode("int sum(void) { return 6 * 7; }", "third.c");
  ASSERT_TRUE(third);
  const clang::Expr *c = returned(third->getASTContext(), "sum");
  ASSERT_TRUE(c);
  EXPECT_EQ(text(evaluatedInt(c, third->getASTContext())), "42");
  EXPECT_EQ(text(evaluatedInt(b, second->getASTContext())), "-2");
}

} // namespace
