// A C snippet compiled for a unit test: `declarations` followed by a function whose only
// statement is `expression`, and that expression from the syntax tree.
#pragma once

#include "clang/AST/Decl.h"
#include "clang/AST/Stmt.h"
#include "clang/Frontend/ASTUnit.h"
#include "clang/Tooling/Tooling.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

struct ExpressionSnippet {
  std::unique_ptr<clang::ASTUnit> unit;
  const clang::Expr *expression = nullptr;

  ExpressionSnippet(const std::string &declarations, const std::string &expression,
                    const std::vector<std::string> &arguments) {
    std::string code = declarations + "void t(void) { " + expression + "; }\n";
    unit = clang::tooling::buildASTFromCodeWithArgs(code, arguments, "t.c");
    EXPECT_TRUE(unit);
    if (!unit)
      return;
    for (clang::Decl *decl : unit->getASTContext().getTranslationUnitDecl()->decls())
      if (auto *function = llvm::dyn_cast<clang::FunctionDecl>(decl);
          function && function->getName() == "t" && function->hasBody())
        this->expression = llvm::cast<clang::Expr>(
            llvm::cast<clang::CompoundStmt>(function->getBody())->body_front());
    EXPECT_TRUE(this->expression) << "no function body";
  }
  clang::ASTContext &context() { return unit->getASTContext(); }
};
