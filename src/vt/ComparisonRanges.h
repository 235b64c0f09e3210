// The values an integer operand of a comparison can take, and whether a comparison
// between two such ranges always has the same outcome.
#pragma once
#include "vt/APSIntInterval.h"

#include "clang/AST/OperationKinds.h"

#include <optional>

namespace clang {
class ASTContext;
class Expr;
} // namespace clang

namespace tarvex {

/// The interval of values of an integer expression: [v, v] for a constant v; else the
/// whole range of the bits its value needs (unsigned when its type is); else the single
/// value 0 of width 1, signed only when `signedFallback`.
APSIntInterval constantInterval(const clang::Expr *e, clang::ASTContext &context, bool signedFallback);

/// Whether `a op b` has the same outcome for every pair of values (op a relational or
/// equality operator). When only one interval is signed, an entirely negative one answers
/// yes at once and one reaching below zero is cut to its non-negative part; the intervals
/// are then brought to one width and signedness (both may change), and bounds that touch
/// answer no.
bool comparisonOutcomeKnown(APSIntInterval &a, APSIntInterval &b, clang::BinaryOperatorKind op);

/// What a comparison `x op bound` (op relational or equality) tells of an integer x in
/// `range` on the path where it holds.
enum class BoundTest {
  Impossible, ///< no value of the range passes
  Undecided,  ///< the test narrows nothing that is kept (a range unequal, another operator)
  Holds,      ///< the path goes on; `narrowed` is set where the range shrinks
};

/// The test above: `narrowed` receives the range's part that passes, only where it differs
/// from `range`. With `replaceLimit` the bound replaces the limit it faces even where that
/// widens the range (a single start value a loop moves away from). The bound has the
/// range's width and signedness. Bounds of 64 bits or fewer are compared and stepped on
/// machine words; `narrowToComparisonOnAnyWidth` is the same on APInt bounds of any width.
BoundTest narrowToComparison(const APSIntInterval &range, clang::BinaryOperatorKind op,
                             const APSIntInterval &bound, bool replaceLimit,
                             std::optional<APSIntInterval> &narrowed);
BoundTest narrowToComparisonOnAnyWidth(const APSIntInterval &range, clang::BinaryOperatorKind op,
                                       const APSIntInterval &bound, bool replaceLimit,
                                       std::optional<APSIntInterval> &narrowed);

} // namespace tarvex
