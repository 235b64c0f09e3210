// A front-end action that hands the parsed unit, with an analyzer of it, to a callback: for
// unit tests that ask the analyzer about the unit's declarations and expressions.
#pragma once
#include "ast/LintASTAnalyzer.h"

#include "clang/AST/ASTConsumer.h"
#include "clang/AST/ASTContext.h"
#include "clang/Frontend/CompilerInstance.h"
#include "clang/Frontend/FrontendAction.h"

#include <functional>
#include <memory>

namespace tarvex::testing {

class UnitAnalyzerAction : public clang::ASTFrontendAction {
public:
  using Look = std::function<void(LintASTAnalyzer &, clang::ASTContext &)>;
  explicit UnitAnalyzerAction(Look look) : look_(std::move(look)) {}

protected:
  std::unique_ptr<clang::ASTConsumer> CreateASTConsumer(clang::CompilerInstance &ci, llvm::StringRef) override {
    struct Consumer : clang::ASTConsumer {
      clang::CompilerInstance &ci;
      Look &look;
      Consumer(clang::CompilerInstance &ci, Look &look) : ci(ci), look(look) {}
      void HandleTranslationUnit(clang::ASTContext &context) override {
        LintASTAnalyzer analyzer(ci);
        look(analyzer, context);
      }
    };
    return std::make_unique<Consumer>(ci, look_);
  }

private:
  Look look_;
};

} // namespace tarvex::testing
