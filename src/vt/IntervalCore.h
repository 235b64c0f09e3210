// Bound-type-independent parts of the interval domain: the comparison table, the sign
// queries and the wrap-aware hull of corner results. Shared by the arbitrary-precision
// intervals and the fixed 128-bit form so both answer alike.
#pragma once
#include "vt/TriState.h"

#include <cstddef>
#include <optional>
#include <utility>

namespace tarvex::vt::core {

/// Number of times 2^width the exact result of a bound operation lies away from its
/// wrapped value: exact = turns * 2^width + wrapped, with wrapped inside the type's range.
using Turns = __int128;

/// An exact result of a bound operation, kept as its wrapped value and its turns. Ordering
/// by (turns, wrapped value in the bounds' order) is the order of the exact results.
template <class Bound> struct Exact {
  Turns turns;
  Bound value;
};

/// The positions of the smallest and largest of the exact results (see `uniformHull`), or
/// nothing when they lie in different turns.
template <class Bound, class Cmp>
std::optional<std::pair<size_t, size_t>> uniformHullEnds(const Exact<Bound> *results, size_t count,
                                                         Cmp cmp) {
  auto less = [&](const Exact<Bound> &x, const Exact<Bound> &y) {
    return x.turns != y.turns ? x.turns < y.turns : cmp(x.value, y.value) < 0;
  };
  size_t lo = 0, hi = 0;
  for (size_t i = 1; i < count; ++i) {
    if (less(results[i], results[lo]))
      lo = i;
    if (less(results[hi], results[i]))
      hi = i;
  }
  if (results[lo].turns != results[hi].turns)
    return std::nullopt;
  return std::make_pair(lo, hi);
}

/// The smallest and largest of the exact results; their wrapped values when both lie in the
/// same turn (then every exact result between them wraps uniformly and the hull is exact),
/// nothing when the results straddle a multiple of 2^width (the caller then answers the
/// whole range).
template <class Bound, class Cmp>
std::optional<std::pair<Bound, Bound>> uniformHull(const Exact<Bound> *results, size_t count,
                                                   Cmp cmp) {
  std::optional<std::pair<size_t, size_t>> ends = uniformHullEnds(results, count, cmp);
  if (!ends)
    return std::nullopt;
  return std::make_pair(results[ends->first].value, results[ends->second].value);
}

/// The comparison table of two intervals a and b: the test for 1 first, then the test for
/// 0, otherwise 2. `cmp(x, y)` orders two bounds (<0, 0, >0).
template <class Bound, class Cmp> struct Comparison {
  const Bound &aMin, &aMax, &bMin, &bMax;
  Cmp cmp;

  TriState less() const { return decide(cmp(aMax, bMin) < 0, cmp(aMin, bMax) >= 0); }
  TriState greater() const { return decide(cmp(aMin, bMax) > 0, cmp(aMax, bMin) <= 0); }
  TriState lessEqual() const { return decide(cmp(aMax, bMin) <= 0, cmp(aMin, bMax) > 0); }
  TriState greaterEqual() const { return decide(cmp(aMin, bMax) >= 0, cmp(aMax, bMin) < 0); }
  TriState equal() const {
    bool same = cmp(aMin, aMax) == 0 && cmp(bMin, bMax) == 0 && cmp(aMin, bMin) == 0;
    return decide(same, cmp(aMin, bMax) > 0 || cmp(bMin, aMax) > 0);
  }
  TriState notEqual() const { return invert(equal()); }

private:
  static TriState decide(bool yes, bool no) {
    return yes ? TriState::Yes : no ? TriState::No : TriState::Possibly;
  }
};

template <class Bound, class Cmp>
Comparison<Bound, Cmp> compare(const Bound &aMin, const Bound &aMax, const Bound &bMin,
                               const Bound &bMax, Cmp cmp) {
  return Comparison<Bound, Cmp>{aMin, aMax, bMin, bMax, cmp};
}

/// The sign queries of one interval. `sign(x)` gives -1, 0 or 1 for a bound (an unsigned
/// bound is never negative).
template <class Bound, class Sign> struct SignQueries {
  const Bound &min, &max;
  Sign sign;

  TriState isPositive() const { return count(sign(min) > 0, sign(max) > 0); }
  TriState isNegative() const { return count(sign(min) < 0, sign(max) < 0); }
  TriState isNonNegative() const {
    bool lo = sign(min) >= 0, hi = sign(max) >= 0;
    return lo && hi ? TriState::Yes : !lo && !hi ? TriState::No : TriState::Possibly;
  }
  TriState isZero() const {
    // No zero where both bounds are positive or both negative.
    const int lo = sign(min), hi = sign(max);
    if ((lo > 0 && hi > 0) || (lo < 0 && hi < 0))
      return TriState::No;
    return lo == 0 && hi == 0 ? TriState::Yes : TriState::Possibly;
  }

private:
  // 1 when both bounds have the property, 2 when one of them has it, 0 otherwise.
  static TriState count(bool lo, bool hi) {
    return lo && hi ? TriState::Yes : lo || hi ? TriState::Possibly : TriState::No;
  }
};

template <class Bound, class Sign>
SignQueries<Bound, Sign> signQueries(const Bound &min, const Bound &max, Sign sign) {
  return SignQueries<Bound, Sign>{min, max, sign};
}

} // namespace tarvex::vt::core
