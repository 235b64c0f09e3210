// The number clang gives a declaration (`Decl::getID`), found without walking the syntax
// tree's allocator from its first block at every question. `getID` counts the bytes of the
// allocator's blocks before the declaration's own, so one answer tells which block a
// declaration lies in and where that block begins; the numbers of the other declarations
// in the block follow from their addresses. The thread analysis asks for the number of
// every function and variable of internal linkage it keys, and the walk `getID` makes grows
// with the unit.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace clang {
class ASTContext;
class Decl;
} // namespace clang

namespace tarvex::ta {

/// The blocks learnt belong to one syntax tree, which must outlive them: declarations of
/// any other tree are answered by `getID` itself.
class DeclNumbers {
public:
  explicit DeclNumbers(const clang::ASTContext *tree = nullptr) : tree_(tree) {}
  /// Equal to `decl->getID()`.
  int64_t of(const clang::Decl *decl);
  /// The blocks learnt so far (for tests).
  size_t blocksKnown() const { return blocks_.size(); }

private:
  struct Block {
    uintptr_t begin, end;
    /// `bytesBefore` of the block.
    uint64_t before;
  };
  const clang::ASTContext *tree_;
  /// Ordered by address.
  std::vector<Block> blocks_;
};

} // namespace tarvex::ta
