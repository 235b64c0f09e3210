// Empty bodies written right after the closing parenthesis of an if, while or for
// statement (721, 722), more than two levels of pointer indirection in a declaration
// (9025), calls of functions whose semantics mark them dangerous (421) and static
// variables at file or namespace scope that nothing references (528, 2702).
#include "ast/ExpressionServices.h"
#include "ast/LintASTAnalyzer.h"
#include "diag/catalogue/Catalogue.h"
#include "semantics/FunctionSemantics.h"

#include "clang/AST/ASTContext.h"
#include "clang/AST/Decl.h"
#include "clang/AST/DeclCXX.h"
#include "clang/AST/Expr.h"
#include "clang/AST/Stmt.h"
#include "clang/Lex/Lexer.h"
#include "clang/AST/Attr.h"
#include "clang/Basic/SourceManager.h"

namespace tarvex {

namespace {

/// Whether the null statement stands right after the `)` that follows `end`.
bool followsParenthesis(const LintASTAnalyzer &analyzer, clang::SourceLocation end, const clang::Stmt *body) {
  if (!llvm::isa_and_nonnull<clang::NullStmt>(body) || end.isInvalid())
    return false;
  clang::SourceLocation after = clang::Lexer::findLocationAfterToken(
      end, clang::tok::r_paren, *analyzer.sourceManager, analyzer.astContext->getLangOpts(),
      /*SkipTrailingWhitespaceAndNewLine=*/false);
  return after.isValid() && after == llvm::cast<clang::NullStmt>(body)->getSemiLoc();
}

} // namespace

void CheckEmptyIfBodyNoSpace(LintASTAnalyzer &analyzer, const clang::IfStmt *s) {
  clang::SourceLocation end = s->getConditionVariable() ? s->getConditionVariable()->getEndLoc()
                                                        : (s->getCond() ? s->getCond()->getEndLoc() : clang::SourceLocation());
  if (followsParenthesis(analyzer, end, s->getThen()))
    analyzer.diag(llvm::cast<clang::NullStmt>(s->getThen())->getSemiLoc(), s->getThen(), diag::empty_if_body_no_space);
}

void CheckEmptyWhileBodyNoSpace(LintASTAnalyzer &analyzer, const clang::WhileStmt *s) {
  if (s->getCond() && followsParenthesis(analyzer, s->getCond()->getEndLoc(), s->getBody()))
    analyzer.diag(llvm::cast<clang::NullStmt>(s->getBody())->getSemiLoc(), s->getBody(), diag::empty_loop_body_no_space)
        << "while";
}

void CheckEmptyForBodyNoSpace(LintASTAnalyzer &analyzer, const clang::ForStmt *s) {
  const auto *body = llvm::dyn_cast_or_null<clang::NullStmt>(s->getBody());
  if (body && s->getRParenLoc().isValid() && body->getSemiLoc() == s->getRParenLoc().getLocWithOffset(1))
    analyzer.diag(body->getSemiLoc(), body, diag::empty_loop_body_no_space) << "for";
}

namespace {

/// Three pointer levels in a row; a function type met on the way starts the count afresh
/// at its return type; arrays and references are no levels.
bool hasTooManyPointerLevels(clang::QualType t) {
  int levels = 0;
  for (t = t.getCanonicalType(); !t.isNull(); t = t.getCanonicalType()) {
    if (t->isPointerType()) {
      if (++levels >= 3)
        return true;
      t = t->getPointeeType();
    } else if (const auto *f = t->getAs<clang::FunctionType>()) {
      levels = 0;
      t = f->getReturnType();
    } else {
      return false;
    }
  }
  return false;
}

} // namespace

void CheckPointerIndirectionLevels(LintASTAnalyzer &analyzer, const clang::DeclaratorDecl *d) {
  if (llvm::isa<clang::DecompositionDecl>(d))
    return;
  // A parameter of a function type written in a declarator (int (*f)(int ***)) is part of
  // that declarator's type, which is judged by its return type only.
  if (llvm::isa<clang::ParmVarDecl>(d) && !llvm::isa<clang::FunctionDecl>(d->getDeclContext()))
    return;
  clang::QualType t = d->getType();
  if (t.isNull())
    return;
  if (const auto *f = t->getAs<clang::FunctionType>())
    t = f->getReturnType();
  if (hasTooManyPointerLevels(t))
    analyzer.diag(d->getLocation(), d, diag::so_many_stars);
}

void CheckDangerousFunction(LintASTAnalyzer &analyzer, const clang::CallExpr *call) {
  const clang::FunctionDecl *callee = directCalleeOf(call);
  if (!callee)
    return;
  const FunctionSemantics *semantics = analyzer.semanticsOf(callee);
  if (semantics && semantics->dangerous)
    analyzer.diag(call->getBeginLoc(), call, diag::dangerous_function) << static_cast<const clang::NamedDecl *>(callee);
}

void CheckStaticNotReferenced(LintASTAnalyzer &analyzer, const clang::VarDecl *v) {
  clang::StorageClass storage = v->getStorageClass();
  if (storage != clang::SC_Static && !(storage == clang::SC_None && v->getTSCSpec() != clang::TSCS_unspecified))
    return;
  if (llvm::isa<clang::ParmVarDecl, clang::ImplicitParamDecl>(v))
    return;
  const clang::DeclContext *context = v->getLexicalDeclContext()->getRedeclContext();
  if (!context->isTranslationUnit() && !context->isNamespace() && !v->getDeclContext()->isRecord())
    return;
  // Only what is written static at file or namespace scope; static data members belong to
  // the class checks.
  if (storage != clang::SC_Static || v->getDeclContext()->isRecord() || v->hasAttr<clang::UnusedAttr>())
    return;
  for (const clang::VarDecl *r : v->redecls())
    if (r->isReferenced())
      return;
  // The compiler keeps a variable declared `used`, and the front end marks one that an
  // alias attribute names used: the program has it without an expression naming it.
  if (v->getMostRecentDecl()->isUsed())
    return;
  analyzer.diag(v->getLocation(), v,
                analyzer.sourceManager->isInMainFile(v->getLocation()) ? diag::static_not_referenced
                                                                       : diag::header_static_not_referenced)
      << static_cast<const clang::NamedDecl *>(v);
}

} // namespace tarvex
