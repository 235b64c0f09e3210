// Values and static types of the query language: the value kinds, the syntax-tree node
// classes a type or a value can name with their hierarchy, and the operations every part
// of the language uses on them (names, conversion distance, truth, equality, printing).
#pragma once
#include "clang/AST/Type.h"
#include "clang/Basic/SourceLocation.h"

#include <cstdint>
#include <optional>
#include <string>

namespace clang {
class ASTContext;
class Decl;
class Stmt;
} // namespace clang

namespace tarvex {

enum class QueryValueKind : uint32_t {
  Boolean = 0, Integral = 1, Floating = 2, String = 3, ASTNode = 4, ASTType = 5, Location = 6,
  Void = 7, Empty = 8
};

/// The syntax-tree classes, numbered 0 (the generic ASTNode) to 133.
using AstNodeClass = uint32_t;
constexpr AstNodeClass kAstNodeClassCount = 134;
constexpr AstNodeClass kGenericAstNode = 0, kDeclClass = 11, kStmtClass = 70, kExprClass = 117,
                       kNamedDeclClass = 27;

/// The static type of a query expression.
struct QueryType {
  QueryValueKind kind = QueryValueKind::Empty;
  std::optional<AstNodeClass> nodeClass;

  static QueryType of(QueryValueKind k) { return {k, std::nullopt}; }
  static QueryType node(AstNodeClass c) { return {QueryValueKind::ASTNode, c}; }
  /// The class an ASTNode type names (0 when absent).
  AstNodeClass classOrGeneric() const { return nodeClass.value_or(kGenericAstNode); }
  bool operator==(const QueryType &) const = default;
};

enum class QueryNodeCategory : uint32_t { None = 0, Decl = 1, Stmt = 2 };

/// A typed value; no payload is "no value" of its kind.
struct QueryValue {
  QueryType type;
  bool hasPayload = false;
  bool boolean = false;
  int64_t integral = 0;
  double floating = 0;
  std::string string;
  QueryNodeCategory category = QueryNodeCategory::None;
  const void *node = nullptr;
  unsigned location = 0;
  void *qualType = nullptr;

  QueryValueKind kind() const { return type.kind; }
  static QueryValue none(QueryType t = {}) { QueryValue v; v.type = t; return v; }
  static QueryValue ofBoolean(bool b);
  static QueryValue ofIntegral(int64_t i);
  static QueryValue ofFloating(double d);
  static QueryValue ofString(std::string s);
  static QueryValue ofVoid() { return none(QueryType::of(QueryValueKind::Void)); }
  static QueryValue ofDecl(const clang::Decl *d);
  static QueryValue ofStmt(const clang::Stmt *s);
  static QueryValue ofType(clang::QualType t);
  static QueryValue ofLocation(clang::SourceLocation l);

  const clang::Decl *decl() const;
  const clang::Stmt *stmt() const;
  clang::QualType qualTypeValue() const { return clang::QualType::getFromOpaquePtr(qualType); }
};

const char *valueKindName(QueryValueKind kind);
const char *nodeClassName(AstNodeClass c);
/// The class of the given name, or none.
std::optional<AstNodeClass> nodeClassByName(llvm::StringRef name);
AstNodeClass parentNodeClass(AstNodeClass c);
/// Steps from `c` up to ASTNode.
unsigned nodeClassDepth(AstNodeClass c);
/// Whether `c` is `ancestor` or lies below it.
bool isNodeClassAtOrBelow(AstNodeClass c, AstNodeClass ancestor);
/// The nearest listed class of a front-end declaration or statement.
AstNodeClass nodeClassOf(const clang::Decl *decl);
AstNodeClass nodeClassOf(const clang::Stmt *stmt);

std::string queryTypeName(const QueryType &type);
/// 0 exact, a positive number of implicit steps, -1 when `from` does not convert to `to`.
int conversionDistance(const QueryType &from, const QueryType &to);
bool queryValueIsTrue(const QueryValue &value);
/// Compares two values that both carry a payload: same kind and equal payloads.
bool queryValuesEqual(const QueryValue &a, const QueryValue &b);
std::string formatQueryValue(const QueryValue &value);
std::string formatQueryValueInContext(const QueryValue &value, const clang::ASTContext *context);

/// The two graphviz texts of the class hierarchy: classes up to `depthLimit` in the first,
/// deeper ones under dashed copies of their parents in the second.
void writeAstNodeHierarchyGraph(unsigned depthLimit, std::string &first, std::string &second);

} // namespace tarvex
