/*
 * Runs condition texts through the parser and evaluator and compares the resulting number, the
 * reported messages and the parse errors with tables. `run` ties the stages together: it parses,
 * installs a message handler, evaluates, and hands back value and messages as one outcome.
 * Captures stored by a `~` match stay in the context, so a test that expands `$name$` references
 * afterwards has to pass its own context to `run`.
 */
#include "semantics/CondExpression.h"

#include <gtest/gtest.h>

using namespace tarvex;

namespace {

struct Outcome {
  double value;
  std::vector<std::string> messages;
};

Outcome run(const std::string &text, CondEvaluationContext *shared = nullptr) {
  auto parser = createCondExpressionParser(text);
  auto root = parser->parseExpression(0);
  EXPECT_FALSE(parser->hadError) << text;
  CondEvaluationContext local;
  CondEvaluationContext &context = shared ? *shared : local;
  Outcome outcome;
  // Installed anew on each call, even for a shared context, because it appends to the outcome of
  // this call.
  context.report = [&](CondMessage m, const std::string &t) {
    outcome.messages.push_back((m == CondMessage::RegexError ? "366 " : "368 ") + t);
  };
  outcome.value = evaluateCondExpression(context, *root);
  return outcome;
}

TEST(CondExpression, Values) {
  // An operand error yields 0 along with its message. Integer division truncates toward zero, so
  // `-7 // 2` is -3 and not -4, and the remainder takes the sign of the left operand. `0 && x`
  // still reports `x`, because a false left side does not keep the right side from being
  // evaluated.
  struct Case {
    const char *text;
    double value;
    std::vector<std::string> messages;
  } cases[] = {
      {"'abc' == 'abc'", 1, {}},
      {"'abc' < 'abd'", 1, {}},
      {"'ab' < 'abc'", 1, {}},
      {"('a') == 'a'", 0, {"368 bad type for operator '==': operands must both be numeric or string"}},
      {"'a' + 1", 0, {"368 bad type for operator '+': operands must be numeric"}},
      {"7 // 2", 3, {}},
      {"-7 // 2", -3, {}},
      {"7 mod -3", 1, {}},
      {"-7 mod 3", -1, {}},
      {"7.5 fmod 2", 1.5, {}},
      {"1 / 0", 0, {"368 zero cannot be the right-hand operand to operator '/'"}},
      {"1 mod 0.5", 0, {"368 zero cannot be the right-hand operand to operator 'mod'"}},
      {"-2147483648 mod -1", 0,
       {"368 operand or result out of the 32-bit integer range for operator 'mod'"}},
      {"0 && x", 0, {"368 unknown identifier 'x'"}},
      {"'abc' ~ 'b'", 1, {}},
      {"1 ~ 'a'", 0, {"368 bad type for operator '~': operands must be strings"}},
      {"!'abc'", 1, {}},
      {"'abc'", 0, {}},
      {"true + false", 1, {}},
      {"0x10", 16, {}},
      {"1 - 2 - 3", -4, {}},
      {"0 ? 1 : 0 ? 2 : 3", 3, {}},
  };
  for (const Case &c : cases) {
    Outcome o = run(c.text);
    EXPECT_EQ(o.value, c.value) << c.text;
    EXPECT_EQ(o.messages, c.messages) << c.text;
  }
}

TEST(CondExpression, ParseErrors) {
  struct Case {
    const char *text;
    std::vector<std::pair<std::string, std::string>> errors;
  } cases[] = {
      {"", {{"unexpected end of input", "<EOF>"}}},
      {"1 2", {}},
      {"1 | 2", {}},
      {"model", {{"unexpected token", "mod"}}},
      {".", {{"unrecognized token", "."}, {"unexpected end of input", "<EOF>"}}},
      {"(1", {{"expected ')'", "<END>"}}},
      {"f(1 2,)", {}},
      {"'abc", {}},
  };
  for (const Case &c : cases) {
    auto parser = createCondExpressionParser(c.text);
    // Input left after a complete expression is no error here: `1 2` gives an empty list.
    parser->parseExpression(0);
    EXPECT_EQ(parser->errors, c.errors) << c.text;
  }
  auto deep = createCondExpressionParser(std::string(100000, '(') + "1");
  deep->parseExpression(0);
  EXPECT_EQ(deep->errors.front().first, "expression nested too deeply");
}

TEST(CondExpression, CapturesExpandDollarReferences) {
  CondEvaluationContext context;
  EXPECT_EQ(run("'v=12' ~ 'v=(?<num>[0-9]+)'", &context).value, 1);
  EXPECT_EQ(expandDollarReferences("-e$num$", context), "-e12");
  EXPECT_EQ(expandDollarReferences("$other$", context), "$other$");
  // The dollar that ends an unknown name can open the next reference: `$other` is copied and
  // `$num$` becomes 12.
  EXPECT_EQ(expandDollarReferences("$other$num$", context), "$other12");
  EXPECT_EQ(expandDollarReferences("$5 and $num$", context), "$5 and 12");
  EXPECT_EQ(expandDollarReferences("x$num", context), "x$num");
  // A failed match leaves `num` known but empty, so the reference now expands to nothing instead
  // of 12.
  run("'w' ~ 'v=(?<num>[0-9]+)'", &context);
  EXPECT_EQ(expandDollarReferences("-e$num$", context), "-e");
}

} // namespace
