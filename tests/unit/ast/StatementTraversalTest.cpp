// The statements the walk traverses itself: which nodes count as traversed by their visit
// and their children alone, and the order in which their children are queued.
#include "ast/StatementTraversal.h"

#include "clang/AST/ASTContext.h"
#include "clang/AST/Decl.h"
#include "clang/Frontend/ASTUnit.h"
#include "clang/Tooling/Tooling.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tarvex;

namespace {

std::unique_ptr<clang::ASTUnit> parse(const std::string &code) {
  return clang::tooling::buildASTFromCodeWithArgs(code, {"-std=c++17", "-w"}, "input.cpp");
}

/// The body of the function `probe`.
clang::Stmt *probeBody(clang::ASTUnit &unit) {
  for (clang::Decl *d : unit.getASTContext().getTranslationUnitDecl()->decls())
    if (auto *f = llvm::dyn_cast<clang::FunctionDecl>(d))
      if (f->getNameAsString() == "probe" && f->hasBody())
        return f->getBody();
  return nullptr;
}

/// Every statement under `s`, `s` first, in the order of `children()`.
void collect(clang::Stmt *s, std::vector<clang::Stmt *> &out) {
  if (!s)
    return;
  out.push_back(s);
  for (clang::Stmt *child : s->children())
    collect(child, out);
}

/// The first statement of class `className` in the body of `probe`.
const clang::Stmt *firstOfClass(clang::ASTUnit &unit, llvm::StringRef className) {
  std::vector<clang::Stmt *> all;
  collect(probeBody(unit), all);
  for (clang::Stmt *s : all)
    if (className == s->getStmtClassName())
      return s;
  return nullptr;
}

const char *const kDeclarations = "namespace n { int v; template <class T> int t() { return 0; } }\n"
                                  "struct S { int m; ~S(); int get() const; };\n"
                                  "int x; int *p; S s; S *ps;\n"
                                  "int f(int, int);\n";

} // namespace

TEST(StatementTraversal, NodesTraversedByVisitAndChildren) {
  struct Case {
    const char *body;
    const char *className;
    bool visitAndChildren;
  } cases[] = {
      {"return x;", "DeclRefExpr", true},
      {"return n::v;", "DeclRefExpr", false},                 // a qualifier
      {"return n::t<int>();", "DeclRefExpr", false},          // a qualifier and template arguments
      {"using namespace n; return t<int>();", "DeclRefExpr", false}, // template arguments
      {"return s.m;", "MemberExpr", true},
      {"return ps->S::m;", "MemberExpr", false},              // a qualifier
      {"s.~S(); return 0;", "MemberExpr", false},             // a destructor's name
      {"return s.get();", "MemberExpr", true},
      {"return x + 1;", "BinaryOperator", true},
      {"return x += 1;", "CompoundAssignOperator", true},
      {"return -x;", "UnaryOperator", true},
      {"return (x);", "ParenExpr", true},
      {"return *p;", "ImplicitCastExpr", true},
      {"return f(x, 2);", "CallExpr", true},
      {"if (x) return 1; return 0;", "IfStmt", true},
      {"return 'c';", "CharacterLiteral", true},
      {"return (int)1.5;", "CStyleCastExpr", false},          // a written type
      {"return sizeof(int);", "UnaryExprOrTypeTraitExpr", false},
      {"int a = 1; return a;", "DeclStmt", false},             // declarations
      {"int a[2] = {1, 2}; return a[0];", "InitListExpr", false},
  };
  for (const Case &c : cases) {
    auto unit = parse(std::string(kDeclarations) + "int probe() { " + c.body + " }\n");
    ASSERT_TRUE(unit);
    const clang::Stmt *s = firstOfClass(*unit, c.className);
    ASSERT_NE(s, nullptr) << c.body;
    EXPECT_EQ(isVisitAndChildren(s), c.visitAndChildren) << c.body;
  }
}

TEST(StatementTraversal, ChildrenComeOffTheQueueInTheirOrder) {
  // Every node of these bodies that is traversed by its visit and its children queues its
  // non-null children so that popping the queue gives them in the order of `children()`.
  const char *const bodies[] = {
      "return x + 2 * x - (x << 1);",
      "x += x -= 3; return -x;",
      "return s.m + ps->m + *p + f(x, (x));",
      "if (x > 1) { while (x) --x; } else for (;;) break; return x ? 1 : 2;",
      "switch (x) { case 1: return 'a'; default: return 1.5; }",
      "const char *t = \"text\"; return t[0];",
  };
  for (const char *body : bodies) {
    auto unit = parse(std::string(kDeclarations) + "int probe() { " + body + " }\n");
    ASSERT_TRUE(unit);
    std::vector<clang::Stmt *> all;
    collect(probeBody(*unit), all);
    size_t checked = 0;
    for (clang::Stmt *s : all) {
      if (!isVisitAndChildren(s))
        continue;
      llvm::SmallVector<llvm::PointerIntPair<clang::Stmt *, 1, bool>, 8> queue;
      queue.push_back({nullptr, true}); // what lies below stays as it is
      queueChildren(s, traversalShapeOf(s), queue);
      std::vector<const clang::Stmt *> popped, expected;
      while (queue.size() > 1) {
        EXPECT_FALSE(queue.back().getInt());
        popped.push_back(queue.pop_back_val().getPointer());
      }
      for (const clang::Stmt *child : s->children())
        if (child)
          expected.push_back(child);
      EXPECT_EQ(popped, expected) << body << ": " << s->getStmtClassName();
      ++checked;
    }
    EXPECT_GT(checked, 3u) << body;
  }
}
