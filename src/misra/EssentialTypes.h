// The essential type model of C expressions: a category (Boolean, character, signed,
// unsigned, enum, floating, complex floating) with a width, computed for any expression of
// a C unit and cached per unit. In a C++ unit every answer is unknown.
#pragma once
#include "clang/AST/ASTContext.h"
#include "clang/AST/Expr.h"

#include <cstdint>
#include <string>

namespace tarvex {

/// The numbers double as the selector values of the messages' category wording; 7 ("an
/// unrelated enum") is a selector only and is never stored.
enum class EssentialTypeCategory : int32_t {
  Boolean = 0,
  Character = 1,
  Signed = 2,
  Unsigned = 3,
  Enum = 4,
  Floating = 5,
  ComplexFloating = 6,
  UnrelatedEnum = 7,
  Unknown = 255,
};

struct EssentialType {
  EssentialTypeCategory category = EssentialTypeCategory::Unknown;
  /// Bits for signed, unsigned and floating (the type's size, padding included); one
  /// component's bits for complex floating; the enumeration's identity (its canonical
  /// declaration) for enum.
  uint64_t width = 0;
  bool widthKnown = false;
  /// The enumeration named in messages (enum only).
  const clang::EnumDecl *enumDecl = nullptr;

  bool is(EssentialTypeCategory c) const { return category == c; }
  bool isUnknown() const { return category == EssentialTypeCategory::Unknown; }
  int selector() const { return static_cast<int>(category); }
  /// Same category, and the same width when both widths are known.
  bool operator==(const EssentialType &other) const {
    return category == other.category &&
           (!(widthKnown && other.widthKnown) || width == other.width);
  }
  bool operator!=(const EssentialType &other) const { return !(*this == other); }
};

/// The essential type of an expression; with `useCache` the answer is kept per node for
/// the rest of the unit (an unknown answer is computed again at every query).
EssentialType essentialType(const clang::Expr *e, clang::ASTContext &context,
                            bool useCache = true);
/// The essential type a value of the type has by itself; `forceEnum` applies the
/// enumeration rules (enumeration constants).
EssentialType essentialTypeOfType(clang::QualType type, clang::ASTContext &context,
                                  bool forceEnum = false);
/// The essential type of a member access: a bit-field has the least integer type of its
/// width (or Boolean), any other member its type's.
EssentialType essentialTypeOfMember(const clang::ValueDecl *member, clang::ASTContext &context);
/// "signed32", "unsigned8", "float64", "complex float32x2", "character", "boolean",
/// "enum (name)", "unknown".
std::string essentialTypeName(const EssentialType &type);
/// The smallest integer type of the signedness with at least `bits` bits; beyond what the
/// target offers message 2001 at `where` and an 8-bit type.
clang::QualType leastIntegerTypeForWidth(unsigned bits, bool isSigned, clang::ASTContext &context,
                                         clang::SourceLocation where);

/// Whether the expression, through parentheses, is a composite expression: a non-constant
/// arithmetic or bitwise operator, or a conditional operator with a composite arm.
bool isCompositeExpression(const clang::Expr *e, clang::ASTContext &context);

} // namespace tarvex
