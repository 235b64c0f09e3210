// Initializer lists and definitions: a union initialized without designators (708), a
// list that mixes a chained designator with positional initializers (2903, C only), a
// local variable defined without an initializer (901) and a static variable whose class
// has a non-trivial destructor (1937). Each list is judged once, in the form the walk
// meets as written.
#include "ast/LintASTAnalyzer.h"
#include "diag/catalogue/Catalogue.h"

#include "clang/AST/ASTContext.h"
#include "clang/AST/DeclCXX.h"
#include "clang/AST/Expr.h"

namespace tarvex {

namespace {

/// The written form of a list the walk meets: null for a semantic form that has a written
/// form of its own (the walk meets that one).
const clang::InitListExpr *writtenList(const clang::InitListExpr *list) {
  return list->isSemanticForm() && list->getSyntacticForm() ? nullptr : list;
}

} // namespace

void CheckUnionInitialization(LintASTAnalyzer &analyzer, const clang::InitListExpr *list) {
  const clang::InitListExpr *written = writtenList(list);
  if (!written)
    return;
  const clang::InitListExpr *semantic = written->isSemanticForm() ? written : written->getSemanticForm();
  if (!semantic)
    return;
  const clang::RecordDecl *record = semantic->getType()->getAsRecordDecl();
  if (!record || !record->isUnion())
    return;
  unsigned fields = 0;
  for (auto it = record->field_begin(); it != record->field_end() && fields < 2; ++it)
    ++fields;
  if (fields < 2)
    return;
  for (const clang::Expr *init : written->inits())
    if (llvm::isa<clang::DesignatedInitExpr>(init))
      return;
  analyzer.diag(semantic->getBeginLoc(), semantic, diag::union_initialization);
}

void CheckChainedDesignatorMix(LintASTAnalyzer &analyzer, const clang::InitListExpr *list) {
  if (analyzer.astContext->getLangOpts().CPlusPlus)
    return;
  const clang::InitListExpr *written = writtenList(list);
  if (!written)
    return;
  bool positional = false, chained = false;
  for (const clang::Expr *init : written->inits()) {
    const auto *designated = llvm::dyn_cast<clang::DesignatedInitExpr>(init);
    if (!designated)
      positional = true;
    else if (designated->size() >= 2)
      chained = true;
    if (positional && chained) {
      analyzer.diag(init->getBeginLoc(), init, diag::chained_designator_positional_init_mix);
      analyzer.diag(written->getBeginLoc(), written, diag::containing_init_list_location);
      return;
    }
  }
}

void CheckVariableInitialized(LintASTAnalyzer &analyzer, const clang::VarDecl *v) {
  if (llvm::isa<clang::ParmVarDecl>(v) || v->isExceptionVariable() || v->hasInit() || !v->hasLocalStorage() ||
      v->isImplicit())
    return;
  analyzer.diag(v->getLocation(), v, diag::uninitialized_variable)
      << static_cast<const clang::NamedDecl *>(v) << v->getType();
}

void CheckStaticNontrivialDestructor(LintASTAnalyzer &analyzer, const clang::VarDecl *v) {
  if (v->hasLocalStorage() || v->getTSCSpec() != clang::TSCS_unspecified ||
      v->isThisDeclarationADefinition() != clang::VarDecl::Definition)
    return;
  const clang::CXXRecordDecl *record = v->getType()->getAsCXXRecordDecl();
  if (!record || !record->hasDefinition() || record->getDefinition()->hasTrivialDestructor())
    return;
  analyzer.diag(v->getLocation(), v, diag::static_variable_has_nontrivial_destructor)
      << static_cast<const clang::NamedDecl *>(v) << v->getType();
}

} // namespace tarvex
