// What the walk asks of a called function before following a call into its body, read
// from its declarations and kept once per function for the unit's walks.
#include "vt/walk/CalleeFacts.h"

#include <clang/AST/ASTContext.h>
#include <clang/AST/Decl.h>
#include <clang/AST/DeclCXX.h>
#include <clang/AST/DeclTemplate.h>
#include <clang/AST/ExprCXX.h>
#include <clang/Frontend/ASTUnit.h>
#include <clang/Tooling/Tooling.h>

#include <gtest/gtest.h>

#include <string>

using namespace tarvex::vt::walk;

namespace {

/// The first declaration named `name` among the unit's functions, the members of its
/// classes, function templates and the call operators of lambdas initializing variables.
const clang::FunctionDecl *declared(clang::ASTContext &ctx, llvm::StringRef name) {
  for (const clang::Decl *d : ctx.getTranslationUnitDecl()->decls()) {
    if (const auto *f = llvm::dyn_cast<clang::FunctionDecl>(d); f && f->getName() == name)
      return f;
    if (const auto *t = llvm::dyn_cast<clang::FunctionTemplateDecl>(d); t && t->getName() == name)
      return t->getTemplatedDecl();
    if (const auto *r = llvm::dyn_cast<clang::CXXRecordDecl>(d))
      for (const clang::Decl *member : r->decls())
        if (const auto *m = llvm::dyn_cast<clang::FunctionDecl>(member);
            m && m->getNameAsString() == name)
          return m;
    if (const auto *v = llvm::dyn_cast<clang::VarDecl>(d); v && v->getName() == name)
      if (const auto *lambda = llvm::dyn_cast_or_null<clang::LambdaExpr>(v->getInit()))
        return lambda->getCallOperator();
  }
  return nullptr;
}

/// The facts as one line: body, readable, parameters, variadic, method, lambda, extra
/// depth, predicate, const, comparison.
std::string text(const CalleeFacts &f) {
  auto b = [](bool v) { return v ? "1" : "0"; };
  return std::string(b(f.hasBody)) + b(f.readable) + " " + std::to_string(f.params) + " " +
         b(f.variadic) + b(f.method) + b(f.lambdaMember) + " " + std::to_string(f.extraDepth) +
         " " + b(f.predicate) + b(f.constMethod) + b(f.comparison);
}

const char *const kCode = R"(
int later(int a, int b);
int later(int a, int b) { return a + b; }
int prototype(int a);
int dots(int a, ...) { return a; }
constexpr int twice(int a) { return 2 * a; }
template <typename T> T pattern(T t) { return t; }
struct S {
  S() {}
  bool tested() const { return true; }
  bool operator==(const S &) const { return true; }
  int operator<(const S &) const { return 0; }
  bool plain() { return false; }
};
auto lam = [](int x) { return x; };
)";

TEST(CalleeFacts, ReadFromTheDeclarations) {
  auto ast = clang::tooling::buildASTFromCodeWithArgs(kCode, {"-std=c++20"}, "input.cc");
  ASSERT_TRUE(ast);
  clang::ASTContext &ctx = ast->getASTContext();
  struct Case {
    const char *name;
    const char *facts;
  } cases[] = {
      // Asked of the first declaration: the definition is the later one.
      {"later", "11 2 000 0 000"},
      {"prototype", "00 0 000 0 000"},
      {"dots", "11 1 100 0 000"},
      {"twice", "11 1 000 1 000"},
      // A template's pattern is dependent: never walked.
      {"pattern", "10 1 000 0 000"},
      {"S", "11 0 010 1 000"},
      {"tested", "11 0 010 0 110"},
      {"operator==", "11 1 010 0 111"},
      // A comparison operator that returns no bool is no predicate.
      {"operator<", "11 1 010 0 011"},
      {"plain", "11 0 010 0 100"},
      // A lambda's call operator: const, and constexpr where it may be.
      {"lam", "11 1 011 1 010"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const clang::FunctionDecl *f = declared(ctx, c.name);
    ASSERT_TRUE(f);
    CalleeFacts facts = readCalleeFacts(f);
    EXPECT_EQ(text(facts), c.facts);
    if (facts.hasBody) {
      EXPECT_TRUE(facts.definition && facts.definition->doesThisDeclarationHaveABody());
    } else {
      EXPECT_EQ(facts.definition, nullptr);
    }
  }
  // The first declaration of `later` has no body of its own: its definition does.
  const clang::FunctionDecl *later = declared(ctx, "later");
  EXPECT_FALSE(later->doesThisDeclarationHaveABody());
  EXPECT_NE(readCalleeFacts(later).definition, later);
}

TEST(CalleeFacts, KeptOncePerFunctionForOneTree) {
  auto ast = clang::tooling::buildASTFromCodeWithArgs(kCode, {"-std=c++20"}, "input.cc");
  ASSERT_TRUE(ast);
  const clang::FunctionDecl *later = declared(ast->getASTContext(), "later");
  const clang::FunctionDecl *dots = declared(ast->getASTContext(), "dots");
  // Every call of the unit's walks finds what the declarations say.
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(text(calleeFacts(later, 101)), text(readCalleeFacts(later)));
    EXPECT_EQ(calleeFacts(later, 101).definition, readCalleeFacts(later).definition);
    EXPECT_EQ(text(calleeFacts(dots, 101)), "11 1 100 0 000");
  }
  // What a walk learns of a function later (whether it is a library function) stays with
  // it for the unit's other walks.
  EXPECT_EQ(calleeFacts(dots, 101).library, 0);
  calleeFacts(dots, 101).library = 2;
  EXPECT_EQ(calleeFacts(later, 101).library, 0);
  EXPECT_EQ(calleeFacts(dots, 101).library, 2);
  // Another tree reads its own functions afresh, whatever their addresses.
  auto other = clang::tooling::buildASTFromCodeWithArgs("bool later(long a) { return a; }",
                                                        {"-std=c++20"}, "other.cc");
  ASSERT_TRUE(other);
  const clang::FunctionDecl *otherLater = declared(other->getASTContext(), "later");
  EXPECT_EQ(text(calleeFacts(otherLater, 102)), "11 1 000 0 100");
  EXPECT_EQ(calleeFacts(otherLater, 102).definition, otherLater);
  EXPECT_EQ(calleeFacts(otherLater, 102).library, 0);
}

TEST(CalleeFacts, StayWhereTheyAreWhileOtherFunctionsAreAsked) {
  auto ast = clang::tooling::buildASTFromCodeWithArgs(kCode, {"-std=c++20"}, "input.cc");
  ASSERT_TRUE(ast);
  clang::ASTContext &ctx = ast->getASTContext();
  const clang::FunctionDecl *later = declared(ctx, "later");
  // A call holds its callee's facts while its arguments are walked, which ask of other
  // functions: the map's growth leaves them in place, with what the walk kept in them.
  CalleeFacts &kept = calleeFacts(later, 103);
  kept.libraryCallee = 1;
  kept.sized = true;
  kept.bodySize = 5;
  for (const clang::Decl *d : ctx.getTranslationUnitDecl()->decls())
    if (const auto *f = llvm::dyn_cast<clang::FunctionDecl>(d))
      calleeFacts(f, 103);
  for (const char *name : {"dots", "twice", "tested", "plain", "lam"})
    calleeFacts(declared(ctx, name), 103);
  EXPECT_EQ(&calleeFacts(later, 103), &kept);
  EXPECT_EQ(calleeFacts(later, 103).libraryCallee, 1);
  EXPECT_EQ(calleeFacts(later, 103).bodySize, 5u);
  // Nothing is asked of another tree's functions before a walk asks.
  EXPECT_EQ(calleeFacts(later, 104).libraryCallee, 0);
  EXPECT_FALSE(calleeFacts(later, 104).sized);
}

TEST(CalleeFacts, TheParametersOfTheDeclarationCalled) {
  // Each parameter as the called declaration names it, with what it lets the callee reach
  // of the argument and whether it was declared as an array. A declaration without a body
  // has them too; the definition's own parameters are other declarations.
  auto ast = clang::tooling::buildASTFromCodeWithArgs(
      "typedef const char *text;\n"
      "typedef int row[4];\n"
      "void g(int n, int *w, const int *r, int *const wc, text t, void (*f)(void), int a[3],\n"
      "       row rr, const int ca[], int *const *pp);\n"
      "void g(int n, int *w, const int *r, int *const wc, text t, void (*f)(void), int a[3],\n"
      "       row rr, const int ca[], int *const *pp) {}\n"
      "void none(void);\n"
      "void h(int *p, row *r);\n",
      {"-xc"}, "input.c");
  ASSERT_TRUE(ast);
  clang::ASTContext &ctx = ast->getASTContext();
  const clang::FunctionDecl *g = declared(ctx, "g");
  ASSERT_TRUE(g);
  CalleeFacts facts = readCalleeFacts(g);
  std::string listed;
  for (const CalleeFacts::Parameter &p : facts.parameters)
    listed += p.decl->getName().str() + ":" + std::to_string(p.reach) + (p.array ? "[]" : "") + " ";
  EXPECT_EQ(listed, "n:0 w:2 r:1 wc:2 t:1 f:0 a:2[] rr:2[] ca:1[] pp:1 ");
  ASSERT_EQ(facts.parameters.size(), g->getNumParams());
  for (unsigned i = 0; i < g->getNumParams(); ++i)
    EXPECT_EQ(facts.parameters[i].decl, g->getParamDecl(i));
  EXPECT_NE(facts.parameters[0].decl, facts.definition->getParamDecl(0));
  EXPECT_TRUE(readCalleeFacts(declared(ctx, "none")).parameters.empty());
  // Whether any parameter is an array: g's are, none's and h's are not.
  EXPECT_TRUE(facts.arrayParameter);
  EXPECT_FALSE(readCalleeFacts(declared(ctx, "none")).arrayParameter);
  EXPECT_FALSE(readCalleeFacts(declared(ctx, "h")).arrayParameter);
}

TEST(CalleeFacts, StandardLibraryFunctionsByTheirDeclaredType) {
  // The front end knows a declaration by the library's name as the library's function; a
  // body of the module's own does not change that, other names are the module's.
  auto ast = clang::tooling::buildASTFromCodeWithArgs(
      "void *malloc(unsigned long);\n"
      "void free(void *p) { (void)p; }\n"
      "int mine(int);\n"
      "int __builtin_like(int);\n",
      {"-xc"}, "input.c");
  ASSERT_TRUE(ast);
  clang::ASTContext &ctx = ast->getASTContext();
  struct Case {
    const char *name;
    bool standard;
    bool body;
  } cases[] = {
      {"malloc", true, false},
      {"free", true, true},
      {"mine", false, false},
      {"__builtin_like", false, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const clang::FunctionDecl *f = declared(ctx, c.name);
    ASSERT_TRUE(f);
    EXPECT_EQ(readCalleeFacts(f).standardLibrary, c.standard);
    EXPECT_EQ(readCalleeFacts(f).hasBody, c.body);
    EXPECT_EQ(calleeFacts(f, 105).standardLibrary, c.standard);
  }
}

TEST(CalleeFacts, WhetherTheDeclarationCalledReturns) {
  // Asked of the declaration a call names, as the front end answers it there: an attribute
  // a later declaration adds holds from that declaration on.
  auto ast = clang::tooling::buildASTFromCodeWithArgs(
      "void quit(int);\n"
      "_Noreturn void stop(void);\n"
      "void halt(void) __attribute__((noreturn));\n"
      "__attribute__((noreturn)) void quit(int);\n"
      "typedef void fatal(void) __attribute__((noreturn));\n"
      "fatal die;\n"
      "void go(void) {}\n",
      {"-xc"}, "input.c");
  ASSERT_TRUE(ast);
  clang::ASTContext &ctx = ast->getASTContext();
  llvm::SmallVector<const clang::FunctionDecl *, 8> functions;
  for (const clang::Decl *d : ctx.getTranslationUnitDecl()->decls())
    if (const auto *f = llvm::dyn_cast<clang::FunctionDecl>(d))
      functions.push_back(f);
  std::string answers;
  for (const clang::FunctionDecl *f : functions) {
    answers += f->getName().str() + (readCalleeFacts(f).noReturn ? ":1 " : ":0 ");
    EXPECT_EQ(readCalleeFacts(f).noReturn, f->isNoReturn());
    EXPECT_EQ(calleeFacts(f, 106).noReturn, f->isNoReturn());
  }
  EXPECT_EQ(answers, "quit:0 stop:1 halt:1 quit:1 die:1 go:0 ");
}

} // namespace
