// Semantic expressions: what a function requires of its arguments and promises about its
// return value, as in `1n > 10 && 2n > 10` or `@P == malloc(1n)`. The tree, its Pratt parser
// and its tree dump. The node classes live in namespace sem (clang has a CallExpr too).
#pragma once
#include "semantics/TreePrinter.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace tarvex {

/// Token kinds 0 to 25 are the operator codes; then the words and the end of input.
enum SemTokenKind : int32_t {
  SemTokenIdentifier = 26,
  SemTokenArgument = 27,
  SemTokenReturn = 28,
  SemTokenNumber = 29,
  SemTokenEnd = 30,
};

struct SemToken {
  int32_t kind = SemTokenEnd;
  std::string text;
};

/// Deeper operator nesting than this is an error of the text, never a deep recursion.
inline constexpr unsigned kSemNestingLimit = 200;
/// More operators than this in one text is an error too: it bounds the tree's size.
inline constexpr unsigned kSemOperatorLimit = 4096;

namespace sem {

enum class NodeKind : int32_t {
  Identifier = 0,
  Paren = 1,
  Unary = 2,
  Binary = 3,
  Call = 4,
  Conditional = 5,
  Error = 6,
  ArgumentIdentifier = 7,
  ReturnIdentifier = 8,
  IntegerLiteral = 9,
};

/// The forms of an argument or return reference: 0 "n" (the integer), 1 "p" (elements the
/// pointer reaches), 2 "P" (bytes).
enum ReferenceForm : int32_t { FormN = 0, FormP = 1, FormBigP = 2 };

class SemExpression {
public:
  explicit SemExpression(NodeKind kind) : kind_(kind) {}
  virtual ~SemExpression() = default;
  NodeKind getKind() const { return kind_; }
  virtual void print(TreePrinter &printer, bool isLast) const = 0;
  virtual std::unique_ptr<SemExpression> clone() const = 0;

private:
  NodeKind kind_;
};
using SemExpressionPtr = std::unique_ptr<SemExpression>;

class IdentifierExpression final : public SemExpression {
public:
  explicit IdentifierExpression(std::string name)
      : SemExpression(NodeKind::Identifier), name(std::move(name)) {}
  void print(TreePrinter &printer, bool isLast) const override;
  SemExpressionPtr clone() const override;
  std::string name;
};

class ParenExpression final : public SemExpression {
public:
  explicit ParenExpression(SemExpressionPtr inner)
      : SemExpression(NodeKind::Paren), inner(std::move(inner)) {}
  void print(TreePrinter &printer, bool isLast) const override;
  SemExpressionPtr clone() const override;
  SemExpressionPtr inner;
};

class UnaryExpression final : public SemExpression {
public:
  UnaryExpression(int32_t op, std::string spelling, SemExpressionPtr operand)
      : SemExpression(NodeKind::Unary), op(op), spelling(std::move(spelling)),
        operand(std::move(operand)) {}
  void print(TreePrinter &printer, bool isLast) const override;
  SemExpressionPtr clone() const override;
  int32_t op;
  std::string spelling;
  SemExpressionPtr operand;
};

class BinaryExpression final : public SemExpression {
public:
  BinaryExpression(int32_t op, std::string spelling, SemExpressionPtr left, SemExpressionPtr right)
      : SemExpression(NodeKind::Binary), op(op), spelling(std::move(spelling)),
        left(std::move(left)), right(std::move(right)) {}
  void print(TreePrinter &printer, bool isLast) const override;
  SemExpressionPtr clone() const override;
  int32_t op;
  std::string spelling;
  SemExpressionPtr left, right;
};

class CallExpr final : public SemExpression {
public:
  CallExpr(std::unique_ptr<IdentifierExpression> callee, std::vector<SemExpressionPtr> arguments)
      : SemExpression(NodeKind::Call), callee(std::move(callee)), arguments(std::move(arguments)) {}
  void print(TreePrinter &printer, bool isLast) const override;
  SemExpressionPtr clone() const override;
  std::unique_ptr<IdentifierExpression> callee;
  std::vector<SemExpressionPtr> arguments;
};

class ConditionalExpression final : public SemExpression {
public:
  ConditionalExpression(SemExpressionPtr condition, SemExpressionPtr thenExpr,
                        SemExpressionPtr elseExpr)
      : SemExpression(NodeKind::Conditional), condition(std::move(condition)),
        thenExpr(std::move(thenExpr)), elseExpr(std::move(elseExpr)) {}
  void print(TreePrinter &printer, bool isLast) const override;
  SemExpressionPtr clone() const override;
  SemExpressionPtr condition, thenExpr, elseExpr;
};

class ErrorExpression final : public SemExpression {
public:
  ErrorExpression() : SemExpression(NodeKind::Error) {}
  void print(TreePrinter &printer, bool isLast) const override;
  SemExpressionPtr clone() const override;
};

class ArgumentSemanticIdentifier final : public SemExpression {
public:
  ArgumentSemanticIdentifier(std::string text, int64_t index, int32_t form)
      : SemExpression(NodeKind::ArgumentIdentifier), text(std::move(text)), index(index),
        form(form) {}
  void print(TreePrinter &printer, bool isLast) const override;
  SemExpressionPtr clone() const override;
  std::string text;
  int64_t index;
  int32_t form;
};

class ReturnSemanticIdentifier final : public SemExpression {
public:
  ReturnSemanticIdentifier(std::string text, int32_t form)
      : SemExpression(NodeKind::ReturnIdentifier), text(std::move(text)), form(form) {}
  void print(TreePrinter &printer, bool isLast) const override;
  SemExpressionPtr clone() const override;
  std::string text;
  int32_t form;
};

class IntegerLiteral final : public SemExpression {
public:
  IntegerLiteral(std::string text, int64_t value)
      : SemExpression(NodeKind::IntegerLiteral), text(std::move(text)), value(value) {}
  void print(TreePrinter &printer, bool isLast) const override;
  SemExpressionPtr clone() const override;
  std::string text;
  int64_t value;
};

} // namespace sem

class SemExpressionParser;

class SemPrefixParselet {
public:
  SemPrefixParselet(SemExpressionParser *parser, int32_t kind) : parser(parser), kind_(kind) {}
  virtual sem::SemExpressionPtr parse(const SemToken &token) = 0;
  int32_t tokenKind() const { return kind_; }
  virtual ~SemPrefixParselet() = default;

protected:
  SemExpressionParser *parser;

private:
  int32_t kind_;
};

class SemInfixParselet {
public:
  SemInfixParselet(SemExpressionParser *parser, int32_t kind, uint64_t power)
      : parser(parser), kind_(kind), power_(power) {}
  virtual sem::SemExpressionPtr parse(sem::SemExpressionPtr left, const SemToken &token) = 0;
  int32_t tokenKind() const { return kind_; }
  virtual ~SemInfixParselet() = default;
  uint64_t bindingPower() const { return power_; }

protected:
  SemExpressionParser *parser;

private:
  int32_t kind_;
  uint64_t power_;
};

/// One parser per text: created, asked once for an expression, read for its errors.
class SemExpressionParser {
public:
  explicit SemExpressionParser(std::string text);

  /// The root of a new tree, never null; errors are recorded, never thrown.
  sem::SemExpressionPtr parseExpression(uint64_t minimumPower);

  SemToken nextToken(bool consume);
  uint64_t nextBindingPower();
  void expect(int32_t kind);
  void recordError(std::string message, std::string token);

  std::function<void(std::string, std::string)> errorCallback;
  bool hadError = false;
  /// The rest of the text was given up (nested too deeply or too long).
  bool abandoned_ = false;
  std::vector<std::pair<std::string, std::string>> errors;

private:
  std::string text_;
  size_t position_ = 0;
  unsigned depth_ = 0;
  unsigned operators_ = 0;
  std::map<int32_t, std::unique_ptr<SemPrefixParselet>> prefix_;
  std::map<int32_t, std::unique_ptr<SemInfixParselet>> infix_;
};

std::unique_ptr<SemExpressionParser> createSemExpressionParser(std::string text);
void destroySemExpressionParser(std::unique_ptr<SemExpressionParser> parser);

/// The word kind of a scanned word: return, argument, number or identifier word.
int32_t classifySemWord(const std::string &word);

/// Whether the tree mentions the return value outside macros and call arguments.
bool referencesReturnValue(const sem::SemExpression *node);
/// Through parentheses: @p or @P compared with "==" to the literal 0, on either side.
bool isReturnNullComparison(const sem::SemExpression *node);

/// Prints the tree as the parse debugging option shows it (root as last).
void printSemTree(const sem::SemExpression &root, bool compact, llvm::raw_ostream &out);

} // namespace tarvex
