// Small searches of the syntax tree that checks share: parent searches through the front
// end's parent map that see through constant-expression wrappers only, the variable an
// expression refers to, the ordering of designator keys and a base-class callback.
#pragma once
#include "llvm/ADT/APInt.h"

namespace clang {
class ASTContext;
class CXXRecordDecl;
class Decl;
class DesignatedInitExpr;
class Expr;
class Stmt;
class StmtExpr;
class SubstNonTypeTemplateParmExpr;
class TypeAliasDecl;
class TypedefDecl;
class ValueDecl;
} // namespace clang

namespace tarvex {

/// The first parent of the declaration that is a statement or an expression; null when
/// there is none (a file-scope or member declaration).
const clang::Stmt *firstParentStatementOfDeclaration(clang::ASTContext &context, const clang::Decl *decl);
/// The first direct parent that is a GNU statement expression; null when there is none.
const clang::StmtExpr *findParentStatementExpression(clang::ASTContext &context, const clang::Stmt *node);

// Searches upwards for a node of one kind that see through constant-expression wrappers
// only: each direct parent in order is the result when it is of the kind sought, is
// searched in turn (depth first) when it is a wrapper, and ends that path otherwise. Null
// for a null node or when no path leads to one.
const clang::DesignatedInitExpr *findAncestorDesignatedInit(clang::ASTContext &context, const clang::Stmt *node);
/// A `typedef` declaration (not the using form).
const clang::TypedefDecl *findAncestorTypedef(clang::ASTContext &context, const clang::Stmt *node);
/// An alias declaration (the using X = T form).
const clang::TypeAliasDecl *findAncestorTypeAlias(clang::ASTContext &context, const clang::Stmt *node);
/// A substituted non-type template parameter, through implicit casts instead of wrappers.
const clang::SubstNonTypeTemplateParmExpr *findAncestorSubstNonTypeTemplateParm(clang::ASTContext &context,
                                                                                 const clang::Stmt *node);

/// The variable with non-local storage (file-scope, static, extern or thread-local) that an
/// expression refers to, parentheses and casts removed: a reference to it; a static data
/// member named by a member access; the variable found in the base of a member access to a
/// field, of a subscript or of `.*` and `->*`; for a dereference `*p` the variable that `p`
/// points into (`findReferencedPointerTarget`). Failing these, a pointer-typed member
/// access to a field whose chain of member accesses ends at `this` or at a parameter gives
/// that field, when `found` is given. Stores what it finds in `found` (when given).
bool findReferencedVariable(const clang::Expr *expr, const clang::ValueDecl **found = nullptr);
/// The variable a pointer expression points into: `findReferencedVariable` of the
/// expression (parentheses and casts removed) when it has pointer type, else of the array
/// whose decay is the left operand of a binary operator. `found` may be written even when
/// the answer is false.
bool findReferencedPointerTarget(const clang::Expr *expr, const clang::ValueDecl **found = nullptr);

/// A key under which the initializer checks keep a designator path.
struct DesignatorKey {
  /// 64 bits per designator element: the width is 64 times the path's length.
  llvm::APInt value;
  /// Set for the keys stored in an ordered map, clear for a key searched for.
  bool stored = false;
  /// The nesting depth of the list where the key was made.
  unsigned depth = 0;
};
/// Whether `a` orders before `b`. Keys of different widths compare by the shorter width
/// (the longer one's low bits) and their depths; two keys searched for are never compared.
bool compareConstantValues(const DesignatorKey &a, const DesignatorKey &b);

/// A callback for the front end's walk over every base of a class (`forallBases`): when
/// `base` has a destructor declared `virtual`, stores it in `found` and answers false (the
/// walk stops); otherwise answers true (go on with the next base).
bool findVirtualDestructorBase(const clang::CXXRecordDecl *&found, const clang::CXXRecordDecl *base);

} // namespace tarvex
