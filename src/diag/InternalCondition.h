// Situations a check did not expect but survives: silent unless the debug flag ^u is on;
// then message 2400 names the place in this system's source by its condition code (the
// code an internal-error report at that place would print), and at ^u 2 or more the node
// concerned is dumped to the thread's error stream. The check then goes on as usual.
#pragma once
#include "core/InternalError.h"

#include "clang/Basic/SourceLocation.h"

#include <cstdint>
#include <string>

namespace clang {
class Decl;
class SourceManager;
class Stmt;
} // namespace clang

namespace tarvex {

class UniversalLocation;

/// The condition code of the place where it is written.
#define TRVX_CONDITION_CODE ::tarvex::internalErrorCode(__FILE__, __LINE__)

/// The code as message 2400 prints it: eight upper-case hexadecimal digits.
std::string formatConditionCode(uint32_t code);

/// Issues message 2400 at `loc` (through the diagnostics engine of `sm`) when ^u is on;
/// answers whether it did.
bool reportInternalCondition(uint32_t code, const clang::SourceManager &sm, clang::SourceLocation loc);
bool reportInternalCondition(uint32_t code, const UniversalLocation &loc);
/// At the statement's (declaration's) start; at ^u 2 or more the node is dumped as well,
/// whether or not the message is suppressed, and only then the answer is true. Without a
/// source manager nothing is reported and the answer is whether ^u is on.
bool reportInternalCondition(uint32_t code, const clang::SourceManager *sm, const clang::Stmt *s);
bool reportInternalCondition(uint32_t code, const clang::SourceManager *sm, const clang::Decl *d);

} // namespace tarvex
