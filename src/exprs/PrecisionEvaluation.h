// Types, integer constants and expressions turned into known-bits values: every value of
// an integer type, the bits the enumerators of an enumeration use, one constant in a type,
// and an expression worked out bottom-up operator by operator. "No value" means nothing is
// known, and the users stay silent.
#pragma once

#include "exprs/BitPrecision.h"
#include "exprs/PrecisionValue.h"

#include "clang/AST/ASTContext.h"
#include "clang/AST/Expr.h"
#include "llvm/ADT/APSInt.h"

#include <optional>

namespace tarvex {

/// Every value of an integer or unscoped enumeration type; `bool` has counts 1 and every
/// bit but bit 0 known 0. Enumerations are taken by their enumerators or their integer type
/// as the flag `pe` says.
std::optional<PrecisionValue> typePrecisionValue(clang::QualType type, clang::ASTContext &context,
                                                 const PrecisionFlags &flags);
/// The bits the enumerators use (bits that are 0 in every enumerator are known 0), or,
/// `byIntegerType`, every value of the enumeration's integer type.
std::optional<PrecisionValue> enumPrecisionValue(const clang::EnumDecl *enumeration,
                                                 bool byIntegerType, clang::ASTContext &context,
                                                 const PrecisionFlags &flags);
/// The constant `value` read in `type`.
std::optional<PrecisionValue> constantPrecisionValue(const llvm::APSInt &value,
                                                     clang::QualType type,
                                                     clang::ASTContext &context,
                                                     const PrecisionFlags &flags);
/// The integer literal that `e` spells, through parentheses and the wrapper that holds a
/// constant expression's value (a case label's); null for any other expression. Its
/// precision value is `constantPrecisionValue` of its value in its type, as the evaluator
/// would find it, without asking the evaluator.
const clang::IntegerLiteral *spelledIntegerLiteral(const clang::Expr *e);
/// The known bits of an integer expression; no value for other types, dependent
/// expressions and whatever the rules do not cover.
std::optional<PrecisionValue> evaluatePrecisionValue(const clang::Expr *expr,
                                                     clang::ASTContext &context,
                                                     const PrecisionFlags &flags);
/// The same with the flags of the option context in force.
std::optional<PrecisionValue> evaluatePrecisionValue(const clang::Expr *expr,
                                                     clang::ASTContext &context);

/// The flags in force for an operand whose stored value is tested (compared with a constant,
/// switched on). In C an object of an enumeration type holds any value of the enumeration's
/// integer type, not only its enumerators' bits: unless `pe` is set, the enumeration is
/// taken by that type. In C++ the enumerators' bits are the values the type has.
PrecisionFlags storedValueFlags(const clang::ASTContext &context);

} // namespace tarvex
