// The declaration whose cross-module key is being made on this thread. The key builder
// enters a scope around each mangling; the front end's mangler reports its failures
// without naming what it mangled, so the diagnostic rewriter asks here.
#pragma once

namespace clang {
class NamedDecl;
} // namespace clang

namespace tarvex {

/// The declaration (or tag, for a type's key) being keyed on this thread; null outside
/// the key builder.
const clang::NamedDecl *declarationBeingKeyed();

/// Makes `decl` the declaration being keyed for its lifetime; scopes nest.
class DeclarationKeyingScope {
public:
  explicit DeclarationKeyingScope(const clang::NamedDecl *decl);
  ~DeclarationKeyingScope();
  DeclarationKeyingScope(const DeclarationKeyingScope &) = delete;
  DeclarationKeyingScope &operator=(const DeclarationKeyingScope &) = delete;

private:
  const clang::NamedDecl *saved_;
};

} // namespace tarvex
