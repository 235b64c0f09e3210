// Text services shared by the option handlers and the documentation writers: LaTeX
// escaping, regular-expression matching with named captures, and the texts of
// declarations and macros.
#pragma once
#include "clang/Basic/SourceLocation.h"
#include "llvm/ADT/DenseMap.h"
#include "llvm/ADT/StringRef.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace clang {
class Preprocessor;
class FunctionDecl;
class SourceManager;
} // namespace clang

namespace tarvex {

/// Every occurrence of `search` (not empty) replaced; replacements are not searched again.
std::string replaceAll(std::string text, std::string_view search, std::string_view replacement);

/// The text escaped for LaTeX; backslashes doubled first when asked, and a break hint
/// after each underscore when allowed.
std::string escapeLatex(std::string text, bool doubleBackslashes, bool allowUnderscoreBreaks);

/// Compiles `pattern`, searches `subject` from its start and answers whether it matched.
/// Every named group of the pattern is stored into `captures` (the group's text, or empty
/// when the match failed, the group took no part or its text is 512 characters or more).
/// A pattern that does not compile gives false and the text of `error`.
bool matchRegex(std::string_view pattern, std::string_view subject, std::string *error,
                std::map<std::string, std::string> *captures);

/// A file location in its buffer: the file, the buffer's text and the location's offset.
struct LocatedText {
  clang::FileID file;
  llvm::StringRef buffer;
  size_t offset = 0;
};
/// None for an invalid or macro location, or one whose buffer cannot be read.
std::optional<LocatedText> textAtFileLocation(const clang::SourceManager &sm, clang::SourceLocation loc);

/// A file location in its buffer, with the offset of the start of its (physical) line.
struct LocatedLine : LocatedText {
  size_t lineStart = 0;
};
/// None where textAtFileLocation gives none.
std::optional<LocatedLine> lineOfFileLocation(const clang::SourceManager &sm, clang::SourceLocation loc);

/// The presumed file name of `loc` (its expansion's file, renamed by a line directive),
/// "" when it has none: what `getPresumedLoc(loc).getFilename()` gives, without computing
/// the line and column when no line directive stands in the file.
llvm::StringRef presumedFileName(const clang::SourceManager &sm, clang::SourceLocation loc);

/// The texts of parameter types printed for the functions of one syntax tree, by type (its
/// sugar and qualifiers included): a type is printed once.
using TypeTexts = llvm::DenseMap<const void *, std::string>;

/// The parameter list of a function as text: "()", "(void)", "(...)" or "(int, ...)";
/// `texts`, when given, keeps the types printed for the function's syntax tree.
std::string parameterListText(const clang::FunctionDecl &decl, TypeTexts *texts = nullptr);

/// The replacement text of the object-like macro `name` in effect at `location`, as written
/// after the name; `found` tells whether there is one with a non-empty replacement.
std::string objectMacroDefinitionText(clang::Preprocessor &preprocessor, const std::string &name,
                                      clang::SourceLocation location, bool &found);

} // namespace tarvex
