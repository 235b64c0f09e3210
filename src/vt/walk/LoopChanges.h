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

/// Gathers what `loop` changes into `out`. Each while, do, for or range-based for loop
/// nested in it is offered to `nested`: where that gives a place, the loop's own changes
/// are filled in there from the same scan, just as gathering that loop alone would find
/// them (its nodes are met together, in the same order), so that it is not scanned again.
void gatherLoopChanges(const clang::Stmt *loop, LoopChanges &out,
                       llvm::function_ref<LoopChanges *(const clang::Stmt *)> nested);

} // namespace tarvex::vt::walk
