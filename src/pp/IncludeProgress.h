// Progress lines of the preprocessor: the line heartbeat ("NAME: LINE" every N lines),
// indented by the include depth, and the thread's file nesting depth that the include-tree
// lines (printed after library classification) follow.
#pragma once

namespace clang {
class CompilerInstance;
}

namespace tarvex {

/// Adds the include-tree and line-heartbeat watcher to the preprocessor of `ci`.
void installIncludeProgress(clang::CompilerInstance &ci);

} // namespace tarvex
