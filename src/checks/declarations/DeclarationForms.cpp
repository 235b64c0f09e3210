// Declarations judged one at a time: static or thread-local variables of non-POD type
// (1756), side effects in the initializer of an automatic aggregate in C90 (615), extern variables of an undefined structure type (945), variables of static
// storage that are neither const nor atomic (956), declarations of array type in C++
// (9436), variables and functions declared in the module but defined elsewhere (2701),
// the first declaration of the module when it precedes an #include (9019), explicit
// specializations of a function template in another file (1576 with its note), and
// return statements that are not the last statement of their function (904).
#include "ast/DeclarationServices.h"
#include "ast/LintASTAnalyzer.h"
#include "diag/catalogue/Catalogue.h"
#include "exprs/SideEffects.h"

#include "clang/AST/ASTContext.h"
#include "clang/AST/DeclCXX.h"
#include "clang/AST/DeclTemplate.h"
#include "clang/AST/Stmt.h"
#include "clang/Basic/SourceManager.h"
#include "clang/AST/Decl.h"

namespace tarvex {

namespace {

/// The location lies in the main file itself (not in a macro expansion, not in a header).
bool isInMainFileItself(const clang::SourceManager &sm, clang::SourceLocation loc) {
  return loc.isValid() && sm.getFileID(loc) == sm.getMainFileID();
}

/// The location lies in the main file or in a macro expanded there: a definition that a
/// macro writes out in the module is a definition in the module.
bool isExpandedInMainFile(const clang::SourceManager &sm, clang::SourceLocation loc) {
  return loc.isValid() && sm.getFileID(sm.getExpansionLoc(loc)) == sm.getMainFileID();
}

bool isImplicitVariableTemplateSpecialization(const clang::VarDecl *v) {
  const auto *s = llvm::dyn_cast<clang::VarTemplateSpecializationDecl>(v);
  return s && !s->isExplicitSpecialization();
}

bool variableDefinedInModule(const clang::SourceManager &sm, const clang::VarDecl *v) {
  if (v->getStorageClass() == clang::SC_Static || isImplicitVariableTemplateSpecialization(v))
    return true;
  const clang::VarDecl *definition = v->getDefinition();
  // The acting definition is found only from a tentative definition itself, not from the
  // extern declaration before it.
  for (const clang::VarDecl *redeclaration : v->redecls()) {
    if (definition)
      break;
    definition = const_cast<clang::VarDecl *>(redeclaration)->getActingDefinition();
  }
  if (definition && isExpandedInMainFile(sm, definition->getLocation()))
    return true;
  const clang::Expr *init = v->getInit();
  return init && isExpandedInMainFile(sm, init->getBeginLoc());
}

bool functionDefinedInModule(const clang::SourceManager &sm, const clang::FunctionDecl *f) {
  if (!f->isFirstDecl() || f->isTemplateInstantiation())
    return true;
  if (const auto *method = llvm::dyn_cast<clang::CXXMethodDecl>(f)) {
    if (method->getAccess() == clang::AS_private)
      return true;
    const auto *specialization =
        llvm::dyn_cast<clang::ClassTemplateSpecializationDecl>(method->getParent());
    if (specialization && !specialization->isExplicitSpecialization())
      return true;
  }
  if (f->getCanonicalDecl()->isDeleted() || f->isPureVirtual() || f->isDefaulted() ||
      f->getStorageClass() == clang::SC_Static)
    return true;
  for (const clang::FunctionDecl *redeclaration : f->redecls())
    if (redeclaration->hasSkippedBody())
      return true;
  const clang::FunctionDecl *definition = nullptr;
  if (f->hasBody(definition) && definition)
    return isExpandedInMainFile(sm, definition->getLocation());
  // An alias or ifunc attribute defines a function without a body.
  for (const clang::FunctionDecl *redeclaration : f->redecls())
    if (redeclaration->hasDefiningAttr())
      return isExpandedInMainFile(sm, redeclaration->getLocation());
  return false;
}

} // namespace

void CheckGlobalNonPodVariable(LintASTAnalyzer &analyzer, const clang::VarDecl *v) {
  // Plain old data is a C++ notion: the front end calls C's atomic types non-POD, but no
  // C object needs construction or destruction.
  if (!analyzer.astContext->getLangOpts().CPlusPlus || v->isInvalidDecl() ||
      v->hasLocalStorage() || v->isConstexpr())
    return;
  clang::QualType type = v->getType();
  // A reference is bound, never constructed or destroyed.
  if (type.isNull() || type->isDependentType() || type->isReferenceType() ||
      type->isIncompleteType() ||
      type.isPODType(*analyzer.astContext))
    return;
  bool thread = v->getTSCSpec() != clang::TSCS_unspecified;
  analyzer.diagAtLocation(v->getLocation(), diag::global_non_pod_variable)
      << v << (thread ? "thread" : "static") << type;
}

void CheckAggregateInitializerSideEffects(LintASTAnalyzer &analyzer, const clang::VarDecl *v) {
  const clang::LangOptions &language = analyzer.astContext->getLangOpts();
  if (language.C99 || language.C11 || language.CPlusPlus || v->isInvalidDecl() ||
      !v->hasLocalStorage() || !v->getType()->isAggregateType() || !v->getInit())
    return;
  for (const clang::Stmt *child : v->getInit()->children()) {
    const auto *e = llvm::dyn_cast_or_null<clang::Expr>(child);
    if (e && hasSideEffect(analyzer.sideEffects().computeSideEffects(e, /*inAsm=*/false)))
      analyzer.diag(e->getBeginLoc(), e, diag::side_effect_in_agg_initializer)
          << clang::CharSourceRange::getTokenRange(e->getSourceRange());
  }
}

void CheckExternUndefinedStructure(LintASTAnalyzer &analyzer, const clang::VarDecl *v) {
  if (v->isInvalidDecl() || v->getStorageClass() != clang::SC_Extern)
    return;
  clang::QualType type = v->getType();
  if ((type->isStructureOrClassType() || type->isUnionType()) && type->isIncompleteType())
    analyzer.diagAtLocation(v->getLocation(), diag::extern_used_with_undefined_structure);
}

void CheckNonConstNonAtomicGlobal(LintASTAnalyzer &analyzer, const clang::VarDecl *v) {
  if (v->isInvalidDecl() || v->hasLocalStorage() || v->getTSCSpec() != clang::TSCS_unspecified)
    return;
  clang::QualType type = v->getType();
  if (type.isNull() || isConstQualifiedType(type) || type.getCanonicalType()->isAtomicType())
    return;
  const char *word = "global";
  switch (v->getStorageClass()) {
  case clang::SC_Static: {
    const clang::DeclContext *lexical = v->getLexicalDeclContext()->getNonTransparentContext();
    bool local = !llvm::isa<clang::ParmVarDecl>(v) && !lexical->isTranslationUnit() &&
                 !lexical->isNamespace() && !v->getDeclContext()->isRecord();
    word = local ? "static local" : "static";
    break;
  }
  case clang::SC_Extern:
    word = "extern";
    break;
  case clang::SC_None:
    word = v->hasExternalFormalLinkage() ? "extern" : "global";
    break;
  default:
    break;
  }
  analyzer.diagAtLocation(v->getLocation(), diag::non_const_non_atomic_global_var)
      << v << type << word;
}

void CheckArrayTypeDeclaration(LintASTAnalyzer &analyzer, const clang::ValueDecl *d) {
  const clang::ASTContext &context = *analyzer.astContext;
  if (!context.getLangOpts().CPlusPlus || d->isInvalidDecl() || d->getPreviousDecl())
    return;
  clang::QualType type = d->getType();
  if (type.isNull() || !type.getNonReferenceType().getCanonicalType()->isArrayType())
    return;
  const auto *v = llvm::dyn_cast<clang::VarDecl>(d);
  if (!analyzer.instantiationStack.empty() && v) {
    const clang::VarDecl *pattern = v->getTemplateInstantiationPattern();
    if (!pattern)
      pattern = v->getInstantiatedFromStaticDataMember();
    if (pattern && pattern->getType().getNonReferenceType().getCanonicalType()->isArrayType())
      return;
  }
  if (v && !llvm::isa<clang::ParmVarDecl>(v) && v->getDeclContext()->isRecord()) {
    if (context.getLangOpts().CPlusPlus11 ? v->isConstexpr()
                                          : isConstQualifiedType(type.getNonReferenceType()))
      return;
  }
  analyzer.diagAtLocation(d->getLocation(), diag::decl_with_array_type) << d << type;
}

void CheckSourceFileDeclarationDefined(LintASTAnalyzer &analyzer, const clang::ValueDecl *d) {
  // Only variables and functions are reported, and a variable that is its own definition
  // (a local, a parameter, most at file scope) is defined where it is declared. One of
  // local storage, the commonest, is its only declaration and a definition: its
  // redeclarations are not looked through.
  const auto *variable = llvm::dyn_cast<clang::VarDecl>(d);
  if ((variable && (variable->hasLocalStorage() || variable->getDefinition() == variable)) ||
      (!variable && !llvm::isa<clang::FunctionDecl>(d)))
    return;
  if (d->isInvalidDecl() || d->isImplicit() || llvm::isa<clang::CXXDeductionGuideDecl>(d) ||
      d->isInAnonymousNamespace())
    return;
  const clang::SourceManager &sm = *analyzer.sourceManager;
  if (!isInMainFileItself(sm, d->getLocation()))
    return;
  int kind;
  if (const auto *v = llvm::dyn_cast<clang::VarDecl>(d)) {
    if (variableDefinedInModule(sm, v))
      return;
    kind = 0;
  } else if (const auto *f = llvm::dyn_cast<clang::FunctionDecl>(d)) {
    if (functionDefinedInModule(sm, f))
      return;
    kind = 1;
  } else {
    return;
  }
  analyzer.diagAtLocation(d->getLocation(),
                          diag::source_file_declaration_not_defined_in_source_file)
      << kind << d;
}

void CheckDeclarationBeforeInclude(LintASTAnalyzer &analyzer, const clang::Decl *d) {
  if (!analyzer.declarationBeforeIncludePending || d->isImplicit())
    return;
  clang::SourceManager &sm = *analyzer.sourceManager;
  clang::SourceLocation loc = d->getLocation();
  if (loc.isInvalid() || !sm.isInMainFile(loc))
    return;
  analyzer.declarationBeforeIncludePending = false;
  const auto *named = llvm::dyn_cast<clang::NamedDecl>(d);
  if (!named)
    return;
  for (auto entry = sm.fileinfo_begin(), end = sm.fileinfo_end(); entry != end; ++entry) {
    clang::FileID file = sm.translateFile(entry->first);
    if (file.isInvalid())
      continue;
    bool invalid = false;
    const clang::SrcMgr::SLocEntry &slot = sm.getSLocEntry(file, &invalid);
    if (invalid || !slot.isFile())
      continue;
    clang::SourceLocation includedFrom = slot.getFile().getIncludeLoc();
    if (includedFrom.isValid() && sm.isBeforeInTranslationUnit(loc, includedFrom)) {
      analyzer.diagAtLocation(loc, diag::decl_before_include) << named;
      return;
    }
  }
}

void CheckFunctionTemplateSpecializationFile(LintASTAnalyzer &analyzer,
                                             const clang::FunctionDecl *f) {
  if (f->isInvalidDecl() || !f->getTemplateSpecializationInfo() || f->isImplicit())
    return;
  const clang::FunctionTemplateDecl *primary = f->getPrimaryTemplate();
  if (!primary)
    return;
  const clang::SourceManager &sm = *analyzer.sourceManager;
  clang::SourceLocation here = sm.getExpansionLoc(f->getLocation());
  clang::SourceLocation there = sm.getExpansionLoc(primary->getLocation());
  if (sm.getFileID(here) == sm.getFileID(there))
    return;
  analyzer.diagAtLocation(f->getLocation(), diag::function_template_spec_in_other_file) << primary;
  analyzer.diagAtLocation(primary->getLocation(), diag::note_previous_declaration);
}

void CheckReturnBeforeFunctionEnd(LintASTAnalyzer &analyzer, const clang::ReturnStmt *ret) {
  // Returns inside a lambda belong to no function of the walk and are not judged.
  const clang::FunctionDecl *f = analyzer.currentFunction();
  if (!f || analyzer.lambdaDepth > 0)
    return;
  const clang::Stmt *body = f->getBody();
  const std::vector<const clang::Stmt *> &path = analyzer.walkPath;
  if (!body || path.size() < 2 || path.back() != ret)
    return;
  // A return standing directly in the body is reported unless it is the body's last
  // statement; every other return is reported.
  if (path[path.size() - 2] == body) {
    const auto *compound = llvm::dyn_cast<clang::CompoundStmt>(body);
    if (compound && !compound->body_empty() && compound->body_back() == ret)
      return;
  }
  analyzer.diag(ret->getReturnLoc(), ret, diag::return_before_function_end) << f;
}

} // namespace tarvex

// Variadic functions (1916, 9165), inline functions and storage classes in C (695, 9056),
// objects declared with the definition of their type (9428), functions redeclared outside
// an earlier extern "C" (1784), declarations in the global namespace (9141), member
// allocation functions not written static (1707), main outside the global namespace
// (9142) and function declarations at block scope (9108, 1798).
namespace tarvex {

void CheckVariadicFunction(LintASTAnalyzer &analyzer, const clang::FunctionDecl *f) {
  if (!f->isVariadic())
    return;
  analyzer.diag(f->getLocation(), f, diag::variadic_function) << f;
  if (f->isThisDeclarationADefinition())
    analyzer.diag(f->getLocation(), f, diag::function_defined_with_variable_args) << f;
}

void CheckInlineFunctionWithStorageClass(LintASTAnalyzer &analyzer, const clang::FunctionDecl *f) {
  if (!f->isInlineSpecified() || analyzer.astContext->getLangOpts().CPlusPlus)
    return;
  const char *keyword = nullptr;
  switch (f->getStorageClass()) {
  case clang::SC_None:
    analyzer.diag(f->getLocation(), f, diag::inline_function_without_storage_class) << f;
    return;
  case clang::SC_Extern: keyword = "extern"; break;
  case clang::SC_Static: keyword = "static"; break;
  case clang::SC_PrivateExtern: keyword = "__private_extern__"; break;
  case clang::SC_Auto: keyword = "auto"; break;
  case clang::SC_Register: keyword = "register"; break;
  }
  if (keyword && f->isThisDeclarationADefinition())
    analyzer.diag(f->getLocation(), f, diag::inline_function_with_storage_class) << f << keyword;
}

void CheckDeclWithItsTypeDefinition(LintASTAnalyzer &analyzer, const clang::TagDecl *t) {
  if (!t->isCompleteDefinition() || !t->isEmbeddedInDeclarator() || t->isThisDeclarationADemotedDefinition() ||
      !analyzer.instantiationStack.empty())
    return;
  int kind;
  switch (t->getTagKind()) {
  case clang::TagTypeKind::Class: kind = 0; break;
  case clang::TagTypeKind::Struct: kind = 1; break;
  case clang::TagTypeKind::Union: kind = 2; break;
  case clang::TagTypeKind::Enum: kind = 3; break;
  default: return;
  }
  // A typedef written with the definition declares a name for the type, no object.
  if (const auto *next = llvm::dyn_cast_or_null<clang::TypedefNameDecl>(t->getNextDeclInContext()))
    if (next->getUnderlyingType()->getAsTagDecl() == t)
      return;
  analyzer.diag(t->getLocation(), t, diag::decl_with_its_type_definition) << kind << t;
}

void CheckExternCInconsistency(LintASTAnalyzer &analyzer, const clang::FunctionDecl *f) {
  if (static_cast<const clang::DeclContext *>(f)->isExternCContext() ||
      (f->getIdentifierNamespace() & (clang::Decl::IDNS_OrdinaryFriend | clang::Decl::IDNS_TagFriend)))
    return;
  for (const clang::FunctionDecl *p = f->getPreviousDecl(); p; p = p->getPreviousDecl())
    if (p->getLexicalDeclContext()->isExternCContext())
      analyzer.diag(f->getLocation(), f, diag::extern_C_inconsistency) << f;
}

void CheckGlobalDeclaration(LintASTAnalyzer &analyzer, const clang::Decl *d) {
  const auto *n = llvm::dyn_cast<clang::NamedDecl>(d);
  if (!n || d->isImplicit() || !analyzer.instantiationStack.empty() || llvm::isa<clang::ParmVarDecl>(d) ||
      n->getDeclName().isEmpty())
    return;
  const clang::DeclContext *context = d->getDeclContext();
  if (!context->isTranslationUnit() && !llvm::isa<clang::LinkageSpecDecl>(context))
    return;
  if (llvm::isa<clang::NamespaceDecl, clang::TemplateTypeParmDecl, clang::NonTypeTemplateParmDecl,
                clang::TemplateTemplateParmDecl>(d))
    return;
  if (const auto *f = llvm::dyn_cast<clang::FunctionDecl>(d)) {
    if ((f->getKind() == clang::Decl::Function && f->getIdentifier() && f->getName() == "main") || f->isExternC() ||
        f->getDescribedFunctionTemplate())
      return;
  } else if (const auto *v = llvm::dyn_cast<clang::VarDecl>(d)) {
    if (v->isExternC() || v->getDescribedVarTemplate())
      return;
  } else if (const auto *c = llvm::dyn_cast<clang::CXXRecordDecl>(d)) {
    if (c->getDescribedClassTemplate())
      return;
  } else if (const auto *a = llvm::dyn_cast<clang::TypeAliasDecl>(d)) {
    if (a->getDescribedAliasTemplate())
      return;
  }
  analyzer.diag(d->getLocation(), d, diag::global_declaration) << n;
}

void CheckStaticPresumedForNewDelete(LintASTAnalyzer &analyzer, const clang::CXXMethodDecl *m) {
  switch (m->getOverloadedOperator()) {
  case clang::OO_New:
  case clang::OO_Delete:
  case clang::OO_Array_New:
  case clang::OO_Array_Delete:
    break;
  default:
    return;
  }
  if (!m->isOutOfLine() && m->getStorageClass() != clang::SC_Static)
    analyzer.diag(m->getLocation(), m, diag::static_presumed_for_new_delete) << m;
}

void CheckNonGlobalMain(LintASTAnalyzer &analyzer, const clang::FunctionDecl *f) {
  if (!f->getIdentifier() || f->getName() != "main")
    return;
  // Inline namespaces and linkage specifications leave main in the global namespace.
  const clang::DeclContext *context = f->getDeclContext();
  while (context->isInlineNamespace() || context->getDeclKind() == clang::Decl::LinkageSpec)
    context = context->getParent();
  if (context->isTranslationUnit() || context->isFunctionOrMethod())
    return;
  analyzer.diag(f->getOuterLocStart(), f, diag::non_global_main);
  if (const auto *where = llvm::dyn_cast<clang::NamedDecl>(clang::Decl::castFromDeclContext(context)))
    if (llvm::isa<clang::NamespaceDecl, clang::RecordDecl>(where))
      analyzer.diag(where->getLocation(), where, diag::note_declared_at);
}

void CheckBlockScopeFunctionDecl(LintASTAnalyzer &analyzer, const clang::FunctionDecl *f) {
  clang::Decl::Kind lexical = clang::Decl::castFromDeclContext(f->getLexicalDeclContext())->getKind();
  if (lexical != clang::Decl::Function && lexical != clang::Decl::CXXMethod)
    return;
  if (analyzer.astContext->getLangOpts().CPlusPlus)
    for (const clang::DeclContext *c = f->getDeclContext(); c; c = c->getParent())
      if (const auto *ns = llvm::dyn_cast<clang::NamespaceDecl>(c)) {
        analyzer.diag(f->getOuterLocStart(), f, diag::block_scope_func_decl_namespace_scope)
            << f << ns;
        break;
      }
  analyzer.diag(f->getOuterLocStart(), f, diag::block_scope_function_decl) << f;
}

// Objects of classes without data members (1502), empty declarations (1972) and static
// variables in inline functions of headers that are not externally visible (1534).

namespace {

/// Whether the record or, for a class, one of its bases has a field (unnamed bit-fields
/// count).
bool hasNonStaticDataMembers(const clang::RecordDecl *r) {
  if (r->field_begin() != r->field_end())
    return true;
  const auto *c = llvm::dyn_cast<clang::CXXRecordDecl>(r);
  if (!c || !c->hasDefinition())
    return false;
  for (const clang::CXXBaseSpecifier &base : c->bases())
    if (const clang::CXXRecordDecl *b = base.getType()->getAsCXXRecordDecl())
      if (b->hasDefinition() && hasNonStaticDataMembers(b->getDefinition()))
        return true;
  return false;
}

} // namespace

void CheckNoNonStaticDataMembers(LintASTAnalyzer &analyzer, const clang::VarDecl *v) {
  if (!analyzer.astContext->getLangOpts().CPlusPlus ||
      llvm::isa<clang::ParmVarDecl, clang::ImplicitParamDecl, clang::VarTemplateSpecializationDecl>(v) ||
      v->isThisDeclarationADefinition() == clang::VarDecl::DeclarationOnly)
    return;
  clang::QualType t = v->getType();
  if (t->isDependentType() || !t->isStructureOrClassType())
    return;
  const clang::RecordDecl *r = t->getAsRecordDecl();
  if (!r || r->isImplicit() || !r->getDefinition())
    return;
  if (!hasNonStaticDataMembers(r->getDefinition()))
    analyzer.diag(v->getLocation(), v, diag::no_non_static_data_members)
        << static_cast<const clang::NamedDecl *>(v) << static_cast<const clang::NamedDecl *>(r);
}

void CheckUselessDecl(LintASTAnalyzer &analyzer, const clang::EmptyDecl *d) {
  analyzer.diag(d->getLocation(), d, diag::useless_decl);
}

void CheckStaticVariableInInlineFunction(LintASTAnalyzer &analyzer, const clang::VarDecl *v) {
  bool isStatic = v->getStorageClass() == clang::SC_Static ||
                  (v->getStorageClass() == clang::SC_None && v->getTSCSpec() == clang::TSCS_thread_local);
  if (!isStatic)
    return;
  if (!llvm::isa<clang::ParmVarDecl>(v)) {
    const clang::DeclContext *lexical = v->getLexicalDeclContext();
    if (lexical->isTranslationUnit() || lexical->isNamespace() || v->getDeclContext()->isRecord())
      return;
  }
  const auto *f = llvm::dyn_cast<clang::FunctionDecl>(v->getDeclContext());
  if (!f || !f->isInlined() || f->isExternallyVisible())
    return;
  clang::SourceManager &sm = *analyzer.sourceManager;
  clang::SourceLocation at = sm.getExpansionLoc(v->getLocation());
  if (at.isInvalid() || sm.isInMainFile(at))
    return;
  analyzer.diag(v->getLocation(), v, diag::static_variable_in_inline_function)
      << static_cast<const clang::NamedDecl *>(v) << static_cast<const clang::NamedDecl *>(f)
      << messageFileName(sm, at);
}

} // namespace tarvex
