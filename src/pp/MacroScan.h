// Reading a token sequence (a replacement list or a macro argument) as an expression.
#pragma once
#include "llvm/ADT/ArrayRef.h"
#include "llvm/ADT/STLFunctionalExtras.h"

namespace clang {
class Token;
}

namespace tarvex {

struct MacroScanResult {
  /// An operator outside brackets stands between operands, or the sequence is a prefix
  /// operator applied to an operand (`prefixOnly`).
  bool expression = false;
  bool prefixOnly = false;
  /// An assignment, "++", "--" or a call.
  bool sideEffects = false;
  /// An assignment, "++" or "--" (a side effect that is not merely a call).
  bool modifies = false;
};

/// Scans `tokens` as one expression. Braces, ';', statement and storage-class keywords,
/// a top-level ',' or an unmatched closing bracket make it no expression. A name before
/// "(" is a call unless `isMacroName` (when given) says it names a function-like macro.
MacroScanResult scanMacroBodyOperators(llvm::ArrayRef<clang::Token> tokens,
                                       llvm::function_ref<bool(const clang::Token &)> isMacroName = nullptr);

/// Whether `tokens` (up to an eof) hold an assignment, "++" or "--": without one
/// scanMacroBodyOperators finds that they modify nothing, whatever else they hold.
bool holdsModification(llvm::ArrayRef<clang::Token> tokens);

} // namespace tarvex
