// Cost per operation of the integer intervals of value tracking, at common widths.
#include "vt/APSIntInterval.h"
#include "vt/Int128Interval.h"
#include "vt/IntervalConversions.h"

#include <benchmark/benchmark.h>

using namespace tarvex;
using llvm::APInt;
using llvm::APSInt;

namespace {

// Builds an interval of the given width from 64-bit bounds. For a signed interval the bounds are
// sign-extended, so -1000 stays -1000 at 128 bits instead of turning into a large positive number.
APSIntInterval range(int64_t lo, int64_t hi, unsigned width, bool isUnsigned) {
  return APSIntInterval(APSInt(APInt(width, uint64_t(lo), !isUnsigned), isUnsigned),
                        APSInt(APInt(width, uint64_t(hi), !isUnsigned), isUnsigned));
}

// The width comes from the benchmark's argument. The left operand spans zero, while the right one,
// 3 to 70, leaves zero out, so Divide and Remainder are timed without a zero divisor. Passing both
// operands through DoNotOptimize on each pass keeps the compiler from computing the result once
// and reusing it.
template <class Op> void run(benchmark::State &state, Op op) {
  unsigned width = static_cast<unsigned>(state.range(0));
  APSIntInterval a = range(-1000, 5000, width, false), b = range(3, 70, width, false);
  for (auto _ : state) {
    benchmark::DoNotOptimize(a);
    benchmark::DoNotOptimize(b);
    auto r = op(a, b);
    benchmark::DoNotOptimize(r);
  }
}

// The expression must name its operands a and b, the lambda's parameters. The last line has no
// semicolon because each use supplies it.
#define TRVX_INTERVAL_BENCH(name, expr)                                                        \
  void BM_##name(benchmark::State &state) {                                                    \
    run(state, [](const APSIntInterval &a, const APSIntInterval &b) { return expr; });         \
  }                                                                                            \
  BENCHMARK(BM_##name)->Arg(32)->Arg(64)->Arg(128)

TRVX_INTERVAL_BENCH(Add, a.add(b));
TRVX_INTERVAL_BENCH(Subtract, a.subtract(b));
TRVX_INTERVAL_BENCH(Multiply, a.multiply(b));
TRVX_INTERVAL_BENCH(Divide, a.divide(b));
TRVX_INTERVAL_BENCH(Remainder, a.remainder(b));
// The right operand is built from the lower bound 3 alone, and building it is part of the measured
// time.
TRVX_INTERVAL_BENCH(BitOrRangeWithValue, a.bitOr(APSIntInterval(b.min)));
TRVX_INTERVAL_BENCH(Negate, a.negate());
TRVX_INTERVAL_BENCH(Less, a.less(b));
TRVX_INTERVAL_BENCH(Equal, a.equal(b));
TRVX_INTERVAL_BENCH(ConvertNarrowing, convertInterval(a, 16, true));
TRVX_INTERVAL_BENCH(ToInt64, toInt64Interval(a));
TRVX_INTERVAL_BENCH(Merge, mergeIntervals(a, b));
TRVX_INTERVAL_BENCH(ToString, a.toString());
TRVX_INTERVAL_BENCH(Copy, APSIntInterval(a));

void BM_Increment(benchmark::State &state) {
  run(state, [](const APSIntInterval &a, const APSIntInterval &) {
    // The operand is const, so the increment works on a copy; the Copy benchmark shows how much of
    // the time that takes.
    APSIntInterval r = a;
    r.increment();
    return r;
  });
}
BENCHMARK(BM_Increment)->Arg(32)->Arg(64)->Arg(128);

// Uses the same bounds as run, so the fixed-width figures can be set beside the Add and Multiply
// ones. There is no width to choose, hence no argument.
template <class Op> void runFixed(benchmark::State &state, Op op) {
  Int128Interval a(-1000, 5000), b(3, 70);
  for (auto _ : state) {
    benchmark::DoNotOptimize(a);
    benchmark::DoNotOptimize(b);
    auto r = op(a, b);
    benchmark::DoNotOptimize(r);
  }
}

void BM_Fixed128Add(benchmark::State &state) {
  runFixed(state, [](const Int128Interval &a, const Int128Interval &b) { return a.add(b); });
}
void BM_Fixed128Multiply(benchmark::State &state) {
  runFixed(state, [](const Int128Interval &a, const Int128Interval &b) { return a.multiply(b); });
}
void BM_Fixed128Greater(benchmark::State &state) {
  runFixed(state, [](const Int128Interval &a, const Int128Interval &b) { return a.greater(b); });
}
void BM_Fixed128FromInterval(benchmark::State &state) {
  // The source interval is built once outside the loop, which leaves the conversion alone to be
  // timed.
  APSIntInterval a = range(-1000, 5000, 32, false);
  for (auto _ : state) {
    benchmark::DoNotOptimize(a);
    auto r = Int128Interval::fromInterval(a);
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_Fixed128Add);
BENCHMARK(BM_Fixed128Multiply);
BENCHMARK(BM_Fixed128Greater);
BENCHMARK(BM_Fixed128FromInterval);

} // namespace
