// Front-end actions of a module run and the preprocessor set-up they share.
#pragma once
#include "clang/Frontend/FrontendAction.h"
#include "clang/Frontend/FrontendActions.h"

#include <memory>
#include <string>

namespace clang {
class ASTConsumer;
class CompilerInstance;
class SourceManager;
} // namespace clang

namespace tarvex {

/// Makes the AST consumer of an ordinary module run. The syntax-tree walk installs its
/// own factory with `setASTConsumerFactory`; until then modules are parsed and checked
/// by the front end only (`EmptyLintASTConsumer`).
using ASTConsumerFactory = std::unique_ptr<clang::ASTConsumer> (*)(clang::CompilerInstance &);
void setASTConsumerFactory(ASTConsumerFactory factory);
std::unique_ptr<clang::ASTConsumer> createLintASTConsumer(clang::CompilerInstance &ci);

/// An AST consumer that does nothing: the parse and the front end's own checks run.
class EmptyLintASTConsumer : public clang::ASTConsumer {};

/// The action of an ordinary module: parse and hand the translation unit to the consumer.
/// Its end-of-file step keeps the syntax tree, the preprocessor and the source manager
/// alive in the compiler instance until the instance is destroyed.
class LintFrontendAction : public clang::ASTFrontendAction {
protected:
  std::unique_ptr<clang::ASTConsumer> CreateASTConsumer(clang::CompilerInstance &ci,
                                                        llvm::StringRef inFile) override;
  bool BeginSourceFileAction(clang::CompilerInstance &ci) override;
  void ExecuteAction() override;
  void EndSourceFileAction() override;
  bool hasCodeCompletionSupport() const override { return false; }

public:
  void EndSourceFile() override;

private:
  clang::CompilerInstance *instance_ = nullptr;
  bool pushedMainFile_ = false;
  size_t openFilesBefore_ = 0;
};

/// Builds a C++ module interface unit; the output file is named after the interface
/// name when the front-end options name none.
class LintModuleInterfaceAction : public clang::GenerateModuleInterfaceAction {
public:
  explicit LintModuleInterfaceAction(std::string interfaceName)
      : interfaceName_(std::move(interfaceName)) {}
  /// The output name for `inFile` and the interface name (exposed for tests).
  static std::string interfaceOutputName(llvm::StringRef inFile, llvm::StringRef interfaceName);

protected:
  bool BeginSourceFileAction(clang::CompilerInstance &ci) override;
  void ExecuteAction() override;
  /// Names the output file (the front end's interface writer reads it from the front-end
  /// options) before the writer is made.
  std::unique_ptr<clang::ASTConsumer> CreateASTConsumer(clang::CompilerInstance &ci,
                                                        llvm::StringRef inFile) override;
  std::unique_ptr<llvm::raw_pwrite_stream> CreateOutputFile(clang::CompilerInstance &ci,
                                                            llvm::StringRef inFile) override;

private:
  /// The front-end options' output file, named after the interface when they name none.
  const std::string &outputFile(clang::CompilerInstance &ci, llvm::StringRef inFile);
  std::string interfaceName_;
};

/// Runs the parse of `action` (an AST action of `ci`) with its semantic analysis made the
/// thread's active one, so that messages issued while it is inside a function body are
/// matched against that function's -efunc / +efunc patterns.
void executeWithActiveSema(clang::ASTFrontendAction &action, clang::CompilerInstance &ci,
                           void (*execute)(clang::ASTFrontendAction &));

/// Preprocessor set-up done at the start of every source file of a module.
void setUpPreprocessor(clang::CompilerInstance &ci);
/// Appends the macro options and the `-header` includes to the predefined text.
void addHeaderIncludes(clang::CompilerInstance &ci);
/// The text the last `setUpPreprocessor` of the thread appended to the predefined text.
const std::string &predefinesAddedAtSetUp();
/// The location just past the end of a file, or the invalid location.
clang::SourceLocation mainFileEndLocation(const clang::SourceManager &sm, clang::FileID fid);

} // namespace tarvex
