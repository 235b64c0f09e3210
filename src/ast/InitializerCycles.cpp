/*
 * Breaks cycles among const pointer initializers as declaration groups arrive. Each candidate's
 * initializer is searched through those of the const pointers it names; when the search meets the
 * variable again, the initializer moves to the caller's list and is cleared on the declaration.
 * Later searches then find that cycle already open.
 */
#include "ast/InitializerCycles.h"

#include "clang/AST/Decl.h"
#include "clang/AST/DeclCXX.h"
#include "clang/AST/Expr.h"
#include "llvm/ADT/SmallPtrSet.h"
#include "llvm/ADT/SmallVector.h"

namespace tarvex {

namespace {

/// The variables whose initializer the format-string check follows: const pointers.
bool isConstantPointer(const clang::VarDecl *v) {
  return v->getType().isConstQualified() && v->getType()->isPointerType();
}

/// Whether `v`'s initializer reaches `v` again through the initializers of the const
/// variables its expressions name.
bool initializerLeadsBackTo(const clang::VarDecl *v, const clang::Expr *init) {
  // With `y = x` and then `x = y`: judging y finds x without an initializer and answers false;
  // judging x follows y's initializer back to x and answers true.
  llvm::SmallPtrSet<const clang::VarDecl *, 16> seen;
  llvm::SmallVector<const clang::Stmt *, 32> work{init};
  while (!work.empty()) {
    const clang::Stmt *s = work.pop_back_val();
    if (!s)
      continue;
    if (const auto *ref = llvm::dyn_cast<clang::DeclRefExpr>(s)) {
      const auto *named = llvm::dyn_cast<clang::VarDecl>(ref->getDecl());
      if (!named)
        continue;
      if (named->getCanonicalDecl() == v->getCanonicalDecl())
        return true;
      // Keyed by canonical declaration, so redeclarations count once. Without the set, a cycle
      // that bypasses `v` would keep the loop running.
      if (!isConstantPointer(named) || !seen.insert(named->getCanonicalDecl()).second)
        continue;
      // Null when no redeclaration has an initializer; the test at the top of the loop drops it.
      work.push_back(named->getAnyInitializer());
      continue;
    }
    for (const clang::Stmt *child : s->children())
      work.push_back(child);
  }
  return false;
}

void setAsideIn(clang::Decl *d, SetAsideInitializers &setAside) {
  if (auto *context = llvm::dyn_cast<clang::NamespaceDecl>(d)) {
    for (clang::Decl *member : context->decls())
      setAsideIn(member, setAside);
    return;
  }
  if (auto *block = llvm::dyn_cast<clang::LinkageSpecDecl>(d)) {
    for (clang::Decl *member : block->decls())
      setAsideIn(member, setAside);
    return;
  }
  auto *v = llvm::dyn_cast<clang::VarDecl>(d);
  if (!v || !isConstantPointer(v) || v->isTemplated())
    return;
  clang::Expr *init = v->getInit();
  if (init && initializerLeadsBackTo(v, init)) {
    setAside.emplace_back(v, init);
    v->setInit(nullptr);
  }
}

} // namespace

void setAsideInitializerCycles(clang::DeclGroupRef group, SetAsideInitializers &setAside) {
  for (clang::Decl *d : group)
    setAsideIn(d, setAside);
}

void restoreInitializers(SetAsideInitializers &setAside) {
  for (auto &[v, init] : setAside)
    v->setInit(init);
  // Emptied so that a second call changes nothing.
  setAside.clear();
}

} // namespace tarvex
