// References to variables whose value depends on what ran before: a constructor that reads
// or writes global data initialised at run time (its value depends on the order of static
// initialisation), and a static local read before anything gave it a value.
#include "ast/AncestorSearch.h"
#include "ast/DeclUsageInfo.h"
#include "ast/LintASTAnalyzer.h"
#include "diag/catalogue/Catalogue.h"

#include "clang/AST/ASTContext.h"
#include "clang/AST/DeclCXX.h"
#include "clang/AST/Expr.h"

namespace tarvex {

namespace {

/// A variable declared `static` (or `thread_local` without a storage class) inside a
/// function.
bool isStaticLocal(const clang::VarDecl *v) {
  bool staticStorage = v->getStorageClass() == clang::SC_Static ||
                       (v->getStorageClass() == clang::SC_None && v->getTSCSpec() != clang::TSCS_unspecified);
  if (!staticStorage)
    return false;
  const clang::DeclContext *lexical = v->getLexicalDeclContext()->getRedeclContext();
  return !lexical->isFileContext() && !v->getDeclContext()->isRecord();
}

} // namespace

void CheckConstructorAccessesGlobalData(LintASTAnalyzer &analyzer, const clang::DeclRefExpr *e) {
  // Only a reference inside a constructor can be reported: that is asked first, since the
  // initializer test below walks the whole initializer of the variable at every reference.
  if (!analyzer.astContext->getLangOpts().CPlusPlus)
    return;
  const clang::CXXConstructorDecl *ctor = findEnclosingConstructor(analyzer, e);
  if (!ctor)
    return;
  const auto *d = llvm::dyn_cast<clang::VarDecl>(e->getDecl());
  if (!d || (!llvm::isa<clang::ParmVarDecl>(d) && d->isConstexpr()) || d->hasLocalStorage() ||
      isStaticLocal(d))
    return;
  if (const clang::Expr *init = d->getInit()) {
    if (init->isValueDependent())
      return;
    if (init->isConstantInitializer(d->getASTContext(), d->getType()->isReferenceType()))
      return;
  }
  if (e->isNonOdrUse() == clang::NOUR_Unevaluated)
    return;
  analyzer.diag(e->getLocation(), e, diag::constructor_accesses_global_data) << ctor;
}

void CheckStaticLocalInitialized(LintASTAnalyzer &analyzer, const clang::DeclRefExpr *e) {
  // The declaration first: few names are of static locals, and the search for an
  // unevaluated operand above the name walks the path.
  const auto *v = llvm::dyn_cast<clang::VarDecl>(e->getDecl());
  if (!v || !isStaticLocal(v))
    return;
  const clang::VarDecl *d = isUnevaluatedReference(analyzer, e);
  if (!d)
    return;
  analyzer.diag(e->getLocation(), e, diag::not_explcitly_initialized) << d;
  usageInfo(d).uninitializedUseReported = 1;
}

} // namespace tarvex
