// What a loop (or try block) may change, read from the syntax tree once per unit and kept
// for every walk that meets the loop.
#pragma once

#include <clang/AST/Stmt.h>
#include <llvm/ADT/STLFunctionalExtras.h>
#include <llvm/ADT/SmallVector.h>

#include <vector>

namespace clang {
class Expr;
class VarDecl;
} // namespace clang

namespace tarvex::vt::walk {

/// The lvalues a loop assigns, increments or takes the address of, the expressions it
/// binds to references (call arguments, reference initializers), the variables lambdas
/// capture by reference, and whether it calls, jumps to a label or holds assembly. Each
/// list in the order the gathering meets it.
struct LoopChanges {
  llvm::SmallVector<const clang::Expr *, 8> targets;
  llvm::SmallVector<const clang::Expr *, 8> bound;
  std::vector<const clang::VarDecl *> captured;
  bool calls = false;
};

/// The while, do, for and range-based for loops a scan meets inside what it scans, each
/// filled in with its own changes from the same scan, just as gathering the loop alone
/// finds them: a scan takes nodes from a stack and pushes their children in the order
/// `children()` gives, so a loop's nodes are met together and in the same order. The scan
/// notes into `lists` what the nodes inside the loops change; a loop's changes are the ends
/// of the lists that grew while it was open.
class NestedLoops {
public:
  NestedLoops(LoopChanges &lists, llvm::function_ref<LoopChanges *(const clang::Stmt *)> place)
      : lists_(lists), place_(place) {}
  /// Whether the scan is inside a loop it fills in.
  bool inside() const { return !open_.empty(); }
  /// `loop` taken from the scan's stack, before its children are pushed: whether its changes
  /// are to be filled in (`place` gives it a place). If so the scan pushes a null mark under
  /// the children and calls `leave` when it takes the mark.
  bool enter(const clang::Stmt *loop);
  void leave();
  /// What node `s` changes itself, other than the targets of assignments, steps and
  /// addresses taken, which the scans note where they read them: a call, a label or assembly
  /// (with what it binds), a reference's initializer, a lambda's captures by reference.
  void noteNode(const clang::Stmt *s);
  /// The calls, labels and assembly noted so far.
  size_t calls() const { return calls_; }

private:
  struct Open {
    LoopChanges *into;
    size_t targets, bound, captured, calls;
  };
  LoopChanges &lists_;
  llvm::function_ref<LoopChanges *(const clang::Stmt *)> place_;
  llvm::SmallVector<Open, 4> open_;
  size_t calls_ = 0;
};

/// Gathers what `loop` changes into `out`. Each loop nested in it is offered to `nested`:
/// where that gives a place, the loop's own changes are filled in there (see `NestedLoops`).
void gatherLoopChanges(const clang::Stmt *loop, LoopChanges &out,
                       llvm::function_ref<LoopChanges *(const clang::Stmt *)> nested);

/// The changes of `loop`, kept for the syntax tree of `generation` (see `unitGeneration`):
/// gathered when first asked, unless a scan of a body or loop around it filled them in.
const LoopChanges &loopChangesOf(const clang::Stmt *loop, unsigned generation);
/// A place for the changes of `loop` that is kept for `generation` from now on, to fill in;
/// null when they are kept already.
LoopChanges *unfilledLoopChanges(const clang::Stmt *loop, unsigned generation);

} // namespace tarvex::vt::walk
