// Declaration numbers found from the blocks learnt: equal to clang's own for every
// declaration of a tree large enough for the allocator to grow its blocks, with far fewer
// blocks learnt than declarations asked; a declaration of another tree is answered by clang.
#include "ta/DeclNumbers.h"

#include "clang/AST/ASTContext.h"
#include "clang/AST/Decl.h"
#include "clang/AST/RecursiveASTVisitor.h"
#include "clang/Frontend/ASTUnit.h"
#include "clang/Tooling/Tooling.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace tarvex::ta {
namespace {

std::unique_ptr<clang::ASTUnit> parse(const std::string &code) {
  return clang::tooling::buildASTFromCodeWithArgs(code, {"-w"}, "t.c");
}

/// Every declaration of the tree, in the tree's order.
std::vector<const clang::Decl *> allDecls(clang::ASTContext &context) {
  struct Collect : clang::RecursiveASTVisitor<Collect> {
    std::vector<const clang::Decl *> decls;
    bool VisitDecl(clang::Decl *d) {
      decls.push_back(d);
      return true;
    }
  } collect;
  collect.TraverseDecl(context.getTranslationUnitDecl());
  return collect.decls;
}

TEST(DeclNumbers, EqualToClangsForEveryDeclarationOfALargeTree) {
  // Some thousands of functions and variables: more than the 128 blocks of the first size.
  std::string code;
  for (int i = 0; i < 6000; ++i)
    code += "static int v" + std::to_string(i) + "; static int f" + std::to_string(i) + "(int a, int b) { int c = a + b + v" +
            std::to_string(i) + "; return c; }\n";
  std::unique_ptr<clang::ASTUnit> ast = parse(code);
  ASSERT_TRUE(ast);
  clang::ASTContext &context = ast->getASTContext();
  ASSERT_GT(context.getAllocator().GetNumSlabs(), 300u);
  std::vector<const clang::Decl *> decls = allDecls(context);
  ASSERT_GT(decls.size(), 30000u);
  DeclNumbers numbers(&context);
  // Asked twice, in the tree's order and backwards: learnt blocks answer the second round.
  for (int round = 0; round < 2; ++round)
    for (size_t k = 0; k < decls.size(); ++k) {
      const clang::Decl *d = round == 0 ? decls[k] : decls[decls.size() - 1 - k];
      ASSERT_EQ(numbers.of(d), d->getID()) << "declaration " << k << " round " << round;
    }
  EXPECT_LE(numbers.blocksKnown(), context.getAllocator().GetNumSlabs());
  EXPECT_LT(numbers.blocksKnown() * 10, decls.size());
}

TEST(DeclNumbers, AnotherTreeIsAnsweredByClang) {
  std::unique_ptr<clang::ASTUnit> mine = parse("int a; int b(void) { return a; }\n");
  std::unique_ptr<clang::ASTUnit> other = parse("int x; int y(void) { return x; }\n");
  ASSERT_TRUE(mine && other);
  DeclNumbers numbers(&mine->getASTContext());
  for (const clang::Decl *d : allDecls(other->getASTContext()))
    EXPECT_EQ(numbers.of(d), d->getID());
  EXPECT_EQ(numbers.blocksKnown(), 0u);
  for (const clang::Decl *d : allDecls(mine->getASTContext()))
    EXPECT_EQ(numbers.of(d), d->getID());
  EXPECT_GE(numbers.blocksKnown(), 1u);
  EXPECT_LE(numbers.blocksKnown(), mine->getASTContext().getAllocator().GetNumSlabs());
  DeclNumbers none;
  for (const clang::Decl *d : allDecls(mine->getASTContext()))
    EXPECT_EQ(none.of(d), d->getID());
  EXPECT_EQ(none.blocksKnown(), 0u);
}

} // namespace
} // namespace tarvex::ta
