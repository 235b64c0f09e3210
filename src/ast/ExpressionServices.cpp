#include "ast/ExpressionServices.h"

#include "contexts/LintContextManager.h"
#include "options/LintContext.h"

namespace tarvex {

namespace {

bool isIntegerLike(clang::QualType type) {
  return !type.isNull() && type->isIntegralOrEnumerationType();
}

bool isSizedInteger(clang::QualType type) {
  return isIntegerLike(type) && !type->isDependentType() && !type->isIncompleteType();
}

bool isUnsignedLike(clang::QualType type) { return type->isUnsignedIntegerOrEnumerationType(); }

/// Of two operand types, the one that holds the values of both: the wider when both have
/// one signedness or the signed one is wider; none otherwise.
clang::QualType widerOfBoth(clang::QualType a, clang::QualType b, clang::ASTContext &context) {
  uint64_t sa = context.getTypeSize(a), sb = context.getTypeSize(b);
  if (isUnsignedLike(a) == isUnsignedLike(b))
    return sa >= sb ? a : b;
  clang::QualType signedType = isUnsignedLike(a) ? b : a;
  clang::QualType unsignedType = isUnsignedLike(a) ? a : b;
  return context.getTypeSize(signedType) > context.getTypeSize(unsignedType) ? signedType
                                                                             : clang::QualType();
}

clang::QualType narrowerOf(clang::QualType a, clang::QualType b, clang::ASTContext &context) {
  return context.getTypeSize(a) <= context.getTypeSize(b) ? a : b;
}

/// The type that holds every result of an integer operator, from its operands' effective
/// types; null when none is narrower than the operator's own type.
clang::QualType combinedOperandType(const clang::BinaryOperator *op, clang::ASTContext &context,
                                    bool limitToMaximum, bool limitToOperationType) {
  clang::QualType own = op->getType();
  if (op->isAssignmentOp() || !isSizedInteger(own))
    return {};
  clang::QualType l = effectiveExpressionType(op->getLHS(), context, limitToMaximum,
                                              limitToOperationType);
  clang::QualType r = effectiveExpressionType(op->getRHS(), context, limitToMaximum,
                                              limitToOperationType);
  if (!isSizedInteger(l) || !isSizedInteger(r))
    return {};
  clang::QualType result;
  switch (op->getOpcode()) {
  case clang::BO_And:
    if (isUnsignedLike(l) && isUnsignedLike(r))
      result = narrowerOf(l, r, context);
    else if (isUnsignedLike(l) || isUnsignedLike(r))
      result = isUnsignedLike(l) ? l : r;
    else
      result = widerOfBoth(l, r, context);
    break;
  case clang::BO_Or:
  case clang::BO_Xor:
    result = widerOfBoth(l, r, context);
    break;
  case clang::BO_Mul:
    if (limitToMaximum && !limitToOperationType)
      result = widerOfBoth(l, r, context);
    break;
  case clang::BO_Shr:
    result = l;
    break;
  case clang::BO_Div:
    if (isUnsignedLike(l) && isUnsignedLike(r))
      result = l;
    break;
  case clang::BO_Rem:
    if (isUnsignedLike(l) && isUnsignedLike(r))
      result = narrowerOf(l, r, context);
    break;
  default:
    break;
  }
  if (result.isNull() || context.getTypeSize(result) >= context.getTypeSize(own))
    return {};
  return result;
}

} // namespace

clang::QualType effectiveExpressionType(const clang::Expr *expr, clang::ASTContext &context) {
  const LintContext &options = currentContext();
  return effectiveExpressionType(expr, context, options.isOn(Flag::pm), options.isOn(Flag::po));
}

clang::QualType effectiveExpressionType(const clang::Expr *expr, clang::ASTContext &context,
                                        bool limitToMaximum, bool limitToOperationType) {
  if (!expr)
    return {};
  const clang::Expr *inner = expr->IgnoreParens();
  if (const auto *cast = llvm::dyn_cast<clang::CastExpr>(inner)) {
    clang::QualType target = cast->getType();
    clang::QualType source = effectiveExpressionType(cast->getSubExpr(), context, limitToMaximum,
                                                     limitToOperationType);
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
  if (const auto *binary = llvm::dyn_cast<clang::BinaryOperator>(inner))
    if (clang::QualType combined =
            combinedOperandType(binary, context, limitToMaximum, limitToOperationType);
        !combined.isNull())
      return combined;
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

std::optional<llvm::APSInt> integerConstant(const clang::Expr *e, clang::ASTContext &context) {
  if (!e || isDependent(e) || e->containsErrors() || e->getType().isNull() || e->getType()->isDependentType())
    return std::nullopt;
  return e->getIntegerConstantExpr(context);
}

} // namespace tarvex
