// Names that the standard C and C++ libraries keep for themselves: exact library names,
// reserved patterns (a leading underscore, the width families of <stdint.h> and
// <inttypes.h>) and the prefixes kept for future library additions.
#pragma once
#include "llvm/ADT/StringRef.h"

#include <string>

namespace clang {
class LangOptions;
}

namespace tarvex {

enum class ReservedKind { None, Reserved, Pattern, Obscure };

struct ReservedVerdict {
  ReservedKind kind = ReservedKind::None;
  std::string reason; // the reason text of an obscure name
};

/// How the library of the module's language classifies `name` (first rule that matches).
ReservedVerdict classifyReservedName(llvm::StringRef name, const clang::LangOptions &langOpts);

/// A macro that the C library lets a program define and undefine.
bool isExemptMacroName(llvm::StringRef name);

} // namespace tarvex
