// Bit-fields: a plain type whose signedness the implementation chooses (846), a bit-field
// in a union (9202) and a signed bit-field narrower than int (806).
#include "ast/DeclarationServices.h"
#include "ast/LintASTAnalyzer.h"
#include "diag/catalogue/Catalogue.h"

#include "clang/AST/ASTContext.h"
#include "clang/AST/DeclCXX.h"
#include "clang/Basic/TargetInfo.h"

namespace tarvex {

void CheckBitfieldSignedness(LintASTAnalyzer &analyzer, const clang::FieldDecl *field) {
  clang::QualType type = field->getType();
  // C++14 made plain bit-fields signed, so from that standard on nothing is left to the
  // implementation; unnamed fields hold no value to read.
  if (field->isInvalidDecl() || type.isNull() || type->isDependentType() ||
      analyzer.astContext->getLangOpts().CPlusPlus14 || !field->isBitField() ||
      !field->getIdentifier())
    return;
  clang::QualType canonical = type.getCanonicalType();
  // Only `signed char` and `unsigned char` are named here; plain `char` is a distinct canonical
  // type and goes on to the sign test.
  if (canonical->isBooleanType() || canonical->isEnumeralType() ||
      canonical->isSpecificBuiltinType(clang::BuiltinType::SChar) ||
      canonical->isSpecificBuiltinType(clang::BuiltinType::UChar))
    return;
  if (!type->isIntegralOrUnscopedEnumerationType() && !type->isUnsignedIntegerType())
    return;
  if (hasExplicitSignSpecifier(field))
    return;
  analyzer.diagAtLocation(field->getLocation(), diag::bitfield_signedness_implementation_defined)
      << field << type;
}

void CheckBitfieldInUnion(LintASTAnalyzer &analyzer, const clang::FieldDecl *field) {
  if (field->isInvalidDecl() || !field->isBitField())
    return;
  // Only the immediate parent counts: a bit-field of a struct nested in a union belongs to the
  // struct and is not reported.
  const auto *owner = llvm::dyn_cast<clang::RecordDecl>(field->getDeclContext());
  if (!owner || !owner->isUnion())
    return;
  // An instantiated union is skipped because its fields repeat those of the template pattern,
  // which would give one report per instantiation.
  if (const auto *cxx = llvm::dyn_cast<clang::CXXRecordDecl>(owner))
    if (cxx->getTemplateInstantiationPattern())
      return;
  analyzer.diagAtLocation(field->getLocation(), diag::bitfield_in_union) << field << owner;
}

void CheckSmallSignedBitfield(LintASTAnalyzer &analyzer, const clang::FieldDecl *field) {
  if (field->isInvalidDecl() || !field->isBitField())
    return;
  clang::QualType type = field->getType();
  if (type.isNull() || type->isDependentType() || !type->isSignedIntegerType())
    return;
  const clang::Expr *width = field->getBitWidth();
  // A width that depends on a template parameter has no value yet, so it must be ruled out before
  // the evaluation below.
  if (!width || width->isTypeDependent() || width->isValueDependent() ||
      !width->getType()->isIntegerType())
    return;
  // The width is compared with the target's int, not the declared type: with a 32-bit int, `int x
  // : 31` is reported and `int x : 32` is not.
  if (field->getBitWidthValue(*analyzer.astContext) <
      analyzer.astContext->getTargetInfo().getIntWidth())
    analyzer.diagAtLocation(field->getLocation(), diag::small_signed_bitfield);
}

} // namespace tarvex
