// A call through a name that denotes several functions gets 9153 when its viable
// candidates include an ordinary function and a function template specialization: the
// first of each, in the order the candidates are found, before overload resolution picks
// one. The syntax tree keeps only the function chosen, so the candidates are found again
// by the front end: the functions of the name in the scope where it was found, then
// (for an unqualified name) those of argument-dependent lookup, each checked for
// viability against the arguments as written (template arguments deduced as for the
// call). Only calls that name a function (not members, operators or literals) are
// examined, in the code of instantiated functions too, each call once for its location;
// the set found approximates the one the front end saw (using-directives and enclosing
// scopes are not searched).
#include "ast/LintASTAnalyzer.h"
#include "ast/ExpressionServices.h"
#include "ast/StatementServices.h"
#include "diag/catalogue/Catalogue.h"

#include "clang/AST/DeclTemplate.h"
#include "clang/AST/Expr.h"
#include "clang/AST/ExprCXX.h"
#include "clang/Frontend/CompilerInstance.h"
#include "clang/Lex/Lexer.h"
#include "clang/Sema/Lookup.h"
#include "clang/Sema/Overload.h"
#include "clang/Sema/Sema.h"
#include "clang/Sema/Template.h"
#include "llvm/ADT/SmallPtrSet.h"

namespace tarvex {

namespace {

/// The candidate functions of the name, in the order lookup and then argument-dependent
/// lookup find them, each once. A qualified name is looked up where it was found; an
/// unqualified one from `caller` outwards, in the first scope that has the name, and
/// where it was found (a using-declaration's scope, say).
void gatherCandidates(clang::Sema &sema, const clang::DeclRefExpr *ref, const clang::DeclContext *caller,
                      llvm::ArrayRef<clang::Expr *> args, llvm::SmallVectorImpl<clang::NamedDecl *> &candidates) {
  llvm::SmallPtrSet<const clang::Decl *, 8> seen;
  auto add = [&](clang::NamedDecl *d) {
    d = d->getUnderlyingDecl();
    if ((llvm::isa<clang::FunctionDecl>(d) || llvm::isa<clang::FunctionTemplateDecl>(d)) &&
        seen.insert(d->getCanonicalDecl()).second)
      candidates.push_back(d);
  };
  clang::DeclarationName name = ref->getNameInfo().getName();
  const clang::DeclContext *foundIn = ref->getFoundDecl()->getDeclContext()->getRedeclContext();
  if (!ref->getQualifier())
    for (const clang::DeclContext *dc = caller; dc; dc = dc->getParent()) {
      if (dc->isFunctionOrMethod() || dc->isTransparentContext() || dc == foundIn)
        continue;
      clang::DeclContext::lookup_result found = dc->lookup(name);
      if (found.empty())
        continue;
      for (clang::NamedDecl *d : found)
        add(d);
      break;
    }
  if (foundIn->isFunctionOrMethod())
    add(const_cast<clang::NamedDecl *>(ref->getFoundDecl()));
  else
    for (clang::NamedDecl *d : foundIn->lookup(name))
      add(d);
  if (ref->getQualifier())
    return;
  clang::ADLResult adl;
  sema.ArgumentDependentLookup(name, ref->getLocation(), args, adl);
  for (clang::NamedDecl *d : adl)
    add(d);
}

/// The arguments as written: without the conversions to the chosen function's parameters
/// and without default arguments.
void writtenArguments(const clang::CallExpr *call, llvm::SmallVectorImpl<clang::Expr *> &args) {
  for (const clang::Expr *arg : call->arguments()) {
    if (llvm::isa<clang::CXXDefaultArgExpr>(arg))
      break;
    args.push_back(const_cast<clang::Expr *>(arg->IgnoreUnlessSpelledInSource()));
  }
}

void judgeCall(LintASTAnalyzer &analyzer, const clang::CallExpr *call, const clang::DeclContext *caller) {
  if (!analyzer.astContext->getLangOpts().CPlusPlus || !analyzer.compilerInstance->hasSema() ||
      llvm::isa<clang::CXXMemberCallExpr, clang::CXXOperatorCallExpr, clang::UserDefinedLiteral>(call) ||
      call->isTypeDependent() || call->isValueDependent() || call->containsErrors())
    return;
  const auto *ref = llvm::dyn_cast<clang::DeclRefExpr>(ignoreParenImpCasts(call->getCallee()));
  // A qualified name finds no more than its lookup: it needs several declarations.
  if (!ref || !llvm::isa<clang::FunctionDecl>(ref->getDecl()) || (ref->getQualifier() && !ref->hadMultipleCandidates()))
    return;
  clang::Sema &sema = analyzer.compilerInstance->getSema();
  llvm::SmallVector<clang::Expr *, 4> args;
  writtenArguments(call, args);
  for (const clang::Expr *arg : args)
    if (arg->isTypeDependent() || arg->getType()->isPlaceholderType())
      return;
  llvm::SmallVector<clang::NamedDecl *, 8> candidates;
  gatherCandidates(sema, ref, caller ? caller : ref->getFoundDecl()->getDeclContext(), args, candidates);
  bool plain = false, specialization = false;
  for (const clang::NamedDecl *d : candidates) {
    plain = plain || llvm::isa<clang::FunctionDecl>(d);
    specialization = specialization || llvm::isa<clang::FunctionTemplateDecl>(d);
  }
  // Both kinds are needed among the candidates before any is tried.
  if (!plain || !specialization)
    return;

  clang::TemplateArgumentListInfo explicitArgs;
  if (ref->hasExplicitTemplateArgs())
    ref->copyTemplateArgumentsInto(explicitArgs);
  clang::OverloadCandidateSet set(ref->getLocation(), clang::OverloadCandidateSet::CSK_Normal);
  {
    // Deduction and conversion checks report nothing: the call was resolved already.
    clang::Sema::SFINAETrap trap(sema);
    for (clang::NamedDecl *d : candidates) {
      clang::DeclAccessPair access = clang::DeclAccessPair::make(d, d->getAccess());
      if (auto *pattern = llvm::dyn_cast<clang::FunctionTemplateDecl>(d))
        sema.AddTemplateOverloadCandidate(pattern, access, ref->hasExplicitTemplateArgs() ? &explicitArgs : nullptr,
                                          args, set);
      else if (!ref->hasExplicitTemplateArgs())
        sema.AddOverloadCandidate(llvm::cast<clang::FunctionDecl>(d), access, args, set);
    }
  }
  const clang::FunctionDecl *function = nullptr, *templateSpecialization = nullptr;
  for (const clang::OverloadCandidate &c : set) {
    if (!c.Viable || !c.Function)
      continue;
    clang::FunctionDecl::TemplatedKind kind = c.Function->getTemplatedKind();
    if (!function && kind == clang::FunctionDecl::TK_NonTemplate)
      function = c.Function;
    else if (!templateSpecialization && kind == clang::FunctionDecl::TK_FunctionTemplateSpecialization)
      templateSpecialization = c.Function;
  }
  if (!function || !templateSpecialization)
    return;
  // The left parenthesis follows the callee as written.
  clang::SourceLocation at = call->getBeginLoc();
  clang::SourceLocation calleeEnd = call->getCallee()->getEndLoc();
  if (calleeEnd.isValid())
    if (std::optional<clang::Token> next =
            clang::Lexer::findNextToken(calleeEnd, *analyzer.sourceManager, analyzer.astContext->getLangOpts());
        next && next->is(clang::tok::l_paren))
      at = next->getLocation();
  if (!analyzer.judgedOncePerLocation.insert({9153, at.getRawEncoding()}).second)
    return;
  analyzer.diag(at, call, diag::viable_set_has_both_function_and_template)
      << static_cast<const clang::NamedDecl *>(function)
      << static_cast<const clang::NamedDecl *>(templateSpecialization);
}

} // namespace

void CheckViableSetKinds(LintASTAnalyzer &analyzer, const clang::CallExpr *call) {
  judgeCall(analyzer, call, analyzer.currentFunction());
}

void CheckInstantiatedViableSets(LintASTAnalyzer &analyzer, const clang::FunctionDecl *f) {
  forEachStatementBelow(f->getBody(), [&](const clang::Stmt *s) {
    if (const auto *call = llvm::dyn_cast<clang::CallExpr>(s))
      judgeCall(analyzer, call, f);
  });
}

} // namespace tarvex
