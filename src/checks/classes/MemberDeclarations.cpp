// How a class declares its members and bases: default arguments of virtual functions
// (1735), assignment operators that are not copy or move assignments (1721, 1919) or do
// not return a reference to the class (1941, 1722), 'inline' on virtual functions (1558)
// and its absence on member functions defined in the class (9449), base specifiers
// without an access specifier (1505), data members hiding inherited members (1516) and
// repeated friend declarations (1533).
#include "ast/DeclarationServices.h"
#include "ast/LintASTAnalyzer.h"
#include "diag/catalogue/Catalogue.h"

#include "clang/AST/ASTContext.h"
#include "clang/AST/DeclCXX.h"
#include "clang/AST/DeclFriend.h"
#include "clang/AST/DeclTemplate.h"
#include "ast/ExpressionServices.h"
#include "exprs/SideEffects.h"
#include "clang/AST/Attr.h"
#include "clang/AST/Expr.h"
#include "clang/Basic/SourceManager.h"
#include <algorithm>

namespace tarvex {

namespace {

// Judges single declarations of a clang AST, with one free function per check: a check returns at
// the first condition that clears or excludes the declaration, and otherwise reports through the
// analyzer. Small predicates hold the conditions that several checks share, and the checks do not
// call each other. The member hiding check fills a per-class name index kept in the analyzer, so
// later classes with the same bases reuse it. Some checks also read the analyzer's instantiation
// stack, so that code in a template is judged in the template and not again in its instantiations.
const clang::NamedDecl *named(const clang::NamedDecl *d) { return d; }

/// A user-written copy or move assignment operator whose type is known; a deleted one is
/// never called, so what it returns does not matter.
bool isWrittenCopyOrMoveAssignment(const clang::CXXMethodDecl *m) {
  // Deletion is read on the canonical, that is first, declaration because `= delete` has to be
  // written there. An operator written as `= default` is not implicit, so it still counts as
  // user-written.
  return !m->getType()->isDependentType() && !m->isImplicit() && !m->getCanonicalDecl()->isDeleted() &&
         (m->isCopyAssignmentOperator() || m->isMoveAssignmentOperator());
}

/// Base paths longer than this are walked once per class instead of once per path.
constexpr size_t kMaxBasePaths = 1024;

/// The classes reached through the bases of `c`, depth first, each base before its own
/// bases; a class reached along several paths is listed once per path (up to a bound).
void collectBasePaths(const clang::CXXRecordDecl *c, std::vector<const clang::CXXRecordDecl *> &out,
                      llvm::SmallPtrSetImpl<const clang::CXXRecordDecl *> &open) {
  // `open` holds the classes on the path being walked, not all classes seen. With D : B, C and
  // both B and C deriving from A, the result for D is B, A, C, A.
  for (const clang::CXXBaseSpecifier &base : c->bases()) {
    const clang::CXXRecordDecl *d = base.getType()->getAsCXXRecordDecl();
    d = d ? d->getDefinition() : nullptr;
    // A dependent base has no class declaration and is skipped. The size bound is tested before
    // the insertion, so a class turned away by it leaves no stale entry in `open`.
    if (!d || out.size() >= kMaxBasePaths || !open.insert(d).second)
      continue;
    out.push_back(d);
    collectBasePaths(d, out, open);
    // Taking the class off the path again is what lets a sibling path list it a second time.
    open.erase(d);
  }
}

/// The member functions (constructors and destructors left out) and then the data members
/// of the class by name, built once per class for the unit.
const llvm::StringMap<std::vector<const clang::Decl *>> &memberNameIndex(LintASTAnalyzer &analyzer,
                                                                        const clang::CXXRecordDecl *d) {
  // The map owns each index through a pointer, so the returned reference refers to the index
  // itself and not to the map's slot. A class without named members still gets an empty index and
  // is not scanned again.
  auto &slot = analyzer.memberNameIndexes[d];
  if (!slot) {
    slot = std::make_unique<llvm::StringMap<std::vector<const clang::Decl *>>>();
    // Overloads share one entry, in declaration order. Member function templates are not methods
    // to clang, nor are static data members fields, so neither kind enters the index.
    for (const clang::CXXMethodDecl *m : d->methods())
      if (!llvm::isa<clang::CXXConstructorDecl, clang::CXXDestructorDecl>(m))
        (*slot)[m->getNameAsString()].push_back(m);
    for (const clang::FieldDecl *g : d->fields())
      if (g->getDeclName())
        (*slot)[g->getNameAsString()].push_back(g);
  }
  return *slot;
}

} // namespace

void CheckVirtualFunctionDefaultParameter(LintASTAnalyzer &analyzer, const clang::CXXMethodDecl *m) {
  // Judging only the first declaration keeps an out-of-class definition from being reported again.
  // An override counts as virtual even without the keyword. The default is taken from the static
  // type while the body comes from the dynamic type: with `f(int = 1)` in the base and `f(int =
  // 2)` in the override, a call through a base pointer runs the override with 1.
  if (!m->isVirtual() || m->getCanonicalDecl() != m)
    return;
  for (const clang::ParmVarDecl *p : m->parameters())
    if (p->hasDefaultArg())
      analyzer.diagAtLocation(p->getLocation(), diag::virtual_function_default_parameter)
          << p->getNameAsString() << named(m);
}

void CheckNonCopyMoveAssignment(LintASTAnalyzer &analyzer, const clang::CXXMethodDecl *m) {
  // Reports an operator such as `operator=(int)` only in a class that declares neither a copy nor
  // a move assignment itself; one of either kind silences it.
  // CheckAssignmentOperatorIsNotCopyOrMove has no such exemption.
  if (m->getOverloadedOperator() != clang::OO_Equal || m->isCopyAssignmentOperator() ||
      m->isMoveAssignmentOperator())
    return;
  const clang::CXXRecordDecl *c = m->getParent()->getDefinition();
  if (!c || c->hasUserDeclaredCopyAssignment() || c->hasUserDeclaredMoveAssignment())
    return;
  analyzer.diagAtLocation(m->getOuterLocStart(), diag::non_copy_move_assignment) << named(c);
}

void CheckVirtualInline(LintASTAnalyzer &analyzer, const clang::CXXMethodDecl *m) {
  // Only a written `inline` counts. A virtual function defined in the class body is implicitly
  // inline but passes.
  if (m->isInlineSpecified() && m->isVirtual())
    analyzer.diagAtLocation(m->getOuterLocStart(), diag::virtual_inline);
}

void CheckAssignmentOpExpectedConstRefToClass(LintASTAnalyzer &analyzer, const clang::CXXMethodDecl *m) {
  // The only accepted result is a reference to the const class: for class A, `const A &` passes,
  // while `A &`, `A` and `void` are reported.
  if (!isWrittenCopyOrMoveAssignment(m))
    return;
  const clang::CXXRecordDecl *c = m->getParent();
  clang::QualType result = m->getReturnType();
  if (result->isReferenceType()) {
    clang::QualType referenced = result->getPointeeType();
    const clang::CXXRecordDecl *r = result->getPointeeCXXRecordDecl();
    // Canonical declarations are compared because a class that is declared several times has
    // several declaration objects.
    if (isConstQualifiedType(referenced) && r && r->getCanonicalDecl() == c->getCanonicalDecl())
      return;
  }
  clang::ASTContext &context = *analyzer.astContext;
  analyzer.diagAtLocation(m->getLocation(), diag::assignment_op_expected_const_ref_to_class)
      << named(m) << context.getLValueReferenceType(context.getRecordType(c).withConst())
      << (m->isCopyAssignmentOperator() ? "copy" : "move");
}

void CheckAssignmentOperatorShouldReturnReferenceToClass(LintASTAnalyzer &analyzer,
                                                         const clang::CXXMethodDecl *m) {
  // Any reference satisfies this check, whatever it refers to, so `A &` passes here although
  // CheckAssignmentOpExpectedConstRefToClass reports it. Returning `A`, `A *` or `void` is
  // reported by both.
  if (!isWrittenCopyOrMoveAssignment(m) || m->getReturnType()->isReferenceType())
    return;
  clang::ASTContext &context = *analyzer.astContext;
  analyzer.diagAtLocation(m->getLocation(), diag::assignment_operator_should_return_reference_to_class)
      << named(m) << context.getLValueReferenceType(context.getRecordType(m->getParent()));
}

void CheckInlinedMemberFunctionNotMarkedInline(LintASTAnalyzer &analyzer, const clang::CXXMethodDecl *m) {
  // A function defined in its class is inline with or without the keyword, so this concerns the
  // spelling alone. Left out are functions with no body of their own to mark (deleted, defaulted,
  // implicit), constexpr ones, which are implicitly inline anyway, lambda call operators, and
  // everything that belongs to a template.
  if (!m->isThisDeclarationADefinition() || m->isInlineSpecified() || m->isOutOfLine() || m->isImplicit() ||
      m->getTemplatedKind() != clang::FunctionDecl::TK_NonTemplate || m->isDependentContext() ||
      m->getFirstDecl()->isDeleted() || m->isDefaulted() || m->isConstexpr() || m->getParent()->isLambda())
    return;
  analyzer.diagAtLocation(m->getOuterLocStart(), diag::inlined_member_function_not_marked_inline) << named(m);
}

void CheckImplicitBaseProtection(LintASTAnalyzer &analyzer, const clang::CXXRecordDecl *c) {
  if (!c->hasDefinition())
    return;
  // The access must be read as written, since the effective access of a base is filled in with the
  // default and would not be `AS_none`. The flag passed to the message tells whether the derived
  // class uses the keyword `class`, where the default is private, or `struct`, where it is public.
  for (const clang::CXXBaseSpecifier &base : c->bases())
    if (base.getAccessSpecifierAsWritten() == clang::AS_none)
      analyzer.diagAtLocation(base.getBeginLoc(), diag::implicit_base_protection) << int(base.isBaseOfClass());
}

void CheckDataMemberHidesMember(LintASTAnalyzer &analyzer, const clang::CXXRecordDecl *c) {
  // Only the declaration that is the definition goes on, so forward declarations do not repeat the
  // reports.
  if (!c->isCompleteDefinition() || c->isInvalidDecl() || c->getNumBases() == 0 || c->field_empty())
    return;
  std::vector<const clang::CXXRecordDecl *> bases;
  llvm::SmallPtrSet<const clang::CXXRecordDecl *, 8> open;
  // The list depends only on the class, so it is built once and used for all fields.
  collectBasePaths(c, bases, open);
  for (const clang::FieldDecl *f : c->fields()) {
    // Unnamed bit-fields and anonymous structures hide nothing.
    if (!f->getDeclName())
      continue;
    std::string name = f->getNameAsString();
    for (const clang::CXXRecordDecl *d : bases) {
      const auto &index = memberNameIndex(analyzer, d);
      auto found = index.find(name);
      if (found == index.end())
        continue;
      // There is one report per hidden declaration and path: a base with three overloads of `x`
      // gives three, and a base reached along two paths gives its reports twice. Access plays no
      // part, so private base members count too. The cast holds because the index stores only
      // methods and fields.
      for (const clang::Decl *hidden : found->second)
        analyzer.diagAtLocation(f->getLocation(), diag::data_member_hides_member)
            << named(f) << llvm::cast<clang::NamedDecl>(hidden);
    }
  }
}

void CheckAssignmentOperatorIsNotCopyOrMove(LintASTAnalyzer &analyzer, const clang::CXXRecordDecl *c) {
  if (!c->hasDefinition())
    return;
  for (const clang::CXXMethodDecl *m : c->methods()) {
    // The test for zero parameters protects the index below, where an unsigned 0 - 1 would wrap
    // around.
    if (m->getOverloadedOperator() != clang::OO_Equal || m->isCopyAssignmentOperator() ||
        m->isMoveAssignmentOperator() || m->getNumParams() == 0)
      continue;
    // The last parameter is the right-hand operand even when an explicit object parameter comes
    // first. The canonical type sees through typedefs: `operator=(int &&)` gives 1,
    // `operator=(int)` gives 0.
    bool move = m->getParamDecl(m->getNumParams() - 1)->getType().getCanonicalType()->isRValueReferenceType();
    analyzer.diagAtLocation(m->getLocation(), diag::assignment_operator_is_not_copy_or_move)
        << named(m) << int(move);
  }
}

void CheckDuplicateFriend(LintASTAnalyzer &analyzer, const clang::CXXRecordDecl *c) {
  if (!c->isCompleteDefinition() || !c->hasFriends())
    return;
  // Friends in the order they are written (the class's own friend list runs backwards).
  llvm::SmallPtrSet<const void *, 8> types, declarations;
  for (const clang::Decl *member : c->decls()) {
    const auto *f = llvm::dyn_cast<clang::FriendDecl>(member);
    if (!f)
      continue;
    bool repeated = false;
    // The key is the type as spelled, without its outer qualifiers, so a typedef and the class it
    // names are different keys. Friend functions are keyed by canonical declaration, which their
    // redeclarations share. The first mention fills the set, and each later one is reported.
    if (const clang::TypeSourceInfo *type = f->getFriendType())
      repeated = !types.insert(type->getType().getUnqualifiedType().getAsOpaquePtr()).second;
    else if (const clang::NamedDecl *d = f->getFriendDecl())
      repeated = !declarations.insert(d->getCanonicalDecl()).second;
    if (repeated)
      analyzer.diagAtLocation(f->getLocation(), diag::duplicate_friend) << named(c);
  }
}

} // namespace tarvex

// Member functions and deallocation functions: a non-const operator[] without a const
// twin (9187), a member operator delete of a non-final class that takes no size (1531), a
// virtual function introduced in a final class (1779), a virtual function overriding one
// of another access (1768), an operator delete whose body does not begin by testing its
// pointer (1532); and alignment attributes that are repeated or zero (9205, 9203).
namespace tarvex {

namespace {

bool isOperatorDelete(const clang::FunctionDecl *f) {
  clang::OverloadedOperatorKind kind = f->getOverloadedOperator();
  return kind == clang::OO_Delete || kind == clang::OO_Array_Delete;
}

/// A user-written body carried by this declaration.
bool hasOwnBody(const clang::FunctionDecl *f) {
  // The final test matters when clang has put off parsing a template's body: the declaration then
  // claims a body but has no statement to give. CheckOperatorDeleteNullCheck casts the body and
  // needs it to be non-null.
  return f->doesThisDeclarationHaveABody() && !f->isImplicit() && f->getBody();
}

bool isParameterReference(const clang::Expr *e) {
  const auto *ref = llvm::dyn_cast_or_null<clang::DeclRefExpr>(e ? ignoreParenImpCasts(e) : nullptr);
  return ref && llvm::isa<clang::ParmVarDecl>(ref->getDecl());
}

/// Whether the condition tests a parameter: `p`, `!p`, `p == x`, `x != p`, the left-most
/// operand of `||`.
bool testsParameter(const clang::Expr *condition) {
  // Only the operand evaluated first counts: `!p || done` passes on `!p`. A binary operator other
  // than `==` and `!=` ends the search, so `p && done` is not accepted. The other side of a
  // comparison is not looked at, and any parameter will do, not just the first.
  const clang::Expr *c = leftmostOfLogicalOr(condition);
  if (const auto *binary = llvm::dyn_cast_or_null<clang::BinaryOperator>(c))
    return binary->isEqualityOp() &&
           (isParameterReference(binary->getLHS()) || isParameterReference(binary->getRHS()));
  if (const auto *unary = llvm::dyn_cast_or_null<clang::UnaryOperator>(c))
    return unary->getOpcode() == clang::UO_LNot && isParameterReference(unary->getSubExpr());
  return isParameterReference(c);
}

} // namespace

void CheckSubscriptOperatorConstVersion(LintASTAnalyzer &analyzer, const clang::CXXMethodDecl *m) {
  // Inside an instantiation nothing is reported, because the template's own declaration is judged
  // instead.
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
  // An object of a derived class may be freed through this operator and be larger than its class,
  // which only a size argument reveals. A final class has no derived classes, so its size is
  // known.
  if (owner->hasAttr<clang::FinalAttr>())
    return;
  // Parameter 0 is the pointer, so the size is looked for at index 1. `std::align_val_t` is a
  // scoped enumeration and not integral, so `(void *, std::align_val_t)` does not count as sized.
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
  // With a dependent base it cannot yet be known whether the function overrides something.
  if (hasDependentBase(owner))
    return;
  if (!analyzer.instantiationStack.empty()) {
    const clang::CXXRecordDecl *pattern = owner->getTemplateInstantiationPattern();
    // An instantiation is judged only if its template had a dependent base. For `struct D final :
    // T` with a virtual `f`, D<B> is reported when B has no matching virtual function.
    if (!pattern || !pattern->hasDefinition() || !hasDependentBase(pattern->getDefinition()))
      return;
  }
  // A final class cannot be derived from, so a virtual function that overrides nothing there can
  // never be overridden either.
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
    if (o->getAccess() != m->getAccess())
      analyzer.diagAtLocation(m->getLocation(), diag::virtual_function_different_access)
          << accessSpecifierName(m->getAccess()) << m << accessSpecifierName(o->getAccess())
          << o->getParent();
    // The first overridden method decides, whether or not its access differs, so a function gets
    // at most one report.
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
  SideEffectSet effects = analyzer.sideEffects().computeSideEffects(body, /*inAsm=*/false);
  if (!hasDeepModification(effects))
    return;
  // Constness picks the message, not whether to report: a method of either kind with a deep
  // modification gets one. Constructors and destructors were dropped above since they cannot be
  // const.
  analyzer.diagAtLocation(m->getLocation(), m->isConst()
                                                ? diag::const_function_contains_deep_modification
                                                : diag::non_const_function_contains_deep_modification)
      << m;
}

void CheckOperatorDeleteNullCheck(LintASTAnalyzer &analyzer, const clang::FunctionDecl *f) {
  if (f->isInvalidDecl() || !hasOwnBody(f) || !isOperatorDelete(f) || f->getNumParams() < 1)
    return;
  const auto *body = llvm::dyn_cast<clang::CompoundStmt>(f->getBody());
  // An empty body does nothing with the pointer, so it needs no test.
  if (!body || body->body_empty() || !body->body_front())
    return;
  if (const auto *first = llvm::dyn_cast<clang::IfStmt>(body->body_front())) {
    // An `if consteval` has no condition and is let through. The test has to be the very first
    // statement: `if (p) free(p);` passes, but a logging call before it leads to the report.
    if (!first->getCond() || testsParameter(first->getCond()))
      return;
  }
  analyzer.diagAtLocation(f->getLocation(), diag::op_del_not_checking_for_null) << f;
}

void CheckAlignmentSpecifiers(LintASTAnalyzer &analyzer, const clang::Decl *d) {
  if (!d->hasAttrs() || d->isInvalidDecl())
    return;
  if (const auto *v = llvm::dyn_cast<clang::VarTemplateSpecializationDecl>(d))
    if (!v->isExplicitSpecialization())
      return;
  if (!analyzer.instantiationStack.empty())
    return;
  // Inside this function the name means this variable, which hides the helper function `named`.
  const auto *named = llvm::dyn_cast<clang::NamedDecl>(d);
  if (!named)
    return;
  const clang::SourceManager &sm = *analyzer.sourceManager;
  llvm::SmallVector<const clang::AlignedAttr *, 4> aligned;
  for (const clang::Attr *a : d->attrs())
    if (const auto *attr = llvm::dyn_cast<clang::AlignedAttr>(a))
      if (!attr->isInherited() && !attr->isImplicit())
        aligned.push_back(attr);
  // Source order decides which specifier is the repeated one. Invalid locations sort first and
  // compare equal to each other, which keeps the ordering consistent.
  std::stable_sort(aligned.begin(), aligned.end(), [&](const clang::AlignedAttr *a, const clang::AlignedAttr *b) {
    clang::SourceLocation la = a->getRange().getBegin(), lb = b->getRange().getBegin();
    if (la.isInvalid() || lb.isInvalid())
      return la.isInvalid() && lb.isValid();
    return sm.isBeforeInTranslationUnit(la, lb);
  });
  clang::SourceLocation previous;
  for (const clang::AlignedAttr *attr : aligned) {
    clang::SourceLocation here = attr->getRange().getBegin();
    // Each specifier is paired with the one before it: of three, the second is reported with a
    // note on the first, and the third with a note on the second.
    if (previous.isValid()) {
      analyzer.diagAtLocation(here, diag::multiple_alignment_specifiers) << named;
      analyzer.diagAtLocation(previous, diag::previous_alignment_attribute);
    }
    // This must come before the `continue`s below, so that a specifier without a usable expression
    // still counts as the previous one.
    previous = here;
    if (!attr->isAlignmentExpr())
      continue;
    const clang::Expr *e = attr->getAlignmentExpr();
    if (!e || e->isValueDependent())
      continue;
    // The expression is evaluated, so `alignas(8 - 8)` is caught as well as `alignas(0)`.
    // `alignas(T)` names a type and was skipped above.
    if (std::optional<llvm::APSInt> value = integerConstant(e, *analyzer.astContext))
      if (value->isZero())
        analyzer.diag(e->getBeginLoc(), e, diag::zero_alignment_specifier) << named;
  }
}

} // namespace tarvex
