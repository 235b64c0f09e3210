// The semantics the analyzer finds for a callee: kept per function for the unit, and the
// last answer kept for the declaration asked about, both forgotten together when the
// record that applies to a function changes while the unit is walked.
#include "UnitAnalyzerAction.h"
#include "core/Lint.h"
#include "core/ThreadState.h"
#include "options/LintGlobalContext.h"
#include "semantics/FunctionSemantics.h"
#include "semantics/SemanticsRegistry.h"

#include "clang/AST/Decl.h"
#include "clang/Tooling/Tooling.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace tarvex;

namespace {

/// The unit's function declarations, in source order.
std::vector<const clang::FunctionDecl *> functionsOf(clang::ASTContext &context) {
  std::vector<const clang::FunctionDecl *> functions;
  for (clang::Decl *decl : context.getTranslationUnitDecl()->decls())
    if (const auto *function = llvm::dyn_cast<clang::FunctionDecl>(decl))
      functions.push_back(function);
  return functions;
}

TEST(CalleeSemantics, KeptUntilForgotten) {
  SemanticsRegistry &registry = currentLint().globalContext().semanticsRegistry;
  const SemanticsRegistry saved = registry;
  registry = SemanticsRegistry();
  registry.getOrCreateSemantics("tarvex_g").pure = true;
  bool looked = false;
  auto look = [&](LintASTAnalyzer &analyzer, clang::ASTContext &context) {
    looked = true;
    const std::vector<const clang::FunctionDecl *> functions = functionsOf(context);
    ASSERT_EQ(functions.size(), 3u);
    const clang::FunctionDecl *f = functions[0], *fAgain = functions[1], *g = functions[2];
    ASSERT_EQ(f->getCanonicalDecl(), fAgain->getCanonicalDecl());
    EXPECT_EQ(analyzer.semanticsOf(nullptr), nullptr);
    // Asked in turn, as the checks of calls ask: each function keeps its own answer.
    EXPECT_EQ(analyzer.semanticsOf(f), nullptr);
    const FunctionSemantics *ofG = analyzer.semanticsOf(g);
    ASSERT_NE(ofG, nullptr);
    EXPECT_TRUE(ofG->pure);
    EXPECT_EQ(analyzer.semanticsOf(g), ofG);
    EXPECT_EQ(analyzer.semanticsOf(fAgain), nullptr);
    EXPECT_EQ(analyzer.semanticsOf(fAgain), nullptr);
    // A record made for f while the unit is walked counts once f is forgotten, through
    // either of its declarations, the one asked last included.
    registry.getOrCreateSemantics("tarvex_f").r_no = true;
    EXPECT_EQ(analyzer.semanticsOf(fAgain), nullptr);
    analyzer.forgetSemanticsOf(f);
    const FunctionSemantics *ofF = analyzer.semanticsOf(fAgain);
    ASSERT_NE(ofF, nullptr);
    EXPECT_TRUE(ofF->r_no);
    EXPECT_EQ(analyzer.semanticsOf(f), ofF);
    // Forgetting one function leaves the other's answer as it was.
    analyzer.forgetSemanticsOf(g);
    EXPECT_EQ(analyzer.semanticsOf(f), ofF);
    EXPECT_EQ(analyzer.semanticsOf(g), ofG);
  };
  EXPECT_TRUE(clang::tooling::runToolOnCodeWithArgs(
      std::make_unique<tarvex::testing::UnitAnalyzerAction>(look),
      "void tarvex_f(int);\nvoid tarvex_f(int x);\nvoid tarvex_g(void *p);\n",
      {"-xc", "-std=c11", "-w", "--target=x86_64-linux-gnu"}, "callees.c"));
  EXPECT_TRUE(looked);
  registry = saved;
}

} // namespace
