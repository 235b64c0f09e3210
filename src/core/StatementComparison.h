// Whether two statements or expressions written in different places are the same code:
// the same node kinds, operators, literal values and referenced declarations, recursively.
// Conservative: whatever the comparison cannot vouch for counts as different.
#pragma once

namespace clang {
class ASTContext;
class Stmt;
} // namespace clang

namespace tarvex {

/// Whether `a` and `b` are the same code. Two nulls are the same. Without
/// `allowSideEffects` an expression that may have side effects is never the same as
/// anything; an expression whose location lies in a macro expansion never is either.
bool isSameStatement(const clang::ASTContext &context, const clang::Stmt *a, const clang::Stmt *b,
                     bool allowSideEffects);

} // namespace tarvex
