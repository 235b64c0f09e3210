// The translation limits of the module's language and their report (793).
#pragma once
#include "clang/Basic/SourceLocation.h"

#include <cstdint>

namespace clang {
class MacroInfo;
class IdentifierInfo;
} // namespace clang

namespace tarvex {

class LintASTAnalyzer;

/// Reports 793 at `loc` when `count` exceeds the limit `index` of the unit's language (a
/// limit of 0 is off); answers whether it reported. Asks no gate.
bool reportTranslationLimit(LintASTAnalyzer &analyzer, clang::SourceLocation loc, int index, uint64_t count);

/// The length of a macro's name and the parameters of a function-like macro, at its
/// definition (gate 793).
void CheckMacroLimits(LintASTAnalyzer &analyzer, const clang::IdentifierInfo &name, const clang::MacroInfo &macro);

} // namespace tarvex
