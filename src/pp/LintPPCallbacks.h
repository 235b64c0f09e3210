// The preprocessor events the analyser watches: one callback object per compiler
// instance, which hands each event to the checks that want it.
#pragma once

namespace clang {
class CompilerInstance;
}

namespace tarvex {

/// Adds the analyser's preprocessor callbacks to the preprocessor of `ci`.
void installLintPPCallbacks(clang::CompilerInstance &ci);

} // namespace tarvex
