// The indentation of statements as the source shows it, for the checks that compare the
// layout of controlled statements with the statement that controls them.
#pragma once
#include "clang/Basic/SourceLocation.h"
#include "llvm/ADT/STLFunctionalExtras.h"
#include "llvm/ADT/StringRef.h"

namespace clang {
class Stmt;
}

namespace tarvex {

class LintASTAnalyzer;

/// The text of the file in which the last statement asked about begins: the statements
/// that one check compares nearly always lie in one file, whose text is then looked up
/// once. Kept by one check for the statements of one node.
struct StatementSourceText {
  clang::FileID file;
  llvm::StringRef buffer;
  /// The encoding of the file's first location.
  unsigned start = 0;
};

/// The indentation of the line on which `s` begins (its expansion location when it begins
/// in a macro): the white space at the start of the line, each character counting one
/// column, except a tab, which advances to the next multiple of the tab width (`-t`).
/// Two statements that begin on the same line have the same column.
int statementColumn(const LintASTAnalyzer &analyzer, const clang::Stmt *s, StatementSourceText &text);
/// The same for a statement that begins at `begin`.
int locationColumn(const LintASTAnalyzer &analyzer, clang::SourceLocation begin, StatementSourceText &text);

/// One control statement whose controlled statements are compared with its indentation.
struct IndentationState {
  LintASTAnalyzer &analyzer;
  const clang::Stmt *control;
  /// `statementColumn` of the control statement.
  int reference;
  /// Applied to each statement of a braced body: `CheckStatementIndentation` with this
  /// same state unless the caller chose otherwise.
  llvm::function_ref<void(const IndentationState &, const clang::Stmt *)> callback;
  /// The source text the columns are read from.
  StatementSourceText &text;
};

/// Compares a statement controlled by `state.control` with the reference indentation:
/// labels and attributes are looked through, a braced block hands each of its statements
/// to the callback, a statement on the control statement's line or in a macro is not
/// compared; the same column gives 725, a smaller one 525, each followed by the note
/// at the control statement.
void CheckStatementIndentation(const IndentationState &state, const clang::Stmt *s);

} // namespace tarvex
