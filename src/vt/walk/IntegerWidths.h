// The widths of the types a unit's walks convert and compare values in: the front end's
// `getIntWidth` looks the type's size up anew at every call, and the walk asks it at most
// of the nodes it visits.
#pragma once

#include <clang/AST/Type.h>
#include <llvm/ADT/DenseMap.h>

namespace clang {
class ASTContext;
}

namespace tarvex::vt::walk {

/// `ASTContext::getIntWidth` by canonical type, asked once per type of one syntax tree.
class IntegerWidths {
public:
  unsigned of(const clang::ASTContext &context, clang::QualType t);
  size_t size() const { return widths_.size(); }
  void clear() { widths_.clear(); }

private:
  llvm::DenseMap<const clang::Type *, unsigned> widths_;
};

/// The widths kept for the syntax tree of `context`; a later tree starts with none (see
/// `UnitCache`). One per thread.
IntegerWidths &unitIntegerWidths(const clang::ASTContext &context);

} // namespace tarvex::vt::walk
