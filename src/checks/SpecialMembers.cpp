// How classes, their members and their special member functions are written: implicit
// function-to-pointer decay (9147), data members of zero size (1501), implicit non-trivial
// destructors (1907), copy assignment operators taking no const reference (1720, 1719),
// non-trivial destructors over bases whose destructors are trivial or not virtual (1510,
// 1509), several bases that are not interfaces (9432 with 831), bases that are not
// abstract (1932), casts to reference types (1920), public data in classes (1925),
// non-private data in non-POD records (9150), non-member functions returning references
// (1929), conversion operators that are not explicit (1930), the return types of
// increment and decrement operators (1758, 1759).
#include "ast/AncestorSearch.h"
#include "ast/DeclarationServices.h"
#include "ast/LintASTAnalyzer.h"
#include "diag/catalogue/Catalogue.h"

#include "clang/AST/ASTContext.h"
#include "clang/AST/DeclCXX.h"
#include "clang/AST/ExprCXX.h"

#include <string>
#include <vector>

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
