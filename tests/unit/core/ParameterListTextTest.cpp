// The parameter list of a function as text, with and without the type texts of its syntax
// tree kept: the same text either way, each distinct parameter type (sugar and qualifiers
// included) printed once.
#include "core/TextServices.h"

#include "clang/AST/ASTContext.h"
#include "clang/AST/Decl.h"
#include "clang/Frontend/ASTUnit.h"
#include "clang/Tooling/Tooling.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace tarvex;

namespace {

const clang::FunctionDecl *functionNamed(clang::ASTContext &context, const std::string &name) {
  for (const clang::Decl *d : context.getTranslationUnitDecl()->decls())
    if (const auto *f = llvm::dyn_cast<clang::FunctionDecl>(d); f && f->getName() == name)
      return f;
  return nullptr;
}

} // namespace

TEST(ParameterListText, TheSameWithTheTypeTextsKept) {
  std::unique_ptr<clang::ASTUnit> ast = clang::tooling::buildASTFromCodeWithArgs(
      "typedef unsigned long size;\n"
      "int none();\n"
      "int empty(void);\n"
      "int dots(int, ...);\n"
      "int one(const char *s, size n);\n"
      "int two(const char *t, unsigned long n, size m, char *const p);\n",
      {"-w"}, "t.c");
  ASSERT_TRUE(ast);
  clang::ASTContext &context = ast->getASTContext();
  struct Case {
    const char *function;
    const char *text;
    unsigned typesKnownAfter;
  };
  const Case cases[] = {
      {"none", "()", 0},
      {"empty", "(void)", 0},
      {"dots", "(int, ...)", 1},
      {"one", "(const char *, size)", 3},
      // `size` and `unsigned long` are one canonical type written two ways: two texts.
      {"two", "(const char *, unsigned long, size, char *const)", 5},
  };
  TypeTexts texts;
  for (const Case &c : cases) {
    const clang::FunctionDecl *f = functionNamed(context, c.function);
    ASSERT_TRUE(f) << c.function;
    EXPECT_EQ(parameterListText(*f), c.text) << c.function;
    EXPECT_EQ(parameterListText(*f, &texts), c.text) << c.function;
    EXPECT_EQ(texts.size(), c.typesKnownAfter) << c.function;
    // Asked again, the kept texts answer.
    EXPECT_EQ(parameterListText(*f, &texts), c.text) << c.function << " (again)";
    EXPECT_EQ(texts.size(), c.typesKnownAfter) << c.function << " (again)";
  }
}
