// The checks of single #define directives and of the unit's #include directives.
#pragma once
#include "llvm/ADT/StringRef.h"

#include <cstdint>
#include <optional>

namespace clang {
class IdentifierInfo;
class MacroInfo;
} // namespace clang

namespace tarvex {

class LintASTAnalyzer;

/// The messages of the checks of one definition that only report (683 and 828 go with
/// the copy of a function's semantics, which is made whatever is shown).
inline constexpr unsigned macroDefinitionDirectiveMessages[] = {773, 973, 9502, 723, 823, 9026, 9051, 9052};

/// The checks of one definition of a macro, in the option context of its location (the
/// caller selects it), in the first pass: 773, 973, 9502, 723, 823, 9026, 683, 828, 9051,
/// 9052. With `reporting` false, when none of `macroDefinitionDirectiveMessages` can be
/// issued in the unit, only what acts beyond messages runs (the semantics copied to the
/// macro's replacement, the value of a recursive mutex type).
void checkMacroDefinitionDirective(LintASTAnalyzer &analyzer, const clang::IdentifierInfo &name,
                                   const clang::MacroInfo &macro, bool reporting = true);

/// The value of a PTHREAD_MUTEX_RECURSIVE definition written as `text` (a numeric literal,
/// possibly after "-"): read with automatic base; none on overflow or when a suffix other
/// than "I64" or letters L, U, l, u follows the digits.
std::optional<int64_t> recursiveMutexTypeValue(llvm::StringRef text);

/// The #include directives of the unit in source order, each in the option context of its
/// location: repeated include files (537) and headers without a standard include guard
/// (451, 967).
void checkIncludeDirectives(LintASTAnalyzer &analyzer);

} // namespace tarvex
