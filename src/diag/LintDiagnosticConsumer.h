// Receives every diagnostic of a compiler instance and prints the message line.
#pragma once
#include "clang/Basic/Diagnostic.h"

namespace tarvex {

class LintDiagnosticConsumer : public clang::DiagnosticConsumer {
public:
  void HandleDiagnostic(clang::DiagnosticsEngine::Level level, const clang::Diagnostic &info) override;
};

} // namespace tarvex
