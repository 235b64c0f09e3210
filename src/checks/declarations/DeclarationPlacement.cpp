// Where a declaration stands and how a variable or data member is declared: external
// function prototypes outside headers (902), using declarations and directives in headers
// (9145), static_assert and using declarations at global scope (9162), definitions in
// headers (9107), data members of differing or protected access (9413, 9417), typedef in
// C++ (9416), variables above the -size thresholds (812, 813), `auto` with braced
// initializers (9415), redeclarations spelling the type through another alias (9168) and
// pointers to variably modified arrays (2708).
//
// Two file tests differ: main-file identity compares the file of the declaration's own
// location with the main file (a location in a macro expansion is never in it); main-file
// membership asks whether the expansion location lies in the main file.
#include "ast/DeclarationServices.h"
#include "ast/LintASTAnalyzer.h"
#include "contexts/LintContextManager.h"
#include "core/FileNames.h"
#include "diag/catalogue/Catalogue.h"
#include "options/LintContext.h"

#include "clang/AST/ASTContext.h"
#include "clang/AST/Decl.h"
#include "clang/AST/DeclCXX.h"
#include "clang/AST/DeclTemplate.h"
#include "clang/AST/Expr.h"
#include "clang/AST/ExprCXX.h"
#include "clang/AST/QualTypeNames.h"
#include "clang/Basic/SourceManager.h"

#include <algorithm>

namespace tarvex {

namespace {

// An invalid location gives false. That silences the 902 check, which demands main-file identity,
// but lets the two header checks for using go on to report.
bool hasMainFileIdentity(const LintASTAnalyzer &analyzer, const clang::Decl *d) {
  const clang::SourceManager &sm = *analyzer.sourceManager;
  clang::SourceLocation loc = d->getLocation();
  return loc.isValid() && sm.getFileID(loc) == sm.getMainFileID();
}

// The location is mapped to its expansion point first, so a definition that a macro produces in
// the main file belongs to the main file and 9107 leaves it alone.
bool isInMainFileByExpansion(const LintASTAnalyzer &analyzer, const clang::Decl *d) {
  const clang::SourceManager &sm = *analyzer.sourceManager;
  clang::SourceLocation loc = d->getLocation();
  return loc.isValid() && sm.isInMainFile(sm.getExpansionLoc(loc));
}

/// The lexical context, enclosing linkage specifications left, is the translation unit.
bool isAtGlobalScope(const clang::Decl *d) {
  // The lexical context is where the declaration is written. Nested extern "C" and extern "C++"
  // blocks are peeled off one after another; a namespace, class or function stops the loop and
  // gives false.
  const clang::DeclContext *context = d->getLexicalDeclContext();
  while (context && llvm::isa<clang::LinkageSpecDecl>(context))
    context = context->getLexicalParent();
  return context && llvm::isa<clang::TranslationUnitDecl>(context);
}

// An explicit specialization of a function template is an ordinary definition, so it does not
// count as templated. Implicit and explicit instantiations do, and the default case adds function
// templates and members instantiated from class templates.
bool isTemplatedFunction(const clang::FunctionDecl *f) {
  switch (f->getTemplatedKind()) {
  case clang::FunctionDecl::TK_NonTemplate:
    return false;
  case clang::FunctionDecl::TK_FunctionTemplateSpecialization:
    return f->getTemplateSpecializationKind() != clang::TSK_ExplicitSpecialization;
  default:
    return true;
  }
}

// Functions defined inside a class and constexpr functions are implicitly inline and so never
// count. Internal linkage is enough here: a non-inline static function in a header counts, whereas
// variableDefinitionCounts demands external linkage.
bool functionDefinitionCounts(const clang::FunctionDecl *f) {
  return f->hasLinkage() && !f->isInlined() && f->isThisDeclarationADefinition() &&
         !f->getDeclContext()->isDependentContext() && !isTemplatedFunction(f);
}

// Each early return removes a kind of variable that may repeat across translation units or defines
// nothing. What remains must have external linkage, so a static variable, or a namespace-scope
// const one in C++ without extern, does not count.
bool variableDefinitionCounts(const clang::VarDecl *v) {
  if (!v->hasLinkage() || v->getDescribedVarTemplate() || llvm::isa<clang::VarTemplateSpecializationDecl>(v))
    return false;
  bool parameter = llvm::isa<clang::ParmVarDecl>(v);
  if (!parameter && v->isInline())
    return false;
  // A static data member instantiated from a class template is no definition of its own in the
  // header.
  if (v->getInstantiatedFromStaticDataMember())
    return false;
  // Only a pure declaration such as extern int x; leaves here. A C tentative definition, int x; at
  // file scope, goes on and can count.
  if (v->isThisDeclarationADefinition() == clang::VarDecl::DeclarationOnly)
    return false;
  // This covers a static member of a class template defined out of class, as in template <class T>
  // int S<T>::n = 0;, which has to stand in a header.
  if (!parameter && v->getDeclContext()->isRecord() && v->isTemplated())
    return false;
  return v->getLinkageInternal() == clang::Linkage::External;
}

// The caller supplies the storage kind, because a structured binding has none of its own and takes
// that of its decomposition. A threshold of zero or less switches its half of the check off.
void checkSize(LintASTAnalyzer &analyzer, const clang::NamedDecl *d, clang::QualType type, bool local) {
  const SizeThresholds &limits = currentContext().sizeThresholds;
  if (limits.staticVariables <= 0 && limits.autoVariables <= 0)
    return;
  clang::ASTContext &context = *analyzer.astContext;
  // The order matters: whether a size is constant, and the size itself, may only be asked of a
  // type that is neither dependent nor incomplete. Variable length arrays and non-POD types drop
  // out too.
  if (type.isNull() || type->isDependentType() || type->isIncompleteType() || !type->isConstantSizeType() ||
      !type.isPODType(context))
    return;
  uint64_t size = uint64_t(context.getTypeSizeInChars(type).getQuantity());
  // The threshold itself already reports: with staticVariables at 100, a static char[100] draws
  // the message and a char[99] does not. A local variable fails the first test and is compared
  // with autoVariables alone.
  if (limits.staticVariables > 0 && !local && size >= uint64_t(limits.staticVariables))
    analyzer.diag(d->getLocation(), d, diag::static_variable_size_exceeded) << d << unsigned(size);
  else if (limits.autoVariables > 0 && local && size >= uint64_t(limits.autoVariables))
    analyzer.diag(d->getLocation(), d, diag::auto_variable_size_exceeded) << d << unsigned(size);
}

// Qualifiers are completed but aliases stay as written. A type T of namespace N therefore reads
// N::T whether the source says T or N::T, while an alias of int still differs from int.
std::string qualifiedSpelling(clang::QualType type, const clang::ASTContext &context) {
  return clang::TypeName::getFullyQualifiedName(type, context, context.getPrintingPolicy(),
                                                /*WithGlobalNsPrefix=*/false);
}

} // namespace

// Only prototypes visible to other translation units remain: static functions and those in an
// anonymous namespace cannot be meant for a header, and a definition is no prototype.
void CheckFunctionDeclaredOutsideHeader(LintASTAnalyzer &analyzer, const clang::FunctionDecl *f) {
  if (f->isImplicit() || f->isThisDeclarationADefinition() || f->getStorageClass() == clang::SC_Static ||
      f->isInAnonymousNamespace() || !hasMainFileIdentity(analyzer, f))
    return;
  analyzer.diag(f->getLocation(), f, diag::function_declared_outside_header) << f;
}

void CheckUsingDeclarationInHeader(LintASTAnalyzer &analyzer, const clang::UsingDecl *u) {
  const clang::DeclContext *context = u->getDeclContext();
  // Inside a class the declaration brings in base members, and inside a function it ends with the
  // block. Neither changes the names seen by files that include the header.
  if (hasMainFileIdentity(analyzer, u) || context->isRecord() || context->isFunctionOrMethod())
    return;
  analyzer.diag(u->getLocation(), u, diag::using_decl_or_directive_in_header)
      << "declaration" << messageFileName(*analyzer.sourceManager, u->getLocation());
}

void CheckUsingDirectiveInHeader(LintASTAnalyzer &analyzer, const clang::UsingDirectiveDecl *u) {
  if (hasMainFileIdentity(analyzer, u))
    return;
  analyzer.diag(u->getLocation(), u, diag::using_decl_or_directive_in_header)
      << "directive" << messageFileName(*analyzer.sourceManager, u->getLocation());
}

// The file plays no part, so main file and headers are treated alike. CheckGlobalUsingDeclaration
// shares the message and differs in the text it inserts.
void CheckGlobalStaticAssert(LintASTAnalyzer &analyzer, const clang::StaticAssertDecl *d) {
  if (isAtGlobalScope(d))
    analyzer.diag(d->getLocation(), d, diag::global_static_assert_using_decl) << "static_assert";
}

void CheckGlobalUsingDeclaration(LintASTAnalyzer &analyzer, const clang::UsingDecl *u) {
  if (isAtGlobalScope(u))
    analyzer.diag(u->getLocation(), u, diag::global_static_assert_using_decl) << "using declaration";
}

void CheckDefinitionInHeader(LintASTAnalyzer &analyzer, const clang::Decl *d) {
  bool counts = false;
  if (const auto *f = llvm::dyn_cast<clang::FunctionDecl>(d))
    counts = functionDefinitionCounts(f);
  else if (const auto *v = llvm::dyn_cast<clang::VarDecl>(d))
    counts = variableDefinitionCounts(v);
  // Past this line the declaration is a FunctionDecl or a VarDecl, since nothing else sets counts;
  // the cast to NamedDecl below relies on that.
  if (!counts || isInMainFileByExpansion(analyzer, d))
    return;
  analyzer.diag(d->getLocation(), d, diag::definition_in_header) << llvm::cast<clang::NamedDecl>(d);
}

// Each field is compared with the first one, and the record is reported at most once. With public
// a, public b, private c and protected d, the message stands at c and d is not looked at. Static
// data members are variables, not fields, and are passed over.
void CheckDataMembersDifferingAccess(LintASTAnalyzer &analyzer, const clang::CXXRecordDecl *record) {
  const clang::FieldDecl *first = nullptr;
  for (const clang::Decl *d : record->decls()) {
    const auto *field = llvm::dyn_cast<clang::FieldDecl>(d);
    if (!field)
      continue;
    if (!first) {
      first = field;
    } else if (field->getAccess() != first->getAccess()) {
      analyzer.diag(field->getLocation(), field, diag::data_members_differing_access) << record;
      return;
    }
  }
}

void CheckProtectedDataMember(LintASTAnalyzer &analyzer, const clang::CXXRecordDecl *record) {
  for (const clang::FieldDecl *field : record->fields())
    if (field->getAccess() == clang::AS_protected)
      analyzer.diag(field->getLocation(), field, diag::protected_data_member) << field;
}

// An alias written with using is a TypeAliasDecl, not a TypedefDecl, so it does not arrive here.
void CheckTypedefUsed(LintASTAnalyzer &analyzer, const clang::TypedefDecl *t) {
  if (analyzer.astContext->getLangOpts().CPlusPlus && !t->isImplicit())
    analyzer.diag(t->getLocation(), t, diag::typedef_used) << t;
}

void CheckVariableSizeExceeded(LintASTAnalyzer &analyzer, const clang::VarDecl *v) {
  if (llvm::isa<clang::DecompositionDecl>(v))
    return; // its bindings are judged one by one
  checkSize(analyzer, v, v->getType(), v->hasLocalStorage());
}

// The innermost decomposition on the stack supplies what the binding lacks. For a local auto [a,
// b] = s with autoVariables at 64, a member a of type char[64] is reported and an int b is not. A
// reference is not a POD type, so auto &[a, b] ends at the test of the whole.
void CheckBindingSizeExceeded(LintASTAnalyzer &analyzer, const clang::BindingDecl *b) {
  if (analyzer.decompositionStack.empty())
    return;
  const clang::DecompositionDecl *decomposition = analyzer.decompositionStack.back();
  clang::QualType whole = decomposition->getType();
  if (whole.isNull() || whole->isDependentType() || !whole.isPODType(*analyzer.astContext))
    return;
  checkSize(analyzer, b, b->getType(), decomposition->hasLocalStorage());
}

void CheckAutoVarWithBracedInit(LintASTAnalyzer &analyzer, const clang::VarDecl *v) {
  if (!analyzer.astContext->getLangOpts().CPlusPlus || !analyzer.instantiationStack.empty())
    return;
  clang::QualType type = v->getType();
  // The contained auto survives deduction and is also found within const auto & or auto *.
  if (type.isNull() || type->isDependentType() || !type->getContainedAutoType())
    return;
  clang::VarDecl::InitializationStyle style = v->getInitStyle();
  if (style == clang::VarDecl::CallInit || !v->getInit())
    return;
  // Implicit wrappers are stripped to reach the braces. In auto x = int{1} the braces belong to a
  // cast expression, which does not match.
  const clang::Expr *init = v->getInit()->IgnoreImplicit();
  if (!llvm::isa<clang::InitListExpr, clang::CXXStdInitializerListExpr>(init))
    return;
  analyzer.diag(v->getLocation(), v, diag::auto_var_with_braced_init)
      << v << (style == clang::VarDecl::CInit ? "copy" : "direct");
}

void CheckVarDeclNugatoryDifference(LintASTAnalyzer &analyzer, const clang::VarDecl *v) {
  if (llvm::isa<clang::ParmVarDecl>(v))
    return;
  // All redeclarations share one canonical declaration, so the first visit judges the whole chain
  // and later visits to the same variable stop here.
  if (!analyzer.examinedVariables.insert(v->getCanonicalDecl()).second)
    return;
  // The redeclarations with complete types, in declaration order.
  llvm::SmallVector<const clang::VarDecl *, 4> chain;
  // The links run from the newest declaration back to the oldest, hence the reversal below. An
  // extern int a[]; has an incomplete type and is left out, so completing the bound later is no
  // difference.
  for (const clang::VarDecl *d = v->getMostRecentDecl(); d; d = d->getPreviousDecl())
    if (!d->getType().isNull() && !d->getType()->isIncompleteType())
      chain.push_back(d);
  std::reverse(chain.begin(), chain.end());
  const clang::ASTContext &context = *analyzer.astContext;
  for (size_t i = 1; i < chain.size(); ++i) {
    clang::QualType earlier = chain[i - 1]->getType();
    clang::QualType later = chain[i]->getType();
    // Neighbours are compared, not each with the first. With A an alias of int, extern int x;
    // extern A x; extern A x; is reported once, at the second declaration, because the last two
    // agree.
    if (earlier == later || earlier.getCanonicalType()->getAs<clang::TemplateTypeParmType>() ||
        qualifiedSpelling(earlier, context) == qualifiedSpelling(later, context))
      continue;
    analyzer.diag(chain[i]->getTypeSpecStartLoc(), chain[i], diag::var_decl_nugatory_difference)
        << chain[i] << earlier << later;
    analyzer.diagAtLocation(chain[i - 1]->getTypeSpecStartLoc(), diag::note_previous_declaration);
  }
}

void CheckPointerToVariablyModifiedArray(LintASTAnalyzer &analyzer, const clang::VarDecl *v) {
  // The canonical type sees through aliases of the pointer. A parameter written int a[m][n] has
  // already become int (*)[n], so it matches as well.
  const auto *pointer = v->getType().isNull() ? nullptr : v->getType().getCanonicalType()->getAs<clang::PointerType>();
  if (pointer && pointer->getPointeeType()->isVariablyModifiedType())
    analyzer.diag(v->getLocation(), v, diag::do_not_use_ptr_to_variably_modified_arr_type) << v->getType() << v;
}

} // namespace tarvex
