// Builtin query functions that give the builtin types of the unit and of its target,
// integer types by width, the sizes of types in bits and in char units, the conversions
// between the two, and the types of type and value declarations.
#include "queries/builtins/BuiltinFrame.h"

#include "clang/AST/ASTContext.h"
#include "clang/AST/Decl.h"

namespace tarvex {

namespace {

using B = BuiltinId;

/// Whether the front end can measure `t`: not dependent, complete, deduced, not one of the
/// placeholder types of expressions that are not values (a builtin function's name, an
/// overload set, a bound member function), and no record in it declared invalid.
bool isMeasurable(clang::QualType t, const clang::ASTContext &context) {
  const clang::Type *node = t.getTypePtr();
  if (node->isDependentType() || node->isIncompleteType() || node->isUndeducedType() ||
      node->isPlaceholderType())
    return false;
  if (const clang::RecordDecl *record = context.getBaseElementType(t)->getAsRecordDecl())
    return !record->isInvalidDecl();
  return true;
}

QueryValue intTypeForBitwidth(int64_t width, bool isSigned, const clang::ASTContext &context) {
  if (width < 1 || width > int64_t(UINT32_MAX))
    return emptyResult();
  return typeResult(context.getIntTypeForBitwidth(unsigned(width), isSigned));
}

} // namespace

QueryValue evaluateBuiltinTypeBuiltin(BuiltinId id, QueryEvalContext &context, const BuiltinArguments &arguments) {
  // The types of declarations need no ASTContext.
  if (id == B::TypeDecl_getTypeForDecl) {
    const clang::Type *declared = nodeArgument<clang::TypeDecl>(arguments)->getTypeForDecl();
    return declared ? typeResult(clang::QualType(declared, 0)) : emptyResult();
  }
  if (id == B::ValueDecl_getType)
    return typeResult(nodeArgument<clang::ValueDecl>(arguments)->getType());

  if (!context.astContext)
    return emptyResult();
  clang::ASTContext &ast = *context.astContext;
  switch (id) {
#define TRVX_CONTEXT_TYPE(name, member)                                                            \
  case B::None_##name:                                                                             \
    return typeResult(ast.member);
    TRVX_CONTEXT_TYPE(getVoidType, VoidTy)
    TRVX_CONTEXT_TYPE(getBoolType, BoolTy)
    TRVX_CONTEXT_TYPE(getCharType, CharTy)
    TRVX_CONTEXT_TYPE(getWideCharType, WideCharTy)
    TRVX_CONTEXT_TYPE(getChar8Type, Char8Ty)
    TRVX_CONTEXT_TYPE(getChar16Type, Char16Ty)
    TRVX_CONTEXT_TYPE(getChar32Type, Char32Ty)
    TRVX_CONTEXT_TYPE(getSignedCharType, SignedCharTy)
    TRVX_CONTEXT_TYPE(getShortType, ShortTy)
    TRVX_CONTEXT_TYPE(getIntType, IntTy)
    TRVX_CONTEXT_TYPE(getLongType, LongTy)
    TRVX_CONTEXT_TYPE(getLongLongType, LongLongTy)
    TRVX_CONTEXT_TYPE(getInt128Type, Int128Ty)
    TRVX_CONTEXT_TYPE(getUnsignedCharType, UnsignedCharTy)
    TRVX_CONTEXT_TYPE(getUnsignedShortType, UnsignedShortTy)
    TRVX_CONTEXT_TYPE(getUnsignedIntType, UnsignedIntTy)
    TRVX_CONTEXT_TYPE(getUnsignedLongType, UnsignedLongTy)
    TRVX_CONTEXT_TYPE(getUnsignedLongLongType, UnsignedLongLongTy)
    TRVX_CONTEXT_TYPE(getUnsignedInt128Type, UnsignedInt128Ty)
    TRVX_CONTEXT_TYPE(getFloatType, FloatTy)
    TRVX_CONTEXT_TYPE(getDoubleType, DoubleTy)
    TRVX_CONTEXT_TYPE(getLongDoubleType, LongDoubleTy)
    TRVX_CONTEXT_TYPE(getFloat128Type, Float128Ty)
    TRVX_CONTEXT_TYPE(getVoidPtrType, VoidPtrTy)
    TRVX_CONTEXT_TYPE(getNullPtrType, NullPtrTy)
    TRVX_CONTEXT_TYPE(getSizeType, getSizeType())
    TRVX_CONTEXT_TYPE(getSignedSizeType, getSignedSizeType())
    TRVX_CONTEXT_TYPE(getIntMaxType, getIntMaxType())
    TRVX_CONTEXT_TYPE(getUIntMaxType, getUIntMaxType())
    TRVX_CONTEXT_TYPE(getIntPtrType, getIntPtrType())
    TRVX_CONTEXT_TYPE(getUIntPtrType, getUIntPtrType())
    TRVX_CONTEXT_TYPE(getPointerDiffType, getPointerDiffType())
    TRVX_CONTEXT_TYPE(getUnsignedPointerDiffType, getUnsignedPointerDiffType())
#undef TRVX_CONTEXT_TYPE
  case B::Integral_getSignedIntTypeForBitwidth:
    return intTypeForBitwidth(integralArgument(arguments, 0), true, ast);
  case B::Integral_getUnsignedIntTypeForBitwidth:
    return intTypeForBitwidth(integralArgument(arguments, 0), false, ast);
  case B::ASTType_getTypeSizeInBits: {
    clang::QualType t = typeArgument(arguments, 0);
    return isMeasurable(t, ast) ? countResult(ast.getTypeSize(t.getTypePtr())) : emptyResult();
  }
  case B::ASTType_getTypeSizeInChars: {
    clang::QualType t = typeArgument(arguments, 0);
    return isMeasurable(t, ast) ? QueryValue::ofIntegral(ast.getTypeSizeInChars(t).getQuantity()) : emptyResult();
  }
  case B::None_getCharWidthInBits:
    return countResult(ast.getTypeSize(ast.CharTy));
  case B::Integral_toCharUnitsFromBits: {
    int64_t bits = integralArgument(arguments, 0);
    return bits < 0 ? emptyResult() : QueryValue::ofIntegral(ast.toCharUnitsFromBits(bits).getQuantity());
  }
  case B::Integral_toBitsFromCharUnits: {
    // clang multiplies without a check: a product beyond 64 bits has no answer.
    int64_t units = integralArgument(arguments, 0), bits = 0;
    if (units < 0 || __builtin_mul_overflow(units, int64_t(ast.getCharWidth()), &bits))
      return emptyResult();
    return QueryValue::ofIntegral(bits);
  }
  default:
    break;
  }
  TRVX_UNREACHABLE();
  return emptyResult();
}

} // namespace tarvex
