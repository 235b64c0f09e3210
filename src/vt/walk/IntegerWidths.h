// The widths of the types a unit's walks convert and compare values in: the front end's
// `getIntWidth` looks the type's size up anew at every call, and the walk asks it at most
// of the nodes it visits.
#pragma once

#include <clang/AST/Type.h>
#include <llvm/ADT/DenseMap.h>

#include <array>
#include <cstdint>

namespace clang {
class ASTContext;
}

namespace tarvex::vt::walk {

/// `ASTContext::getIntWidth` by canonical type, asked once per type of one syntax tree. A
/// built-in type's width stands in a slot of its kind, the others' in a map.
class IntegerWidths {
public:
  /// A built-in kind asked before is answered in line at every use; the rest out of line.
  [[gnu::always_inline]] unsigned of(const clang::ASTContext &context, clang::QualType t) {
    // The width depends on the canonical type alone (an enumeration's underlying type,
    // bool, a bit-precise integer's bits, else the size): typedefs and qualifiers share one.
    const clang::Type *canonical = t->getCanonicalTypeInternal().getTypePtr();
    if (const auto *b = llvm::dyn_cast<clang::BuiltinType>(canonical))
      return ofBuiltin(context, b, t);
    return widthAsked(context, canonical, t);
  }
  /// `of` for a type whose canonical type is the built-in `b`, found by the caller.
  [[gnu::always_inline]] unsigned ofBuiltin(const clang::ASTContext &context, const clang::BuiltinType *b,
                                            clang::QualType t) {
    if (unsigned slot = builtin_[b->getKind()])
      return slot - 1;
    return widthAsked(context, b, t);
  }
  /// `t->isUnsignedIntegerOrEnumerationType()`, the front end's answer for a built-in kind
  /// kept once it is asked (that of an enumeration may change as the unit completes it:
  /// asked every time).
  [[gnu::always_inline]] bool isUnsigned(clang::QualType t) {
    const clang::Type *canonical = t->getCanonicalTypeInternal().getTypePtr();
    if (const auto *b = llvm::dyn_cast<clang::BuiltinType>(canonical))
      return isUnsignedBuiltin(b, t);
    return signednessAsked(canonical, t);
  }
  /// `isUnsigned` for a type whose canonical type is the built-in `b`.
  [[gnu::always_inline]] bool isUnsignedBuiltin(const clang::BuiltinType *b, clang::QualType t) {
    if (uint8_t slot = builtinUnsigned_[b->getKind()])
      return slot == 2;
    return signednessAsked(b, t);
  }
  /// How many types have their widths kept.
  size_t size() const { return builtinKept_ + others_.size(); }
  void clear() {
    builtin_.fill(0);
    builtinUnsigned_.fill(0);
    builtinKept_ = 0;
    others_.clear();
  }

private:
  /// `of` and `isUnsigned` for a built-in kind not asked before (kept from now on) and for
  /// the other types.
  unsigned widthAsked(const clang::ASTContext &context, const clang::Type *canonical, clang::QualType t);
  bool signednessAsked(const clang::Type *canonical, clang::QualType t);
  static unsigned frontEndWidth(const clang::ASTContext &context, clang::QualType t);
  unsigned otherWidth(const clang::ASTContext &context, const clang::Type *canonical, clang::QualType t);

  /// A built-in kind's width plus one, 0 while not asked.
  std::array<unsigned, size_t(clang::BuiltinType::LastKind) + 1> builtin_{};
  /// A built-in kind's signedness: 2 unsigned, 1 not, 0 while not asked.
  std::array<uint8_t, size_t(clang::BuiltinType::LastKind) + 1> builtinUnsigned_{};
  size_t builtinKept_ = 0;
  llvm::DenseMap<const clang::Type *, unsigned> others_;
};

/// The widths kept for the syntax tree of `context`; a later tree starts with none (see
/// `UnitCache`). One per thread.
IntegerWidths &unitIntegerWidths(const clang::ASTContext &context);

} // namespace tarvex::vt::walk
