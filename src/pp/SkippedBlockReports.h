// The front end tells of the directive that continues or ends a skipped block (and reads
// the comments on its line) before it tells of the block itself. The reports about that
// directive, about the directives inside the block and about the comments on their lines
// are held until every callback has seen the block, then given in the order of the text.
#pragma once

#include "llvm/ADT/FunctionExtras.h"

namespace clang {
class CompilerInstance;
class Preprocessor;
class SourceLocation;
} // namespace clang

namespace tarvex {

/// Holds `report`, about the text at `loc`, until the front end has told every callback
/// of the skipped block; installSkippedBlockReports must have been called for `pp`.
void holdSkippedBlockReport(clang::Preprocessor &pp, clang::SourceLocation loc, llvm::unique_function<void()> report);

/// Whether the front end is skipping a conditional's text: what it tells of then belongs
/// to the block it skips.
bool whileSkippingBlock(const clang::Preprocessor &pp);

/// Sets up the held reports of `ci`'s preprocessor. Called before the callbacks that hold
/// reports are added: the front end tells the callbacks added first last, and these give
/// the reports once the others have seen the block.
void installSkippedBlockReports(clang::CompilerInstance &ci);

} // namespace tarvex
