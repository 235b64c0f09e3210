// Constructors: a new expression in a constructor of a class without a user-provided copy
// constructor (1733), copy assignment operator (1732) or destructor (1524); bases left out
// of the member initializers (1928, 1538); copy constructors whose parameter is no const
// reference (1724); constructors usable for implicit conversions (1931, 9169).
#include "ast/AncestorSearch.h"
#include "ast/LintASTAnalyzer.h"
#include "diag/catalogue/Catalogue.h"

#include "clang/AST/DeclCXX.h"
#include "clang/AST/ExprCXX.h"

namespace tarvex {

namespace {

/// Deleted or defaulted, asked of the canonical declaration of the instantiation pattern.
bool isDeletedOrDefaulted(const clang::FunctionDecl *f) {
  const clang::FunctionDecl *pattern = f->getTemplateInstantiationPattern();
  const clang::FunctionDecl *canonical = (pattern ? pattern : f)->getCanonicalDecl();
  return canonical->isDeleted() || canonical->isDefaulted();
}

bool isUserProvided(const clang::FunctionDecl *f) { return !isDeletedOrDefaulted(f); }

/// Whether the class's copy operation (constructor or assignment) makes a new expression
/// in its constructors worth reporting: no user-provided or deleted copy operation, and
/// not implicitly deleted through a user-declared move operation.
bool lacksCopyConstructor(const clang::CXXRecordDecl *c) {
  if (c->hasUserDeclaredMoveConstructor() && !c->hasUserDeclaredCopyConstructor())
    return false;
  for (const clang::CXXConstructorDecl *ctor : c->ctors())
    if (ctor->isCopyConstructor() && (isUserProvided(ctor) || ctor->getCanonicalDecl()->isDeleted()))
      return false;
  return true;
}

bool lacksCopyAssignment(const clang::CXXRecordDecl *c) {
  if (c->hasUserDeclaredMoveAssignment() && !c->hasUserDeclaredCopyAssignment())
    return false;
  for (const clang::CXXMethodDecl *m : c->methods())
    if (m->isCopyAssignmentOperator() && (isUserProvided(m) || m->getCanonicalDecl()->isDeleted()))
      return false;
  return true;
}

} // namespace

void CheckNewInConstructor(LintASTAnalyzer &analyzer, const clang::CXXNewExpr *e) {
  const clang::CXXConstructorDecl *ctor = findEnclosingConstructor(analyzer, e);
  if (!ctor)
    return;
  // A new expression inside another one is reported with the outer one only; whether the
  // expression stands in the body or in a member initializer decides which declaration
  // of the constructor it belongs to.
  bool nested = false, inBody = false;
  const clang::Stmt *body = ctor->getBody();
  visitWalkAncestors(analyzer, e, [&](const clang::Stmt *parent, const clang::Stmt *) {
    if (llvm::isa_and_nonnull<clang::CXXNewExpr>(parent))
      nested = true;
    if (parent && parent == body)
      inBody = true;
    return nested || inBody;
  }, /*throughLocalDeclarations=*/true);
  if (nested)
    return;
  const clang::CXXRecordDecl *c = ctor->getParent()->getDefinition();
  if (!c)
    return;
  auto *named = static_cast<const clang::NamedDecl *>(c);
  bool first = ctor->isFirstDecl();
  if ((inBody || first) && lacksCopyConstructor(c))
    analyzer.diag(e->getBeginLoc(), e, diag::new_without_copy_constructor) << named;
  if ((inBody || first) && lacksCopyAssignment(c))
    analyzer.diag(e->getBeginLoc(), e, diag::new_without_assignment_operator) << named;
  if (!c->hasUserDeclaredDestructor() && ctor->isThisDeclarationADefinition())
    analyzer.diag(e->getBeginLoc(), e, diag::new_without_destructor) << named;
}

void CheckCtorInitializerLacksBase(LintASTAnalyzer &analyzer, const clang::CXXConstructorDecl *ctor) {
  if (ctor->isCopyOrMoveConstructor() || isDeletedOrDefaulted(ctor))
    return;
  for (const clang::CXXCtorInitializer *init : ctor->inits())
    if (init->isBaseInitializer() && !init->isWritten())
      analyzer.diag(ctor->getLocation(), ctor, diag::ctor_initializer_lacks_base)
          << clang::QualType(init->getBaseClass(), 0).getAsString();
}

void CheckCopyOrMoveCtorInitializerLacksBase(LintASTAnalyzer &analyzer, const clang::CXXConstructorDecl *ctor) {
  if (ctor->isDefaulted())
    return;
  const char *kind = ctor->isCopyConstructor() ? "copy" : ctor->isMoveConstructor() ? "move" : nullptr;
  if (!kind)
    return;
  for (const clang::CXXCtorInitializer *init : ctor->inits())
    if (init->isBaseInitializer() && !init->isWritten())
      analyzer.diag(ctor->getLocation(), ctor, diag::copy_or_move_ctor_initializer_lacks_base)
          << clang::QualType(init->getBaseClass(), 0).getAsString() << kind;
}

void CheckNonConstCtorArg(LintASTAnalyzer &analyzer, const clang::CXXConstructorDecl *ctor) {
  if (!ctor->isFirstDecl() || ctor->getNumParams() != 1 || !ctor->isCopyConstructor())
    return;
  const clang::ParmVarDecl *p = ctor->getParamDecl(0);
  clang::QualType referenced = p->getType()->getPointeeType();
  if (referenced.isNull())
    return;
  clang::Qualifiers q = referenced.getCanonicalType().getQualifiers();
  if (q.hasConst() && !q.hasVolatile() && !q.hasRestrict())
    return;
  analyzer.diag(p->getOuterLocStart(), ctor, diag::non_const_ctor_arg)
      << static_cast<const clang::NamedDecl *>(ctor->getParent());
}

void CheckImplicitConvCtor(LintASTAnalyzer &analyzer, const clang::CXXConstructorDecl *ctor) {
  if (!ctor->isFirstDecl() || ctor->isCopyOrMoveConstructor() || ctor->isDeleted() ||
      !ctor->isConvertingConstructor(/*AllowExplicit=*/false))
    return;
  auto *named = static_cast<const clang::NamedDecl *>(ctor);
  analyzer.diag(ctor->getOuterLocStart(), ctor, diag::implicit_conv_ctor) << named;
  unsigned n = ctor->getNumParams();
  if (n == 0 || (n >= 2 && !ctor->getParamDecl(1)->hasDefaultArg()))
    return;
  clang::QualType t = ctor->getParamDecl(0)->getType();
  clang::QualType c = t.getCanonicalType();
  if (c->isVoidType() || c->isNullPtrType() || (c->isArithmeticType() && !c->isEnumeralType()))
    analyzer.diag(ctor->getOuterLocStart(), ctor, diag::implicit_conv_ctor_fundamental) << named << t;
}

} // namespace tarvex
