// -generate-builtin-function-list(arch, filename): after each module of the first pass,
// the prototypes of one compiler family's builtin functions, decoded in that module's
// AST context (so that target-dependent types follow the module), one line each.
#pragma once
#include "clang/AST/Type.h"

#include <string>

namespace clang {
class ASTContext;
}

namespace tarvex {

/// The request recorded by the option (the later use replaces the names; nothing clears
/// it). Process-wide: a request made before a module starts reaches that module.
void requestBuiltinFunctionList(const std::string &arch, const std::string &fileName);
/// Whether a request stands, and its names.
bool builtinFunctionListRequest(std::string &arch, std::string &fileName);

/// Decodes one type of a builtin type string at `p` (moved past it), type modifiers
/// allowed; a null type when this context cannot build it (no FILE, jmp_buf or
/// ucontext_t declared, or a letter this decoder does not know).
clang::QualType decodeBuiltinType(const clang::ASTContext &context, const char *&p);

/// The line of one row: "R name( P1, P2, ...);" (see the option); empty when a type of
/// the row cannot be decoded.
std::string builtinPrototypeLine(const clang::ASTContext &context, const char *name, const char *type);

/// Writes the list of `arch` to `fileName`: nothing for a name that selects no table; the
/// whole file anew otherwise, through a temporary renamed over it. Answers false, with
/// the reason in `error`, when the file cannot be written.
bool generateBuiltinFunctionList(const clang::ASTContext &context, const std::string &arch,
                                 const std::string &fileName, std::string &error);

} // namespace tarvex
