// Questions about where a node stands in the syntax tree, answered through the front
// end's parent map of the unit.
#pragma once
#include "clang/AST/ASTTypeTraits.h"

namespace clang {
class ASTContext;
class Stmt;
} // namespace clang

namespace tarvex {

class LintASTAnalyzer;

/// Some ancestor is a `sizeof` expression (`alignof` and the other traits do not count).
bool isInsideSizeof(clang::ASTContext &context, const clang::DynTypedNode &node);
/// Some ancestor is a `typeid` expression.
bool isInsideTypeid(clang::ASTContext &context, const clang::DynTypedNode &node);
/// A direct parent is a compound statement (the node stands as a statement of a block).
bool hasCompoundStatementParent(clang::ASTContext &context, const clang::DynTypedNode &node);

// The same questions about a statement met during the walk. A statement being traversed,
// or one reached from the innermost statement through a few levels of its children, is
// answered from the walk's own path; any other through the parent map (which the front
// end builds for the whole unit on first use).
bool isInsideSizeof(const LintASTAnalyzer &analyzer, const clang::Stmt *node);
bool isInsideTypeid(const LintASTAnalyzer &analyzer, const clang::Stmt *node);
bool hasCompoundStatementParent(const LintASTAnalyzer &analyzer, const clang::Stmt *node);

} // namespace tarvex
