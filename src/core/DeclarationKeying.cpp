/*
 * Keeps one pointer per thread; each scope saves the previous value and its destructor restores
 * it, so scopes must end in reverse order.
 */
#include "core/DeclarationKeying.h"

namespace tarvex {

namespace {
thread_local const clang::NamedDecl *keyed = nullptr;
} // namespace

const clang::NamedDecl *declarationBeingKeyed() { return keyed; }

DeclarationKeyingScope::DeclarationKeyingScope(const clang::NamedDecl *decl) : saved_(keyed) { keyed = decl; }

DeclarationKeyingScope::~DeclarationKeyingScope() { keyed = saved_; }

} // namespace tarvex
