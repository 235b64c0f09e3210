// The values an integer operand of a comparison can take, and whether a comparison
// between two such ranges always has the same outcome.
#pragma once
#include "vt/APSIntInterval.h"

#include "clang/AST/OperationKinds.h"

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

} // namespace tarvex
