#include "checks/conversions/ConversionTypePairs.h"

namespace tarvex {

bool isBuiltinKind(clang::QualType type, clang::BuiltinType::Kind kind) {
  const auto *builtin = llvm::dyn_cast<clang::BuiltinType>(type.getCanonicalType());
  return builtin && builtin->getKind() == kind;
}

bool isPlainCharType(clang::QualType type) {
  return isBuiltinKind(type, clang::BuiltinType::Char_S) ||
         isBuiltinKind(type, clang::BuiltinType::Char_U);
}

namespace {
bool isBuiltinCanonical(clang::QualType type) {
  return llvm::isa<clang::BuiltinType>(type.getCanonicalType());
}

/// Whether `CheckPointeeConstChange` can find anything in a conversion involving `type`:
/// only pointers and functions have pointees or parameters to compare.
bool mayChangePointee(clang::QualType type) {
  return type->isPointerType() || type->isFunctionType();
}
} // namespace

PairTraits::PairTraits(clang::QualType t, clang::QualType s, clang::ASTContext &context) {
  auto set = [this](uint32_t bit, bool on) { bits |= on ? bit : 0; };
  set(PointerChange, t.getNonReferenceType().getUnqualifiedType()->isPointerType() &&
                         s.getNonReferenceType().getUnqualifiedType()->isPointerType());
  // Of the checks that compare two types none is asked of a type and itself.
  set(SameType, context.hasSameUnqualifiedType(t, s));
  if (has(SameType))
    return;
  const bool integers = t->isIntegerType() && s->isIntegerType();
  const bool arithmetic = t->isArithmeticType() && s->isArithmeticType();
  const bool targetBool = t->isBooleanType();
  const bool integral = arithmetic && !targetBool && t->isIntegralOrUnscopedEnumerationType() &&
                        s->isIntegralOrUnscopedEnumerationType();
  if (integers || integral) {
    targetSize = context.getTypeSize(t);
    sourceSize = context.getTypeSize(s);
  }
  const uint64_t intSize = context.getTypeSize(context.IntTy);
  set(NegativeToUnsigned, s->isSignedIntegerType() && t->isUnsignedIntegerType() && !targetBool);
  set(PointeeChange, mayChangePointee(t) && mayChangePointee(s));
  if (integers) {
    const bool shrink = targetSize < sourceSize && targetSize >= intSize;
    const bool toSigned = targetSize == sourceSize && s->isUnsignedIntegerType() &&
                          !s->isEnumeralType() && t->isSignedIntegerType();
    set(IntegerShrink, shrink || toSigned);
    // A constant needs at most the value bits of its type: a target with as many loses none.
    targetValueBits = static_cast<unsigned>(targetSize) - (t->isSignedIntegerOrEnumerationType() ? 1 : 0);
    sourceSign = s->isSignedIntegerOrEnumerationType() ? 1 : 0;
    set(LossOfInformation, static_cast<unsigned>(sourceSize) - sourceSign > targetValueBits);
  }
  set(LongDoubleToDouble, isBuiltinKind(s, clang::BuiltinType::LongDouble) &&
                              isBuiltinKind(t, clang::BuiltinType::Double));
  set(LossOfPrecision, integral && targetSize < sourceSize && targetSize < intSize);
  const bool builtins = isBuiltinCanonical(t) && isBuiltinCanonical(s);
  set(FloatingLoss, t->isFloatingType() && s->isArithmeticType() && builtins);
  // A Boolean target keeps no sign to lose: any non-zero value becomes true.
  set(LossOfSign, arithmetic && !targetBool && t->isUnsignedIntegerOrEnumerationType() &&
                      s->isSignedIntegerOrEnumerationType() && builtins);
  set(LowToHigh, t->isFloatingType() || s->isFloatingType());
  set(NoPrototype, t->isFunctionPointerType() || s->isFunctionPointerType());
  set(PlainChar, isPlainCharType(t));
  set(VoidPointer, t->isVoidPointerType() != s->isVoidPointerType());
}

} // namespace tarvex
