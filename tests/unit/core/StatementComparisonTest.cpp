// Whether two pieces of code are the same: the arguments of calls compared pairwise.
#include "core/StatementComparison.h"

#include "clang/AST/ASTContext.h"
#include "clang/AST/RecursiveASTVisitor.h"
#include "clang/Frontend/ASTUnit.h"
#include "clang/Tooling/Tooling.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace tarvex;

namespace {

/// The calls of `same` in the unit, in source order: each compares its two arguments.
struct Calls : clang::RecursiveASTVisitor<Calls> {
  std::vector<const clang::CallExpr *> calls;
  bool VisitCallExpr(clang::CallExpr *call) {
    // Calls nested in the arguments, such as f(x), are visited too and dropped by name; the count
    // of two keeps getArg(1) in range.
    if (const auto *f = call->getDirectCallee(); f && f->getName() == "same" && call->getNumArgs() == 2)
      calls.push_back(call);
    // False would end the whole traversal at this call.
    return true;
  }
};

/// The answers for every `same(a, b)` call of `code`, its arguments stripped of
/// parentheses and casts.
std::vector<bool> answers(const std::string &code, bool allowSideEffects) {
  // The unit owns the nodes, so it must outlive the comparisons; only plain bools leave this
  // function.
  std::unique_ptr<clang::ASTUnit> ast = clang::tooling::buildASTFromCodeWithArgs(code, {"-xc"}, "input.c");
  Calls calls;
  calls.TraverseDecl(ast->getASTContext().getTranslationUnitDecl());
  std::vector<bool> out;
  // Only the outermost casts go, including the implicit conversion to long: the sixth pair is
  // compared as 1.0f == d against 1.0 == d, while the short casts inside the sums stay.
  for (const clang::CallExpr *call : calls.calls)
    out.push_back(isSameStatement(ast->getASTContext(), call->getArg(0)->IgnoreParenCasts(),
                                  call->getArg(1)->IgnoreParenCasts(), allowSideEffects));
  return out;
}

TEST(IsSameStatement, Expressions) {
  const char *code = R"(
    void same(long, long);
    int f(int);
    int g(int);
    #define X x
    void t(int *a, int i, int j, int x, double d) {
      same(a[i], a[i]);
      same(a[i], a[j]);
      same(a[i++], a[i++]);
      same(x + 1, x + 0x1);
      same(x + 1, x - 1);
      same((long)(1.0f == d), (long)(1.0 == d));
      same(sizeof "ab", sizeof "ab");
      same(X, x);
      same(f(x), f(x));
      same(f(x), g(x));
      same(-x, -x);
      same(-x, ~x);
      same(1 + (short)x, 1 + (short)x);
      same(1 + (short)x, 1 + (unsigned short)x);
    }
  )";
  // Entry k answers the k-th call above, so both lists must change together. Entry 3 is true
  // because 1 and 0x1 have one value; entry 7 is false although X expands to x.
  std::vector<bool> expected = {true, false, false, true, false, false, false,
                                false, false, false, true, false, true, false};
  EXPECT_EQ(answers(code, false), expected);
  // With side effects allowed, calls of the same function with the same arguments match.
  std::vector<bool> allowing = answers(code, true);
  // Stops here on a mismatch, as the indexing below is unchecked.
  ASSERT_EQ(allowing.size(), expected.size());
  EXPECT_TRUE(allowing[2]);
  EXPECT_TRUE(allowing[8]);
  EXPECT_FALSE(allowing[9]);
}

TEST(IsSameStatement, NullsAndStrings) {
  std::unique_ptr<clang::ASTUnit> ast =
      clang::tooling::buildASTFromCodeWithArgs("const char *n = \"ab\"; const char *m = \"ab\"; "
                                               "const int *w = (const int *)L\"ab\";",
                                               {"-xc"}, "input.c");
  clang::ASTContext &context = ast->getASTContext();
  std::vector<const clang::Expr *> inits;
  // The unit also holds implicit declarations, so only variables with an initializer are taken;
  // stripping the casts leaves the string literals themselves.
  for (const clang::Decl *d : context.getTranslationUnitDecl()->decls())
    if (const auto *v = llvm::dyn_cast<clang::VarDecl>(d); v && v->getInit())
      inits.push_back(v->getInit()->IgnoreParenCasts());
  ASSERT_EQ(inits.size(), 3u);
  EXPECT_TRUE(isSameStatement(context, nullptr, nullptr, false));
  EXPECT_FALSE(isSameStatement(context, inits[0], nullptr, false));
  EXPECT_TRUE(isSameStatement(context, inits[0], inits[1], false));
  // Both literals spell ab, but the second is wide, so equal characters are not enough.
  EXPECT_FALSE(isSameStatement(context, inits[0], inits[2], false));
}

} // namespace
