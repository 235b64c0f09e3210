// How the walk learns which declarations are read, referenced, given a value or used as
// a type: the usage operations that checks call, beside the recorders of the walk.
#pragma once

namespace clang {
class CallExpr;
class Decl;
class Expr;
class Stmt;
class TagDecl;
class QualType;
} // namespace clang

namespace tarvex {

class LintASTAnalyzer;

/// Marks what an lvalue expression designates as read (`accessed` and `referenced`).
void markExpressionAccessed(LintASTAnalyzer &analyzer, const clang::Expr *e);
/// Marks a declaration (and the template pattern it was instantiated from) as read.
void markDeclarationAccessed(const LintASTAnalyzer &analyzer, const clang::Decl *d);
/// Decides which part of an expression whose value is used is read.
void markExpressionUsed(LintASTAnalyzer &analyzer, const clang::Expr *e);
/// Marks the root variable of an assignment target as given a value.
void markAssigned(const clang::Expr *e);
/// The class, structure, union or enumeration behind arrays, pointers and references of
/// `type`; null for a typedef name or a type that names none.
const clang::TagDecl *getUnderlyingRecordDecl(clang::QualType type);
/// Marks a named tag as used as a type (keyed by its canonical declaration).
void markRecordTypeUsed(const clang::TagDecl *d);
/// The callee, the object and the arguments of a call.
void recordCallUsage(LintASTAnalyzer &analyzer, const clang::CallExpr *call);

} // namespace tarvex
