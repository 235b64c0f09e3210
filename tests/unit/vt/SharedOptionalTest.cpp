// A value kept out of line and shared by its copies: a write through one copy never shows
// in another, and copies of a pointer's buffer merge and compare as the buffers do.
#include "vt/walk/SharedOptional.h"
#include "vt/walk/WalkState.h"

#include <gtest/gtest.h>

#include <string>

using namespace tarvex;
using namespace tarvex::vt::walk;

namespace {

TEST(SharedOptional, AWriteShowsInItsOwnCopyOnly) {
  SharedOptional<std::string> a = std::string("abc");
  SharedOptional<std::string> b = a;
  EXPECT_TRUE(a.sameBox(b));
  *b += "d";
  EXPECT_FALSE(a.sameBox(b));
  EXPECT_EQ(*std::as_const(a), "abc");
  EXPECT_EQ(*std::as_const(b), "abcd");
  // The only holder writes in place.
  SharedOptional<std::string> c = b;
  c.reset();
  b->push_back('e');
  EXPECT_EQ(*std::as_const(b), "abcde");
  EXPECT_FALSE(c);
}

TEST(SharedOptional, AssignmentsAndEmptiness) {
  struct Case {
    const char *name;
    std::optional<std::string> from;
  } cases[] = {{"empty", std::nullopt}, {"value", std::string("x")}};
  for (const Case &k : cases) {
    SharedOptional<std::string> s = k.from;
    EXPECT_EQ(s.has_value(), k.from.has_value()) << k.name;
    SharedOptional<std::string> t = std::string("old");
    t = s;
    EXPECT_EQ(bool(t), k.from.has_value()) << k.name;
    t = t; // self-assignment keeps the value
    EXPECT_EQ(bool(t), k.from.has_value()) << k.name;
    if (k.from) {
      EXPECT_EQ(*std::as_const(t), *k.from) << k.name;
    }
    SharedOptional<std::string> u = std::move(t);
    EXPECT_FALSE(t) << k.name;
    EXPECT_EQ(bool(u), k.from.has_value()) << k.name;
    u = std::nullopt;
    EXPECT_FALSE(u) << k.name;
  }
}

TEST(SharedOptional, BuffersOfMergedPathsAsBefore) {
  Buffer b;
  b.size = ByteSize(16);
  b.elementSize = 4;
  b.offset = Int128Interval(4);
  b.nul = 8;
  SharedOptional<Buffer> one = b, same = one;
  // One buffer shared by both paths: the merge keeps it as it is.
  SharedOptional<Buffer> merged = mergeBuffers(one, same);
  ASSERT_TRUE(merged);
  EXPECT_EQ(merged->offset.toString(), "4");
  EXPECT_EQ(merged->nul, 8);
  // Another offset and terminator: the hull, and no certain end.
  same->offset = Int128Interval(12);
  same->nul = 12;
  EXPECT_EQ(one->offset.toString(), "4");
  merged = mergeBuffers(one, same);
  ASSERT_TRUE(merged);
  EXPECT_EQ(merged->offset.toString(), "4:12");
  EXPECT_EQ(merged->nul, -1);
  // No buffer on one path: none after.
  EXPECT_FALSE(mergeBuffers(one, SharedOptional<Buffer>()));
}

} // namespace
