// The reserved-word options in a module's identifier table: a word with the meaning of a
// keyword gets that keyword's token kind, a disabled keyword becomes an identifier, and a
// word that means nothing in the module's language vanishes (an empty macro). Words with a
// dropping meaning are handled in the served text (frontend/SourceRewriting).
#pragma once
#include "options/ReservedWords.h"

namespace clang {
class Preprocessor;
}

namespace tarvex {

/// Every entry, in option order, when the module's preprocessor is set up.
void applyReservedWords(clang::Preprocessor &pp, const ReservedWords &words);
/// One entry given while the module is read.
void applyReservedWordEntry(clang::Preprocessor &pp, const ReservedWordEntry &entry);

} // namespace tarvex
