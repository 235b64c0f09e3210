// The expression language of -cond: numbers, strings, identifiers, arithmetic, comparison,
// logic, the conditional and the match operator "~" with named captures. Its own lexer,
// Pratt parser, tree (namespace cond) and evaluator.
#pragma once
#include "semantics/TreePrinter.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tarvex {

// The token kinds without a fixed spelling. Operators and punctuation use the smaller numbers of
// kCondTokenTable in the source file, so a new number must not collide with either set.
enum CondTokenKind : int32_t {
  CondTokenIdentifier = 29,
  CondTokenNumber = 30,
  CondTokenString = 31,
  CondTokenEnd = 32,
};

struct CondToken {
  int32_t kind = CondTokenEnd;
  std::string text;
};

/// Nesting and operator bounds of one text, as for semantic expressions.
inline constexpr unsigned kCondNestingLimit = 200;
// Counts the infix operators of a whole text, not of one nesting level; calls and conditionals
// count as well.
inline constexpr unsigned kCondOperatorLimit = 4096;

namespace cond {

// The evaluator casts a node to its class by this value alone, so each class has to pass its own
// kind to the base constructor.
enum class NodeKind : int32_t {
  Identifier = 0,
  Paren = 1,
  Unary = 2,
  Binary = 3,
  Call = 4,
  Conditional = 5,
  Error = 6,
  NumericLiteral = 7,
  StringLiteral = 8,
};

// Base of the tree nodes. A node owns its children through unique_ptr, so dropping the root frees
// the tree.
class CondExpression {
public:
  explicit CondExpression(NodeKind kind) : kind_(kind) {}
  virtual ~CondExpression() = default;
  NodeKind getKind() const { return kind_; }
  // isLast says whether the node is its parent's final child, which the printer needs when it
  // starts the node.
  virtual void print(TreePrinter &printer, bool isLast) const = 0;

private:
  NodeKind kind_;
};
using CondExpressionPtr = std::unique_ptr<CondExpression>;

class IdentifierExpression final : public CondExpression {
public:
  explicit IdentifierExpression(std::string name) : CondExpression(NodeKind::Identifier), name(std::move(name)) {}
  void print(TreePrinter &printer, bool isLast) const override;
  std::string name;
};

// Kept as a node of its own so that the printed tree shows the parentheses; evaluation passes
// straight through to inner.
class ParenExpression final : public CondExpression {
public:
  explicit ParenExpression(CondExpressionPtr inner) : CondExpression(NodeKind::Paren), inner(std::move(inner)) {}
  void print(TreePrinter &printer, bool isLast) const override;
  CondExpressionPtr inner;
};

class UnaryExpression final : public CondExpression {
public:
  UnaryExpression(int32_t op, std::string spelling, CondExpressionPtr operand)
      : CondExpression(NodeKind::Unary), op(op), spelling(std::move(spelling)), operand(std::move(operand)) {}
  void print(TreePrinter &printer, bool isLast) const override;
  // The token number of the operator: 2 for plus, 3 for minus, 4 for logical not.
  int32_t op;
  std::string spelling;
  CondExpressionPtr operand;
};

class BinaryExpression final : public CondExpression {
public:
  BinaryExpression(int32_t op, std::string spelling, CondExpressionPtr left, CondExpressionPtr right)
      : CondExpression(NodeKind::Binary), op(op), spelling(std::move(spelling)), left(std::move(left)),
        right(std::move(right)) {}
  void print(TreePrinter &printer, bool isLast) const override;
  // The token number from the lexer's table. The evaluator switches on it and uses spelling only
  // in its messages.
  int32_t op;
  std::string spelling;
  CondExpressionPtr left, right;
};

// callee can be any expression, since the parser takes "(" after a complete operand as a call.
class CallExpr final : public CondExpression {
public:
  CallExpr(CondExpressionPtr callee, std::vector<CondExpressionPtr> arguments)
      : CondExpression(NodeKind::Call), callee(std::move(callee)), arguments(std::move(arguments)) {}
  void print(TreePrinter &printer, bool isLast) const override;
  CondExpressionPtr callee;
  std::vector<CondExpressionPtr> arguments;
};

class ConditionalExpression final : public CondExpression {
public:
  ConditionalExpression(CondExpressionPtr condition, CondExpressionPtr thenExpr, CondExpressionPtr elseExpr)
      : CondExpression(NodeKind::Conditional), condition(std::move(condition)), thenExpr(std::move(thenExpr)),
        elseExpr(std::move(elseExpr)) {}
  void print(TreePrinter &printer, bool isLast) const override;
  CondExpressionPtr condition, thenExpr, elseExpr;
};

// Takes the place of a part that could not be parsed, so the parser never hands out a null child.
// It evaluates to 0, which is why errors have to be checked through hadError.
class ErrorExpression final : public CondExpression {
public:
  ErrorExpression() : CondExpression(NodeKind::Error) {}
  void print(TreePrinter &printer, bool isLast) const override;
};

class NumericLiteral final : public CondExpression {
public:
  NumericLiteral(std::string text, double value)
      : CondExpression(NodeKind::NumericLiteral), text(std::move(text)), value(value) {}
  void print(TreePrinter &printer, bool isLast) const override;
  // The spelling as written, kept for printing; evaluation uses value, so true prints as "true"
  // and counts as 1.
  std::string text;
  double value;
};

class StringLiteral final : public CondExpression {
public:
  explicit StringLiteral(std::string text) : CondExpression(NodeKind::StringLiteral), text(std::move(text)) {}
  void print(TreePrinter &printer, bool isLast) const override;
  // The characters between the single quotes, without the quotes themselves.
  std::string text;
};

} // namespace cond

/// One parser per -cond option: created, asked once for an expression, read for errors.
class CondExpressionParser {
public:
  explicit CondExpressionParser(std::string text) : text_(std::move(text)) {}

  // Parses as far as operators bind tighter than bindingPower; 0 takes in any operator that has a
  // power. It does not check that the text is used up, so text may remain after it returns.
  cond::CondExpressionPtr parseExpression(unsigned bindingPower);
  // With consume false the token is only looked at and will be returned again by the next call.
  CondToken nextToken(bool consume);
  unsigned nextBindingPower();
  void expect(int32_t kind);
  void recordError(std::string message, std::string token);

  // Once set it stays set, even though parsing goes on and still returns a tree.
  bool hadError = false;
  /// The rest of the text was given up (nested too deeply or too long).
  bool abandoned_ = false;
  // Pairs of message and offending token, in the order found. At the end of the text the token is
  // a marker such as "<EOF>".
  std::vector<std::pair<std::string, std::string>> errors;

private:
  // Builds the operand that starts with token: a literal, a name, a parenthesis or a prefix
  // operator.
  cond::CondExpressionPtr parsePrefix(const CondToken &token);
  cond::CondExpressionPtr parseInfix(cond::CondExpressionPtr left, const CondToken &token);

  std::string text_;
  // Offset in text_ of the next unread character. Setting it to the size of the text ends the
  // parse.
  size_t position_ = 0;
  // The number of parseExpression calls now open, checked against kCondNestingLimit.
  unsigned depth_ = 0;
  unsigned operators_ = 0;
};

std::unique_ptr<CondExpressionParser> createCondExpressionParser(std::string text);
// Takes the parser by value, so the caller has to move its pointer in and is left with null.
void destroyCondExpressionParser(std::unique_ptr<CondExpressionParser> parser);

/// Messages of an evaluation go out through `report` (message 368 or 366 and its text).
enum class CondMessage { InvalidExpression, RegexError };

struct CondEvaluationContext {
  // May be left empty; the evaluator tests it before each call and then drops the message.
  std::function<void(CondMessage, const std::string &)> report;
  // Captured text by name. It belongs to the context and not to one evaluation, so it can be read
  // after evaluateCondExpression returns.
  std::map<std::string, std::string> captures;
};

// Returns the value as a double, with nonzero meaning true. Faults such as a zero divisor go to
// report and count as 0.
double evaluateCondExpression(CondEvaluationContext &context, const cond::CondExpression &node);
/// Every $name$ whose name is a capture replaced by the captured text.
std::string expandDollarReferences(const std::string &text, const CondEvaluationContext &context);
std::optional<std::string> lookupCondCapture(const CondEvaluationContext &context,
                                             const std::string &name);

} // namespace tarvex
