// Node conversions: a builtin per query node class that gives the node typed as that
// class when the front end's class test passes, Empty otherwise.
#include "queries/builtins/BuiltinFrame.h"

#include "clang/AST/DeclCXX.h"
#include "clang/AST/DeclFriend.h"
#include "clang/AST/DeclTemplate.h"
#include "clang/AST/ExprCXX.h"
#include "clang/AST/StmtCXX.h"

#include <array>

namespace tarvex {

namespace {

namespace classes {
using namespace clang;
/// The root class of the query language, which admits every node.
struct ASTNode {};
} // namespace classes

using ClassTest = bool (*)(const QueryValue &);

template <class T> bool passes(const QueryValue &value) {
  if (!value.node)
    return false;
  if constexpr (std::is_same_v<T, classes::ASTNode>)
    return value.category == QueryNodeCategory::Decl || value.category == QueryNodeCategory::Stmt;
  else if constexpr (std::is_base_of_v<clang::Decl, T>)
    return value.category == QueryNodeCategory::Decl && llvm::isa<T>(static_cast<const clang::Decl *>(value.node));
  else
    return value.category == QueryNodeCategory::Stmt && llvm::isa<T>(static_cast<const clang::Stmt *>(value.node));
}

constexpr std::array<ClassTest, kAstNodeClassCount> kClassTests = {
#define TRVX_QUERY_NODE_CLASS(number, name, parent) &passes<classes::name>,
#include "queries/AstNodeClasses.def"
};

} // namespace

QueryValue evaluateConversionBuiltin(BuiltinId id, QueryEvalContext &, const BuiltinArguments &arguments) {
  const uint32_t nodeClass = uint32_t(id) - uint32_t(BuiltinId::ASTNode_ASTNode);
  TRVX_CHECK(nodeClass < kAstNodeClassCount && !arguments.empty());
  const QueryValue &value = arguments[0];
  if (nodeClass == kGenericAstNode)
    TRVX_CHECK(value.hasPayload && value.kind() == QueryValueKind::ASTNode);
  if (!value.hasPayload || value.kind() != QueryValueKind::ASTNode || !kClassTests[nodeClass](value))
    return emptyResult();
  QueryValue result = value;
  result.type = QueryType::node(kGenericAstNode);
  return result;
}

} // namespace tarvex
