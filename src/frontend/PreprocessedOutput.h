// Preprocessed output (-p): the module is only preprocessed and its text written to the
// run's standard output, with line markers, lint comments (no other comments) and the
// line breaks that -p(width) asks for.
#pragma once
#include "clang/Frontend/FrontendAction.h"

namespace tarvex {

class LintPreprocessedOutputAction : public clang::PreprocessorFrontendAction {
protected:
  bool BeginSourceFileAction(clang::CompilerInstance &ci) override;
  void ExecuteAction() override;
};

} // namespace tarvex
