// The variables of static storage a body assigns or steps, read from the syntax tree once
// per unit and kept for every walk that meets the body (its own and those of its callers).
#pragma once

#include "vt/walk/LoopChanges.h"

#include <clang/AST/Stmt.h>

#include <cstdint>
#include <vector>

namespace clang {
class VarDecl;
class QualType;
} // namespace clang

namespace tarvex::vt::walk {

/// A type whose objects the walk gives a cell: a scalar, neither volatile nor a reference.
bool walkTracksType(clang::QualType t);

struct StaticWrites {
  struct Write {
    const clang::VarDecl *var;
    /// A static local the body also uses other than by reading, assigning or stepping it
    /// by name (its address taken, bound to a reference, ...).
    bool referred;
  };
  /// Each variable once, in the order the gathering first meets its write: a walk numbers
  /// their cells in this order. Only variables that are not const, not thread-local and of
  /// a tracked, non-dependent type.
  std::vector<Write> writes;
  /// The number of statements and expressions of the body.
  uint64_t size = 0;
};

/// Gathers the static writes of `body`; the loops in it are offered to `loopsToFill`, and
/// filled in where it gives a place (see `NestedLoops`).
StaticWrites gatherStaticWrites(const clang::Stmt *body,
                                llvm::function_ref<LoopChanges *(const clang::Stmt *)> loopsToFill =
                                    [](const clang::Stmt *) -> LoopChanges * { return nullptr; });

/// `gatherStaticWrites(body)`, gathered once for the syntax tree of `generation` (see
/// `unitGeneration`) and kept until a walk asks with another; the loops in the body are
/// filled in among the changes kept for `generation` (`unfilledLoopChanges`).
const StaticWrites &staticWritesOf(const clang::Stmt *body, unsigned generation);

} // namespace tarvex::vt::walk
