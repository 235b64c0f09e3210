// The variables of static storage a body writes, gathered from its syntax tree and kept
// once per body for the unit's walks.
#include "vt/walk/StaticWrites.h"

#include <clang/AST/ASTContext.h>
#include <clang/AST/Decl.h>
#include <clang/Frontend/ASTUnit.h>
#include <clang/Tooling/Tooling.h>

#include <gtest/gtest.h>

#include <string>

using namespace tarvex::vt::walk;

namespace {

const clang::FunctionDecl *function(clang::ASTContext &ctx, llvm::StringRef name) {
  for (const clang::Decl *d : ctx.getTranslationUnitDecl()->decls())
    if (const auto *f = llvm::dyn_cast<clang::FunctionDecl>(d);
        f && f->getName() == name && f->hasBody())
      return f;
  return nullptr;
}

uint64_t nodes(const clang::Stmt *s) {
  if (!s)
    return 0;
  uint64_t n = 1;
  for (const clang::Stmt *child : s->children())
    n += nodes(child);
  return n;
}

std::string listed(const StaticWrites &w) {
  std::string out;
  for (const StaticWrites::Write &write : w.writes)
    out += write.var->getName().str() + (write.referred ? "*" : "") + " ";
  return out;
}

const char *const kCode = R"(
int g, h;
const int k = 1;
volatile int vol;
_Thread_local int tl;
struct S { int m; } s;
int arr[3];
int *gp;
void f(int n) {
  static int kept;
  static int seen;
  int *p = &seen;
  int local;
  g = 1; h += 2; g++; kept = 3; seen = 4; --gp; local = n; (g) = 6;
  arr[0] = 1; s.m = 2; vol = 1; tl = 2; *p = k;
}
void none(void) { int x = g; (void)x; }
int a, b, c, d, e, q, r;
struct T { int m; } t, *tp;
void nested(void) {
  (void)(a = 1);
  b = (int)(c = 2) + -(d = 3);
  t.m = !(e = 4);
  (tp = &t)->m = (q++, 1);
  r = (a = 5);
}
int (*fp)(int, int);
void branches(int n) {
  if ((a = n) != 0) b = 1; else { c = 2; }
  (fp = 0, fp)(d = 1, e = n);
  if (q++) r = 3;
}
)";

TEST(StaticWrites, GathersEachWrittenStaticOnceInTheOrderMet) {
  auto ast = clang::tooling::buildASTFromCode(kCode, "input.c");
  ASSERT_TRUE(ast);
  const clang::FunctionDecl *f = function(ast->getASTContext(), "f");
  ASSERT_TRUE(f);
  StaticWrites w = gatherStaticWrites(f->getBody());
  // Written by name: assignments, compound assignments and steps, through parentheses.
  // Not const, volatile, thread-local, an element, a member or a local; a static local
  // whose address is taken is marked as referred.
  EXPECT_EQ(listed(w), "g gp seen* kept h ");
  EXPECT_EQ(w.size, nodes(f->getBody()));

  const clang::FunctionDecl *none = function(ast->getASTContext(), "none");
  ASSERT_TRUE(none);
  StaticWrites reads = gatherStaticWrites(none->getBody());
  EXPECT_TRUE(reads.writes.empty());
  EXPECT_EQ(reads.size, nodes(none->getBody()));

  // Writes inside casts, parentheses, unary operators and member accesses, in the order
  // the gathering meets them: the last statement first, an assignment before the writes in
  // its operands, a right operand before the left.
  const clang::FunctionDecl *nested = function(ast->getASTContext(), "nested");
  ASSERT_TRUE(nested);
  StaticWrites inner = gatherStaticWrites(nested->getBody());
  EXPECT_EQ(listed(inner), "r a q tp e b d c ");
  EXPECT_EQ(inner.size, nodes(nested->getBody()));

  // An if's condition, then and else, and a call's callee and arguments: met in the order
  // of their children, the last one first.
  const clang::FunctionDecl *branches = function(ast->getASTContext(), "branches");
  ASSERT_TRUE(branches);
  StaticWrites parts = gatherStaticWrites(branches->getBody());
  EXPECT_EQ(listed(parts), "r q e d fp c b a ");
  EXPECT_EQ(parts.size, nodes(branches->getBody()));
}

TEST(StaticWrites, KeptOncePerBodyForOneTree) {
  auto ast = clang::tooling::buildASTFromCode(kCode, "input.c");
  ASSERT_TRUE(ast);
  const clang::Stmt *body = function(ast->getASTContext(), "f")->getBody();
  const StaticWrites &first = staticWritesOf(body, 1);
  EXPECT_EQ(listed(first), "g gp seen* kept h ");
  // The unit's later walks of the body find the same gathering.
  EXPECT_EQ(&staticWritesOf(body, 1), &first);
  // Another tree gathers its own bodies afresh.
  auto other = clang::tooling::buildASTFromCode("int q; void f(void) { q = 1; }", "other.c");
  ASSERT_TRUE(other);
  const clang::Stmt *otherBody = function(other->getASTContext(), "f")->getBody();
  EXPECT_EQ(listed(staticWritesOf(otherBody, 2)), "q ");
  EXPECT_EQ(listed(staticWritesOf(body, 2)), "g gp seen* kept h ");
}

} // namespace
