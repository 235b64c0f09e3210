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

/// Width and alignment in bits of a field's type; an incomplete array has no size and
/// the alignment of its element.
clang::TypeInfo fieldTypeInfo(const clang::FieldDecl *field, clang::ASTContext &context) {
  clang::QualType type = field->getType();
  if (const clang::ArrayType *array = context.getAsIncompleteArrayType(type))
    return clang::TypeInfo(0, context.getTypeAlign(array->getElementType()), clang::AlignRequirementKind::None);
  return context.getTypeInfo(type);
}

} // namespace

void CheckPaddingNeeded(LintASTAnalyzer &analyzer, const clang::RecordDecl *record) {
  if (record->field_empty() || !hasNominalLayout(record))
    return;
  clang::ASTContext &context = *analyzer.astContext;
  uint64_t unit = charUnitBits();
  uint64_t offset = 0, maxAlign = 0;
  for (const clang::FieldDecl *field : record->fields()) {
    clang::TypeInfo info = fieldTypeInfo(field, context);
    uint64_t size = info.Width / unit, align = info.Align;
    if (align >= unit) {
      uint64_t a = align / unit;
      if (offset % a != 0) {
        uint64_t pad = a - offset % a;
        analyzer.diag(field->getLocation(), field, diag::padding_needed)
            << static_cast<unsigned long long>(pad) << "member" << static_cast<unsigned long long>(a);
        offset += pad;
      }
    }
    maxAlign = std::max(maxAlign, align / unit);
    offset += size;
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
  uint64_t alignment = context.getTypeAlign(context.getRecordType(record)) / unit;
  uint64_t size = 0;
  for (const clang::FieldDecl *field : record->fields())
    size += fieldTypeInfo(field, context).Width / unit;
  if (alignment == 0 || size % alignment == 0)
    return;
  analyzer.diag(record->getLocation(), record, diag::struct_size_not_multiple_of_alignment)
      << static_cast<unsigned long long>(size) << static_cast<unsigned long long>(alignment);
}

} // namespace tarvex
