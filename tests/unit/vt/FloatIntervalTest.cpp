// Float intervals: arithmetic, comparisons with NaNs, text.
#include "vt/FloatInterval.h"

#include <gtest/gtest.h>

using namespace tarvex;
using llvm::APFloat;

namespace {

// Checks interval arithmetic, three-valued comparisons and text on intervals built from plain
// doubles. Comparisons answer Yes or No only when the ends settle it for all values, and Possibly
// otherwise. Both ends of an interval and both operands must share one float format, which the
// last test enforces by expecting the process to die.
FloatInterval fr(double lo, double hi) { return FloatInterval(APFloat(lo), APFloat(hi)); }
// A NaN in double format, so it can be paired with the ends that fr makes.
APFloat nan() { return APFloat::getNaN(APFloat::IEEEdouble()); }

TEST(FloatInterval, Arithmetic) {
  struct Case {
    FloatInterval got;
    const char *text;
  };
  // A product takes its limits from all four end products: -2:3 times -1:4 gives 2, -8, -3 and 12,
  // hence -8:12. Subtraction crosses the ends: 10 - 5 and 10 - 1 give 5:9. Equal ends print as one
  // value.
  const Case cases[] = {
      {fr(1, 2).add(fr(0.5, 0.5)), "1.5:2.5"},
      {fr(10, 10).subtract(fr(1, 5)), "5:9"},
      {fr(-2, 3).multiply(fr(-1, 4)), "-8:12"},
      {fr(1, 2).divide(fr(0, 0)), "+Inf"},
      {fr(-1, 2).negate(), "-2:1"},
      {fr(0.1, 0.1).add(fr(0.2, 0.2)), "0.30000000000000004"},
      {fr(1.5, 1.5), "1.5"},
      // A NaN product stays the choice only when it comes first.
      {FloatInterval(nan(), APFloat(1.0)).multiply(fr(1, 1)), "NaN:NaN"},
      {FloatInterval(APFloat(1.0), nan()).multiply(fr(1, 1)), "1"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(c.got.toString(), c.text);
}

TEST(FloatInterval, Comparisons) {
  using T = TriState;
  struct Case {
    FloatInterval a, b;
    TriState less, greater, equal, lessEqual;
  };
  // In 1:3 against 3:4 the values meet only at 3: less may fail there, equal may hold there, and
  // greater cannot hold at all.
  const Case cases[] = {
      {fr(1, 2), fr(3, 4), T::Yes, T::No, T::No, T::Yes},
      {fr(1, 3), fr(3, 4), T::Possibly, T::No, T::Possibly, T::Possibly},
      {fr(3, 4), fr(1, 3), T::No, T::Possibly, T::Possibly, T::Possibly},
      // The same interval twice holds two values that may differ.
      {fr(1, 2), fr(1, 2), T::Possibly, T::Possibly, T::Possibly, T::Possibly},
      {fr(2, 2), fr(2, 2), T::No, T::No, T::Yes, T::Yes},
      {fr(1, 2), fr(1.5, 3), T::Possibly, T::Possibly, T::Possibly, T::Possibly},
      {fr(1, 2), fr(2, 3), T::Possibly, T::No, T::Possibly, T::Possibly},
      {FloatInterval(nan()), fr(1, 2), T::Possibly, T::Possibly, T::Possibly, T::Possibly},
      {FloatInterval(APFloat(1.0), nan()), fr(0, 0.5), T::No, T::Yes, T::No, T::No},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.a.toString() + " vs " + c.b.toString());
    EXPECT_EQ(c.a.less(c.b), c.less);
    EXPECT_EQ(c.a.greater(c.b), c.greater);
    EXPECT_EQ(c.a.equal(c.b), c.equal);
    // The table has no column for notEqual; it must be the exact inversion of equal, with Possibly
    // staying possible either way.
    EXPECT_EQ(c.a.notEqual(c.b), invert(c.equal));
    EXPECT_EQ(c.a.lessEqual(c.b), c.lessEqual);
  }
  // greaterEqual combines equal and greater, so touching ranges stay "possibly".
  EXPECT_EQ(fr(3, 4).greaterEqual(fr(1, 3)), TriState::Possibly);
  EXPECT_EQ(fr(3, 4).greaterEqual(fr(1, 2)), TriState::Yes);
  EXPECT_EQ(fr(1, 2).greaterEqual(fr(3, 4)), TriState::No);
}

TEST(FloatInterval, MixedFormatsAreInternalErrors) {
  FloatInterval single(APFloat(1.0f));
  // A death test runs its statement in a child process, so the test itself goes on to the next
  // check.
  EXPECT_DEATH(single.add(fr(1, 1)), "");
  // Here the constructor has to refuse, before any arithmetic, because the two ends differ in
  // format.
  EXPECT_DEATH(FloatInterval(APFloat(1.0f), APFloat(2.0)), "");
}

} // namespace
