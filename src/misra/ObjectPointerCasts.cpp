// A C cast between a pointer to an object and an arithmetic type whose essential type is
// Boolean, character, enum or floating (9295); casts to and from integers of a signed or
// unsigned essential type, and pointers to functions or to void, are left to other rules.
#include "ast/LintASTAnalyzer.h"
#include "diag/catalogue/Catalogue.h"
#include "misra/EssentialTypes.h"

#include "clang/AST/ASTContext.h"
#include "clang/AST/Expr.h"

namespace tarvex {

void CheckMisraC3Rule11_7(LintASTAnalyzer &analyzer, const clang::ExplicitCastExpr *cast) {
  clang::ASTContext &context = *analyzer.astContext;
  if (context.getLangOpts().CPlusPlus || cast->isTypeDependent())
    return;
  clang::QualType target = cast->getType();
  clang::QualType source = cast->getSubExpr()->IgnoreParenImpCasts()->getType();
  clang::QualType pointer, arithmetic;
  if (target.getCanonicalType()->isPointerType() && source->isArithmeticType()) {
    pointer = target;
    arithmetic = source;
  } else if (target->isArithmeticType() && source.getCanonicalType()->isPointerType()) {
    pointer = source;
    arithmetic = target;
  } else {
    return;
  }
  clang::QualType pointee = pointer.getCanonicalType()->getPointeeType();
  if (pointee->isFunctionType() || pointee->isVoidType())
    return;
  EssentialType essential = essentialTypeOfType(arithmetic.getUnqualifiedType(), context);
  switch (essential.category) {
  case EssentialTypeCategory::Boolean:
  case EssentialTypeCategory::Character:
  case EssentialTypeCategory::Enum:
  case EssentialTypeCategory::Floating:
  case EssentialTypeCategory::ComplexFloating:
    break;
  default:
    return;
  }
  analyzer.diag(cast->getExprLoc(), cast, diag::misra_c3_rule_11_7) << pointer << essentialTypeName(essential);
}

} // namespace tarvex
