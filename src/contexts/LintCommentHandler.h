// Lint comments: block comments whose text after "/*" begins with "lint", and line
// comments whose text after "//" begins with "lint", where "lint" is the whole text or
// is followed by white space. The rest of the comment is option text; its options
// govern the source from the comment on.
#pragma once
#include "clang/Basic/SourceLocation.h"

#include <optional>
#include <string>
#include <string_view>

namespace clang {
class CompilerInstance;
class LangOptions;
class SourceManager;
} // namespace clang

namespace tarvex {

/// The option text of a comment (its whole text, opener and closer included) when it
/// is a lint comment: the text after "lint" and the white-space character that follows
/// it (empty for "lint" alone). No value for any other comment.
std::optional<std::string_view> lintCommentOptionText(std::string_view commentText);

/// Tells, from the four characters after a comment's opener and without reading its whole
/// text, the comments that cannot be lint comments: most comments are not. Comments come
/// mostly from the file of the one before: the range of locations and the text of the last
/// file read are kept, so that no lookup is needed then. One sieve serves one source manager.
class LintCommentSieve {
public:
  /// False when the comment over `range` cannot be a lint comment. True for a lint comment
  /// (and for some others, which `lintCommentOptionText` tells).
  bool mayBeLintComment(const clang::SourceManager &sm, clang::SourceRange range);

private:
  /// The last file read: its first location's raw encoding, its size and its text.
  unsigned begin_ = 0;
  unsigned size_ = 0;
  const char *text_ = nullptr;
};

/// True when the comment that starts at `commentStart` stands after an #include,
/// #include_next or #import directive on the same line (the line is lexed again).
bool followsIncludeDirective(const clang::SourceManager &sm, const clang::LangOptions &langOpts,
                             clang::SourceLocation commentStart);

/// The name of the macro that a `#define` defines when the comment that starts at
/// `commentStart` stands in that directive (its logical line is lexed again).
std::optional<std::string> definedMacroName(const clang::SourceManager &sm, const clang::LangOptions &langOpts,
                                            clang::SourceLocation commentStart);

/// Starts the option regions of the unit that `instance`'s preprocessor reads and gives
/// that preprocessor the handler that runs lint comments. The unit's regions are dropped
/// when the preprocessor is destroyed.
void installLintCommentHandler(clang::CompilerInstance &instance);

} // namespace tarvex
