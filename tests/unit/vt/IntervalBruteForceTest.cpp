// Cross-checks every interval operation against brute force over all values of 8-bit types
// (and of a few narrower and wider targets for conversions).
#include "vt/APSIntInterval.h"
#include "vt/IntervalConversions.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <vector>

using namespace tarvex;
using llvm::APInt;
using llvm::APSInt;

namespace {

// Runs the interval operations on 8-bit operands and compares each answer with one worked out in
// plain int64_t arithmetic over the operands' values. Operand ranges come from allRanges or
// samplePairs. Their exact, unwrapped results go into an ExpectedHull, which folds them back into
// the type through IntType, and sameRange compares the type and both ends. Where an operation
// gives up precision, the expected answer is the whole range of the type instead. 64 bits hold the
// unwrapped results, since the largest 8-bit product is 255 * 255 = 65025.
struct IntType {
  unsigned width;
  bool isUnsigned;
  int64_t lowest() const { return isUnsigned ? 0 : -(int64_t(1) << (width - 1)); }
  int64_t highest() const {
    return isUnsigned ? (int64_t(1) << width) - 1 : (int64_t(1) << (width - 1)) - 1;
  }
  // The shift needs a width below 63 to stay inside int64_t; the types here stop at 16 bits.
  int64_t modulus() const { return int64_t(1) << width; }
  // The value of an exact result after wrapping into the type's range.
  int64_t wrap(int64_t e) const {
    // The remainder takes the sign of the dividend, so a value below the range needs one more
    // modulus. For s8 and e = -200: -200 + 128 = -72, -72 + 256 = 184, and -128 + 184 = 56.
    int64_t m = modulus(), r = (e - lowest()) % m;
    return lowest() + (r < 0 ? r + m : r);
  }
  // Tells how many whole ranges e lies away from the type's own, which is turn 0. For s8, 127 is
  // in turn 0, 128 in turn 1 and -129 in turn -1.
  int64_t turns(int64_t e) const {
    int64_t d = e - lowest(), m = modulus();
    // Negative distances round down by hand. Plain division would truncate -1 / 256 to 0 and put
    // -129 in the same turn as -128, hiding a wrap.
    return d >= 0 ? d / m : -((-d + m - 1) / m);
  }
  std::string name() const { return (isUnsigned ? "u" : "s") + std::to_string(width); }
};

// The cast keeps the two's complement bits of a negative v, and the signed flag tells APInt to
// read that word as a sign-extended value.
APSInt bound(int64_t v, IntType t) { return APSInt(APInt(t.width, uint64_t(v), !t.isUnsigned), t.isUnsigned); }
APSIntInterval interval(int64_t lo, int64_t hi, IntType t) {
  return APSIntInterval(bound(lo, t), bound(hi, t));
}
// Needs at most 64 bits, and an unsigned value no larger than INT64_MAX, or the cast would turn it
// negative.
int64_t valueOf(const APSInt &x) { return x.isUnsigned() ? int64_t(x.getZExtValue()) : x.getSExtValue(); }

struct Range {
  int64_t lo, hi;
  bool single() const { return lo == hi; }
  bool contains(int64_t v) const { return lo <= v && v <= hi; }
};

/// Collects exact results and answers the interval the rules call for: the hull of the
/// wrapped results when they all lie in one turn, the whole range otherwise.
struct ExpectedHull {
  IntType type;
  bool any = false;
  int64_t lo = 0, hi = 0;
  // The first result replaces the initial zeros; without the flag, results 5 to 9 would give the
  // hull 0:9.
  void add(int64_t e) {
    if (!any || e < lo)
      lo = any ? std::min(lo, e) : e;
    if (!any || e > hi)
      hi = any ? std::max(hi, e) : e;
    any = true;
  }
  // Needs at least one added result. Ends in one turn keep their order when wrapped: u8 250:255
  // plus 10 is 260:265, both in turn 1, so 4:9. Ends in different turns do not: u8 0:5 minus 1 is
  // -1:4, so the answer is 0:255.
  Range result() const {
    if (type.turns(lo) != type.turns(hi))
      return {type.lowest(), type.highest()};
    return {type.wrap(lo), type.wrap(hi)};
  }
};

::testing::AssertionResult sameRange(const APSIntInterval &got, Range want, IntType t,
                                     const std::string &what) {
  // The type is compared first because valueOf drops it: a 5 of 8 bits and a 5 of 16 bits would
  // otherwise pass as equal.
  if (got.getBitWidth() != t.width || got.isUnsigned() != t.isUnsigned)
    return ::testing::AssertionFailure() << what << ": wrong type " << got.getBitWidth();
  if (valueOf(got.min) == want.lo && valueOf(got.max) == want.hi)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << what << " " << t.name() << ": got " << got.toString()
                                       << ", want " << want.lo << ":" << want.hi;
}

// Eight bits leave 256 * 257 / 2 = 32896 intervals per type, few enough to visit one by one.
const IntType kTypes[] = {{8, true}, {8, false}};

/// Every interval of the type (lo <= hi).
std::vector<Range> allRanges(IntType t) {
  std::vector<Range> out;
  // The counters are wider than the type, so they can step past highest() and end the loop; an
  // 8-bit counter would wrap round.
  for (int64_t lo = t.lowest(); lo <= t.highest(); ++lo)
    for (int64_t hi = lo; hi <= t.highest(); ++hi)
      out.push_back({lo, hi});
  return out;
}

/// Pairs to test a binary operation on: every pair of single values, every interval with a
/// set of single values on either side, and random pairs of ranges.
std::vector<std::pair<Range, Range>> samplePairs(IntType t) {
  std::vector<std::pair<Range, Range>> out;
  for (int64_t x = t.lowest(); x <= t.highest(); ++x)
    for (int64_t y = t.lowest(); y <= t.highest(); ++y)
      out.push_back({{x, x}, {y, y}});
  // 0 brings in zero divisors, and at 8 bits 7 is the last valid shift amount and 8 the first
  // invalid one. The fixed values, -128 above all, need a type of at least 8 bits.
  std::vector<int64_t> singles = {0, 1, 2, 3, 7, 8, 100, t.highest(), t.highest() - 1};
  if (!t.isUnsigned)
    for (int64_t v : {-1, -2, -8, -100, -128})
      singles.push_back(v);
  for (const Range &r : allRanges(t)) {
    // Single values are skipped because the pairs above already cover them.
    if (r.single() || (r.hi - r.lo) % 5 != 0) // a fifth of the ranges keeps the run short
      continue;
    for (int64_t v : singles) {
      out.push_back({r, {v, v}});
      out.push_back({{v, v}, r});
    }
  }
  // The fixed seed makes a failing pair come up again on the next run with the same library.
  std::mt19937 rng(12345);
  std::uniform_int_distribution<int64_t> any(t.lowest(), t.highest());
  for (int i = 0; i < 4000; ++i) {
    int64_t a = any(rng), b = any(rng), c = any(rng), d = any(rng);
    if (i % 2) { // short ranges reach every region
      // Masking gives 0 to 15 for negative draws too (-3 & 15 is 13), so b ends up at or above a,
      // and the cap keeps it inside the type.
      b = std::min(t.highest(), a + (b & 15));
      d = std::min(t.highest(), c + (d & 15));
    }
    // Independent draws may come in either order, while a Range needs lo <= hi for the loops over
    // it to run.
    out.push_back({{std::min(a, b), std::max(a, b)}, {std::min(c, d), std::max(c, d)}});
  }
  return out;
}

using IntervalOp = APSIntInterval (APSIntInterval::*)(const APSIntInterval &) const;

/// Checks an operation whose result is the wrap-aware hull of `exact(x, y)` over all pairs,
/// or, where `decidable` says no, the whole range.
void checkHullOp(const char *name, IntervalOp op, std::function<int64_t(int64_t, int64_t)> exact,
                 std::function<bool(Range, Range)> decidable = nullptr) {
  for (IntType t : kTypes) {
    for (auto [a, b] : samplePairs(t)) {
      APSIntInterval got = (interval(a.lo, a.hi, t).*op)(interval(b.lo, b.hi, t));
      Range want{t.lowest(), t.highest()};
      // exact is not called for undecidable pairs, which keeps the division by zero out of the
      // brute force itself.
      if (!decidable || decidable(a, b)) {
        ExpectedHull h{t};
        for (int64_t x = a.lo; x <= a.hi; ++x)
          for (int64_t y = b.lo; y <= b.hi; ++y)
            h.add(exact(x, y));
        want = h.result();
      }
      // A failed assertion leaves only this function: the first mismatch ends the sweep of this
      // operation, and the calling test goes on with its next one.
      ASSERT_TRUE(sameRange(got, want, t, name))
          << " a=" << a.lo << ":" << a.hi << " b=" << b.lo << ":" << b.hi;
    }
  }
}

// One zero among the divisors is enough to make the quotient undecidable, so -1:1 counts as well
// as 0:0.
bool excludesZero(Range, Range b) { return !b.contains(0); }

TEST(IntervalBruteForce, AddSubtract) {
  checkHullOp("add", &APSIntInterval::add, [](int64_t x, int64_t y) { return x + y; });
  checkHullOp("subtract", &APSIntInterval::subtract, [](int64_t x, int64_t y) { return x - y; });
}

TEST(IntervalBruteForce, Multiply) {
  // Unsigned products wrap; signed products saturate at the type limits.
  for (IntType t : kTypes) {
    for (auto [a, b] : samplePairs(t)) {
      APSIntInterval got = interval(a.lo, a.hi, t).multiply(interval(b.lo, b.hi, t));
      ExpectedHull h{t};
      // Signed products are clamped before they are added, so they stay in turn 0 and cannot widen
      // to the whole range by wrapping: s8 -100 * 2 gives -128. Unsigned ones go in exact: u8 16 *
      // 16 = 256 wraps to 0.
      for (int64_t x = a.lo; x <= a.hi; ++x)
        for (int64_t y = b.lo; y <= b.hi; ++y)
          h.add(t.isUnsigned ? x * y : std::clamp(x * y, t.lowest(), t.highest()));
      ASSERT_TRUE(sameRange(got, h.result(), t, "multiply"))
          << " a=" << a.lo << ":" << a.hi << " b=" << b.lo << ":" << b.hi;
    }
  }
}

TEST(IntervalBruteForce, Divide) {
  // The one signed overflow, -128 / -1 = 128, is representable in int64_t. Alone it wraps to -128;
  // with -100 / -1 = 100 beside it the turns differ and the whole range is expected.
  checkHullOp("divide", &APSIntInterval::divide, [](int64_t x, int64_t y) { return x / y; },
              excludesZero);
}

TEST(IntervalBruteForce, RemainderIsSoundAndExactForSingleValues) {
  for (IntType t : kTypes) {
    for (auto [a, b] : samplePairs(t)) {
      APSIntInterval got = interval(a.lo, a.hi, t).remainder(interval(b.lo, b.hi, t));
      if (b.contains(0)) {
        ASSERT_TRUE(sameRange(got, {t.lowest(), t.highest()}, t, "remainder by zero"));
        continue;
      }
      if (a.single() && b.single()) {
        int64_t r = a.lo % b.lo;
        ASSERT_TRUE(sameRange(got, {r, r}, t, "remainder"));
        continue;
      }
      ASSERT_LE(valueOf(got.min), valueOf(got.max)) << got.toString();
      // Ranges are checked for soundness only: a wider interval than necessary passes too, so
      // precision has to be tested elsewhere.
      for (int64_t x = a.lo; x <= a.hi; ++x)
        for (int64_t y = b.lo; y <= b.hi; ++y)
          ASSERT_TRUE(valueOf(got.min) <= x % y && x % y <= valueOf(got.max))
              << x << " % " << y << " outside " << got.toString();
    }
  }
}

TEST(IntervalBruteForce, BitwiseOperators) {
  for (IntType t : kTypes) {
    Range whole{t.lowest(), t.highest()};
    for (auto [a, b] : samplePairs(t)) {
      APSIntInterval ia = interval(a.lo, a.hi, t), ib = interval(b.lo, b.hi, t);
      bool singles = a.single() && b.single();
      // Despite its name this takes any bitwise function and returns the hull of its results. Both
      // operand ranges hold at least one value, so the starting extremes are replaced.
      auto exactOr = [&](auto f) -> Range {
        int64_t lo = INT64_MAX, hi = INT64_MIN;
        for (int64_t x = a.lo; x <= a.hi; ++x)
          for (int64_t y = b.lo; y <= b.hi; ++y) {
            int64_t r = t.wrap(f(x, y));
            lo = std::min(lo, r);
            hi = std::max(hi, r);
          }
        return {lo, hi};
      };
      auto andOf = [](int64_t x, int64_t y) { return x & y; };
      auto xorOf = [](int64_t x, int64_t y) { return x ^ y; };
      auto orOf = [](int64_t x, int64_t y) { return x | y; };
      ASSERT_TRUE(sameRange(ia.bitAnd(ib), singles ? exactOr(andOf) : whole, t, "and"));
      ASSERT_TRUE(sameRange(ia.bitXor(ib), singles ? exactOr(xorOf) : whole, t, "xor"));
      // Bitwise or is not symmetric in precision: a single right operand gives the exact hull even
      // for a range on the left, while a range on the right gives the whole range.
      ASSERT_TRUE(sameRange(ia.bitOr(ib), b.single() ? exactOr(orOf) : whole, t, "or"))
          << " a=" << a.lo << ":" << a.hi << " b=" << b.lo;
    }
  }
}

TEST(IntervalBruteForce, Shifts) {
  for (IntType t : kTypes) {
    Range whole{t.lowest(), t.highest()};
    for (auto [a, b] : samplePairs(t)) {
      APSIntInterval ia = interval(a.lo, a.hi, t), ib = interval(b.lo, b.hi, t);
      // An amount that is negative or reaches the width makes the result unknown, as does a range
      // on either side.
      bool known = a.single() && b.single() && b.lo >= 0 && b.lo < int64_t(t.width);
      Range left = whole, right = whole;
      if (known) {
        // Multiplying by a power of two gives the exact shifted value, which then wraps: s8 -100
        // shifted by 1 is -200, hence 56.
        int64_t l = t.wrap(a.lo * (int64_t(1) << b.lo));
        // Right shift floors for signed values (arithmetic) and truncates unsigned ones.
        int64_t r = a.lo >> b.lo;
        left = {l, l};
        right = {r, r};
      }
      ASSERT_TRUE(sameRange(ia.shiftLeft(ib), left, t, "shiftLeft")) << a.lo << "<<" << b.lo;
      ASSERT_TRUE(sameRange(ia.shiftRight(ib), right, t, "shiftRight")) << a.lo << ">>" << b.lo;
    }
  }
}

TEST(IntervalBruteForce, Comparisons) {
  using Pred = std::function<bool(int64_t, int64_t)>;
  using Cmp = TriState (APSIntInterval::*)(const APSIntInterval &) const;
  const std::pair<Cmp, Pred> table[] = {
      {&APSIntInterval::less, [](int64_t x, int64_t y) { return x < y; }},
      {&APSIntInterval::greater, [](int64_t x, int64_t y) { return x > y; }},
      {&APSIntInterval::lessEqual, [](int64_t x, int64_t y) { return x <= y; }},
      {&APSIntInterval::greaterEqual, [](int64_t x, int64_t y) { return x >= y; }},
      {&APSIntInterval::equal, [](int64_t x, int64_t y) { return x == y; }},
      {&APSIntInterval::notEqual, [](int64_t x, int64_t y) { return x != y; }},
  };
  for (IntType t : kTypes)
    for (auto [a, b] : samplePairs(t)) {
      APSIntInterval ia = interval(a.lo, a.hi, t), ib = interval(b.lo, b.hi, t);
      for (size_t k = 0; k < std::size(table); ++k) {
        bool sawTrue = false, sawFalse = false;
        for (int64_t x = a.lo; x <= a.hi && !(sawTrue && sawFalse); ++x)
          for (int64_t y = b.lo; y <= b.hi && !(sawTrue && sawFalse); ++y)
            (table[k].second(x, y) ? sawTrue : sawFalse) = true;
        // Both operands hold a value, so at least one flag is set and a missing true means No. For
        // 1:3 less than 3:4, 1 < 3 holds and 3 < 3 does not, so Possibly.
        TriState want = sawTrue && sawFalse ? TriState::Possibly
                        : sawTrue           ? TriState::Yes
                                            : TriState::No;
        ASSERT_EQ((ia.*table[k].first)(ib), want)
            << "comparison " << k << " a=" << a.lo << ":" << a.hi << " b=" << b.lo << ":" << b.hi;
      }
    }
}

TEST(IntervalBruteForce, UnaryOperationsOverAllIntervals) {
  for (IntType t : kTypes)
    for (Range r : allRanges(t)) {
      APSIntInterval i = interval(r.lo, r.hi, t);
      ExpectedHull inc{t}, dec{t}, neg{t}, cpl{t};
      bool hasZero = false, hasNonZero = false, hasPos = false, hasNeg = false, hasNonNeg = false;
      for (int64_t x = r.lo; x <= r.hi; ++x) {
        inc.add(x + 1);
        dec.add(x - 1);
        // Zero decides the unsigned case: -0 stays in turn 0 while the negatives of 1 to 5 fall in
        // turn -1. So u8 0:5 gives the whole range and 1:5 gives 251:255.
        neg.add(-x);
        // In int64_t the complement of an unsigned value is negative: ~5 is -6, which wraps to 250
        // for u8.
        cpl.add(t.wrap(~x));
        (x == 0 ? hasZero : hasNonZero) = true;
        hasPos |= x > 0;
        hasNeg |= x < 0;
        hasNonNeg |= x >= 0;
      }
      // Increment and decrement change the interval in place, so each works on a fresh copy and i
      // stays intact for the checks below.
      APSIntInterval j = i;
      j.increment();
      ASSERT_TRUE(sameRange(j, inc.result(), t, "increment")) << r.lo << ":" << r.hi;
      j = i;
      j.decrement();
      ASSERT_TRUE(sameRange(j, dec.result(), t, "decrement")) << r.lo << ":" << r.hi;
      ASSERT_TRUE(sameRange(i.negate(), neg.result(), t, "negate")) << r.lo << ":" << r.hi;
      ASSERT_TRUE(sameRange(i.complement(), cpl.result(), t, "complement"));
      Range notWant = !hasZero ? Range{0, 0} : !hasNonZero ? Range{1, 1} : Range{0, 1};
      ASSERT_TRUE(sameRange(i.logicalNot(), notWant, t, "logicalNot"));
      // The first flag says some value has the property, the second that some value lacks it; for
      // isPositive, zero counts among those that lack it.
      auto tri = [](bool some, bool others) {
        return some && others ? TriState::Possibly : some ? TriState::Yes : TriState::No;
      };
      ASSERT_EQ(i.isZero(), tri(hasZero, hasNonZero));
      ASSERT_EQ(i.isPositive(), tri(hasPos, hasZero || hasNeg));
      ASSERT_EQ(i.isNegative(), tri(hasNeg, hasNonNeg));
      ASSERT_EQ(i.isNonNegative(), tri(hasNonNeg, hasNeg));
    }
}

TEST(IntervalBruteForce, ConversionsOverAllIntervals) {
  const IntType targets[] = {{4, true}, {4, false}, {5, true}, {7, false}, {8, true},
                             {8, false}, {9, true}, {12, false}, {16, true}, {16, false}};
  for (IntType from : kTypes)
    for (IntType to : targets)
      for (Range r : allRanges(from)) {
        // The hull takes the target's type, so the source values wrap into it: u8 250:255 becomes
        // s8 -6:-1, while 127:128 straddles the s8 limit and gives the whole range.
        ExpectedHull h{to};
        for (int64_t x = r.lo; x <= r.hi; ++x)
          h.add(x);
        APSIntInterval got = convertInterval(interval(r.lo, r.hi, from), to.width, to.isUnsigned);
        ASSERT_TRUE(sameRange(got, h.result(), to, "convert " + from.name()))
            << r.lo << ":" << r.hi;
      }
}

TEST(IntervalBruteForce, ConversionFromSixteenBitsSample) {
  IntType from{16, false}, to{8, true};
  std::mt19937 rng(7);
  std::uniform_int_distribution<int64_t> any(from.lowest(), from.highest());
  for (int i = 0; i < 20000; ++i) {
    // Odd rounds span at most 511 values past a, short enough to often fit one turn of the
    // 256-value target; independent draws rarely do. The cap below keeps b inside 16 bits.
    int64_t a = any(rng), b = i % 2 ? a + (any(rng) & 511) : any(rng);
    b = std::min(b, from.highest());
    Range r{std::min(a, b), std::max(a, b)};
    ExpectedHull h{to};
    h.add(r.lo);
    h.add(r.hi); // the identity is monotone: its ends bound every value
    ASSERT_TRUE(sameRange(convertInterval(interval(r.lo, r.hi, from), 8, true), h.result(), to,
                          "convert s16"))
        << r.lo << ":" << r.hi;
  }
}

} // namespace
