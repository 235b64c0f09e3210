// Variadic functions (1916, 9165), inline functions and storage classes in C (695, 9056),
// objects declared with the definition of their type (9428), functions redeclared outside
// an earlier extern "C" (1784), declarations in the global namespace (9141), member
// allocation functions not written static (1707), main outside the global namespace
// (9142) and function declarations at block scope (9108, 1798).
#include "ast/LintASTAnalyzer.h"
#include "diag/catalogue/Catalogue.h"

#include "clang/AST/ASTContext.h"
#include "clang/AST/Decl.h"
#include "clang/AST/DeclCXX.h"
#include "clang/AST/DeclTemplate.h"

namespace tarvex {

// Works on one declaration at a time: a prototype such as `int log(const char *, ...);` gets the
// first message, while a definition gets both, at the same location.
void CheckVariadicFunction(LintASTAnalyzer &analyzer, const clang::FunctionDecl *f) {
  if (!f->isVariadic())
    return;
  analyzer.diag(f->getLocation(), f, diag::variadic_function) << f;
  if (f->isThisDeclarationADefinition())
    analyzer.diag(f->getLocation(), f, diag::function_defined_with_variable_args) << f;
}

void CheckInlineFunctionWithStorageClass(LintASTAnalyzer &analyzer, const clang::FunctionDecl *f) {
  // A plain `inline` definition means something different in C, where it supplies no external
  // definition of the function. The storage class therefore matters there, and C++ units leave at
  // once.
  if (!f->isInlineSpecified() || analyzer.astContext->getLangOpts().CPlusPlus)
    return;
  const char *keyword = nullptr;
  switch (f->getStorageClass()) {
  // This case reports prototypes as well as definitions and then leaves. The other cases just
  // choose a keyword, which is reported further down for definitions alone.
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
  // `struct S { int a; } s;` passes, while a free-standing `struct S { int a; };` is not embedded
  // in a declarator and leaves here. Instantiations are skipped because they would repeat what the
  // template's own text already shows.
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
  // Viewed as a DeclContext, the function is asked whether it lies lexically within an `extern
  // "C"` specification, starting from itself and moving outwards. Friend declarations are left out
  // as well.
  if (static_cast<const clang::DeclContext *>(f)->isExternCContext() ||
      (f->getIdentifierNamespace() & (clang::Decl::IDNS_OrdinaryFriend | clang::Decl::IDNS_TagFriend)))
    return;
  // Walks back through the redeclarations. With `extern "C" void f(); void f();` the second
  // declaration finds the first, whose lexical context is the linkage specification, and is
  // reported at its own location.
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
  // A namespace at file level is how other names leave the global scope, so it is not reported.
  // Template parameters may carry the translation unit as their context although they are not
  // global names.
  if (llvm::isa<clang::NamespaceDecl, clang::TemplateTypeParmDecl, clang::NonTypeTemplateParmDecl,
                clang::TemplateTemplateParmDecl>(d))
    return;
  // A template and the declaration it describes are separate nodes, so the described one leaves
  // here and `template <class T> void f(T);` is reported once, through the template node. The same
  // holds for the variable, class and alias branches. The getIdentifier() test must precede
  // getName(), which requires a plain identifier and not an operator name.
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
  // Looks at the declared storage class, because isStatic() counts these operators as static even
  // without the keyword. Out-of-class definitions are exempt, since the language forbids `static`
  // there.
  if (!m->isOutOfLine() && m->getStorageClass() != clang::SC_Static)
    analyzer.diag(m->getLocation(), m, diag::static_presumed_for_new_delete) << m;
}

void CheckNonGlobalMain(LintASTAnalyzer &analyzer, const clang::FunctionDecl *f) {
  if (!f->getIdentifier() || f->getName() != "main")
    return;
  // Inline namespaces and linkage specifications leave main in the global namespace.
  const clang::DeclContext *context = f->getDeclContext();
  // The loop ends at the translation unit at the latest, which is neither an inline namespace nor
  // a linkage specification, so getParent() is not followed past the root.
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
  // The lexical context is where the declaration is written; the semantic one is where the
  // function belongs. In `namespace N { void g() { void f(); } }` the lexical context of f is g,
  // but its semantic context is N.
  clang::Decl::Kind lexical = clang::Decl::castFromDeclContext(f->getLexicalDeclContext())->getKind();
  if (lexical != clang::Decl::Function && lexical != clang::Decl::CXXMethod)
    return;
  // Starts from the semantic context and stops at the innermost namespace, so f above is reported
  // once with N, and then again by the general message below. With no enclosing namespace, the
  // general message stands alone.
  if (analyzer.astContext->getLangOpts().CPlusPlus)
    for (const clang::DeclContext *c = f->getDeclContext(); c; c = c->getParent())
      if (const auto *ns = llvm::dyn_cast<clang::NamespaceDecl>(c)) {
        analyzer.diag(f->getOuterLocStart(), f, diag::block_scope_func_decl_namespace_scope)
            << f << ns;
        break;
      }
  analyzer.diag(f->getOuterLocStart(), f, diag::block_scope_function_decl) << f;
}

} // namespace tarvex
