#include "vt/walk/EvaluatedInts.h"
#include "vt/walk/UnitCache.h"

#include "ast/ExpressionServices.h"

#include <llvm/ADT/DenseMap.h>

namespace tarvex::vt::walk {

std::optional<llvm::APSInt> evaluatedInt(const clang::Expr *e, const clang::ASTContext &context) {
  static thread_local UnitCache<llvm::DenseMap<const clang::Expr *, std::optional<llvm::APSInt>>> kept;
  auto [it, inserted] = kept.forGeneration(unitGeneration(context)).try_emplace(e);
  if (inserted) {
    clang::Expr::EvalResult r;
    if (e->EvaluateAsInt(r, context) && r.Val.isInt())
      it->second = r.Val.getInt();
  }
  return it->second;
}

} // namespace tarvex::vt::walk
