#include "diag/LintDiagnosticConsumer.h"

#include "driver/ThreadState.h"

#include "llvm/ADT/SmallString.h"
#include "llvm/Support/raw_ostream.h"

namespace tarvex {

void LintDiagnosticConsumer::HandleDiagnostic(clang::DiagnosticsEngine::Level level,
                                              const clang::Diagnostic &info) {
  clang::DiagnosticConsumer::HandleDiagnostic(level, info);
  llvm::SmallString<256> text;
  info.FormatDiagnostic(text);
  const char *category = level >= clang::DiagnosticsEngine::Error ? "error" : "warning";
  threadOuts() << category << ": " << text << "\n";
}

} // namespace tarvex
