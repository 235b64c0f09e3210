// Queries over a real syntax tree: the class map, printed nodes and locations, with-blocks
// and metrics named after builtins.
#include "QueryTestSupport.h"

#include "clang/AST/ASTContext.h"
#include "clang/AST/DeclCXX.h"
#include "clang/AST/DeclTemplate.h"
#include "clang/AST/RecursiveASTVisitor.h"
#include "clang/Frontend/ASTUnit.h"
#include "clang/Tooling/Tooling.h"

#include <gtest/gtest.h>

using namespace tarvex;
using namespace tarvex::test;

namespace {

const char *const kCode = R"(namespace n { int f(int x) { if (x) goto out; out: return x + 1; } }
struct S { S(); ~S(); void m(); operator int(); };
static_assert(sizeof(int) >= 2, "int");
template <class T> T id(T t) { return t; }
)";

/// Every declaration and statement of the unit, with its listed class name.
struct Collector : clang::RecursiveASTVisitor<Collector> {
  std::map<std::string, std::string> classes; // front-end class name -> listed class name
  // Both lists are in traversal order, a parent before its children. The nodes belong to the
  // ASTUnit, which must live as long as the lists are used.
  std::vector<const clang::Decl *> decls;
  std::vector<const clang::Stmt *> stmts;
  // Needed for the TypedefDecl row below: the snippet writes no typedef, so the only ones are
  // those the front end declares implicitly in the translation unit.
  bool shouldVisitImplicitCode() const { return true; }
  bool shouldVisitTemplateInstantiations() const { return true; }
  bool VisitDecl(clang::Decl *d) {
    // getDeclKindName gives "Function" for a FunctionDecl, so the suffix is added here.
    // getStmtClassName below already gives the full name.
    classes[std::string(d->getDeclKindName()) + "Decl"] = nodeClassName(nodeClassOf(d));
    decls.push_back(d);
    // Returning false would end the whole traversal, not just skip this node.
    return true;
  }
  bool VisitStmt(clang::Stmt *s) {
    classes[s->getStmtClassName()] = nodeClassName(nodeClassOf(s));
    stmts.push_back(s);
    return true;
  }
};

// Finds the first declaration in traversal order that prints as qualifiedName, or null. Parameters
// are passed over, so that one cannot be taken for another entity of the same printed name.
const clang::Decl *findNamed(const Collector &c, const std::string &qualifiedName) {
  for (const clang::Decl *d : c.decls)
    if (const auto *named = llvm::dyn_cast<clang::NamedDecl>(d))
      if (named->getQualifiedNameAsString() == qualifiedName && !llvm::isa<clang::ParmVarDecl>(d))
        return d;
  return nullptr;
}

} // namespace

TEST(QueryTree, ClassesValuesAndMetrics) {
  std::unique_ptr<clang::ASTUnit> unit = clang::tooling::buildASTFromCodeWithArgs(kCode, {"-std=c++17"}, "input.cc");
  ASSERT_TRUE(unit);
  Collector c;
  // Starting at the translation unit makes it a visited node too, which its own row in the table
  // needs.
  c.TraverseDecl(unit->getASTContext().getTranslationUnitDecl());
  const std::map<std::string, std::string> expected = {
      {"FunctionDecl", "FunctionDecl"},     {"CXXMethodDecl", "CXXMethodDecl"},
      {"CXXConstructorDecl", "CXXConstructorDecl"}, {"CXXConversionDecl", "CXXConversionDecl"},
      {"ParmVarDecl", "ParmVarDecl"},       {"NamespaceDecl", "NamespaceDecl"},
      {"TranslationUnitDecl", "TranslationUnitDecl"}, {"StaticAssertDecl", "StaticAssertDecl"},
      {"FunctionTemplateDecl", "FunctionTemplateDecl"}, {"TemplateTypeParmDecl", "TemplateTypeParmDecl"},
      {"GotoStmt", "GotoStmt"},
      {"IfStmt", "IfStmt"},                 {"LabelStmt", "LabelStmt"},
      {"IntegerLiteral", "IntegerLiteral"}, {"ImplicitCastExpr", "ImplicitCastExpr"},
      {"UnaryExprOrTypeTraitExpr", "UnaryExprOrTypeTraitExpr"}, {"StringLiteral", "StringLiteral"},
      {"CompoundStmt", "CompoundStmt"},     {"ReturnStmt", "ReturnStmt"},
      {"DeclRefExpr", "DeclRefExpr"},       {"BinaryOperator", "BinaryOperator"},
      // classes that are not listed answer their nearest listed base
      {"TypedefDecl", "TypedefDecl"},       {"CXXRecordDecl", "CXXRecordDecl"},
  };
  for (const auto &[frontEnd, listed] : expected) {
    auto it = c.classes.find(frontEnd);
    // Has to stop the test, because the next line reads through the iterator. Each row therefore
    // needs at least one node of its class in the tree.
    ASSERT_NE(it, c.classes.end()) << frontEnd;
    EXPECT_EQ(it->second, listed) << frontEnd;
  }
  for (const clang::Stmt *s : c.stmts)
    if (const auto *label = llvm::dyn_cast<clang::LabelStmt>(s)) {
      // The label's declaration is reached through its statement, as the table above has no row
      // for it.
      EXPECT_STREQ(nodeClassName(nodeClassOf(label->getDecl())), "LabelDecl");
    }
  for (const clang::Stmt *s : c.stmts)
    if (llvm::isa<clang::ConstantExpr>(s)) {
      // ConstantExpr derives from FullExpr and that from Expr. The answer Expr shows that the
      // lookup climbs past both.
      EXPECT_STREQ(nodeClassName(nodeClassOf(s)), "Expr");
    }

  const clang::Decl *f = findNamed(c, "n::f");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(formatQueryValue(QueryValue::ofDecl(f)), "n::f");
  for (const clang::Decl *d : c.decls)
    if (llvm::isa<clang::StaticAssertDecl>(d)) {
      // A static assertion has no name to print, so its kind stands in angle brackets, without the
      // suffix Decl. A statement prints its full class name, as in "<IfStmt>" below.
      EXPECT_EQ(formatQueryValue(QueryValue::ofDecl(d)), "<StaticAssert>");
    }
  for (const clang::Stmt *s : c.stmts)
    if (llvm::isa<clang::IfStmt>(s)) {
      EXPECT_EQ(formatQueryValue(QueryValue::ofStmt(s)), "<IfStmt>");
      // The buffer's own name (a remapped test file has none), line and column.
      const std::string text =
          formatQueryValueInContext(QueryValue::ofLocation(s->getBeginLoc()), &unit->getASTContext());
      EXPECT_TRUE(text.starts_with("<") && text.ends_with(":1:30>")) << text;
    }
  EXPECT_EQ(formatQueryValueInContext(QueryValue::ofLocation({}), &unit->getASTContext()), "<Invalid Location>");

  // A query with the function as current node; a with-block moves it and moves it back.
  Parsed p = parseText("$f = currentnode str(currentnode) == \"n::f\" $f : { str(currentnode) } ");
  ASSERT_TRUE(p.ok);
  QueryEvalContext context;
  context.astContext = &unit->getASTContext();
  // Set together with node: the category says that the node is a declaration.
  context.category = QueryNodeCategory::Decl;
  context.node = f;
  QueryEvalState state;
  state.query = &p.query;
  // The value of the whole query is that of its last part, the string made inside the with-block.
  EXPECT_EQ(formatQueryValue(evaluateQueryNode(state, *p.query.root, context)), "n::f");
  EXPECT_EQ(context.node, f);

  // Metrics named after builtins: the entity is the current node of its own class.
  std::vector<BuiltinFunction> saved = builtinFunctionTable();
  // Replaces the table that evaluateMetricQuery looks names up in. The two isMethod rows differ
  // only in id and parameter class: a method is 0 steps from CXXMethodDecl and 1 from FunctionDecl
  // and gets id 1, while a plain function cannot convert to CXXMethodDecl and gets id 2.
  setBuiltinFunctionTable({
      {"isMethod", 1, QueryType::of(QueryValueKind::Boolean), {QueryType::node(*nodeClassByName("CXXMethodDecl"))}, ""},
      {"isMethod", 2, QueryType::of(QueryValueKind::Boolean), {QueryType::node(*nodeClassByName("FunctionDecl"))}, ""},
      {"self", 3, QueryType::node(*nodeClassByName("FunctionDecl")), {QueryType::node(*nodeClassByName("FunctionDecl"))}, ""},
      {"nothing", 4, QueryType::of(QueryValueKind::Integral), {QueryType::node(kDeclClass)}, ""},
      {"text", 5, QueryType::of(QueryValueKind::String), {QueryType::node(kDeclClass)}, ""},
  });
  // Dispatch is by id, so the overloads of one name can answer differently. Id 4 has no case of
  // its own and falls to the default, an empty value.
  setBuiltinImplementation([](uint32_t id, QueryEvalContext &, const std::vector<QueryValue> &arguments) {
    switch (id) {
    case 1: return QueryValue::ofBoolean(true);
    case 2: return QueryValue::ofBoolean(false);
    case 3: return arguments.front();
    case 5: return QueryValue::ofString("t");
    default: return QueryValue();
    }
  });
  const clang::Decl *method = findNamed(c, "S::m"), *record = findNamed(c, "S");
  ASSERT_NE(method, nullptr);
  ASSERT_NE(record, nullptr);
  MetricQueryResult r = evaluateMetricQuery("isMethod", method, nullptr, nullptr);
  // A Boolean result becomes a number: true is 1 here, and false is 0 for the plain function
  // below.
  EXPECT_EQ(r.kind, MetricQueryResult::Number);
  EXPECT_EQ(r.number, 1);
  r = evaluateMetricQuery("isMethod", f, nullptr, nullptr);
  EXPECT_EQ(r.kind, MetricQueryResult::Number);
  EXPECT_EQ(r.number, 0);
  r = evaluateMetricQuery("self", f, nullptr, nullptr);
  EXPECT_EQ(r.kind, MetricQueryResult::Entity);
  // The entity is the very node that was passed in, since self returns its argument.
  EXPECT_EQ(r.entity, f);
  r = evaluateMetricQuery("nothing", f, nullptr, nullptr);
  // The row promises an Integral but the implementation gives no value. That counts as the number
  // 0, not as NoValue.
  EXPECT_EQ(r.kind, MetricQueryResult::Number);
  EXPECT_EQ(r.number, 0);
  // A string is neither a number nor an entity, so it is an error even though the call itself
  // succeeds.
  EXPECT_EQ(evaluateMetricQuery("text", f, nullptr, nullptr).kind, MetricQueryResult::Error);
  // No row of self takes a record, and the outcome is NoValue. For isMethod on a namespace, below,
  // it is Error.
  EXPECT_EQ(evaluateMetricQuery("self", record, nullptr, nullptr).kind, MetricQueryResult::NoValue);
  for (const clang::Decl *d : c.decls)
    if (llvm::isa<clang::NamespaceDecl>(d)) {
      EXPECT_EQ(evaluateMetricQuery("isMethod", d, nullptr, nullptr).kind, MetricQueryResult::Error);
    }
  // The table and the implementation outlast this test, so the saved rows go back and the lambda
  // is dropped. Otherwise later tests in the same program would see these five rows.
  setBuiltinFunctionTable(saved);
  setBuiltinImplementation(nullptr);
}
