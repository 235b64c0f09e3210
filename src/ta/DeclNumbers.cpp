#include "ta/DeclNumbers.h"

#include "clang/AST/ASTContext.h"
#include "clang/AST/DeclBase.h"

#include <algorithm>

namespace tarvex::ta {

namespace {
// The block layout of clang's syntax-tree allocator (llvm::BumpPtrAllocator's defaults).
constexpr uint64_t kFirstBlock = 4096;
constexpr uint64_t kBlocksPerSize = 128;
constexpr uint64_t kMaxDoublings = 30;
uint64_t blockSize(uint64_t index) { return kFirstBlock << std::min(kMaxDoublings, index / kBlocksPerSize); }
} // namespace

int64_t DeclNumbers::of(const clang::Decl *decl) {
  if (!tree_ || &decl->getASTContext() != tree_)
    return decl->getID();
  const uintptr_t at = reinterpret_cast<uintptr_t>(decl);
  auto next = std::upper_bound(blocks_.begin(), blocks_.end(), at,
                               [](uintptr_t a, const Block &b) { return a < b.begin; });
  if (next != blocks_.begin()) {
    const Block &b = *std::prev(next);
    if (at < b.end)
      return int64_t((b.before + (at - b.begin)) / alignof(clang::Decl));
  }
  int64_t id = decl->getID();
  // A negative number stands for a block of one large allocation: not learnt.
  if (id < 0)
    return id;
  uint64_t offset = uint64_t(id) * alignof(clang::Decl);
  uint64_t index = 0, before = 0;
  // The block whose bytes hold the offset: whole runs of blocks of one size first (one
  // step each), then the blocks of the run that holds it.
  while (before + kBlocksPerSize * blockSize(index) <= offset && index / kBlocksPerSize < kMaxDoublings) {
    before += kBlocksPerSize * blockSize(index);
    index += kBlocksPerSize;
  }
  uint64_t within = (offset - before) / blockSize(index);
  if (index / kBlocksPerSize < kMaxDoublings)
    within = std::min(within, kBlocksPerSize - 1);
  index += within;
  before += within * blockSize(index);
  uintptr_t begin = at - uintptr_t(offset - before);
  blocks_.insert(next, {begin, begin + uintptr_t(blockSize(index)), before});
  return id;
}

} // namespace tarvex::ta
