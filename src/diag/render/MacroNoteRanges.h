// Where a message's highlighted ranges lie in the macro definitions its expansion notes
// show. The answer is the front end's own (the ranges its renderer would underline under
// each "expanded from macro" note), found without its renderer: that one searches the
// expansion graph afresh at every level and every range end, both ways at each macro
// argument, which grows with the product of the nesting depths. Here each location of
// the graph is decided once per search.
#pragma once
#include "clang/Basic/SourceLocation.h"
#include "clang/Basic/SourceManager.h"
#include "llvm/ADT/ArrayRef.h"
#include "llvm/ADT/SmallVector.h"

#include <vector>

namespace tarvex {

using NoteRanges = llvm::SmallVector<clang::CharSourceRange, 4>;

/// The message's `ranges` as they lie around `caret`: for each range whose ends share an
/// expansion, its ends followed through the expansions to the ones of `caret`'s file
/// entry, as spelling locations; a range that cannot be followed there is left out.
void mapRangesToCaret(clang::FullSourceLoc caret, llvm::ArrayRef<clang::CharSourceRange> ranges,
                      llvm::SmallVectorImpl<clang::CharSourceRange> &mapped);

/// For each expansion level of the message at `loc` (`levels`, outermost first, as the
/// notes are printed: the definition location of each level, the argument's use for a
/// macro argument), the ranges that level's note underlines.
std::vector<NoteRanges> macroNoteRanges(clang::FullSourceLoc loc, llvm::ArrayRef<clang::CharSourceRange> ranges,
                                        llvm::ArrayRef<clang::SourceLocation> levels);

} // namespace tarvex
