// Whether a handler type catches a thrown type: a table of handler and thrown types,
// each written as the type of a variable in a small unit.
#include "checks/statements/ExceptionTypes.h"

#include "clang/AST/ASTContext.h"
#include "clang/AST/Decl.h"
#include "clang/Frontend/ASTUnit.h"
#include "clang/Tooling/Tooling.h"

#include <gtest/gtest.h>

using namespace tarvex;

namespace {

const char *kClasses = R"(
struct Base {};
struct Derived : Base {};
struct Private : private Base {};
struct Left : Base {};
struct Right : Base {};
struct Diamond : Left, Right {};
struct Incomplete;
)";

/// The type of the variable `name` (references allowed: declared extern).
clang::QualType typeOf(clang::ASTUnit &unit, llvm::StringRef name) {
  for (const clang::Decl *d : unit.getASTContext().getTranslationUnitDecl()->decls())
    if (const auto *v = llvm::dyn_cast<clang::VarDecl>(d))
      if (v->getName() == name)
        return v->getType();
  ADD_FAILURE() << "no variable " << name.str();
  return {};
}

struct Case {
  const char *handler; // a declarator with the name h, or null for catch (...)
  const char *thrown;  // a declarator with the name t, or null for an unknown exception
  bool caught;
};

TEST(CatchesExceptionType, Table) {
  const Case cases[] = {
      {nullptr, "int t", true},
      {nullptr, nullptr, true},
      {"int h", nullptr, false},
      {"int h", "int t", true},
      {"const int &h", "int t", true},
      {"int h", "long t", false},
      {"const void *h", "int *t", true},
      {"void *h", "const int *t", false},
      {"Base *h", "const Derived *t", false},
      {"const Base *h", "Derived *t", true},
      {"Base *h", "Derived *t", true},
      {"Base *h", "Private *t", false},
      {"int *h", "decltype(nullptr) t", true},
      {"int Base::*h", "decltype(nullptr) t", true},
      {"int h", "decltype(nullptr) t", false},
      {"Base &h", "Derived t", true},
      {"Base &h", "Diamond t", false},
      {"Left &h", "Diamond t", true},
      {"Base h", "Private t", false},
      {"Derived h", "Base t", false},
      {"const int *h", "int *t", true},
      {"const volatile int *h", "const int *t", false},
      {"Incomplete *h", "Incomplete *t", true},
      {"Base *h", "Incomplete *t", false},
      {"void *h", "void (*t)()", false},
  };
  for (const Case &c : cases) {
    std::string code = kClasses;
    if (c.handler)
      code += std::string("extern ") + c.handler + ";\n";
    if (c.thrown)
      code += std::string("extern ") + c.thrown + ";\n";
    std::unique_ptr<clang::ASTUnit> unit =
        clang::tooling::buildASTFromCodeWithArgs(code, {"-std=c++17", "-w"}, "input.cpp");
    ASSERT_TRUE(unit);
    clang::QualType handler = c.handler ? typeOf(*unit, "h") : clang::QualType();
    clang::QualType thrown = c.thrown ? typeOf(*unit, "t") : clang::QualType();
    EXPECT_EQ(catchesExceptionType(handler, thrown), c.caught)
        << (c.handler ? c.handler : "...") << " / " << (c.thrown ? c.thrown : "unknown");
  }
}

} // namespace
