// Fuzz target: a semantic expression as -sem and -parse-semantic-expression read it,
// parsed, dumped, sorted, evaluated over a few integer arguments and printed.
#include "FuzzInput.h"

#include "semantics/SemEvaluation.h"
#include "semantics/SemExpression.h"
#include "vt/Value.h"

#include "llvm/Support/raw_ostream.h"

using namespace tarvex;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  auto parser = createSemExpressionParser(fuzz::inputText(data, size));
  sem::SemExpressionPtr root = parser->parseExpression(0);
  llvm::raw_null_ostream sink;
  printSemTree(*root, /*compact=*/false, sink);
  printSemTree(*root, /*compact=*/true, sink);
  (void)referencesReturnValue(root.get());
  (void)isReturnNullComparison(root.get());
  // The printers and tree checks above also run after a parse error; evaluation is limited to
  // expressions that parsed without one.
  if (parser->hadError)
    return 0;
  auto value = [](int64_t min, int64_t max) {
    return std::make_unique<IntegerValue>(
        APSIntInterval(llvm::APSInt::get(min), llvm::APSInt::get(max)));
  };
  // The ranges differ in sign: 0 to 20 includes zero, -5 to -1 is wholly negative, and the last
  // spans all of int64_t.
  auto small = value(0, 20), negative = value(-5, -1), wide = value(INT64_MIN, INT64_MAX);
  // Holds plain pointers, so the three owners above must outlive the evaluation.
  std::vector<const Value *> arguments = {small.get(), negative.get(), wide.get()};
  SemEvaluationContext context;
  (void)evaluateSemanticExpression(context, *root, nullptr, arguments);
  // Prints at two depths with the context evaluation used, resetting the flag for each pass.
  for (int32_t depth : {0, 1}) {
    bool unexpanded = false;
    (void)printSemanticExpression(context, root.get(), depth, unexpanded);
  }
  return 0;
}
