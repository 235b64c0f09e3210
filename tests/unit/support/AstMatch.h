// Nodes of a test's unit found by a matcher written as text, in clang-query's syntax, e.g.
// `binaryOperator(hasOperatorName("<"), hasAncestor(varDecl(hasName("x"))))`. The text is
// parsed by clang's dynamic matcher parser at run time, so a test file does not instantiate
// the matcher templates (each such file took a gigabyte and half a minute to compile).
#pragma once
#include "clang/AST/ASTTypeTraits.h"
#include "llvm/ADT/StringRef.h"

#include <vector>

namespace clang {
class ASTContext;
class Decl;
class Stmt;
} // namespace clang

namespace tarvex::test {

/// The nodes that `matcher` matches in `context`, in the order clang's match finder
/// reports them. With `id` empty the matched nodes themselves; otherwise the nodes bound
/// as `id` inside the text (`callExpr(callee(functionDecl().bind("f")))`). A text that does
/// not parse fails the test and finds nothing.
std::vector<clang::DynTypedNode> matchNodes(llvm::StringRef matcher, clang::ASTContext &context,
                                            llvm::StringRef id = {});

/// The same, as statements or declarations (nodes of the other kind left out).
std::vector<const clang::Stmt *> matchStmts(llvm::StringRef matcher, clang::ASTContext &context);
std::vector<const clang::Decl *> matchDecls(llvm::StringRef matcher, clang::ASTContext &context,
                                            llvm::StringRef id = {});

} // namespace tarvex::test
