// C++ classes and their special members: a copy constructor or copy assignment operator
// that copies a pointer member (1554, 1555), a public non-virtual destructor of a class
// that is not final (9441), a destructor virtual only through its base (1908), a non-const
// member function called on a temporary (1793), a copy or move constructor initializing a
// base with a constructor of another kind (1738), a reference member bound to a parameter
// that is no reference (1570); and the record that a constructor is used. Messages 1577
// (classes) and 1795 (template declarations) have no diagnostic: their slots only ask the
// gate, which computes the context's set of possible messages, and issue nothing.
#include "ast/DeclUsageInfo.h"
#include "ast/LintASTAnalyzer.h"
#include "diag/catalogue/Catalogue.h"

#include "clang/AST/DeclCXX.h"
#include "clang/AST/DeclTemplate.h"
#include "clang/AST/ExprCXX.h"

namespace tarvex {

namespace {

/// The field a member access names, when its base (as written) passes `base`.
template <typename BaseTest>
const clang::FieldDecl *fieldOf(const clang::Expr *e, BaseTest base) {
  const auto *member = llvm::dyn_cast<clang::MemberExpr>(e->IgnoreParenImpCasts());
  if (!member || !base(member->getBase()))
    return nullptr;
  return llvm::dyn_cast<clang::FieldDecl>(member->getMemberDecl());
}

bool isDeclaredVirtual(const clang::CXXMethodDecl *m) { return m->isVirtualAsWritten(); }

} // namespace

void CheckShallowPointerCopy(LintASTAnalyzer &analyzer, const clang::BinaryOperator *op) {
  if (op->getOpcode() != clang::BO_Assign)
    return;
  const auto *f = llvm::dyn_cast_or_null<clang::CXXMethodDecl>(analyzer.currentFunction());
  if (!f || f->isImplicit() || f->isInvalidDecl() || analyzer.lambdaDepth > 0)
    return;
  const clang::FunctionDecl *pattern = f->getTemplateInstantiationPattern();
  const clang::FunctionDecl *g = pattern ? pattern : f;
  if (g->isDeleted() || g->isDefaulted())
    return;
  const auto *constructor = llvm::dyn_cast<clang::CXXConstructorDecl>(f);
  bool assignment = f->isCopyAssignmentOperator();
  if (!assignment && !(constructor && constructor->isCopyConstructor()))
    return;
  const clang::FieldDecl *target = fieldOf(op->getLHS(), [](const clang::Expr *base) {
    return llvm::isa<clang::CXXThisExpr>(base);
  });
  if (!target)
    return;
  const clang::FieldDecl *source = fieldOf(op->getRHS(), [](const clang::Expr *base) {
    const auto *ref = llvm::dyn_cast<clang::DeclRefExpr>(base);
    return ref && llvm::isa<clang::ParmVarDecl>(ref->getDecl());
  });
  if (!source || source->getCanonicalDecl() != target->getCanonicalDecl() ||
      !source->getType().getCanonicalType()->isPointerType())
    return;
  analyzer.diag(op->getOperatorLoc(), op,
                assignment ? diag::shallow_pointer_copy_in_copy_assignment
                           : diag::shallow_pointer_copy_in_copy_constructor)
      << source << f;
}

void CheckPublicNonVirtualDestructor(LintASTAnalyzer &analyzer, const clang::CXXDestructorDecl *d) {
  if (!analyzer.instantiationStack.empty() || d->isInvalidDecl() ||
      d->getCanonicalDecl()->isDeleted() || d->isVirtual() || d->getAccess() != clang::AS_public ||
      d->hasAttr<clang::FinalAttr>())
    return;
  const clang::CXXRecordDecl *owner = d->getParent();
  const clang::CXXRecordDecl *definition = owner->getDefinition();
  if (!definition || definition->hasAttr<clang::FinalAttr>())
    return;
  analyzer.diagAtLocation(d->getLocation(), diag::non_final_class_has_public_non_virtual_destructor)
      << owner;
}

void CheckImplicitlyVirtualDestructor(LintASTAnalyzer &analyzer, const clang::CXXDestructorDecl *d) {
  if (d->isInvalidDecl() || isDeclaredVirtual(d) || !d->isVirtual() || d->isOutOfLine())
    return;
  const clang::CXXRecordDecl *owner = d->getParent();
  if (!owner->hasDefinition())
    return;
  const clang::CXXRecordDecl *found = nullptr;
  owner->forallBases([&](const clang::CXXRecordDecl *base) {
    if (found)
      return true;
    const clang::CXXDestructorDecl *destructor = base->getDestructor();
    if (destructor && isDeclaredVirtual(destructor))
      found = base;
    return true;
  });
  if (found)
    analyzer.diagAtLocation(d->getLocation(), diag::destructor_implicitly_virtual) << d << found;
}

void CheckNonConstMethodCallOnTemporary(LintASTAnalyzer &analyzer,
                                        const clang::CXXMemberCallExpr *call) {
  const auto *callee = llvm::dyn_cast_or_null<clang::MemberExpr>(call->getCallee());
  if (!callee || callee->isArrow() || callee->getBase()->isLValue())
    return;
  const auto *m = llvm::dyn_cast_or_null<clang::CXXMethodDecl>(callee->getReferencedDeclOfCallee());
  if (!m || m->isStatic())
    return;
  const auto *proto = m->getType()->getAs<clang::FunctionProtoType>();
  if (!proto || proto->getMethodQuals().hasConst() || proto->getRefQualifier() == clang::RQ_RValue)
    return;
  clang::SourceLocation loc = callee->getExprLoc();
  if (loc.isInvalid())
    loc = call->getBeginLoc();
  analyzer.diag(loc, call, diag::non_const_method_call_on_temporary) << m << m->getParent();
}

void CheckBaseClassCopyConstructor(LintASTAnalyzer &analyzer, const clang::CXXConstructorDecl *c) {
  if (c->isInvalidDecl() || !c->isCopyOrMoveConstructor())
    return;
  bool copy = c->isCopyConstructor();
  for (const clang::CXXCtorInitializer *init : c->inits()) {
    if (!init->isBaseInitializer() || !init->isWritten() || init->isDelegatingInitializer())
      continue;
    const auto *construct = llvm::dyn_cast_or_null<clang::CXXConstructExpr>(init->getInit());
    if (!construct)
      continue;
    const clang::CXXConstructorDecl *used = construct->getConstructor();
    if (used->isCopyOrMoveConstructor() && used->isCopyConstructor() == copy)
      continue;
    analyzer.diagAtLocation(init->getSourceLocation(), diag::base_class_constructor_not_copy)
        << (copy ? "copy" : "move") << c->getParent() << used->getParent();
  }
}

namespace {

/// A reference member initialized directly from a parameter of this constructor that is
/// no reference; an initializer list is judged element by element.
void reportReferenceFieldBinding(LintASTAnalyzer &analyzer, const clang::Expr *x,
                                 const clang::CXXConstructorDecl *c, const clang::FieldDecl *f) {
  // Parentheses, and the conversions that only add qualifiers (binding a reference to
  // const to the parameter), are looked through.
  const clang::Expr *p = x->IgnoreParens();
  while (const auto *cast = llvm::dyn_cast<clang::ImplicitCastExpr>(p)) {
    if (cast->getCastKind() != clang::CK_NoOp)
      break;
    p = cast->getSubExpr()->IgnoreParens();
  }
  if (const auto *list = llvm::dyn_cast<clang::InitListExpr>(p)) {
    for (const clang::Expr *element : list->inits())
      if (element)
        reportReferenceFieldBinding(analyzer, element, c, f);
    return;
  }
  const auto *ref = llvm::dyn_cast<clang::DeclRefExpr>(p);
  const auto *parameter = ref ? llvm::dyn_cast<clang::ParmVarDecl>(ref->getDecl()) : nullptr;
  if (!parameter || parameter->getType().getCanonicalType()->isReferenceType() ||
      parameter->getDeclContext() != c)
    return;
  analyzer.diag(x->getExprLoc(), x, diag::bind_ref_field_to_auto_param) << f << parameter;
}

} // namespace

void CheckReferenceFieldBinding(LintASTAnalyzer &analyzer, const clang::CXXConstructorDecl *c) {
  if (c->isInvalidDecl() || c->isDependentContext())
    return;
  for (const clang::CXXCtorInitializer *init : c->inits()) {
    const clang::FieldDecl *field = init->getMember();
    if (!field || !init->isMemberInitializer() ||
        !field->getType().getCanonicalType()->isReferenceType() || !init->getInit())
      continue;
    reportReferenceFieldBinding(analyzer, init->getInit(), c, field);
  }
}

void RecordConstructorUsed(LintASTAnalyzer &, const clang::CXXConstructorDecl *c) {
  if (c->isUsed())
    usageInfo(c).referenced = 1;
}

void GateMessage1577(LintASTAnalyzer &, const clang::CXXRecordDecl *) {}

void GateMessage1795(LintASTAnalyzer &, const clang::RedeclarableTemplateDecl *) {}

} // namespace tarvex
