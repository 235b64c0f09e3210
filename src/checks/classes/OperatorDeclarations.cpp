// Declarations of constructors, comparison and assignment operators, and noreturn
// functions. The pattern of a function is the template member or function it was
// instantiated from, else itself; its deleted and defaulted states are read on its first
// declaration.
#include "ast/DeclarationServices.h"
#include "ast/ExpressionServices.h"
#include "ast/LintASTAnalyzer.h"
#include "diag/catalogue/Catalogue.h"

#include "clang/AST/ASTContext.h"
#include "clang/AST/DeclCXX.h"
#include "clang/AST/DeclTemplate.h"
#include "clang/AST/ExprCXX.h"

namespace tarvex {

namespace {

// Checks the signatures of constructors, operators and noreturn functions, and what assignment
// operators return. The helpers at the top settle which declaration answers for a function: one
// finds the pattern whose deleted or defaulted state counts, another decides whether an
// instantiation is skipped because its template can be judged alone. The checks apply these
// filters first, then compare a type or flag and report through the analyzer. Both AUTOSAR
// assignment checks share one filter, so they cover the same set of operators.
const clang::FunctionDecl *patternOf(const clang::FunctionDecl *f) {
  const clang::FunctionDecl *pattern = f->getTemplateInstantiationPattern();
  return pattern ? pattern : f;
}

bool patternDeletedOrDefaulted(const clang::FunctionDecl *f) {
  const clang::FunctionDecl *first = patternOf(f)->getCanonicalDecl();
  return first->isDeleted() || first->isDefaulted();
}

bool isAssignmentOperator(const clang::FunctionDecl *f) { return isAssignmentOperatorKind(f->getOverloadedOperator()); }

bool isComparisonOperator(const clang::FunctionDecl *f) {
  // `<=>` falls to the default on purpose of its result, which is a comparison category and not a
  // bool.
  switch (f->getOverloadedOperator()) {
  case clang::OO_EqualEqual:
  case clang::OO_ExclaimEqual:
  case clang::OO_Less:
  case clang::OO_Greater:
  case clang::OO_LessEqual:
  case clang::OO_GreaterEqual:
    return true;
  default:
    return false;
  }
}

/// The declaration a template instantiation was produced from, when there is one.
const clang::FunctionDecl *originOf(const clang::FunctionDecl *f) {
  // Covers the two ways a function can be instantiated, as a member of a class template or from a
  // function template. An ordinary function has no origin.
  if (const clang::FunctionDecl *member = f->getInstantiatedFromMemberFunction())
    return member;
  if (const clang::FunctionTemplateDecl *primary = f->getPrimaryTemplate())
    return primary->getTemplatedDecl();
  return nullptr;
}

/// An instantiation whose origin can be judged by itself is left to the origin.
bool leftToOrigin(const clang::FunctionDecl *f) {
  const clang::FunctionDecl *origin = originOf(f);
  // With `int operator==(T, T)` the template shows the wrong type itself, so its instantiations
  // are skipped. With a result of type `T` only an instantiation can be judged. An explicit
  // specialization is written by hand and answers for itself.
  return origin && !origin->getReturnType()->isDependentType() &&
         f->getTemplateSpecializationKind() != clang::TSK_ExplicitSpecialization;
}

/// An assignment operator whose return type and returned value are judged.
bool isJudgedAssignmentOperator(const LintASTAnalyzer &analyzer, const clang::FunctionDecl *f) {
  // The parameter count also protects the callers, which read parameter 0 of a non-member
  // operator.
  return isAssignmentOperator(f) && f->getNumParams() >= 1 && !patternDeletedOrDefaulted(f) &&
         analyzer.instantiationStack.empty();
}

bool isThis(const clang::Expr *e) { return llvm::isa<clang::CXXThisExpr>(ignoreParenImpCasts(e)); }

/// The returned value, parentheses, implicit conversions and the implicit copy or move of a
/// value returned by value removed.
const clang::Expr *returnedValue(const clang::Expr *e) {
  while (true) {
    e = ignoreParenImpCasts(e);
    const auto *construct = llvm::dyn_cast<clang::CXXConstructExpr>(e);
    // An operator that returns by value wraps `*this` in a copy construction; its single argument
    // is taken and the loop strips again. A temporary written out in the source is kept, since it
    // is a new object.
    if (!construct || llvm::isa<clang::CXXTemporaryObjectExpr>(construct) || construct->getNumArgs() != 1 ||
        !construct->getConstructor()->isCopyOrMoveConstructor())
      return e;
    e = construct->getArg(0);
  }
}

} // namespace

void CheckDefaultCtorDefaultedOutsideOfClass(LintASTAnalyzer &analyzer, const clang::CXXConstructorDecl *c) {
  // With `A();` in the class and `A::A() = default;` outside it, the first declaration is not
  // defaulted but this one is. That difference is what the check looks for.
  if (c->isFirstDecl() || !c->isDefaultConstructor() || patternDeletedOrDefaulted(c) || !c->isDefaulted())
    return;
  analyzer.diagAtLocation(c->getLocation(), diag::default_ctor_defaulted_outside_of_class) << c;
}

void CheckCmpFuncNonBoolReturn(LintASTAnalyzer &analyzer, const clang::FunctionDecl *f) {
  if (f->getCanonicalDecl()->isDeleted() || !isComparisonOperator(f))
    return;
  clang::QualType result = f->getReturnType();
  // The canonical unqualified type lets `const bool` and typedefs of bool pass, but not `bool &`.
  if (result.isNull() || result->isDependentType() || result->getCanonicalTypeUnqualified()->isBooleanType() ||
      leftToOrigin(f))
    return;
  analyzer.diagAtLocation(f->getLocation(), diag::cmp_func_non_bool_return) << result << f;
}

void CheckAssignIsVirtual(LintASTAnalyzer &analyzer, const clang::CXXMethodDecl *m) {
  // `virtual` cannot be repeated on a definition outside the class, so the function is reported
  // once. An override written without the keyword is not reported.
  if (!isAssignmentOperator(m) || m->isCopyAssignmentOperator() || m->isMoveAssignmentOperator() ||
      patternDeletedOrDefaulted(m) || !m->isVirtualAsWritten() || m->getDeclContext()->isDependentContext())
    return;
  analyzer.diagAtLocation(m->getLocation(), diag::assign_is_virtual) << m;
}

void CheckAutosarAssignmentReturnsReferenceToThis(LintASTAnalyzer &analyzer, const clang::FunctionDecl *f) {
  if (!isJudgedAssignmentOperator(analyzer, f))
    return;
  clang::ASTContext &context = *analyzer.astContext;
  const auto *method = llvm::dyn_cast<clang::CXXMethodDecl>(f);
  clang::QualType expected;
  // A member of A is expected to return `A &`, or `const A &` if it is a const function. A
  // non-member has to return exactly the type of its first parameter, so one taking `E &` returns
  // `E &`.
  if (method) {
    clang::QualType object = context.getRecordType(method->getParent());
    if (method->isConst())
      object.addConst();
    expected = context.getLValueReferenceType(object);
  } else {
    expected = f->getParamDecl(0)->getType();
  }
  if (f->getReturnType().getCanonicalType() == expected.getCanonicalType())
    return;
  analyzer.diagAtLocation(f->getLocation(), diag::autosar_assignment_operator_not_returning_reference_to_this)
      << (method ? 1 : 0) << f << expected;
}

void CheckAutosarAssignmentReturnsThis(LintASTAnalyzer &analyzer, const clang::ReturnStmt *r) {
  const clang::FunctionDecl *f = analyzer.currentFunction();
  if (!r->getRetValue() || !f || !isJudgedAssignmentOperator(analyzer, f))
    return;
  const clang::Expr *value = returnedValue(r->getRetValue());
  const bool member = llvm::isa<clang::CXXMethodDecl>(f);
  if (member) {
    if (const auto *u = llvm::dyn_cast<clang::UnaryOperator>(value); u && u->getOpcode() == clang::UO_Deref &&
                                                                      isThis(u->getSubExpr()))
      return;
    // In a template, `*this` may stay an unresolved call of an overloaded `operator*` until
    // instantiation. The single argument tells the dereference from a multiplication.
    if (const auto *call = llvm::dyn_cast<clang::CXXOperatorCallExpr>(value);
        call && call->getNumArgs() == 1 && isThis(call->getArg(0)) &&
        llvm::isa<clang::UnresolvedLookupExpr>(ignoreParenImpCasts(call->getCallee())) &&
        call->getOperator() == clang::OO_Star)
      return;
  } else if (const auto *ref = llvm::dyn_cast<clang::DeclRefExpr>(value);
             ref && ref->getDecl() == f->getParamDecl(0)) {
    return;
  }
  analyzer.diag(r->getReturnLoc(), r, diag::autosar_assignment_operator_not_returning_this) << (member ? 1 : 0) << f;
}

void CheckNonVoidFunctionDeclaredNoreturn(LintASTAnalyzer &analyzer, const clang::FunctionDecl *f) {
  clang::QualType result = f->getReturnType();
  if (result.isNull() || result->isDependentType() || leftToOrigin(f))
    return;
  if (!f->isNoReturn() || result->isVoidType())
    return;
  analyzer.diagAtLocation(f->getLocation(), diag::non_void_function_declared_noreturn) << f << result;
}

void CheckOverloadedAddressOperator(LintASTAnalyzer &analyzer, const clang::FunctionDecl *f) {
  if (f->getOverloadedOperator() != clang::OO_Amp)
    return;
  // The operator is also the binary bitwise and. In a member the object is one operand, so unary
  // means no parameters: `A::operator&()` is reported and `A::operator&(int)` is not. A free
  // function is unary with one parameter.
  bool unary = llvm::isa<clang::CXXMethodDecl>(f) && !llvm::cast<clang::CXXMethodDecl>(f)->isStatic()
                   ? f->getNumParams() == 0
                   : f->getNumParams() == 1;
  if (unary)
    analyzer.diag(f->getLocation(), f, diag::overloaded_address_operator);
}

void CheckNonMemberShiftOperator(LintASTAnalyzer &analyzer, const clang::FunctionDecl *f) {
  clang::OverloadedOperatorKind kind = f->getOverloadedOperator();
  // Members are the ones reported. A member's left operand is its own class, so `stream << a`
  // could not be declared in the class of `a`.
  if ((kind == clang::OO_LessLess || kind == clang::OO_GreaterGreater) && llvm::isa<clang::CXXMethodDecl>(f))
    analyzer.diag(f->getLocation(), f, diag::non_member_shift_operator) << static_cast<const clang::NamedDecl *>(f);
}

} // namespace tarvex
