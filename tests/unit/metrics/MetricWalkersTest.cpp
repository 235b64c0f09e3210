/*
 * Runs the metric walkers over small pieces of C and C++ and compares the numbers they produce
 * with expected ones. Unit parses a snippet with clang and picks out the function f, which then
 * goes to computeNumberOfPaths, computeCyclomaticComplexity or runFunctionMetricsVisitor. The
 * first two return one number; the third fills a FunctionMetricRecord, which counters turns into a
 * line of text. The BitSet tests at the end stand apart and need no syntax tree.
 */
#include "metrics/BitSet.h"
#include "metrics/FunctionMetrics.h"
#include "metrics/MetricData.h"
#include "metrics/MetricWalkers.h"

#include "clang/AST/ASTContext.h"
#include "clang/AST/Decl.h"
#include "clang/Tooling/Tooling.h"
#include "clang/AST/DeclTemplate.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

using namespace tarvex;

namespace {

/// The unit of `code` and its last definition of a function named "f".
struct Unit {
  // Owns the syntax tree that f points into, so f must not be used after the Unit is gone.
  std::unique_ptr<clang::ASTUnit> ast;
  const clang::FunctionDecl *f = nullptr;

  // The file name has to agree with the arguments, since clang takes the language from its
  // extension. Warnings are off because many snippets are odd on purpose.
  Unit(const std::string &code, bool cxx) {
    std::vector<std::string> args = cxx ? std::vector<std::string>{"-std=c++20", "-w"}
                                        : std::vector<std::string>{"-std=gnu11", "-w", "-fblocks"};
    ast = clang::tooling::buildASTFromCodeWithArgs(code, args, cxx ? "t.cpp" : "t.c");
    // Looks at the direct children of the translation unit only. Methods, templates and deleted
    // functions leave f null, and the tests that use them search again by themselves.
    for (const clang::Decl *d : ast->getASTContext().getTranslationUnitDecl()->decls())
      if (const auto *fn = llvm::dyn_cast<clang::FunctionDecl>(d))
        if (fn->getName() == "f" && fn->doesThisDeclarationHaveABody())
          f = fn;
  }
};

struct PathCase {
  const char *body;
  double paths;
};

// Statements in sequence multiply and branches add: two plain ifs give 2 * 2 = 4, an if with else
// if and else gives 3. A && or || in a condition adds one, so while (a || b) {} has body 1, skip 1
// and operator 1, which makes 3. A switch with three separate cases has 4 paths with or without a
// default. The conditional operator counts in an assignment, but not in a return or an
// initialiser.
TEST(NumberOfPaths, Rules) {
  const PathCase cases[] = {
      {"{}", 1},
      {"{ if (a) x(); else if (b) y(); else z(); }", 3},
      {"{ if (a) x(); else if (b) y(); }", 3},
      {"{ if (a) x(); }", 2},
      {"{ if (a && b) x(); else y(); }", 3},
      {"{ if (a) x(); if (b) y(); }", 4},
      {"{ while (a || b) {} }", 3},
      {"{ for (;;) {} }", 2},
      {"{ do { if (a) x(); } while (b); }", 3},
      {"{ a = b ? 1 : 2; }", 2},
      {"{ return b ? 1 : 2; }", 1},
      {"{ int v = b ? 1 : 2; }", 1},
      {"{ switch (a) { case 1: x(); break; case 2: y(); break; case 3: z(); break; } }", 4},
      {"{ switch (a) { case 1: x(); break; case 2: y(); break; case 3: z(); break; default: x(); } }", 4},
      {"{ switch (a) { case 1: x(); break; case 2: y(); break; } }", 3},
      {"{ switch (a) { case 1: x(); case 2: y(); break; } }", 3},
      {"{ switch (a) {} }", 1},
      {"{ switch (a && b) x(); }", 2},
      {"{ a = ({ if (a) x(); if (b) y(); 0; }); }", 4},
      {"{ L: if (a) x(); }", 2},
  };
  for (const PathCase &c : cases) {
    // The body is appended to fixed declarations, so a case may use only x, y, z, a and b.
    Unit unit("void x(void); void y(void); void z(void); int a, b; int f(void) " + std::string(c.body), false);
    ASSERT_TRUE(unit.f) << c.body;
    EXPECT_EQ(computeNumberOfPaths(unit.f), c.paths) << c.body;
  }
}

// The body of a lambda adds no paths to the function around it, but its init-capture is evaluated
// there: the && in c = a && b raises the count from 1 to 2.
TEST(NumberOfPaths, TryAndLambdas) {
  const PathCase cases[] = {
      {"{ try { x(); if (a) x(); } catch (int) { x(); } catch (...) { if (b) y(); } }", 8},
      {"{ g([&] { if (a) x(); }); }", 1},
      {"{ g([c = a && b] { if (c) x(); }); }", 2},
  };
  for (const PathCase &c : cases) {
    Unit unit("void x(); void y(); int a, b; template <class T> void g(T) {} void f() " + std::string(c.body), true);
    ASSERT_TRUE(unit.f) << c.body;
    EXPECT_EQ(computeNumberOfPaths(unit.f), c.paths) << c.body;
  }
}

struct ComplexityCase {
  const char *code;
  uint32_t complexity;
};

// Starts at 1 and adds one per decision. In the first switch case 1, case 2 and the range 3 ... 5
// add one each and default adds none, giving 4. A do loop with a constant false condition adds
// nothing, though while (0) does, and a condition that depends on a template parameter counts.
// Catch handlers, goto, the two-operand ?: and an overloaded && are not decisions. Unlike the path
// count, this one includes lambda bodies, and also local classes, default arguments, constructor
// initialisers, static_assert and sizeof operands.
TEST(CyclomaticComplexity, DecisionPoints) {
  const ComplexityCase cases[] = {
      {"void f() {}", 1},
      {"void f() = delete;", 1},
      {"int a, b; void x(); void f() { if (a && b) x(); else if (b) x(); else x(); }", 4},
      {"int a; void f() { if constexpr (true) {} }", 2},
      {"int a; void x(); void f() { switch (a) { case 1: case 2: x(); case 3 ... 5: break; default: break; } }", 4},
      {"int a; void f() { switch (a) { default: break; } }", 1},
      {"int a, b; void f() { switch (a) { case 1: switch (b) { case 1: case 2: break; } break; default: break; } }", 4},
      {"void f() { do {} while (0); do {} while (false); }", 1},
      {"int a; void f() { do {} while (1); }", 2},
      {"int a; void f() { do {} while (a); }", 2},
      {"void f() { while (0) {} }", 2},
      {"void f() { for (;;) {} }", 2},
      {"template <int N> void f() { do {} while (N); }", 2},
      {"int v[2]; void x(int); void f() { for (int i : v) x(i); }", 2},
      {"bool f(bool a, bool b) { return a && b; }", 2},
      {"int f(int a) { return a ? 1 : 2; }", 2},
      {"int f(int a) { return a ?: 2; }", 1},
      {"void x(); void f() { try { x(); } catch (int) {} catch (...) {} }", 1},
      {"void f() { goto L; L:; }", 1},
      {"struct S {}; bool operator&&(S, S); S s; void f() { s && s; }", 1},
      {"int a; void f() { auto l = [] { return a ? 1 : 2; }; }", 2},
      {"int a; void f() { auto l = [](int k = a ? 1 : 2) { return k; }; }", 2},
      {"int a; void f() { struct L { int g() { if (a) return 1; return 0; } }; }", 2},
      {"int a, b; void f(bool k = a && b) {}", 2},
      {"int a; struct C { int m; C(); }; C::C() : m(a ? 1 : 2) {}", 2},
      {"constexpr bool a = true, b = false; void f() { static_assert(a || b); }", 2},
      {"int a; void f() { (void)sizeof(a ? 1 : 2); }", 2},
      {"int a; void f() { auto l = [] { while (a) {} }; }", 2},
  };
  for (const ComplexityCase &c : cases) {
    Unit unit(c.code, true);
    const clang::FunctionDecl *f = unit.f;
    // Reached for a deleted function, a template and a constructor, none of which Unit accepts as
    // f. The branches test the kind of declaration, and the last match wins.
    if (!f)
      for (const clang::Decl *d : unit.ast->getASTContext().getTranslationUnitDecl()->decls()) {
        if (const auto *t = llvm::dyn_cast<clang::FunctionTemplateDecl>(d))
          f = t->getTemplatedDecl();
        else if (const auto *fn = llvm::dyn_cast<clang::FunctionDecl>(d); fn && fn->getName() == "f")
          f = fn;
        else if (const auto *ctor = llvm::dyn_cast<clang::CXXConstructorDecl>(d); ctor && ctor->hasBody())
          f = ctor;
      }
    ASSERT_TRUE(f) << c.code;
    EXPECT_EQ(computeCyclomaticComplexity(f), c.complexity) << c.code;
  }
}

// A call that may be dispatched at run time counts as a decision, including one through an object
// and one to a virtual destructor. A qualified call such as p->B::v() is bound statically and adds
// nothing.
TEST(CyclomaticComplexity, VirtualCalls) {
  // D marks the method final and E marks the class. Only the method's own final takes the call out
  // of the count, so the call through D gives 1 and the one through E gives 2.
  const char *prelude = "struct B { virtual void v(); void n(); virtual ~B(); };"
                        "struct D : B { void v() final; };"
                        "struct E final : B { void v() override; };";
  const ComplexityCase cases[] = {
      {"void f(B *p) { p->v(); }", 2},   {"void f(B b) { b.v(); }", 2},
      {"void f(B *p) { p->B::v(); }", 1}, {"void f(B *p) { p->n(); }", 1},
      {"void f(D *p) { p->v(); }", 1},   {"void f(E *p) { p->v(); }", 2},
      {"void f(B *p) { p->~B(); }", 2},
  };
  for (const ComplexityCase &c : cases) {
    Unit unit(std::string(prelude) + c.code, true);
    ASSERT_TRUE(unit.f) << c.code;
    EXPECT_EQ(computeCyclomaticComplexity(unit.f), c.complexity) << c.code;
  }
}

/// Walk counters of one function, as "name=value" for the fields a case names.
std::string counters(const FunctionMetricRecord &r) {
  std::string out;
  // A zero is left out, so an expected text also states that every counter it does not name is
  // zero.
  auto add = [&](const char *name, double value) {
    if (value == 0)
      return;
    char text[64];
    // Whole values are printed without decimals and others with two, so an average of 5 / 3 reads
    // 1.67. The cast requires a value that is not negative and fits 64 bits.
    std::snprintf(text, sizeof text, value == double(uint64_t(value)) ? "%.0f" : "%.2f", value);
    out += std::string(out.empty() ? "" : " ") + name + "=" + text;
  };
  // The order of these calls is the order of names in the expected texts, and moving one breaks
  // the cases that contain it.
  add("stmts", r.num_stmts);
  add("expr", r.num_expr_stmts);
  add("avg", r.avg_scope_nesting_depth);
  add("scope", r.max_scope_nesting_depth);
  add("loopdepth", r.max_loop_nesting_depth);
  add("loops", r.num_loops);
  add("nonterm", r.num_non_term_cond_loops);
  add("monocarpic", r.num_monocarpic_do_stmts);
  add("control", r.num_control_stmts);
  add("selection", r.num_selection_stmts);
  add("if", r.num_if_stmts);
  add("else", r.num_else);
  add("chain", r.max_if_else_chain_paths);
  add("switch", r.num_switch_stmts);
  add("cases", r.num_switch_cases);
  add("maxcases", r.max_cases_in_switch);
  add("nodefault", r.num_switch_stmts_without_default);
  add("jumps", r.num_jump_stmts);
  add("returns", r.num_return_stmts);
  add("fwdgoto", r.num_forward_goto_stmts);
  add("backgoto", r.num_backward_goto_stmts);
  add("labels", r.num_labels);
  add("locals", r.num_non_static_local_vars);
  add("statics", r.num_static_local_vars);
  add("globals", r.num_global_vars_referenced);
  add("calls", r.num_calls);
  add("try", r.num_try_stmts);
  add("catch", r.num_catch_handlers);
  add("maxcatch", r.max_catch_handlers_in_try);
  add("throw", r.num_throw_exprs);
  add("read", r.num_instance_data_members_read);
  add("written", r.num_instance_data_members_written);
  add("mutread", r.num_mutable_instance_data_members_read);
  add("referenced", r.num_instance_data_members_referenced);
  add("nonthis", r.num_non_static_calls_non_this);
  return out;
}

struct WalkCase {
  const char *code;
  const char *counts;
};

// The average depth is taken over the counted statements: in { a(); { a(); a(); } } they lie at 1,
// 1, 2 and 2, so 6 / 4 = 1.50. A statement that is the direct body of an if or a loop is not
// counted by itself, which is why an else-if chain is one statement with three ifs and four chain
// paths. Braces after else end the chain. Cases include default here, unlike in the complexity,
// and a global or member used twice counts once. The body of a lambda is not entered.
TEST(FunctionMetricsWalk, Counters) {
  const WalkCase cases[] = {
      {"void f() {}", "scope=1"},
      {"void a(); void f() { a(); { a(); a(); } }", "stmts=4 expr=3 avg=1.50 scope=2 calls=3"},
      {"void x(); void f() { {{{ x(); }}} }", "stmts=4 expr=1 avg=2.50 scope=4 calls=1"},
      {"int x; void y(); void f() { while (x) for (;;) { y(); } }",
       "stmts=2 expr=1 avg=1.50 scope=2 loopdepth=2 loops=2 nonterm=1 control=2 globals=1 calls=1"},
      {"int a, b, c; void x(); void f() { if (a) x(); else if (b) x(); else if (c) x(); else x(); }",
       "stmts=1 avg=1 scope=1 control=3 selection=3 if=3 else=3 chain=4 globals=3 calls=4"},
      {"int a, b; void x(); void f() { if (a) x(); else { if (b) x(); } }",
       "stmts=2 avg=1.50 scope=2 control=2 selection=2 if=2 else=1 chain=2 globals=2 calls=2"},
      {"void f() { int a, b; static int s; thread_local int t; extern int e; }", "stmts=4 avg=1 scope=1 locals=2 statics=2"},
      {"int v[2]; void f() { for (int i : v) {} }", "stmts=1 avg=1 scope=2 loopdepth=1 loops=1 control=1 locals=1 globals=1"},
      {"void f() { while (1) {} while (true) {} while ((int)1) {} while (2) {} while (!0) {} while (1 == 1) {} }",
       "stmts=6 avg=1 scope=2 loopdepth=1 loops=6 nonterm=3 control=6"},
      {"int x; void f() { do {} while (0); do {} while (1); do {} while (x); }",
       "stmts=3 avg=1 scope=2 loopdepth=1 loops=3 nonterm=1 monocarpic=1 control=3 globals=1"},
      {"int x; void f() { switch (x) { case 1: case 2: break; default: break; } switch (x) {} }",
       "stmts=4 avg=1.50 scope=2 control=2 selection=2 switch=2 cases=3 maxcases=3 nodefault=1 jumps=2 globals=1"},
      {"void f() { goto L; L: ; M: { goto M; } return; }", "stmts=5 avg=1.20 scope=2 jumps=3 returns=1 fwdgoto=1 backgoto=1 labels=2"},
      {"void x(); void f() { try { x(); } catch (int) {} catch (...) { throw; } }",
       "stmts=3 expr=2 avg=1.67 scope=2 locals=1 calls=1 try=1 catch=2 maxcatch=2 throw=1"},
      {"void f() { auto l = [] { while (1) {} }; }", "stmts=1 avg=1 scope=1 locals=1"},
      {"struct S { int a, b; mutable int m; void f(S &o) { a = b; a += o.a; ++m; } };",
       "stmts=3 expr=3 avg=1 scope=1 read=1 written=2 referenced=3"},
      {"struct S { int a; mutable int m; int f() { return true ? a : m; } };",
       "stmts=1 avg=1 scope=1 jumps=1 returns=1 read=2 mutread=1 referenced=2"},
      {"struct S { void m(); void f(S &o, void (S::*pm)()) { o.m(); m(); this->m(); (o.*pm)(); } };",
       "stmts=4 expr=4 avg=1 scope=1 calls=4 nonthis=2"},
      {"struct T { ~T(); }; struct V { V operator+(V); }; void g(); void f(T *p, V a) { g(); g(); p->~T(); a + a; }",
       "stmts=4 expr=4 avg=1 scope=1 calls=2"},
  };
  for (const WalkCase &c : cases) {
    Unit unit(c.code, true);
    const clang::FunctionDecl *f = unit.f;
    // Unit does not look into classes, so the cases whose f is a method find it here.
    if (!f)
      for (const clang::Decl *d : unit.ast->getASTContext().getTranslationUnitDecl()->decls())
        if (const auto *record = llvm::dyn_cast<clang::CXXRecordDecl>(d))
          for (const clang::CXXMethodDecl *m : record->methods())
            if (m->getName() == "f")
              f = m;
    ASSERT_TRUE(f) << c.code;
    // A new record for each case, so that no counter carries over from the one before.
    FunctionMetricRecord record;
    runFunctionMetricsVisitor(record, f);
    EXPECT_EQ(counters(record), c.counts) << c.code;
  }
}

TEST(BitSet, Operations) {
  BitSet probe;
  // Testing a bit past the end reads as false and does not grow the set.
  EXPECT_FALSE(probe.testBit(5));
  EXPECT_EQ(probe.size(), 0u);
  BitSet wide;
  // Writing false still grows the set to hold the index, so size is 1001 while no bit is set. Size
  // and emptiness are separate things in the checks below.
  wide.setBit(1000, false);
  EXPECT_EQ(wide.size(), 1001u);
  EXPECT_TRUE(wide.isEmpty());

  BitSet three, ten;
  three.setBit(0);
  three.setBit(2);
  ten.setBit(2);
  ten.setBit(9);
  // The operands {0, 2} and {2, 9} have sizes 3 and 10. The result takes the larger size, and the
  // positions that only the longer set has must read as clear. The operands are left as they were
  // and are used again below.
  BitSet both = three.setIntersection(ten);
  EXPECT_EQ(both.size(), 10u);
  EXPECT_TRUE(both.testBit(2));
  for (uint32_t i = 3; i < 10; ++i)
    EXPECT_FALSE(both.testBit(i)) << i;
  EXPECT_EQ(three.setUnion(ten).count(), 3u);
  EXPECT_EQ(three.setDifference(ten).count(), 1u);
  EXPECT_TRUE(three.setDifference(ten).testBit(0));

  BitSet empty;
  BitSet copy = three;
  EXPECT_FALSE(copy.unionWithAny(empty));
  EXPECT_TRUE(empty.isDisjoint(ten));
  EXPECT_FALSE(three.isDisjoint(ten));
  // The result is true when the target had to grow, even if no bit was added: high has size 4 and
  // grown has size 6 with nothing set. With low at size 8 and narrow at size 3 nothing changes, so
  // the answer is false.
  BitSet grown;
  grown.setBit(5, false);
  BitSet high;
  high.setBit(3);
  EXPECT_TRUE(high.unionWithAny(grown));
  BitSet low;
  low.setBit(7);
  BitSet narrow;
  narrow.setBit(2, false);
  EXPECT_FALSE(low.unionWithAny(narrow));

  BitSet flipped;
  // Flipping a bit beyond the end grows the set first, so bit 70 goes from absent to set.
  flipped.flipBit(70);
  EXPECT_TRUE(flipped.testBit(70));
  flipped.clearBit(70);
  EXPECT_TRUE(flipped.isEmpty());

  EXPECT_TRUE(BitSet(three, {}).isEmpty());
  // Bit i of the source moves to position table[i]: bit 0 goes to 4 and bit 2 to 7, which gives
  // size 8. Bit 1 is clear, so its entry 2 leaves no trace. The empty table on the line before is
  // accepted and gives an empty set.
  BitSet mapped(three, {4, 2, 7});
  EXPECT_EQ(mapped.size(), 8u);
  EXPECT_TRUE(mapped.testBit(4));
  EXPECT_TRUE(mapped.testBit(7));
  EXPECT_EQ(mapped.count(), 2u);

  EXPECT_EQ(triStateText(0), "no");
  EXPECT_EQ(triStateText(1), "yes");
  EXPECT_EQ(triStateText(2), "unknown");
  // Values other than 0 and 1, here 2 and 255, read as unknown.
  EXPECT_EQ(triStateText(255), "unknown");
}

// Bit 3 has no entry in a table of two, and the constructor must end the process instead of
// reading past the table. The death runs in a child process, and the DeathTest suffix makes
// GoogleTest run this suite ahead of the others.
TEST(BitSetDeathTest, MappingTableTooShort) {
  BitSet source;
  source.setBit(3);
  EXPECT_DEATH(BitSet(source, {1, 2}), "");
}

} // namespace
