// The members of a record type the walk gives cells, read from the record's declaration
// and kept once per record for the unit's walks.
#include "vt/walk/MemberLayout.h"

#include "AstMatch.h"

#include <clang/AST/ASTContext.h>
#include <clang/AST/Decl.h>
#include <clang/Frontend/ASTUnit.h>
#include <clang/Tooling/Tooling.h>

#include <gtest/gtest.h>

#include <string>

using namespace tarvex::vt::walk;

namespace {

/// The type of the unit's variable `name`.
clang::QualType typeOf(clang::ASTContext &ctx, const std::string &name) {
  std::vector<const clang::Decl *> found =
      tarvex::test::matchDecls("varDecl(hasName(\"" + name + "\"))", ctx);
  return found.size() == 1 ? llvm::cast<clang::VarDecl>(found[0])->getType() : clang::QualType();
}

/// The members as one line: each as its name, its kind (s: scalar, r: record, &:
/// reference) and its parent's index; "none" for a record not kept member by member.
std::string listed(const std::vector<MemberEntry> *members) {
  if (!members)
    return "none";
  std::string out;
  for (const MemberEntry &m : *members)
    out += m.field->getName().str() + ":" + "sr&"[m.kind] + std::to_string(m.parent) + " ";
  return out;
}

const char *const kCode = R"(
struct Inner { int x; char *p; };
struct Outer { int a; struct Inner in; double d; unsigned bits : 3; volatile int v; int arr[2]; } outer;
struct NoScalar { int arr[4]; } noScalar;
struct Wide { int m[1]; struct Inner i0, i1, i2, i3, i4, i5, i6, i7, i8, i9, i10, i11, i12, i13, i14,
  i15, i16, i17, i18, i19, i20, i21, i22, i23, i24, i25, i26, i27, i28, i29, i30, i31; int last; } wide;
struct Fwd *fwd;
volatile struct Inner vol;
int plain;
)";

TEST(MemberLayout, ReadFromTheRecord) {
  auto ast = clang::tooling::buildASTFromCode(kCode, "input.c");
  ASSERT_TRUE(ast);
  clang::ASTContext &ctx = ast->getASTContext();
  struct Case {
    const char *variable;
    const char *members;
  } cases[] = {
      // Scalars and nested records with their members; no bit-fields, volatile members or
      // arrays.
      {"outer", "a:s-1 in:r-1 x:s1 p:s1 d:s-1 "},
      {"noScalar", "none"},
      // Too many entries with the nested records: kept without them.
      {"wide", "last:s-1 "},
      {"vol", "none"},
      {"plain", "none"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.variable);
    clang::QualType t = typeOf(ctx, c.variable);
    ASSERT_FALSE(t.isNull());
    EXPECT_EQ(listed(trackedMembersOf(t, 201)), c.members);
    if (const auto *rt = t->getAs<clang::RecordType>(); rt && !t.isVolatileQualified()) {
      EXPECT_EQ(listed(readTrackedMembers(rt->getDecl()->getDefinition()).get()), c.members);
    }
  }
  // A pointer to an incomplete record: no record of its own.
  EXPECT_EQ(listed(trackedMembersOf(typeOf(ctx, "fwd")->getPointeeType(), 201)), "none");
}

TEST(MemberLayout, KeptOncePerRecordForOneTree) {
  auto ast = clang::tooling::buildASTFromCode(kCode, "input.c");
  ASSERT_TRUE(ast);
  clang::QualType outer = typeOf(ast->getASTContext(), "outer");
  const std::vector<MemberEntry> *first = trackedMembersOf(outer, 202);
  ASSERT_TRUE(first);
  // The unit's other walks find the same list, whatever the qualifiers of the type they
  // meet it through.
  EXPECT_EQ(trackedMembersOf(outer, 202), first);
  EXPECT_EQ(trackedMembersOf(outer.withConst(), 202), first);
  EXPECT_EQ(trackedMembersOf(outer.withVolatile(), 202), nullptr);
  // Another tree reads its own records afresh.
  auto other = clang::tooling::buildASTFromCode("struct Outer { long only; } outer;", "other.c");
  ASSERT_TRUE(other);
  EXPECT_EQ(listed(trackedMembersOf(typeOf(other->getASTContext(), "outer"), 203)), "only:s-1 ");
  EXPECT_EQ(listed(trackedMembersOf(outer, 204)), "a:s-1 in:r-1 x:s1 p:s1 d:s-1 ");
}

} // namespace
