// Labels that no goto and no address-of-label expression names (563), compared when the
// walk leaves each function definition; function try blocks on functions that are not
// constructors (1971); extern arrays declared without a dimension (9067); and typedefs of
// ptrdiff_t and size_t that disagree with the flags fdl, fzl and fzu (411, 410).
#include "ast/DeclarationServices.h"
#include "ast/LintASTAnalyzer.h"
#include "contexts/LintContextManager.h"
#include "diag/catalogue/Catalogue.h"
#include "options/LintContext.h"

#include "clang/AST/ASTContext.h"
#include "clang/AST/DeclCXX.h"
#include "clang/AST/Expr.h"
#include "clang/AST/StmtCXX.h"

#include <algorithm>

namespace tarvex {

// Collects the labels a function defines and the names that gotos and address-of-label expressions
// use, then reports the labels left unused. Both lists live on the analyzer and are matched by
// name, so the recorders must have seen the whole body before CheckUnreferencedLabel runs. The
// try-block and array checks share no such state: each judges a single declaration and reports at
// most once.
void RecordGotoLabelUse(LintASTAnalyzer &analyzer, const clang::GotoStmt *s) {
  analyzer.referencedLabels.push_back(s->getLabel()->getName().str());
}

void RecordAddressOfLabelUse(LintASTAnalyzer &analyzer, const clang::AddrLabelExpr *e) {
  analyzer.referencedLabels.push_back(e->getLabel()->getName().str());
}

void RecordLabelDefinition(LintASTAnalyzer &analyzer, const clang::LabelStmt *s) {
  analyzer.definedLabels.push_back(LabelRecord{s->getDecl()->getName().str(), s->getIdentLoc()});
}

void CheckUnreferencedLabel(LintASTAnalyzer &analyzer, const clang::FunctionDecl *f) {
  if (!f->isThisDeclarationADefinition() || analyzer.definedLabels.empty())
    return;
  // Order and repeats don't matter: with labels `a` and `b` and two jumps to `a`, only `b` is
  // reported.
  for (const LabelRecord &label : analyzer.definedLabels)
    if (std::find(analyzer.referencedLabels.begin(), analyzer.referencedLabels.end(), label.name) ==
        analyzer.referencedLabels.end())
      analyzer.diagAtLocation(label.location, diag::unreferenced_label) << label.name;
}

void CheckFuncTryOutsideCtor(LintASTAnalyzer &analyzer, const clang::FunctionDecl *f) {
  const auto *body = llvm::dyn_cast_or_null<clang::CXXTryStmt>(f->getBody());
  // getBody() also finds the body from a mere redeclaration, so the definition test keeps a
  // prototype from repeating the report.
  if (body && f->getBody() && !llvm::isa<clang::CXXConstructorDecl>(f) && f->isThisDeclarationADefinition())
    analyzer.diag(body->getTryLoc(), body, diag::func_try_outside_ctor) << static_cast<const clang::NamedDecl *>(f);
}

void CheckArrayDeclarationsNeedDimensions(LintASTAnalyzer &analyzer, const clang::VarDecl *v) {
  if (!v->isExternallyVisible() || llvm::isa<clang::ParmVarDecl>(v))
    return;
  // In an instantiation, only a variable whose pattern has a dependent type goes on; otherwise the
  // pattern already has the same type.
  if (!analyzer.instantiationStack.empty())
    if (const auto *pattern = llvm::dyn_cast_or_null<clang::VarDecl>(instantiatedFrom(*analyzer.astContext, v)))
      if (!pattern->getType()->isDependentType())
        return;
  clang::QualType type = v->getType();
  // The canonical type sees through typedefs. `extern int a[];` is reported, while `extern int
  // a[4];` is a constant array and passes.
  if (type->isDependentType() || !type.getCanonicalType()->isArrayType() ||
      type.getCanonicalType()->isConstantArrayType() || type.getCanonicalType()->isVariableArrayType())
    return;
  analyzer.diagAtLocation(v->getLocation(), diag::array_declarations_need_dimensions);
}

} // namespace tarvex
