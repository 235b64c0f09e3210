// Small questions about expressions that several check families and the expression
// analyses ask: the type that carries a value before widening, and whether a value can
// be negative.
#pragma once

#include "clang/AST/ASTContext.h"
#include "clang/AST/Expr.h"

namespace tarvex {

/// The narrowest type that carries the expression's value before widening conversions:
/// through parentheses the inner expression's; through a cast the narrower of the cast's
/// type and the operand's effective type (of two integer types of equal size the unsigned
/// one); for a bit-field member an integer type of the field's width and the member type's
/// signedness; for any other expression its own type. Null for no expression.
clang::QualType effectiveExpressionType(const clang::Expr *expr, clang::ASTContext &context);

/// False when the value of the expression cannot be negative: a constant whose integer or
/// floating value is not negative, or an expression whose effective type is unsigned (or
/// bool, or a pointer); also false for no expression or a dependent one. True otherwise.
bool mayBeNegative(const clang::Expr *expr, clang::ASTContext &context);

} // namespace tarvex
