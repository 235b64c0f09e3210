// What the semantics of a called function say about one call, given what the walk knows
// of its arguments: data overruns and accesses beyond arrays, violated and rejected
// user semantics, stream misuse, fopen modes, math domain errors, negative and null
// arguments. The walk describes each argument (`ArgumentFacts`), these functions return
// the messages (`CallFinding`), and the walk issues them where and when it may.
#pragma once
#include "vt/APSIntInterval.h"
#include "vt/FileValue.h"
#include "vt/FloatInterval.h"

#include "clang/Basic/SourceLocation.h"
#include "llvm/ADT/SmallVector.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace clang {
class ASTContext;
class CallExpr;
class Expr;
class FunctionDecl;
class NamedDecl;
class Preprocessor;
} // namespace clang

namespace tarvex {

class FunctionSemantics;

namespace vt {

/// What the walk knows of one argument value.
struct ArgumentFacts {
  const clang::Expr *expr = nullptr;
  std::optional<APSIntInterval> integer;
  std::optional<APSIntInterval> convertedFrom; ///< the operand of an implicit integral conversion
  std::optional<FloatInterval> real;
  /// A pointer: 0 not null, 1 null, 2 possibly null; -1 not a pointer or not known.
  int nullness = -1;
  /// A pointer into storage of known size: its whole size and the room from the pointer
  /// to the end, in bytes.
  std::optional<APSIntInterval> bufferSize, room;
  /// The stream the pointer designates, which a stream operation advances; null when the
  /// walk keeps none for it.
  FileValue *file = nullptr;
  /// The value came from a state the walk forgot: too vague for "possible" findings.
  bool vague = false;
  /// An integer variable's value, converted, whose lower bound is only its type's limit
  /// (the walk learned an upper bound alone): too vague for "possible" findings of a
  /// negative or small value.
  bool lowerBoundUnknown = false;
};

using FindingArgument = std::variant<std::string, int64_t, unsigned, const clang::NamedDecl *>;

/// One message of a call.
struct CallFinding {
  unsigned diagID = 0;
  clang::SourceLocation at;
  /// A highlighted range (empty for none).
  clang::SourceRange range;
  llvm::SmallVector<FindingArgument, 5> arguments;
  /// The index (from 0) of the argument whose value's history follows, or -1.
  int historyOfArgument = -1;
};

/// The size checks of the callee's function kind.
void checkBufferSemantics(const clang::FunctionDecl *callee, const FunctionSemantics &semantics,
                          const std::vector<ArgumentFacts> &arguments, clang::SourceLocation at,
                          std::vector<CallFinding> &findings);

/// The function-wide semantic of the callee evaluated over the arguments: 426 when it is
/// violated, 2425 when it cannot be applied, each followed by its expansions (896).
void checkUserSemantics(const clang::FunctionDecl *callee, const FunctionSemantics &semantics,
                        const std::vector<ArgumentFacts> &arguments, clang::SourceLocation at,
                        clang::Preprocessor *preprocessor, std::vector<CallFinding> &findings);

/// What the walk knows of a call's value when its return semantic is applied.
/// The storage a return semantic says a call allocates (@P == malloc(1n)): by which
/// allocator (0 new, 1 new[], 2 malloc), its size in bytes (none for one object of new),
/// and whether the result may be null.
struct ReturnAllocation {
  int32_t allocator = 2;
  std::optional<APSIntInterval> bytes;
  bool mayBeNull = false;
};

struct ReturnValueFacts {
  std::optional<APSIntInterval> integer; ///< an integer value
  bool unknown = false;                  ///< nothing is known (else: a value of another kind)
  bool integerType = false;              ///< the call's type is an integer type
  bool pointerType = false;              ///< the call's type is a pointer type
  bool null = false;                     ///< the value is a null pointer
  unsigned width = 0;
  bool isUnsigned = false;
  std::string text; ///< the value as messages show it
  /// The text of the value a pointer result becomes when the semantic allocates.
  std::function<std::string(const ReturnAllocation &)> allocatedText;
};

/// What a return semantic changes of a call's value: an integer narrowed, or a pointer
/// result made new storage.
struct ReturnSemanticUpdate {
  std::optional<APSIntInterval> integer;
  std::optional<ReturnAllocation> allocation;
};

/// The return semantic of a call against its value: 2425 when it cannot be applied, 2426
/// when the value contradicts it (the value then stays unless `override`); otherwise the
/// integer value it narrows the call to or the storage it allocates (note 9901), or
/// nothing (note 9902).
ReturnSemanticUpdate applyReturnSemantics(const clang::FunctionDecl *callee,
                                                   const FunctionSemantics &semantics,
                                                   const std::vector<ArgumentFacts> &arguments,
                                                   const ReturnValueFacts &current, bool override,
                                                   clang::SourceLocation at, clang::Preprocessor *preprocessor,
                                                   std::vector<CallFinding> &findings);

/// The argument flags of the callee's semantics: stream operations (advancing each
/// argument's `file`), math domains, negative and null arguments.
void checkLibraryArguments(const clang::FunctionDecl *callee, const FunctionSemantics &semantics,
                           std::vector<ArgumentFacts> &arguments, clang::ASTContext &ast,
                           std::vector<CallFinding> &findings);

/// The mode and name of a call of fopen or freopen: the mode string checked (2472, 2473)
/// and what it allows recorded in `file`, which the call opened at `at`.
void applyFopenSemantics(const clang::CallExpr *call, const FunctionSemantics &semantics,
                         FileValue &file, clang::ASTContext &ast, std::vector<CallFinding> &findings);

} // namespace vt
} // namespace tarvex
