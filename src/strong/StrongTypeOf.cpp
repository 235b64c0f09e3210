#include "strong/StrongTypeOf.h"


namespace tarvex {

bool isEffectivelyBooleanType(clang::QualType type) {
  if (type.isNull())
    return false;
  if (const auto *reference = type->getAs<clang::ReferenceType>())
    type = reference->getPointeeType();
  return type->isBooleanType();
}

} // namespace tarvex
