// Declared names that the standard library of the module's language keeps for itself.
#include "ast/LintASTAnalyzer.h"
#include "ast/WalkExtensions.h"
#include "core/Lint.h"
#include "core/ThreadState.h"
#include "diag/catalogue/Catalogue.h"
#include "options/LintGlobalContext.h"
#include "pp/IdentifierClash.h"
#include "pp/ReservedIdentifiers.h"

#include "clang/AST/ASTContext.h"
#include "clang/AST/Decl.h"
#include "clang/AST/Stmt.h"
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

namespace {

void reportClashes(LintASTAnalyzer &analyzer, clang::SourceLocation location, llvm::StringRef name,
                   const std::vector<DeclarationClash> &clashes) {
  for (const DeclarationClash &c : clashes) {
    analyzer.diagAtLocation(location, diag::name_clash) << c.kind << c.newWhat << name << c.earlierWhat
                                                        << c.earlierName;
    analyzer.diagAtLocation(c.earlier, diag::note_name_clash);
  }
}

/// Functions and variables whose linkage is external (or unique-external).
bool hasExternalLinkage(const clang::NamedDecl *d) {
  if (!llvm::isa<clang::FunctionDecl>(d) && !llvm::isa<clang::VarDecl>(d))
    return false;
  clang::Linkage linkage = d->getFormalLinkage();
  return linkage == clang::Linkage::External || linkage == clang::Linkage::UniqueExternal;
}

void checkLabelClash(LintASTAnalyzer &analyzer, const clang::LabelDecl *label) {
  const IdentifierClashSettings &s = currentLint().globalContext().identifierClash;
  if (const clang::IdentifierInfo *ii = label->getIdentifier())
    reportClashes(analyzer, label->getLocation(), ii->getName(),
                  declarationClashes().checkLabel(ii->getName(), label->getLocation(), s.internalLength,
                                                  s.internalCaseSensitive));
}

} // namespace

void CheckIdentifierClash(LintASTAnalyzer &analyzer, const clang::NamedDecl *d) {
  const IdentifierClashSettings &s = currentLint().globalContext().identifierClash;
  if ((s.internalLength == 0 && s.externalLength == 0) || analyzer.astContext->getLangOpts().CPlusPlus ||
      llvm::isa<clang::FieldDecl>(d) || llvm::isa<clang::LabelDecl>(d) || d->isImplicit())
    return;
  DeclarationClashTable &table = declarationClashes();
  const clang::IdentifierInfo *ii = d->getIdentifier();
  const llvm::StringRef name = ii ? ii->getName() : llvm::StringRef();
  if (const auto *tag = llvm::dyn_cast<clang::TagDecl>(d)) {
    if (s.internalLength == 0)
      return;
    // The fields, once: at the record's definition (every declaration lists them).
    const auto *record = llvm::dyn_cast<clang::RecordDecl>(tag);
    if (record && record->isThisDeclarationADefinition()) {
      std::vector<const clang::FieldDecl *> fields;
      std::vector<llvm::StringRef> names;
      for (const clang::FieldDecl *field : record->fields()) {
        fields.push_back(field);
        names.push_back(field->getIdentifier() ? field->getIdentifier()->getName() : llvm::StringRef());
      }
      for (auto [later, first] : fieldClashes(names, s.internalLength, s.internalCaseSensitive))
        reportClashes(analyzer, fields[later]->getLocation(), names[later],
                      {{"field vs field", "field", "field", names[first].str(), fields[first]->getLocation()}});
    }
    if (ii)
      reportClashes(analyzer, d->getLocation(), name,
                    table.checkTag(name, d->getLocation(), s.internalLength, s.internalCaseSensitive));
    return;
  }
  if (!ii || name.empty())
    return;
  const bool external = hasExternalLinkage(d);
  reportClashes(analyzer, d->getLocation(), name,
                table.checkOrdinary(name, d->getLocation(), external, s.internalLength, s.internalCaseSensitive));
  if (external)
    reportClashes(analyzer, d->getLocation(), name,
                  table.checkExternal(name, d->getLocation(), s.externalLength, s.externalCaseSensitive));
}

void CheckLabelIdentifierClash(LintASTAnalyzer &analyzer, const clang::LabelStmt *s) {
  if (!analyzer.astContext->getLangOpts().CPlusPlus)
    checkLabelClash(analyzer, s->getDecl());
}

} // namespace tarvex
