#include "vt/walk/IntegerWidths.h"
#include "vt/walk/UnitCache.h"
#include "ast/ExpressionServices.h"

#include <clang/AST/ASTContext.h>

namespace tarvex::vt::walk {

unsigned IntegerWidths::frontEndWidth(const clang::ASTContext &context, clang::QualType t) {
  return context.getIntWidth(t);
}

unsigned IntegerWidths::otherWidth(const clang::ASTContext &context, const clang::Type *canonical,
                                   clang::QualType t) {
  auto [it, inserted] = others_.try_emplace(canonical, 0);
  if (inserted)
    it->second = context.getIntWidth(t);
  return it->second;
}

IntegerWidths &unitIntegerWidths(const clang::ASTContext &context) {
  static thread_local UnitCache<IntegerWidths> kept;
  return kept.forGeneration(unitGeneration(context));
}

} // namespace tarvex::vt::walk
