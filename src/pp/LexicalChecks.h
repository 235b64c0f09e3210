// Checks of the characters of the source as written: comments, trigraphs, digraphs and
// splices from a re-scan of each file's original text (each byte once, excluded blocks
// skipped), numeric suffixes, escapes and string contents from the tokens the
// preprocessor hands on.
#pragma once

#include "llvm/ADT/STLFunctionalExtras.h"
#include "llvm/ADT/StringRef.h"

#include <string>

#include <memory>

namespace clang {
class CompilerInstance;
class PPCallbacks;
} // namespace clang

namespace tarvex {

/// Makes the checks of `ci`'s unit and adds their comment handler to its preprocessor.
/// Made before the lint comment handler is added: a comment's text is scanned before its
/// options are read, so that what the text draws comes first.
std::unique_ptr<clang::PPCallbacks> makeLexicalChecks(clang::CompilerInstance &ci);

/// Adds the checks that `makeLexicalChecks` made to the preprocessor of `ci`.
void installLexicalChecks(clang::CompilerInstance &ci, std::unique_ptr<clang::PPCallbacks> checks);

/// What the checks of one literal report, by offset in its spelling (tests and the hooks
/// share these).
struct LiteralFinding {
  unsigned offset;
  unsigned diagID;
  std::string first, second;
};

/// The suffix checks of a numeric literal spelt `text` (lower-case letters, non-standard
/// suffixes, "0.nan" and "0.infinity"); `microsoft`: the Microsoft integer widths count.
void checkNumericSuffix(llvm::StringRef text, bool microsoft, llvm::function_ref<void(const LiteralFinding &)> report);

/// The escape checks of a character constant or string literal spelt `text` (prefix and
/// quotes included; raw strings are not examined).
void checkEscapes(llvm::StringRef text, llvm::function_ref<void(const LiteralFinding &)> report);

} // namespace tarvex
