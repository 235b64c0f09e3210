// C++ classes and their special members: a copy constructor or copy assignment operator
// that copies a pointer member (1554, 1555), a public non-virtual destructor of a class
// that is not final (9441), a destructor virtual only through its base (1908), a non-const
// member function called on a temporary (1793), a copy or move constructor initializing a
// base with a constructor of another kind (1738), a reference member bound to a parameter
// that is no reference (1570); and the record that a constructor is used. Messages 1577
// (classes) and 1795 (template declarations) have no diagnostic: their slots only ask the
// gate, which computes the context's set of possible messages, and issue nothing.
#include "ast/DeclUsageInfo.h"
#include "ast/ExpressionServices.h"
#include "ast/LintASTAnalyzer.h"
#include "diag/catalogue/Catalogue.h"

#include "clang/AST/DeclCXX.h"
#include "clang/AST/DeclTemplate.h"
#include "clang/AST/ExprCXX.h"
#include "ast/AncestorSearch.h"
#include "ast/DeclarationServices.h"
#include "clang/AST/ASTContext.h"
#include "clang/AST/Attr.h"
#include <string>
#include <vector>

namespace tarvex {

namespace {

/// The field a member access names, when its base (as written) passes `base`.
template <typename BaseTest>
const clang::FieldDecl *fieldOf(const clang::Expr *e, BaseTest base) {
  const auto *member = llvm::dyn_cast<clang::MemberExpr>(ignoreParenImpCasts(e));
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

// How classes, their members and their special member functions are written: implicit
// function-to-pointer decay (9147), data members of zero size (1501), implicit non-trivial
// destructors (1907), copy assignment operators taking no const reference (1720, 1719),
// non-trivial destructors over bases whose destructors are trivial or not virtual (1510,
// 1509), several bases that are not interfaces (9432 with 831), bases that are not
// abstract (1932), casts to reference types (1920), public data in classes (1925),
// non-private data in non-POD records (9150), non-member functions returning references
// (1929), conversion operators that are not explicit (1930), the return types of
// increment and decrement operators (1758, 1759).
namespace tarvex {

namespace {

const clang::NamedDecl *named(const clang::NamedDecl *d) { return d; }

/// Deleted or defaulted, asked of the canonical declaration of the instantiation pattern
/// (the function itself when it has none).
bool patternDeletedOrDefaulted(const clang::FunctionDecl *f) {
  const clang::FunctionDecl *pattern = f->getTemplateInstantiationPattern();
  const clang::FunctionDecl *canonical = (pattern ? pattern : f)->getCanonicalDecl();
  return canonical->isDeleted() || canonical->isDefaulted();
}

/// Whether a member keeps `c` from being an interface: anything but pure virtual member
/// functions, static members and (before C++11) static const data, and everything that is
/// not public. Deleted and defaulted functions, types, aliases, friends, access specifiers,
/// static assertions and templates do not count.
bool disqualifiesInterface(const clang::Decl *member, bool constMembersAllowed) {
  bool counts = false;
  if (const auto *method = llvm::dyn_cast<clang::CXXMethodDecl>(member)) {
    if (patternDeletedOrDefaulted(method) || method->isStatic())
      return false;
    if (!method->isVirtual() || !method->isPureVirtual())
      return true;
    counts = true;
  } else if (llvm::isa<clang::FieldDecl>(member)) {
    return true;
  } else if (const auto *v = llvm::dyn_cast<clang::VarDecl>(member); v && v->isStaticDataMember()) {
    if (!v->isConstexpr() && !(constMembersAllowed && isConstQualifiedType(v->getType())))
      return true;
    counts = true;
  }
  return counts && member->getAccess() != clang::AS_public;
}

/// Whether the class is an interface: no member disqualifies it and every base that is a
/// class is an interface. Remembered per class for the unit.
bool isInterfaceClass(LintASTAnalyzer &analyzer, const clang::CXXRecordDecl *k, bool constMembersAllowed) {
  const clang::CXXRecordDecl *definition = k ? k->getDefinition() : nullptr;
  if (!definition)
    return false;
  auto key = std::make_pair(definition, unsigned(constMembersAllowed));
  if (auto found = analyzer.interfaceClasses.find(key); found != analyzer.interfaceClasses.end())
    return found->second;
  // A class that derives from itself through an invalid base chain ends as no interface.
  analyzer.interfaceClasses[key] = false;
  bool interface = true;
  for (const clang::Decl *member : definition->decls())
    if (!member->isImplicit() && disqualifiesInterface(member, constMembersAllowed)) {
      interface = false;
      break;
    }
  if (interface)
    for (const clang::CXXBaseSpecifier &base : definition->bases())
      if (const clang::CXXRecordDecl *b = base.getType()->getAsCXXRecordDecl();
          b && !isInterfaceClass(analyzer, b, constMembersAllowed)) {
        interface = false;
        break;
      }
  analyzer.interfaceClasses[key] = interface;
  return interface;
}

/// "A", "A and B", "A, B and C".
std::string joinNames(const std::vector<const clang::CXXRecordDecl *> &classes) {
  std::string text;
  for (size_t i = 0; i < classes.size(); ++i) {
    if (i > 0)
      text += i + 1 == classes.size() ? " and " : ", ";
    text += classes[i]->getNameAsString();
  }
  return text;
}

bool isReference(clang::QualType t) { return t.getCanonicalType()->isReferenceType(); }

} // namespace

void CheckImplicitFunctionToPointerDecay(LintASTAnalyzer &analyzer, const clang::ImplicitCastExpr *cast) {
  if (cast->getCastKind() != clang::CK_FunctionToPointerDecay)
    return;
  if (llvm::isa_and_nonnull<clang::CallExpr>(firstParentStatement(analyzer, cast)))
    return;
  analyzer.diag(cast->getSubExpr()->getBeginLoc(), cast, diag::implicit_function_to_pointer_decay);
}

void CheckFieldHasZeroSize(LintASTAnalyzer &analyzer, const clang::FieldDecl *field) {
  clang::QualType type = field->getType();
  if (field->isInvalidDecl() || type.isNull() || type->isDependentType() || type->isIncompleteType())
    return;
  if (analyzer.astContext->getTypeSize(type) == 0)
    analyzer.diagAtLocation(field->getLocation(), diag::field_has_zero_size) << named(field);
}

void CheckClassHasPublicDataMember(LintASTAnalyzer &analyzer, const clang::FieldDecl *field) {
  const auto *owner = llvm::dyn_cast<clang::CXXRecordDecl>(field->getDeclContext());
  if (!owner || owner->getTagKind() != clang::TagTypeKind::Class)
    return;
  // The front end gives every member the access in force where it is declared, private
  // before the first access specifier of a class.
  if (field->getAccess() == clang::AS_public)
    analyzer.diagAtLocation(field->getLocation(), diag::class_has_public_data_member) << named(field);
}

void CheckNonPrivateMemberOfNonPod(LintASTAnalyzer &analyzer, const clang::FieldDecl *field) {
  if (field->isInvalidDecl() || field->getAccess() == clang::AS_private)
    return;
  const clang::RecordDecl *owner = field->getParent();
  if (!owner || owner->isInvalidDecl() || !owner->isCompleteDefinition())
    return;
  clang::QualType type = analyzer.astContext->getRecordType(owner);
  if (type->isDependentType() || type.isPODType(*analyzer.astContext))
    return;
  analyzer.diagAtLocation(field->getLocation(), diag::non_private_member_of_non_pod) << named(field);
}

void CheckImplicitDestructor(LintASTAnalyzer &analyzer, const clang::CXXRecordDecl *c) {
  if (!c->isCompleteDefinition() || c->isInvalidDecl())
    return;
  const clang::CXXDestructorDecl *destructor = c->getDestructor();
  if (destructor && destructor->isImplicit() && !destructor->isTrivial())
    analyzer.diagAtLocation(c->getLocation(), diag::implicit_destructor) << named(c);
}

void CheckNonTrivialDerivedDtorTrivialBaseDtor(LintASTAnalyzer &analyzer, const clang::CXXRecordDecl *c) {
  if (!c->isCompleteDefinition() || c->isInvalidDecl() || c->hasTrivialDestructor())
    return;
  const clang::CXXDestructorDecl *destructor = c->getDestructor();
  if (!destructor || patternDeletedOrDefaulted(destructor))
    return;
  clang::QualType derived = analyzer.astContext->getRecordType(c);
  for (const clang::CXXBaseSpecifier &base : c->bases()) {
    const clang::CXXRecordDecl *b = base.getType()->getAsCXXRecordDecl();
    const clang::CXXDestructorDecl *baseDestructor =
        b && b->getDefinition() ? b->getDefinition()->getDestructor() : nullptr;
    if (!baseDestructor)
      continue;
    const clang::CXXDestructorDecl *canonical = baseDestructor->getCanonicalDecl();
    if (canonical->isVirtual())
      continue;
    bool unwritten = patternDeletedOrDefaulted(baseDestructor) && !baseDestructor->isExplicitlyDefaulted();
    analyzer.diagAtLocation(base.getEndLoc(), unwritten ? diag::non_trivial_derived_dtor_trivial_base_dtor
                                                        : diag::non_trivial_non_virtual_base_dtor)
        << derived << base.getType();
  }
}

void CheckTooManyNonInterfaceBases(LintASTAnalyzer &analyzer, const clang::CXXRecordDecl *c) {
  if (!analyzer.instantiationStack.empty() || !c->isCompleteDefinition() || c->isInvalidDecl())
    return;
  bool constMembersAllowed = !analyzer.astContext->getLangOpts().CPlusPlus11;
  std::vector<const clang::CXXRecordDecl *> bases;
  for (const clang::CXXBaseSpecifier &base : c->bases())
    if (const clang::CXXRecordDecl *b = base.getType()->getAsCXXRecordDecl();
        b && !isInterfaceClass(analyzer, b, constMembersAllowed))
      bases.push_back(b);
  if (bases.size() < 2)
    return;
  analyzer.diagAtLocation(c->getLocation(), diag::too_many_non_interface_bases) << named(c);
  analyzer.diagAtLocation(c->getLocation(), diag::non_interface_bases_are) << joinNames(bases);
}

void CheckBaseClassNotAbstract(LintASTAnalyzer &analyzer, const clang::CXXRecordDecl *c) {
  if (!analyzer.instantiationStack.empty() || !c->isCompleteDefinition() || c->isInvalidDecl())
    return;
  for (const clang::CXXBaseSpecifier &base : c->bases()) {
    const clang::CXXRecordDecl *b = base.getType()->getAsCXXRecordDecl();
    const clang::CXXRecordDecl *definition = b ? b->getDefinition() : nullptr;
    if (definition && !definition->isInvalidDecl() && !definition->isAbstract())
      analyzer.diagAtLocation(base.getEndLoc(), diag::base_class_not_abstract) << base.getType();
  }
}

void CheckCopyAssignmentOperatorShouldTakeConstReference(LintASTAnalyzer &analyzer,
                                                         const clang::CXXMethodDecl *m) {
  if (!m->isFirstDecl() || !m->isCopyAssignmentOperator() || m->getNumParams() != 1 || m->isDeleted())
    return;
  const clang::ParmVarDecl *p = m->getParamDecl(0);
  clang::QualType t = p->getType();
  if (!t->isReferenceType())
    return;
  clang::QualType referenced = t->getPointeeType();
  if (isConstQualifiedType(referenced))
    return;
  analyzer.diagAtLocation(m->getLocation(), diag::copy_assignment_operator_should_take_const_reference)
      << named(p) << named(m) << analyzer.astContext->getLValueReferenceType(referenced.withConst());
}

void CheckCopyAssignmentOperatorShouldTakeReference(LintASTAnalyzer &analyzer, const clang::CXXMethodDecl *m) {
  if (!m->isFirstDecl() || !m->isCopyAssignmentOperator() || m->getNumParams() != 1 || m->isDeleted())
    return;
  const clang::ParmVarDecl *p = m->getParamDecl(0);
  clang::QualType t = p->getType();
  if (t->isReferenceType())
    return;
  analyzer.diagAtLocation(m->getLocation(), diag::copy_assignment_operator_should_take_reference)
      << named(p) << named(m) << analyzer.astContext->getLValueReferenceType(t);
}

void CheckCastToReference(LintASTAnalyzer &analyzer, const clang::ExplicitCastExpr *cast) {
  clang::QualType written = cast->getTypeAsWritten();
  if (!written.isNull() && written.getCanonicalType()->isLValueReferenceType())
    analyzer.diag(cast->getBeginLoc(), cast, diag::cast_to_reference) << written;
}

void CheckNonMemberReturnRef(LintASTAnalyzer &analyzer, const clang::FunctionDecl *f) {
  if (llvm::isa<clang::CXXMethodDecl>(f) || f->isInvalidDecl())
    return;
  clang::QualType result = f->getReturnType();
  if (!result.isNull() && isReference(result))
    analyzer.diagAtLocation(f->getLocation(), diag::non_member_return_ref) << named(f) << result;
}

void CheckIncrementOperatorReturnTypes(LintASTAnalyzer &analyzer, const clang::FunctionDecl *f) {
  clang::OverloadedOperatorKind op = f->getOverloadedOperator();
  if ((op != clang::OO_PlusPlus && op != clang::OO_MinusMinus) || f->isInvalidDecl())
    return;
  const auto *method = llvm::dyn_cast<clang::CXXMethodDecl>(f);
  bool prefix = method && !method->isStatic() ? f->getNumParams() == 0 : f->getNumParams() == 1;
  clang::QualType result = f->getReturnType();
  if (result.isNull() || result->isUndeducedType())
    return;
  if (prefix && !isReference(result))
    analyzer.diagAtLocation(f->getLocation(), diag::prefix_does_not_return_reference) << named(f);
  else if (!prefix && isReference(result))
    analyzer.diagAtLocation(f->getLocation(), diag::postfix_does_return_reference) << named(f);
}

void CheckImplicitConversionOperatorFound(LintASTAnalyzer &analyzer, const clang::CXXConversionDecl *f) {
  if (f->isImplicit() || f->getCanonicalDecl()->isExplicit())
    return;
  analyzer.diagAtLocation(f->getOuterLocStart(), diag::implicit_conversion_operator_found) << named(f);
}

} // namespace tarvex
