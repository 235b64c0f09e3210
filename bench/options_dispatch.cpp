// Cost of parsing and dispatching option words (lookup by longest prefix, checks,
// handler) over a registry holding the whole catalogue.
#include "contexts/LintContextManager.h"
#include "diag/catalogue/Catalogue.h"
#include "core/Lint.h"
#include "core/ThreadState.h"
#include "options/OptionRegistry.h"

#include <benchmark/benchmark.h>

using namespace tarvex;

namespace {

OptionRegistry &readyRegistry() {
  static OptionRegistry &registry = [] () -> OptionRegistry & {
    initializeCatalogue();
    registerSystemDiagnostics(*currentLint().globalDiagnostics().getDiagnosticIDs());
    OptionRegistry &r = currentLint().optionRegistry();
    registerAllOptions(r);
    return r;
  }();
  return registry;
}

void BM_Dispatch100kWords(benchmark::State &state) {
  OptionRegistry &registry = readyRegistry();
  threadState().isMainThread = true;
  // Words whose handlers are in place and that issue no message when repeated.
  const char *words[] = {"-e714", "+e714", "+ffb", "-ffb", "-elibmacro(714)", "-w4",
                         "-elib(715)", "++ffb", "--ffb", "-save", "-restore", "-w3"};
  constexpr size_t kWords = 100000;
  for (auto _ : state) {
    for (size_t i = 0; i < kWords; ++i) {
      OptionInvocation invocation;
      const char *word = words[i % (sizeof words / sizeof *words)];
      parseOptionString(registry, word, invocation, OriginOptionFile, UniversalLocation());
      dispatchOption(registry, invocation);
    }
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kWords));
}
BENCHMARK(BM_Dispatch100kWords)->Unit(benchmark::kMillisecond);

void BM_LookupOnly(benchmark::State &state) {
  OptionRegistry &registry = readyRegistry();
  OptionInvocation invocation;
  invocation.nameText = "-esym";
  invocation.opener = '(';
  for (auto _ : state)
    benchmark::DoNotOptimize(findOptionSpec(registry, invocation, false));
}
BENCHMARK(BM_LookupOnly);

} // namespace
