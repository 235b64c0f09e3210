// Bit-fields: a plain type whose signedness the implementation chooses (846), a bit-field
// in a union (9202), a signed bit-field narrower than int (806), a type that is not
// unsigned (9420) or not written with an explicit sign (9149, 9212), an enumeration
// bit-field narrower than its enumeration (678), a signed single-bit bit-field (9088,
// 9288); data members of plain int (935) and the classes members are declared with.
#include "ast/DeclarationServices.h"
#include "ast/LintASTAnalyzer.h"
#include "checks/program/UsageRecording.h"
#include "diag/catalogue/Catalogue.h"

#include "clang/AST/ASTContext.h"
#include "clang/AST/DeclCXX.h"
#include "clang/Basic/TargetInfo.h"

#include <algorithm>

namespace tarvex {

namespace {

/// A bit-field whose width is known: not dependent on a template parameter.
bool hasKnownWidth(const clang::FieldDecl *field) {
  // The bit-field test comes first because an ordinary member has no width expression to look at.
  if (field->isInvalidDecl() || !field->isBitField())
    return false;
  const clang::Expr *width = field->getBitWidth();
  // A width such as `N` in a template has no value until instantiation. Callers that ask for the
  // numeric width come through here first, since evaluating a dependent expression is not
  // possible.
  return width && !width->isTypeDependent() && !width->isValueDependent() &&
         width->getType()->isIntegerType();
}

/// A bit-field whose type is not dependent.
bool isTypedBitfield(const clang::FieldDecl *field) {
  // Only the type matters here: the width may still be dependent, so callers must not evaluate it
  // on the strength of this test.
  return !field->isInvalidDecl() && field->isBitField() && !field->getType().isNull() &&
         !field->getType()->isDependentType();
}

} // namespace

// Silent from C++14 on, where a plain `int` bit-field is signed by rule and nothing is left to the
// implementation. Unnamed fields are skipped too, as no value can be read from them.
void CheckBitfieldSignedness(LintASTAnalyzer &analyzer, const clang::FieldDecl *field) {
  clang::QualType type = field->getType();
  if (field->isInvalidDecl() || type.isNull() || type->isDependentType() ||
      analyzer.astContext->getLangOpts().CPlusPlus14 || !field->isBitField() ||
      !field->getIdentifier())
    return;
  clang::QualType canonical = type.getCanonicalType();
  // The signedness of these types is not in question for a plain spelling: `signed char` and
  // `unsigned char` are types distinct from `char`. Plain `char` is not in the list and goes on to
  // the tests below.
  if (canonical->isBooleanType() || canonical->isEnumeralType() ||
      canonical->isSpecificBuiltinType(clang::BuiltinType::SChar) ||
      canonical->isSpecificBuiltinType(clang::BuiltinType::UChar))
    return;
  if (!type->isIntegralOrUnscopedEnumerationType() && !type->isUnsignedIntegerType())
    return;
  // Asked of the declaration, not the type: `int` and `signed int` share one canonical type, so
  // only the written specifiers tell them apart.
  if (hasExplicitSignSpecifier(field))
    return;
  analyzer.diagAtLocation(field->getLocation(), diag::bitfield_signedness_implementation_defined)
      << field << type;
}

void CheckBitfieldInUnion(LintASTAnalyzer &analyzer, const clang::FieldDecl *field) {
  if (field->isInvalidDecl() || !field->isBitField())
    return;
  // Only the record that directly holds the field counts; a bit-field of a struct nested in a
  // union is not reported.
  const auto *owner = llvm::dyn_cast<clang::RecordDecl>(field->getDeclContext());
  if (!owner || !owner->isUnion())
    return;
  // A union instantiated from a template is skipped, so one written field does not yield a report
  // for each set of template arguments.
  if (const auto *cxx = llvm::dyn_cast<clang::CXXRecordDecl>(owner))
    if (cxx->getTemplateInstantiationPattern())
      return;
  analyzer.diagAtLocation(field->getLocation(), diag::bitfield_in_union) << field << owner;
}

void CheckSmallSignedBitfield(LintASTAnalyzer &analyzer, const clang::FieldDecl *field) {
  if (field->isInvalidDecl() || !field->isBitField())
    return;
  clang::QualType type = field->getType();
  // Clang also answers yes for an unscoped enumeration whose underlying type is signed, so such
  // fields go on to the width test.
  if (type.isNull() || type->isDependentType() || !type->isSignedIntegerType())
    return;
  const clang::Expr *width = field->getBitWidth();
  if (!width || width->isTypeDependent() || width->isValueDependent() ||
      !width->getType()->isIntegerType())
    return;
  // The limit is the target's `int`, not the field's own type. With a 32-bit `int`, `int a : 31`
  // and `short b : 16` are reported, while `int a : 32` and `long long c : 40` are not.
  if (field->getBitWidthValue(*analyzer.astContext) <
      analyzer.astContext->getTargetInfo().getIntWidth())
    analyzer.diagAtLocation(field->getLocation(), diag::small_signed_bitfield);
}

void CheckBitfieldNotUnsigned(LintASTAnalyzer &analyzer, const clang::FieldDecl *field) {
  if (!isTypedBitfield(field))
    return;
  // An instantiated field whose pattern's type was known was judged at the pattern.
  if (!analyzer.instantiationStack.empty())
    if (const auto *pattern = llvm::dyn_cast_or_null<clang::FieldDecl>(instantiatedFrom(*analyzer.astContext, field));
        pattern && !pattern->getType()->isDependentType())
      return;
  clang::QualType type = field->getType().getCanonicalType();
  bool passes = false;
  if (const auto *enumType = type->getAs<clang::EnumType>()) {
    const clang::EnumDecl *e = enumType->getDecl();
    // An enumeration is judged by its underlying type only where the source writes one (`enum E :
    // unsigned`). Otherwise the type is left null, which fails the test below and leads to a
    // report.
    if (e->getIntegerTypeSourceInfo())
      type = e->getIntegerType().getCanonicalType();
    else
      type = clang::QualType();
  }
  // `unsigned char` needs its own test because clang counts it among the character types, which
  // the second half excludes along with `char16_t` and its like. `bool` passes as an unsigned
  // integer type.
  if (!type.isNull())
    passes = type->isSpecificBuiltinType(clang::BuiltinType::UChar) ||
             (type->isUnsignedIntegerType() && !type->isAnyCharacterType());
  if (!passes)
    analyzer.diagAtLocation(field->getLocation(), diag::bitfield_not_unsigned)
        << static_cast<const clang::NamedDecl *>(field);
}

void CheckIncorrectMisraTypeForBitfields(LintASTAnalyzer &analyzer, const clang::FieldDecl *field) {
  if (!isTypedBitfield(field))
    return;
  clang::QualType type = field->getType().getCanonicalType();
  // Enumerations are kept out first, since clang calls an unscoped one with an unsigned underlying
  // type an unsigned integer type. Unsigned types and `bool` pass here without regard to how they
  // are spelled.
  if (!type->isEnumeralType() && (type->isUnsignedIntegerType() || type->isBooleanType()))
    return;
  if (type->isIntegerType() && hasExplicitSignSpecifier(field))
    return;
  analyzer.diagAtLocation(field->getLocation(), diag::incorrect_misra_type_for_bitfields);
}

// Stricter than the check above: `bool`, `unsigned short` and other widths are reported whatever
// their sign, and even `unsigned int` must satisfy the test for a written sign.
void CheckIncorrectMisraStrictTypeForBitfields(LintASTAnalyzer &analyzer, const clang::FieldDecl *field) {
  if (!isTypedBitfield(field))
    return;
  clang::QualType type = field->getType().getCanonicalType();
  bool intOrUnsigned = type->isSpecificBuiltinType(clang::BuiltinType::Int) ||
                       type->isSpecificBuiltinType(clang::BuiltinType::UInt);
  if (intOrUnsigned && hasExplicitSignSpecifier(field))
    return;
  analyzer.diagAtLocation(field->getLocation(), diag::incorrect_misra_strict_type_for_bitfields)
      << field->getType();
}

void CheckEnumBitfieldTooSmall(LintASTAnalyzer &analyzer, const clang::FieldDecl *field) {
  if (!field->getIdentifier() || !hasKnownWidth(field))
    return;
  const auto *enumType = field->getType().getCanonicalType()->getAs<clang::EnumType>();
  if (!enumType)
    return;
  const clang::EnumDecl *e = enumType->getDecl();
  // Bits the enumerators need: for values 0 to 4 the positive count is 3 and the negative count 0,
  // giving 3. A field of width 2 is then reported with both numbers, and one of width 3 is not.
  unsigned precision = std::max(e->getNumPositiveBits(), e->getNumNegativeBits());
  unsigned width = field->getBitWidthValue(*analyzer.astContext);
  if (width < precision)
    analyzer.diagAtLocation(field->getLocation(), diag::enum_bitfield_too_small)
        << static_cast<const clang::NamedDecl *>(field) << width << precision;
}

void CheckSignedSingleBitBitfield(LintASTAnalyzer &analyzer, const clang::FieldDecl *field) {
  // The order matters: the width is evaluated only once it is known not to be dependent.
  if (!hasKnownWidth(field) || field->getBitWidthValue(*analyzer.astContext) != 1)
    return;
  clang::QualType type = field->getType();
  // `bool` and enumerations with an unsigned underlying type count as unsigned here, so `bool flag
  // : 1` is not reported. A signed single bit holds only 0 and -1 in two's complement, never 1.
  if (type.isNull() || type->isDependentType() || type->isUnsignedIntegerOrEnumerationType())
    return;
  // Placed at the start of the declaration, which an unnamed field has as well; the presence of a
  // name chooses between the two messages.
  analyzer.diagAtLocation(field->getOuterLocStart(), field->getDeclName()
                                                         ? diag::named_signed_single_bit_bitfield
                                                         : diag::unnamed_signed_single_bit_bitfield);
}

// Records a use of the member's class unless that class is the field's own record or one that
// encloses it. The search goes outwards until a context is no record, and compares canonical
// declarations so that a forward declaration matches its definition.
void markFieldTypeUsed(LintASTAnalyzer &, const clang::FieldDecl *field) {
  if (field->getType().isNull())
    return;
  const clang::TagDecl *tag = getUnderlyingRecordDecl(field->getType());
  if (!tag)
    return;
  // A member that links a structure to others of its kind (or of an enclosing one) is no
  // use of that structure from outside.
  for (const clang::DeclContext *dc = field->getDeclContext(); dc && dc->isRecord(); dc = dc->getParent())
    if (llvm::cast<clang::TagDecl>(dc)->getCanonicalDecl() == tag->getCanonicalDecl())
      return;
  markRecordTypeUsed(tag);
}

void CheckIntInStruct(LintASTAnalyzer &analyzer, const clang::FieldDecl *field) {
  // Bit-fields are left to the checks above, which have their own rules for plain `int`.
  if (field->isInvalidDecl() || field->isBitField())
    return;
  if (const auto *owner = llvm::dyn_cast<clang::RecordDecl>(field->getDeclContext()); owner && owner->isUnion())
    return;
  clang::QualType type = field->getType();
  if (type.isNull() || type->isDependentType())
    return;
  clang::QualType canonical = type.getCanonicalType();
  if (canonical.hasQualifiers())
    canonical = canonical.getUnqualifiedType();
  // The canonical type sees through typedefs, so a member declared with an alias of `int` is
  // reported as well, the message naming the type as declared. `short`, `long` and enumerations do
  // not match.
  if (canonical->isSpecificBuiltinType(clang::BuiltinType::Int) ||
      canonical->isSpecificBuiltinType(clang::BuiltinType::UInt))
    analyzer.diagAtLocation(field->getTypeSpecStartLoc(), diag::int_in_struct)
        << static_cast<const clang::NamedDecl *>(field) << type;
}

} // namespace tarvex
