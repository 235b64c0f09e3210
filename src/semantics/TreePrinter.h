// Draws a tree as indented text, one line per node, with bars joining siblings. Nodes print
// themselves: beginNode, their label and a line end, then pushLevel, the children, popLevel.
#pragma once
#include "llvm/Support/raw_ostream.h"

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace tarvex {

class TreePrinter {
public:
  TreePrinter(bool compact, llvm::raw_ostream &out) : compact_(compact), out_(out) {}

  /// Writes what comes before the node's label and returns the stream for the label.
  llvm::raw_ostream &beginNode(bool isLast);
  void pushLevel();
  void popLevel();

private:
  void writeIndentation(uint64_t levels);

  uint64_t depth_ = 0;
  /// One bit per open level: set once that level's last child has been begun.
  std::vector<bool> lastBegun_{true};
  bool compact_;
  llvm::raw_ostream &out_;
};

/// One node of an expression tree: "label 'text'" with no children.
inline void printLeafNode(TreePrinter &printer, bool isLast, llvm::StringRef label,
                          llvm::StringRef text) {
  printer.beginNode(isLast) << label << " '" << text << "'\n";
}

/// One node with its label line and then its children, only the final one marked last.
template <class Node>
void printInnerNode(TreePrinter &printer, bool isLast, llvm::StringRef label,
                    std::initializer_list<const Node *> children) {
  printer.beginNode(isLast) << label << '\n';
  printer.pushLevel();
  size_t i = 0;
  for (const Node *child : children)
    child->print(printer, ++i == children.size());
  printer.popLevel();
}

} // namespace tarvex
