// The form of operands: plain character data kept apart from numbers, and the digit
// character arithmetic that is permitted on it.
#pragma once

namespace clang {
class ASTContext;
class BinaryOperator;
class Expr;
} // namespace clang

namespace tarvex {

/// The operand with parentheses, implicit casts, full-expression wrappers, materialized
/// temporaries and substituted template parameters removed.
const clang::Expr *stripToValue(const clang::Expr *e);

/// Whether the operand, implicit casts and full-expression wrappers removed, has plain
/// `char` type, or is (parentheses also removed) an ordinary character literal.
bool isPlainCharacterOperand(const clang::Expr *operand);

/// Whether a binary operator is one of the permitted digit-character forms: '0' + d with a
/// constant digit d, c - '0', c < '0', c >= '0', c > '9', c <= '9' (and the wide forms with
/// L'0' and L'9' for `wchar_t`); a dependent +, -, <, >, <= or >= counts as one.
bool isDigitCharacterForm(const clang::BinaryOperator *e, const clang::ASTContext &context);

} // namespace tarvex
