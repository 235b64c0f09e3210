#include "ast/DeclUsageInfo.h"

#include <gtest/gtest.h>

#include <vector>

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

// A unit made after a larger one (room made for as many records at once) starts empty:
// its records start clear, stay in place across the chunks they are made in, and come
// in the order they were made.
TEST(UnitUsage, UnitAfterALargerOneStartsEmptyAndKeepsOrder) {
  UnitUsage &large = beginUnitUsage();
  for (uintptr_t i = 1; i <= 700; ++i)
    large.get(fakeDecl(i)).givenValue = 1;
  endUnitUsage(large.unitId());
  UnitUsage &next = beginUnitUsage();
  EXPECT_EQ(next.size(), 0u);
  EXPECT_EQ(next.find(fakeDecl(1)), nullptr);
  std::vector<DeclUsageInfo *> made;
  for (uintptr_t i = 1000; i < 1600; ++i) {
    DeclUsageInfo &info = next.get(fakeDecl(i));
    EXPECT_EQ(info.givenValue, 0);
    EXPECT_EQ(info.lowestFieldOffset, 0xFFFFFFFFu);
    info.accessed = 1;
    made.push_back(&info);
  }
  for (uintptr_t i = 1000; i < 1600; ++i)
    EXPECT_EQ(next.find(fakeDecl(i)), made[i - 1000]);
  size_t order = 0;
  next.forEachRecord([&](const clang::Decl *decl, const DeclUsageInfo &info) {
    EXPECT_EQ(decl, fakeDecl(1000 + order));
    EXPECT_EQ(&info, made[order]);
    ++order;
  });
  EXPECT_EQ(order, 600u);
  endUnitUsage(next.unitId());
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

// Recent answers are kept one a slot by the declaration's hash: asked in a mixed order for
// more declarations than there are slots (so that many share a slot), every answer is the
// table's record of that declaration, and each declaration keeps one record.
TEST(UnitUsage, KeptAnswersFollowTheTableWhenSlotsAreShared) {
  UnitUsage &unit = beginUnitUsage();
  constexpr uintptr_t kDecls = 3000;
  for (uintptr_t round = 0; round < 3; ++round)
    for (uintptr_t i = 0; i < kDecls; ++i) {
      const uintptr_t n = 1 + (i * 7919 + round * 131) % kDecls;
      DeclUsageInfo &info = unit.get(fakeDecl(n));
      ASSERT_EQ(&info, unit.find(fakeDecl(n))) << n;
      info.lowestFieldOffset = uint32_t(n);
      // The same declaration again, and a neighbour in between, answer alike.
      EXPECT_EQ(&unit.get(fakeDecl(n)), &info);
      unit.get(fakeDecl(n % kDecls + 1));
      EXPECT_EQ(&unit.get(fakeDecl(n)), &info);
    }
  EXPECT_EQ(unit.size(), kDecls);
  unit.forEachRecord([&](const clang::Decl *decl, const DeclUsageInfo &info) {
    EXPECT_EQ(decl, fakeDecl(info.lowestFieldOffset));
  });
  // Finding reads the kept answers and the table alike, and makes nothing: declarations
  // never asked for stay absent whatever the slots hold.
  for (uintptr_t n = 1; n <= kDecls; ++n)
    ASSERT_EQ(unit.find(fakeDecl(n))->lowestFieldOffset, uint32_t(n)) << n;
  for (uintptr_t n = kDecls + 1; n <= 2 * kDecls; ++n)
    ASSERT_EQ(unit.find(fakeDecl(n)), nullptr) << n;
  EXPECT_EQ(unit.find(nullptr), nullptr);
  EXPECT_EQ(unit.size(), kDecls);
  endUnitUsage(unit.unitId());
}

} // namespace
} // namespace tarvex
