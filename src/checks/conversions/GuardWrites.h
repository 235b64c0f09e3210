#pragma once

// What the code between a test and the node it guards writes: whether it assigns, steps or
// takes the address of a variable or member an operand reads, or calls a function where
// the operand reads a member or a variable of static storage. Each statement's writes are
// counted once per unit, so that asking for every guarded value of a long block or loop
// body costs a look-up per statement on the way from the test to the value, not a walk of
// the code between them.

#include "llvm/ADT/ArrayRef.h"
#include "llvm/ADT/STLFunctionalExtras.h"
#include "llvm/ADT/SmallVector.h"

#include <optional>

namespace clang {
class ASTContext;
class CompoundStmt;
class Decl;
class Expr;
class SourceManager;
class Stmt;
} // namespace clang

namespace tarvex {

/// Where a statement stands in its block, for the tests of the block that guard it: its
/// place, the place after the last label before it (a jump may arrive there; its own place
/// when it is a label), whether a label statement comes before it or is it, and, for a
/// long block (`laidOut`), the places of its `if` and `while` statements, in order.
struct BlockPlace {
  size_t at = 0;
  size_t first = 0;
  bool jumpTarget = false;
  bool laidOut = false;
  llvm::ArrayRef<uint32_t> tests;
};
/// The place of `child` in `block`; none when it is not one of its statements.
std::optional<BlockPlace> placeInBlock(const clang::ASTContext &context, const clang::CompoundStmt *block,
                                       const clang::Stmt *child);

/// `answer(s)`, worked out once per unit: what the guard searches ask again of one statement
/// for every value after it (whether a loop's body may be left other than by its condition).
bool answeredOnce(const clang::ASTContext &context, const clang::Stmt *s, bool (*answer)(const clang::Stmt *));

/// What an operand reads (its variables and members), and what changes it before a node.
/// `path` gives, when first asked, the statements that hold the node, the node's own side
/// first, up to the outermost one asked about (the node itself need not be among them):
/// code that writes none of what the operand reads needs no look at where the node is.
class OperandWrites {
public:
  struct Counts;
  using PathSource = llvm::function_ref<llvm::ArrayRef<const clang::Stmt *>()>;

  OperandWrites(const clang::ASTContext &context, const clang::Stmt *node, PathSource path,
                const clang::Expr *operand);
  /// The same with the statements that hold the node known.
  OperandWrites(const clang::ASTContext &context, const clang::Stmt *node, llvm::ArrayRef<const clang::Stmt *> path,
                const clang::Expr *operand);

  /// Whether code of `s` that runs before the node changes the operand: code over before
  /// it, or, in a loop around the node (`repeated`), all code but the node's own, as it
  /// runs before the node's next pass.
  bool changedIn(const clang::Stmt *s, bool repeated) const;
  /// The same for the statements `first` to `last` (inclusive) of `block`, in order: the
  /// last may hold the node.
  bool changedInStatements(const clang::CompoundStmt *block, size_t first, size_t last) const;

private:
  static constexpr size_t kNotHeld = ~size_t(0);
  llvm::ArrayRef<const clang::Stmt *> path() const;
  /// The place of `s` on the path; `kNotHeld` when it does not hold the node.
  size_t placeOf(const clang::Stmt *s) const;
  /// `changedIn` of a statement that holds the node, at `at` on the path (the child that
  /// holds the node comes just before it), and of one that does not.
  bool changedInHolder(const clang::Stmt *s, size_t at, bool repeated) const;
  bool changedInOther(const clang::Stmt *s, bool repeated) const;
  std::optional<bool> look(const clang::Stmt *s, unsigned &budget) const;
  /// Whether `s`'s code, the node's own aside, may write what the operand reads: a look at
  /// short code, else its counts (the node's with them).
  bool mayWrite(const clang::Stmt *s) const;
  /// The same for `s` that holds the node, its counts less the node's.
  bool writesBesideNode(const clang::Stmt *s) const;
  /// Whether the statements `first` to before `end` of `block` write what the operand
  /// reads, from the block's places of writes.
  bool writtenInStatements(const clang::CompoundStmt *block, size_t first, size_t end) const;
  bool endsBefore(const clang::Stmt *s) const;
  bool writesAny(const Counts &counts, const Counts *besides) const;

  const clang::ASTContext &context_;
  const clang::SourceManager &sources_;
  const clang::Stmt *node_;
  PathSource pathSource_;
  mutable std::optional<llvm::ArrayRef<const clang::Stmt *>> path_;
  llvm::SmallVector<const clang::Decl *, 4> decls_;
  bool changedByCalls_ = false; // a member or a variable of static storage
};

} // namespace tarvex
