// The text the front end is served for a source file: directive words follow the option
// context's word table (a word the table does not hold gets a same-length spelling that is
// no directive, a word with kind 26 or 27 loses its line, an assigned word becomes the
// front end's word for its kind), sizeof(text) in #if and #elif becomes its value, and a
// reserved word with a dropping meaning goes with the text that its meaning takes; under
// Microsoft compatibility an #import of a type library becomes the #include of its header.
// Lint comments of the file that change the words or the sizeof values act, in text
// order, on the directives after them. An at sign with the address after it (a
// cast-expression) goes, and under the flag @m a lone at sign among specifiers; in C, the
// language string of a linkage specification goes, and with a braced block also extern,
// the brace and its closing brace. Lengths and line breaks are kept.
#pragma once
#include "core/ServedSources.h"
#include "options/PreprocessorWords.h"
#include "options/ReservedWords.h"

#include "llvm/ADT/STLFunctionalExtras.h"
#include "llvm/ADT/StringRef.h"
#include "llvm/Support/VirtualFileSystem.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace clang {
class Decl;
class SourceManager;
} // namespace clang

namespace tarvex {

/// One option of a lint comment that changes the served text (word, reserved-word and
/// sizeof options), as written.
struct ServedTextOption {
  std::string name;
  std::vector<std::string> arguments;
};

/// The served-text options that including a header brings with it (its lint comments and
/// those of the headers it includes, in text order), by the name written in the
/// #include, from the file that includes it; null when there are none.
using IncludedOptionsLookup =
    std::function<const std::vector<ServedTextOption> *(llvm::StringRef name, bool angled)>;

/// The option tables that the served text follows.
struct SourceRewriteTables {
  const PreprocessorWords &words;
  const std::map<std::string, int32_t> &sizeofValues;
  std::map<std::string, DropMeaning> droppedWords;
  /// Microsoft compatibility: an active #import names a type library and reads as the
  /// #include of its header.
  bool typeLibraryImports = false;
  /// Block comments nest (the flag nc): the served text blanks each inner "*/" that closes
  /// an inner "/*", so that the front end sees one comment.
  bool nestedComments = false;
  /// The module is read as C: linkage specifications are taken out.
  bool cLanguage = false;
  /// The flag @m: an at sign before a keyword is a specifier of its own.
  bool atSignSpecifier = false;
  /// Every token goes through the whole scan: no run between two stops is passed over
  /// (the served text is the same; the skipping of runs is checked against it).
  bool tokenByToken = false;
  /// Where the lint comments of included headers are found (none: they are not).
  IncludedOptionsLookup includedOptions{};
  /// When given, receives every served-text option the text applies, in order, those
  /// that its includes bring included.
  std::vector<ServedTextOption> *appliedOptions = nullptr;
};

/// One pass over `text`. True when the served text differs: `served` then holds it,
/// `uses` the sizeof operands replaced and `ignoredBodyWords` (when given) the offsets of
/// the words with the meaning "_ignore_init", and `changes` (when given) the offsets of
/// the bytes it changed, in order, each with the byte of `text` there.
bool rewriteSourceText(llvm::StringRef text, const SourceRewriteTables &tables, std::string &served,
                       std::vector<SizeofUse> &uses, std::vector<uint32_t> *ignoredBodyWords = nullptr,
                       std::vector<ServedNotice> *notices = nullptr,
                       std::vector<std::pair<uint32_t, char>> *changes = nullptr);

/// Calls `each` with every header name that the text may include: at least every name that
/// `rewriteSourceText` follows with `includedOptions`, whatever the word tables (a '#', a
/// word, then a quoted or angled name on the same logical line).
void forEachIncludeName(llvm::StringRef text, llvm::function_ref<void(llvm::StringRef name, bool angled)> each);

/// Whether a word with the meaning "_ignore_init" stands among the specifiers of `decl`,
/// right before them, or after its declarator before the body: the body of the function
/// that `decl` defines is then skipped.
/// A word before a declaration without a body is spent with that declaration.
bool bodyIgnoredByWord(const clang::Decl *decl, const clang::SourceManager &sm);

/// Frees the original texts of the files the unit of `sm` was served rewritten: the
/// front end has read all of the unit (their lines stay readable, see `originalSourceLine`).
void releaseOriginalTexts(const clang::SourceManager &sm);

/// Wraps a file opened for the front end: its buffer is rewritten, when it needs to be,
/// with the tables of the option context in force when the front end reads it.
std::unique_ptr<llvm::vfs::File> serveRewritten(std::unique_ptr<llvm::vfs::File> file,
                                                llvm::StringRef path, bool cLanguage);

} // namespace tarvex
