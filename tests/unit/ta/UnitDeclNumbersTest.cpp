// The declaration numbers a thread-analysis unit keys declarations by: equal to clang's own,
// learnt from the slabs of the module's syntax tree only; a declaration of another tree,
// or any before the unit knows its tree, is answered by clang and teaches nothing.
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

std::unique_ptr<clang::ASTUnit> parse(const std::string &code) {
  return clang::tooling::buildASTFromCodeWithArgs(code, {"-w"}, "t.c");
}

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

TEST(UnitDeclNumbers, LearntFromTheModulesTreeOnly) {
  std::string code;
  for (int i = 0; i < 3000; ++i)
    code += "static int v" + std::to_string(i) + "; static int f" + std::to_string(i) + "(int a, int b) { return a + b + v" +
            std::to_string(i) + "; }\n";
  std::unique_ptr<clang::ASTUnit> mine = parse(code);
  std::unique_ptr<clang::ASTUnit> other = parse("int x; int y(int p) { return x + p; }\n");
  ASSERT_TRUE(mine && other);
  std::vector<const clang::Decl *> own = declsOf(mine->getASTContext());
  ASSERT_GT(own.size(), 9000u);

  UnitImp unit;
  // Before the unit knows its tree: clang answers, nothing is learnt.
  for (const clang::Decl *d : own)
    ASSERT_EQ(unit.declNumber(d), d->getID());
  EXPECT_EQ(unit.declSerials().slabsKnown(), 0u);

  unit.setSyntaxTree(&mine->getASTContext());
  for (const clang::Decl *d : declsOf(other->getASTContext()))
    EXPECT_EQ(unit.declNumber(d), d->getID());
  EXPECT_EQ(unit.declSerials().slabsKnown(), 0u);
  // Its own tree's declarations, last first and then again from the slabs learnt.
  for (int round = 0; round < 2; ++round)
    for (size_t k = 0; k < own.size(); ++k) {
      const clang::Decl *d = round == 0 ? own[own.size() - 1 - k] : own[k];
      ASSERT_EQ(unit.declNumber(d), d->getID()) << "declaration " << k << " round " << round;
    }
  EXPECT_GE(unit.declSerials().slabsKnown(), 1u);
  EXPECT_LE(unit.declSerials().slabsKnown(), mine->getASTContext().getAllocator().GetNumSlabs());

  // A new tree starts with nothing learnt.
  unit.setSyntaxTree(&other->getASTContext());
  EXPECT_EQ(unit.declSerials().slabsKnown(), 0u);
  for (const clang::Decl *d : own)
    EXPECT_EQ(unit.declNumber(d), d->getID());
  EXPECT_EQ(unit.declSerials().slabsKnown(), 0u);
}

} // namespace
} // namespace tarvex::ta
