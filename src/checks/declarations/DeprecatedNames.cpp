// Functions and variables named in expressions and types written in the source whose
// names -deprecate lists: message 586 with the user's commentary; typedefs of a deprecated
// type: 986.
#include "ast/LintASTAnalyzer.h"
#include "contexts/LintContextManager.h"
#include "diag/catalogue/Catalogue.h"
#include "options/DeprecationTable.h"
#include "options/LintContext.h"

#include "clang/AST/Decl.h"
#include "clang/AST/DeclCXX.h"
#include "clang/AST/DeclTemplate.h"
#include "clang/AST/Expr.h"
#include "clang/AST/TypeLoc.h"

namespace tarvex {

namespace {

/// Reports the use of `d` by `use` (at the name a reference gives, else where the member
/// access begins, looked for only then) when the context's deprecation table lists it: a
/// function of any kind as "function"; a variable as "variable", except a local one
/// (the kinds of parameters count whatever their scope); other declarations never.
void checkDeprecatedUse(LintASTAnalyzer &analyzer, const clang::ValueDecl *d, const clang::Expr *use) {
  const DeprecationTable &deprecations = currentContext().deprecations;
  if (!d || deprecations.empty() || !analyzer.instantiationStack.empty())
    return;
  const char *category = nullptr;
  if (llvm::isa<clang::FunctionDecl>(d)) {
    category = "function";
  } else if (d->getKind() == clang::Decl::Var || d->getKind() == clang::Decl::Binding) {
    if (d->getDeclContext()->getRedeclContext()->isFunctionOrMethod())
      return;
    category = "variable";
  } else if (llvm::isa<clang::VarDecl>(d)) {
    category = "variable";
  } else {
    return;
  }
  const std::string name = d->getQualifiedNameAsString();
  const DeprecationEntry *entry =
      deprecations.find(category[0] == 'f' ? DeprecatedFunction : DeprecatedSymbol, name);
  if (!entry)
    return;
  const auto *ref = llvm::dyn_cast<clang::DeclRefExpr>(use);
  const clang::SourceLocation at = ref ? ref->getLocation() : use->getBeginLoc();
  analyzer.diag(at, static_cast<const void *>(use), diag::deprecated_name) << category << name << entry->commentary;
}

} // namespace

// Entries are added only while options are read: from the command line before a module's
// thread starts with its copy of the contexts, and from the module's lint comments during
// its parse. So while no table of the program has an entry when the walk's slots are
// computed, every context of the unit stays empty for the whole walk, whichever region is
// in force, and the checks below could find nothing.
bool deprecationsListed(const LintContext &) { return DeprecationTable::anyEntryAdded(); }

void CheckDeprecatedNameInDeclRef(LintASTAnalyzer &analyzer, const clang::DeclRefExpr *e) {
  checkDeprecatedUse(analyzer, e->getDecl(), e);
}

void CheckDeprecatedNameInMemberExpr(LintASTAnalyzer &analyzer, const clang::MemberExpr *e) {
  checkDeprecatedUse(analyzer, e->getMemberDecl(), e);
}

void CheckDeprecatedNameInTypeLoc(LintASTAnalyzer &analyzer, const clang::TypeLoc *tl) {
  const DeprecationTable &deprecations = currentContext().deprecations;
  if (deprecations.empty() || !analyzer.instantiationStack.empty() || analyzer.insideTypedef)
    return;
  // The name inside an elaborated type (struct S, ns::T, or a plain typedef name) has a
  // location of its own that the walk visits next.
  clang::QualType written = tl->getType();
  if (written.isNull() || tl->getAs<clang::ElaboratedTypeLoc>())
    return;
  clang::SourceLocation at = tl->getBeginLoc();
  auto report = [&](const DeprecationEntry *entry, const std::string &name) {
    analyzer.diagAtLocation(at, diag::deprecated_name) << "type" << name << entry->commentary;
  };
  if (const DeprecationEntry *entry = deprecations.find(DeprecatedType, written.getAsString()))
    report(entry, written.getAsString());
  // A base type is found under each name the written type takes on its way through sugar.
  for (clang::QualType t = written;;) {
    std::string spelling = t.getAsString();
    if (const DeprecationEntry *entry = deprecations.find(DeprecatedBaseType, spelling))
      report(entry, spelling);
    clang::QualType next = t.getSingleStepDesugaredType(*analyzer.astContext);
    if (next == t)
      break;
    t = next;
  }
}

void CheckDeprecatedTypedefTarget(LintASTAnalyzer &analyzer, const clang::TypedefNameDecl *d) {
  const DeprecationTable &deprecations = currentContext().deprecations;
  if (deprecations.empty() || !analyzer.instantiationStack.empty())
    return;
  clang::QualType t = d->getUnderlyingType().getNonReferenceType();
  // Down through pointers, arrays and function return types to the type they are built on.
  for (;;) {
    t = t.getUnqualifiedType();
    clang::QualType canonical = t.getCanonicalType();
    if (canonical->isPointerType())
      t = t->getPointeeType();
    else if (const clang::ArrayType *a = analyzer.astContext->getAsArrayType(t))
      t = a->getElementType();
    else if (const auto *f = t->getAs<clang::FunctionType>())
      t = f->getReturnType();
    else
      break;
  }
  if (deprecations.find(DeprecatedType, t.getAsString()))
    analyzer.diagAtLocation(d->getLocation(), diag::deprecated_typedef_target)
        << t << static_cast<const clang::NamedDecl *>(d);
}

} // namespace tarvex
