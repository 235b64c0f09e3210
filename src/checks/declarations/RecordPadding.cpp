// The nominal layout of a structure or class, in units of char (-sb times -sc bits): each
// member placed after the previous one at a multiple of its type's alignment, a bit-field
// counting as a whole member of its declared type, the structure ending on a multiple of
// its largest member alignment. Padding between members and at the end (958), and a
// nominal size that is not a whole multiple of the structure's alignment (959).
#include "ast/LintASTAnalyzer.h"
#include "contexts/LintContextManager.h"
#include "diag/catalogue/Catalogue.h"
#include "options/LintContext.h"

#include "clang/AST/ASTContext.h"
#include "clang/AST/Decl.h"

#include <algorithm>

namespace tarvex {

namespace {

/// A complete, non-dependent structure or class whose fields all have a known layout.
bool hasNominalLayout(const clang::RecordDecl *record) {
  if (record->isDependentContext() || !record->isCompleteDefinition() || record->isInvalidDecl() ||
      !(record->isStruct() || record->isClass()))
    return false;
  for (const clang::FieldDecl *field : record->fields())
    if (field->isInvalidDecl() || field->getType()->isDependentType() ||
        (field->getType()->isIncompleteType() && !field->getType()->isIncompleteArrayType()))
      return false;
  return true;
}

uint64_t charUnitBits() {
  const SizeOptions &sizes = currentContext().sizes;
  return uint64_t(std::max(1, sizes.sb)) * uint64_t(std::max(1, sizes.sc));
}

/// Size and alignment of a type in units of char. The front end's char is 8 bits whatever
/// -sb says, so a type of no more bits than that is one unit, an array counts its
/// elements, and under a wider unit a member structure is laid out nominally itself;
/// every other type holds the bits its size options gave it.
struct NominalLayout {
  uint64_t size = 0, align = 0;
};

NominalLayout nominalLayout(clang::QualType type, clang::ASTContext &context, uint64_t unit, unsigned depth = 0);

NominalLayout nominalRecordLayout(const clang::RecordDecl *record, clang::ASTContext &context, uint64_t unit,
                                  unsigned depth) {
  NominalLayout layout;
  for (const clang::FieldDecl *field : record->fields()) {
    NominalLayout member = nominalLayout(field->getType(), context, unit, depth + 1);
    if (member.align > 0 && layout.size % member.align != 0 && !record->isUnion())
      layout.size += member.align - layout.size % member.align;
    layout.size = record->isUnion() ? std::max(layout.size, member.size) : layout.size + member.size;
    layout.align = std::max(layout.align, member.align);
  }
  if (layout.align > 0 && layout.size % layout.align != 0)
    layout.size += layout.align - layout.size % layout.align;
  return layout;
}

NominalLayout nominalLayout(clang::QualType type, clang::ASTContext &context, uint64_t unit, unsigned depth) {
  clang::QualType canonical = type.getCanonicalType();
  if (const clang::ArrayType *array = context.getAsArrayType(canonical)) {
    NominalLayout element = nominalLayout(array->getElementType(), context, unit, depth);
    if (const auto *constant = llvm::dyn_cast<clang::ConstantArrayType>(array))
      element.size *= constant->getSize().getZExtValue();
    else
      element.size = 0;
    return element;
  }
  // A member structure holds the bytes the front end gave it, unless its chars are not
  // the unit's.
  if (const auto *recordType = canonical->getAs<clang::RecordType>(); recordType && unit != context.getCharWidth()) {
    const clang::RecordDecl *record = recordType->getDecl()->getDefinition();
    if (record && depth < 32 && !record->isInvalidDecl())
      return nominalRecordLayout(record, context, unit, depth);
  }
  if (canonical->isIncompleteType())
    return {};
  clang::TypeInfo info = context.getTypeInfo(canonical);
  return {std::max<uint64_t>(1, info.Width / unit), std::max<uint64_t>(1, info.Align / unit)};
}

} // namespace

void CheckPaddingNeeded(LintASTAnalyzer &analyzer, const clang::RecordDecl *record) {
  if (record->field_empty() || !hasNominalLayout(record))
    return;
  clang::ASTContext &context = *analyzer.astContext;
  uint64_t unit = charUnitBits();
  uint64_t offset = 0, maxAlign = 0;
  for (const clang::FieldDecl *field : record->fields()) {
    NominalLayout member = nominalLayout(field->getType(), context, unit);
    uint64_t a = member.align;
    if (a > 0 && offset % a != 0) {
      uint64_t pad = a - offset % a;
      analyzer.diag(field->getLocation(), field, diag::padding_needed)
          << static_cast<unsigned long long>(pad) << "member" << static_cast<unsigned long long>(a);
      offset += pad;
    }
    maxAlign = std::max(maxAlign, a);
    offset += member.size;
  }
  if (maxAlign == 0 || offset % maxAlign == 0)
    return;
  analyzer.diag(record->getBraceRange().getEnd(), record, diag::padding_needed)
      << static_cast<unsigned long long>(maxAlign - offset % maxAlign) << "end of structure"
      << static_cast<unsigned long long>(maxAlign);
}

void CheckStructSizeNotMultipleOfAlignment(LintASTAnalyzer &analyzer, const clang::RecordDecl *record) {
  if (!hasNominalLayout(record))
    return;
  clang::ASTContext &context = *analyzer.astContext;
  uint64_t unit = charUnitBits();
  // The record's own alignment (an attribute may raise it) or its members' largest.
  uint64_t alignment = context.getTypeAlign(context.getRecordType(record)) / unit, size = 0;
  for (const clang::FieldDecl *field : record->fields()) {
    NominalLayout member = nominalLayout(field->getType(), context, unit);
    size += member.size;
    alignment = std::max(alignment, member.align);
  }
  if (alignment == 0 || size % alignment == 0)
    return;
  analyzer.diag(record->getLocation(), record, diag::struct_size_not_multiple_of_alignment)
      << static_cast<unsigned long long>(size) << static_cast<unsigned long long>(alignment);
}

} // namespace tarvex
