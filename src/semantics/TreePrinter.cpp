/*
 * Draws each node's prefix from one flag per open level: a level whose last child has begun leaves
 * blanks, any other level a bar.
 */
#include "semantics/TreePrinter.h"

#include "core/InternalError.h"

namespace tarvex {

void TreePrinter::writeIndentation(uint64_t levels) {
  for (uint64_t level = 0; level < levels; ++level)
    out_ << (lastBegun_[level] ? "   " : "|  ");
}

llvm::raw_ostream &TreePrinter::beginNode(bool isLast) {
  if (depth_ > 0 && !compact_) {
    writeIndentation(depth_ + 1);
    out_ << '\n';
  }
  writeIndentation(depth_);
  out_ << (depth_ == 0 ? "=" : isLast ? "+" : "|") << "- ";
  // Set only after the spacer line, which still needs this level's bar.
  if (isLast)
    lastBegun_[depth_] = true;
  return out_;
}

void TreePrinter::pushLevel() {
  ++depth_;
  lastBegun_.push_back(false);
}

void TreePrinter::popLevel() {
  TRVX_CHECK(depth_ > 0);
  --depth_;
  lastBegun_.pop_back();
}

} // namespace tarvex
