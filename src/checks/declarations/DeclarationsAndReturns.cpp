// Declarations and return statements: repeated pure declarations (9004), look-alike names
// in C (9046), goto (801), returned addresses of reference parameters (1780, 1940), a
// returned expression that begins on the next line (1791), copy assignment operators that
// do not return *this (1772), constructor and assignment templates that cannot be copy
// operations (1789, 1797), overloaded &&, || and comma (1753); and two usage recorders:
// classes named as the qualifier of a static member, function templates in use.
#include "ast/DeclUsageInfo.h"
#include "ast/ExpressionServices.h"
#include "ast/LintASTAnalyzer.h"
#include "core/ConfusableIdentifiers.h"
#include "core/FileSpans.h"
#include "core/Lint.h"
#include "core/ThreadState.h"
#include "core/TypographicalKeys.h"
#include "diag/catalogue/Catalogue.h"
#include "options/LintContext.h"
#include "contexts/LintContextManager.h"

#include "clang/AST/ASTContext.h"
#include "clang/AST/DeclCXX.h"
#include "clang/AST/DeclTemplate.h"
#include "clang/AST/ExprCXX.h"
#include "clang/Basic/SourceManager.h"

namespace tarvex {

namespace {

/// A declaration that declares without defining, friends excepted.
bool isPureDeclaration(const clang::FunctionDecl *f) {
  return !f->isThisDeclarationADefinition() && f->getFriendObjectKind() == clang::Decl::FOK_None;
}
bool isPureDeclaration(const clang::VarDecl *v) {
  // The query has three answers, not two: a C tentative definition is neither a full definition
  // nor DeclarationOnly, and so is not a pure declaration.
  return v->isThisDeclarationADefinition() == clang::VarDecl::DeclarationOnly &&
         v->getFriendObjectKind() == clang::Decl::FOK_None;
}

/// Reports 9004 at `d` when it is a pure declaration and a pure declaration written in the
/// source declares its entity before it.
template <class D> void reportRepeatedPureDeclaration(LintASTAnalyzer &analyzer, const D *d) {
  // The first declaration has nothing before it, so this exit spares the walk below in the common
  // case.
  if (d->isFirstDecl() || d->isImplicit() || !isPureDeclaration(d))
    return;
  // The walk passes over definitions, friends and implicit declarations until it finds a pure one.
  // In int f(); int f() { return 0; } int f(); the third is reported because of the first; without
  // the first, nothing would be. The return keeps it to one message per declaration.
  for (const D *r = d->getPreviousDecl(); r; r = r->getPreviousDecl())
    if (!r->isImplicit() && isPureDeclaration(r)) {
      analyzer.diagAtLocation(d->getLocation(), diag::object_function_previously_declared) << d;
      return;
    }
}

/// The parameter of a one-parameter template member, one reference stripped, is a
/// template type parameter.
bool takesTemplateParameterType(const clang::FunctionDecl *f) {
  // Parameters of type T, T &, const T & and T && pass, since one reference is removed and const
  // does not hide the parameter type. T * and std::vector<T> do not, as they merely contain T.
  if (f->getNumParams() != 1)
    return false;
  clang::QualType t = f->getParamDecl(0)->getType().getNonReferenceType();
  return t.getCanonicalType()->isTemplateTypeParmType();
}

} // namespace

void CheckObjectFunctionPreviouslyDeclared(LintASTAnalyzer &analyzer, const clang::FunctionDecl *f) {
  // Function templates, their specializations and members instantiated from class templates are
  // left out; only plain functions are compared with their earlier declarations.
  if (f->getTemplatedKind() != clang::FunctionDecl::TK_NonTemplate)
    return;
  reportRepeatedPureDeclaration(analyzer, f);
}

void CheckObjectFunctionPreviouslyDeclared(LintASTAnalyzer &analyzer, const clang::VarDecl *v) {
  // Parameters, variable templates and variables that come from a template or specialize one are
  // left out, which matches the restriction on functions above.
  if (llvm::isa<clang::ParmVarDecl>(v) || v->getDescribedVarTemplate() ||
      analyzer.astContext->getTemplateOrSpecializationInfo(v) ||
      v->getTemplateSpecializationKind() != clang::TSK_Undeclared)
    return;
  reportRepeatedPureDeclaration(analyzer, v);
}

void CheckTypographicalAmbiguity(LintASTAnalyzer &analyzer, const clang::NamedDecl *d) {
  // These exits come before the name is registered, so implicit and unnamed declarations never
  // become the earlier partner of a later name.
  if (analyzer.astContext->getLangOpts().CPlusPlus || d->isImplicit() || !currentContext().flag(Flag::ta))
    return;
  if (!d->getIdentifier())
    return;
  // This call both enters the name and looks for an earlier one, so it has to run for each
  // eligible declaration, not just for suspicious ones.
  const clang::NamedDecl *earlier = registerIdentifierKey(currentLint().typographicalKeys, d, *analyzer.sourceManager);
  if (!earlier || !earlier->getIdentifier())
    return;
  // The earlier declaration is only a candidate. The two spellings are compared again, and the
  // pair is dropped unless at least one confusion rule applies; the rules found also supply the
  // explanation in the message.
  unsigned rules = confusableNameKind(d->getName(), earlier->getName());
  if (rules == ConfusableNone)
    return;
  analyzer.diagAtLocation(d->getLocation(), diag::typographical_ambiguity)
      << d << earlier->getName() << explainIdentifierConfusion(rules);
  analyzer.diagAtLocation(earlier->getLocation(), diag::note_previous_declaration);
}

// A computed goto, goto *p;, is a different statement class and does not arrive here.
void CheckGotoConsideredHarmful(LintASTAnalyzer &analyzer, const clang::GotoStmt *s) {
  analyzer.diag(s->getGotoLoc(), s, diag::gotoconsideredharmful);
}

void CheckReturnedAddressOfRefParam(LintASTAnalyzer &analyzer, const clang::ReturnStmt *r) {
  // A return without a value yields null here and ends the check. The match is on the bare shape
  // &name; an overloaded & is an operator call and does not match.
  const auto *address = llvm::dyn_cast_or_null<clang::UnaryOperator>(r->getRetValue());
  if (!address || address->getOpcode() != clang::UO_AddrOf)
    return;
  const auto *ref = llvm::dyn_cast<clang::DeclRefExpr>(address->getSubExpr());
  const auto *parameter = ref ? llvm::dyn_cast<clang::ParmVarDecl>(ref->getDecl()) : nullptr;
  if (!parameter || !parameter->getType().getCanonicalType()->isReferenceType())
    return;
  // The constness is that of the referenced type, read through aliases: const int &p selects the
  // const message, int &p the other one.
  bool constant = parameter->getType().getNonReferenceType().getCanonicalType().isConstQualified();
  analyzer.diag(r->getReturnLoc(), r,
                constant ? diag::returning_address_of_const_ref_param : diag::transfering_address_of_ref_param)
      << static_cast<const clang::NamedDecl *>(parameter);
}

void CheckNoTokenAfterReturn(LintASTAnalyzer &analyzer, const clang::ReturnStmt *r) {
  const clang::Expr *value = r->getRetValue();
  if (!value || r->getReturnLoc().isInvalid() || value->getBeginLoc().isInvalid())
    return;
  const clang::SourceManager &sm = *analyzer.sourceManager;
  FileSpans &files = analyzer.fileSpans;
  // Expansion lines are compared, so return VALUE; with a macro counts as one line wherever the
  // macro is defined. A value that starts one line below return is reported, while one that starts
  // beside it and runs on is not.
  if (files.expansionLine(sm, r->getReturnLoc()) != files.expansionLine(sm, value->getBeginLoc()))
    analyzer.diag(r->getReturnLoc(), r, diag::no_token_after_return);
}

void CheckAssignmentOperatorNotReturningThis(LintASTAnalyzer &analyzer, const clang::ReturnStmt *r) {
  // The return statement does not know its function, so the analyzer's current function is asked.
  // Move assignment and other overloads of operator= are not copy assignment and end here.
  const auto *method = llvm::dyn_cast_or_null<clang::CXXMethodDecl>(analyzer.currentFunction());
  if (!method || !method->isCopyAssignmentOperator() || !r->getRetValue())
    return;
  const clang::Expr *value = ignoreParenImpCasts(r->getRetValue());
  // Outside templates *this is a built-in operator applied directly to the this expression;
  // parentheses and implicit casts were removed above.
  if (const auto *unary = llvm::dyn_cast<clang::UnaryOperator>(value);
      unary && llvm::isa<clang::CXXThisExpr>(unary->getSubExpr()))
    return;
  // In a class template the type of *this is dependent, so the operator may stay an unresolved
  // call to operator* with this as its one argument. The argument count separates it from a binary
  // multiplication; without this branch a correct return *this; there would be reported.
  if (const auto *call = llvm::dyn_cast<clang::CXXOperatorCallExpr>(value);
      call && call->getNumArgs() == 1 && llvm::isa<clang::CXXThisExpr>(call->getArg(0)))
    if (const auto *lookup = llvm::dyn_cast<clang::UnresolvedLookupExpr>(call->getCallee()->IgnoreImpCasts());
        lookup && lookup->getName().getCXXOverloadedOperator() == clang::OO_Star)
      return;
  analyzer.diag(r->getReturnLoc(), r, diag::assignment_operator_not_returning_this)
      << static_cast<const clang::NamedDecl *>(method);
}

// A constructor template is never a copy constructor, so the compiler still supplies its own. For
// struct S { template <class T> S(const T &); }; the message appears; declaring S(const S &) as
// well silences it.
void CheckConstructorTemplateLooksLikeCopyConstructor(LintASTAnalyzer &analyzer, const clang::FunctionTemplateDecl *t) {
  const auto *constructor = llvm::dyn_cast_or_null<clang::CXXConstructorDecl>(t->getTemplatedDecl());
  if (!constructor || constructor->getNumParams() != 1)
    return;
  // Which members the user declared is known only to the definition of the class, so a record
  // without one is passed over.
  const clang::CXXRecordDecl *record = constructor->getParent()->getDefinition();
  if (!record || record->hasUserDeclaredCopyConstructor() || !takesTemplateParameterType(constructor))
    return;
  analyzer.diagAtLocation(constructor->getBeginLoc(), diag::constructor_template_looks_like_a_copy_constructor)
      << static_cast<const clang::NamedDecl *>(t);
}

// The same reasoning as for constructors, applied to operator=: a template never replaces the
// implicit copy assignment, so a class that declares its own is not reported.
void CheckAssignmentOperatorTemplateWithoutCopyAssignment(LintASTAnalyzer &analyzer,
                                                          const clang::FunctionTemplateDecl *t) {
  const auto *method = llvm::dyn_cast_or_null<clang::CXXMethodDecl>(t->getTemplatedDecl());
  if (!method || method->getOverloadedOperator() != clang::OO_Equal || method->getNumParams() != 1)
    return;
  const clang::CXXRecordDecl *record = method->getParent()->getDefinition();
  if (!record || record->hasUserDeclaredCopyAssignment() || !takesTemplateParameterType(method))
    return;
  analyzer.diagAtLocation(method->getLocation(),
                          diag::assignment_operator_template_in_class_without_user_declared_copy_assignment_operator)
      << static_cast<const clang::NamedDecl *>(method) << static_cast<const clang::NamedDecl *>(record);
}

void RecordFunctionTemplateSpecializations(LintASTAnalyzer &, const clang::FunctionTemplateDecl *t) {
  clang::FunctionDecl *templated = t->getTemplatedDecl();
  // One specialization, implicit or explicit, is enough to count as use. The mark changes the
  // syntax tree itself, on the function inside the template, so it must be set before anything
  // reads it there.
  if (templated && !t->specializations().empty())
    templated->setReferenced();
}

// An overloaded operator is a function call and evaluates both operands: in p && *p the right side
// runs even when p is null. Declarations and definitions are reported alike.
void CheckLossOfShortCircuit(LintASTAnalyzer &analyzer, const clang::FunctionDecl *f) {
  clang::OverloadedOperatorKind op = f->getOverloadedOperator();
  if (op == clang::OO_AmpAmp || op == clang::OO_PipePipe || op == clang::OO_Comma)
    analyzer.diagAtLocation(f->getBeginLoc(), diag::loss_of_short_circuit) << static_cast<const clang::NamedDecl *>(f);
}

void RecordQualifyingClassUsage(LintASTAnalyzer &, const clang::DeclRefExpr *ref) {
  const clang::NestedNameSpecifier *qualifier = ref->getQualifier();
  if (!qualifier)
    return;
  const clang::ValueDecl *d = ref->getDecl();
  // Only static methods and static data members count; an enumerator or a non-static member named
  // through a class leaves this false.
  bool staticMember = false;
  if (const auto *method = llvm::dyn_cast<clang::CXXMethodDecl>(d))
    staticMember = method->isStatic();
  else if (const auto *v = llvm::dyn_cast<clang::VarDecl>(d))
    staticMember = !llvm::isa<clang::ParmVarDecl>(v) && v->getDeclContext()->isRecord();
  if (!staticMember)
    return;
  // A namespace or the global :: qualifier names no class to mark.
  if (qualifier->getKind() != clang::NestedNameSpecifier::TypeSpec &&
      qualifier->getKind() != clang::NestedNameSpecifier::TypeSpecWithTemplate)
    return;
  // The class marked is the one written, not the one that declares the member: Derived::n marks
  // Derived even if n belongs to Base. The mark goes on the canonical declaration so that all
  // redeclarations share it, and a qualifier that is not a known class, such as a template
  // parameter, gives null.
  if (const clang::CXXRecordDecl *record = qualifier->getAsType()->getAsCXXRecordDecl())
    usageInfo(record->getCanonicalDecl()).referenced = 1;
}

} // namespace tarvex
