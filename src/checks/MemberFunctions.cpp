// Member functions and deallocation functions: a non-const operator[] without a const
// twin (9187), a member operator delete of a non-final class that takes no size (1531), a
// virtual function introduced in a final class (1779), a virtual function overriding one
// of another access (1768), an operator delete whose body does not begin by testing its
// pointer (1532); and alignment attributes that are repeated or zero (9205, 9203).
#include "ast/DeclarationServices.h"
#include "ast/ExpressionServices.h"
#include "ast/LintASTAnalyzer.h"
#include "diag/catalogue/Catalogue.h"
#include "exprs/SideEffects.h"

#include "clang/AST/ASTContext.h"
#include "clang/AST/Attr.h"
#include "clang/AST/DeclCXX.h"
#include "clang/AST/DeclTemplate.h"
#include "clang/AST/Expr.h"
#include "clang/Basic/SourceManager.h"

#include <algorithm>

namespace tarvex {

namespace {

// Each check takes the analyzer and one declaration, leaves early once a condition rules a report
// out, and otherwise reports at a source location through the analyzer. The checks keep no state
// of their own and do not call one another, so their order is free. Some read the analyzer's
// instantiation stack to stay quiet, or to be more selective, while a template is instantiated.
// The two operator delete checks share the helpers that recognise the operator and require a body
// on the declaration at hand.
bool isOperatorDelete(const clang::FunctionDecl *f) {
  clang::OverloadedOperatorKind kind = f->getOverloadedOperator();
  return kind == clang::OO_Delete || kind == clang::OO_Array_Delete;
}

/// A user-written body carried by this declaration.
bool hasOwnBody(const clang::FunctionDecl *f) {
  // The first test ties the body to this redeclaration, since getBody() alone also finds one on
  // another. It can hold for a template whose parsing is delayed, when there is no body yet, hence
  // the last test.
  return f->doesThisDeclarationHaveABody() && !f->isImplicit() && f->getBody();
}

bool isParameterReference(const clang::Expr *e) {
  // Implicit casts must go, because reading `p` or turning it into a condition wraps the reference
  // in them. A null expression yields false.
  const auto *ref = llvm::dyn_cast_or_null<clang::DeclRefExpr>(e ? e->IgnoreParenImpCasts() : nullptr);
  return ref && llvm::isa<clang::ParmVarDecl>(ref->getDecl());
}

/// Whether the condition tests a parameter: `p`, `!p`, `p == x`, `x != p`, the left-most
/// operand of `||`.
bool testsParameter(const clang::Expr *condition) {
  const clang::Expr *c = leftmostOfLogicalOr(condition);
  // A binary operator is decided here and never falls through: `p == nullptr` passes, while `p &&
  // q` is no equality and fails.
  if (const auto *binary = llvm::dyn_cast_or_null<clang::BinaryOperator>(c))
    return binary->isEqualityOp() &&
           (isParameterReference(binary->getLHS()) || isParameterReference(binary->getRHS()));
  if (const auto *unary = llvm::dyn_cast_or_null<clang::UnaryOperator>(c))
    return unary->getOpcode() == clang::UO_LNot && isParameterReference(unary->getSubExpr());
  return isParameterReference(c);
}

} // namespace

void CheckSubscriptOperatorConstVersion(LintASTAnalyzer &analyzer, const clang::CXXMethodDecl *m) {
  // During an instantiation nothing is reported, so one operator is not repeated for each set of
  // template arguments. Deletion is read from the canonical declaration, because `= delete` has to
  // stand on the first one.
  if (!analyzer.instantiationStack.empty() || m->isInvalidDecl() ||
      m->getOverloadedOperator() != clang::OO_Subscript || m->isConst() ||
      m->getCanonicalDecl()->isDeleted() || findConstOverload(m))
    return;
  analyzer.diagAtLocation(m->getLocation(), diag::oo_subscript_no_const_version) << m;
}

void CheckMemberAllocationFunctionSize(LintASTAnalyzer &analyzer, const clang::CXXMethodDecl *m) {
  if (m->isInvalidDecl() || !hasOwnBody(m) || !isOperatorDelete(m))
    return;
  const clang::CXXRecordDecl *owner = m->getParent();
  if (owner->hasAttr<clang::FinalAttr>())
    return;
  // Only the second parameter is looked at: `operator delete(void *, std::size_t)` passes, while
  // `operator delete(void *)` is reported.
  if (m->getNumParams() > 1 &&
      m->getParamDecl(1)->getType()->isIntegralType(*analyzer.astContext))
    return;
  analyzer.diagAtLocation(m->getLocation(), diag::member_alloc_func_non_final_no_size) << m << owner;
}

void CheckVirtualFunctionInFinalClass(LintASTAnalyzer &analyzer, const clang::CXXMethodDecl *m) {
  const clang::CXXRecordDecl *owner = m->getParent();
  if (m->isInvalidDecl() || !owner->hasDefinition() || owner->isDependentContext())
    return;
  auto hasDependentBase = [](const clang::CXXRecordDecl *r) {
    return std::any_of(r->bases_begin(), r->bases_end(),
                       [](const clang::CXXBaseSpecifier &b) { return b.getType()->isDependentType(); });
  };
  if (hasDependentBase(owner))
    return;
  // In an instantiation the class is judged only if its template has a dependent base, since what
  // a function overrides can then depend on the template arguments.
  if (!analyzer.instantiationStack.empty()) {
    const clang::CXXRecordDecl *pattern = owner->getTemplateInstantiationPattern();
    if (!pattern || !pattern->hasDefinition() || !hasDependentBase(pattern->getDefinition()))
      return;
  }
  // Requiring the first declaration keeps a definition outside the class from being reported
  // again. A function that overrides something is not introduced here, even if it repeats
  // `virtual`.
  if (!m->isVirtualAsWritten() || !m->isFirstDecl() || !owner->hasAttr<clang::FinalAttr>() ||
      m->size_overridden_methods() != 0)
    return;
  analyzer.diagAtLocation(m->getLocation(), diag::virtual_function_introduced_in_final_class)
      << m << owner;
}

void CheckVirtualFunctionAccess(LintASTAnalyzer &analyzer, const clang::CXXMethodDecl *m) {
  if (m->isInvalidDecl() || m->getCanonicalDecl() != m || !m->isVirtual())
    return;
  llvm::SmallVector<const clang::NamedDecl *, 4> overridden;
  analyzer.astContext->getOverriddenMethods(m, overridden);
  for (const clang::NamedDecl *d : overridden) {
    const auto *o = llvm::dyn_cast<clang::CXXMethodDecl>(d);
    if (!o)
      continue;
    // The comparison ends with the first overridden method found, so a function gets at most one
    // report however many bases declare it.
    if (o->getAccess() != m->getAccess())
      analyzer.diagAtLocation(m->getLocation(), diag::virtual_function_different_access)
          << accessSpecifierName(m->getAccess()) << m << accessSpecifierName(o->getAccess())
          << o->getParent();
    return;
  }
}

void CheckDeepModification(LintASTAnalyzer &analyzer, const clang::CXXMethodDecl *m) {
  if (m->isInvalidDecl() || !m->doesThisDeclarationHaveABody() || m->isDependentContext() ||
      m->isImplicit() || llvm::isa<clang::CXXConstructorDecl, clang::CXXDestructorDecl>(m))
    return;
  const clang::Stmt *body = m->getBody();
  if (!body || !m->isThisDeclarationADefinition())
    return;
  // Constructors, destructors and dependent code were turned away above, so the effects are
  // computed on a body with known types. Constness does not affect whether a report is made, only
  // which message is chosen.
  SideEffectSet effects = analyzer.sideEffects().computeSideEffects(body, /*inAsm=*/false);
  if (!hasDeepModification(effects))
    return;
  analyzer.diagAtLocation(m->getLocation(), m->isConst()
                                                ? diag::const_function_contains_deep_modification
                                                : diag::non_const_function_contains_deep_modification)
      << m;
}

void CheckOperatorDeleteNullCheck(LintASTAnalyzer &analyzer, const clang::FunctionDecl *f) {
  if (f->isInvalidDecl() || !hasOwnBody(f) || !isOperatorDelete(f) || f->getNumParams() < 1)
    return;
  const auto *body = llvm::dyn_cast<clang::CompoundStmt>(f->getBody());
  // An empty body has no first statement to judge and is not reported.
  if (!body || body->body_empty() || !body->body_front())
    return;
  // Only the very first statement counts: `if (!p) return;` passes, but the same test after a
  // declaration or a call does not.
  if (const auto *first = llvm::dyn_cast<clang::IfStmt>(body->body_front())) {
    if (!first->getCond() || testsParameter(first->getCond()))
      return;
  }
  analyzer.diagAtLocation(f->getLocation(), diag::op_del_not_checking_for_null) << f;
}

void CheckAlignmentSpecifiers(LintASTAnalyzer &analyzer, const clang::Decl *d) {
  if (!d->hasAttrs() || d->isInvalidDecl())
    return;
  // An implicit or partial specialization of a variable template is skipped; an explicit one goes
  // on.
  if (const auto *v = llvm::dyn_cast<clang::VarTemplateSpecializationDecl>(d))
    if (!v->isExplicitSpecialization())
      return;
  if (!analyzer.instantiationStack.empty())
    return;
  const auto *named = llvm::dyn_cast<clang::NamedDecl>(d);
  if (!named)
    return;
  const clang::SourceManager &sm = *analyzer.sourceManager;
  llvm::SmallVector<const clang::AlignedAttr *, 4> aligned;
  for (const clang::Attr *a : d->attrs())
    if (const auto *attr = llvm::dyn_cast<clang::AlignedAttr>(a))
      if (!attr->isInherited() && !attr->isImplicit())
        aligned.push_back(attr);
  // The repeats below are paired by source position, so attribute order is not relied on. Invalid
  // locations sort first and tie with each other, which keeps the ordering consistent for the
  // sort.
  std::stable_sort(aligned.begin(), aligned.end(), [&](const clang::AlignedAttr *a, const clang::AlignedAttr *b) {
    clang::SourceLocation la = a->getRange().getBegin(), lb = b->getRange().getBegin();
    if (la.isInvalid() || lb.isInvalid())
      return la.isInvalid() && lb.isValid();
    return sm.isBeforeInTranslationUnit(la, lb);
  });
  clang::SourceLocation previous;
  for (const clang::AlignedAttr *attr : aligned) {
    clang::SourceLocation here = attr->getRange().getBegin();
    // Each specifier is paired with the one before it: for A, B, C, B is reported with a note at
    // A, then C with a note at B.
    if (previous.isValid()) {
      analyzer.diagAtLocation(here, diag::multiple_alignment_specifiers) << named;
      analyzer.diagAtLocation(previous, diag::previous_alignment_attribute);
    }
    previous = here;
    // The form `alignas(T)` names a type and has no expression to test for zero. It has already
    // been recorded as the previous specifier, so it still counts as a repeat.
    if (!attr->isAlignmentExpr())
      continue;
    const clang::Expr *e = attr->getAlignmentExpr();
    // A value that depends on a template parameter cannot be evaluated yet.
    if (!e || e->isValueDependent())
      continue;
    if (std::optional<llvm::APSInt> value = integerConstant(e, *analyzer.astContext))
      if (value->isZero())
        analyzer.diag(e->getBeginLoc(), e, diag::zero_alignment_specifier) << named;
  }
}

} // namespace tarvex
