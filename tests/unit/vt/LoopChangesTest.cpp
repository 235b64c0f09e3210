// What a loop may change, gathered from its syntax tree: the loops nested in it, and those of
// a body whose static writes are gathered, are filled in from the same scan with exactly what
// gathering each of them alone finds.
#include "vt/walk/LoopChanges.h"
#include "vt/walk/StaticWrites.h"

#include <clang/AST/ASTContext.h>
#include <clang/AST/Decl.h>
#include <clang/AST/Expr.h>
#include <clang/AST/ExprCXX.h>
#include <clang/AST/StmtCXX.h>
#include <clang/Frontend/ASTUnit.h>
#include <clang/Tooling/Tooling.h>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace tarvex::vt::walk;

namespace {

// The plain scan: every node pushed but the names and integer literals, each taken
// from the stack with its children pushed in the order `children()` gives.
LoopChanges plainScan(const clang::Stmt *loop) {
  LoopChanges changes;
  std::vector<const clang::Stmt *> stack;
  auto push = [&stack](const clang::Stmt *child) {
    if (child && !llvm::isa<clang::DeclRefExpr, clang::IntegerLiteral>(child))
      stack.push_back(child);
  };
  push(loop);
  while (!stack.empty()) {
    const clang::Stmt *s = stack.back();
    stack.pop_back();
    if (const auto *b = llvm::dyn_cast<clang::BinaryOperator>(s); b && b->isAssignmentOp())
      changes.targets.push_back(b->getLHS());
    if (const auto *u = llvm::dyn_cast<clang::UnaryOperator>(s);
        u && (u->isIncrementDecrementOp() || u->getOpcode() == clang::UO_AddrOf))
      changes.targets.push_back(u->getSubExpr());
    if (llvm::isa<clang::CallExpr, clang::CXXConstructExpr, clang::LabelStmt, clang::GCCAsmStmt>(s)) {
      changes.calls = true;
      for (const clang::Stmt *child : s->children())
        if (const auto *arg = llvm::dyn_cast_or_null<clang::Expr>(child))
          changes.bound.push_back(arg);
    } else if (const auto *ds = llvm::dyn_cast<clang::DeclStmt>(s)) {
      for (const clang::Decl *d : ds->decls())
        if (const auto *v = llvm::dyn_cast<clang::VarDecl>(d); v && v->getType()->isReferenceType() && v->getInit())
          changes.bound.push_back(v->getInit());
    } else if (const auto *lambda = llvm::dyn_cast<clang::LambdaExpr>(s)) {
      for (const clang::LambdaCapture &capture : lambda->captures())
        if (capture.capturesVariable() && capture.getCaptureKind() == clang::LCK_ByRef)
          changes.captured.push_back(llvm::cast<clang::VarDecl>(capture.getCapturedVar()));
    }
    for (const clang::Stmt *child : s->children())
      push(child);
  }
  return changes;
}

void expectSame(const LoopChanges &got, const LoopChanges &want, const std::string &what) {
  SCOPED_TRACE(what);
  EXPECT_EQ(std::vector<const clang::Expr *>(got.targets.begin(), got.targets.end()),
            std::vector<const clang::Expr *>(want.targets.begin(), want.targets.end()));
  EXPECT_EQ(std::vector<const clang::Expr *>(got.bound.begin(), got.bound.end()),
            std::vector<const clang::Expr *>(want.bound.begin(), want.bound.end()));
  EXPECT_EQ(got.captured, want.captured);
  EXPECT_EQ(got.calls, want.calls);
}

// The loops of a body, outermost first, each with its line.
void loopsOf(const clang::Stmt *s, std::vector<const clang::Stmt *> &out) {
  if (!s)
    return;
  if (llvm::isa<clang::WhileStmt, clang::DoStmt, clang::ForStmt, clang::CXXForRangeStmt>(s))
    out.push_back(s);
  for (const clang::Stmt *child : s->children())
    loopsOf(child, out);
}

const clang::FunctionDecl *function(clang::ASTContext &ctx, llvm::StringRef name) {
  for (const clang::Decl *d : ctx.getTranslationUnitDecl()->decls())
    if (const auto *f = llvm::dyn_cast<clang::FunctionDecl>(d); f && f->getName() == name && f->hasBody())
      return f;
  return nullptr;
}

const char *const kCode = R"code(
struct S { int m; int a[4]; S *next; };
int g(int &r, int v);
void h(int *p);
void f(int n, S *s, int *p) {
  int i = 0, j, k = 0, t = 0, u = 0;
  for (i = 0; i < n; ++i) {
    k += (int)s->a[i & 3];
    while (j = g(k, 'c'), j < 10) {
      do { t = -(u = !j); h(&u); (s = s->next)->m = u++; } while ((t)--);
      if (j) break; else continue;
    }
    int &alias = s->m;
    alias = 2;
    for (int x : s->a) {
      auto add = [&t, u]() { t += u; };
      add();
      for (;;) { s = s->next; if (!s) goto out; }
    }
    (void)"text"; (void)1.5;
    p[(i)] = *p + 1;
  }
out:
  while (k) { lbl: k--; }
  return;
}
)code";

// The body of f and its loops, outermost first.
struct Body {
  std::unique_ptr<clang::ASTUnit> ast;
  const clang::Stmt *body = nullptr;
  std::vector<const clang::Stmt *> loops;
};

Body parsed() {
  Body b;
  b.ast = clang::tooling::buildASTFromCodeWithArgs(kCode, {"-std=c++17"}, "input.cpp");
  if (const clang::FunctionDecl *f = b.ast ? function(b.ast->getASTContext(), "f") : nullptr) {
    b.body = f->getBody();
    loopsOf(b.body, b.loops);
  }
  return b;
}

TEST(LoopChanges, EachLoopAloneAsThePlainScanFindsIt) {
  const Body b = parsed();
  const std::vector<const clang::Stmt *> &loops = b.loops;
  ASSERT_EQ(loops.size(), 6u);
  for (size_t i = 0; i < loops.size(); ++i) {
    LoopChanges alone;
    gatherLoopChanges(loops[i], alone, [](const clang::Stmt *) -> LoopChanges * { return nullptr; });
    expectSame(alone, plainScan(loops[i]), "loop " + std::to_string(i));
  }
  // The outer loop's lists hold what the walk forgets: assignments, steps, addresses
  // taken, call arguments, reference bindings and captures by reference.
  LoopChanges outer;
  gatherLoopChanges(loops[0], outer, [](const clang::Stmt *) -> LoopChanges * { return nullptr; });
  EXPECT_TRUE(outer.calls);
  EXPECT_EQ(outer.captured.size(), 1u);
  EXPECT_GE(outer.targets.size(), 10u);
  EXPECT_FALSE(outer.bound.empty());
}

TEST(LoopChanges, NestedLoopsFilledFromTheOuterScan) {
  const Body b = parsed();
  const std::vector<const clang::Stmt *> &loops = b.loops;
  ASSERT_EQ(loops.size(), 6u);
  // Every loop nested in the first is offered once and filled as it is alone; the last
  // loop, after the first, is not offered.
  std::map<const clang::Stmt *, LoopChanges> filled;
  LoopChanges outer;
  gatherLoopChanges(loops[0], outer, [&](const clang::Stmt *inner) -> LoopChanges * {
    EXPECT_FALSE(filled.count(inner));
    return &filled[inner];
  });
  expectSame(outer, plainScan(loops[0]), "outer");
  EXPECT_EQ(filled.size(), 4u);
  EXPECT_FALSE(filled.count(loops[5]));
  for (const auto &[loop, changes] : filled)
    expectSame(changes, plainScan(loop), "nested");

  // A loop already known is not filled again, and the loops inside it still are.
  std::map<const clang::Stmt *, LoopChanges> second;
  LoopChanges again;
  gatherLoopChanges(loops[0], again, [&](const clang::Stmt *inner) -> LoopChanges * {
    return inner == loops[1] ? nullptr : &second[inner];
  });
  expectSame(again, outer, "again");
  EXPECT_FALSE(second.count(loops[1]));
  ASSERT_TRUE(second.count(loops[2]));
  expectSame(second[loops[2]], plainScan(loops[2]), "inside a known loop");
  EXPECT_EQ(second.size(), 3u);
}

TEST(LoopChanges, FilledFromTheGatheringOfStaticWrites) {
  const Body b = parsed();
  const clang::Stmt *body = b.body;
  const std::vector<const clang::Stmt *> &loops = b.loops;
  ASSERT_EQ(loops.size(), 6u);
  // Every loop of the body is offered once and filled as it is alone; the static writes and
  // the body's size are what the gathering finds without filling any.
  std::map<const clang::Stmt *, LoopChanges> filled;
  StaticWrites with = gatherStaticWrites(body, [&](const clang::Stmt *loop) -> LoopChanges * {
    EXPECT_FALSE(filled.count(loop));
    return &filled[loop];
  });
  EXPECT_EQ(filled.size(), 6u);
  for (const auto &[loop, changes] : filled)
    expectSame(changes, plainScan(loop), "in the body");
  StaticWrites without = gatherStaticWrites(body);
  EXPECT_EQ(with.size, without.size);
  ASSERT_EQ(with.writes.size(), without.writes.size());
  for (size_t i = 0; i < with.writes.size(); ++i)
    EXPECT_EQ(with.writes[i].var, without.writes[i].var);
}

TEST(LoopChanges, KeptPerTreeFilledByTheBodysGathering) {
  const Body b = parsed();
  const clang::Stmt *body = b.body;
  const std::vector<const clang::Stmt *> &loops = b.loops;
  ASSERT_EQ(loops.size(), 6u);
  // Asked first, a loop is gathered alone and kept, with the loops inside it.
  const LoopChanges &first = loopChangesOf(loops[1], 7);
  expectSame(first, plainScan(loops[1]), "asked first");
  EXPECT_EQ(&loopChangesOf(loops[1], 7), &first);
  EXPECT_EQ(unfilledLoopChanges(loops[2], 7), nullptr);
  // The body's gathering fills in the others and leaves those kept as they are.
  staticWritesOf(body, 7);
  EXPECT_EQ(&loopChangesOf(loops[1], 7), &first);
  for (const clang::Stmt *loop : loops) {
    EXPECT_EQ(unfilledLoopChanges(loop, 7), nullptr);
    expectSame(loopChangesOf(loop, 7), plainScan(loop), "kept");
  }
  // Another tree's walks start afresh: nothing is kept for them yet.
  LoopChanges *fresh = unfilledLoopChanges(loops[0], 8);
  ASSERT_NE(fresh, nullptr);
  EXPECT_TRUE(fresh->targets.empty());
}

} // namespace
