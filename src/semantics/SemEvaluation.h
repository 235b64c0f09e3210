// Evaluation of semantic expressions over the tracked values of one call, and their
// one-line texts for messages. An evaluation yields an integer interval and records in its
// context the errors met, the sub-expression that made the expression false (the culprit)
// and what the expression states about the return value.
#pragma once
#include "semantics/SemExpression.h"
#include "vt/APSIntInterval.h"

#include "clang/Basic/SourceLocation.h"

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace clang {
class FunctionDecl;
class Preprocessor;
} // namespace clang

namespace tarvex {

class Value;
class FunctionSemantics;

/// Macro expansions one evaluation or one print may make, and how deeply they may nest.
inline constexpr unsigned kSemExpansionLimit = 1000;
inline constexpr unsigned kSemExpansionDepthLimit = 64;

struct SemEvaluationContext {
  SemEvaluationContext();
  /// Empties the errors and the expanding macros, clears the culprit, the return value,
  /// the return reference and imprecision, and widens both bounds to the full range.
  void reset();
  void eraseExpandingMacro(const std::string &name) { expandingMacros.erase(name); }

  std::vector<std::string> errors;
  const sem::SemExpression *culprit = nullptr;
  /// Where the call is: macros are looked up as in effect there.
  clang::SourceLocation location;
  bool returnReferenced = false;
  llvm::APSInt returnLowerBound, returnUpperBound;
  bool returnMayBeNull = false;
  /// The value of the call; null while a function-wide expression is evaluated.
  const Value *returnValue = nullptr;
  /// Through it the macros of identifiers are found; null: no macro is found.
  clang::Preprocessor *preprocessor = nullptr;
  bool imprecise = false;
  bool returnDisjunction = false;
  std::set<std::string> expandingMacros;
  int32_t allocationKind = 0; // 0 new, 1 new[], 2 malloc
  bool allocationDescribed = false;

  /// The semantics record of the called function (for the once-only incomplete-type
  /// report) and who issues that report; either may be null.
  FunctionSemantics *calledSemantics = nullptr;
  std::function<void(const std::string &referenceText)> reportIncompleteType;
  /// Macro expansions made so far by the current evaluation or print.
  unsigned expansions = 0;
};

APSIntInterval evaluateSemanticExpression(SemEvaluationContext &context,
                                          const sem::SemExpression &node,
                                          const clang::FunctionDecl *callee,
                                          const std::vector<const Value *> &arguments);

/// The bound converted to bytes for a comparison with @p (elements of the pointee).
llvm::APSInt returnBoundInBytes(SemEvaluationContext &context,
                                const sem::SemExpression &reference,
                                const clang::FunctionDecl *callee, const llvm::APSInt &bound);

/// The text of the tree, fully parenthesised and without blanks; identifiers naming
/// object-like macros are expanded down to `depth` levels. `unexpanded` becomes true when
/// an identifier was left unexpanded because the depth ran out.
std::string printSemanticExpression(SemEvaluationContext &context, const sem::SemExpression *node,
                                    int32_t depth, bool &unexpanded);

} // namespace tarvex
