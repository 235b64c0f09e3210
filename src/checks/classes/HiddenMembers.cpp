// A member function hides every member function of the same name in a base class,
// whatever their parameters. For each member function of a completed class (static ones
// too; not constructors, destructors, conversion functions, literal operators, implicit
// or deleted ones) the bases are searched along every path, nearest first: the first base
// on a path that declares non-virtual member functions of the name ends that path, and
// each of them is reported, except assignment operators, deleted functions and those
// brought in by a using-declaration. Virtual functions are left to the overloaded-virtual
// warning of the front end.
#include "ast/DeclarationServices.h"
#include "ast/LintASTAnalyzer.h"
#include "diag/catalogue/Catalogue.h"

#include "clang/AST/CXXInheritance.h"
#include "clang/AST/DeclCXX.h"
#include "clang/Basic/Specifiers.h"

namespace tarvex {

namespace {

bool isVirtualMethod(const clang::CXXMethodDecl *m) {
  const clang::CXXMethodDecl *canonical = m->getCanonicalDecl();
  return canonical->isVirtualAsWritten() || canonical->isPureVirtual() || m->size_overridden_methods() > 0;
}

using HiddenMethods = llvm::SmallVector<const clang::CXXMethodDecl *, 8>;

void FindHiddenNonVirtualMethods(const clang::CXXMethodDecl *md, HiddenMethods &hidden) {
  clang::DeclarationName name = md->getDeclName();
  if (md->isImplicit() ||
      (!name.isIdentifier() && name.getNameKind() != clang::DeclarationName::CXXOperatorName))
    return;
  const clang::CXXRecordDecl *record = md->getParent();
  clang::CXXBasePaths paths(/*FindAmbiguities=*/true, /*RecordPaths=*/false, /*DetectVirtual=*/false);
  record->lookupInBases(
      [&](const clang::CXXBaseSpecifier *specifier, clang::CXXBasePath &) {
        const clang::CXXRecordDecl *base = specifier->getType()->getAsCXXRecordDecl();
        if (!base)
          return false;
        bool taken = false;
        for (const clang::NamedDecl *found : base->lookup(name)) {
          const auto *method = llvm::dyn_cast<clang::CXXMethodDecl>(found);
          if (!method)
            continue;
          method = method->getCanonicalDecl();
          if (method->isImplicit() || isVirtualMethod(method))
            continue;
          hidden.push_back(method);
          taken = true;
        }
        return taken;
      },
      paths, /*LookupInDependent=*/false);
}

bool broughtInByUsing(const clang::CXXRecordDecl *record, const clang::CXXMethodDecl *hidden) {
  for (const clang::Decl *member : record->decls())
    if (const auto *shadow = llvm::dyn_cast<clang::UsingShadowDecl>(member))
      if (const auto *target = llvm::dyn_cast<clang::CXXMethodDecl>(shadow->getTargetDecl()))
        if (target->getCanonicalDecl() == hidden)
          return true;
  return false;
}

void diagnoseMethod(LintASTAnalyzer &analyzer, const clang::CXXMethodDecl *md) {
  if (md->isInvalidDecl() || md->getCanonicalDecl()->isDeleted() ||
      llvm::isa<clang::CXXConstructorDecl, clang::CXXDestructorDecl, clang::CXXConversionDecl>(md))
    return;
  HiddenMethods hidden;
  FindHiddenNonVirtualMethods(md, hidden);
  for (const clang::CXXMethodDecl *h : hidden) {
    if (h->isDeleted() || h->getOverloadedOperator() == clang::OO_Equal)
      continue;
    if (broughtInByUsing(md->getParent(), h) || h->getAccess() == clang::AS_none)
      continue;
    analyzer.diag(md->getLocation(), md, diag::hidden_non_virtual_function)
        << static_cast<const clang::NamedDecl *>(md) << static_cast<const clang::NamedDecl *>(h)
        << accessSpecifierName(h->getAccess());
    analyzer.diagAtLocation(h->getFirstDecl()->getLocation(), diag::note_declared_at);
  }
}

} // namespace

void DiagnoseHiddenNonVirtualMethods(LintASTAnalyzer &analyzer, const clang::CXXRecordDecl *record) {
  if (!record->isThisDeclarationADefinition() || !record->isCompleteDefinition() || record->isDependentContext() ||
      record->getNumBases() == 0 || record->isInvalidDecl())
    return;
  // An instantiated class is checked once, where it is instantiated.
  for (const clang::Decl *member : record->decls())
    if (const auto *md = llvm::dyn_cast<clang::CXXMethodDecl>(member))
      diagnoseMethod(analyzer, md);
}

} // namespace tarvex
