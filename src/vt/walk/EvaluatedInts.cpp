#include "vt/walk/EvaluatedInts.h"
#include "vt/walk/UnitCache.h"

#include "ast/ExpressionServices.h"

#include <llvm/ADT/DenseMap.h>

namespace tarvex::vt::walk {

std::optional<llvm::APSInt> evaluatedInt(const clang::Expr *e, const clang::ASTContext &context) {
  static thread_local UnitCache<llvm::DenseMap<const clang::Expr *, std::optional<llvm::APSInt>>> kept;
  auto [it, inserted] = kept.forGeneration(unitGeneration(context)).try_emplace(e);
  if (inserted) {
    // Most constants are literals, whose values need no evaluator.
    if (std::optional<llvm::APSInt> literal = literalInt(e, context)) {
      it->second = std::move(literal);
    } else {
      clang::Expr::EvalResult r;
      if (e->EvaluateAsInt(r, context) && r.Val.isInt())
        it->second = r.Val.getInt();
    }
  }
  return it->second;
}

std::optional<llvm::APSInt> literalInt(const clang::Expr *e, const clang::ASTContext &context) {
  if (const auto *c = llvm::dyn_cast<clang::ConstantExpr>(e))
    return literalInt(c->getSubExpr(), context);
  if (const auto *p = llvm::dyn_cast<clang::ParenExpr>(e))
    return literalInt(p->getSubExpr(), context);
  if (const auto *i = llvm::dyn_cast<clang::IntegerLiteral>(e))
    return llvm::APSInt(i->getValue(), i->getType()->isUnsignedIntegerOrEnumerationType());
  if (const auto *c = llvm::dyn_cast<clang::CharacterLiteral>(e))
    return context.MakeIntValue(c->getValue(), c->getType());
  // A label converted to the type of the switch's condition: extended as the literal's
  // signedness says, or truncated (not to an enumeration or bool, which the evaluator
  // treats apart).
  if (const auto *cast = llvm::dyn_cast<clang::ImplicitCastExpr>(e);
      cast && cast->getCastKind() == clang::CK_IntegralCast && !cast->getType()->isBooleanType() &&
      !cast->getType()->isEnumeralType()) {
    std::optional<llvm::APSInt> v = literalInt(cast->getSubExpr(), context);
    if (!v)
      return std::nullopt;
    llvm::APSInt converted = v->extOrTrunc(context.getIntWidth(cast->getType()));
    converted.setIsUnsigned(cast->getType()->isUnsignedIntegerOrEnumerationType());
    return converted;
  }
  return std::nullopt;
}

} // namespace tarvex::vt::walk
