// Complete definitions of C structures and unions that the unit never needs (9045): every
// definition is recorded as unneeded until something that needs the complete type is met
// (an object, an array element or a member of the type, the type by value, an access to a
// member, a dereference, pointer arithmetic, sizeof, _Alignof, offsetof). A use met
// before the definition counts too. At the module wrap-up the definitions still unneeded
// are reported in source order. C++ classes are never recorded. Members accessed through
// an object or `this` named directly are marked referenced, with the member of the
// template they were instantiated from.
#include "ast/DeclUsageInfo.h"
#include "ast/DeclarationServices.h"
#include "ast/LintASTAnalyzer.h"
#include "diag/catalogue/Catalogue.h"

#include "clang/AST/ASTContext.h"
#include "clang/AST/Decl.h"
#include "clang/AST/Expr.h"
#include "clang/AST/DeclCXX.h"
#include "clang/AST/ExprCXX.h"
#include "clang/Basic/SourceManager.h"

#include <algorithm>

namespace tarvex {

namespace {

bool isC(const LintASTAnalyzer &analyzer) { return !analyzer.astContext->getLangOpts().CPlusPlus; }

/// Marks the record that `type`, its array elements looked through, is as needed.
void markNeeded(LintASTAnalyzer &analyzer, clang::QualType type) {
  if (type.isNull())
    return;
  const clang::Type *t = type.getCanonicalType().getTypePtr();
  while (const auto *array = llvm::dyn_cast<clang::ArrayType>(t))
    t = array->getElementType().getCanonicalType().getTypePtr();
  if (const auto *record = llvm::dyn_cast<clang::RecordType>(t))
    analyzer.structCandidates[record->getDecl()->getCanonicalDecl()] = false;
}

/// Marks the record a pointer type points to as needed.
void markPointeeNeeded(LintASTAnalyzer &analyzer, clang::QualType type) {
  if (!type.isNull())
    if (const auto *pointer = type.getCanonicalType()->getAs<clang::PointerType>())
      markNeeded(analyzer, pointer->getPointeeType());
}

} // namespace

void CheckStructUnnecessarilyDefined(LintASTAnalyzer &analyzer, const clang::RecordDecl *r) {
  if (!r->isCompleteDefinition() || llvm::isa<clang::CXXRecordDecl>(r) || r->isInvalidDecl())
    return;
  analyzer.structCandidates.try_emplace(r->getCanonicalDecl(), true);
}

void RecordVariableDeclarationUsage(LintASTAnalyzer &analyzer, const clang::VarDecl *v) {
  if (isC(analyzer))
    markNeeded(analyzer, v->getType());
}

void RecordFieldTypeUsage(LintASTAnalyzer &analyzer, const clang::FieldDecl *f) {
  if (isC(analyzer))
    markNeeded(analyzer, f->getType());
}

void RecordReturnTypeUsage(LintASTAnalyzer &analyzer, const clang::FunctionDecl *f) {
  if (isC(analyzer) && f->isThisDeclarationADefinition())
    markNeeded(analyzer, f->getReturnType());
}

void RecordCompleteTypeUsage(LintASTAnalyzer &analyzer, const clang::Expr *e) {
  if (isC(analyzer))
    markNeeded(analyzer, e->getType());
}

void RecordUnaryOperandUsage(LintASTAnalyzer &analyzer, const clang::UnaryOperator *op) {
  if (!isC(analyzer) || op->isTypeDependent() || op->isValueDependent())
    return;
  if (op->getOpcode() == clang::UO_Deref || op->isIncrementDecrementOp())
    markPointeeNeeded(analyzer, op->getSubExpr()->getType());
}

void RecordPointerArithmeticUsage(LintASTAnalyzer &analyzer, const clang::BinaryOperator *op) {
  clang::BinaryOperatorKind kind = op->getOpcode();
  if (!isC(analyzer) || (!op->isAdditiveOp() && kind != clang::BO_AddAssign && kind != clang::BO_SubAssign))
    return;
  markPointeeNeeded(analyzer, op->getLHS()->getType());
  markPointeeNeeded(analyzer, op->getRHS()->getType());
}

void RecordMemberUsage(LintASTAnalyzer &analyzer, const clang::MemberExpr *m) {
  if (!isC(analyzer) || m->isTypeDependent() || m->isValueDependent())
    return;
  if (m->isArrow())
    markPointeeNeeded(analyzer, m->getBase()->getType());
  else
    markNeeded(analyzer, m->getBase()->getType());
}

void RecordTypeOperandUsage(LintASTAnalyzer &analyzer, const clang::UnaryExprOrTypeTraitExpr *e) {
  if (isC(analyzer) && e->isArgumentType())
    markNeeded(analyzer, e->getArgumentType());
}

void RecordTypeOperandUsage(LintASTAnalyzer &analyzer, const clang::OffsetOfExpr *e) {
  if (isC(analyzer) && e->getTypeSourceInfo())
    markNeeded(analyzer, e->getTypeSourceInfo()->getType());
}

void RecordMemberBaseUsage(LintASTAnalyzer &analyzer, const clang::MemberExpr *m) {
  // The base as written: implicit conversions looked through, parentheses and casts not.
  if (!llvm::isa<clang::CXXThisExpr, clang::DeclRefExpr>(m->getBase()->IgnoreImpCasts()))
    return;
  const clang::ValueDecl *member = m->getMemberDecl();
  usageInfo(member).referenced = 1;
  if (const clang::Decl *pattern = instantiatedFrom(*analyzer.astContext, member))
    usageInfo(pattern).referenced = 1;
}

void reportUnnecessarilyDefinedStructs(LintASTAnalyzer &analyzer, const clang::TranslationUnitDecl *) {
  // The definitions, in source order (a forward declaration may come long before one).
  std::vector<const clang::RecordDecl *> unneeded;
  for (const auto &[decl, unnecessary] : analyzer.structCandidates) {
    if (!unnecessary)
      continue;
    const clang::RecordDecl *definition = llvm::cast<clang::RecordDecl>(decl)->getDefinition();
    if (!definition)
      continue;
    if (definition->getLocation().isInvalid()) {
      analyzer.reportInternalCondition(TRVX_CONDITION_CODE, decl); // a record without a place
      continue;
    }
    unneeded.push_back(definition);
  }
  const clang::SourceManager &sm = *analyzer.sourceManager;
  std::sort(unneeded.begin(), unneeded.end(), [&](const clang::RecordDecl *a, const clang::RecordDecl *b) {
    return sm.isBeforeInTranslationUnit(a->getLocation(), b->getLocation());
  });
  for (const clang::RecordDecl *definition : unneeded)
    analyzer.diagAtLocation(definition->getBeginLoc(), diag::struct_unnecessarily_defined)
        << static_cast<const clang::NamedDecl *>(definition);
}

} // namespace tarvex
