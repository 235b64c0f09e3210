/*
 * Runs a matcher given as text over an AST and returns the nodes it finds. The whole expression is
 * bound under a private id, and a callback picks one id, that one or the caller's, out of each
 * match while the finder walks the tree. A text that cannot be parsed, bound or registered adds a
 * test failure and yields an empty list. The statement and declaration variants filter the same
 * list by node kind.
 */
#include "AstMatch.h"

#include "clang/AST/ASTContext.h"
// GCC sees a null `this` in an inlined path of the matcher headers that cannot be taken.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnonnull"
#include "clang/ASTMatchers/ASTMatchFinder.h"
#include "clang/ASTMatchers/Dynamic/Diagnostics.h"
#include "clang/ASTMatchers/Dynamic/Parser.h"
#pragma GCC diagnostic pop

#include <gtest/gtest.h>

#include <string>

namespace tarvex::test {
namespace {

constexpr const char *kWhole = "tarvex.test.matched";

class Collect : public clang::ast_matchers::MatchFinder::MatchCallback {
public:
  explicit Collect(std::string id) : id_(std::move(id)) {}
  void run(const clang::ast_matchers::MatchFinder::MatchResult &result) override {
    const auto &map = result.Nodes.getMap();
    // A match may lack the id, for instance when it is bound in an anyOf branch that was not
    // taken; such a match adds nothing.
    auto found = map.find(id_);
    if (found != map.end())
      nodes.push_back(found->second);
  }
  std::vector<clang::DynTypedNode> nodes;

private:
  std::string id_;
};

} // namespace

std::vector<clang::DynTypedNode> matchNodes(llvm::StringRef matcher, clang::ASTContext &context, llvm::StringRef id) {
  namespace dynamic = clang::ast_matchers::dynamic;
  dynamic::Diagnostics diagnostics;
  std::optional<clang::ast_matchers::internal::DynTypedMatcher> parsed =
      dynamic::Parser::parseMatcherExpression(matcher, &diagnostics);
  if (!parsed) {
    ADD_FAILURE() << "matcher " << matcher.str() << ": " << diagnostics.toStringFull();
    return {};
  }
  std::optional<clang::ast_matchers::internal::DynTypedMatcher> bound = parsed->tryBind(kWhole);
  if (!bound) {
    ADD_FAILURE() << "matcher " << matcher.str() << " cannot be bound";
    return {};
  }
  // Declared before the finder, which keeps only a pointer to it, so it outlives the finder.
  Collect collect(id.empty() ? std::string(kWhole) : id.str());
  clang::ast_matchers::MatchFinder finder;
  if (!finder.addDynamicMatcher(*bound, &collect)) {
    ADD_FAILURE() << "matcher " << matcher.str() << " matches no kind of node the finder visits";
    return {};
  }
  finder.matchAST(context);
  // A member of a local is not moved implicitly; without std::move the vector would be copied.
  return std::move(collect.nodes);
}

std::vector<const clang::Stmt *> matchStmts(llvm::StringRef matcher, clang::ASTContext &context) {
  std::vector<const clang::Stmt *> out;
  for (const clang::DynTypedNode &node : matchNodes(matcher, context))
    if (const auto *s = node.get<clang::Stmt>())
      out.push_back(s);
  return out;
}

std::vector<const clang::Decl *> matchDecls(llvm::StringRef matcher, clang::ASTContext &context, llvm::StringRef id) {
  std::vector<const clang::Decl *> out;
  for (const clang::DynTypedNode &node : matchNodes(matcher, context, id))
    if (const auto *d = node.get<clang::Decl>())
      out.push_back(d);
  return out;
}

} // namespace tarvex::test
