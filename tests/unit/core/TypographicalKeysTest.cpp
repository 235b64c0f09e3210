// The name spaces of look-alike identifiers: which declarations share a key, and what a
// second registration under a key answers.
#include "core/TypographicalKeys.h"

#include "clang/AST/ASTContext.h"
#include "clang/AST/RecursiveASTVisitor.h"
#include "clang/Frontend/ASTUnit.h"
#include "clang/Tooling/Tooling.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace tarvex;

namespace {

/// Every named declaration of a unit written in the source, in source order.
struct Collector : clang::RecursiveASTVisitor<Collector> {
  std::vector<const clang::NamedDecl *> decls;
  bool VisitNamedDecl(clang::NamedDecl *d) {
    if (!d->isImplicit())
      decls.push_back(d);
    return true;
  }
  bool VisitLabelStmt(clang::LabelStmt *s) {
    decls.push_back(s->getDecl());
    return true;
  }
};

struct Unit {
  std::unique_ptr<clang::ASTUnit> ast;
  std::vector<const clang::NamedDecl *> decls;
  const clang::NamedDecl *find(const std::string &name, unsigned nth = 0) const {
    for (const clang::NamedDecl *d : decls)
      if (d->getNameAsString() == name && nth-- == 0)
        return d;
    ADD_FAILURE() << "no declaration " << name;
    return nullptr;
  }
  std::string key(const std::string &name, unsigned nth = 0) const {
    const clang::NamedDecl *d = find(name, nth);
    return d ? identifierKey(d, ast->getSourceManager()) : "";
  }
};

Unit parse(const std::string &code, bool cxx) {
  Unit unit;
  unit.ast = cxx ? clang::tooling::buildASTFromCodeWithArgs(code, {"-std=c++17"}, "input.cc")
                 : clang::tooling::buildASTFromCodeWithArgs(code, {"-xc"}, "input.c");
  Collector collector;
  collector.TraverseDecl(unit.ast->getASTContext().getTranslationUnitDecl());
  unit.decls = collector.decls;
  return unit;
}

TEST(TypographicalKeys, KeysByNameSpace) {
  Unit unit = parse(R"(
struct Il { int Il; }; union I1 { int x; }; enum E { RED };
struct { int rn; } anonymous1; struct { int rn; } anonymous2;
typedef int foo; int Foo;
static int OO;
int f(int rn) { int m; lbl: return m + rn; }
)", false);
  struct Case {
    const char *name;
    unsigned nth;
    const char *key;
  };
  const Case cases[] = {
      {"Il", 0, "struct!ii"},  {"Il", 1, "field!Il!ii"}, {"I1", 0, "union!ii"},
      {"E", 0, "enum!e"},      {"RED", 0, "red"},        {"foo", 0, "foo"},
      {"Foo", 0, "foo"},       {"m", 0, "local!f!m"},    {"rn", 2, "local!f!m"},
      {"lbl", 0, "label!ibi"}, {"f", 0, "f"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(unit.key(c.name, c.nth), c.key) << c.name;
  // Fields of two unnamed records differ by the record; a static by its file.
  EXPECT_NE(unit.key("rn", 0), unit.key("rn", 1));
  EXPECT_EQ(unit.key("rn", 0).rfind("field!!", 0), 0u);
  EXPECT_EQ(unit.key("OO").rfind("static!", 0), 0u);
  EXPECT_EQ(unit.key("OO").substr(unit.key("OO").size() - 3), "!oo");
}

TEST(TypographicalKeys, ClassKeysAndMemberFunctionLocals) {
  Unit unit = parse(R"(
class Il {}; struct I1 {};
struct A { int get() { int Il = 0; return Il; } };
struct B { int get() { int I1 = 0; return I1; } };
)", true);
  EXPECT_EQ(unit.key("Il", 0), "unknown_tag_type!ii");
  EXPECT_EQ(unit.key("I1", 0), "struct!ii");
  EXPECT_EQ(unit.key("Il", 1), unit.key("I1", 1)); // both "local!get!ii"
  EXPECT_EQ(unit.key("Il", 1), "local!get!ii");
}

TEST(TypographicalKeys, RegistrationAnswers) {
  Unit unit = parse(R"(
int rn; int m; int rn;
struct Il { int a; }; union I1 { int b; }; struct I1x { int c; };
void g(int, int);
)", false);
  const clang::SourceManager &sm = unit.ast->getSourceManager();
  TypographicalKeyTable table;
  EXPECT_EQ(registerIdentifierKey(table, unit.find("rn", 0), sm), nullptr);
  // A name that reads like the first one, spelled differently: the first one.
  EXPECT_EQ(registerIdentifierKey(table, unit.find("m", 0), sm), unit.find("rn", 0));
  // A redeclaration, spelled alike: nothing; the table keeps the first entry.
  EXPECT_EQ(registerIdentifierKey(table, unit.find("rn", 1), sm), nullptr);
  EXPECT_EQ(table.entries.at("m"), unit.find("rn", 0));
  // Different tag kinds are different spaces.
  EXPECT_EQ(registerIdentifierKey(table, unit.find("Il", 0), sm), nullptr);
  EXPECT_EQ(registerIdentifierKey(table, unit.find("I1", 0), sm), nullptr);
  // Unnamed parameters are not registered.
  size_t before = table.entries.size();
  for (const clang::NamedDecl *d : unit.decls)
    if (llvm::isa<clang::ParmVarDecl>(d)) {
      EXPECT_EQ(registerIdentifierKey(table, d, sm), nullptr);
    }
  EXPECT_EQ(table.entries.size(), before);
  // A copy of a table (a new driver instance) starts empty.
  TypographicalKeyTable copy(table);
  EXPECT_TRUE(copy.entries.empty());
  copy = table;
  EXPECT_TRUE(copy.entries.empty());
}

} // namespace
