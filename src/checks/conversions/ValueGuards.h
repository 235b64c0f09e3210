// What the conditions around an expression show about its operands: a conversion or an
// operation that could lose a value is harmless where an enclosing test has ruled that
// value out.
#pragma once

#include "llvm/ADT/ArrayRef.h"
#include "llvm/ADT/SmallVector.h"
#include "llvm/ADT/STLFunctionalExtras.h"

#include <cstdint>
#include <optional>

namespace clang {
class ASTContext;
class BinaryOperator;
class CompoundStmt;
class Expr;
class Stmt;
} // namespace clang

namespace tarvex {

class LintASTAnalyzer;

/// The statements that hold a node on the walk, nearest first (the node itself, then its
/// parent, and on), up to one of its ancestors: found on the first question, and only then.
class NodeHolders {
public:
  NodeHolders(const LintASTAnalyzer &analyzer, const clang::Stmt *node) : analyzer(analyzer), node(node) {}
  /// Those below `ancestor`: the last is the child it holds the node through.
  llvm::ArrayRef<const clang::Stmt *> below(const clang::Stmt *ancestor) const;

private:
  const LintASTAnalyzer &analyzer;
  const clang::Stmt *node;
  mutable llvm::SmallVector<const clang::Stmt *, 16> children; // nearest first
  mutable llvm::SmallVector<const clang::Stmt *, 16> parents;  // the parent of each
};

/// The code between a test and the node it guards: the branch, arm or operand it selects,
/// or the statements of a block after it up to the one that holds the node.
class GuardRegion {
public:
  /// `holders`: those of the node; `test`: the statement or expression whose test guards
  /// the region; `block`: the block that `statements` belong to.
  GuardRegion(const clang::Stmt *node, const NodeHolders &holders, const clang::Stmt *test,
              const clang::Stmt *single, const clang::CompoundStmt *block = nullptr,
              llvm::ArrayRef<clang::Stmt *> statements = {})
      : node(node), holders(holders), test(test), single(single), block(block), statements(statements) {}
  /// Whether the code that runs before `node` may change what `operand` reads: it assigns,
  /// steps or takes the address of one of its variables or members, or, when `operand`
  /// reads a member or a variable of static storage, calls a function. Code of a loop
  /// around the node runs before its next pass. A test of a changed value shows nothing.
  bool writes(const clang::ASTContext &context, const clang::Expr *operand) const;

private:
  const clang::Stmt *node;
  const NodeHolders &holders;
  const clang::Stmt *test;
  const clang::Stmt *single;
  const clang::CompoundStmt *block;
  llvm::ArrayRef<clang::Stmt *> statements;
};

/// Whether a condition, when it holds (`holds` true) or when it fails, shows a fact over
/// the code of `region`.
using ConditionFact = llvm::function_ref<bool(const clang::Expr *condition, bool holds, const GuardRegion &region)>;

/// Whether `node` stands where a test above it on the walk shows `fact`: in the branch of
/// an `if` or the arm of a `?:` its condition selects, in the right operand of `&&` or
/// `||`, after an earlier `if` without else whose branch leaves the block, or after an
/// earlier `while` loop that only its condition ends (a label between them ends what the
/// tests of the block before it show: a jump may arrive there).
bool isGuardedBy(const LintASTAnalyzer &analyzer, const clang::Expr *node, ConditionFact fact);

/// Whether `e` is shown not negative where it stands (`e >= 0`, `e > 0`, `0 <= e`, or
/// the failure of `e < 0`; `v < 0` or `v <= 0` for `-v`; a difference of two variables
/// as `isGuardedDifference` shows it); a `?:` when each arm that may be negative is, the
/// condition that selects it counting among the tests.
bool isGuardedNonNegative(const LintASTAnalyzer &analyzer, const clang::Expr *e);

/// Whether the difference `a - b` of two variables is shown not negative (`a >= b`, or
/// the failure of `a < b`).
bool isGuardedDifference(const LintASTAnalyzer &analyzer, const clang::BinaryOperator *difference);

/// The smallest value an integer expression can have where it stands, from its types and
/// the tests its variables and members meet (`v >= k`, `v > k`, the failure of `v < k`; a
/// test that an operand of no negative values is not zero making it at least one), through
/// constants, `+ - * / % >>` and `?:` (each arm with the condition that selects it); none
/// when some part has no such bound. The tests are those above `root`, which holds `e`.
std::optional<int64_t> guardedLowerBound(const LintASTAnalyzer &analyzer, const clang::Expr *e);
std::optional<int64_t> guardedLowerBound(const LintASTAnalyzer &analyzer, const clang::Expr *root,
                                         const clang::Expr *e);

/// The largest value an integer expression of no negative values can have where it
/// stands, from its variables' types (a signed one shown not negative counting) and the
/// upper bounds their tests show (`v <= k`, `v < k`, the failure of `v > k`), through
/// constants, `+ * | ^ & / % << >>`, the subtraction of a constant from a value shown no
/// smaller, and `?:` (the condition that selects an arm counting among the tests of that
/// arm); none when some part has no such bound.
std::optional<uint64_t> guardedUpperBound(const LintASTAnalyzer &analyzer, const clang::Expr *e);

} // namespace tarvex
