// The front end's preprocessor has one slot for a watcher of the tokens it hands on;
// the checks that want every token share it through this list.
#pragma once
#include "llvm/ADT/FunctionExtras.h"

namespace clang {
class Preprocessor;
class Token;
} // namespace clang

namespace tarvex {

using TokenWatcher = llvm::unique_function<void(const clang::Token &)>;

/// Adds a watcher of the tokens `pp` hands on; watchers run in the order added.
void addTokenWatcher(clang::Preprocessor &pp, TokenWatcher watcher);

} // namespace tarvex
