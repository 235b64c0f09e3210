// The underlying types of the older MISRA rule sets: C:2004's (a constant has the smallest
// type holding it, an operation the larger of its operands') and C++:2008's, with the
// predicates their checks share. A null type means "no underlying type".
#pragma once
#include "clang/AST/ASTContext.h"
#include "clang/AST/Expr.h"

namespace tarvex {

class LintASTAnalyzer;

// --- C:2004 ------------------------------------------------------------------------------
clang::QualType underlyingType(const clang::Expr *e, clang::ASTContext &context);
clang::QualType largerC2004UnderlyingType(const clang::Expr *a, const clang::Expr *b,
                                          clang::ASTContext &context);
/// Whether the underlying type of `e` may be a floating type: `e` has one, or it is an
/// operator, whose underlying type is that of an operand. Of any other expression it is
/// its own type, an integer type or none, found without the work of `underlyingType`.
bool mayHaveFloatingUnderlyingType(const clang::Expr *e);
/// Neither a constant, an lvalue nor a call.
bool isComplexExpression(const clang::Expr *e, clang::ASTContext &context);
/// A comparison, a logical `&&` or `||`, or a logical `!`.
bool isEffectivelyBoolean(const clang::Expr *e);
/// Of the Boolean strong type or a descendant of it.
bool isBooleanStrongType(const clang::Expr *e);

// --- C++:2008 ------------------------------------------------------------------------------
clang::QualType misraCppUnderlyingType(const clang::Expr *e, clang::ASTContext &context);
clang::QualType largerUnderlyingType(const clang::Expr *a, const clang::Expr *b,
                                     clang::ASTContext &context);
bool isConstVariableExpression(const clang::Expr *e, clang::ASTContext &context);
/// An operation, or a value that a return statement returns or a call receives directly:
/// the parent is read from the walk's path where the walk knows the node (the second form),
/// else from the unit's parent map.
bool isCvalueExpression(const clang::Expr *e, clang::ASTContext &context);
bool isCvalueExpression(const clang::Expr *e, const LintASTAnalyzer &analyzer);
const clang::CallExpr *parentCallExpr(const clang::Stmt *node, const LintASTAnalyzer &analyzer);
const clang::ReturnStmt *parentReturnStatement(const clang::Stmt *node, const LintASTAnalyzer &analyzer);
bool isCallArgument(const clang::Expr *node, const LintASTAnalyzer &analyzer);
bool isReturnValue(const clang::Expr *node, const LintASTAnalyzer &analyzer);

} // namespace tarvex
