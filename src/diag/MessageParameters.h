// The parameters of one message, as the formatter and the diagnostic hook collect them.
#pragma once
#include "core/UniversalLocation.h"

#include "clang/AST/Type.h"

#include <string>
#include <vector>

namespace clang {
class Decl;
class NamedDecl;
class Stmt;
} // namespace clang

namespace tarvex {

struct MessageParameters {
  std::vector<const clang::NamedDecl *> symbols;
  std::vector<std::string> strings;
  std::vector<clang::QualType> types;
  UniversalLocation location;
  const void *anchor = nullptr;
  /// The anchor typed: the declaration or statement the message is about, where known.
  const clang::Decl *subjectDecl = nullptr;
  const clang::Stmt *subjectStmt = nullptr;
  /// The formatted text, followed by a blank and the -append texts when there are any.
  std::string text;
  /// The -append texts alone, joined by ", ".
  std::string appended;
  /// Whether the formatted text (the -append texts aside) may hold two blanks in a row.
  bool textMayHoldBlankRun = true;

  /// Back to the state of a new record, keeping the room the lists and texts have grown to
  /// (a record is filled anew for each message). Every member is cleared here.
  void clearKeepingRoom() {
    symbols.clear();
    strings.clear();
    types.clear();
    location = UniversalLocation();
    anchor = nullptr;
    subjectDecl = nullptr;
    subjectStmt = nullptr;
    text.clear();
    appended.clear();
    textMayHoldBlankRun = true;
  }
};
// A member added to the record must be cleared by clearKeepingRoom too.
static_assert(sizeof(MessageParameters) == 3 * sizeof(std::vector<int>) + sizeof(UniversalLocation) +
                                               3 * sizeof(void *) + 2 * sizeof(std::string) +
                                               alignof(std::string), // the flag, with its padding
              "clearKeepingRoom clears every member");

} // namespace tarvex
