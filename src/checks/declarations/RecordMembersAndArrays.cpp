// Members of structures and unions and the dimensions of arrays: data after an incomplete
// array (157), union declarations (9018), flexible array members (9038), the struct hack
// of a last member of 0 or 1 element (9040), variables of a structure without members
// (86), arrays of dimension 0 (85) and variable length arrays (9035).
#include "ast/LintASTAnalyzer.h"
#include "diag/catalogue/Catalogue.h"

#include "clang/AST/ASTContext.h"
#include "clang/AST/Decl.h"
#include "clang/AST/TypeLoc.h"
#include "clang/AST/Expr.h"

#include <utility>

namespace tarvex {

// Each check takes a record, a variable or a written type, returns early when the construct is not
// its own, and otherwise reports through the analyzer. The checks neither call nor depend on one
// another, so their order is free. Only the last one keeps state between calls, a per-thread
// record of what it reported last.
void CheckMemberAfterIncompleteArray(LintASTAnalyzer &analyzer, const clang::RecordDecl *record) {
  if (!record->isStruct())
    return;
  bool seen = false;
  for (const clang::FieldDecl *field : record->fields()) {
    clang::QualType type = field->getType();
    if (type->isDependentType())
      continue;
    bool incompleteArray = type.getCanonicalType()->isIncompleteArrayType();
    // The flag stays set once an incomplete array is met, so each later complete member is
    // reported, not just the next one. For `int a[]; int b; int c[]; int d;` that gives b and d;
    // c, itself incomplete, is passed over.
    if (seen && !incompleteArray)
      analyzer.diag(field->getLocation(), field, diag::member_after_incomplete_array);
    seen = seen || incompleteArray;
  }
}

void CheckUnionDeclared(LintASTAnalyzer &analyzer, const clang::RecordDecl *record) {
  if (record->isUnion())
    analyzer.diag(record->getLocation(), record, diag::union_declared)
        << static_cast<const clang::NamedDecl *>(record);
}

void CheckFlexArrayMem(LintASTAnalyzer &analyzer, const clang::RecordDecl *record) {
  if (!record->hasFlexibleArrayMember() || record->decls_empty())
    return;
  const clang::Decl *last = nullptr;
  // The end of the last declaration of any kind, field or not, gives the place of the message. The
  // emptiness test above keeps the pointer from being null.
  for (const clang::Decl *d : record->decls())
    last = d;
  analyzer.diag(last->getEndLoc(), record, diag::flex_array_mem);
}

void CheckStructHackMem(LintASTAnalyzer &analyzer, const clang::RecordDecl *record) {
  if (analyzer.astContext->getLangOpts().CPlusPlus || !(record->isStruct() || record->isUnion()) ||
      record->field_empty())
    return;
  auto examine = [&](const clang::FieldDecl *field, int select) {
    const auto *array = llvm::dyn_cast<clang::ConstantArrayType>(field->getType().getCanonicalType());
    // A dimension of 0 has no active bits and 1 has one, while 2 already needs two, so just 0 and
    // 1 pass.
    if (!array || array->getSize().getActiveBits() > 1)
      return;
    analyzer.diag(field->getEndLoc(), field, diag::struct_hack_mem)
        << select << static_cast<const clang::NamedDecl *>(field) << int(array->getSize().getZExtValue());
  };
  // Union members all start at the same offset, so each is examined; in a structure only the last
  // can run on past the end.
  if (record->isUnion()) {
    for (const clang::FieldDecl *field : record->fields())
      examine(field, 0);
    return;
  }
  const clang::FieldDecl *last = nullptr;
  for (const clang::FieldDecl *field : record->fields())
    last = field;
  examine(last, 1);
}

void CheckEmptyStructure(LintASTAnalyzer &analyzer, const clang::VarDecl *variable) {
  if (analyzer.astContext->getLangOpts().CPlusPlus)
    return;
  // This sees through typedefs but yields null for a union, a pointer or an array of structures.
  const clang::RecordType *structure = variable->getType()->getAsStructureType();
  const clang::RecordDecl *definition = structure ? structure->getDecl()->getDefinition() : nullptr;
  if (definition && definition->field_empty())
    analyzer.diag(variable->getLocation(), variable, diag::empty_structure)
        << static_cast<const clang::NamedDecl *>(definition);
}

void CheckZeroDimensionArray(LintASTAnalyzer &analyzer, const clang::VarDecl *variable) {
  // Only the outermost dimension counts: `int a[0][3]` matches, `int a[3][0]` does not.
  const auto *array = llvm::dyn_cast<clang::ConstantArrayType>(variable->getType().getTypePtr());
  if (array && array->getSize().isZero())
    analyzer.diag(variable->getLocation(), variable, diag::zero_dimension_array)
        << static_cast<const clang::NamedDecl *>(variable);
}

void CheckVarLenArray(LintASTAnalyzer &analyzer, const clang::TypeLoc *tl) {
  clang::QualType type = tl->getType();
  if (type.isNull() || !type.getCanonicalType()->isVariableArrayType())
    return;
  clang::SourceLocation at = tl->getBeginLoc();
  // The size expression is the more exact place; a typedef name or `[*]` offers none, so the start
  // of the type stands.
  if (auto array = tl->getAs<clang::ArrayTypeLoc>())
    if (!type.hasLocalQualifiers() && array.getSizeExpr())
      at = array.getSizeExpr()->getBeginLoc();
  // The walk can meet one written type twice (a variable's type and its size); one
  // message per place and type.
  static thread_local std::pair<clang::SourceLocation, const void *> lastReported;
  std::pair<clang::SourceLocation, const void *> here{at, type.getCanonicalType().getAsOpaquePtr()};
  // Only the latest report is remembered, so this drops immediate repeats.
  if (here == lastReported)
    return;
  lastReported = here;
  analyzer.diagAtLocation(at, diag::var_len_array) << type;
}

} // namespace tarvex
