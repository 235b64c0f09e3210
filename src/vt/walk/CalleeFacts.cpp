#include "vt/walk/CalleeFacts.h"
#include "vt/walk/UnitCache.h"

#include <clang/AST/Decl.h>
#include <clang/AST/DeclCXX.h>
#include <clang/AST/ExprCXX.h>
#include <clang/AST/Stmt.h>
#include <clang/AST/ASTContext.h>
#include <clang/Basic/Builtins.h>
#include <llvm/ADT/DenseMap.h>
#include <llvm/ADT/SmallVector.h>

#include <memory>

namespace tarvex::vt::walk {

unsigned parameterReach(clang::QualType t) {
  clang::QualType pointee;
  if (const auto *pt = t->getAs<clang::PointerType>())
    pointee = pt->getPointeeType();
  else if (const auto *rt = t->getAs<clang::ReferenceType>())
    pointee = rt->getPointeeType();
  else
    return 0;
  if (pointee->isFunctionType())
    return 0;
  return pointee.isConstQualified() || pointee.getCanonicalType().isConstQualified() ? 1 : 2;
}

/// Whether `body` holds a return statement (a lambda's are its own), searched with a
/// stack of its own: a body may be deeper than the machine stack allows recursion.
static bool holdsReturn(const clang::Stmt *body) {
  llvm::SmallVector<const clang::Stmt *, 32> pending{body};
  while (!pending.empty()) {
    const clang::Stmt *s = pending.pop_back_val();
    if (llvm::isa<clang::ReturnStmt>(s))
      return true;
    if (llvm::isa<clang::LambdaExpr>(s))
      continue;
    for (const clang::Stmt *child : s->children())
      if (child)
        pending.push_back(child);
  }
  return false;
}

/// A void function without a return statement whose body ends in a call of a function that
/// does not return (`static void fail(...) { fprintf(...); exit(1); }`): it does not return
/// either, whatever depth its calls are walked to.
static bool endsInNoReturnCall(const clang::FunctionDecl *definition) {
  const auto *body = llvm::dyn_cast_or_null<clang::CompoundStmt>(definition->getBody());
  if (!body || body->body_empty() || !definition->getReturnType()->isVoidType())
    return false;
  const auto *last = llvm::dyn_cast<clang::Expr>(body->body_back());
  const auto *call = last ? llvm::dyn_cast<clang::CallExpr>(last->IgnoreParenImpCasts()) : nullptr;
  const clang::FunctionDecl *callee = call ? call->getDirectCallee() : nullptr;
  return callee && callee->isNoReturn() && !holdsReturn(body);
}

int standardDeallocationArgument(const clang::FunctionDecl *callee) {
  clang::OverloadedOperatorKind op = callee->getOverloadedOperator();
  if (op == clang::OO_Delete || op == clang::OO_Array_Delete)
    return callee->isReplaceableGlobalAllocationFunction() ? 0 : -1;
  const auto *m = llvm::dyn_cast<clang::CXXMethodDecl>(callee);
  const clang::IdentifierInfo *name = callee->getIdentifier();
  if (!m || !name || name->getName() != "deallocate")
    return -1;
  // std::allocator, std::allocator_traits, std::pmr::memory_resource and the like.
  const clang::DeclContext *c = m->getParent()->getDeclContext();
  while (c && !c->isStdNamespace())
    c = c->getParent();
  if (!c)
    return -1;
  // allocator_traits<A>::deallocate(a, p, n) names the allocator first.
  for (unsigned i = 0; i < callee->getNumParams(); ++i)
    if (callee->getParamDecl(i)->getType()->isPointerType())
      return int(i);
  return -1;
}

CalleeFacts readCalleeFacts(const clang::FunctionDecl *callee) {
  CalleeFacts f;
  for (const clang::ParmVarDecl *p : callee->parameters()) {
    f.parameters.push_back({p, uint8_t(parameterReach(p->getType())), p->getOriginalType()->isArrayType()});
    f.arrayParameter |= f.parameters.back().array;
  }
  if (callee->hasAttrs())
    if (unsigned builtin = callee->getBuiltinID())
      f.standardLibrary = callee->getASTContext().BuiltinInfo.isPredefinedLibFunction(builtin);
  f.noReturn = callee->isNoReturn();
  f.deallocatedArgument = int8_t(standardDeallocationArgument(callee));
  const clang::FunctionDecl *definition = nullptr;
  f.hasBody = callee->hasBody(definition);
  if (!f.hasBody || !definition)
    return f;
  f.definition = definition;
  f.body = definition->getBody();
  f.noReturn = f.noReturn || endsInNoReturnCall(definition);
  f.readable = f.body && !definition->isInvalidDecl() && !definition->isDependentContext();
  f.params = definition->getNumParams();
  f.variadic = definition->isVariadic();
  const auto *m = llvm::dyn_cast<clang::CXXMethodDecl>(definition);
  f.method = m != nullptr;
  f.lambdaMember = m && m->getParent()->isLambda();
  f.extraDepth = uint8_t(definition->isConstexpr() || definition->isConsteval() ||
                         definition->getLiteralIdentifier()) +
                 uint8_t(llvm::isa<clang::CXXConstructorDecl>(definition));
  f.predicate = definition->getReturnType()->isBooleanType();
  f.constMethod = m && m->isConst();
  clang::OverloadedOperatorKind op = definition->getOverloadedOperator();
  f.comparison = op == clang::OO_Less || op == clang::OO_Greater || op == clang::OO_EqualEqual ||
                 op == clang::OO_ExclaimEqual || op == clang::OO_LessEqual || op == clang::OO_GreaterEqual;
  return f;
}

CalleeFacts &calleeFacts(const clang::FunctionDecl *callee, unsigned generation) {
  // Each function's facts stay where they were made while the map grows: a call keeps the
  // reference across the walks of its arguments, which ask of other functions.
  static thread_local UnitCache<llvm::DenseMap<const clang::FunctionDecl *, std::unique_ptr<CalleeFacts>>>
      kept;
  auto [it, inserted] = kept.forGeneration(generation).try_emplace(callee);
  if (inserted)
    it->second = std::make_unique<CalleeFacts>(readCalleeFacts(callee));
  return *it->second;
}

} // namespace tarvex::vt::walk
