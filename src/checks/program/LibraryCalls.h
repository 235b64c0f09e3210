// Library calls whose meaning reaches beyond the call: random-number generation and its
// seed, and signal-handler installation.
#pragma once

namespace clang {
class CallExpr;
class FunctionDecl;
} // namespace clang

namespace tarvex {

class LintASTAnalyzer;

/// Records `handler` as installed by `call`, a call of a signal registration function
/// whose argument `argument` (from 1) is the handler: in the module's table of handlers
/// with a body, else in the usage record of its declaration; as a handler of an exception
/// signal when the integer argument before the handler names one.
void registerSignalHandler(LintASTAnalyzer &analyzer, const clang::CallExpr *call, unsigned argument,
                           const clang::FunctionDecl *handler);

/// At the end of a run with the wrap-up: rand or random called by some module of the
/// program while srand or srandom is called by none (2461, without a location).
void reportRandomNumberUse();

} // namespace tarvex
