// Unit tests of the preprocessor's watchers and callbacks: a preprocessor over one text.
#pragma once
#include "clang/Basic/TargetInfo.h"
#include "clang/Frontend/CompilerInstance.h"
#include "clang/Lex/Preprocessor.h"
#include "llvm/Support/MemoryBuffer.h"
#include "llvm/TargetParser/Host.h"

namespace tarvex::test_support {

/// A C23 preprocessor over `source` (the main file, main.c), with no predefined text.
struct PreprocessorUnit {
  clang::CompilerInstance ci;
  explicit PreprocessorUnit(const char *source) {
    ci.createDiagnostics(new clang::IgnoringDiagConsumer(), /*ShouldOwnClient=*/true);
    ci.getLangOpts().C23 = true;
    ci.getTargetOpts().Triple = llvm::sys::getDefaultTargetTriple();
    ci.setTarget(clang::TargetInfo::CreateTargetInfo(ci.getDiagnostics(), ci.getInvocation().TargetOpts));
    ci.createFileManager();
    ci.createSourceManager(ci.getFileManager());
    ci.getSourceManager().setMainFileID(
        ci.getSourceManager().createFileID(llvm::MemoryBuffer::getMemBufferCopy(source, "main.c")));
    ci.createPreprocessor(clang::TU_Complete);
    ci.getPreprocessor().setPredefines("");
  }
  clang::Preprocessor &pp() { return ci.getPreprocessor(); }
  /// Lexes the whole text.
  void run() {
    pp().EnterMainSourceFile();
    clang::Token tok;
    do
      pp().Lex(tok);
    while (tok.isNot(clang::tok::eof));
    pp().EndSourceFile();
  }
};

} // namespace tarvex::test_support
