// Constructors: a new expression in a constructor of a class without a user-provided copy
// constructor (1733), copy assignment operator (1732) or destructor (1524); bases left out
// of the member initializers (1928, 1538) and data members left out of them (1927); copy
// constructors whose parameter is no const reference (1724); constructors usable for
// implicit conversions (1931, 9169); unqualified virtual calls on the object under
// construction or destruction (1506) or from any non-static member function (1933).
#include "ast/AncestorSearch.h"
#include "ast/LintASTAnalyzer.h"
#include "diag/catalogue/Catalogue.h"

#include "clang/AST/DeclCXX.h"
#include "clang/AST/ExprCXX.h"
#include "llvm/ADT/SmallPtrSet.h"
#include "clang/AST/Attr.h"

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

/// Whether the definition, the pattern not deleted or defaulted, can be judged for the
/// members its initializers leave out.
bool judgesMemberInitializers(const clang::CXXConstructorDecl *ctor) {
  return ctor->isThisDeclarationADefinition() && !isDeletedOrDefaulted(ctor);
}

/// The constructor whose initializers decide what `ctor` initializes: `ctor` itself, or at
/// the end of its chain of delegations; null when a target is missing or the chain runs in
/// a cycle (a second pointer advancing every other step meets the first).
const clang::CXXConstructorDecl *initializingConstructor(const clang::CXXConstructorDecl *ctor) {
  auto delegates = [](const clang::CXXConstructorDecl *c) {
    return c->getNumCtorInitializers() == 1 && (*c->init_begin())->isDelegatingInitializer();
  };
  const clang::CXXConstructorDecl *slow = ctor, *fast = ctor;
  bool advanceSlow = false;
  while (delegates(fast)) {
    const clang::CXXConstructorDecl *target = fast->getTargetConstructor();
    if (!target)
      return nullptr;
    // The target's initializers are those of its definition.
    if (const clang::FunctionDecl *definition = target->getDefinition())
      target = llvm::cast<clang::CXXConstructorDecl>(definition);
    fast = target;
    if (advanceSlow) {
      const clang::CXXConstructorDecl *next = slow->getTargetConstructor();
      if (const clang::FunctionDecl *definition = next ? next->getDefinition() : nullptr)
        next = llvm::cast<clang::CXXConstructorDecl>(definition);
      slow = next;
    }
    advanceSlow = !advanceSlow;
    if (slow && slow == fast)
      return nullptr;
  }
  return fast;
}

/// An unqualified call of a virtual member function on `this` (written or implicit),
/// where neither the class that `this` points to nor the function is final.
bool isUnqualifiedVirtualCallOnThis(const clang::CXXMemberCallExpr *call) {
  const clang::Expr *object = call->getImplicitObjectArgument();
  const auto *self = object ? llvm::dyn_cast<clang::CXXThisExpr>(object->IgnoreImplicit()) : nullptr;
  if (!self)
    return false;
  const clang::CXXRecordDecl *thisClass = self->getType()->getPointeeCXXRecordDecl();
  if (thisClass && thisClass->hasAttr<clang::FinalAttr>())
    return false;
  if (const auto *member = llvm::dyn_cast<clang::MemberExpr>(call->getCallee()->IgnoreParens());
      member && member->hasQualifier())
    return false;
  const clang::CXXMethodDecl *method = call->getMethodDecl();
  if (!method || method->hasAttr<clang::FinalAttr>())
    return false;
  const clang::CXXMethodDecl *canonical = method->getCanonicalDecl();
  return canonical->isVirtualAsWritten() || canonical->isPureVirtual() ||
         canonical->size_overridden_methods() > 0;
}

/// One of the standard library's owning pointers, which delete what they hold.
bool isStdOwningPointer(clang::QualType type) {
  const clang::CXXRecordDecl *r = type.isNull() ? nullptr : type->getAsCXXRecordDecl();
  if (!r || !r->getIdentifier() || !r->isInStdNamespace())
    return false;
  llvm::StringRef name = r->getName();
  return name == "unique_ptr" || name == "shared_ptr" || name == "auto_ptr";
}

/// Whether `parent` hands the value of its child `child` to an owning pointer: constructs
/// one from it (a member initializer `p(new T)`, `std::unique_ptr<T>(new T)`) or resets one
/// to it.
bool takesOwnership(const clang::Stmt *parent, const clang::Stmt *child) {
  if (const auto *construct = llvm::dyn_cast<clang::CXXConstructExpr>(parent))
    return isStdOwningPointer(construct->getType());
  const auto *call = llvm::dyn_cast<clang::CXXMemberCallExpr>(parent);
  if (!call || call->getNumArgs() == 0 || call->getArg(0) != child)
    return false;
  const clang::CXXMethodDecl *method = call->getMethodDecl();
  return method && method->getIdentifier() && method->getName() == "reset" &&
         isStdOwningPointer(call->getObjectType());
}

} // namespace

void CheckNewInConstructor(LintASTAnalyzer &analyzer, const clang::CXXNewExpr *e) {
  // Placement into storage the object already has allocates nothing.
  if (e->getOperatorNew() && e->getOperatorNew()->isReservedGlobalPlacementOperator())
    return;
  const clang::CXXConstructorDecl *ctor = findEnclosingConstructor(analyzer, e);
  if (!ctor)
    return;
  // A new expression inside another one is reported with the outer one only; whether the
  // expression stands in the body or in a member initializer decides which declaration
  // of the constructor it belongs to.
  // What an owning pointer takes at once is deleted with it and shared or not copied with
  // the object: no destructor or copy operation of the class's own is missing.
  bool nested = false, inBody = false, handedOn = false, owned = false;
  const clang::Stmt *body = ctor->getBody();
  visitWalkAncestors(analyzer, e, [&](const clang::Stmt *parent, const clang::Stmt *child) {
    if (!handedOn && parent) {
      const auto *conditional = llvm::dyn_cast<clang::ConditionalOperator>(parent);
      if (conditional ? conditional->getCond() == child
                      : !llvm::isa<clang::ImplicitCastExpr, clang::ParenExpr, clang::CXXBindTemporaryExpr,
                                   clang::MaterializeTemporaryExpr>(parent)) {
        handedOn = true;
        owned = takesOwnership(parent, child);
      }
    }
    if (llvm::isa_and_nonnull<clang::CXXNewExpr>(parent))
      nested = true;
    if (parent && parent == body)
      inBody = true;
    return nested || inBody;
  }, /*throughLocalDeclarations=*/true);
  if (nested || owned)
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

void CheckCtorInitializerLacksMember(LintASTAnalyzer &analyzer, const clang::CXXConstructorDecl *ctor) {
  if (!judgesMemberInitializers(ctor) || ctor->isTemplateInstantiation())
    return;
  const clang::CXXRecordDecl *c = ctor->getParent();
  if (c->isUnion())
    return;
  llvm::SmallPtrSet<const clang::FieldDecl *, 16> required;
  for (const clang::FieldDecl *field : c->fields())
    if (!field->hasInClassInitializer())
      required.insert(field);
  if (required.empty())
    return;
  const clang::CXXConstructorDecl *chosen = initializingConstructor(ctor);
  if (!chosen || !judgesMemberInitializers(chosen))
    return;
  llvm::SmallPtrSet<const clang::RecordDecl *, 4> initializedUnions;
  for (const clang::CXXCtorInitializer *init : chosen->inits()) {
    if (const clang::IndirectFieldDecl *indirect = init->getIndirectMember();
        indirect && indirect->getChainingSize() >= 2) {
      for (const clang::RecordDecl *r = indirect->getAnonField()->getParent();
           r && r->isAnonymousStructOrUnion();
           r = llvm::dyn_cast<clang::RecordDecl>(r->getDeclContext()))
        if (r->isUnion())
          initializedUnions.insert(r);
      continue;
    }
    if (const clang::FieldDecl *field = init->getMember(); field && init->isWritten())
      required.erase(field);
  }
  for (const clang::FieldDecl *field : c->fields()) {
    if (!required.count(field))
      continue;
    if (field->isAnonymousStructOrUnion())
      if (const clang::RecordDecl *r = field->getType()->getAsRecordDecl(); r && initializedUnions.count(r))
        continue;
    // An anonymous structure or union member is named by its type, which carries the
    // class's name already.
    const clang::NamedDecl *named = field;
    if (field->isAnonymousStructOrUnion())
      if (const clang::RecordDecl *r = field->getType()->getAsRecordDecl())
        named = r;
    analyzer.diag(ctor->getLocation(), ctor, diag::ctor_initializer_lacks_member) << named;
  }
}

void CheckVirtualCallInConstructorOrDestructor(LintASTAnalyzer &analyzer, const clang::CXXMemberCallExpr *call) {
  if (!isUnqualifiedVirtualCallOnThis(call))
    return;
  const clang::FunctionDecl *function = findEnclosingFunction(analyzer);
  const char *where = llvm::isa_and_nonnull<clang::CXXDestructorDecl>(function)    ? "destructor"
                      : llvm::isa_and_nonnull<clang::CXXConstructorDecl>(function) ? "constructor"
                                                                                   : nullptr;
  if (where)
    analyzer.diag(call->getBeginLoc(), call, diag::virtual_call_in_constructor_or_destructor)
        << static_cast<const clang::NamedDecl *>(call->getMethodDecl()) << where;
}

void CheckVirtualCallInNonStaticFunction(LintASTAnalyzer &analyzer, const clang::CXXMemberCallExpr *call) {
  if (!isUnqualifiedVirtualCallOnThis(call))
    return;
  const auto *method = llvm::dyn_cast_or_null<clang::CXXMethodDecl>(findEnclosingFunction(analyzer));
  if (method && !method->isStatic())
    analyzer.diag(call->getBeginLoc(), call, diag::virtual_call_in_non_static_function)
        << static_cast<const clang::NamedDecl *>(call->getMethodDecl());
}

} // namespace tarvex
