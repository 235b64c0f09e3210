// The strong type that types, declarations and expressions carry, and the Boolean type
// test that the type models share.
#pragma once
#include "clang/AST/Type.h"

namespace tarvex {

/// True for `bool`/`_Bool` (one reference looked through) and for a type whose strong type
/// is the Boolean strong type or a descendant of it.
bool isEffectivelyBooleanType(clang::QualType type);

} // namespace tarvex
