/*
 * Builds and reads tagged query values, and answers questions about the syntax-tree class
 * hierarchy behind their types. The factories start from an empty value of a kind and fill the one
 * field that kind uses, so readers test the payload flag and the kind before touching a field.
 * Class questions run on a table indexed by class number, climbing parent links until they reach
 * class 0. Front-end nodes enter that numbering through a map built once, on first use, which
 * turns their kinds into the nearest listed class. Truth, equality, conversion and printing all
 * switch on the kind.
 */
#include "queries/QueryValue.h"

#include "core/InternalError.h"

#include "clang/AST/ASTContext.h"
#include "clang/AST/Decl.h"
#include "clang/AST/DeclCXX.h"
#include "clang/AST/DeclTemplate.h"
#include "clang/AST/Stmt.h"
#include "clang/Basic/SourceManager.h"

#include <cstdio>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tarvex {

namespace {

// A row's position in kClasses is its class number: the expansion drops the number argument, so
// the rows must stand in ascending order from 0. The assertion below checks their count, not their
// order.
struct ClassEntry {
  const char *name;
  AstNodeClass parent;
};
constexpr ClassEntry kClasses[] = {
#define TRVX_QUERY_NODE_CLASS(number, name, parent) {#name, parent},
#include "queries/AstNodeClasses.def"
};
static_assert(sizeof(kClasses) / sizeof(kClasses[0]) == kAstNodeClassCount);

/// Front-end classes by name with their base, abstract ones included, and the listed class
/// of every declaration and statement kind.
struct FrontEndClassMap {
  // Keys and values view string literals made by the macros, so they stay valid for the whole run.
  std::unordered_map<std::string_view, std::string_view> bases;
  std::vector<AstNodeClass> declClasses, stmtClasses;

  // Climbs from a front-end class through its bases until a name is listed, so an unlisted class
  // takes the number of its nearest listed ancestor. A chain that runs out, or exceeds 64 steps,
  // gives the generic class.
  AstNodeClass resolve(std::string_view name) const {
    for (int guard = 0; guard < 64; ++guard) {
      if (std::optional<AstNodeClass> c = nodeClassByName(llvm::StringRef(name.data(), name.size())))
        return *c;
      auto it = bases.find(name);
      if (it == bases.end())
        return kGenericAstNode;
      name = it->second;
    }
    return kGenericAstNode;
  }

  // The bases must be complete before the second pair of passes, because resolve() walks them.
  // Abstract classes enter the first passes, since a climb may go through them.
  FrontEndClassMap() {
#define DECL(DERIVED, BASE) bases.emplace(#DERIVED "Decl", #BASE);
#include "clang/AST/DeclNodes.inc"
#define STMT(CLASS, PARENT) bases.emplace(#CLASS, #PARENT);
#include "clang/AST/StmtNodes.inc"
    // Sized one past the last kind so that kind can be an index; a slot no row writes keeps the
    // plain declaration class.
    declClasses.assign(clang::Decl::lastDecl + 1, kDeclClass);
#define DECL(DERIVED, BASE) declClasses[clang::Decl::DERIVED] = resolve(#DERIVED "Decl");
// Abstract classes have no enumerator to index with, so their rows expand to nothing here.
#define ABSTRACT_DECL(D)
#include "clang/AST/DeclNodes.inc"
    stmtClasses.assign(clang::Stmt::lastStmtConstant + 1, kStmtClass);
#define STMT(CLASS, PARENT) stmtClasses[clang::Stmt::CLASS##Class] = resolve(#CLASS);
#define ABSTRACT_STMT(S)
#include "clang/AST/StmtNodes.inc"
  }
};

const FrontEndClassMap &frontEndClassMap() {
  static const FrontEndClassMap map;
  return map;
}

} // namespace

QueryValue QueryValue::ofBoolean(bool b) {
  QueryValue v = none(QueryType::of(QueryValueKind::Boolean));
  v.hasPayload = true;
  v.boolean = b;
  return v;
}
QueryValue QueryValue::ofIntegral(int64_t i) {
  QueryValue v = none(QueryType::of(QueryValueKind::Integral));
  v.hasPayload = true;
  v.integral = i;
  return v;
}
QueryValue QueryValue::ofFloating(double d) {
  QueryValue v = none(QueryType::of(QueryValueKind::Floating));
  v.hasPayload = true;
  v.floating = d;
  return v;
}
QueryValue QueryValue::ofString(std::string s) {
  QueryValue v = none(QueryType::of(QueryValueKind::String));
  v.hasPayload = true;
  v.string = std::move(s);
  return v;
}
// The static type stays the generic ASTNode whatever the declaration is; nodeClassOf() gives the
// precise class. Null yields a node-typed value without payload, which is not the same as an Empty
// value.
QueryValue QueryValue::ofDecl(const clang::Decl *d) {
  QueryValue v = none(QueryType::node(kGenericAstNode));
  v.hasPayload = d != nullptr;
  v.category = d ? QueryNodeCategory::Decl : QueryNodeCategory::None;
  v.node = d;
  return v;
}
QueryValue QueryValue::ofStmt(const clang::Stmt *s) {
  QueryValue v = none(QueryType::node(kGenericAstNode));
  v.hasPayload = s != nullptr;
  v.category = s ? QueryNodeCategory::Stmt : QueryNodeCategory::None;
  v.node = s;
  return v;
}
// The opaque pointer carries the qualifier bits, so const int and int stay distinct. A null type
// still counts as a payload here.
QueryValue QueryValue::ofType(clang::QualType t) {
  QueryValue v = none(QueryType::of(QueryValueKind::ASTType));
  v.hasPayload = true;
  v.qualType = t.getAsOpaquePtr();
  return v;
}
QueryValue QueryValue::ofLocation(clang::SourceLocation l) {
  QueryValue v = none(QueryType::of(QueryValueKind::Location));
  v.hasPayload = true;
  v.location = l.getRawEncoding();
  return v;
}
// The category tells what the untyped pointer was stored as; casting back to that same base class
// is what keeps the cast valid.
const clang::Decl *QueryValue::decl() const {
  return category == QueryNodeCategory::Decl ? static_cast<const clang::Decl *>(node) : nullptr;
}
const clang::Stmt *QueryValue::stmt() const {
  return category == QueryNodeCategory::Stmt ? static_cast<const clang::Stmt *>(node) : nullptr;
}

const char *valueKindName(QueryValueKind kind) {
  // Ordered by enumerator value, Boolean at 0 to Empty at 8; a new kind needs a name here and a
  // higher bound in the check.
  static const char *const names[] = {"Boolean", "Integral", "Floating", "String", "ASTNode",
                                      "ASTType", "Location", "Void",     "Empty"};
  TRVX_CHECK(uint32_t(kind) <= 8);
  return names[uint32_t(kind)];
}

const char *nodeClassName(AstNodeClass c) {
  TRVX_CHECK(c < kAstNodeClassCount);
  return kClasses[c].name;
}

std::optional<AstNodeClass> nodeClassByName(llvm::StringRef name) {
  // Built on the first call from kClasses, whose literals the keys view. If a name occurred twice,
  // emplace would keep the lower number.
  static const std::unordered_map<std::string_view, AstNodeClass> byName = [] {
    std::unordered_map<std::string_view, AstNodeClass> m;
    for (AstNodeClass c = 0; c < kAstNodeClassCount; ++c)
      m.emplace(kClasses[c].name, c);
    return m;
  }();
  auto it = byName.find(std::string_view(name.data(), name.size()));
  if (it == byName.end())
    return std::nullopt;
  return it->second;
}

AstNodeClass parentNodeClass(AstNodeClass c) {
  TRVX_CHECK(c < kAstNodeClassCount);
  return kClasses[c].parent;
}

// Ends because parent links lead to class 0: ASTNode has depth 0, a direct child of it depth 1.
unsigned nodeClassDepth(AstNodeClass c) {
  unsigned depth = 0;
  for (; c != kGenericAstNode; c = parentNodeClass(c))
    ++depth;
  return depth;
}

bool isNodeClassAtOrBelow(AstNodeClass c, AstNodeClass ancestor) {
  // The match is tested before the root, so ASTNode as ancestor accepts each class, itself
  // included.
  for (;; c = parentNodeClass(c)) {
    if (c == ancestor)
      return true;
    if (c == kGenericAstNode)
      return false;
  }
}

AstNodeClass nodeClassOf(const clang::Decl *decl) {
  return decl ? frontEndClassMap().declClasses[decl->getKind()] : kGenericAstNode;
}
AstNodeClass nodeClassOf(const clang::Stmt *stmt) {
  return stmt ? frontEndClassMap().stmtClasses[stmt->getStmtClass()] : kGenericAstNode;
}

std::string queryTypeName(const QueryType &type) {
  if (type.kind == QueryValueKind::ASTNode)
    return nodeClassName(type.classOrGeneric());
  return valueKindName(type.kind);
}

int conversionDistance(const QueryType &from, const QueryType &to) {
  // Node types are left out here because equal kinds may still name different classes.
  if (from.kind != QueryValueKind::ASTNode && from.kind == to.kind)
    return 0;
  if (from.kind == QueryValueKind::Integral && to.kind == QueryValueKind::Floating)
    return 1;
  if (from.kind != QueryValueKind::ASTNode || to.kind != QueryValueKind::ASTNode)
    return -1;
  AstNodeClass f = from.classOrGeneric(), t = to.classOrGeneric();
  if (f == t)
    return 0;
  // A generic node does not convert down to a specific class. Leaving here also keeps the loop
  // from asking for the root's parent.
  if (f == kGenericAstNode)
    return -1;
  // Counts parent steps: a class two levels below the target gives 2, and an unrelated class
  // reaches the root and gives -1.
  for (int n = 1;; ++n) {
    f = parentNodeClass(f);
    if (f == t)
      return n;
    if (f == kGenericAstNode)
      return -1;
  }
}

// Just Empty and a false Boolean are untrue. Integral 0, an empty string and even a node value
// without payload count as true.
bool queryValueIsTrue(const QueryValue &value) {
  switch (value.kind()) {
  case QueryValueKind::Empty:
    return false;
  case QueryValueKind::Boolean:
    TRVX_CHECK(value.hasPayload);
    return value.boolean;
  default:
    TRVX_CHECK(uint32_t(value.kind()) <= 8);
    return true;
  }
}

bool queryValuesEqual(const QueryValue &a, const QueryValue &b) {
  // A value without payload equals nothing, not even itself. Kinds are not converted, so Integral
  // 1 differs from Floating 1.0.
  if (!a.hasPayload || !b.hasPayload || a.kind() != b.kind())
    return false;
  switch (a.kind()) {
  case QueryValueKind::Boolean: return a.boolean == b.boolean;
  case QueryValueKind::Integral: return a.integral == b.integral;
  case QueryValueKind::Floating: return a.floating == b.floating;
  case QueryValueKind::String: return a.string == b.string;
  case QueryValueKind::ASTNode:
    // Nodes compare by identity: two separate expressions with the same text are unequal.
    return a.category != QueryNodeCategory::None && a.category == b.category && a.node == b.node;
  case QueryValueKind::ASTType: return a.qualType == b.qualType;
  case QueryValueKind::Location: return a.location == b.location;
  default: return false;
  }
}

std::string formatQueryValue(const QueryValue &value) {
  if (!value.hasPayload)
    return "<None>";
  switch (value.kind()) {
  case QueryValueKind::Boolean: return value.boolean ? "true" : "false";
  case QueryValueKind::Integral: return std::to_string(value.integral);
  case QueryValueKind::Floating: {
    // The largest double prints as 309 digits, a point and 6 decimals, 317 characters with a sign,
    // so the buffer holds it.
    char buffer[400];
    std::snprintf(buffer, sizeof buffer, "%f", value.floating);
    return buffer;
  }
  case QueryValueKind::String: return value.string;
  case QueryValueKind::ASTNode:
    if (const clang::Stmt *s = value.stmt())
      return std::string("<") + s->getStmtClassName() + ">";
    if (const clang::Decl *d = value.decl()) {
      // Declarations that cannot have a name print their kind instead, such as <StaticAssert>.
      if (const auto *named = llvm::dyn_cast<clang::NamedDecl>(d))
        return named->getQualifiedNameAsString();
      return std::string("<") + d->getDeclKindName() + ">";
    }
    if (value.type.nodeClass)
      return std::string("<") + nodeClassName(*value.type.nodeClass) + ">";
    return "<Node>";
  case QueryValueKind::ASTType:
    return value.qualTypeValue().getAsString();
  // Decoding a location needs the source manager, which formatQueryValueInContext() gets from its
  // context.
  case QueryValueKind::Location: return "<Unknown Location>";
  default: return "";
  }
}

std::string formatQueryValueInContext(const QueryValue &value, const clang::ASTContext *context) {
  if (!value.hasPayload || !context)
    return formatQueryValue(value);
  if (value.kind() == QueryValueKind::Location) {
    // Raw encoding 0 is the front end's invalid location, which has no buffer or line to look up.
    if (value.location == 0)
      return "<Invalid Location>";
    const clang::SourceManager &sm = context->getSourceManager();
    clang::SourceLocation loc = clang::SourceLocation::getFromRawEncoding(value.location);
    return "<" + sm.getBufferName(loc).str() + ":" + std::to_string(sm.getSpellingLineNumber(loc)) + ":" +
           std::to_string(sm.getSpellingColumnNumber(loc)) + ">";
  }
  // The context's policy makes the spelling follow the unit's language options.
  if (value.kind() == QueryValueKind::ASTType)
    return value.qualTypeValue().getAsString(context->getPrintingPolicy());
  return formatQueryValue(value);
}

void writeAstNodeHierarchyGraph(unsigned depthLimit, std::string &first, std::string &second) {
  const std::string header = "digraph astnodetree {\n"
                             "graph[rankdir=LR, center=true, margin=0.1, nodesep=0.1, ranksep=0.8]\n"
                             "node[shape=box, fontsize=6, width=0.15, height=0.23, "
                             "lblstyle=\"font=\\sffamily\\fontfamily{qhvc}\\selectfont\\tiny\"]\n"
                             "edge[arrowsize=0.6, arrowhead=vee]\n";
  first = second = header;
  auto q = [](const std::string &s) { return "\"" + s + "\""; };
  // Starts at 1 because ASTNode has no parent edge; its node is added to the first graph after the
  // loop.
  for (AstNodeClass c = 1; c < kAstNodeClassCount; ++c) {
    AstNodeClass p = parentNodeClass(c);
    const char *colour = isNodeClassAtOrBelow(c, kDeclClass)   ? "green!10"
                         : isNodeClassAtOrBelow(c, kExprClass) ? "violet!10"
                                                               : "red!10";
    std::string cs = std::to_string(c), ps = std::to_string(p);
    std::string nodeLine = q(cs) + " [label=" + q(nodeClassName(c)) + " style=" + q(std::string("fill=") + colour) + "]\n";
    // With a limit of 2, a class at depth 3 goes to the second graph, under a dashed copy of its
    // depth 2 parent. With a limit of 0 the first graph holds ASTNode alone.
    if (nodeClassDepth(c) <= depthLimit) {
      first += q(ps) + " -> " + q(cs) + "\n" + nodeLine;
    } else {
      // The suffix keeps the copy apart from the parent's own node, which may stand in the same
      // graph. Siblings repeat this line, and graphviz merges statements with the same id.
      second += q(ps + "_asparent") + " [label=" + q(nodeClassName(p)) + " style=" + q("dashed") + "]\n";
      second += q(ps + "_asparent") + " -> " + q(cs) + "\n" + nodeLine;
    }
  }
  first += q("0") + " [label=" + q("ASTNode") + "]\n";
  first += "}\n";
  second += "}\n";
}

} // namespace tarvex
