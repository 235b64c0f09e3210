// What the code before a guarded node writes, answered from counts kept per unit: every
// statement of a few small functions, asked about every variable read at a marked node,
// against a plain walk of the code; a second unit at the same addresses answers afresh.
#include "checks/conversions/GuardWrites.h"

#include "clang/AST/ASTContext.h"
#include "clang/AST/Decl.h"
#include "clang/AST/Expr.h"
#include "clang/AST/ParentMapContext.h"
#include "clang/AST/StmtCXX.h"
#include "clang/Frontend/ASTUnit.h"
#include "clang/Tooling/Tooling.h"

#include <gtest/gtest.h>

using namespace tarvex;

namespace {

/// The call `mark(...)` whose argument is the node, its argument and the statements that
/// hold it (nearest first), in the function `f`.
struct Marked {
  const clang::FunctionDecl *function = nullptr;
  const clang::Expr *node = nullptr;
  llvm::SmallVector<const clang::Stmt *, 16> path;
};

void findMark(const clang::Stmt *s, llvm::SmallVectorImpl<const clang::Stmt *> &stack, Marked &out) {
  if (!s || out.node)
    return;
  stack.push_back(s);
  if (const auto *call = llvm::dyn_cast<clang::CallExpr>(s))
    if (const auto *callee = call->getDirectCallee(); callee && callee->getName() == "mark") {
      out.node = call->getArg(0);
      out.path.push_back(out.node);
      out.path.append(stack.rbegin(), stack.rend());
    }
  for (const clang::Stmt *child : s->children())
    findMark(child, stack, out);
  stack.pop_back();
}

Marked marked(clang::ASTUnit &unit) {
  Marked m;
  for (const clang::Decl *d : unit.getASTContext().getTranslationUnitDecl()->decls())
    if (const auto *f = llvm::dyn_cast<clang::FunctionDecl>(d); f && f->getName() == "f") {
      m.function = f;
      llvm::SmallVector<const clang::Stmt *, 16> stack;
      findMark(f->getBody(), stack, m);
    }
  return m;
}

/// The plain answer: a walk of `s` that counts a write of one of `decls` (or a call, where
/// `calls`) when it runs before the node, on this pass or, in a loop around the node, on the
/// one before.
struct Plain {
  const clang::SourceManager &sources;
  const clang::Stmt *node;
  llvm::ArrayRef<const clang::Decl *> decls;
  bool calls;

  bool contains(const clang::Stmt *s) const {
    if (s == node)
      return true;
    for (const clang::Stmt *child : s->children())
      if (child && contains(child))
        return true;
    return false;
  }
  bool endsBefore(const clang::Stmt *s) const {
    return sources.isBeforeInTranslationUnit(sources.getExpansionLoc(s->getEndLoc()),
                                             sources.getExpansionLoc(node->getBeginLoc()));
  }
  bool isWritten(const clang::Expr *target) const {
    target = target->IgnoreParenImpCasts();
    const clang::Decl *d = nullptr;
    if (const auto *ref = llvm::dyn_cast<clang::DeclRefExpr>(target))
      d = ref->getDecl();
    else if (const auto *member = llvm::dyn_cast<clang::MemberExpr>(target))
      d = member->getMemberDecl();
    return d && llvm::is_contained(decls, d);
  }
  bool changedIn(const clang::Stmt *s, bool repeated) const {
    if (!s || s == node)
      return false;
    if (!repeated && llvm::isa<clang::WhileStmt, clang::DoStmt, clang::ForStmt>(s) && !endsBefore(s) && contains(s))
      repeated = true;
    bool changes = calls && llvm::isa<clang::CallExpr>(s);
    if (const auto *assignment = llvm::dyn_cast<clang::BinaryOperator>(s))
      changes = assignment->isAssignmentOp() && isWritten(assignment->getLHS());
    else if (const auto *unary = llvm::dyn_cast<clang::UnaryOperator>(s))
      changes = (unary->isIncrementDecrementOp() || unary->getOpcode() == clang::UO_AddrOf) &&
                isWritten(unary->getSubExpr());
    if (changes && (repeated || endsBefore(s)))
      return true;
    for (const clang::Stmt *child : s->children())
      if (changedIn(child, repeated))
        return true;
    return false;
  }
};

void collectDecls(const clang::Stmt *s, llvm::SmallVectorImpl<const clang::Decl *> &out, bool &calls) {
  if (const auto *ref = llvm::dyn_cast<clang::DeclRefExpr>(s)) {
    out.push_back(ref->getDecl());
    if (const auto *v = llvm::dyn_cast<clang::VarDecl>(ref->getDecl()))
      calls |= v->hasGlobalStorage();
  } else if (const auto *member = llvm::dyn_cast<clang::MemberExpr>(s)) {
    out.push_back(member->getMemberDecl());
    calls = true;
  }
  for (const clang::Stmt *child : s->children())
    if (child)
      collectDecls(child, out, calls);
}

/// Every statement of the function asked both ways, and every run of statements of every
/// block, against the plain walk.
void expectSameAnswers(clang::ASTUnit &unit, const char *code) {
  Marked m = marked(unit);
  ASSERT_TRUE(m.node) << code;
  llvm::SmallVector<const clang::Decl *, 4> decls;
  bool calls = false;
  collectDecls(m.node, decls, calls);
  OperandWrites counted(unit.getASTContext(), m.node, m.path, m.node);
  Plain plain{unit.getSourceManager(), m.node, decls, calls};
  llvm::SmallVector<const clang::Stmt *, 64> all;
  struct Gather {
    static void in(const clang::Stmt *s, llvm::SmallVectorImpl<const clang::Stmt *> &out) {
      if (!s)
        return;
      out.push_back(s);
      for (const clang::Stmt *child : s->children())
        in(child, out);
    }
  };
  Gather::in(m.function->getBody(), all);
  for (const clang::Stmt *s : all) {
    // What the guard searches ask: statements on the node's path, or wholly before or after it.
    for (bool repeated : {false, true})
      EXPECT_EQ(counted.changedIn(s, repeated), plain.changedIn(s, repeated))
          << code << "\nstatement " << s->getStmtClassName() << " repeated " << repeated;
    if (const auto *block = llvm::dyn_cast<clang::CompoundStmt>(s))
      for (size_t first = 0; first < block->size(); ++first)
        for (size_t last = first; last < block->size(); ++last) {
          bool expected = false;
          for (size_t k = first; k <= last; ++k)
            expected |= plain.changedIn(block->body_begin()[k], false);
          EXPECT_EQ(counted.changedInStatements(block, first, last), expected)
              << code << "\nstatements " << first << " to " << last;
        }
  }
}

TEST(GuardWrites, AnswersAsAWalkOfTheCode) {
  const char *cases[] = {
      "void mark(int); int g; void h(void);"
      "void f(int n, int m) { if (n > 0) { m = 1; mark(n - 1); n++; } }",
      "void mark(int); void f(int n) { n = 2; if (n > 0) { mark(n); } n = 3; }",
      "void mark(int); void f(int *a, int n) { int i; for (i = 0; i < n; i++) { a[i] = 0; mark(i - 1); i += 0; } }",
      "void mark(int); void f(int n) { while (n > 0) { mark(n - 1); n--; } }",
      "void mark(int); void h(void); int g; void f(int n) { h(); if (g > 0) { h(); mark(g - 1); h(); } g = 1; }",
      "void mark(int); struct S { int v; }; void f(struct S *s) { s->v = 1; if (s->v > 0) mark(s->v - 1); }",
      "void mark(int); void take(int *); void f(int n) { take(&n); if (n > 0) { int k = n; mark(k - n); } }",
      "void mark(int); void f(int n, int c) { switch (c) { case 1: n = 2; case 2: mark(n - 1); break; } }",
      "void mark(int); void f(int n) { do { if (n) mark(n - 1); } while (--n > 0); }",
      "void mark(int); void f(int n) { while (n > 0) { mark(n-- - 1); } }",
  };
  for (const char *code : cases) {
    std::unique_ptr<clang::ASTUnit> unit = clang::tooling::buildASTFromCodeWithArgs(code, {"-xc", "-w"});
    ASSERT_TRUE(unit);
    expectSameAnswers(*unit, code);
  }
}

TEST(GuardWrites, LongBlockLaidOutOnceAnswersAsAShortOne) {
  // The same places in a block short enough to be read each time and one laid out.
  for (int statements : {4, 80}) {
    std::string code = "void mark(int); void f(int n, int m) { if (n > 0) {";
    for (int k = 0; k < statements; ++k)
      code += k == statements / 2 ? " mark(n - 1);" : k % 3 == 0 ? " m = k_;" : k % 7 == 0 ? " lab" + std::to_string(k) + ": m++;" : " m--;";
    code += " } }";
    // Labels and a variable that names nothing: give them meaning.
    std::string unitCode = "int k_; " + code;
    std::unique_ptr<clang::ASTUnit> unit = clang::tooling::buildASTFromCodeWithArgs(unitCode, {"-xc", "-w"});
    ASSERT_TRUE(unit);
    Marked m = marked(*unit);
    ASSERT_TRUE(m.node);
    const auto *block = llvm::dyn_cast<clang::CompoundStmt>(m.path[2]);
    ASSERT_TRUE(block);
    std::optional<BlockPlace> place = placeInBlock(unit->getASTContext(), block, m.path[1]);
    ASSERT_TRUE(place);
    EXPECT_EQ(place->at, size_t(statements / 2));
    size_t afterLabel = 0;
    bool labelled = false;
    for (size_t k = 0; k < place->at; ++k)
      if (llvm::isa<clang::LabelStmt>(block->body_begin()[k]))
        afterLabel = k + 1, labelled = true;
    EXPECT_EQ(place->first, afterLabel);
    EXPECT_EQ(place->jumpTarget, labelled);
    EXPECT_EQ(place->laidOut, statements >= 32);
    expectSameAnswers(*unit, unitCode.c_str());
  }
}

TEST(GuardWrites, AnotherUnitIsCountedAfresh) {
  // Two units one after the other, the first destroyed first: nodes of the second may lie at
  // the first's addresses, and the counts kept for the first must not answer for them.
  const char *first = "void mark(int); void f(int n) { if (n > 0) { mark(n - 1); } }";
  const char *second = "void mark(int); void f(int n) { if (n > 0) { n = 0; mark(n - 1); } }";
  for (int round = 0; round < 2; ++round)
    for (const char *code : {first, second}) {
      std::unique_ptr<clang::ASTUnit> unit = clang::tooling::buildASTFromCodeWithArgs(code, {"-xc", "-w"});
      ASSERT_TRUE(unit);
      Marked m = marked(*unit);
      ASSERT_TRUE(m.node);
      OperandWrites counted(unit->getASTContext(), m.node, m.path, m.node);
      // The if statement's then-block, asked as the guard searches ask it.
      const clang::Stmt *thenBlock = m.path[2];
      EXPECT_EQ(counted.changedIn(thenBlock, false), code == second) << code;
    }
}

int asked = 0;
bool isWhileLoop(const clang::Stmt *s) {
  ++asked;
  return llvm::isa<clang::WhileStmt>(s);
}

TEST(GuardWrites, AnswerWorkedOutOncePerUnit) {
  const char *code = "void mark(int); void f(int n) { while (n > 0) { mark(n - 1); n--; } }";
  for (int round = 0; round < 2; ++round) {
    std::unique_ptr<clang::ASTUnit> unit = clang::tooling::buildASTFromCodeWithArgs(code, {"-xc", "-w"});
    ASSERT_TRUE(unit);
    Marked m = marked(*unit);
    ASSERT_TRUE(m.node);
    const clang::Stmt *loop = m.path[3], *body = m.path[2];
    asked = 0;
    for (int k = 0; k < 3; ++k) {
      EXPECT_TRUE(answeredOnce(unit->getASTContext(), loop, isWhileLoop));
      EXPECT_FALSE(answeredOnce(unit->getASTContext(), body, isWhileLoop));
    }
    // Each statement once in each unit, the second unit's afresh.
    EXPECT_EQ(asked, 2) << "round " << round;
  }
}

} // namespace
