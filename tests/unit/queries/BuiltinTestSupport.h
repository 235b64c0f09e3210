// Helpers of the builtin function tests: a unit built from code, its declarations and
// statements by name or class, and queries evaluated with one of them as the current node.
#pragma once
#include "QueryTestSupport.h"

#include "AstMatch.h"

#include "clang/AST/ASTContext.h"
#include "clang/AST/Decl.h"
#include "clang/Frontend/ASTUnit.h"
#include "clang/Tooling/Tooling.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace tarvex::test {

class BuiltinUnit {
public:
  /// `language` "c" or "c++" (C++20).
  explicit BuiltinUnit(const std::string &code, const std::string &language = "c++") {
    std::vector<std::string> args = language == "c" ? std::vector<std::string>{"-xc", "-std=c11"}
                                                     : std::vector<std::string>{"-std=c++20"};
    args.push_back("-Wno-everything");
    unit_ = clang::tooling::buildASTFromCodeWithArgs(code, args, language == "c" ? "t.c" : "t.cpp");
  }
  clang::ASTContext &context() { return unit_->getASTContext(); }

  /// The n-th declaration (from 0, in the unit's order) named `name`.
  const clang::Decl *decl(const std::string &name, unsigned n = 0) {
    std::vector<const clang::Decl *> decls = matchDecls("namedDecl(hasName(\"" + name + "\"))", context());
    std::sort(decls.begin(), decls.end(), [&](const clang::Decl *a, const clang::Decl *b) {
      return context().getSourceManager().isBeforeInTranslationUnit(a->getLocation(), b->getLocation());
    });
    return n < decls.size() ? decls[n] : nullptr;
  }

  /// The query's value as str() shows it, with `node` as the current node ("<None>" for no
  /// value, "parse error: ..." when it does not compile).
  std::string eval(const clang::Decl *node, const std::string &text, const QueryMessageInfo *message = nullptr) {
    if (!node)
      return "no such node";
    return evaluate(QueryNodeCategory::Decl, node, nodeClassOf(node), text, message);
  }
  std::string eval(const std::string &name, const std::string &text) { return eval(decl(name), text); }

private:
  std::string evaluate(QueryNodeCategory category, const void *node, AstNodeClass nodeClass, const std::string &text,
                       const QueryMessageInfo *message) {
    Parsed p = parseText("str(" + text + ")", true, message != nullptr, nodeClass);
    if (!p.ok)
      return "parse error: " + (p.diagnostics.empty() ? std::string() : p.diagnostics.front().message);
    QueryEvalContext evaluation;
    evaluation.astContext = &context();
    evaluation.category = category;
    evaluation.node = node;
    evaluation.messageInfo = message;
    QueryEvalState state;
    state.query = &p.query;
    return formatQueryValueInContext(evaluateQueryNode(state, *p.query.root, evaluation), &context());
  }

  std::unique_ptr<clang::ASTUnit> unit_;
};

/// One row of a family's table: at the declaration named `node` (its `nth` declaration),
/// `query` gives `expected`.
struct BuiltinCase {
  const char *node;
  const char *query;
  const char *expected;
  unsigned nth = 0;
};

inline void expectCases(BuiltinUnit &unit, const std::vector<BuiltinCase> &cases) {
  for (const BuiltinCase &c : cases)
    EXPECT_EQ(unit.eval(unit.decl(c.node, c.nth), c.query), c.expected) << c.node << " #" << c.nth << ": " << c.query;
}

} // namespace tarvex::test
