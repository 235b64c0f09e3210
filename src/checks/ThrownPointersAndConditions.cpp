// Thrown pointers (9154), for clauses without side effects (520, 521), objects of classes
// without data members (1502), empty declarations (1972), static variables in inline
// functions of headers that are not externally visible (1534), and controlling
// expressions of C that are not essentially Boolean (9036).
#include "ast/AncestorSearch.h"
#include "ast/DeclarationServices.h"
#include "ast/LintASTAnalyzer.h"
#include "diag/catalogue/Catalogue.h"
#include "exprs/SideEffects.h"
#include "misra/EssentialTypes.h"

#include "clang/AST/ASTContext.h"
#include "clang/AST/Decl.h"
#include "clang/AST/DeclCXX.h"
#include "clang/AST/ExprCXX.h"
#include "clang/AST/Stmt.h"
#include "clang/Basic/SourceManager.h"

namespace tarvex {

// Separate checks, each given one syntax node, that return early on whatever does not apply and
// otherwise report through the analyzer. The checks on for clauses and on controlling expressions
// are thin wrappers that pick the expression and the message details, then leave the decision to a
// shared local helper. A thrown operand is judged by its type alone, and a bare `throw;` has no
// operand and is passed over.
void CheckThrowPointer(LintASTAnalyzer &analyzer, const clang::CXXThrowExpr *e) {
  const clang::Expr *operand = e->getSubExpr();
  if (!operand || e->isTypeDependent() || e->isValueDependent() || operand->isTypeDependent())
    return;
  if (operand->getType()->isPointerType())
    analyzer.diag(e->getThrowLoc(), e, diag::throw_pointer);
}

namespace {

/// 520 or 521 for a clause expression that has no side effect.
void checkClauseSideEffects(LintASTAnalyzer &analyzer, const clang::Expr *clause, unsigned id) {
  // An omitted clause is null and gives no report, so `for (;;)` stays silent.
  if (clause && !hasSideEffect(analyzer.sideEffects().computeSideEffects(clause, walkInsideAsm(analyzer))))
    analyzer.diag(clause->getExprLoc(), clause, id);
}

} // namespace

void CheckForFirstNoSideEffects(LintASTAnalyzer &analyzer, const clang::ForStmt *s) {
  // The first clause may be a declaration, which is a statement and no expression. For `for (int i
  // = 0; ...)` the cast yields null and nothing is reported, whereas `for (i; ...)` is examined.
  checkClauseSideEffects(analyzer, llvm::dyn_cast_or_null<clang::Expr>(s->getInit()), diag::for_first_no_side_effects);
}

void CheckForThirdNoSideEffects(LintASTAnalyzer &analyzer, const clang::ForStmt *s) {
  checkClauseSideEffects(analyzer, s->getInc(), diag::for_third_no_side_effects);
}

namespace {

/// Whether the record or, for a class, one of its bases has a field (unnamed bit-fields
/// count).
bool hasNonStaticDataMembers(const clang::RecordDecl *r) {
  if (r->field_begin() != r->field_end())
    return true;
  const auto *c = llvm::dyn_cast<clang::CXXRecordDecl>(r);
  // The list of bases can be read only from a class that has a definition, so this test has to
  // precede the loop.
  if (!c || !c->hasDefinition())
    return false;
  // Recurses through the bases, so an empty class derived from one with a field counts as having
  // data.
  for (const clang::CXXBaseSpecifier &base : c->bases())
    if (const clang::CXXRecordDecl *b = base.getType()->getAsCXXRecordDecl())
      if (b->hasDefinition() && hasNonStaticDataMembers(b->getDefinition()))
        return true;
  return false;
}

} // namespace

void CheckNoNonStaticDataMembers(LintASTAnalyzer &analyzer, const clang::VarDecl *v) {
  // Parameters and pure declarations such as `extern E e;` are left out, so the report falls on
  // the definition of the object.
  if (!analyzer.astContext->getLangOpts().CPlusPlus ||
      llvm::isa<clang::ParmVarDecl, clang::ImplicitParamDecl, clang::VarTemplateSpecializationDecl>(v) ||
      v->isThisDeclarationADefinition() == clang::VarDecl::DeclarationOnly)
    return;
  clang::QualType t = v->getType();
  // Unions, pointers, references and arrays are not structure or class types and leave here.
  if (t->isDependentType() || !t->isStructureOrClassType())
    return;
  const clang::RecordDecl *r = t->getAsRecordDecl();
  // Implicit records include the closure classes of lambdas, so a variable holding a captureless
  // lambda is not reported.
  if (!r || r->isImplicit() || !r->getDefinition())
    return;
  if (!hasNonStaticDataMembers(r->getDefinition()))
    analyzer.diag(v->getLocation(), v, diag::no_non_static_data_members)
        << static_cast<const clang::NamedDecl *>(v) << static_cast<const clang::NamedDecl *>(r);
}

void CheckUselessDecl(LintASTAnalyzer &analyzer, const clang::EmptyDecl *d) {
  // The parser creates this node only for a stray semicolon among declarations, so its existence
  // is the whole condition.
  analyzer.diag(d->getLocation(), d, diag::useless_decl);
}

void CheckStaticVariableInInlineFunction(LintASTAnalyzer &analyzer, const clang::VarDecl *v) {
  // A block-scope `thread_local` without `static` still has static lifetime per thread, although
  // its storage class reads as none.
  bool isStatic = v->getStorageClass() == clang::SC_Static ||
                  (v->getStorageClass() == clang::SC_None && v->getTSCSpec() == clang::TSCS_thread_local);
  if (!isStatic)
    return;
  if (!llvm::isa<clang::ParmVarDecl>(v)) {
    // Variables at file or namespace scope and static data members do not belong to a function
    // body.
    const clang::DeclContext *lexical = v->getLexicalDeclContext();
    if (lexical->isTranslationUnit() || lexical->isNamespace() || v->getDeclContext()->isRecord())
      return;
  }
  const auto *f = llvm::dyn_cast<clang::FunctionDecl>(v->getDeclContext());
  // An externally visible inline function shares one static variable across the program. Without
  // that visibility, as with `static inline`, every translation unit that includes the header gets
  // a variable of its own.
  if (!f || !f->isInlined() || f->isExternallyVisible())
    return;
  clang::SourceManager &sm = *analyzer.sourceManager;
  // For a variable produced by a macro, the place of expansion decides which file it belongs to.
  // The main file is skipped, leaving functions that come from included files.
  clang::SourceLocation at = sm.getExpansionLoc(v->getLocation());
  if (at.isInvalid() || sm.isInMainFile(at))
    return;
  analyzer.diag(v->getLocation(), v, diag::static_variable_in_inline_function)
      << static_cast<const clang::NamedDecl *>(v) << static_cast<const clang::NamedDecl *>(f)
      << messageFileName(sm, at);
}

namespace {

/// 9036 when the controlling expression of a C statement is not essentially Boolean.
void checkEssentiallyBoolean(LintASTAnalyzer &analyzer, const clang::Stmt *s, clang::SourceLocation keyword,
                             const char *word, const clang::Expr *condition) {
  if (analyzer.astContext->getLangOpts().CPlusPlus || !condition || condition->isTypeDependent() ||
      condition->isValueDependent())
    return;
  // In C a comparison such as `a < b` has type int, so the ordinary type cannot tell it from a
  // plain number; the essential type is used instead.
  EssentialType type = essentialType(condition->IgnoreParenImpCasts(), *analyzer.astContext);
  if (type.is(EssentialTypeCategory::Boolean))
    return;
  analyzer.diag(keyword, s, diag::condition_not_essentially_boolean)
      << word << essentialTypeName(type) << condition->getSourceRange();
}

} // namespace

void CheckIfConditionNotEssentiallyBoolean(LintASTAnalyzer &analyzer, const clang::IfStmt *s) {
  // A condition that declares a variable is not examined; the for and while checks follow the same
  // rule.
  if (!s->getConditionVariable())
    checkEssentiallyBoolean(analyzer, s, s->getIfLoc(), "if", s->getCond());
}

void CheckForConditionNotEssentiallyBoolean(LintASTAnalyzer &analyzer, const clang::ForStmt *s) {
  if (!s->getConditionVariable())
    checkEssentiallyBoolean(analyzer, s, s->getForLoc(), "for", s->getCond());
}

void CheckDoConditionNotEssentiallyBoolean(LintASTAnalyzer &analyzer, const clang::DoStmt *s) {
  // The condition of a do statement cannot declare a variable, so the test made by the other three
  // is not needed.
  checkEssentiallyBoolean(analyzer, s, s->getDoLoc(), "do", s->getCond());
}

void CheckWhileConditionNotEssentiallyBoolean(LintASTAnalyzer &analyzer, const clang::WhileStmt *s) {
  if (!s->getConditionVariable())
    checkEssentiallyBoolean(analyzer, s, s->getWhileLoc(), "while", s->getCond());
}

} // namespace tarvex
