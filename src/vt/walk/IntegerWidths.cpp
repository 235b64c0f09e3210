#include "vt/walk/IntegerWidths.h"
#include "vt/walk/UnitCache.h"
#include "ast/ExpressionServices.h"

#include <clang/AST/ASTContext.h>

namespace tarvex::vt::walk {

unsigned IntegerWidths::of(const clang::ASTContext &context, clang::QualType t) {
  // The width depends on the canonical type alone (an enumeration's underlying type, bool,
  // a bit-precise integer's bits, else the size): typedefs and qualifiers share one entry.
  auto [it, inserted] = widths_.try_emplace(t.getCanonicalType().getTypePtr(), 0);
  if (inserted)
    it->second = context.getIntWidth(t);
  return it->second;
}

IntegerWidths &unitIntegerWidths(const clang::ASTContext &context) {
  static thread_local UnitCache<IntegerWidths> kept;
  return kept.forGeneration(unitGeneration(context));
}

} // namespace tarvex::vt::walk
