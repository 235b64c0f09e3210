// The AST consumer of an ordinary module: after parsing it walks the translation unit
// with the checks, runs the module wrap-up and drops the unit's usage records. It is
// installed as the module runs' consumer factory when the program starts.
#pragma once
#include <memory>

namespace clang {
class ASTConsumer;
class CompilerInstance;
} // namespace clang

namespace tarvex {

/// A new consumer for one module's translation unit (the installed factory).
std::unique_ptr<clang::ASTConsumer> createModuleASTConsumer(clang::CompilerInstance &instance);

/// The wrap-up checks of a module whose unit the first run kept (`keepUnitForWrapUp`):
/// run on the thread that walked it, with its instance, after every module was merged.
/// With `walk` (an analysis of the wrap-up walks the unit), the unit is walked first, as
/// the wrap-up run's parse of it would be.
void checkKeptUnitAtWrapUp(clang::CompilerInstance &instance, bool walk);

} // namespace tarvex
