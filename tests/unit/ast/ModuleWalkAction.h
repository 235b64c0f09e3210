// A front-end action that walks a unit with the module's own consumer, as a lint run does,
// for unit tests that look at what the walk hands on or records.
#pragma once
#include "ast/LintASTConsumer.h"
#include "diag/catalogue/Catalogue.h"

#include "clang/Frontend/CompilerInstance.h"
#include "clang/Frontend/FrontendAction.h"

namespace tarvex::testing {

class ModuleWalkAction : public clang::ASTFrontendAction {
protected:
  bool BeginSourceFileAction(clang::CompilerInstance &ci) override {
    registerSystemDiagnostics(*ci.getDiagnostics().getDiagnosticIDs());
    return true;
  }
  std::unique_ptr<clang::ASTConsumer> CreateASTConsumer(clang::CompilerInstance &ci, llvm::StringRef) override {
    return createModuleASTConsumer(ci);
  }
};

} // namespace tarvex::testing
