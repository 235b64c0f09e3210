// A compiled snippet for the tests of the builtin query functions: queries are parsed and
// evaluated with a chosen node of the snippet as the current node, and their value printed
// as the query language prints it ("<None>" for no value).
#pragma once
#include "QueryTestSupport.h"

#include "AstMatch.h"

#include "clang/AST/ASTContext.h"
#include "clang/Frontend/ASTUnit.h"
#include "clang/Tooling/Tooling.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace tarvex::test {

struct BuiltinSnippet {
  std::unique_ptr<clang::ASTUnit> unit;

  BuiltinSnippet(const std::string &code, const std::string &fileName,
                 const std::vector<std::string> &arguments = {}) {
    std::vector<std::string> args = arguments;
    args.push_back("-target");
    args.push_back("x86_64-unknown-linux-gnu");
    unit = clang::tooling::buildASTFromCodeWithArgs(code, args, fileName);
    EXPECT_TRUE(unit && !unit->getDiagnostics().hasErrorOccurred()) << code;
  }
  clang::ASTContext &ast() { return unit->getASTContext(); }

  /// The first node that `matcher` (a matcher as text, see AstMatch.h) matches.
  QueryValue node(const std::string &matcher) {
    std::vector<clang::DynTypedNode> found = matchNodes(matcher, ast());
    EXPECT_FALSE(found.empty()) << "no node matched";
    if (found.empty())
      return QueryValue::none();
    if (const auto *d = found.front().get<clang::Decl>())
      return QueryValue::ofDecl(d);
    return QueryValue::ofStmt(found.front().get<clang::Stmt>());
  }
  QueryValue named(const std::string &name) { return node("namedDecl(hasName(\"" + name + "\"))"); }

  /// The value of `text` evaluated at `current` (no value when it does not parse);
  /// `withContext` false evaluates with no ASTContext (a message query outside a unit).
  QueryValue value(const std::string &text, const QueryValue &current, bool withContext = true,
                   std::string *error = nullptr) {
    const AstNodeClass currentClass =
        current.decl() ? nodeClassOf(current.decl()) : current.stmt() ? nodeClassOf(current.stmt()) : kGenericAstNode;
    Parsed p = parseText(text, true, false, currentClass);
    if (!p.ok) {
      if (error)
        *error = "parse error: " + (p.diagnostics.empty() ? std::string() : p.diagnostics.front().message);
      return QueryValue::none();
    }
    QueryEvalContext context;
    context.astContext = withContext ? &ast() : nullptr;
    context.category = current.category;
    context.node = current.node;
    QueryEvalState state;
    state.query = &p.query;
    // The expression itself, not the query around it (which turns false into no value).
    const QueryNode *expression = p.query.root.get();
    if (expression->kind == QueryNodeKind::QueryContainer && expression->children.size() == 1)
      expression = expression->child(0);
    return evaluateQueryNode(state, *expression, context);
  }
  /// The value printed in the unit's context, or the parse error.
  std::string eval(const std::string &text, const QueryValue &current, bool withContext = true) {
    std::string error;
    QueryValue v = value(text, current, withContext, &error);
    return error.empty() ? formatQueryValueInContext(v, withContext ? &ast() : nullptr) : error;
  }
};

/// One case of a table: the query at the current node and the printed value.
struct QueryCase {
  std::string query;
  std::string expected;
};

inline void expectCases(BuiltinSnippet &snippet, const QueryValue &current, const std::vector<QueryCase> &cases,
                        bool withContext = true) {
  for (const QueryCase &c : cases)
    EXPECT_EQ(snippet.eval(c.query, current, withContext), c.expected) << c.query;
}

} // namespace tarvex::test
