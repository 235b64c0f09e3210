// Calls and conversions the front end inserted without their being written: a converting
// constructor (1911) or a conversion function (1912) called implicitly, an enumeration
// value turned into an integral (641) or floating (2641) value where its direct parent
// uses it as a number, a string literal turned into a pointer to non-const characters
// (1776), and fields that a constructor leaves to the implicit call of a user-provided
// default constructor (1926).
#include "ast/AncestorSearch.h"
#include "ast/DeclarationServices.h"
#include "ast/ExpressionServices.h"
#include "ast/LintASTAnalyzer.h"
#include "contexts/LintContextManager.h"
#include "diag/catalogue/Catalogue.h"
#include "options/LintContext.h"
#include "strong/StrongTypeOf.h"

#include "clang/AST/Decl.h"
#include "clang/AST/DeclCXX.h"
#include "clang/AST/Expr.h"
#include "clang/AST/ExprCXX.h"

namespace tarvex {

namespace {

bool isCharacterType(clang::QualType t) {
  return t->isCharType() || t->isWideCharType() || t->isChar8Type() || t->isChar16Type() || t->isChar32Type();
}

/// The class's definition has a user-provided default constructor.
bool hasUserProvidedDefaultConstructor(const clang::CXXRecordDecl *record) {
  record = record ? record->getDefinition() : nullptr;
  if (!record)
    return false;
  for (const clang::CXXConstructorDecl *ctor : record->ctors())
    if (ctor->isDefaultConstructor() && ctor->isUserProvided())
      return true;
  return false;
}

/// Both expressions (parentheses and implicit casts removed) stand for one enumeration.
bool designateSameEnum(const clang::Expr *a, const clang::Expr *b) {
  const clang::TagDecl *ta = getTagDeclOfExpression(ignoreParenImpCasts(a));
  const clang::TagDecl *tb = getTagDeclOfExpression(ignoreParenImpCasts(b));
  return ta && tb && ta->getCanonicalDecl() == tb->getCanonicalDecl();
}

bool isPointerOrArray(const clang::Expr *e) {
  clang::QualType t = e->getType().getCanonicalType();
  return t->isPointerType() || t->isArrayType();
}

/// Whether the direct parent of the conversion uses the value as a number.
bool parentUsesAsNumber(const clang::Stmt *parent, const clang::Expr *cast) {
  if (!parent)
    return true; // an initializer, a default argument and the like
  if (const auto *sw = llvm::dyn_cast<clang::SwitchStmt>(parent))
    return !isControllingExpression(sw, cast);
  if (isControllingExpression(parent, cast) || llvm::isa<clang::ArraySubscriptExpr>(parent))
    return false;
  if (const auto *binary = llvm::dyn_cast<clang::BinaryOperator>(parent)) {
    clang::BinaryOperatorKind op = binary->getOpcode();
    if (binary->isLogicalOp())
      return false;
    if (op == clang::BO_Add || op == clang::BO_Sub || op == clang::BO_AddAssign || op == clang::BO_SubAssign)
      return !isPointerOrArray(binary->getLHS()) && !isPointerOrArray(binary->getRHS());
    if (binary->isComparisonOp() && op != clang::BO_Cmp)
      return !designateSameEnum(binary->getLHS(), binary->getRHS());
    return true;
  }
  if (llvm::isa<clang::UnaryOperator>(parent))
    return true;
  if (const auto *conditional = llvm::dyn_cast<clang::ConditionalOperator>(parent)) {
    const clang::Expr *other =
        conditional->getTrueExpr() == cast ? conditional->getFalseExpr() : conditional->getTrueExpr();
    return !designateSameEnum(cast, other);
  }
  return !llvm::isa<clang::ExplicitCastExpr>(parent);
}

/// The conversion is the operand of an explicit cast, which asked for it.
bool isRequestedByExplicitCast(const LintASTAnalyzer &analyzer, const clang::Expr *cast) {
  const std::vector<const clang::Stmt *> &path = analyzer.walkPath;
  return path.size() >= 2 && path.back() == cast && llvm::isa_and_nonnull<clang::ExplicitCastExpr>(path[path.size() - 2]);
}

} // namespace

void CheckImplicitConversionOfEnum(LintASTAnalyzer &analyzer, const clang::ImplicitCastExpr *cast) {
  // The cast's kind first: most implicit casts are of other kinds.
  clang::CastKind kind = cast->getCastKind();
  if (kind != clang::CK_IntegralCast && kind != clang::CK_IntegralToBoolean && kind != clang::CK_IntegralToFloating)
    return;
  if (currentContext().flag(Flag::ie) >= 1)
    return;
  const clang::Expr *source = cast->IgnoreImpCasts();
  clang::QualType target = cast->getType();
  if (target->isDependentType() || source->getType()->isDependentType())
    return;
  if (target.getCanonicalType()->isEnumeralType() || !source->getType().getCanonicalType()->isEnumeralType())
    return;
  if (isCaseLabelExpression(analyzer, cast))
    return;
  if (target->isBooleanType() && isEffectivelyBooleanType(source->getType()))
    return;
  const clang::EnumDecl *enumeration = source->getType()->castAs<clang::EnumType>()->getDecl();
  const clang::NamedDecl *name = enumeration ? enumeration->getTypedefNameForAnonDecl() : nullptr;
  if (enumeration && enumeration->getDeclName())
    name = enumeration;
  if (!name)
    return;
  // Every conversion counts here, enumerators and variables included: the check of
  // enumeration references sees only what no conversion stands above (C's enumerators of
  // type int, variables assigned or stepped as numbers), so no use is reported twice.
  const std::vector<const clang::Stmt *> &path = analyzer.walkPath;
  if (path.empty() || path.back() != cast)
    return;
  if (!parentUsesAsNumber(path.size() >= 2 ? path[path.size() - 2] : nullptr, cast))
    return;
  clang::SourceLocation at = cast->getSubExpr()->getBeginLoc();
  if (target->isIntegerType())
    analyzer.diag(at, cast, diag::implicit_conversion_of_enum) << name << target;
  else if (target->isFloatingType())
    analyzer.diag(at, cast, diag::implicit_conversion_of_enum_to_floating) << name << target;
}

void CheckImplicitConvCtorCalled(LintASTAnalyzer &analyzer, const clang::ImplicitCastExpr *cast) {
  if (cast->getCastKind() != clang::CK_ConstructorConversion)
    return;
  const auto *construct = llvm::dyn_cast<clang::CXXConstructExpr>(cast->getSubExpr());
  if (construct && construct->getConstructor() && !isRequestedByExplicitCast(analyzer, cast))
    analyzer.diag(construct->getBeginLoc(), cast, diag::implicit_conv_ctor_called) << construct->getConstructor();
}

void CheckImplicitConvOperCalled(LintASTAnalyzer &analyzer, const clang::ImplicitCastExpr *cast) {
  if (cast->getCastKind() != clang::CK_UserDefinedConversion)
    return;
  const auto *call = llvm::dyn_cast<clang::CXXMemberCallExpr>(cast->getSubExpr());
  const clang::CXXMethodDecl *conversion = call ? call->getMethodDecl() : nullptr;
  if (conversion && !isRequestedByExplicitCast(analyzer, cast))
    analyzer.diag(call->getBeginLoc(), cast, diag::implicit_conv_oper_called)
        << conversion->getParent() << conversion->getReturnType();
}

void CheckConvertingStringLiteralNoteSafe(LintASTAnalyzer &analyzer, const clang::ImplicitCastExpr *cast) {
  if (cast->getCastKind() != clang::CK_BitCast && cast->getCastKind() != clang::CK_NoOp)
    return;
  const auto *pointer = cast->getType().getCanonicalType()->getAs<clang::PointerType>();
  if (!pointer || !isCharacterType(pointer->getPointeeType()) || pointer->getPointeeType().isConstQualified())
    return;
  if (const auto *written = cast->getType()->getAs<clang::PointerType>())
    if (written->getPointeeType().isConstQualified())
      return;
  if (llvm::isa<clang::StringLiteral>(ignoreParenImpCasts(cast->getSubExpr())))
    analyzer.diag(cast->getSubExpr()->getBeginLoc(), cast, diag::converting_string_literal_note_safe)
        << cast->getType();
}

void CheckImplicitCtorCall(LintASTAnalyzer &analyzer, const clang::CXXConstructorDecl *ctor) {
  if (!ctor->isThisDeclarationADefinition() || ctor->getCanonicalDecl()->isDeleted() ||
      ctor->isTemplateInstantiation())
    return;
  for (const clang::CXXCtorInitializer *init : ctor->inits()) {
    if (init->isWritten() || !init->isMemberInitializer())
      continue;
    const clang::FieldDecl *field = init->getMember();
    if (!field || field->hasInClassInitializer())
      continue;
    if (hasUserProvidedDefaultConstructor(field->getType()->getAsCXXRecordDecl()))
      analyzer.diag(ctor->getLocation(), ctor, diag::implicit_ctor_call) << field;
  }
}

} // namespace tarvex
