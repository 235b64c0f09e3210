// Generic selections: no association with a type (9208), association types that can never be
// selected (2416), a default selected only because a pointer is not converted (9214), and a
// controlling expression whose essential type differs from its standard type (9216). A
// selection over a type operand has no controlling expression: only the first two judge it.
#include "ast/LintASTAnalyzer.h"
#include "diag/catalogue/Catalogue.h"
#include "misra/EssentialTypes.h"

#include "clang/AST/ASTContext.h"
#include "clang/AST/Decl.h"
#include "clang/AST/Expr.h"
#include "clang/AST/TypeLoc.h"

namespace tarvex {

namespace {

bool isNonDefault(const clang::GenericSelectionExpr::ConstAssociation &association) {
  return association.getTypeSourceInfo() != nullptr;
}

/// The controlling expression; none for a selection over a type.
const clang::Expr *controllingExpression(const clang::GenericSelectionExpr *selection) {
  return selection->isExprPredicate() ? selection->getControllingExpr() : nullptr;
}

} // namespace

void CheckGenericSelectionDefault(LintASTAnalyzer &analyzer,
                                  const clang::GenericSelectionExpr *selection) {
  if (!analyzer.instantiationStack.empty())
    return;
  for (const auto &association : selection->associations())
    if (isNonDefault(association))
      return;
  analyzer.diag(selection->getGenericLoc(), selection, diag::generic_selection_no_default);
}

void CheckGenericSelectionInappropriateType(LintASTAnalyzer &analyzer,
                                            const clang::GenericSelectionExpr *selection) {
  if (!analyzer.instantiationStack.empty())
    return;
  for (const auto &association : selection->associations()) {
    const clang::TypeSourceInfo *written = association.getTypeSourceInfo();
    if (!written)
      continue;
    clang::QualType type = written->getType();
    bool never = type.hasQualifiers() ||
                 (type.getCanonicalType()->isAtomicType() && type->isObjectType()) ||
                 type->isArrayType() || type.getCanonicalType()->isFunctionType();
    if (!never && (type->isStructureType() || type->isUnionType())) {
      const clang::TagDecl *tag = type->getAsTagDecl();
      never = tag && tag->isCompleteDefinition() && !tag->isFreeStanding();
    }
    if (never)
      analyzer.diagAtLocation(written->getTypeLoc().getBeginLoc(),
                              diag::generic_selection_inappropriate_type)
          << type;
  }
}

void CheckGenericSelectionPointerConversion(LintASTAnalyzer &analyzer,
                                            const clang::GenericSelectionExpr *selection) {
  const clang::Expr *control = controllingExpression(selection);
  if (!analyzer.instantiationStack.empty() || !control || control->isTypeDependent() ||
      control->isValueDependent())
    return;
  clang::ASTContext &context = *analyzer.astContext;
  clang::QualType controlType = control->getType();
  bool nullConstant = control->isNullPointerConstant(
                          context, clang::Expr::NPC_ValueDependentIsNotNull) !=
                      clang::Expr::NPCK_NotNull;
  if (!controlType->isPointerType() && !nullConstant)
    return;
  const auto *cast = llvm::dyn_cast<clang::ExplicitCastExpr>(control->IgnoreParens());
  if (cast && !cast->getTypeAsWritten()->isPointerType())
    return;
  for (const auto &association : selection->associations())
    if (isNonDefault(association) && association.isSelected())
      return;
  for (const auto &association : selection->associations()) {
    const clang::TypeSourceInfo *written = association.getTypeSourceInfo();
    if (!written)
      continue;
    clang::QualType type = written->getType();
    bool issue = false;
    if (nullConstant && (type->isNullPtrType() || type->isPointerType())) {
      issue = true;
    } else if (controlType->isPointerType() && type->isPointerType()) {
      bool voidPointer = controlType->isVoidPointerType() && !context.getLangOpts().CPlusPlus;
      if (!voidPointer)
        voidPointer = type->isVoidPointerType() && !cast;
      issue = voidPointer || context.hasSameUnqualifiedType(controlType->getPointeeType(),
                                                            type->getPointeeType());
    }
    if (issue)
      analyzer.diag(selection->getGenericLoc(), selection,
                    diag::generic_selection_implicit_pointer_type_conversion)
          << controlType << type << written->getTypeLoc().getSourceRange()
          << control->getSourceRange();
  }
}

void CheckGenericSelectionEssentialType(LintASTAnalyzer &analyzer,
                                        const clang::GenericSelectionExpr *selection) {
  const clang::Expr *control = controllingExpression(selection);
  clang::ASTContext &context = *analyzer.astContext;
  if (context.getLangOpts().CPlusPlus || !control || control->isTypeDependent() ||
      control->isValueDependent())
    return;
  clang::QualType type = control->getType();
  EssentialType essential = essentialType(control, context);
  using Cat = EssentialTypeCategory;
  if ((essential.is(Cat::Signed) || essential.is(Cat::Unsigned)) &&
      control->isIntegerConstantExpr(context))
    return;
  bool mismatch = false;
  switch (essential.category) {
  case Cat::Boolean: mismatch = !type->isBooleanType(); break;
  case Cat::Character: mismatch = !type->isAnyCharacterType(); break;
  case Cat::Signed: mismatch = !type->isSignedIntegerType(); break;
  case Cat::Unsigned: mismatch = !type->isUnsignedIntegerType(); break;
  case Cat::Enum: mismatch = !type->isEnumeralType(); break;
  case Cat::Floating: mismatch = !type->isRealFloatingType(); break;
  case Cat::ComplexFloating: mismatch = !type->isComplexType(); break;
  default: break;
  }
  if (essential.widthKnown && (essential.is(Cat::Signed) || essential.is(Cat::Unsigned) ||
                               essential.is(Cat::Floating) || essential.is(Cat::ComplexFloating)))
    // A complex type's essential width is that of one component.
    mismatch = mismatch || essential.width != context.getTypeSize(type) /
                                                  (essential.is(Cat::ComplexFloating) ? 2 : 1);
  for (const auto &association : selection->associations()) {
    const clang::TypeSourceInfo *written = association.getTypeSourceInfo();
    if (!written)
      continue;
    clang::QualType candidate = written->getType();
    if ((type->isEnumeralType() && candidate->isIntegerType() && !candidate->isEnumeralType()) ||
        (candidate->isEnumeralType() && type->isIntegerType() && !type->isEnumeralType())) {
      mismatch = true;
      break;
    }
  }
  if (mismatch)
    analyzer.diag(selection->getGenericLoc(), selection,
                  diag::generic_selection_inconsistent_essential_type)
        << essentialTypeName(essential) << type;
}

} // namespace tarvex
