// Questions about where a node stands in the syntax tree, answered through the front
// end's parent map of the unit.
#pragma once
#include "clang/AST/ASTTypeTraits.h"
#include "clang/Basic/SourceLocation.h"

#include "llvm/ADT/STLFunctionalExtras.h"

namespace clang {
class ASTContext;
class CaseStmt;
class CXXConstructorDecl;
class DeclRefExpr;
class CXXDestructorDecl;
class FunctionDecl;
class Expr;
class Stmt;
class VarDecl;
} // namespace clang

namespace tarvex {

class LintASTAnalyzer;

/// Some ancestor is a `sizeof` expression (`alignof` and the other traits do not count).
bool isInsideSizeof(clang::ASTContext &context, const clang::DynTypedNode &node);
/// Some ancestor is a `typeid` expression.
bool isInsideTypeid(clang::ASTContext &context, const clang::DynTypedNode &node);
/// A direct parent is a compound statement (the node stands as a statement of a block).
bool hasCompoundStatementParent(clang::ASTContext &context, const clang::DynTypedNode &node);
/// The `case` label whose value (or range end) the node is, reached through parentheses,
/// casts and constant-expression wrappers; null otherwise.
const clang::CaseStmt *isCaseLabelExpression(clang::ASTContext &context, const clang::DynTypedNode &node);
/// The first parent, in the parent map's order, that is a statement or an expression;
/// null when there is none.
const clang::Stmt *firstParentStatement(clang::ASTContext &context, const clang::DynTypedNode &node);

/// Whether `e` is the condition of `parent`: of an `if`, `while`, `do`, `switch` or `for`
/// statement, or the first operand of a conditional operator (not of `?:` with the
/// operand left out).
bool isControllingExpression(const clang::Stmt *parent, const clang::Stmt *e);

// The same questions about a statement met during the walk. A statement being traversed,
// or one reached from the innermost statement through a few levels of its children, is
// answered from the walk's own path; any other through the parent map (which the front
// end builds for the whole unit on first use).
bool isInsideSizeof(const LintASTAnalyzer &analyzer, const clang::Stmt *node);
/// Whether an asm statement encloses the statement being visited, within the innermost
/// declaration on the walk: what the side-effect analysis needs to know of a query's root.
bool walkInsideAsm(const LintASTAnalyzer &analyzer);
bool isInsideTypeid(const LintASTAnalyzer &analyzer, const clang::Stmt *node);
bool hasCompoundStatementParent(const LintASTAnalyzer &analyzer, const clang::Stmt *node);
const clang::CaseStmt *isCaseLabelExpression(const LintASTAnalyzer &analyzer, const clang::Expr *node);
const clang::Stmt *firstParentStatement(const LintASTAnalyzer &analyzer, const clang::Stmt *node);

/// Calls `visit` with each statement above `node` on the walk, nearest first, with the
/// child through which it was reached, until `visit` answers true; the walk ends at the
/// innermost declaration, or, with `throughLocalDeclarations`, passes from a local
/// declaration's initializer on to the declaration statement (and finds a node a few
/// levels into the initializers of the local declaration being visited). False when `node` is
/// neither on the walk's path nor a few levels below its innermost statement (then the
/// caller asks the parent map).
bool visitWalkAncestors(const LintASTAnalyzer &analyzer, const clang::Stmt *node,
                        llvm::function_ref<bool(const clang::Stmt *parent, const clang::Stmt *child)> visit,
                        bool throughLocalDeclarations = false);

/// Whether a search for the tests that guard a node passes `s` by when it stands above the
/// node: an expression other than `?:`, `&&` and `||`.
bool passesGuardSearch(const clang::Stmt *s);
/// `visitWalkAncestors` through local declarations for a guard search: an ancestor on the
/// walk that `passesGuardSearch` is not visited (the statement above it is, with the child
/// it was reached through), so that a chain of operators costs one step.
bool visitGuardAncestors(const LintASTAnalyzer &analyzer, const clang::Stmt *node,
                         llvm::function_ref<bool(const clang::Stmt *parent, const clang::Stmt *child)> visit);

/// Whether `parent` (null: a declaration) holds `s` in a statement's place, where its value
/// is discarded: in a block, as a branch or body, a label's statement, not as a condition,
/// a for statement's init or increment, an operand, an initializer or a returned value.
bool takesAsStatement(const clang::Stmt *parent, const clang::Stmt *s);
/// Whether the statement stands as a statement whose value is discarded (every parent
/// agrees, when the walk does not know it).
bool isUsedAsStatement(const LintASTAnalyzer &analyzer, const clang::Stmt *node);
/// Whether the statement is the condition of its parent (`isControllingExpression`).
bool isControllingExpressionOfParent(const LintASTAnalyzer &analyzer, const clang::Stmt *node);
/// Either of the two: the statement stands as a statement or is its parent's condition;
/// for the node being visited, one look at its parent.
bool isFullExpressionOfParent(const LintASTAnalyzer &analyzer, const clang::Stmt *node);

/// Whether some ancestor of `node`, reached through expression parents only, is one of the
/// analyzer's recorded `decltype` operands (the node itself is not compared).
bool isInsideDecltype(const LintASTAnalyzer &analyzer, const clang::Stmt *node);

/// The function whose body or member initializers hold the node being walked: going
/// outwards on the walk's path, the first function met, a lambda's call operator for its
/// body; a block met first ends the search with null.
const clang::FunctionDecl *findEnclosingFunction(const LintASTAnalyzer &analyzer);

/// The constructor whose body or member initializers hold `node` (a node being walked):
/// going outwards, the first function met decides, and a lambda's body or any other
/// function ends the search with null.
const clang::CXXConstructorDecl *findEnclosingConstructor(const LintASTAnalyzer &analyzer,
                                                          const clang::Stmt *node);

/// The variable `ref` names, when the reference reads a variable that has not been given a
/// value so far and has not yet been reported for it: the variable's usage record has
/// neither `givenValue` nor `uninitializedUseReported`, its type is not dependent, and the
/// reference stands in no `sizeof`, `decltype` or `typeid` operand. Null otherwise.
const clang::VarDecl *isUnevaluatedReference(const LintASTAnalyzer &analyzer,
                                             const clang::DeclRefExpr *ref);

/// Whether the nearest block around the label is the body of a switch statement.
bool isInSwitchBody(const LintASTAnalyzer &analyzer, const clang::Stmt *label);
/// "do", "for" or "while" for the nearest loop around the statement inside its switch
/// (range-based `for` statements do not count); null when a switch or the top comes first.
const char *enclosingLoopKeyword(const LintASTAnalyzer &analyzer, const clang::Stmt *node);

/// The destructor whose body holds `node` (a statement being traversed, on top of the
/// walk's path) outside every try block: a try block around it ends the search without
/// result, a handler does not (the search goes on above its try statement); a local
/// variable's initializer belongs to the enclosing function; any other declaration on the
/// way (a lambda's body, a local class) ends the search. Null when there is none.
const clang::CXXDestructorDecl *enclosingDestructorOutsideTry(const LintASTAnalyzer &analyzer,
                                                              const clang::Stmt *node);

/// Whether a try statement (`isInsideTryBlock`) or a catch handler (`isInsideCatchBlock`)
/// encloses `node`, a statement on the walk's path: every statement above it is looked
/// at, through declarations, and a lambda expression ends the search with false.
bool isInsideTryBlock(const LintASTAnalyzer &analyzer, const clang::Stmt *node);
bool isInsideCatchBlock(const LintASTAnalyzer &analyzer, const clang::Stmt *node);

/// The end of the body of the nearest construct around the node being visited, read from
/// the walk's path: a block's closing brace, the end of an if statement's else branch (of
/// its then branch when there is none), of a loop's, switch's, try block's or handler's
/// body; invalid when none encloses it.
clang::SourceLocation enclosingBodyEndLocation(const LintASTAnalyzer &analyzer);

} // namespace tarvex
