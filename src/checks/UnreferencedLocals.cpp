// Unreferenced entities of the module's own file, judged at the end of the module from
// the front end's referenced marks and the usage records.
#include "ast/AncestorSearch.h"
#include "ast/DeclUsageInfo.h"
#include "ast/LintASTAnalyzer.h"
#include "diag/catalogue/Catalogue.h"

#include "clang/AST/ASTContext.h"
#include "clang/AST/Attr.h"
#include "clang/AST/DeclCXX.h"
#include "clang/AST/DeclTemplate.h"
#include "clang/AST/TypeLoc.h"
#include "clang/Basic/SourceManager.h"

#include "llvm/ADT/DenseSet.h"

#include <vector>

namespace tarvex {

namespace {

// The kind chosen at collection decides which test and which message reportEntity applies.
enum class LocalKind { Declarator, Enumerator, Member, Tag, Typedef, StaticRead };

// A candidate kept until the end of the module. The pointers refer to AST nodes and own nothing.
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

// The expansion location counts, so a name produced by a header's macro belongs to the file in
// which the macro is used.
bool inMainFile(LintASTAnalyzer &analyzer, const clang::Decl *d) {
  return d->getLocation().isValid() &&
         analyzer.sourceManager->isInMainFile(analyzer.sourceManager->getExpansionLoc(d->getLocation()));
}

// Entities without a name, such as an anonymous structure, are dropped, since the messages
// identify an entity by its name.
void collect(LintASTAnalyzer &analyzer, const clang::NamedDecl *d, LocalKind kind) {
  if (d->getIdentifier() && inMainFile(analyzer, d))
    localEntities.push_back({d, kind});
}

/// A field, or a class nested in a class: the enclosing class template, if any, has been
/// instantiated (an uninstantiated template's members are not judged).
bool instantiatedIfTemplated(const clang::Decl *d) {
  // Climbs through the enclosing classes only; the first context that is not a class ends the walk
  // with true. For a field of B nested in template A, B is passed and A's specializations decide.
  for (const clang::DeclContext *dc = d->getDeclContext(); dc; dc = dc->getParent()) {
    const auto *record = llvm::dyn_cast<clang::CXXRecordDecl>(dc);
    if (!record)
      return true;
    if (const clang::ClassTemplateDecl *t = record->getDescribedClassTemplate()) {
      // An explicit specialization has members of its own, and an undeclared one was only named,
      // as in A<int> *p, so neither shows that these members were instantiated.
      for (const clang::ClassTemplateSpecializationDecl *s : t->specializations())
        if (s->getSpecializationKind() != clang::TSK_ExplicitSpecialization &&
            s->getSpecializationKind() != clang::TSK_Undeclared)
          return true;
      return false;
    }
  }
  return true;
}

// Joins two sources, the front end's referenced mark and the usage records. The records matter
// because CheckLocalEntitiesReferenced and RecordTagTypeReference add references there.
bool isUnreferencedLocalEntity(const clang::NamedDecl *d) {
  if (d->isReferenced())
    return false;
  if (llvm::isa<clang::FieldDecl>(d) ||
      (llvm::isa<clang::CXXRecordDecl>(d) && d->getDeclContext()->isRecord()))
    if (!instantiatedIfTemplated(d))
      return false;
  // A reference may be recorded on any redeclaration, for tags on the canonical one, so the whole
  // chain is searched. With no records the front end's mark alone decides.
  if (const UnitUsage *unit = currentUnitUsage())
    for (const clang::Decl *r : d->redecls())
      if (const DeclUsageInfo *info = unit->find(r); info && info->referenced)
        return false;
  // An entity marked unused, also by [[maybe_unused]], is never reported.
  return !d->hasAttr<clang::UnusedAttr>();
}

const char *tagKeyword(const clang::TagDecl *tag) {
  return clang::TypeWithKeyword::getTagTypeKindName(tag->getTagKind()).data();
}

// Keeps declarators that are only declared in this unit, such as extern int x; or a prototype
// without a body.
bool isPlainDeclaratorWithoutDefinition(const clang::NamedDecl *d) {
  if (const auto *f = llvm::dyn_cast<clang::FunctionDecl>(d)) {
    // Methods, deduction guides, templates and their instances are not plain declarators.
    if (llvm::isa<clang::CXXMethodDecl, clang::CXXDeductionGuideDecl>(f) ||
        f->getDescribedFunctionTemplate() || f->isTemplateInstantiation())
      return false;
    return !f->isDefined();
  }
  const auto *v = llvm::dyn_cast<clang::VarDecl>(d);
  if (!v || llvm::isa<clang::ParmVarDecl, clang::ImplicitParamDecl, clang::DecompositionDecl,
                      clang::VarTemplateSpecializationDecl>(v))
    return false;
  // A tentative definition in C counts as more than a declaration here, so extern int x; followed
  // by int x; is not kept.
  for (const clang::VarDecl *r : v->redecls())
    if (r->isThisDeclarationADefinition() != clang::VarDecl::DeclarationOnly)
      return false;
  return true;
}

/// No declaration of the variable has been given a value, and no message about its missing
/// initialization was issued.
bool neverGivenValue(const clang::VarDecl *v) {
  // Without usage records nothing can be shown about the variable, so the answer is false and no
  // message is issued.
  const UnitUsage *unit = currentUnitUsage();
  if (!unit)
    return false;
  for (const clang::VarDecl *r : v->redecls())
    if (const DeclUsageInfo *info = unit->find(r); info && (info->givenValue || info->uninitializedUseReported))
      return false;
  return true;
}

// Runs after the walk, so a reference or an assignment further down the file than the entity still
// counts.
void reportEntity(LintASTAnalyzer &analyzer, const LocalEntity &entity) {
  const clang::NamedDecl *d = entity.decl;
  switch (entity.kind) {
  case LocalKind::StaticRead: {
    const auto *v = llvm::cast<clang::VarDecl>(d);
    if (!neverGivenValue(v))
      return;
    analyzer.diag(entity.read->getLocation(), entity.read, diag::file_scope_static_not_explcitly_initialized) << v;
    // Makes neverGivenValue answer false from now on, so the variable is not reported a second
    // time.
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
    // For struct S; followed by its definition only the definition is judged, which avoids two
    // messages for one tag. A tag that is never defined is still judged through its declaration.
    if (tag->isDependentContext() || (!tag->isCompleteDefinition() && tag->getDefinition()) ||
        llvm::isa<clang::ClassTemplateSpecializationDecl>(tag))
      return;
    if (isUnreferencedLocalEntity(d))
      analyzer.diagAtLocation(d->getLocation(), diag::local_tag_not_referenced) << d << tagKeyword(tag);
    return;
  }
  case LocalKind::Typedef:
    // The cast holds because CollectLocalTypedef takes TypedefDecl only; using aliases do not
    // enter the list.
    if (!llvm::cast<clang::TypedefDecl>(d)->getUnderlyingType()->isDependentType() &&
        isUnreferencedLocalEntity(d))
      analyzer.diagAtLocation(d->getLocation(), diag::local_typedef_not_referenced) << d;
    return;
  }
}

} // namespace

// Every named function of the main file is taken, defined or not, because a definition may still
// follow; reportEntity sorts them out.
void CollectLocalDeclarator(LintASTAnalyzer &analyzer, const clang::FunctionDecl *f) {
  collect(analyzer, f, LocalKind::Declarator);
}
void CollectLocalDeclarator(LintASTAnalyzer &analyzer, const clang::VarDecl *v) {
  // Ordinary locals and parameters stay out, but an extern declaration inside a function names an
  // outside object and is taken.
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
  // Static data members share the static storage class and must be excluded by name. Looking
  // through to the redeclaration context lets a static inside an extern "C" block or a namespace
  // count as file scope, while a function's own static does not.
  if (!v || v->getStorageClass() != clang::SC_Static || llvm::isa<clang::ParmVarDecl, clang::ImplicitParamDecl>(v) ||
      v->isStaticDataMember() || !v->getLexicalDeclContext()->getRedeclContext()->isFileContext())
    return;
  // Keyed by the canonical declaration, so all redeclarations of a variable share one entry.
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
  // Swapping leaves the thread's list empty, so the next unit walked on this thread starts without
  // these candidates.
  entities.swap(localEntities);
  // This has to finish before any entity is reported: in typedef struct S { int a; } T; with only
  // T used, S gets its reference here and would otherwise be reported.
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
  // A typedef of a pointer to a tag is not recorded, as its underlying type is the pointer and not
  // the tag.
  if (t->getUnderlyingType()->getAsTagDecl())
    tagTypedefs.push_back(t);
}

void RecordTagTypeReference(LintASTAnalyzer &, const clang::TypeLoc *tl) {
  auto tag = tl->getAs<clang::TagTypeLoc>();
  // The place where a tag is defined is no use of it, so struct S { int a; } x; does not count as
  // a reference to S.
  if (!tag || tag.isDefinition())
    return;
  usageInfo(tag.getDecl()->getCanonicalDecl()).referenced = 1;
}

} // namespace tarvex
