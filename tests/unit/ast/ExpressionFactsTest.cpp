// Which expressions are no integer constant, or fold to no value, because what they
// evaluate first is the read of a variable whose value is no constant, or that the
// constant evaluator cannot read: the cases the checks skip the evaluator for, each
// checked against the evaluator itself.
#include "UnitAnalyzerAction.h"

#include "clang/AST/Decl.h"
#include "clang/AST/Stmt.h"
#include "clang/Tooling/Tooling.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

using namespace tarvex;

namespace {

const char *declarations =
    "struct S { int m; int a[4]; struct S *next; };\n"
    "struct S *p; struct S s; struct S *const fixed = 0; struct S g[2];\n"
    "int *q; int i; const int k = 3; int arr[4]; struct S *f(void);\n";

/// An action that hands the value returned by `t` (`expression`, read as an rvalue where it
/// is an lvalue) to `look`, with an analyzer of the unit.
std::unique_ptr<tarvex::testing::UnitAnalyzerAction>
returnedValueAction(std::function<void(LintASTAnalyzer &, const clang::Expr *)> look) {
  return std::make_unique<tarvex::testing::UnitAnalyzerAction>(
      [look = std::move(look)](LintASTAnalyzer &analyzer, clang::ASTContext &context) {
        for (clang::Decl *decl : context.getTranslationUnitDecl()->decls())
          if (auto *function = llvm::dyn_cast<clang::FunctionDecl>(decl);
              function && function->getName() == "t" && function->hasBody()) {
            const auto *body = llvm::cast<clang::CompoundStmt>(function->getBody());
            look(analyzer, llvm::cast<clang::ReturnStmt>(body->body_front())->getRetValue());
          }
      });
}

struct FoldCase {
  const char *expression;
  bool foldsToNoValue;
  bool readsVariableFirst;
};

TEST(ExpressionFacts, NoConstantThroughPointers) {
  const FoldCase cases[] = {
      {"i + 1", true, true},          // the variable is read first
      {"p->m", true, true},           // the pointer's value is read before what it points to
      {"(p)->next->m + 1", true, true},
      {"p->a[1]", true, true},
      {"q[i]", true, true},
      {"i[q]", true, true},           // the pointer is the base either way round
      {"s.m", false, false},          // a member of a variable itself: not followed
      {"fixed->m", false, true},      // a const pointer may be read, but is no integer constant
      {"g->m", false, false},         // an array's address is a constant
      {"arr[i]", false, false},
      {"f()->m", false, false},
      {"k + p->m", false, true},      // a const variable is read first
      {"&p->m", false, false},        // an address is not followed
      {"sizeof(p->m)", false, false}, // nor what is not evaluated
      // Searches longer than the few nodes followed without keeping their answers.
      {"i + 1 + 2 + 3 + 4 + 5 + 6 + 7 + 8 + 9", true, true},
      {"k + 1 + 2 + 3 + 4 + 5 + 6 + 7 + 8 + 9", false, true},
      {"p->next->next->next->next->next->next->m", true, true},
      {"s.next->next->next->next->next->next->m + 1", false, false},
  };
  for (const FoldCase &c : cases) {
    std::string code = std::string(declarations) + "__typeof__(" + c.expression + ") t(void) { return " +
                       c.expression + "; }\n";
    bool looked = false;
    auto look = [&](LintASTAnalyzer &analyzer, const clang::Expr *value) {
      looked = true;
      EXPECT_EQ(analyzer.foldsToNoValue(value), c.foldsToNoValue) << c.expression;
      // Asked again, the kept answer is the same.
      EXPECT_EQ(analyzer.foldsToNoValue(value), c.foldsToNoValue) << c.expression;
      if (c.foldsToNoValue) {
        clang::Expr::EvalResult result;
        EXPECT_FALSE(value->EvaluateAsRValue(result, *analyzer.astContext)) << c.expression;
        EXPECT_FALSE(value->isEvaluatable(*analyzer.astContext)) << c.expression;
      }
      EXPECT_EQ(analyzer.readsVariableFirst(value), c.readsVariableFirst) << c.expression;
      EXPECT_EQ(analyzer.readsVariableFirst(value), c.readsVariableFirst) << c.expression;
      if (c.readsVariableFirst) {
        EXPECT_FALSE(value->getIntegerConstantExpr(*analyzer.astContext)) << c.expression;
      }
      // An operator's left operand, which the search passed, answers as the operator.
      if (const auto *op = llvm::dyn_cast<clang::BinaryOperator>(value->IgnoreParenImpCasts())) {
        EXPECT_EQ(analyzer.foldsToNoValue(op->getLHS()), c.foldsToNoValue) << c.expression;
        EXPECT_EQ(analyzer.readsVariableFirst(op->getLHS()), c.readsVariableFirst) << c.expression;
      }
    };
    EXPECT_TRUE(clang::tooling::runToolOnCodeWithArgs(returnedValueAction(look), code,
                                                      {"-xc", "-std=c11", "-w", "--target=x86_64-linux-gnu"},
                                                      "t.c"))
        << c.expression;
    EXPECT_TRUE(looked) << c.expression;
  }
}

TEST(ExpressionFacts, AnswersHoldForTheirUnit) {
  // Units that differ only in whether the variable read is const, one after the other: the
  // nodes of one may take the addresses of the other's, and each is answered for itself.
  struct UnitCase {
    const char *declaration;
    bool foldsToNoValue;
  };
  const UnitCase units[] = {{"int i = 0;", true}, {"const int i = 0;", false}};
  for (int round = 0; round < 3; ++round)
    for (const UnitCase &unit : units) {
      std::string code = std::string(unit.declaration) + " int t(void) { return i + 1; }\n";
      bool looked = false;
      auto look = [&](LintASTAnalyzer &analyzer, const clang::Expr *value) {
        looked = true;
        EXPECT_EQ(analyzer.foldsToNoValue(value), unit.foldsToNoValue) << unit.declaration;
        EXPECT_EQ(analyzer.foldsToNoValue(value), unit.foldsToNoValue) << unit.declaration;
      };
      EXPECT_TRUE(clang::tooling::runToolOnCodeWithArgs(returnedValueAction(look), code,
                                                        {"-xc", "-std=c11", "-w", "--target=x86_64-linux-gnu"},
                                                        "t.c"));
      EXPECT_TRUE(looked) << unit.declaration;
    }
}

} // namespace
