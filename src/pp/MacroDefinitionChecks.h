// Checks of macro definitions and expansions: operators and unparenthesized parameters
// of a replacement list, identical redefinitions, header guards followed by the
// definition of another macro, arguments used both with and without '#'/'##'.
#pragma once

namespace clang {
class CompilerInstance;
}

namespace tarvex {

/// Adds the checks to the preprocessor of `ci`.
void installMacroDefinitionChecks(clang::CompilerInstance &ci);

} // namespace tarvex
