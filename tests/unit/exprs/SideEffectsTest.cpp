// Side-effect sets: their predicates, and the analysis of statements, expressions and
// function bodies over small snippets.
#include "exprs/SideEffects.h"
#include "semantics/SemanticsRegistry.h"

#include "clang/AST/ASTContext.h"
#include "clang/AST/Decl.h"
#include "clang/AST/Stmt.h"
#include "clang/Frontend/ASTUnit.h"
#include "clang/Tooling/Tooling.h"
#include "clang/AST/DeclTemplate.h"

#include <gtest/gtest.h>

using namespace tarvex;

namespace {

/// The flags of a set by name, in bit order: "valid localModification".
std::string names(SideEffectSet set) {
  std::string text;
#define TRVX_SIDE_EFFECT(bit, name)                                                                \
  if (set.has(SideEffect_##name))                                                                  \
    text += std::string(text.empty() ? "" : " ") + #name;
#include "exprs/SideEffectFlags.def"
#undef TRVX_SIDE_EFFECT
  return text.empty() ? "-" : text;
}

TEST(SideEffectSets, Predicates) {
  using S = SideEffectSet;
  struct Case {
    SideEffectSet set;
    bool any, forVoid, object, deep;
  };
  const Case cases[] = {
      {validSideEffects(), false, false, false, false},
      {S{uint16_t(SideEffect_globalEffect | SideEffect_objectModification)}, false, false, false, false},
      {sideEffects(SideEffect_recursiveDependency), false, false, false, false},
      {sideEffects(SideEffect_localModification), true, false, false, false},
      {sideEffects(SideEffect_deepModification), false, true, false, true},
      {sideEffects(SideEffect_objectModification), true, true, true, false},
      {sideEffects(SideEffect_dependentType), true, true, false, false},
      {sideEffects(SideEffect_inlineAssembly), true, true, false, false},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(hasSideEffect(c.set), c.any) << names(c.set);
    EXPECT_EQ(hasSideEffectForVoidFunction(c.set), c.forVoid) << names(c.set);
    EXPECT_EQ(hasObjectModification(c.set), c.object) << names(c.set);
    EXPECT_EQ(hasDeepModification(c.set), c.deep) << names(c.set);
  }
}

TEST(SideEffectSets, Operations) {
  SideEffectSet local = sideEffects(SideEffect_localModification);
  EXPECT_EQ(combineSideEffects(validSideEffects(), local), local);
  EXPECT_EQ(names(combineSideEffects(local, sideEffects(SideEffect_globalEffect))),
            "valid globalEffect localModification");
  SideEffectSet set = sideEffects(SideEffect_globalEffect | SideEffect_localModification |
                                  SideEffect_deepModification | SideEffect_memberModification |
                                  SideEffect_inlineAssembly | SideEffect_recursiveDependency);
  clearSideEffectBits(set);
  EXPECT_EQ(names(set), "valid globalEffect recursiveDependency");
  SideEffectSet empty;
  setUnknownEffect(empty, true);
  EXPECT_EQ(names(empty), "valid unknownEffect");
  setDependentEffect(empty, true);
  setObjectModification(empty, true);
  setUnknownEffect(empty, false);
  EXPECT_EQ(names(empty), "valid objectModification dependentType");
  setDependentEffect(empty, false);
  EXPECT_EQ(names(empty), "valid objectModification");
  resetSideEffects(empty);
  EXPECT_EQ(names(empty), "-");
}

TEST(SideEffectSetsDeathTest, CombiningAnInvalidSetIsAnInternalError) {
  EXPECT_DEATH((void)combineSideEffects(SideEffectSet{}, validSideEffects()), "");
}

/// The declarations every snippet sees.
const char *kPrelude = R"(
int g; volatile int v;
struct S { int f; int *p; };
void ext(int);
void takesPtr(int *q) {}
void takesRef(int &r) {}
void takesConstRef(const int &r) {}
void dbg(const char *, ...) {}
int pureFn(int);
int setsG() { g = 1; return 0; }
struct U { void change(); int get() const; static int count(); };
struct B { virtual void v(); };
void B::v() {}
struct M {
  int n; mutable int m; int *p; int a[4];
  void setN() { this->n = 1; }
  void setM() const { this->m = 1; }
  void setDeep() { *this->p = 1; }
  void setElement(int i) { this->a[i] = 1; }
};
int f(int n) { return n ? f(n - 1) : 0; }
int odd(int);
int even(int n) { g = n; return n ? odd(n - 1) : 1; }
int odd(int n) { return n ? even(n - 1) : 0; }
int *pass(int *q) { return q; }
)";

class SideEffectAnalysisTest : public ::testing::Test {
protected:
  /// Builds the prelude and `code`, and an analysis with `pureFn` declared pure.
  void build(const std::string &code) {
    unit = clang::tooling::buildASTFromCodeWithArgs(std::string(kPrelude) + code,
                                                    {"-std=c++20", "-w"}, "t.cpp");
    ASSERT_TRUE(unit);
    registry.getOrCreateSemantics("pureFn").pure = true;
    analysis = std::make_unique<SideEffectAnalysis>(unit->getASTContext(), &registry);
  }
  const clang::FunctionDecl *function(llvm::StringRef name) {
    for (clang::Decl *decl : unit->getASTContext().getTranslationUnitDecl()->decls()) {
      if (auto *pattern = llvm::dyn_cast<clang::FunctionTemplateDecl>(decl))
        decl = pattern->getTemplatedDecl();
      if (auto *f = llvm::dyn_cast<clang::FunctionDecl>(decl); f && f->getName() == name && f->hasBody())
        return f;
      if (auto *record = llvm::dyn_cast<clang::CXXRecordDecl>(decl))
        for (clang::CXXMethodDecl *method : record->methods())
          if (method->getName() == name && method->hasBody())
            return method;
    }
    ADD_FAILURE() << "no function " << name.str();
    return nullptr;
  }
  /// The set of the last statement of `t`.
  std::string lastStatementOfT() {
    const auto *body = llvm::cast<clang::CompoundStmt>(function("t")->getBody());
    return names(analysis->computeSideEffects(body->body_back()));
  }
  std::unique_ptr<clang::ASTUnit> unit;
  SemanticsRegistry registry;
  std::unique_ptr<SideEffectAnalysis> analysis;
};

struct StatementCase {
  const char *code; // defines `t`; its last statement is analysed
  const char *expected;
};

const StatementCase kStatementCases[] = {
    // what is modified, and through what
    {"void t() { int x = 0; x++; }", "valid localModification"},
    {"void t() { g = 1; }", "valid globalEffect"},
    {"void t(S *p) { p->f = 1; }", "valid memberModification parameterModification"},
    {"void t(S s) { s.f = 1; }", "valid localModification memberModification"},
    {"void t(int *q) { *q = 1; }", "valid parameterModification"},
    {"int *gp; void t() { *gp = 1; }", "valid globalEffect"},
    {"struct T { int n; void t() { this->n = 1; } };", "valid memberModification objectModification"},
    {"struct T { mutable int m; void t() const { this->m = 1; } };",
     "valid memberModification mutableMemberModification"},
    {"struct T { int *p; void t() { *this->p = 1; } };",
     "valid memberModification objectModification deepModification"},
    {"struct T { int *a; void t(int i) { this->a[i] = 1; } };",
     "valid memberModification objectModification deepModification"},
    // an element of a member array is part of the object, as the member is
    {"struct T { int a[4]; void t(int i) { this->a[i] = 1; } };",
     "valid memberModification objectModification"},
    {"struct T { int a[2][4]; void t(int i) { a[1][i] = 1; } };",
     "valid memberModification objectModification"},
    {"struct T { int *a[4]; void t(int i) { *a[i] = 1; } };",
     "valid memberModification objectModification deepModification"},
    {"void t() { int y = v; }", "valid volatileAccess"},
    {"void t() { auto [a, b] = S{1, nullptr}; a = 2; }", "valid localModification"},
    // calls: arguments, callees with and without bodies, semantics
    {"void t() { int a[4]; takesPtr(a); }", "valid localModification"},
    {"void t() { int x; takesPtr(&x); }", "valid"},
    {"void t() { int x; takesRef(x); }", "valid localModification"},
    {"void t() { int x; takesConstRef(x); }", "valid"},
    {"void t() { ext(1); }", "valid unknownEffect"},
    {"void t() { U u; u.change(); }", "valid objectModification"},
    {"void t() { U u; u.get(); }", "valid unknownEffect"},
    {"void t() { int x = 0; pureFn(x++); }", "valid localModification"},
    {"void t() { int x = 0; pureFn(x); }", "valid"},
    {"void t() { setsG(); }", "valid globalEffect"},
    {"void t(B &b) { b.v(); }", "valid globalEffect objectModification unknownEffect"},
    {"void t(B &b) { b.B::v(); }", "valid"},
    {"void t(void (*fp)(int)) { fp(1); }", "valid unknownEffect"},
    {"void t(void (**table)(int), int i) { table[i++](1); }", "valid localModification unknownEffect"},
    {"void t() { M m; m.setN(); }", "valid objectModification"},
    {"void t() { U::count(); }", "valid unknownEffect"},
    {"void t() { f(3); }", "valid"},
    {"void t() { odd(3); }", "valid globalEffect"},
    // template code: dependent calls may modify their object and their arguments
    {"template <class T> void t(T x) { x.foo(); }",
     "valid localModification objectModification dependentType unknownEffect"},
    {"template <class U> void use(U &); template <class T> void t(T x) { use(x); }",
     "valid localModification dependentType unknownEffect"},
    // arguments past the declared parameters are analysed
    {"void t(int *p) { dbg(\"x\", (*p)++); }", "valid parameterModification"},
    // allocation, exceptions, assembly
    {"void t() { new int; }", "valid globalEffect unknownEffect"},
    {"void t() { throw 1; }", "valid globalEffect"},
    // an asm without outputs, or a volatile one, acts beyond the function; one that only
    // gives outputs does not
    {"void t() { asm(\"nop\"); }", "valid globalEffect inlineAssembly"},
    {"void t() { int x = 1; asm volatile(\"bswap %0\" : \"+r\"(x)); }", "valid globalEffect inlineAssembly"},
    {"void t() { int x = 1; asm(\"bswap %0\" : \"+r\"(x)); }", "valid inlineAssembly"},
    // statements: init statements and condition variables are analysed, attributes kept
    {"void t() { if (int w = setsG()) ; }", "valid globalEffect"},
    {"void t() { if (int r = setsG(); r) {} }", "valid globalEffect"},
    {"void t() { switch (int r = setsG(); r) { default: break; } }", "valid globalEffect"},
    {"void t() { while (int r = setsG()) break; }", "valid globalEffect"},
    {"void t() { int x = 0; [[likely]] x++; }", "valid localModification"},
    {"void t() { int x = 0; for (int i = 0; i < 2; ++i) x += i; }", "valid localModification"},
    {"void t() { int x = 0; lbl: x = 1; }", "valid localModification"},
    {"void t() { try { g = 1; } catch (...) { } }", "valid globalEffect"},
    // bindings of non-const pointers and references, and returned references
    {"void t() { int x; int *q = &x; }", "valid localModification"},
    {"void t() { int x; int &r = x; }", "valid localModification"},
    {"void t() { int x; const int &r = x; }", "valid"},
    {"int *t(int *q) { return q; }", "valid parameterModification"},
    {"const int *t(int *q) { return q; }", "valid"},
    // operands that are not evaluated, and the other expression forms
    {"void t() { int x = 0; sizeof(x++); }", "valid"},
    {"void t() { int x = 0; decltype(x++) y = 1; }", "valid"},
    {"void t() { int x = 0; [&] { x++; }; }", "valid"},
    {"void t() { int x = 0; __builtin_choose_expr(1, x++, 0); }", "valid localModification"},
    {"void t() { int x = 0; _Generic(x++, int: 1, default: x = 2); }", "valid localModification"},
    {"void t() { int x = 0; (x ? g : x) = 1; }", "valid globalEffect localModification"},
    {"void t(int *q) { delete q; }", "valid globalEffect unknownEffect"},
    // (the hidden end pointer of a range-based for is bound to a sum: a target of unknown form)
    {"void t() { int a[2] = {}; for (int &e : a) e = 1; }", "valid localModification unknownEffect"},
    // a constructor without body modifies only the object it makes
    {"struct Ref { Ref(int &); }; void t() { int x; Ref r(x); }", "valid localModification"},
    {"struct Ptrs { int *a, *b; }; void t() { int x, y; Ptrs s(&x, &y); }", "valid localModification"},
    {"struct Obj { int n; Obj() { n = 0; } }; void t() { Obj o; }", "valid"},
    {"struct Obj { Obj() { g = 0; } }; void t() { Obj o; }", "valid globalEffect"},
    // atomic builtins
    {"void t() { int x; __atomic_store_n(&x, 1, 0); }", "valid localModification"},
    {"void t() { int x; __atomic_load_n(&x, 0); }", "valid"},
    {"void t() { int x; __atomic_max_fetch(&x, 1, 0); }", "valid"},
    {"void t() { int x, e; __atomic_compare_exchange_n(&x, &e, 1, 0, 0, 0); }",
     "valid localModification"},
    {"void t(int *q) { __atomic_fetch_add(q, 1, 0); }", "valid unknownEffect"},
    {"void t() { volatile int x; __atomic_load_n(&x, 0); }", "valid volatileAccess"},
};

TEST_F(SideEffectAnalysisTest, StatementsAndExpressions) {
  for (const StatementCase &c : kStatementCases) {
    build(c.code);
    EXPECT_EQ(lastStatementOfT(), c.expected) << c.code;
  }
}

// The early-stopping query answers as the whole set does, and what it leaves cached, a
// walk stopped half way included, gives the whole set when asked next.
TEST_F(SideEffectAnalysisTest, AnyEffectQueryAgreesWithTheWholeSet) {
  for (const StatementCase &c : kStatementCases) {
    build(c.code);
    const auto *body = llvm::cast<clang::CompoundStmt>(function("t")->getBody());
    SideEffectAnalysis fresh(unit->getASTContext(), &registry);
    bool whole = hasSideEffect(fresh.computeSideEffects(body->body_back()));
    EXPECT_EQ(analysis->hasAnySideEffect(body->body_back(), false), whole) << c.code;
    EXPECT_EQ(lastStatementOfT(), c.expected) << c.code;
    EXPECT_EQ(analysis->hasAnySideEffect(body->body_back(), false), whole) << c.code;
  }
}

TEST_F(SideEffectAnalysisTest, AnyEffectQueryStoppedInsideARecursion) {
  // `r2` waits on `r1` when the assignment in `r1` ends the walk: neither is summarized.
  build("int r1(int n); int r2(int n) { return n ? r1(n - 1) : 0; }\n"
        "int r1(int n) { r2(n); g = n; return 0; }\n"
        "void t() { r1(1); }");
  const auto *body = llvm::cast<clang::CompoundStmt>(function("t")->getBody());
  EXPECT_TRUE(analysis->hasAnySideEffect(body->body_back(), false));
  for (const char *name : {"r1", "r2"}) {
    EXPECT_FALSE(analysis->cache().functionEffects.count(function(name)->getFirstDecl())) << name;
    EXPECT_FALSE(analysis->isInProgress(function(name))) << name;
  }
  EXPECT_FALSE(analysis->cache().nodeEffects.count(body->body_back()));
  EXPECT_FALSE(analysis->cache().nodeEffects.count(function("r1")->getBody()));
  // The whole walk then summarizes both.
  EXPECT_EQ(lastStatementOfT(), "valid globalEffect");
  for (const char *name : {"r1", "r2"}) {
    auto stored = analysis->cache().functionEffects.find(function(name)->getFirstDecl());
    ASSERT_NE(stored, analysis->cache().functionEffects.end()) << name;
    EXPECT_EQ(names(stored->second), "valid globalEffect") << name;
  }
  // A statement without effect is walked whole, and cached.
  build("void t() { f(3); }");
  const auto *quiet = llvm::cast<clang::CompoundStmt>(function("t")->getBody());
  EXPECT_FALSE(analysis->hasAnySideEffect(quiet->body_back(), false));
  EXPECT_TRUE(analysis->cache().nodeEffects.count(quiet->body_back()));
  EXPECT_TRUE(analysis->cache().functionEffects.count(function("f")->getFirstDecl()));
  EXPECT_FALSE(analysis->hasAnySideEffect(nullptr, false));
}

TEST_F(SideEffectAnalysisTest, FunctionSummaries) {
  build("");
  struct Case {
    const char *function;
    const char *summary;
  };
  // Local, member and deep modification and inline assembly stay inside the function.
  const Case cases[] = {
      {"setsG", "valid globalEffect"},       {"takesPtr", "valid"},
      {"setN", "valid objectModification"},  {"setM", "valid mutableMemberModification"},
      {"setDeep", "valid objectModification"}, {"setElement", "valid objectModification"},
      {"f", "valid"},                        {"even", "valid globalEffect"},
      {"odd", "valid globalEffect"},         {"pass", "valid parameterModification"},
  };
  for (const Case &c : cases) {
    analysis->computeFunctionSideEffects(function(c.function));
    auto stored = analysis->cache().functionEffects.find(function(c.function)->getFirstDecl());
    ASSERT_NE(stored, analysis->cache().functionEffects.end()) << c.function;
    EXPECT_EQ(names(stored->second), c.summary) << c.function;
  }
  // Declarations without bodies get no summary, and are asked again each time.
  analysis->computeFunctionSideEffects(nullptr);
  for (const clang::Decl *decl : unit->getASTContext().getTranslationUnitDecl()->decls())
    if (const auto *ext = llvm::dyn_cast<clang::FunctionDecl>(decl); ext && ext->getName() == "ext") {
      EXPECT_EQ(names(analysis->lookupCachedSideEffects(ext)), "valid unknownEffect");
    }
  EXPECT_EQ(analysis->cache().functionEffects.size(), std::size(cases));
}

TEST_F(SideEffectAnalysisTest, RecursionIsResolvedOnceTheOutermostFunctionIsDone) {
  build("void t() { odd(2); even(2); f(1); }");
  const auto *body = llvm::cast<clang::CompoundStmt>(function("t")->getBody());
  EXPECT_EQ(names(analysis->computeSideEffects(body)), "valid globalEffect");
  // Both functions of the recursion get the final summary, without the flag; the calls
  // and the body of `t` are cached.
  for (const char *name : {"odd", "even", "f"}) {
    auto stored = analysis->cache().functionEffects.find(function(name)->getFirstDecl());
    ASSERT_NE(stored, analysis->cache().functionEffects.end()) << name;
    EXPECT_FALSE(stored->second.has(SideEffect_recursiveDependency)) << name;
  }
  for (const clang::Stmt *call : body->body())
    EXPECT_TRUE(analysis->cache().nodeEffects.count(call));
  EXPECT_TRUE(analysis->cache().nodeEffects.count(body));
  EXPECT_FALSE(analysis->isInProgress(function("odd")));
  // The nodes of the recursion that waited for it are cached when next asked; after that
  // nothing is walked again.
  const clang::Stmt *evenBody = function("even")->getBody();
  EXPECT_FALSE(analysis->cache().nodeEffects.count(evenBody));
  EXPECT_EQ(names(analysis->computeSideEffects(evenBody)), "valid globalEffect");
  EXPECT_TRUE(analysis->cache().nodeEffects.count(evenBody));
  size_t nodes = analysis->cache().nodeEffects.size();
  EXPECT_EQ(names(analysis->computeSideEffects(evenBody)), "valid globalEffect");
  EXPECT_EQ(names(analysis->computeSideEffects(function("odd")->getBody())), "valid globalEffect");
  EXPECT_TRUE(analysis->cache().nodeEffects.count(function("odd")->getBody()));
  size_t afterOdd = analysis->cache().nodeEffects.size();
  EXPECT_GT(afterOdd, nodes);
  EXPECT_EQ(names(analysis->computeSideEffects(function("odd")->getBody())), "valid globalEffect");
  EXPECT_EQ(analysis->cache().nodeEffects.size(), afterOdd);
}

TEST_F(SideEffectAnalysisTest, DeepExpressionsAnswerUnknownBeyondTheLimit) {
  auto negated = [](int count) {
    std::string text = "x";
    for (int i = 0; i < count; ++i)
      text = "- " + text;
    return "void t() { int x = 0; x = " + text + "; }";
  };
  build(negated(1500));
  EXPECT_EQ(lastStatementOfT(), "valid localModification unknownEffect");
  // A left-nested chain of binary operators is answered from its innermost operator out,
  // so however long it is, it stays within the limit and its answer is exact.
  std::string sum = "x";
  for (int i = 0; i < 4000; ++i)
    sum += " + 1";
  build("void t() { int x = 0; x = " + sum + "; }");
  EXPECT_EQ(lastStatementOfT(), "valid localModification");
  std::string increments = "x++";
  for (int i = 0; i < 4000; ++i)
    increments += " + 1";
  build("void t() { int x = 0; x = " + increments + "; }");
  EXPECT_EQ(lastStatementOfT(), "valid localModification");
  // At the limit the innermost read of `x` itself is cut short: one negation fewer and
  // the answer is exact.
  build(negated(997));
  EXPECT_EQ(lastStatementOfT(), "valid localModification");
  build(negated(998));
  EXPECT_EQ(lastStatementOfT(), "valid localModification unknownEffect");
  std::string shallow = "x";
  for (int i = 0; i < 100; ++i)
    shallow += " + 1";
  build("void t() { int x = 0; x = " + shallow + "; }");
  EXPECT_EQ(lastStatementOfT(), "valid localModification");
}

} // namespace
