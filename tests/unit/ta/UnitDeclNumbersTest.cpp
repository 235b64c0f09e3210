// The declaration numbers a thread-analysis unit keys declarations by: equal to clang's own,
// learnt from the slabs of the module's syntax tree only, in the serials the walk of that
// tree keeps for all its users; a declaration of another tree, or any before the unit knows
// its tree or outside the walk, is answered by clang and teaches nothing.
#include "../ast/UnitAnalyzerAction.h"
#include "ta/UnitImp.h"

#include "clang/AST/ASTContext.h"
#include "clang/AST/Decl.h"
#include "clang/Frontend/ASTUnit.h"
#include "clang/Tooling/Tooling.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace tarvex::ta {
namespace {

/// The file-scope declarations of the tree and the parameters of its functions.
std::vector<const clang::Decl *> declsOf(clang::ASTContext &context) {
  std::vector<const clang::Decl *> decls;
  for (const clang::Decl *d : context.getTranslationUnitDecl()->decls()) {
    decls.push_back(d);
    if (const auto *f = llvm::dyn_cast<clang::FunctionDecl>(d))
      decls.insert(decls.end(), f->param_begin(), f->param_end());
  }
  return decls;
}

TEST(UnitDeclNumbers, LearntFromTheModulesTreeInTheWalksSerials) {
  std::string code;
  for (int i = 0; i < 3000; ++i)
    code += "static int v" + std::to_string(i) + "; static int f" + std::to_string(i) + "(int a, int b) { return a + b + v" +
            std::to_string(i) + "; }\n";
  std::unique_ptr<clang::ASTUnit> other =
      clang::tooling::buildASTFromCodeWithArgs("int x; int y(int p) { return x + p; }\n", {"-w"}, "o.c");
  ASSERT_TRUE(other);
  bool looked = false;
  auto look = [&](LintASTAnalyzer &walk, clang::ASTContext &context) {
    looked = true;
    std::vector<const clang::Decl *> own = declsOf(context);
    ASSERT_GT(own.size(), 9000u);
    const DeclSerials &serials = walk.declSerials;

    UnitImp unit;
    // Before the unit knows its tree: clang answers, nothing is learnt.
    for (const clang::Decl *d : own)
      ASSERT_EQ(unit.declNumber(d), d->getID());
    EXPECT_EQ(serials.slabsKnown(), 0u);

    unit.setSyntaxTree(&context);
    for (const clang::Decl *d : declsOf(other->getASTContext()))
      EXPECT_EQ(unit.declNumber(d), d->getID());
    EXPECT_EQ(serials.slabsKnown(), 0u);
    // Its own tree's declarations, last first and then again from the slabs learnt.
    for (int round = 0; round < 2; ++round)
      for (size_t k = 0; k < own.size(); ++k) {
        const clang::Decl *d = round == 0 ? own[own.size() - 1 - k] : own[k];
        ASSERT_EQ(unit.declNumber(d), d->getID()) << "declaration " << k << " round " << round;
      }
    const size_t learnt = serials.slabsKnown();
    EXPECT_GE(learnt, 1u);
    EXPECT_LE(learnt, context.getAllocator().GetNumSlabs());
    // What the unit learnt serves the walk's other users: they learn no slab again.
    for (const clang::Decl *d : own)
      ASSERT_EQ(walk.declSerials.of(d), d->getID());
    EXPECT_EQ(serials.slabsKnown(), learnt);

    // A unit of another tree than the walk's is answered by clang and teaches the walk
    // nothing, for its own declarations and the walk's alike.
    UnitImp stale;
    stale.setSyntaxTree(&other->getASTContext());
    for (const clang::Decl *d : declsOf(other->getASTContext()))
      EXPECT_EQ(stale.declNumber(d), d->getID());
    for (const clang::Decl *d : own)
      EXPECT_EQ(stale.declNumber(d), d->getID());
    EXPECT_EQ(serials.slabsKnown(), learnt);
  };
  ASSERT_TRUE(clang::tooling::runToolOnCodeWithArgs(std::make_unique<testing::UnitAnalyzerAction>(look), code,
                                                    {"-w"}, "t.c"));
  EXPECT_TRUE(looked);
}

TEST(UnitDeclNumbers, AnsweredByClangOutsideTheWalk) {
  std::unique_ptr<clang::ASTUnit> tree =
      clang::tooling::buildASTFromCodeWithArgs("static int g(int a) { return a; }\nint h;\n", {"-w"}, "t.c");
  ASSERT_TRUE(tree);
  ASSERT_EQ(currentAnalyzer(), nullptr);
  UnitImp unit;
  unit.setSyntaxTree(&tree->getASTContext());
  for (const clang::Decl *d : declsOf(tree->getASTContext()))
    EXPECT_EQ(unit.declNumber(d), d->getID());
}

} // namespace
} // namespace tarvex::ta
