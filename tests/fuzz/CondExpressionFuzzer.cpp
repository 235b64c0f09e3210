// Fuzz target: the expression of a -cond option, parsed, dumped, evaluated with its
// messages collected, and an option list expanded with the captures it made.
#include "FuzzInput.h"

#include "semantics/CondExpression.h"
#include "semantics/TreePrinter.h"

#include "llvm/Support/raw_ostream.h"

using namespace tarvex;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  auto parser = createCondExpressionParser(fuzz::inputText(data, size));
  cond::CondExpressionPtr root = parser->parseExpression(0);
  if (parser->hadError || !root)
    return 0;
  llvm::raw_null_ostream sink;
  TreePrinter printer(/*compact=*/false, sink);
  root->print(printer, /*isLast=*/true);
  CondEvaluationContext context;
  size_t messages = 0;
  context.report = [&](CondMessage, const std::string &) { ++messages; };
  (void)evaluateCondExpression(context, *root);
  (void)expandDollarReferences("-e$a$ $x$ $$", context);
  return 0;
}
