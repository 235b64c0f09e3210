// The widths of the types the walks ask, kept once per canonical type for a unit's tree:
// each answer is the front end's own, whatever sugar or qualifiers the asked type carries.
#include "vt/walk/IntegerWidths.h"

#include <clang/AST/ASTContext.h>
#include <clang/AST/Decl.h>
#include <clang/Frontend/ASTUnit.h>
#include <clang/Tooling/Tooling.h>

#include <gtest/gtest.h>

#include <string>

using namespace tarvex::vt::walk;

namespace {

clang::QualType typeOf(clang::ASTContext &ctx, llvm::StringRef name) {
  for (const clang::Decl *d : ctx.getTranslationUnitDecl()->decls())
    if (const auto *v = llvm::dyn_cast<clang::VarDecl>(d); v && v->getName() == name)
      return v->getType();
  return {};
}

const char *const kCode = R"(
typedef unsigned char byte;
typedef const byte cbyte;
enum small : short { A };
enum wide { W = 0x100000000LL };
signed char sc; short sh; int i; long l; long long ll; unsigned u;
byte b; cbyte cb = 0; volatile const int vci = 0;
bool flag; enum small es; enum wide ew; _BitInt(37) bits; unsigned _BitInt(3) ubits;
__int128 big; int *ptr;
)";

TEST(IntegerWidths, EachTypeAsTheFrontEndGivesIt) {
  auto ast = clang::tooling::buildASTFromCodeWithArgs(kCode, {"-std=c++20"}, "input.cc");
  ASSERT_TRUE(ast);
  clang::ASTContext &ctx = ast->getASTContext();
  IntegerWidths widths;
  struct Case {
    const char *var;
    unsigned width;
  } cases[] = {
      {"sc", 8},    {"sh", 16},   {"i", 32},     {"l", 64},    {"ll", 64},   {"u", 32},
      {"b", 8},     {"cb", 8},    {"vci", 32},   {"flag", 1},  {"es", 16},   {"ew", 64},
      {"bits", 37}, {"ubits", 3}, {"big", 128},  {"ptr", 64},
  };
  // Asked twice: the second answer comes from what the first kept.
  for (int pass = 0; pass < 2; ++pass)
    for (const Case &c : cases) {
      clang::QualType t = typeOf(ctx, c.var);
      ASSERT_FALSE(t.isNull()) << c.var;
      EXPECT_EQ(widths.of(ctx, t), ctx.getIntWidth(t)) << c.var;
      EXPECT_EQ(widths.of(ctx, t), c.width) << c.var;
    }
  // Typedefs and qualifiers share the entry of their canonical type: unsigned char for
  // byte and cbyte, int for vci.
  EXPECT_EQ(widths.size(), 14u);
  // A cleared table keeps nothing and asks again.
  widths.clear();
  EXPECT_EQ(widths.size(), 0u);
  EXPECT_EQ(widths.of(ctx, typeOf(ctx, "cb")), 8u);
  EXPECT_EQ(widths.of(ctx, typeOf(ctx, "ew")), 64u);
  EXPECT_EQ(widths.size(), 2u);
}

TEST(IntegerWidths, SignednessAsTheFrontEndGivesIt) {
  const char *code = R"(
typedef unsigned char byte;
enum later : unsigned { L };
enum open : int;
char c; signed char sc; byte b; const volatile unsigned long cvul = 0; bool flag; wchar_t wc;
char16_t c16; __int128 big; unsigned __int128 ubig; _BitInt(9) bits; unsigned _BitInt(3) ubits;
enum later el; enum open eo; int *ptr; float f;
)";
  auto ast = clang::tooling::buildASTFromCodeWithArgs(code, {"-std=c++20"}, "input.cc");
  ASSERT_TRUE(ast);
  clang::ASTContext &ctx = ast->getASTContext();
  IntegerWidths widths;
  const char *vars[] = {"c",    "sc",    "b",  "cvul", "flag", "wc",  "c16", "big",
                        "ubig", "bits",  "ubits", "el", "eo",   "ptr", "f"};
  // Asked twice: the second answer of a built-in type comes from what the first kept.
  for (int pass = 0; pass < 2; ++pass)
    for (const char *var : vars) {
      clang::QualType t = typeOf(ctx, var);
      ASSERT_FALSE(t.isNull()) << var;
      EXPECT_EQ(widths.isUnsigned(t), t->isUnsignedIntegerOrEnumerationType()) << var;
    }
  EXPECT_TRUE(widths.isUnsigned(typeOf(ctx, "b")));
  EXPECT_TRUE(widths.isUnsigned(typeOf(ctx, "cvul")));
  EXPECT_TRUE(widths.isUnsigned(typeOf(ctx, "el")));
  EXPECT_FALSE(widths.isUnsigned(typeOf(ctx, "sc")));
  EXPECT_FALSE(widths.isUnsigned(typeOf(ctx, "bits")));
  // Signedness kept is not counted as a width kept.
  EXPECT_EQ(widths.size(), 0u);
}

TEST(IntegerWidths, BuiltinKindAnswersAsItsType) {
  // The answers for a built-in kind the caller found are those of the type, whichever of
  // the two is asked first: both keep one slot of the kind.
  auto ast = clang::tooling::buildASTFromCodeWithArgs(kCode, {"-std=c++20"}, "input.cc");
  ASSERT_TRUE(ast);
  clang::ASTContext &ctx = ast->getASTContext();
  const char *vars[] = {"sc", "sh", "i", "l", "ll", "u", "b", "cb", "vci", "flag", "big"};
  for (bool kindFirst : {true, false}) {
    IntegerWidths widths;
    for (int pass = 0; pass < 2; ++pass)
      for (const char *var : vars) {
        clang::QualType t = typeOf(ctx, var);
        const auto *b = llvm::dyn_cast<clang::BuiltinType>(t->getCanonicalTypeInternal().getTypePtr());
        ASSERT_TRUE(b) << var;
        if (kindFirst) {
          EXPECT_EQ(widths.ofBuiltin(ctx, b, t), ctx.getIntWidth(t)) << var;
          EXPECT_EQ(widths.isUnsignedBuiltin(b, t), t->isUnsignedIntegerOrEnumerationType()) << var;
        }
        EXPECT_EQ(widths.of(ctx, t), ctx.getIntWidth(t)) << var;
        EXPECT_EQ(widths.isUnsigned(t), t->isUnsignedIntegerOrEnumerationType()) << var;
        EXPECT_EQ(widths.ofBuiltin(ctx, b, t), ctx.getIntWidth(t)) << var;
        EXPECT_EQ(widths.isUnsignedBuiltin(b, t), t->isUnsignedIntegerOrEnumerationType()) << var;
      }
    // One slot per kind: unsigned char for b and cb, int for i and vci.
    EXPECT_EQ(widths.size(), 9u) << kindFirst;
  }
}

TEST(IntegerWidths, KeptForOneTreeOnly) {
  auto first = clang::tooling::buildASTFromCode("int i;", "first.c");
  ASSERT_TRUE(first);
  clang::ASTContext &ctx = first->getASTContext();
  IntegerWidths &kept = unitIntegerWidths(ctx);
  EXPECT_EQ(kept.of(ctx, typeOf(ctx, "i")), 32u);
  EXPECT_EQ(&unitIntegerWidths(ctx), &kept);
  EXPECT_EQ(kept.size(), 1u);
  // Another tree starts with nothing kept from the first.
  auto second = clang::tooling::buildASTFromCode("short s;", "second.c");
  ASSERT_TRUE(second);
  clang::ASTContext &other = second->getASTContext();
  IntegerWidths &fresh = unitIntegerWidths(other);
  EXPECT_EQ(fresh.size(), 0u);
  EXPECT_EQ(fresh.of(other, typeOf(other, "s")), 16u);
}

} // namespace
