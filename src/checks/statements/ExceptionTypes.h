// Whether a handler type covers a thrown type, for the checks that match throws against
// handlers and exception specifications.
#pragma once
#include "clang/AST/Type.h"

namespace tarvex {

/// Whether a handler (of a catch clause or an exception specification) of type `handler`
/// catches an exception of type `thrown`. A null handler stands for `catch (...)` and
/// catches everything; a null thrown type (an unknown exception) is caught by nothing
/// else. Top-level qualifiers and references are looked through on both sides; a class is
/// caught by itself and by an unambiguous public base; a pointer by a pointer to the same
/// type with at least its qualifiers, by a `void` pointer when it points to an object,
/// and by a pointer to an unambiguous public base; a thrown `std::nullptr_t` by any
/// pointer or pointer-to-member handler.
bool catchesExceptionType(clang::QualType handler, clang::QualType thrown);

} // namespace tarvex
