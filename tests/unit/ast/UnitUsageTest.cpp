#include "ast/DeclUsageInfo.h"

#include <gtest/gtest.h>

namespace tarvex {
namespace {

const clang::Decl *fakeDecl(uintptr_t n) { return reinterpret_cast<const clang::Decl *>(n * 64); }

// A unit holds a record for every declaration its walk meets: the record stays small, with
// the rare alignment facts kept apart.
static_assert(sizeof(DeclUsageInfo) <= 72, "a usage record grew");

TEST(UnitUsage, RecordsStayInPlaceAndStartClear) {
  UnitUsage &unit = beginUnitUsage();
  DeclUsageInfo &first = unit.get(fakeDecl(1));
  EXPECT_EQ(first.alignment, nullptr);
  EXPECT_TRUE(first.initializerReferences.empty());
  EXPECT_EQ(first.lowestFieldOffset, 0xFFFFFFFFu);
  first.referenced = 1;
  first.alignment = std::make_unique<AlignmentUse>();
  first.alignment->spelling = "_Alignas(8)";
  for (uintptr_t i = 2; i < 5000; ++i)
    unit.get(fakeDecl(i)).accessed = 1;
  // Later records moved none of the earlier ones.
  EXPECT_EQ(&unit.get(fakeDecl(1)), &first);
  EXPECT_EQ(unit.find(fakeDecl(1))->alignment->spelling, "_Alignas(8)");
  EXPECT_EQ(unit.find(fakeDecl(5000)), nullptr);
  EXPECT_EQ(unit.size(), 4999u);
  size_t order = 0;
  unit.forEachRecord([&](const clang::Decl *decl, const DeclUsageInfo &) { EXPECT_EQ(decl, fakeDecl(++order)); });
  EXPECT_EQ(order, 4999u);
  endUnitUsage(unit.unitId());
  EXPECT_EQ(currentUnitUsage(), nullptr);
}

// The kept last answer is the record the table holds: asked again, in turn with others,
// for a null declaration, and across units opened one inside the other.
TEST(UnitUsage, KeptLastAnswerIsTheTablesRecord) {
  UnitUsage &unit = beginUnitUsage();
  DeclUsageInfo &a = unit.get(fakeDecl(1));
  EXPECT_EQ(&unit.get(fakeDecl(1)), &a);
  DeclUsageInfo &b = unit.get(fakeDecl(2));
  EXPECT_NE(&b, &a);
  EXPECT_EQ(&unit.get(fakeDecl(1)), &a);
  EXPECT_EQ(&unit.get(fakeDecl(2)), &b);
  EXPECT_EQ(unit.find(fakeDecl(2)), &b);
  // A null declaration has a record of its own, made once.
  DeclUsageInfo &none = unit.get(nullptr);
  EXPECT_NE(&none, &a);
  EXPECT_NE(&none, &b);
  EXPECT_EQ(&unit.get(nullptr), &none);
  EXPECT_EQ(unit.size(), 3u);
  // A unit opened inside keeps its own records and answers.
  UnitUsage &inner = beginUnitUsage();
  DeclUsageInfo &innerA = inner.get(fakeDecl(1));
  EXPECT_NE(&innerA, &a);
  EXPECT_EQ(&usageInfo(fakeDecl(1)), &innerA);
  endUnitUsage(inner.unitId());
  EXPECT_EQ(&usageInfo(fakeDecl(1)), &a);
  EXPECT_EQ(&unit.get(fakeDecl(2)), &b);
  endUnitUsage(unit.unitId());
}

} // namespace
} // namespace tarvex
