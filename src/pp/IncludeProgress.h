// Progress lines of the preprocessor: the include tree ("Including file NAME (hdr)") and
// the line heartbeat ("NAME: LINE" every N lines), both indented by the include depth.
#pragma once

namespace clang {
class CompilerInstance;
}

namespace tarvex {

/// Adds the include-tree and line-heartbeat watcher to the preprocessor of `ci`.
void installIncludeProgress(clang::CompilerInstance &ci);

} // namespace tarvex
