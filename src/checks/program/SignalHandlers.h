// The analysis of one signal handler's body, also run at the wrap-up for handlers that
// another module registered.
#pragma once
#include <optional>

namespace clang {
class FunctionDecl;
}

namespace tarvex {

class LintASTAnalyzer;

/// Examines the body of `handler` (any declaration of it; nothing without a body in the
/// unit) as a handler of an exception signal or of an ordinary one; `bodyCanComplete`, when
/// given, says whether control can reach the end of its body (else the unit's usage record).
void analyzeSignalHandler(LintASTAnalyzer &analyzer, const clang::FunctionDecl *handler, bool exceptionSignal,
                          std::optional<bool> bodyCanComplete);

} // namespace tarvex
