// Cycles of constant initializers while a module is parsed.
//
// The front end's format-string check follows a constant pointer's initializer through the
// variables it names, with no guard against a cycle (`extern const char *const x;`
// `const char *const y = x;` `const char *const x = y;`), and would recurse until the
// stack ends at the first call that passes `x` as a format. While the module is parsed,
// the initializer that closes such a cycle is set aside; the syntax-tree walk gets it back.
#pragma once

#include "clang/AST/DeclGroup.h"

#include <utility>
#include <vector>

namespace clang {
class Expr;
class VarDecl;
} // namespace clang

namespace tarvex {

/// The initializers set aside, with their variables.
using SetAsideInitializers = std::vector<std::pair<clang::VarDecl *, clang::Expr *>>;

/// Sets aside the initializer of each variable definition of `group` (and of the
/// namespaces and linkage blocks it holds) whose initializer leads back to the variable
/// through constant variables' initializers.
void setAsideInitializerCycles(clang::DeclGroupRef group, SetAsideInitializers &setAside);

/// Gives every variable its initializer back.
void restoreInitializers(SetAsideInitializers &setAside);

} // namespace tarvex
