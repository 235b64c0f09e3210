// Questions about where a node stands in the syntax tree, answered through the front
// end's parent map of the unit.
#pragma once
#include "clang/AST/ASTTypeTraits.h"

namespace clang {
class ASTContext;
class Stmt;
} // namespace clang

namespace tarvex {

/// Some ancestor is a `sizeof` expression (`alignof` and the other traits do not count).
bool isInsideSizeof(clang::ASTContext &context, const clang::DynTypedNode &node);
/// Some ancestor is a `typeid` expression.
bool isInsideTypeid(clang::ASTContext &context, const clang::DynTypedNode &node);
/// A direct parent is a compound statement (the node stands as a statement of a block).
bool hasCompoundStatementParent(clang::ASTContext &context, const clang::DynTypedNode &node);

} // namespace tarvex
