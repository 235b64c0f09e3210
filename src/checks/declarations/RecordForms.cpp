// Constants assigned to bit-fields too narrow for them (542), anonymous structures and
// unions where the language or the flags fas and fan do not allow them (657, 658), and
// tagless structures that declare nothing (814).
#include "ast/LintASTAnalyzer.h"
#include "ast/ExpressionServices.h"
#include "contexts/LintContextManager.h"
#include "diag/catalogue/Catalogue.h"
#include "options/LintContext.h"

#include "clang/AST/ASTContext.h"
#include "clang/AST/Decl.h"
#include "clang/AST/Expr.h"

namespace tarvex {

namespace {

/// A flag above 0 allows, below 0 forbids, at 0 the language decides.
bool allowedBy(Flag::Index flag, bool languageDefault) {
  int32_t value = currentContext().flag(flag);
  return value > 0 || (value == 0 && languageDefault);
}

} // namespace

void CheckExcessiveSizeForBitField(LintASTAnalyzer &analyzer, const clang::BinaryOperator *e) {
  if (e->getOpcode() != clang::BO_Assign || e->getLHS()->getObjectKind() != clang::OK_BitField)
    return;
  const clang::FieldDecl *field = e->getLHS()->getSourceBitField();
  const clang::Expr *rhs = e->getRHS();
  if (!field || !field->isBitField() || rhs->isTypeDependent() || rhs->isValueDependent() ||
      field->getBitWidth()->isTypeDependent() || field->getBitWidth()->isValueDependent())
    return;
  // A Boolean bit-field holds whatever the conversion to bool gives.
  if (field->getType()->isBooleanType())
    return;
  // The constant as written, before its conversion to the field's type.
  const clang::Expr *value = ignoreParenImpCasts(rhs);
  std::optional<llvm::APSInt> v = value->getIntegerConstantExpr(*analyzer.astContext);
  if (!v)
    return;
  unsigned width = field->getBitWidthValue(*analyzer.astContext);
  // A negative value needs its significant bits; a non-negative one its active bits,
  // and a sign bit besides when the field is signed.
  unsigned need = v->isSigned() && v->isNegative()
                      ? v->getSignificantBits()
                      : v->getActiveBits() + (field->getType()->isSignedIntegerOrEnumerationType() ? 1 : 0);
  if (width < need)
    analyzer.diagAtLocation(e->getBeginLoc(), diag::excessive_size_for_bit_field);
}

void CheckAnonymousStruct(LintASTAnalyzer &analyzer, const clang::RecordDecl *r) {
  if (r->isStruct() && r->isAnonymousStructOrUnion() &&
      !allowedBy(Flag::as, analyzer.astContext->getLangOpts().C11))
    analyzer.diag(r->getLocation(), r, diag::anonymous_struct);
}

void CheckAnonymousUnion(LintASTAnalyzer &analyzer, const clang::RecordDecl *r) {
  const clang::LangOptions &lang = analyzer.astContext->getLangOpts();
  if (r->isUnion() && r->isAnonymousStructOrUnion() && !allowedBy(Flag::an, lang.C11 || lang.CPlusPlus))
    analyzer.diag(r->getLocation(), r, diag::anonymous_union);
}

void CheckTaglessStructNoDeclarator(LintASTAnalyzer &analyzer, const clang::RecordDecl *r) {
  if (!r->isCompleteDefinition() || !(r->isStruct() || r->isClass()) || !r->getDeclName().isEmpty() ||
      r->getTypedefNameForAnonDecl() || !r->isFreeStanding() || r->isCompleteDefinitionRequired())
    return;
  const clang::DeclContext *context = r->getDeclContext();
  if (!context || (!context->isFunctionOrMethod() && !context->isTranslationUnit() && !context->isNamespace()))
    return;
  analyzer.diag(r->getBeginLoc(), r, diag::tagless_struct_no_declarator);
}

void CheckUselessStructureDeclaration(LintASTAnalyzer &analyzer, const clang::RecordDecl *record) {
  if (!analyzer.astContext->getLangOpts().CPlusPlus ||
      allowedBy(Flag::as, analyzer.astContext->getLangOpts().C11))
    return;
  for (const clang::FieldDecl *field : record->fields()) {
    if (!field->isAnonymousStructOrUnion())
      continue;
    const clang::RecordDecl *member = field->getType()->getAsRecordDecl();
    if (member && !member->isUnion())
      analyzer.diag(field->getLocation(), field, diag::useless_structure_declaration);
  }
}


} // namespace tarvex
