// The integers the constant evaluator gives for a unit's expressions, kept for the unit's
// walks: loops and called bodies meet the same constants again and again.
#pragma once

#include <clang/AST/ASTContext.h>
#include <clang/AST/Expr.h>
#include <llvm/ADT/APSInt.h>

#include <optional>

namespace tarvex::vt::walk {

/// What `e->EvaluateAsInt` gives, or none (a literal's value as `literalInt` gives it);
/// found once per node for the syntax tree of `context` (see `unitGeneration`). `e` must
/// not be value-dependent.
std::optional<llvm::APSInt> evaluatedInt(const clang::Expr *e, const clang::ASTContext &context);

/// The value of an integer or character literal, under parentheses, the constant
/// expression node a case label is wrapped in and integral conversions, as the evaluator
/// gives it (of the expression's type's width and signedness); none for any other
/// expression. Without the evaluator's set-up, which costs far more than the literal.
std::optional<llvm::APSInt> literalInt(const clang::Expr *e, const clang::ASTContext &context);

} // namespace tarvex::vt::walk
