// Unreferenced entities of the module's own file, judged at the end of the module from
// the front end's referenced marks and the usage records.
#include "ast/AncestorSearch.h"
#include "ast/DeclUsageInfo.h"
#include "ast/DeclarationServices.h"
#include "ast/LintASTAnalyzer.h"
#include "checks/program/UsageRecording.h"
#include "diag/catalogue/Catalogue.h"

#include "clang/AST/ASTContext.h"
#include "clang/AST/Attr.h"
#include "clang/AST/DeclCXX.h"
#include "clang/AST/DeclTemplate.h"
#include "clang/AST/TypeLoc.h"
#include "clang/Basic/SourceManager.h"

#include "llvm/ADT/DenseSet.h"

#include <vector>
#include "core/InternalError.h"

namespace tarvex {

namespace {

enum class LocalKind { Declarator, Enumerator, Member, Tag, Typedef, StaticRead };

struct LocalEntity {
  const clang::NamedDecl *decl;
  LocalKind kind;
  const clang::DeclRefExpr *read = nullptr; // StaticRead: the first evaluated read
};

/// The candidates of the unit walked on this thread, in walk order.
thread_local std::vector<LocalEntity> localEntities;
/// File-scope statics whose first evaluated read was collected.
thread_local llvm::DenseSet<const clang::VarDecl *> staticsRead;
/// Typedefs of the unit that name a tag: a typedef that is used references its tag.
thread_local std::vector<const clang::TypedefNameDecl *> tagTypedefs;

bool inMainFile(LintASTAnalyzer &analyzer, const clang::Decl *d) {
  return d->getLocation().isValid() &&
         analyzer.sourceManager->isInMainFile(analyzer.sourceManager->getExpansionLoc(d->getLocation()));
}

void collect(LintASTAnalyzer &analyzer, const clang::NamedDecl *d, LocalKind kind) {
  if (d->getIdentifier() && inMainFile(analyzer, d))
    localEntities.push_back({d, kind});
}

/// A field, or a class nested in a class: the enclosing class template, if any, has been
/// instantiated (an uninstantiated template's members are not judged).
bool instantiatedIfTemplated(const clang::Decl *d) {
  for (const clang::DeclContext *dc = d->getDeclContext(); dc; dc = dc->getParent()) {
    const auto *record = llvm::dyn_cast<clang::CXXRecordDecl>(dc);
    if (!record)
      return true;
    if (const clang::ClassTemplateDecl *t = record->getDescribedClassTemplate()) {
      for (const clang::ClassTemplateSpecializationDecl *s : t->specializations())
        if (s->getSpecializationKind() != clang::TSK_ExplicitSpecialization &&
            s->getSpecializationKind() != clang::TSK_Undeclared)
          return true;
      return false;
    }
  }
  return true;
}

bool isUnreferencedLocalEntity(const clang::NamedDecl *d) {
  if (d->isReferenced())
    return false;
  if (llvm::isa<clang::FieldDecl>(d) ||
      (llvm::isa<clang::CXXRecordDecl>(d) && d->getDeclContext()->isRecord()))
    if (!instantiatedIfTemplated(d))
      return false;
  if (const UnitUsage *unit = currentUnitUsage())
    for (const clang::Decl *r : d->redecls())
      if (const DeclUsageInfo *info = unit->find(r); info && info->referenced)
        return false;
  return !d->hasAttr<clang::UnusedAttr>();
}

const char *tagKeyword(const clang::TagDecl *tag) {
  return clang::TypeWithKeyword::getTagTypeKindName(tag->getTagKind()).data();
}

bool isPlainDeclaratorWithoutDefinition(const clang::NamedDecl *d) {
  if (const auto *f = llvm::dyn_cast<clang::FunctionDecl>(d)) {
    if (llvm::isa<clang::CXXMethodDecl, clang::CXXDeductionGuideDecl>(f) ||
        f->getDescribedFunctionTemplate() || f->isTemplateInstantiation())
      return false;
    return !f->isDefined();
  }
  const auto *v = llvm::dyn_cast<clang::VarDecl>(d);
  if (!v || llvm::isa<clang::ParmVarDecl, clang::ImplicitParamDecl, clang::DecompositionDecl,
                      clang::VarTemplateSpecializationDecl>(v))
    return false;
  for (const clang::VarDecl *r : v->redecls())
    if (r->isThisDeclarationADefinition() != clang::VarDecl::DeclarationOnly)
      return false;
  return true;
}

/// No declaration of the variable has been given a value, and no message about its missing
/// initialization was issued.
bool neverGivenValue(const clang::VarDecl *v) {
  const UnitUsage *unit = currentUnitUsage();
  if (!unit)
    return false;
  for (const clang::VarDecl *r : v->redecls())
    if (const DeclUsageInfo *info = unit->find(r); info && (info->givenValue || info->uninitializedUseReported))
      return false;
  return true;
}

void reportEntity(LintASTAnalyzer &analyzer, const LocalEntity &entity) {
  const clang::NamedDecl *d = entity.decl;
  switch (entity.kind) {
  case LocalKind::StaticRead: {
    const auto *v = llvm::cast<clang::VarDecl>(d);
    if (!neverGivenValue(v))
      return;
    analyzer.diag(entity.read->getLocation(), entity.read, diag::file_scope_static_not_explcitly_initialized) << v;
    usageInfo(v).uninitializedUseReported = 1;
    return;
  }
  case LocalKind::Declarator:
    if (isPlainDeclaratorWithoutDefinition(d) && isUnreferencedLocalEntity(d))
      analyzer.diagAtLocation(d->getLocation(), diag::local_declarator_not_referenced) << d;
    return;
  case LocalKind::Enumerator:
    if (isUnreferencedLocalEntity(d))
      analyzer.diagAtLocation(d->getLocation(), diag::local_enum_constant_not_referenced) << d;
    return;
  case LocalKind::Member:
    if (isUnreferencedLocalEntity(d))
      analyzer.diagAtLocation(d->getLocation(), diag::local_structure_member_not_referenced)
          << d << tagKeyword(llvm::cast<clang::TagDecl>(d->getDeclContext()));
    return;
  case LocalKind::Tag: {
    const auto *tag = llvm::cast<clang::TagDecl>(d);
    if (tag->isDependentContext() || (!tag->isCompleteDefinition() && tag->getDefinition()) ||
        llvm::isa<clang::ClassTemplateSpecializationDecl>(tag))
      return;
    if (isUnreferencedLocalEntity(d))
      analyzer.diagAtLocation(d->getLocation(), diag::local_tag_not_referenced) << d << tagKeyword(tag);
    return;
  }
  case LocalKind::Typedef:
    if (!llvm::cast<clang::TypedefDecl>(d)->getUnderlyingType()->isDependentType() &&
        isUnreferencedLocalEntity(d))
      analyzer.diagAtLocation(d->getLocation(), diag::local_typedef_not_referenced) << d;
    return;
  }
}

} // namespace

void CollectLocalDeclarator(LintASTAnalyzer &analyzer, const clang::FunctionDecl *f) {
  collect(analyzer, f, LocalKind::Declarator);
}
void CollectLocalDeclarator(LintASTAnalyzer &analyzer, const clang::VarDecl *v) {
  if (!v->isLocalVarDeclOrParm() || v->hasExternalStorage())
    collect(analyzer, v, LocalKind::Declarator);
}
void CollectLocalEnumerator(LintASTAnalyzer &analyzer, const clang::EnumConstantDecl *e) {
  collect(analyzer, e, LocalKind::Enumerator);
}
void CollectLocalMember(LintASTAnalyzer &analyzer, const clang::FieldDecl *f) {
  collect(analyzer, f, LocalKind::Member);
}
void CollectLocalTag(LintASTAnalyzer &analyzer, const clang::TagDecl *t) {
  collect(analyzer, t, LocalKind::Tag);
}
void CollectLocalTypedef(LintASTAnalyzer &analyzer, const clang::TypedefDecl *t) {
  collect(analyzer, t, LocalKind::Typedef);
}

void CollectFileScopeStaticRead(LintASTAnalyzer &analyzer, const clang::DeclRefExpr *ref) {
  const auto *v = llvm::dyn_cast<clang::VarDecl>(ref->getDecl());
  if (!v || v->getStorageClass() != clang::SC_Static || llvm::isa<clang::ParmVarDecl, clang::ImplicitParamDecl>(v) ||
      v->isStaticDataMember() || !v->getLexicalDeclContext()->getRedeclContext()->isFileContext())
    return;
  if (staticsRead.contains(v->getCanonicalDecl()))
    return;
  // Given a value already, or an operand that is not evaluated: not the read reported.
  if (!isUnevaluatedReference(analyzer, ref))
    return;
  staticsRead.insert(v->getCanonicalDecl());
  localEntities.push_back({v, LocalKind::StaticRead, ref});
}

void CheckLocalEntitiesReferenced(LintASTAnalyzer &analyzer, const clang::TranslationUnitDecl *) {
  std::vector<LocalEntity> entities;
  entities.swap(localEntities);
  for (const clang::TypedefNameDecl *t : tagTypedefs)
    if (t->isReferenced())
      if (const clang::TagDecl *tag = t->getUnderlyingType()->getAsTagDecl())
        usageInfo(tag->getCanonicalDecl()).referenced = 1;
  tagTypedefs.clear();
  staticsRead.clear();
  for (const LocalEntity &entity : entities)
    reportEntity(analyzer, entity);
}

void RecordTypedefTargetUsage(LintASTAnalyzer &, const clang::TypedefNameDecl *t) {
  if (t->getUnderlyingType()->getAsTagDecl())
    tagTypedefs.push_back(t);
}

void RecordTagTypeReference(LintASTAnalyzer &, const clang::TypeLoc *tl) {
  auto tag = tl->getAs<clang::TagTypeLoc>();
  if (!tag || tag.isDefinition())
    return;
  usageInfo(tag.getDecl()->getCanonicalDecl()).referenced = 1;
}

} // namespace tarvex

// Locals and parameters never referenced or never read in their function, statics never
// read in their module, static functions never referenced.
namespace tarvex {

namespace {

bool isLambdaCallOperator(const clang::DeclContext *dc) {
  const auto *method = llvm::dyn_cast<clang::CXXMethodDecl>(dc);
  return method && method->getParent()->isLambda();
}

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
  const clang::CXXRecordDecl *record = type->getAsCXXRecordDecl();
  // In a template, a specialization that depends on the template's parameters
  // (`std::lock_guard<Mutex>`) is a class of its class template.
  if (!record)
    if (const auto *special = type->getAs<clang::TemplateSpecializationType>())
      if (const auto *classTemplate =
              llvm::dyn_cast_or_null<clang::ClassTemplateDecl>(special->getTemplateName().getAsTemplateDecl()))
        record = classTemplate->getTemplatedDecl();
  if (!record || record->isUnion() || !record->hasDefinition())
    return nullptr;
  record = record->getDefinition();
  if (record->hasUserDeclaredConstructor() || record->hasUserDeclaredDestructor())
    return record;
  return nullptr;
}

} // namespace

void RecordLocalVariable(LintASTAnalyzer &analyzer, const clang::VarDecl *v) {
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
  analyzer.functionLocals.back().push_back(v);
  // A variable with a cleanup function is passed by address to that function where it goes
  // out of scope: it is referenced and read there.
  if (v->hasAttr<clang::CleanupAttr>())
    markDeclarationAccessed(analyzer, v);
}

void RecordStaticVariable(LintASTAnalyzer &analyzer, const clang::VarDecl *v) {
  // A parameter or a local variable other than a static or extern one, the commonest
  // variables, has no linkage: its linkage is not computed.
  if (!v->hasLocalStorage() && v->getFormalLinkage() == clang::Linkage::Internal)
    analyzer.staticVariables.push_back(v);
}

void CheckStaticReferenced(LintASTAnalyzer &analyzer, const clang::FunctionDecl *f) {
  if (f->getStorageClass() != clang::SC_Static || f->getDeclContext()->isRecord())
    return;
  const clang::SourceManager &sm = *analyzer.sourceManager;
  bool mainFile = sm.isInMainFile(f->getLocation());
  if (f->isInlined() && !mainFile)
    return;
  if (f->hasAttr<clang::UnusedAttr>() || f->isReferenced() || isUsedWithoutReference(f))
    return;
  // A function template is referenced through its specializations.
  if (const clang::FunctionTemplateDecl *t = f->getDescribedFunctionTemplate()) {
    if (t->isReferenced())
      return;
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
  if (!f->isThisDeclarationADefinition() || !f->getBody() ||
      clang::isTemplateInstantiation(f->getTemplateSpecializationKind()) ||
      f->getCanonicalDecl()->isDeleted() || f->isDefaulted())
    return;
  TRVX_CHECK(!analyzer.functionLocals.empty());
  for (const clang::VarDecl *v : analyzer.functionLocals.back()) {
    const DeclUsageInfo *info = currentUnitUsage()->find(v);
    if (info && info->referenced)
      continue;
    bool unusedMarked = v->hasAttr<clang::UnusedAttr>();
    if (const auto *p = llvm::dyn_cast<clang::ParmVarDecl>(v)) {
      const clang::DeclContext *owner = p->getParentFunctionOrMethod();
      if (owner == static_cast<const clang::DeclContext *>(f) && !unusedMarked) {
        const auto *method = llvm::dyn_cast<clang::CXXMethodDecl>(f);
        analyzer.diagAtLocation(p->getLocation(), diag::named_parameter_not_referenced)
            << p << (method && method->isVirtual() ? "virtual" : "non-virtual") << f;
      }
      if (isMemberAllocationSizeParameter(f, p))
        analyzer.diagAtLocation(f->getLocation(), diag::member_alloc_func_non_final_no_size)
            << f << llvm::cast<clang::CXXMethodDecl>(f)->getParent();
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
    if (!info || !info->referenced || info->accessed)
      continue;
    if (v->getDeclContext()->isDependentContext())
      continue;
    clang::QualType type = v->getType();
    if (type->isReferenceType() && !type->getPointeeType().isConstQualified())
      continue;
    analyzer.diagAtLocation(v->getLocation(), diag::local_not_accessed) << v << f;
  }
}

void CheckStaticsAccessed(LintASTAnalyzer &analyzer, const clang::TranslationUnitDecl *) {
  for (const clang::VarDecl *v : analyzer.staticVariables) {
    const DeclUsageInfo *info = currentUnitUsage()->find(v);
    if (info && info->referenced && !info->accessed)
      analyzer.diagAtLocation(v->getLocation(), diag::static_not_accessed) << v;
  }
}

} // namespace tarvex
