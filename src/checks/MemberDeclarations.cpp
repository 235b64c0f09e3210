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

namespace tarvex {

namespace {

const clang::NamedDecl *named(const clang::NamedDecl *d) { return d; }

/// A user-written copy or move assignment operator whose type is known; a deleted one is
/// never called, so what it returns does not matter.
bool isWrittenCopyOrMoveAssignment(const clang::CXXMethodDecl *m) {
  return !m->getType()->isDependentType() && !m->isImplicit() && !m->getCanonicalDecl()->isDeleted() &&
         (m->isCopyAssignmentOperator() || m->isMoveAssignmentOperator());
}

/// Base paths longer than this are walked once per class instead of once per path.
constexpr size_t kMaxBasePaths = 1024;

/// The classes reached through the bases of `c`, depth first, each base before its own
/// bases; a class reached along several paths is listed once per path (up to a bound).
void collectBasePaths(const clang::CXXRecordDecl *c, std::vector<const clang::CXXRecordDecl *> &out,
                      llvm::SmallPtrSetImpl<const clang::CXXRecordDecl *> &open) {
  for (const clang::CXXBaseSpecifier &base : c->bases()) {
    const clang::CXXRecordDecl *d = base.getType()->getAsCXXRecordDecl();
    d = d ? d->getDefinition() : nullptr;
    if (!d || out.size() >= kMaxBasePaths || !open.insert(d).second)
      continue;
    out.push_back(d);
    collectBasePaths(d, out, open);
    open.erase(d);
  }
}

/// The member functions (constructors and destructors left out) and then the data members
/// of the class by name, built once per class for the unit.
const llvm::StringMap<std::vector<const clang::Decl *>> &memberNameIndex(LintASTAnalyzer &analyzer,
                                                                        const clang::CXXRecordDecl *d) {
  auto &slot = analyzer.memberNameIndexes[d];
  if (!slot) {
    slot = std::make_unique<llvm::StringMap<std::vector<const clang::Decl *>>>();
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
  if (!m->isVirtual() || m->getCanonicalDecl() != m)
    return;
  for (const clang::ParmVarDecl *p : m->parameters())
    if (p->hasDefaultArg())
      analyzer.diagAtLocation(p->getLocation(), diag::virtual_function_default_parameter)
          << p->getNameAsString() << named(m);
}

void CheckNonCopyMoveAssignment(LintASTAnalyzer &analyzer, const clang::CXXMethodDecl *m) {
  if (m->getOverloadedOperator() != clang::OO_Equal || m->isCopyAssignmentOperator() ||
      m->isMoveAssignmentOperator())
    return;
  const clang::CXXRecordDecl *c = m->getParent()->getDefinition();
  if (!c || c->hasUserDeclaredCopyAssignment() || c->hasUserDeclaredMoveAssignment())
    return;
  analyzer.diagAtLocation(m->getOuterLocStart(), diag::non_copy_move_assignment) << named(c);
}

void CheckVirtualInline(LintASTAnalyzer &analyzer, const clang::CXXMethodDecl *m) {
  if (m->isInlineSpecified() && m->isVirtual())
    analyzer.diagAtLocation(m->getOuterLocStart(), diag::virtual_inline);
}

void CheckAssignmentOpExpectedConstRefToClass(LintASTAnalyzer &analyzer, const clang::CXXMethodDecl *m) {
  if (!isWrittenCopyOrMoveAssignment(m))
    return;
  const clang::CXXRecordDecl *c = m->getParent();
  clang::QualType result = m->getReturnType();
  if (result->isReferenceType()) {
    clang::QualType referenced = result->getPointeeType();
    const clang::CXXRecordDecl *r = result->getPointeeCXXRecordDecl();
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
  if (!isWrittenCopyOrMoveAssignment(m) || m->getReturnType()->isReferenceType())
    return;
  clang::ASTContext &context = *analyzer.astContext;
  analyzer.diagAtLocation(m->getLocation(), diag::assignment_operator_should_return_reference_to_class)
      << named(m) << context.getLValueReferenceType(context.getRecordType(m->getParent()));
}

void CheckInlinedMemberFunctionNotMarkedInline(LintASTAnalyzer &analyzer, const clang::CXXMethodDecl *m) {
  if (!m->isThisDeclarationADefinition() || m->isInlineSpecified() || m->isOutOfLine() || m->isImplicit() ||
      m->getTemplatedKind() != clang::FunctionDecl::TK_NonTemplate || m->isDependentContext() ||
      m->getFirstDecl()->isDeleted() || m->isDefaulted() || m->isConstexpr() || m->getParent()->isLambda())
    return;
  analyzer.diagAtLocation(m->getOuterLocStart(), diag::inlined_member_function_not_marked_inline) << named(m);
}

void CheckImplicitBaseProtection(LintASTAnalyzer &analyzer, const clang::CXXRecordDecl *c) {
  if (!c->hasDefinition())
    return;
  for (const clang::CXXBaseSpecifier &base : c->bases())
    if (base.getAccessSpecifierAsWritten() == clang::AS_none)
      analyzer.diagAtLocation(base.getBeginLoc(), diag::implicit_base_protection) << int(base.isBaseOfClass());
}

void CheckDataMemberHidesMember(LintASTAnalyzer &analyzer, const clang::CXXRecordDecl *c) {
  if (!c->isCompleteDefinition() || c->isInvalidDecl() || c->getNumBases() == 0 || c->field_empty())
    return;
  std::vector<const clang::CXXRecordDecl *> bases;
  llvm::SmallPtrSet<const clang::CXXRecordDecl *, 8> open;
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
    if (m->getOverloadedOperator() != clang::OO_Equal || m->isCopyAssignmentOperator() ||
        m->isMoveAssignmentOperator() || m->getNumParams() == 0)
      continue;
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
    if (const clang::TypeSourceInfo *type = f->getFriendType())
      repeated = !types.insert(type->getType().getUnqualifiedType().getAsOpaquePtr()).second;
    else if (const clang::NamedDecl *d = f->getFriendDecl())
      repeated = !declarations.insert(d->getCanonicalDecl()).second;
    if (repeated)
      analyzer.diagAtLocation(f->getLocation(), diag::duplicate_friend) << named(c);
  }
}

} // namespace tarvex
