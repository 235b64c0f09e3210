// The actions that +pragma attaches to pragma names, carried out ahead of the front end's
// own pragma handlers, and the front end's `#pragma message` with free-form text.
#pragma once

namespace clang {
class CompilerInstance;
}

namespace tarvex {

/// Lets the pragma actions of the context in force see every `#pragma` of `ci`'s
/// preprocessor before the front end's handlers do.
void installPragmaActions(clang::CompilerInstance &ci);

} // namespace tarvex
