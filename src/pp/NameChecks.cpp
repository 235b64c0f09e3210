// Declared names that the standard library of the module's language keeps for itself.
#include "ast/LintASTAnalyzer.h"
#include "diag/catalogue/Catalogue.h"
#include "pp/ReservedIdentifiers.h"

#include "clang/AST/ASTContext.h"
#include "clang/AST/Decl.h"
#include "clang/Basic/SourceManager.h"

namespace tarvex {

void CheckReservedOrObscureName(LintASTAnalyzer &analyzer, const clang::NamedDecl *d) {
  const clang::IdentifierInfo *ii = d->getIdentifier();
  if (!ii || d->isImplicit() || d->getLocation().isInvalid())
    return;
  clang::PresumedLoc p = analyzer.sourceManager->getPresumedLoc(d->getLocation());
  if (p.isInvalid() || llvm::StringRef(p.getFilename()) == "<built-in>")
    return;
  ReservedVerdict v = classifyReservedName(ii->getName(), analyzer.astContext->getLangOpts());
  switch (v.kind) {
  case ReservedKind::None:
    return;
  case ReservedKind::Reserved:
    analyzer.diagAtLocation(d->getLocation(), diag::name_is_reserved) << ii->getName();
    return;
  case ReservedKind::Pattern:
    analyzer.diagAtLocation(d->getLocation(), diag::name_pattern_is_reserved) << ii->getName();
    return;
  case ReservedKind::Obscure:
    analyzer.diagAtLocation(d->getLocation(), diag::name_matches_obscure_pattern) << ii->getName() << v.reason;
    return;
  }
}

} // namespace tarvex
