// Functions and variables named in expressions whose names -deprecate lists: message 586
// with the user's commentary.
#include "ast/LintASTAnalyzer.h"
#include "contexts/LintContextManager.h"
#include "diag/catalogue/Catalogue.h"
#include "options/DeprecationTable.h"
#include "options/LintContext.h"

#include "clang/AST/Decl.h"
#include "clang/AST/DeclCXX.h"
#include "clang/AST/DeclTemplate.h"
#include "clang/AST/Expr.h"

namespace tarvex {

namespace {

/// Reports the use of `d` at `loc` when the context's deprecation table lists it: a
/// function of any kind as "function"; a variable as "variable", except a local one
/// (the kinds of parameters count whatever their scope); other declarations never.
void checkDeprecatedUse(LintASTAnalyzer &analyzer, const clang::ValueDecl *d, clang::SourceLocation loc,
                        const void *node) {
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
  if (entry)
    analyzer.diag(loc, node, diag::deprecated_name) << category << name << entry->commentary;
}

} // namespace

void CheckDeprecatedNameInDeclRef(LintASTAnalyzer &analyzer, const clang::DeclRefExpr *e) {
  checkDeprecatedUse(analyzer, e->getDecl(), e->getLocation(), e);
}

void CheckDeprecatedNameInMemberExpr(LintASTAnalyzer &analyzer, const clang::MemberExpr *e) {
  checkDeprecatedUse(analyzer, e->getMemberDecl(), e->getBeginLoc(), e);
}

} // namespace tarvex
