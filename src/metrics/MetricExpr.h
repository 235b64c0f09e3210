// Metric expressions: the small language of +metric (subject.metric designators, numbers,
// arithmetic, comparisons, logic, the conditional and the metric functions), parsed by
// precedence climbing into an immutable tree that is evaluated on entity records.
#pragma once
#include "core/UniversalLocation.h"
#include "metrics/MetricBase.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tarvex {

class TreePrinter;

enum class MetricExprKind : int32_t { Error = 0, Identifier = 1, Number = 2, Unary = 3, Binary = 4,
                                      Conditional = 5, Call = 6 };
enum class MetricUnaryOp : int32_t { Plus = 0, Minus = 1, Not = 2 };
enum class MetricBinaryOp : int32_t { Add = 0, Subtract = 1, Multiply = 2, Divide = 3, Assign = 4, Less = 5,
                                      LessEqual = 6, Greater = 7, GreaterEqual = 8, Equal = 9, NotEqual = 10,
                                      And = 11, Or = 12, Member = 13 };

/// Deepest tree (and parser recursion) a metric expression may have.
constexpr unsigned kMaxMetricExprDepth = 256;

class MetricExprNode {
public:
  explicit MetricExprNode(MetricExprKind kind) : kind(kind) {}
  virtual ~MetricExprNode() = default;
  MetricExprNode(const MetricExprNode &) = delete;
  MetricExprNode &operator=(const MetricExprNode &) = delete;

  virtual void dump(TreePrinter &printer, bool last) const = 0;
  /// The one subject the expression refers to: none, a name, or "" for several.
  virtual std::optional<std::string> subject() const = 0;
  virtual MetricValue evaluate(MetricRecord &record) const = 0;
  virtual std::string describe(MetricRecord &record) const = 0;
  /// Appends the problems found against the catalogue.
  virtual void check(std::vector<std::string> &errors) const = 0;

  const MetricExprKind kind;
  unsigned depth = 1; // levels of the tree below and including this node
};

using MetricExprPtr = std::unique_ptr<MetricExprNode>;

struct MetricIdentifierNode : MetricExprNode {
  explicit MetricIdentifierNode(std::string name) : MetricExprNode(MetricExprKind::Identifier), name(std::move(name)) {}
  void dump(TreePrinter &printer, bool last) const override;
  std::optional<std::string> subject() const override { return std::nullopt; }
  MetricValue evaluate(MetricRecord &record) const override;
  std::string describe(MetricRecord &) const override { return name; }
  void check(std::vector<std::string> &) const override {}
  std::string name;
};

struct MetricBinaryNode : MetricExprNode {
  MetricBinaryNode(MetricExprPtr left, MetricExprPtr right, MetricBinaryOp op);
  void dump(TreePrinter &printer, bool last) const override;
  std::optional<std::string> subject() const override;
  MetricValue evaluate(MetricRecord &record) const override;
  std::string describe(MetricRecord &record) const override;
  void check(std::vector<std::string> &errors) const override;
  MetricExprPtr left, right;
  MetricBinaryOp op;
  bool nestedDesignator = false;
};

/// Parses `text`; the first problem is message 72 at `location` and gives null.
MetricExprPtr parseMetricExpr(const std::string &text, const UniversalLocation &location);

/// A comparison, "&&", "||" or "!": the form of a limit.
bool isMetricLimitExpr(const MetricExprNode &node);
bool isMetricAssignment(const MetricExprNode &node);
/// The node when it is a "." designator, else null.
const MetricBinaryNode *asMetricDesignator(const MetricExprNode &node);

/// The arity of a metric function, 0 for no such function.
unsigned metricFunctionArity(const std::string &name);

} // namespace tarvex
