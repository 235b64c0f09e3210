// Names later analyses look up (typedefs, fields and enumerators declared outside the main
// file and outside library code, the first declaration under each qualified name) and the
// identifiers with static storage: a later declaration that reuses one for another entity
// draws 9103, with 891 at the first. The declaration slot runs before the variable and
// function slots, so a declaration is compared with the names recorded before it.
#include "ast/DeclUsageInfo.h"
#include "ast/GlobalData.h"
#include "ast/LintASTAnalyzer.h"
#include "ast/WalkExtensions.h"
#include "diag/catalogue/Catalogue.h"

#include "clang/AST/Decl.h"
#include "clang/AST/DeclCXX.h"
#include "clang/AST/DeclTemplate.h"
#include "clang/Basic/SourceManager.h"
#include "llvm/ADT/SmallVector.h"
#include "llvm/ADT/StringMap.h"

namespace tarvex {

namespace {

/// The identifiers with static storage of the unit being walked, by name, in the order
/// they were declared.
thread_local llvm::StringMap<llvm::SmallVector<const clang::NamedDecl *, 1>> staticIdentifiers;

void forgetStaticIdentifiers() { staticIdentifiers.clear(); }

bool isInMainFile(const LintASTAnalyzer &analyzer, const clang::Decl *d) {
  return analyzer.sourceManager->isInMainFile(d->getLocation());
}

/// Enters the declaration under its qualified name, unless it lies in the main file or in
/// library code; an earlier declaration of the same name stays.
template <class Decl>
void registerDeclarationName(const LintASTAnalyzer &analyzer, std::map<std::string, const Decl *> &names,
                             const Decl *d) {
  if (isInMainFile(analyzer, d) || isLibraryDecl(d))
    return;
  names.emplace(d->getQualifiedNameAsString(), d);
}

/// A variable declared inside a function, a method, a block or a captured statement.
bool isLocalVariable(const clang::VarDecl *v) { return v->getParentFunctionOrMethod() != nullptr; }

bool isInstantiatedFunction(const clang::NamedDecl *d) {
  const auto *f = llvm::dyn_cast<clang::FunctionDecl>(d);
  return f && f->isTemplateInstantiation();
}

/// One is a function template and the other the function it declares.
bool isTemplateOfFunction(const clang::NamedDecl *a, const clang::NamedDecl *b) {
  const auto *t = llvm::dyn_cast<clang::FunctionTemplateDecl>(a);
  return t && t->getTemplatedDecl() == b;
}

bool namesOneEntity(const clang::NamedDecl *d, const clang::NamedDecl *e) {
  return d == e || d->getCanonicalDecl() == e->getCanonicalDecl() || isTemplateOfFunction(d, e) ||
         isTemplateOfFunction(e, d) || isInstantiatedFunction(d) || isInstantiatedFunction(e);
}

/// Keeps the name of an identifier with internal linkage, or of a variable with static
/// storage at namespace scope (not thread-local, not a static data member).
void recordStaticName(const clang::NamedDecl *d) {
  if (d->getFormalLinkage() != clang::Linkage::Internal) {
    const auto *v = llvm::dyn_cast<clang::VarDecl>(d);
    if (!v || v->hasLocalStorage() || v->getTSCSpec() != clang::TSCS_unspecified || v->isStaticDataMember() ||
        isLocalVariable(v))
      return;
  }
  if (const clang::IdentifierInfo *identifier = d->getIdentifier())
    staticIdentifiers[identifier->getName()].push_back(d);
}

} // namespace

void ForgetDeclarationNames(LintASTAnalyzer &, const clang::TranslationUnitDecl *) {
  LintGlobalData &data = threadGlobalData();
  data.typedefNames.clear();
  data.fieldNames.clear();
  data.enumeratorNames.clear();
  forgetStaticIdentifiers();
  releaseAtUnitEnd(&forgetStaticIdentifiers);
}

void RecordEnumeratorDeclaration(LintASTAnalyzer &analyzer, const clang::EnumConstantDecl *e) {
  usageInfo(e).declaredOutsideMainFile = !isInMainFile(analyzer, e);
  registerDeclarationName(analyzer, threadGlobalData().enumeratorNames, e);
}

void RecordFieldDeclaration(LintASTAnalyzer &analyzer, const clang::FieldDecl *f) {
  // The referenced mark is raised by the usage recorders (the front end's mark included).
  usageInfo(f).declaredOutsideMainFile = !isInMainFile(analyzer, f);
  registerDeclarationName(analyzer, threadGlobalData().fieldNames, f);
}

void RecordTypedefDeclaration(LintASTAnalyzer &analyzer, const clang::TypedefDecl *t) {
  registerDeclarationName(analyzer, threadGlobalData().typedefNames, t);
}

void RecordStaticIdentifierName(LintASTAnalyzer &, const clang::VarDecl *v) {
  // A variable of local storage has no linkage and is not recorded: its linkage is not
  // computed.
  if (!v->hasLocalStorage())
    recordStaticName(v);
}

void RecordStaticFunctionName(LintASTAnalyzer &, const clang::FunctionDecl *f) {
  if (!llvm::isa<clang::CXXMethodDecl>(f)) // constructors, destructors and conversions too
    recordStaticName(f);
}

void CheckStaticIdentifierReused(LintASTAnalyzer &analyzer, const clang::Decl *decl) {
  const auto *d = llvm::dyn_cast<clang::NamedDecl>(decl);
  if (!d || d->isImplicit() || !d->getIdentifier() ||
      llvm::isa<clang::FieldDecl, clang::ParmVarDecl>(d)) // Objective-C instance variables are fields
    return;
  if (const auto *v = llvm::dyn_cast<clang::VarDecl>(d))
    if (v->isStaticDataMember() || isLocalVariable(v))
      return;
  auto found = staticIdentifiers.find(d->getIdentifier()->getName());
  if (found == staticIdentifiers.end())
    return;
  for (const clang::NamedDecl *e : found->second) {
    if (namesOneEntity(d, e))
      continue;
    analyzer.diag(d->getLocation(), d, diag::static_identifier_reused) << d->getIdentifier()->getName().str();
    analyzer.diagAtLocation(e->getLocation(), diag::note_other_declaration_here);
    return;
  }
}

} // namespace tarvex
