// Special suppressions: messages switched off (or, for one kind, on) in a piece of
// source named by the source itself — the line of a lint comment, the next or the
// enclosing expression or declaration, a fall-through, or the body of a function whose
// name matches an -efunc / +efunc pattern. Each unit collects them while it is
// preprocessed, resolves their ranges once after parsing, and answers afterwards which
// of them cover a location.
#pragma once
#include "core/MessageNumberSet.h"
#include "core/UniversalLocation.h"

#include "clang/Basic/SourceLocation.h"

#include "llvm/ADT/StringRef.h"

#include <cstdint>
#include <vector>

namespace clang {
class ASTContext;
class FunctionDecl;
class SourceLocation;
class SourceManager;
} // namespace clang

namespace tarvex {

enum SpecialSuppressionKind : int32_t {
  FunctionBodySuppress = 0, // -efunc pattern: lowers the count inside a matching function
  FunctionBodyEnable = 1,   // +efunc pattern: raises it
  LineSuppression = 2,      // !eN
  NextExpression = 3,       // -e(N)
  EnclosingExpression = 4,  // --e(N)
  NextDeclaration = 5,      // -e{N}
  EnclosingDeclaration = 6, // --e{N}
  FallThrough = 7,          // -fallthrough
};

/// The name written in debug output ("unknown" for a value outside 0..7).
const char *specialSuppressionKindName(int32_t kind);

struct SpecialSuppression {
  int32_t kind = FunctionBodySuppress;
  const clang::FunctionDecl *function = nullptr; // function-body records only
  UniversalLocation location;                    // start of the lint comment
  UniversalLocation rangeStart, rangeEnd;        // covered region, both ends included
  MessageNumberSet messages;
  bool resolved = false;
  bool fromEnclosing = false; // an unresolved --e( record searching the next expression
  // While the unit is parsed: the reach of an expression or declaration kind as read from
  // the tokens around the comment, file offsets [begin, end), worked out on first need.
  bool provisionalDone = false;
  clang::FileID provisionalFile;
  unsigned provisionalBegin = 0, provisionalEnd = 0;
};

/// How far the enclosing kinds have read a file while the unit is parsed: the offset
/// reached, the open braces there and where the statement there began. Comments come in
/// file order, so a file is read once.
struct ProvisionalScan {
  clang::FileID file;
  unsigned offset = 0;
  std::vector<unsigned> braces;
  unsigned statementStart = 0;
};

/// The special suppressions of one translation unit.
struct SpecialSuppressionTable {
  bool resolved = false;
  std::vector<SpecialSuppression> pending;      // filed by lint comments, in order
  std::vector<SpecialSuppression> suppressions; // after resolution
  std::vector<uint32_t> byStart, byEnd;         // indices ordered by rangeStart / rangeEnd
  ProvisionalScan provisionalScan;
};

/// The indices (ascending) of the records of a resolved table whose region holds `at`
/// (rangeStart <= at <= rangeEnd). The returned vector belongs to the thread and is
/// overwritten by the next call; no allocation once the scratch space has grown.
const std::vector<uint32_t> &activeSpecialSuppressions(const SpecialSuppressionTable &table,
                                                       const UniversalLocation &at);

/// Files, for an expansion of the macro `name` at `at`, the special suppressions of the
/// '-' patterns of the macro-expansion kinds (-emacro and --emacro with the numbers in
/// parentheses or braces) that match the name. Costs a scan of the '-' list.
void fileMacroSpecialSuppressions(const clang::SourceManager &sm, llvm::StringRef name,
                                  clang::SourceLocation at);

/// Gives the pending records of `table` their ranges from the syntax tree of `context`
/// (its source manager is the table's) and makes the table answer lookups. Runs once.
void resolveSpecialSuppressionTable(SpecialSuppressionTable &table, clang::ASTContext &context);

/// Whether a record of the table's `pending` list (not resolved yet: the unit is still being parsed)
/// suppresses message `number` at `at`: the expression and declaration kinds reach, until
/// the syntax tree can tell, as far as the tokens around their comment show (the next
/// operand or parenthesised group; the next statement up to its ';' or closing brace;
/// from the statement start to the next ';' or brace; the enclosing braces).
bool pendingSpecialSuppressionCovers(SpecialSuppressionTable &table, unsigned number,
                                     const clang::SourceManager &sm, clang::SourceLocation at);

/// The count change of the special suppressions for message `number` at `at` in a
/// resolved table: `suppressed` is set when a record of a kind that suppresses outright
/// covers it; the result is the sum of the -1 / +1 of the function-body records.
int specialSuppressionCount(const SpecialSuppressionTable &table, unsigned number,
                            const UniversalLocation &at, bool &suppressed);

} // namespace tarvex
