// The names thread analysis shows and keys entities by are what the front end gives as their
// qualified names, for the plain names at file scope it finds at less cost and for all others.
#include "ta/TaAid.h"

#include "clang/AST/ASTContext.h"
#include "clang/AST/Decl.h"
#include "clang/AST/DeclCXX.h"
#include "clang/AST/DeclTemplate.h"
#include "clang/Frontend/ASTUnit.h"
#include "clang/Tooling/Tooling.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace tarvex::ta {
namespace {

/// Every named declaration of the tree, in the contexts nested in one another, and the
/// specializations of its function templates.
void namedDeclsIn(const clang::DeclContext *context, std::vector<const clang::NamedDecl *> &out) {
  for (const clang::Decl *d : context->decls()) {
    if (const auto *named = llvm::dyn_cast<clang::NamedDecl>(d))
      out.push_back(named);
    if (const auto *t = llvm::dyn_cast<clang::FunctionTemplateDecl>(d))
      for (const clang::FunctionDecl *f : t->specializations())
        out.push_back(f);
    if (const auto *f = llvm::dyn_cast<clang::FunctionDecl>(d))
      for (const clang::ParmVarDecl *p : f->parameters())
        out.push_back(p);
    if (const auto *inner = llvm::dyn_cast<clang::DeclContext>(d))
      namedDeclsIn(inner, out);
  }
}

TEST(EntityNames, AsTheFrontEndQualifiesThem) {
  struct Case {
    const char *code;
    const char *file;
    std::vector<std::string> args;
    size_t atLeast;
  } cases[] = {
      {"static int counter; int shared; static void f(int a) { extern int late; static int local; (void)a; }\n"
       "struct S { int field; }; enum E { red, green }; typedef int T; int g(void);\n",
       "t.c", {"-w"}, 12},
      {"namespace n { int v; void f(); namespace { int hidden; } struct C { void m(); static int s; }; }\n"
       "extern \"C\" { int c_linkage; void c_function(void); }\n"
       "template <class T> T twice(T x) { return x + x; } int use = twice(2);\n"
       "struct Outer { struct Inner { int i; }; }; namespace { void anonymous(); }\n"
       "inline namespace v1 { int versioned; } int operator+(Outer, Outer); enum class Color { blue };\n",
       "t.cc", {"-w", "-std=c++17"}, 20},
  };
  for (const Case &c : cases) {
    std::unique_ptr<clang::ASTUnit> tree =
        clang::tooling::buildASTFromCodeWithArgs(c.code, c.args, c.file);
    ASSERT_TRUE(tree && !tree->getDiagnostics().hasErrorOccurred()) << c.file;
    std::vector<const clang::NamedDecl *> named;
    namedDeclsIn(tree->getASTContext().getTranslationUnitDecl(), named);
    EXPECT_GE(named.size(), c.atLeast) << c.file;
    for (const clang::NamedDecl *d : named)
      EXPECT_EQ(entityName(d), d->getQualifiedNameAsString()) << c.file << ": " << d->getDeclKindName();
  }
}

} // namespace
} // namespace tarvex::ta
