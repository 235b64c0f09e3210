#include "ast/ExpressionServices.h"

namespace tarvex {

namespace {

bool isIntegerLike(clang::QualType type) {
  return !type.isNull() && type->isIntegralOrEnumerationType();
}

} // namespace

clang::QualType effectiveExpressionType(const clang::Expr *expr, clang::ASTContext &context) {
  if (!expr)
    return {};
  const clang::Expr *inner = expr->IgnoreParens();
  if (const auto *cast = llvm::dyn_cast<clang::CastExpr>(inner)) {
    clang::QualType target = cast->getType();
    clang::QualType source = effectiveExpressionType(cast->getSubExpr(), context);
    if (!isIntegerLike(target) || !isIntegerLike(source) || target->isDependentType() ||
        source->isDependentType() || target->isIncompleteType() || source->isIncompleteType())
      return target;
    uint64_t targetSize = context.getTypeSize(target), sourceSize = context.getTypeSize(source);
    if (sourceSize < targetSize)
      return source;
    if (sourceSize == targetSize && source->isUnsignedIntegerOrEnumerationType() &&
        !target->isUnsignedIntegerOrEnumerationType())
      return source;
    return target;
  }
  if (const auto *member = llvm::dyn_cast<clang::MemberExpr>(inner)) {
    if (const auto *field = llvm::dyn_cast<clang::FieldDecl>(member->getMemberDecl());
        field && field->isBitField() && !field->getBitWidth()->isValueDependent() &&
        isIntegerLike(field->getType()) && !field->getType()->isDependentType()) {
      unsigned width = field->getBitWidthValue(context);
      if (width > 0) {
        clang::QualType narrow = context.getIntTypeForBitwidth(
            width, field->getType()->isSignedIntegerOrEnumerationType());
        if (!narrow.isNull())
          return narrow;
      }
    }
  }
  return expr->getType();
}

bool mayBeNegative(const clang::Expr *expr, clang::ASTContext &context) {
  if (!expr || expr->isTypeDependent() || expr->isValueDependent())
    return false;
  clang::Expr::EvalResult result;
  if (expr->EvaluateAsRValue(result, context)) {
    if (result.Val.isInt())
      return result.Val.getInt().isNegative();
    if (result.Val.isFloat())
      return result.Val.getFloat().isNegative();
  }
  clang::QualType type = effectiveExpressionType(expr, context);
  if (type.isNull())
    return true;
  if (type->isUnsignedIntegerOrEnumerationType() || type->isBooleanType() ||
      type->isPointerType())
    return false;
  return true;
}

} // namespace tarvex
