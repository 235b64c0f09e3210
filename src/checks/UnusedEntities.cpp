// Locals and parameters never referenced or never read in their function, statics never
// read in their module, static functions never referenced.
#include "ast/DeclUsageInfo.h"
#include "ast/LintASTAnalyzer.h"
#include "diag/catalogue/Catalogue.h"
#include "core/InternalError.h"

#include "clang/AST/ASTContext.h"
#include "clang/AST/Attr.h"
#include "clang/AST/DeclCXX.h"
#include "clang/AST/DeclTemplate.h"
#include "clang/Basic/SourceManager.h"

namespace tarvex {

namespace {

// A lambda's body belongs to a method of its closure class, so the class of the method is what
// tells.
bool isLambdaCallOperator(const clang::DeclContext *dc) {
  const auto *method = llvm::dyn_cast<clang::CXXMethodDecl>(dc);
  return method && method->getParent()->isLambda();
}

// Finds the size parameter of a member operator new (the first) or operator delete (the second). A
// class that is not final may be derived from, and the inherited operator can then be asked for a
// size other than that of its own class.
bool isMemberAllocationSizeParameter(const clang::FunctionDecl *f, const clang::ParmVarDecl *p) {
  const auto *method = llvm::dyn_cast<clang::CXXMethodDecl>(f);
  if (!method || method->getParent()->hasAttr<clang::FinalAttr>())
    return false;
  switch (method->getOverloadedOperator()) {
  case clang::OO_New:
  case clang::OO_Array_New:
    return method->getNumParams() >= 1 && method->getParamDecl(0) == p;
  case clang::OO_Delete:
  case clang::OO_Array_Delete:
    return method->getNumParams() >= 2 && method->getParamDecl(1) == p;
  default:
    return false;
  }
}

/// A structure or class (not a union) with a user-declared constructor or destructor.
const clang::CXXRecordDecl *classWithUserLifetime(clang::QualType type) {
  // Such a variable may do its work through construction and destruction alone, as a lock guard
  // does, so CheckLocalsReferenced gives it a message of its own.
  const clang::CXXRecordDecl *record = type->getAsCXXRecordDecl();
  if (!record || record->isUnion() || !record->hasDefinition())
    return nullptr;
  record = record->getDefinition();
  if (record->hasUserDeclaredConstructor() || record->hasUserDeclaredDestructor())
    return record;
  return nullptr;
}

} // namespace

void RecordLocalVariable(LintASTAnalyzer &analyzer, const clang::VarDecl *v) {
  // Unnamed variables and the variable of a catch clause are not candidates.
  if (!v->getIdentifier() || v->isExceptionVariable())
    return;
  const clang::DeclContext *dc = v->getDeclContext();
  if (!llvm::isa<clang::FunctionDecl>(dc))
    return;
  if (analyzer.functionLocals.empty()) {
    // The parameters and locals of a lambda at namespace scope have no enclosing function
    // of the walk; they are not candidates.
    if (!isLambdaCallOperator(dc))
      analyzer.reportInternalCondition(TRVX_CONDITION_CODE, v->getLocation()); // a local outside a function
    return;
  }
  // The last list belongs to the innermost function being walked; CheckLocalsReferenced and
  // CheckLocalsAccessed read it from there.
  analyzer.functionLocals.back().push_back(v);
}

void RecordStaticVariable(LintASTAnalyzer &analyzer, const clang::VarDecl *v) {
  // Linkage is tested, not the static keyword, so a namespace-scope const int n = 3; in C++ is
  // recorded too, while a static local, which has no linkage, is not.
  if (v->getFormalLinkage() == clang::Linkage::Internal)
    analyzer.staticVariables.push_back(v);
}

void CheckStaticReferenced(LintASTAnalyzer &analyzer, const clang::FunctionDecl *f) {
  // On a member function static means that it has no object, not that it is private to the module.
  if (f->getStorageClass() != clang::SC_Static || f->getDeclContext()->isRecord())
    return;
  const clang::SourceManager &sm = *analyzer.sourceManager;
  bool mainFile = sm.isInMainFile(f->getLocation());
  // Inline static functions in a header are meant for whichever module needs them, so one left
  // unused is not reported.
  if (f->isInlined() && !mainFile)
    return;
  if (f->hasAttr<clang::UnusedAttr>() || f->isReferenced())
    return;
  // A function template is referenced through its specializations.
  if (const clang::FunctionTemplateDecl *t = f->getDescribedFunctionTemplate()) {
    if (t->isReferenced())
      return;
    // isUsed(false) leaves the used attribute out of account, so that only real uses of a
    // specialization count.
    for (const clang::FunctionDecl *s : t->specializations())
      if (s->isReferenced() || s->isUsed(false))
        return;
  }
  analyzer.diagAtLocation(f->getLocation(),
                          mainFile ? diag::static_not_referenced : diag::header_static_not_referenced)
      << f;
}

void CheckLocalsReferenced(LintASTAnalyzer &analyzer, const clang::FunctionDecl *) {
  if (analyzer.functionStack.empty())
    return;
  const clang::FunctionDecl *f = analyzer.functionStack.back();
  // Only a body written by hand is judged. Instances of a template are skipped, so one unused
  // local does not give a message for each instance.
  if (!f->isThisDeclarationADefinition() || !f->getBody() ||
      clang::isTemplateInstantiation(f->getTemplateSpecializationKind()) ||
      f->getCanonicalDecl()->isDeleted() || f->isDefaulted())
    return;
  // The stack of functions and the stack of their locals are expected to run in step.
  TRVX_CHECK(!analyzer.functionLocals.empty());
  for (const clang::VarDecl *v : analyzer.functionLocals.back()) {
    const DeclUsageInfo *info = currentUnitUsage()->find(v);
    // A variable without a usage record counts as unreferenced and goes on to the messages.
    if (info && info->referenced)
      continue;
    bool unusedMarked = v->hasAttr<clang::UnusedAttr>();
    if (const auto *p = llvm::dyn_cast<clang::ParmVarDecl>(v)) {
      const clang::DeclContext *owner = p->getParentFunctionOrMethod();
      // The list may hold parameters with another owner; only those of f itself are reported under
      // its name.
      if (owner == static_cast<const clang::DeclContext *>(f) && !unusedMarked) {
        const auto *method = llvm::dyn_cast<clang::CXXMethodDecl>(f);
        analyzer.diagAtLocation(p->getLocation(), diag::named_parameter_not_referenced)
            << p << (method && method->isVirtual() ? "virtual" : "non-virtual") << f;
      }
      // This test ignores the unused mark: a marked size parameter escapes the message above but
      // not this one.
      if (isMemberAllocationSizeParameter(f, p))
        analyzer.diagAtLocation(f->getLocation(), diag::member_alloc_func_non_final_no_size)
            << f << llvm::cast<clang::CXXMethodDecl>(f)->getParent();
      // Parameters end here, so the messages for locals below never apply to them.
      continue;
    }
    if (unusedMarked)
      continue;
    if (const clang::CXXRecordDecl *record = classWithUserLifetime(v->getType()))
      analyzer.diagAtLocation(v->getLocation(), diag::referenced_only_by_ctor_dtor) << v << record;
    else
      analyzer.diagAtLocation(v->getLocation(), diag::local_not_referenced) << v << f;
  }
}

void CheckLocalsAccessed(LintASTAnalyzer &analyzer, const clang::FunctionDecl *) {
  if (analyzer.functionStack.empty())
    return;
  TRVX_CHECK(!analyzer.functionLocals.empty());
  const clang::FunctionDecl *f = analyzer.functionStack.back();
  // A declaration without a body reads none of its parameters; an attribute that names one
  // (a lock annotation, say) only refers to it.
  if (!f->doesThisDeclarationHaveABody())
    return;
  for (const clang::VarDecl *v : analyzer.functionLocals.back()) {
    const DeclUsageInfo *info = currentUnitUsage()->find(v);
    // Unreferenced variables are left to CheckLocalsReferenced, so a variable does not get both
    // messages.
    if (!info || !info->referenced || info->accessed)
      continue;
    // In a template, expressions that depend on its parameters are not resolved yet, so a missing
    // read proves nothing.
    if (v->getDeclContext()->isDependentContext())
      continue;
    clang::QualType type = v->getType();
    // Writing through a non-const reference changes an object outside it, as in int &r = a; r =
    // 1;, so the lack of a read is no sign of a useless variable. References to const stay in the
    // check.
    if (type->isReferenceType() && !type->getPointeeType().isConstQualified())
      continue;
    analyzer.diagAtLocation(v->getLocation(), diag::local_not_accessed) << v << f;
  }
}

void CheckStaticsAccessed(LintASTAnalyzer &analyzer, const clang::TranslationUnitDecl *) {
  // Needs the records of the whole module, since a read may come in its last function.
  for (const clang::VarDecl *v : analyzer.staticVariables) {
    const DeclUsageInfo *info = currentUnitUsage()->find(v);
    // A static that is never referenced at all gets no message here; only one that is referenced
    // without being read does.
    if (info && info->referenced && !info->accessed)
      analyzer.diagAtLocation(v->getLocation(), diag::static_not_accessed) << v;
  }
}

} // namespace tarvex
