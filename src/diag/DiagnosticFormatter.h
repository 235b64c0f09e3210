// Formats a diagnostic's text with its arguments: %N placeholders, the select, plural, s,
// ordinal and diff modifiers, the q/Q/p forms of named declarations, and the removal of the
// "$(kind)$" annotations that message texts carry for documentation.
#pragma once
#include "llvm/ADT/SmallVector.h"
#include "llvm/ADT/StringRef.h"

namespace clang {
class Diagnostic;
}

namespace tarvex {

struct MessageParameters;

/// Longest description, after the annotations are removed, that is formatted.
constexpr size_t kMaxDescriptionLength = 2047;

/// Copies `description` without its annotations into `out` (at most kMaxDescriptionLength).
void removeAnnotations(llvm::StringRef description, llvm::SmallVectorImpl<char> &out);

/// Formats `description` with the arguments of `info`. With `withDeclarationTypes`, a value
/// declaration argument is followed by " of type 'T' ". With `params`, the formatted
/// arguments are recorded in it. Answers whether the text appended may hold two blanks in a
/// row (false: it surely holds none).
bool formatDiagnostic(const clang::Diagnostic &info, llvm::StringRef description,
                      bool withDeclarationTypes, MessageParameters *params,
                      llvm::SmallVectorImpl<char> &out);

/// Finds `target` at brace depth 0 in [begin, end) of a description, skipping nested braces
/// and "%%" escapes; `end` where there is none.
const char *scanFormat(const char *begin, const char *end, char target);

/// Where the argument of a modifier ("%select{...}") that opens just before `begin` closes:
/// the first '}' outside nested braces before `end`, else `end`. For descriptions that stay
/// in place all run long: the answer of each place is kept.
const char *closingBraceOfArgument(const char *begin, const char *end);

/// formatDiagnostic with the description of `info`'s id: the catalogue's text, or the front
/// end's for an id without one. Answers as formatDiagnostic does.
bool formatMessage(const clang::Diagnostic &info, bool withDeclarationTypes, MessageParameters *params,
                   llvm::SmallVectorImpl<char> &out);

} // namespace tarvex
