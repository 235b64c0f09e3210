// What the conditions around an expression show about its operands: a conversion or an
// operation that could lose a value is harmless where an enclosing test has ruled that
// value out.
#pragma once

#include "llvm/ADT/STLFunctionalExtras.h"

#include <cstdint>
#include <optional>

namespace clang {
class BinaryOperator;
class Expr;
} // namespace clang

namespace tarvex {

class LintASTAnalyzer;

/// Whether a condition, when it holds (`holds` true) or when it fails, shows a fact.
using ConditionFact = llvm::function_ref<bool(const clang::Expr *condition, bool holds)>;

/// Whether `node` stands where a test above it on the walk shows `fact`: in the branch of
/// an `if` or the arm of a `?:` its condition selects, in the right operand of `&&` or
/// `||`, after an earlier `if` without else whose branch leaves the block, or after an
/// earlier `while` loop that only its condition ends.
bool isGuardedBy(const LintASTAnalyzer &analyzer, const clang::Expr *node, ConditionFact fact);

/// Whether `e` is shown not negative where it stands (`e >= 0`, `e > 0`, `0 <= e`, or
/// the failure of `e < 0`; `v < 0` or `v <= 0` for `-v`; a difference of two variables
/// as `isGuardedDifference` shows it); a `?:` when each arm that may be negative is, the
/// condition that selects it counting among the tests.
bool isGuardedNonNegative(const LintASTAnalyzer &analyzer, const clang::Expr *e);

/// Whether the difference `a - b` of two variables is shown not negative (`a >= b`, or
/// the failure of `a < b`).
bool isGuardedDifference(const LintASTAnalyzer &analyzer, const clang::BinaryOperator *difference);

/// The largest value an integer expression of no negative values can have where it
/// stands, from its unsigned variables' types and the upper bounds their tests show
/// (`v <= k`, `v < k`, the failure of `v > k`), through constants, `+ * | ^ & / % << >>`
/// and `?:` (the condition that selects an arm counting among the tests of that arm);
/// none when some part has no such bound.
std::optional<uint64_t> guardedUpperBound(const LintASTAnalyzer &analyzer, const clang::Expr *e);

} // namespace tarvex
