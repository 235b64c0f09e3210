// One function declaration at a time: public virtual functions (1731), dynamic exception
// specifications (1906), `inline` differing from the previous declaration (1727, 1728),
// old-style forms (936, 937), the parameter before an ellipsis (579), pointers to void
// (9401, 9402), repeated parameter types (9403), comparison operators (9444 to 9446),
// replaced global allocation functions (1771), special members without `noexcept` (9404,
// 9405, 9406) and the shape of assignment operators (9407 to 9412), and void functions
// whose body has no effect outside (9175).
#include "ast/LintASTAnalyzer.h"
#include "diag/catalogue/Catalogue.h"
#include "exprs/SideEffects.h"

#include "clang/AST/ASTContext.h"
#include "clang/AST/Decl.h"
#include "clang/AST/DeclCXX.h"
#include "clang/AST/Type.h"
#include "clang/Basic/LangOptions.h"

namespace tarvex {

namespace {

/// The declaration whose deleted or defaulted state counts: the canonical declaration of
/// the instantiation pattern of a definition, or of the function itself.
const clang::FunctionDecl *patternForState(const clang::FunctionDecl *f) {
  const clang::FunctionDecl *pattern = f;
  if (f->isThisDeclarationADefinition())
    if (const clang::FunctionDecl *p = f->getTemplateInstantiationPattern())
      pattern = p;
  return pattern->getCanonicalDecl();
}

bool patternDeletedOrDefaulted(const clang::FunctionDecl *f) {
  const clang::FunctionDecl *p = patternForState(f);
  return p->isDeleted() || p->isDefaulted();
}

/// Whether the exception specification is missing in the sense of the special members:
/// anything but a plain `noexcept` or the no-throw attribute (a computed `noexcept(...)`,
/// `noexcept(true)` included, counts as missing). No prototype: not missing. The type as
/// written decides: the front end later gives a destructor without one an implicit
/// specification.
bool lacksPlainNoexcept(const clang::FunctionDecl *f) {
  clang::QualType written = f->getTypeSourceInfo() ? f->getTypeSourceInfo()->getType() : f->getType();
  const auto *proto = written->getAs<clang::FunctionProtoType>();
  if (!proto)
    return false;
  clang::ExceptionSpecificationType est = proto->getExceptionSpecType();
  return est != clang::EST_BasicNoexcept && est != clang::EST_NoThrow;
}

/// The beginning of the written return type; invalid when the written type gives no range.
clang::SourceLocation returnTypeStart(const clang::FunctionDecl *f) {
  return f->getReturnTypeSourceRange().getBegin();
}

bool isConstPointee(clang::QualType written) {
  return written.isConstQualified() || written.getCanonicalType().isConstQualified();
}

bool isComparisonOperator(clang::OverloadedOperatorKind kind) {
  switch (kind) {
  case clang::OO_Less:
  case clang::OO_Greater:
  case clang::OO_EqualEqual:
  case clang::OO_ExclaimEqual:
  case clang::OO_LessEqual:
  case clang::OO_GreaterEqual:
    return true;
  default:
    return false;
  }
}

/// The result type fails the assignment-operator shape: not an lvalue reference, or an
/// lvalue reference to a const type.
bool returnsNonConstLvalueReferenceFails(const clang::CXXMethodDecl *m) {
  clang::QualType result = m->getReturnType();
  const auto *ref = result.getCanonicalType()->getAs<clang::LValueReferenceType>();
  if (!ref)
    return true;
  const auto *written = result->getAs<clang::ReferenceType>();
  return isConstPointee(written ? written->getPointeeType() : ref->getPointeeType()) ||
         ref->getPointeeType().isConstQualified();
}

/// Deduction guides are no functions to judge.
bool isDeductionGuide(const clang::FunctionDecl *f) { return llvm::isa<clang::CXXDeductionGuideDecl>(f); }

bool assignmentGate(const clang::CXXMethodDecl *m) {
  return !m->getDeclContext()->isDependentContext() && !patternDeletedOrDefaulted(m);
}

} // namespace

void CheckPublicVirtualFunction(LintASTAnalyzer &analyzer, const clang::CXXMethodDecl *m) {
  if (llvm::isa<clang::CXXDestructorDecl>(m) || m->getAccess() != clang::AS_public)
    return;
  const clang::CXXMethodDecl *canonical = m->getCanonicalDecl();
  if (canonical->isVirtualAsWritten() || canonical->isPureVirtual() || m->size_overridden_methods() > 0)
    analyzer.diag(m->getLocation(), m, diag::public_virtual_function) << m;
}

void CheckExceptionSpecification(LintASTAnalyzer &analyzer, const clang::FunctionDecl *f) {
  const auto *proto = f->getType()->getAs<clang::FunctionProtoType>();
  if (!proto)
    return;
  clang::ExceptionSpecificationType est = proto->getExceptionSpecType();
  if (est == clang::EST_DynamicNone || est == clang::EST_Dynamic || est == clang::EST_MSAny)
    analyzer.diag(f->getLocation(), f, diag::exception_specification) << f;
}

void CheckInlineRedeclaration(LintASTAnalyzer &analyzer, const clang::FunctionDecl *f) {
  if (!analyzer.astContext->getLangOpts().CPlusPlus)
    return;
  const clang::FunctionDecl *previous = f->getPreviousDecl();
  if (!previous)
    return;
  if ((f->isFunctionTemplateSpecialization() || f->getInstantiatedFromMemberFunction()) &&
      previous == f->getCanonicalDecl())
    return;
  bool here = f->isInlineSpecified();
  bool before = previous->isInlineSpecified();
  if (here == before)
    return;
  analyzer.diag(f->getLocation(), f,
                here ? diag::not_previously_declared_inline : diag::previously_declared_inline)
      << f;
  analyzer.diag(previous->getLocation(), previous, diag::note_previous_declaration);
}

void CheckOldStyleFuncDefinition(LintASTAnalyzer &analyzer, const clang::FunctionDecl *f) {
  if (f->hasWrittenPrototype() || f->isImplicit() || analyzer.astContext->getLangOpts().CPlusPlus)
    return;
  if (f->isThisDeclarationADefinition()) {
    if (f->getNumParams() > 0)
      analyzer.diag(f->getLocation(), f, diag::old_style_func_definition) << f;
  } else if (!f->hasInheritedPrototype()) {
    analyzer.diag(f->getLocation(), f, diag::old_style_func_declaration) << f;
  }
}

/// Whether `type`, an enumeration, is compatible with the type its value promotes to, as
/// C's enumeration whose compatible type is int or unsigned int is: such a parameter is
/// what va_start expects, though the front end counts every unscoped enumeration
/// promotable.
static bool promotesToCompatibleType(clang::ASTContext &context, clang::QualType type) {
  const auto *e = type->getAs<clang::EnumType>();
  return e && context.typesAreCompatible(e->getDecl()->getPromotionType(), type);
}

void CheckBadTypeForVarargParameter(LintASTAnalyzer &analyzer, const clang::FunctionDecl *f) {
  if (isDeductionGuide(f))
    return;
  if (!f->isVariadic() || f->getNumParams() == 0)
    return;
  const clang::ParmVarDecl *last = f->getParamDecl(f->getNumParams() - 1);
  clang::QualType type = last->getType();
  // Without a name the parameter cannot be given to va_start (an overload-resolution
  // sink such as `f(T &, ...)`), so its type is no hazard.
  if (type.isNull() || !last->getIdentifier())
    return;
  clang::ASTContext &context = *analyzer.astContext;
  clang::QualType canonical = type.getCanonicalType();
  auto report = [&](llvm::StringRef text) {
    analyzer.diag(last->getLocation(), last, diag::bad_type_for_vararg_parmn) << text;
  };
  if (!type->isDependentType() && context.isPromotableIntegerType(type) && !promotesToCompatibleType(context, type))
    report("a promotable integer type");
  if (canonical->isReferenceType())
    report("a reference type");
  if (canonical->isSpecificBuiltinType(clang::BuiltinType::Float))
    report("a promotable floating point type");
  if (last->getStorageClass() == clang::SC_Register)
    report("declared as register");
}

void CheckFunctionReturnsVoidPtr(LintASTAnalyzer &analyzer, const clang::FunctionDecl *f) {
  if (isDeductionGuide(f))
    return;
  if (f->getReturnType()->isVoidPointerType())
    analyzer.diag(returnTypeStart(f), f, diag::function_returns_void_ptr) << f;
}

void CheckFunctionWithVoidPointerParam(LintASTAnalyzer &analyzer, const clang::FunctionDecl *f) {
  if (isDeductionGuide(f))
    return;
  for (unsigned i = 0; i < f->getNumParams(); ++i) {
    const clang::ParmVarDecl *p = f->getParamDecl(i);
    if (!p->getType().isNull() && p->getType()->isVoidPointerType())
      analyzer.diag(p->getOuterLocStart(), p, diag::function_with_void_pointer_param) << f << (i + 1);
  }
}

void CheckFunctionWithSameConsecutiveParamTypes(LintASTAnalyzer &analyzer, const clang::FunctionDecl *f) {
  if (isDeductionGuide(f))
    return;
  for (unsigned i = 1; i < f->getNumParams(); ++i) {
    const clang::ParmVarDecl *previous = f->getParamDecl(i - 1);
    const clang::ParmVarDecl *p = f->getParamDecl(i);
    if (previous->getType().isNull() || p->getType().isNull())
      continue;
    clang::QualType a = previous->getType().getCanonicalType().getUnqualifiedType();
    clang::QualType b = p->getType().getCanonicalType().getUnqualifiedType();
    if (a != b)
      continue;
    // A template parameter's canonical type has no name to show: its written type does.
    clang::QualType shown = b->isDependentType() ? p->getType().getUnqualifiedType() : b;
    analyzer.diag(p->getOuterLocStart(), p, diag::function_with_same_consecutive_param_types)
        << f << shown << (i + 1) << previous->getSourceRange();
  }
}

void CheckComparisonOperatorDeclaration(LintASTAnalyzer &analyzer, const clang::FunctionDecl *f) {
  if (!isComparisonOperator(f->getOverloadedOperator()) || f->isTemplateInstantiation() ||
      patternDeletedOrDefaulted(f))
    return;
  if (f->getDeclContext()->getRedeclContext()->isRecord())
    analyzer.diag(f->getLocation(), f, diag::user_declared_comparison_operator_is_member) << f;
  clang::QualType written = f->getTypeSourceInfo() ? f->getTypeSourceInfo()->getType() : f->getType();
  const auto *proto = written->getAs<clang::FunctionProtoType>();
  bool noexceptForm = false;
  if (proto) {
    clang::ExceptionSpecificationType est = proto->getExceptionSpecType();
    noexceptForm = est == clang::EST_DynamicNone || est == clang::EST_NoThrow ||
                   est == clang::EST_BasicNoexcept || est == clang::EST_NoexceptTrue;
  }
  if (!noexceptForm)
    analyzer.diag(f->getLocation(), f, diag::user_declared_comparison_operator_is_not_noexcept) << f;
  if (f->getNumParams() == 2 && f->getParamDecl(0)->getType() != f->getParamDecl(1)->getType())
    analyzer.diag(f->getLocation(), f, diag::user_declared_comparison_operator_has_different_parameter_types)
        << f;
}

void CheckReplacingGlobalFunction(LintASTAnalyzer &analyzer, const clang::FunctionDecl *f) {
  if (f->isThisDeclarationADefinition() && f->isReplaceableGlobalAllocationFunction())
    analyzer.diag(f->getLocation(), f, diag::replacing_global_function) << f;
}

void CheckDestructorNotDeclaredNoexcept(LintASTAnalyzer &analyzer, const clang::CXXDestructorDecl *d) {
  if (!patternDeletedOrDefaulted(d) && lacksPlainNoexcept(d))
    analyzer.diag(d->getLocation(), d, diag::destructor_not_declared_noexcept) << d->getParent();
}

void CheckMoveConstructorWithoutNoexcept(LintASTAnalyzer &analyzer, const clang::CXXConstructorDecl *c) {
  if (c->isMoveConstructor() && !patternDeletedOrDefaulted(c) && lacksPlainNoexcept(c))
    analyzer.diag(c->getLocation(), c, diag::move_ctor_without_noexcept) << c->getParent();
}

void CheckMoveAssignmentOperator(LintASTAnalyzer &analyzer, const clang::CXXMethodDecl *m) {
  if (!m->isMoveAssignmentOperator() || !assignmentGate(m))
    return;
  if (lacksPlainNoexcept(m))
    analyzer.diag(m->getLocation(), m, diag::move_assign_not_declared_noexcept) << m;
  if (m->isVirtualAsWritten())
    analyzer.diag(m->getLocation(), m, diag::move_assign_is_virtual) << m;
  if (m->getNumParams() == 1) {
    const clang::ParmVarDecl *p = m->getParamDecl(0);
    const auto *ref = p->getType().getCanonicalType()->getAs<clang::RValueReferenceType>();
    const auto *written = p->getType()->getAs<clang::ReferenceType>();
    if (ref && (ref->getPointeeType().isConstQualified() ||
                (written && isConstPointee(written->getPointeeType()))))
      analyzer.diag(p->getOuterLocStart(), m, diag::move_assign_param_non_const) << m;
  }
  if (returnsNonConstLvalueReferenceFails(m))
    analyzer.diag(returnTypeStart(m), m, diag::move_assign_not_non_const_ref) << m;
}

void CheckCopyAssignmentOperator(LintASTAnalyzer &analyzer, const clang::CXXMethodDecl *m) {
  if (!m->isCopyAssignmentOperator() || !assignmentGate(m))
    return;
  if (m->isVirtualAsWritten())
    analyzer.diag(m->getLocation(), m, diag::copy_assign_is_virtual) << m;
  if (m->getNumParams() == 1) {
    const clang::ParmVarDecl *p = m->getParamDecl(0);
    const auto *ref = p->getType().getCanonicalType()->getAs<clang::LValueReferenceType>();
    const auto *written = p->getType()->getAs<clang::ReferenceType>();
    bool constRef = ref && (ref->getPointeeType().isConstQualified() ||
                            (written && isConstPointee(written->getPointeeType())));
    if (!constRef)
      analyzer.diag(p->getOuterLocStart(), m, diag::copy_assign_param_non_const) << m;
  }
  if (returnsNonConstLvalueReferenceFails(m))
    analyzer.diag(returnTypeStart(m), m, diag::copy_assign_not_non_const_ref) << m;
}

void CheckVoidFuncNoSideEffects(LintASTAnalyzer &analyzer, const clang::FunctionDecl *f) {
  if (f->isInvalidDecl() || !f->hasBody() || f->getDeclContext()->isDependentContext() || !f->isThisDeclarationADefinition() ||
      !f->getReturnType()->isVoidType() || llvm::isa<clang::CXXConstructorDecl, clang::CXXDestructorDecl>(f))
    return;
  const clang::Stmt *body = f->getBody();
  if (!body)
    return;
  if (!hasSideEffectForVoidFunction(analyzer.sideEffects().computeSideEffects(body, /*inAsm=*/false)))
    analyzer.diag(f->getLocation(), f, diag::void_func_no_side_effects) << f;
}

} // namespace tarvex
