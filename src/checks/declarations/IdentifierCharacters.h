// Identifiers written with characters outside the basic source character set (9423) or
// with universal character names (9443).
#pragma once

namespace clang {
class IdentifierInfo;
class MacroInfo;
} // namespace clang

namespace tarvex {

class LintASTAnalyzer;

/// The name of a macro, checked at its definition (gate 9423, 9443).
void CheckMacroNameCharacters(LintASTAnalyzer &analyzer, const clang::IdentifierInfo &name,
                              const clang::MacroInfo &macro);

} // namespace tarvex
