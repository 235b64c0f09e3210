// The alignment of a complete type, in bits, as the front end's layout gives it, without
// building the layout of a class that holds a great many base subobjects: the front end
// lays such a class out subobject by subobject, and stacked non-virtual diamonds double
// their subobjects with every level.
#pragma once

#include "clang/AST/Type.h"

namespace clang {
class ASTContext;
} // namespace clang

namespace tarvex {

uint64_t typeAlignmentInBits(clang::QualType type, const clang::ASTContext &context);

} // namespace tarvex
