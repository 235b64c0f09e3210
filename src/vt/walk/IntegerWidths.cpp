/*
 * Settles the width and signedness questions that the header's inline lookups leave open, and
 * stores each built-in kind's answer where those lookups read it next time. Other types have their
 * width kept in a map, while their signedness goes to the front end at every call.
 */
#include "vt/walk/IntegerWidths.h"
#include "vt/walk/UnitCache.h"
#include "ast/ExpressionServices.h"

#include <clang/AST/ASTContext.h>

namespace tarvex::vt::walk {

unsigned IntegerWidths::frontEndWidth(const clang::ASTContext &context, clang::QualType t) {
  return context.getIntWidth(t);
}

unsigned IntegerWidths::widthAsked(const clang::ASTContext &context, const clang::Type *canonical,
                                   clang::QualType t) {
  if (const auto *b = llvm::dyn_cast<clang::BuiltinType>(canonical)) {
    unsigned &slot = builtin_[b->getKind()];
    // Zero marks an empty slot, hence the one added: a width of 32 is stored as 33 and returned as
    // 32.
    if (!slot)
      slot = frontEndWidth(context, t) + 1, ++builtinKept_;
    return slot - 1;
  }
  return otherWidth(context, canonical, t);
}

bool IntegerWidths::signednessAsked(const clang::Type *canonical, clang::QualType t) {
  if (const auto *b = llvm::dyn_cast<clang::BuiltinType>(canonical)) {
    uint8_t &slot = builtinUnsigned_[b->getKind()];
    if (!slot)
      slot = t->isUnsignedIntegerOrEnumerationType() ? 2 : 1;
    return slot == 2;
  }
  return t->isUnsignedIntegerOrEnumerationType();
}

unsigned IntegerWidths::otherWidth(const clang::ASTContext &context, const clang::Type *canonical,
                                   clang::QualType t) {
  auto [it, inserted] = others_.try_emplace(canonical, 0);
  // The insertion result, not the stored value, decides whether to ask.
  if (inserted)
    it->second = context.getIntWidth(t);
  return it->second;
}

IntegerWidths &unitIntegerWidths(const clang::ASTContext &context) {
  static thread_local UnitCache<IntegerWidths> kept;
  return kept.forGeneration(unitGeneration(context));
}

} // namespace tarvex::vt::walk
