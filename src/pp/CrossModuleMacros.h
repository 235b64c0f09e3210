// Macro definitions compared across modules (message 767 with 891 at the other one).
// Each definition is kept as a copy of its tokens, so that an entry outlives the compiler
// instance that read it; the table is shared by the module threads under a lock.
#pragma once
#include "llvm/ADT/StringRef.h"

namespace clang {
class MacroInfo;
class Preprocessor;
class SourceLocation;
} // namespace clang

namespace tarvex {

/// Records the definition `mi` of `name` at `at` made by the unit numbered `unit`, after
/// comparing it with the last definition of the name that another unit recorded:
/// reports 767 (and 891 at the other definition) when they differ.
void compareCrossModuleMacro(clang::Preprocessor &pp, const clang::MacroInfo &mi, llvm::StringRef name,
                             clang::SourceLocation at, unsigned long long unit);

} // namespace tarvex
