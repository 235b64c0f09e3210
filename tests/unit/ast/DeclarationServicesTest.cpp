// The declaration questions the check families share: the tag an expression stands for,
// explicit sign keywords through typedef chains, const twins of member functions, the
// names of access specifiers, and the template declarations instantiations were made from.
#include "ast/DeclarationServices.h"

#include "clang/AST/ASTContext.h"
#include "clang/AST/DeclCXX.h"
#include "clang/AST/DeclTemplate.h"
#include "clang/AST/Expr.h"
#include "clang/Frontend/ASTUnit.h"
#include "clang/Tooling/Tooling.h"

#include <gtest/gtest.h>

using namespace tarvex;

namespace {

std::unique_ptr<clang::ASTUnit> parse(const std::string &code, bool cpp) {
  return clang::tooling::buildASTFromCodeWithArgs(code, {cpp ? "-std=c++17" : "-std=c11", "-w"},
                                                  cpp ? "input.cpp" : "input.c");
}

/// The first declaration named `name` at the top level or in a top-level class.
const clang::NamedDecl *find(clang::ASTUnit &unit, llvm::StringRef name) {
  for (const clang::Decl *d : unit.getASTContext().getTranslationUnitDecl()->decls()) {
    const auto *named = llvm::dyn_cast<clang::NamedDecl>(d);
    if (named && named->getNameAsString() == name)
      return named;
    if (const auto *record = llvm::dyn_cast<clang::CXXRecordDecl>(d))
      for (const clang::Decl *member : record->decls())
        if (const auto *m = llvm::dyn_cast<clang::NamedDecl>(member))
          if (m->getNameAsString() == name)
            return m;
  }
  return nullptr;
}

/// The initializer of the variable `name`, parentheses and implicit casts removed.
const clang::Expr *initializerOf(clang::ASTUnit &unit, llvm::StringRef name) {
  const auto *v = llvm::dyn_cast_or_null<clang::VarDecl>(find(unit, name));
  return v && v->getInit() ? v->getInit()->IgnoreParenImpCasts() : nullptr;
}

std::string tagName(const clang::TagDecl *tag) { return tag ? tag->getNameAsString() : "-"; }

} // namespace

TEST(DeclarationServices, TagOfExpression) {
  auto unit = parse("enum Color { RED, GREEN }; struct S { int x; }; int n;\n"
                    "Color c; S s;\n"
                    "int a = RED; int b = c; int k = n; int member = s.x;\n"
                    "int cond = 1 ? RED : GREEN; int mixed = 1 ? RED : n;\n",
                    true);
  ASSERT_TRUE(unit);
  struct Case { const char *variable; const char *tag; } cases[] = {
      {"a", "Color"}, {"b", "Color"}, {"k", "-"}, {"member", "-"}, {"cond", "Color"}, {"mixed", "-"},
  };
  for (const Case &c : cases) {
    const clang::Expr *e = initializerOf(*unit, c.variable);
    ASSERT_TRUE(e) << c.variable;
    EXPECT_EQ(tagName(getTagDeclOfExpression(e)), c.tag) << c.variable;
  }
  auto cpp = parse("struct S {}; S s; S &r = s; S *p = &r;", true);
  ASSERT_TRUE(cpp);
  EXPECT_EQ(tagName(getTagDeclOfExpression(initializerOf(*cpp, "r"))), "S");
  // `&r` has a pointer type: no tag.
  EXPECT_EQ(tagName(getTagDeclOfExpression(initializerOf(*cpp, "p"))), "-");
}

TEST(DeclarationServices, ExplicitSignSpecifier) {
  auto unit = parse("typedef int INT; typedef INT MYINT; typedef signed int SINT; typedef SINT MYSINT;\n"
                    "typedef const unsigned CU;\n"
                    "struct S { int a:3; signed b:3; unsigned c:3; INT d:3; MYINT e:3; SINT f:3;\n"
                    "           MYSINT g:3; char h:3; signed char i:3; unsigned char j:3; _Bool k:1;\n"
                    "           const signed int l:3; CU m:3; long n:3; unsigned long long o:3; };\n",
                    false);
  ASSERT_TRUE(unit);
  const auto *record = llvm::cast<clang::RecordDecl>(find(*unit, "S"));
  std::string signedFields;
  for (const clang::FieldDecl *field : record->fields())
    if (hasExplicitSignSpecifier(field))
      signedFields += field->getName();
  EXPECT_EQ(signedFields, "bcfgijlmo");
}

TEST(DeclarationServices, ConstOverload) {
  auto unit = parse("struct A {\n"
                    "  int &operator[](int); const int &operator[](int) const;\n"
                    "  int &at(int); int &at(int) volatile const;\n"
                    "  int &get(long); const int &get(int) const;\n"
                    "  int &ref() &; int &ref() const &&;\n"
                    "  int &alone();\n"
                    "  template <class T> int &t(T); template <class T> const int &t(T) const;\n"
                    "  template <class T, class U> int &u(T); template <class T> const int &u(T) const;\n"
                    "};\n",
                    true);
  ASSERT_TRUE(unit);
  const auto *record = llvm::cast<clang::CXXRecordDecl>(find(*unit, "A"));
  std::vector<std::string> found;
  for (const clang::Decl *d : record->decls()) {
    const clang::CXXMethodDecl *m = llvm::dyn_cast<clang::CXXMethodDecl>(d);
    if (const auto *t = llvm::dyn_cast<clang::FunctionTemplateDecl>(d))
      m = llvm::dyn_cast<clang::CXXMethodDecl>(t->getTemplatedDecl());
    if (m && !m->isImplicit() && !m->isConst())
      found.push_back(m->getNameAsString() + (findConstOverload(m) ? "+" : "-"));
  }
  std::vector<std::string> expected = {"operator[]+", "at-", "get-", "ref-", "alone-", "t+", "u-"};
  EXPECT_EQ(found, expected);
}

TEST(DeclarationServices, AccessNames) {
  EXPECT_EQ(accessSpecifierName(clang::AS_public), "public");
  EXPECT_EQ(accessSpecifierName(clang::AS_protected), "protected");
  EXPECT_EQ(accessSpecifierName(clang::AS_private), "private");
  EXPECT_EQ(accessSpecifierName(clang::AS_none), "none");
}

// The serials agree with Decl::getID for every declaration of a unit large enough to fill
// slabs of several sizes, asked in an order that jumps between slabs.
TEST(DeclarationServices, DeclSerialsMatchGetID) {
  std::string code = "struct S { int x; };\n";
  for (int i = 0; i < 6000; ++i)
    code += "static int f" + std::to_string(i) + "(int a, long b, struct S *s) { int local = a; return local; }\n";
  auto unit = parse(code, false);
  ASSERT_TRUE(unit);
  std::vector<const clang::Decl *> decls;
  for (const clang::Decl *d : unit->getASTContext().getTranslationUnitDecl()->decls()) {
    decls.push_back(d);
    if (const auto *f = llvm::dyn_cast<clang::FunctionDecl>(d)) {
      decls.insert(decls.end(), f->param_begin(), f->param_end());
      for (const clang::Decl *inner : f->decls())
        if (!llvm::isa<clang::ParmVarDecl>(inner))
          decls.push_back(inner);
    }
  }
  ASSERT_GT(decls.size(), 24000u);
  // From both ends alternately: each answer lies far from the one before.
  DeclSerials serials;
  for (size_t i = 0, j = decls.size() - 1; i <= j; ++i, --j) {
    EXPECT_EQ(serials.of(decls[i]), decls[i]->getID());
    if (j != i) {
      EXPECT_EQ(serials.of(decls[j]), decls[j]->getID());
    }
  }
  // Again, now from the slabs already known.
  for (const clang::Decl *d : decls)
    ASSERT_EQ(serials.of(d), d->getID());
  // One slab learnt per slab of the tree at most, far fewer than the declarations asked.
  const size_t slabs = unit->getASTContext().getAllocator().GetNumSlabs();
  EXPECT_GT(slabs, 300u);
  EXPECT_LE(serials.slabsKnown(), slabs);
  EXPECT_LT(serials.slabsKnown() * 10, decls.size());
}

TEST(DeclarationServices, InstantiatedFrom) {
  auto unit = parse("template <class T> struct S { int a; T b; struct { int c; }; int : 3; int d; void f() {} };\n"
                    "S<long> s;\n"
                    "void g() { s.a = s.d; s.f(); }\n"
                    "template <class T> T h(T t) { return t; }\n"
                    "int k = h(1);\n"
                    "struct Plain { int p; };\n",
                    true);
  ASSERT_TRUE(unit);
  const clang::ASTContext &tree = unit->getASTContext();
  const auto *primary = llvm::cast<clang::ClassTemplateDecl>(find(*unit, "S"));
  const clang::CXXRecordDecl *pattern = primary->getTemplatedDecl();
  ASSERT_EQ(std::distance(primary->spec_begin(), primary->spec_end()), 1);
  const clang::ClassTemplateSpecializationDecl *spec = *primary->spec_begin();
  // The specialization was made from the pattern.
  EXPECT_EQ(instantiatedFrom(tree, spec), pattern);
  // Each field, named or not, maps to the pattern's field at the same position.
  std::vector<const clang::FieldDecl *> made(spec->field_begin(), spec->field_end());
  std::vector<const clang::FieldDecl *> written(pattern->field_begin(), pattern->field_end());
  ASSERT_EQ(made.size(), 5u);
  ASSERT_EQ(written.size(), 5u);
  for (size_t i = 0; i < made.size(); ++i)
    EXPECT_EQ(instantiatedFrom(tree, made[i]), written[i]) << i;
  // Declarations written in the source were made from nothing.
  for (const clang::FieldDecl *field : written)
    EXPECT_EQ(instantiatedFrom(tree, field), nullptr);
  const auto *plain = llvm::cast<clang::CXXRecordDecl>(find(*unit, "Plain"));
  EXPECT_EQ(instantiatedFrom(tree, plain), nullptr);
  EXPECT_EQ(instantiatedFrom(tree, *plain->field_begin()), nullptr);
  // A function template's specialization was made from the templated function.
  const auto *function = llvm::cast<clang::FunctionTemplateDecl>(find(*unit, "h"));
  ASSERT_EQ(std::distance(function->spec_begin(), function->spec_end()), 1);
  EXPECT_EQ(instantiatedFrom(tree, *function->spec_begin()), function->getTemplatedDecl());
}
