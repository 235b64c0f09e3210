// Padding in the nominal layout of a structure or class: each member placed after the
// previous one, aligned to its type's alignment, the structure ending on a multiple of its
// largest member alignment (958).
#include "ast/LintASTAnalyzer.h"
#include "diag/catalogue/Catalogue.h"

#include "clang/AST/ASTContext.h"
#include "clang/AST/Decl.h"

#include <algorithm>

namespace tarvex {

void CheckPaddingNeeded(LintASTAnalyzer &analyzer, const clang::RecordDecl *record) {
  if (record->isDependentContext() || !record->isCompleteDefinition() ||
      record->isInvalidDecl() || !(record->isStruct() || record->isClass()) ||
      record->field_empty())
    return;
  clang::ASTContext &context = *analyzer.astContext;
  // Bit-fields share storage units, which a member-by-member layout of whole types does
  // not describe; such records are left alone.
  for (const clang::FieldDecl *field : record->fields())
    if (field->isBitField() || field->isInvalidDecl() || field->getType()->isDependentType() ||
        (field->getType()->isIncompleteType() && !field->getType()->isIncompleteArrayType()))
      return;
  uint64_t unit = context.getCharWidth();
  uint64_t offset = 0, maxAlign = 0;
  for (const clang::FieldDecl *field : record->fields()) {
    clang::QualType type = field->getType();
    uint64_t size = 0, align = 0;
    if (const clang::ArrayType *array = context.getAsIncompleteArrayType(type)) {
      align = context.getTypeAlign(array->getElementType());
    } else {
      clang::TypeInfo info = context.getTypeInfo(type);
      size = info.Width / unit;
      align = info.Align;
    }
    if (align >= unit) {
      uint64_t a = align / unit;
      if (offset % a != 0) {
        uint64_t pad = a - offset % a;
        analyzer.diag(field->getLocation(), field, diag::padding_needed)
            << static_cast<unsigned long long>(pad) << "member"
            << static_cast<unsigned long long>(a);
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

} // namespace tarvex
