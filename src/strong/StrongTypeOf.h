// The strong type that types, declarations and expressions carry, the join of two strong
// types, and the Boolean type test that the type models share.
#pragma once
#include "clang/AST/Type.h"

namespace clang {
class ASTContext;
class Decl;
class Expr;
class FieldDecl;
class TypedefNameDecl;
} // namespace clang

namespace tarvex {

struct StrongType;

/// True for `bool`/`_Bool` (one reference looked through) and for a type whose strong type
/// is the Boolean strong type or a descendant of it; false for a null type.
bool isEffectivelyBooleanType(clang::QualType type);

/// The strong type of a type's outermost typedef name (references looked through).
StrongType *strongTypeOfType(clang::QualType type);
/// One-bit bit-fields have the Boolean strong type, enumerators that of the typedef naming
/// their enumeration; otherwise the declared type's.
StrongType *strongTypeOfDeclaration(const clang::Decl *decl);
/// What an expression's value carries: operators propagate, join or multiply strong types.
StrongType *strongTypeOfExpression(const clang::Expr *e);
/// The strong type of a value formed from operands of types a and b.
StrongType *joinStrongTypes(StrongType *a, StrongType *b);
StrongType *strongTypeOfPointerDifference(const clang::Expr *left, const clang::Expr *right);
bool isOneBitBitField(const clang::FieldDecl *field);
/// A constant without strong type (with `zeroOnly`, only the integer zero).
bool isNonStrongConstant(const clang::Expr *e, bool zeroOnly, clang::ASTContext &context);
/// The name a message shows: the type's name, or "<non-strong>".
const char *strongTypeName(const StrongType *type);

/// Typedefs naming an enumeration give its enumerators their strong type; under the flag
/// `hs` a typedef of a strong type becomes its child.
void registerStrongTypedef(const clang::TypedefNameDecl *decl);

} // namespace tarvex
