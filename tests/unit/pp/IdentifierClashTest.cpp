#include "pp/IdentifierClash.h"

#include <gtest/gtest.h>

using namespace tarvex;

namespace {

clang::SourceLocation at(unsigned n) { return clang::SourceLocation::getFromRawEncoding(n); }

TEST(ClashKey, CutAndFold) {
  EXPECT_EQ(clashKey("Calculate_b", 6, true), "Calcul");
  EXPECT_EQ(clashKey("Calculate_b", 6, false), "CALCUL");
  EXPECT_EQ(clashKey("abc", 6, false), "ABC");
}

TEST(DeclarationClashTable, OrdinaryIdentifiersByScope) {
  DeclarationClashTable t;
  t.pushScope(0);
  EXPECT_TRUE(t.checkOrdinary("global_value1", at(1), true, 6, true).empty());
  EXPECT_TRUE(t.checkOrdinary("static_value1", at(2), false, 6, true).empty());
  // A second declaration of the same name is no clash.
  EXPECT_TRUE(t.checkOrdinary("global_value1", at(3), true, 6, true).empty());
  t.pushScope(1);
  std::vector<DeclarationClash> c = t.checkOrdinary("global_value2", at(4), false, 6, true);
  ASSERT_EQ(c.size(), 1u);
  EXPECT_EQ(c[0].kind, "internal vs external, enclosing scope");
  EXPECT_EQ(c[0].newWhat, "internal identifier");
  EXPECT_EQ(c[0].earlierWhat, "external identifier");
  EXPECT_EQ(c[0].earlierName, "global_value1");
  EXPECT_EQ(c[0].earlier, at(1));
  c = t.checkOrdinary("static_value2", at(5), false, 6, true);
  ASSERT_EQ(c.size(), 1u);
  EXPECT_EQ(c[0].kind, "internal vs internal, enclosing scope");
  // Same scope: reported, and the search goes on outwards; a third name clashes with the
  // first one entered only.
  EXPECT_TRUE(t.checkOrdinary("local_a", at(6), false, 5, true).empty());
  c = t.checkOrdinary("local_b", at(7), false, 5, true);
  ASSERT_EQ(c.size(), 1u);
  EXPECT_EQ(c[0].kind, "internal vs internal, same scope");
  c = t.checkOrdinary("local_c", at(8), false, 5, true);
  ASSERT_EQ(c.size(), 1u);
  EXPECT_EQ(c[0].earlierName, "local_a");
  EXPECT_FALSE(t.popScope(0));
  EXPECT_TRUE(t.popScope(1));
  EXPECT_TRUE(t.popScope(0));
  EXPECT_FALSE(t.popScope(0));
}

TEST(DeclarationClashTable, TagsLabelsAndExternals) {
  DeclarationClashTable t;
  t.pushScope(0);
  EXPECT_TRUE(t.checkTag("record_one", at(1), 6, true).empty());
  EXPECT_TRUE(t.checkTag("record_one", at(2), 6, true).empty());
  std::vector<DeclarationClash> c = t.checkTag("record_two", at(3), 6, true);
  ASSERT_EQ(c.size(), 1u);
  EXPECT_EQ(c[0].kind, "tag vs tag");
  // Labels belong to the innermost function; outside any there is nothing to check.
  EXPECT_TRUE(t.checkLabel("label_one", at(4), 6, true).empty());
  t.pushScope(1);
  EXPECT_TRUE(t.checkLabel("label_one", at(5), 6, true).empty());
  t.pushScope(2);
  c = t.checkLabel("label_two", at(6), 6, true);
  ASSERT_EQ(c.size(), 1u);
  EXPECT_EQ(c[0].kind, "label vs label");
  EXPECT_EQ(c[0].earlier, at(5));
  // Externals: names shorter than the length take no part; case folding by the switch.
  EXPECT_TRUE(t.checkExternal("abc", at(7), 6, false).empty());
  EXPECT_TRUE(t.checkExternal("ABC", at(8), 6, false).empty());
  EXPECT_TRUE(t.checkExternal("calculate_a", at(9), 6, false).empty());
  c = t.checkExternal("Calculate_b", at(10), 6, false);
  ASSERT_EQ(c.size(), 1u);
  EXPECT_EQ(c[0].kind, "external vs external");
  EXPECT_TRUE(t.checkExternal("calculate_a", at(11), 6, false).empty());
  // A new unit starts empty.
  t.pushScope(0);
  EXPECT_TRUE(t.checkExternal("Calculate_b", at(12), 6, false).empty());
}

TEST(DeclarationClashTable, ClosedScopesReopenEmpty) {
  DeclarationClashTable t;
  t.pushScope(0);
  // A function with enough names for its tables to grow, then one whose names have the
  // same keys: the second sees none of the first's tags, labels or identifiers, in its own
  // scope or a nested one.
  t.pushScope(1);
  for (unsigned k = 0; k < 200; ++k)
    EXPECT_TRUE(t.checkOrdinary("local_" + std::to_string(k), at(k + 1), false, 32, true).empty());
  EXPECT_TRUE(t.checkOrdinary("shared_one", at(301), false, 6, true).empty());
  EXPECT_TRUE(t.checkOrdinary("extern_one", at(302), true, 6, true).empty());
  EXPECT_TRUE(t.checkTag("record_one", at(303), 6, true).empty());
  EXPECT_TRUE(t.checkLabel("label_one", at(304), 6, true).empty());
  t.pushScope(2);
  EXPECT_TRUE(t.checkOrdinary("inner_one", at(305), false, 6, true).empty());
  EXPECT_TRUE(t.popScope(2));
  EXPECT_TRUE(t.popScope(1));
  t.pushScope(1);
  EXPECT_TRUE(t.checkOrdinary("local_7_b", at(400), false, 7, true).empty());
  EXPECT_TRUE(t.checkOrdinary("shared_two", at(401), false, 6, true).empty());
  EXPECT_TRUE(t.checkOrdinary("extern_two", at(402), false, 6, true).empty());
  EXPECT_TRUE(t.checkTag("record_two", at(403), 6, true).empty());
  EXPECT_TRUE(t.checkLabel("label_two", at(404), 6, true).empty());
  t.pushScope(2);
  EXPECT_TRUE(t.checkOrdinary("inner_two", at(405), false, 6, true).empty());
  // What the reopened scopes hold now is found.
  std::vector<DeclarationClash> c = t.checkOrdinary("shared_three", at(406), false, 6, true);
  ASSERT_EQ(c.size(), 1u);
  EXPECT_EQ(c[0].kind, "internal vs internal, enclosing scope");
  EXPECT_EQ(c[0].earlier, at(401));
  // A new unit closes the scopes left open: its first function starts empty as well.
  t.pushScope(0);
  EXPECT_FALSE(t.popScope(2));
  t.pushScope(1);
  EXPECT_TRUE(t.checkOrdinary("shared_four", at(500), false, 6, true).empty());
  EXPECT_TRUE(t.checkTag("record_four", at(501), 6, true).empty());
  EXPECT_TRUE(t.checkLabel("label_four", at(502), 6, true).empty());
  EXPECT_TRUE(t.popScope(1));
  EXPECT_TRUE(t.popScope(0));
  EXPECT_FALSE(t.popScope(0));
}

TEST(FieldClashes, FirstFieldOfEachKey) {
  std::vector<llvm::StringRef> names{"field_one", "", "field_two", "other", "field_six"};
  std::vector<std::pair<size_t, size_t>> c = fieldClashes(names, 6, true);
  ASSERT_EQ(c.size(), 2u);
  EXPECT_EQ(c[0], std::make_pair(size_t(2), size_t(0)));
  EXPECT_EQ(c[1], std::make_pair(size_t(4), size_t(0)));
  EXPECT_TRUE(fieldClashes(names, 0, true).empty());
}

} // namespace
