/*
 * Turns metric text into a tree of nodes and lets callers evaluate, describe, dump and check that
 * tree. The parser lexes on demand, builds nodes bottom-up and hands out a tree only if no error
 * was reported, so the rest of the code can rely on non-null operands and correct argument counts.
 * Evaluation passes one record down the tree; a designator or a list function may switch to
 * another record on the way. Missing data travels upwards as an Empty value instead of an error.
 * The depth stored in each node, together with the parser's recursion counter, bounds the
 * recursion of every tree walk.
 */
#include "metrics/MetricExpr.h"

#include "core/InternalError.h"
#include "metrics/MetricData.h"
#include "options/OptionMessages.h"
#include "queries/BuiltinFunctions.h"
#include "semantics/TreePrinter.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace tarvex {

namespace {

// The table is indexed by the enum's numeric value, so its order must follow MetricBinaryOp:
// Assign is 4 and gives "=", Member is 13 and gives ".". A value past the end gives "?".
const char *binarySpelling(MetricBinaryOp op) {
  static const char *const spellings[] = {"+", "-", "*", "/", "=", "<", "<=", ">", ">=", "==", "!=", "&&", "||", "."};
  unsigned i = unsigned(op);
  return i < std::size(spellings) ? spellings[i] : "?";
}

// Stands in for a subtree that failed to parse, so that the parser's callers always get a node
// whose kind and depth they can read. parse() drops the whole tree once an error was reported, so
// these nodes stay inside the parser.
struct MetricErrorNode : MetricExprNode {
  explicit MetricErrorNode(std::string message) : MetricExprNode(MetricExprKind::Error), message(std::move(message)) {}
  void dump(TreePrinter &printer, bool last) const override { printer.beginNode(last) << "ERROR\n"; }
  std::optional<std::string> subject() const override { return std::nullopt; }
  MetricValue evaluate(MetricRecord &) const override { return MetricValue::empty(); }
  std::string describe(MetricRecord &) const override { return "erroneous expression"; }
  void check(std::vector<std::string> &errors) const override { errors.push_back("parse error: " + message); }
  std::string message;
};

struct MetricNumberNode : MetricExprNode {
  explicit MetricNumberNode(double value) : MetricExprNode(MetricExprKind::Number), value(value) {}
  void dump(TreePrinter &printer, bool last) const override {
    // "%f" writes out all integer digits: the largest double needs 309 of them plus a sign, the
    // point and six decimals, 317 characters, which fits.
    char buffer[400];
    std::snprintf(buffer, sizeof buffer, "%f", value);
    printer.beginNode(last) << "NUMBER '" << buffer << "'\n";
  }
  std::optional<std::string> subject() const override { return std::nullopt; }
  MetricValue evaluate(MetricRecord &) const override { return MetricValue::ofNumber(value); }
  std::string describe(MetricRecord &) const override { return formatMetricValue(value); }
  void check(std::vector<std::string> &) const override {}
  double value;
};

struct MetricUnaryNode : MetricExprNode {
  MetricUnaryNode(MetricExprPtr operand, MetricUnaryOp op)
      : MetricExprNode(MetricExprKind::Unary), operand(std::move(operand)), op(op) {
    // `this->` matters here: the parameter of the same name has been moved from and is null by
    // now.
    depth = this->operand->depth + 1;
  }
  void dump(TreePrinter &printer, bool last) const override {
    const char *c = op == MetricUnaryOp::Plus ? "+" : op == MetricUnaryOp::Minus ? "-" : op == MetricUnaryOp::Not ? "!" : "?";
    printer.beginNode(last) << "UNARY '" << c << "'\n";
    printer.pushLevel();
    operand->dump(printer, true);
    printer.popLevel();
  }
  std::optional<std::string> subject() const override { return operand->subject(); }
  // Plus hands through whatever the operand gives, even an entity or a list. Minus and Not need a
  // number and turn everything else into Empty, so "!" of a missing value is itself missing, not
  // true.
  MetricValue evaluate(MetricRecord &record) const override {
    MetricValue v = operand->evaluate(record);
    switch (op) {
    case MetricUnaryOp::Plus:
      return v;
    case MetricUnaryOp::Minus:
      return v.isNumber() ? MetricValue::ofNumber(-v.number) : MetricValue::empty();
    case MetricUnaryOp::Not:
      // Only 0 negates to 1. A NaN compares unequal to 0 and so gives 0, in line with
      // isTrueNumber, which counts NaN as true.
      return v.isNumber() ? MetricValue::ofNumber(v.number == 0 ? 1 : 0) : MetricValue::empty();
    }
    return MetricValue::empty();
  }
  std::string describe(MetricRecord &record) const override {
    switch (op) {
    case MetricUnaryOp::Plus:
      return operand->describe(record);
    case MetricUnaryOp::Minus:
      return "inverse of " + operand->describe(record);
    case MetricUnaryOp::Not:
      return "not " + operand->describe(record);
    }
    return "invalid unary operator";
  }
  void check(std::vector<std::string> &errors) const override { operand->check(errors); }
  MetricExprPtr operand;
  MetricUnaryOp op;
};

/// Condition truth: a Number other than 0 (NaN included).
bool isTrueNumber(const MetricValue &v) { return v.isNumber() && v.number != 0; }

// Merges the subjects of several operands; those without one don't count. {none, "function",
// "function"} gives "function", {"function", "class"} gives "". An operand that is already ""
// keeps the result at "", as it differs from every real name, so a conflict deep in the tree
// reaches the root.
std::optional<std::string> combineSubjects(const std::vector<std::optional<std::string>> &subjects) {
  std::optional<std::string> result;
  for (const auto &s : subjects) {
    if (!s)
      continue;
    if (!result)
      result = s;
    else if (*result != *s)
      return std::string();
  }
  return result;
}

struct MetricConditionalNode : MetricExprNode {
  MetricConditionalNode(MetricExprPtr c, MetricExprPtr t, MetricExprPtr e)
      : MetricExprNode(MetricExprKind::Conditional), condition(std::move(c)), thenOperand(std::move(t)),
        elseOperand(std::move(e)) {
    // The members are read, not the parameters, which are null after the moves above.
    depth = std::max({condition->depth, thenOperand->depth, elseOperand->depth}) + 1;
  }
  void dump(TreePrinter &printer, bool last) const override {
    printer.beginNode(last) << "CONDITIONAL\n";
    printer.pushLevel();
    condition->dump(printer, false);
    thenOperand->dump(printer, false);
    elseOperand->dump(printer, true);
    printer.popLevel();
  }
  std::optional<std::string> subject() const override {
    return combineSubjects({condition->subject(), thenOperand->subject(), elseOperand->subject()});
  }
  MetricValue evaluate(MetricRecord &record) const override {
    // Only the chosen branch is evaluated. A condition that is Empty, an entity or a list is not
    // true and selects the else branch.
    return isTrueNumber(condition->evaluate(record)) ? thenOperand->evaluate(record) : elseOperand->evaluate(record);
  }
  std::string describe(MetricRecord &record) const override {
    return thenOperand->describe(record) + " if " + condition->describe(record) + " else " +
           elseOperand->describe(record);
  }
  void check(std::vector<std::string> &errors) const override {
    condition->check(errors);
    thenOperand->check(errors);
    elseOperand->check(errors);
  }
  MetricExprPtr condition, thenOperand, elseOperand;
};

// One callable function: the name as written in the expression and the exact number of arguments
// it takes.
struct MetricFunction {
  const char *name;
  unsigned arity;
};
// The parser accepts a call only if the name is listed here and the count matches, and
// MetricCallNode::evaluate indexes its arguments on that guarantee. A new entry also needs a
// branch there, or its calls evaluate to Empty. Arity 0 is taken to mean "no such function", so an
// entry must have at least one argument.
constexpr MetricFunction kMetricFunctions[] = {
    {"count", 1}, {"sum", 2}, {"average", 2}, {"median", 2}, {"min", 2}, {"max", 2},
    {"min_item", 2}, {"max_item", 2}, {"filter", 2}, {"exp", 1}, {"ln", 1}, {"abs", 1},
};

struct MetricCallNode : MetricExprNode {
  MetricCallNode(std::string name, std::vector<MetricExprPtr> arguments)
      : MetricExprNode(MetricExprKind::Call), name(std::move(name)), arguments(std::move(arguments)) {
    // With no arguments the depth stays at its initial 1; otherwise it is one more than that of
    // the deepest argument.
    for (const MetricExprPtr &a : this->arguments)
      depth = std::max(depth, a->depth + 1);
  }
  void dump(TreePrinter &printer, bool last) const override {
    printer.beginNode(last) << "CALL '" << name << "'\n";
    printer.pushLevel();
    for (size_t i = 0; i < arguments.size(); ++i)
      arguments[i]->dump(printer, i + 1 == arguments.size());
    printer.popLevel();
  }
  // Only the first argument counts. In the two-argument functions the second is evaluated on the
  // elements of the list, which may belong to a different subject: sum(a.b, c.d) has the subject
  // a, although c differs.
  std::optional<std::string> subject() const override {
    return arguments.empty() ? std::nullopt : arguments.front()->subject();
  }
  MetricValue evaluate(MetricRecord &record) const override;
  std::string describe(MetricRecord &) const override { return name; }
  void check(std::vector<std::string> &errors) const override {
    for (const MetricExprPtr &a : arguments)
      a->check(errors);
  }
  std::string name;
  std::vector<MetricExprPtr> arguments;
};

/// The values of the second argument over the elements of the first; false when the
/// first is no list or a value is no number.
bool elementNumbers(const MetricCallNode &call, MetricRecord &record, std::vector<MetricRecord *> &elements,
                    std::vector<double> &values) {
  MetricValue list = call.arguments[0]->evaluate(record);
  if (list.kind != MetricValueKind::List)
    return false;
  elements = list.list;
  // Each element becomes the record for the second argument, so names in it refer to the element
  // and not to the outer record. values[i] belongs to elements[i], which the item functions rely
  // on. After a false return both vectors may be partly filled and are not to be used.
  for (MetricRecord *element : elements) {
    MetricValue v = call.arguments[1]->evaluate(*element);
    if (!v.isNumber())
      return false;
    values.push_back(v.number);
  }
  return true;
}

// Dispatches on the name. Functions that need something other than one number per element are
// handled first; the rest share elementNumbers.
MetricValue MetricCallNode::evaluate(MetricRecord &record) const {
  std::vector<MetricRecord *> elements;
  std::vector<double> values;
  if (name == "count") {
    MetricValue list = arguments[0]->evaluate(record);
    return list.kind == MetricValueKind::List ? MetricValue::ofNumber(double(list.list.size())) : MetricValue::empty();
  }
  // The results follow the math library: ln of 0 is minus infinity and ln of a negative value is
  // NaN. Both still count as numbers for the enclosing expression.
  if (name == "exp" || name == "ln" || name == "abs") {
    MetricValue x = arguments[0]->evaluate(record);
    if (!x.isNumber())
      return MetricValue::empty();
    return MetricValue::ofNumber(name == "exp" ? std::exp(x.number) : name == "ln" ? std::log(x.number) : std::fabs(x.number));
  }
  // An element whose condition is Empty is left out and the others stay, whereas in the functions
  // below a single non-number makes the whole result Empty. The new list points at the same
  // records and keeps their order.
  if (name == "filter") {
    MetricValue list = arguments[0]->evaluate(record);
    if (list.kind != MetricValueKind::List)
      return MetricValue::empty();
    std::vector<MetricRecord *> kept;
    for (MetricRecord *element : list.list)
      if (isTrueNumber(arguments[1]->evaluate(*element)))
        kept.push_back(element);
    return MetricValue::ofList(std::move(kept));
  }
  if (!elementNumbers(*this, record, elements, values))
    return MetricValue::empty();
  // Over an empty list the sum is 0 and the average is 0/0, a NaN, which is a number and not
  // Empty.
  if (name == "sum" || name == "average") {
    double sum = 0;
    for (double v : values)
      sum += v;
    return MetricValue::ofNumber(name == "sum" ? sum : sum / double(values.size()));
  }
  if (name == "median") {
    if (values.empty())
      return MetricValue::empty();
    // Sorting breaks the pairing of values with elements, which is harmless because the median
    // returns no element. {7, 1, 3, 5} becomes 1, 3, 5, 7; n is 4, so the result is (3 + 5) * 0.5
    // = 4. With three values it is values[1].
    std::sort(values.begin(), values.end());
    size_t n = values.size();
    return MetricValue::ofNumber(n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) * 0.5);
  }
  const bool isMin = name == "min" || name == "min_item";
  if (isMin || name == "max" || name == "max_item") {
    // The start values lose against real data. If the list is empty, they are what min and max
    // return: DBL_MAX and -DBL_MAX.
    double best = isMin ? DBL_MAX : -DBL_MAX;
    MetricRecord *chosen = nullptr;
    // Ties are decided differently: min replaces its choice only on a smaller value and keeps the
    // first, max also replaces it on an equal one and keeps the last. For {4, 9, 9} max_item picks
    // the third element.
    for (size_t i = 0; i < values.size(); ++i)
      if (isMin ? values[i] < best : !(values[i] < best)) {
        best = values[i];
        chosen = elements[i];
      }
    if (name == "min" || name == "max")
      return MetricValue::ofNumber(best);
    return MetricValue::ofEntity(chosen);
  }
  return MetricValue::empty();
}

// Relies on the six comparisons being adjacent in MetricBinaryOp, from Less (5) to NotEqual (10).
bool isComparison(MetricBinaryOp op) { return op >= MetricBinaryOp::Less && op <= MetricBinaryOp::NotEqual; }

// Applies an operator to two numbers. Comparisons and logic yield 1 or 0 through the conversion
// from bool, so their results can be used in further arithmetic.
double binaryNumber(MetricBinaryOp op, double a, double b) {
  // Values closer than 0.001 count as equal in all six comparisons, which keeps these consistent
  // with each other: for 2.0005 and 2, "==", "<=" and ">=" give 1, while "<", ">" and "!=" give 0.
  const bool equal = std::fabs(a - b) < 0.001;
  switch (op) {
  case MetricBinaryOp::Add:
    return a + b;
  case MetricBinaryOp::Subtract:
    return a - b;
  case MetricBinaryOp::Multiply:
    return a * b;
  case MetricBinaryOp::Divide:
    return a / b;
  case MetricBinaryOp::Less:
    return a < b && !equal;
  case MetricBinaryOp::LessEqual:
    return a < b || equal;
  case MetricBinaryOp::Greater:
    return a > b && !equal;
  case MetricBinaryOp::GreaterEqual:
    return a > b || equal;
  case MetricBinaryOp::Equal:
    return equal;
  case MetricBinaryOp::NotEqual:
    return !equal;
  case MetricBinaryOp::And:
    return a != 0 && b != 0;
  case MetricBinaryOp::Or:
    return a != 0 || b != 0;
  // Assign and Member don't get here: MetricBinaryNode::evaluate deals with both before it calls
  // this.
  default:
    return 0;
  }
}

// The kind is set by the node's constructor, which makes the static_cast valid once the kind has
// been compared. Null in gives null out.
const MetricIdentifierNode *asIdentifier(const MetricExprNode *node) {
  return node && node->kind == MetricExprKind::Identifier ? static_cast<const MetricIdentifierNode *>(node) : nullptr;
}

} // namespace

void MetricIdentifierNode::dump(TreePrinter &printer, bool last) const {
  printer.beginNode(last) << "IDENTIFIER '" << name << "'\n";
}

// A bare name stands for the current record if it names that record's subject. On a record of
// another subject it is Empty, and so is every designator built on it.
MetricValue MetricIdentifierNode::evaluate(MetricRecord &record) const {
  return name == record.subject->name ? MetricValue::ofEntity(&record) : MetricValue::empty();
}

MetricBinaryNode::MetricBinaryNode(MetricExprPtr l, MetricExprPtr r, MetricBinaryOp op)
    : MetricExprNode(MetricExprKind::Binary), left(std::move(l)), right(std::move(r)), op(op) {
  // Comes before the depth computation, which dereferences both operands.
  TRVX_CHECK(left && right);
  depth = std::max(left->depth, right->depth) + 1;
}

void MetricBinaryNode::dump(TreePrinter &printer, bool last) const {
  printer.beginNode(last) << "BINARY '" << binarySpelling(op) << "'\n";
  printer.pushLevel();
  left->dump(printer, false);
  right->dump(printer, true);
  printer.popLevel();
}

// For a designator the leftmost name decides: a.b.c is parsed as (a.b).c, and the recursion down
// the left side ends at a. The right side names a metric, not a subject, and is ignored.
std::optional<std::string> MetricBinaryNode::subject() const {
  if (op == MetricBinaryOp::Member) {
    if (const MetricIdentifierNode *id = asIdentifier(left.get()))
      return id->name;
    return left->subject();
  }
  return combineSubjects({left->subject(), right->subject()});
}

// Evaluation order matters: the left side comes first, logic may stop there, and a designator must
// return before the right side would be evaluated as an expression of its own.
MetricValue MetricBinaryNode::evaluate(MetricRecord &record) const {
  if (op == MetricBinaryOp::Assign)
    return MetricValue::empty();
  MetricValue l = left->evaluate(record);
  // An Empty or zero left side settles "&&" as 0, and the right side is not evaluated.
  if (op == MetricBinaryOp::And && (l.kind == MetricValueKind::Empty || l.number == 0))
    return MetricValue::ofNumber(0);
  if (op == MetricBinaryOp::Or && l.kind != MetricValueKind::Empty && l.number != 0)
    return MetricValue::ofNumber(1);
  // The right side is used as a name to look up on the entity the left side gave. In a.b.c the
  // inner a.b must therefore yield an entity, on which c is then evaluated; a number or a missing
  // value there makes the result Empty.
  if (op == MetricBinaryOp::Member) {
    const MetricIdentifierNode *id = asIdentifier(right.get());
    if (l.kind == MetricValueKind::Entity && id)
      return evaluateMetricByName(*l.entity, id->name);
    return MetricValue::empty();
  }
  MetricValue r = right->evaluate(record);
  const bool logical = op == MetricBinaryOp::And || op == MetricBinaryOp::Or;
  // In logic an entity operand that gets this far counts as true.
  if (logical) {
    if (l.kind == MetricValueKind::Entity)
      l = MetricValue::ofNumber(1);
    if (r.kind == MetricValueKind::Entity)
      r = MetricValue::ofNumber(1);
  }
  if (l.isNumber() && r.isNumber())
    return MetricValue::ofNumber(binaryNumber(op, l.number, r.number));
  // At least one operand has no number here. Logic then gives 0, but arithmetic and comparisons
  // give Empty, so a comparison with missing data is neither true nor false and checkMetricLimit
  // stays silent on it.
  return logical ? MetricValue::ofNumber(0) : MetricValue::empty();
}

// Builds the text from the descriptions of both operands. It also evaluates operands again, so it
// needs the same record that evaluate was given for the text to fit the result.
std::string MetricBinaryNode::describe(MetricRecord &record) const {
  std::string l = left->describe(record);
  std::string t = right->describe(record);
  // For the four ordering comparisons a computed operand is followed by its value, since the text
  // of its parts alone doesn't show it: the left side of 4 + 3 > 5 gets its value, 7, in
  // parentheses.
  if (op >= MetricBinaryOp::Less && op <= MetricBinaryOp::GreaterEqual) {
    if (left->kind == MetricExprKind::Binary)
      l += " (" + metricValueText(left->evaluate(record)) + ")";
    if (right->kind == MetricExprKind::Binary)
      t += " (" + metricValueText(right->evaluate(record)) + ")";
  }
  switch (op) {
  case MetricBinaryOp::Add:
    return l + " plus " + t;
  case MetricBinaryOp::Subtract:
    return l + " minus " + t;
  case MetricBinaryOp::Multiply:
    return l + " multiplied by " + t;
  case MetricBinaryOp::Divide:
    return l + " divided by " + t;
  case MetricBinaryOp::Assign:
    return "assignment of " + t + " to " + l;
  case MetricBinaryOp::Less:
    return l + " is less than " + t;
  case MetricBinaryOp::LessEqual:
    return l + " is less than or equal to " + t;
  case MetricBinaryOp::Greater:
    return l + " is greater than " + t;
  case MetricBinaryOp::GreaterEqual:
    return l + " is greater than or equal to " + t;
  case MetricBinaryOp::Equal:
    return l + " is equal to " + t;
  case MetricBinaryOp::NotEqual:
    return l + " is not equal to " + t;
  case MetricBinaryOp::And:
    return l + " and " + t;
  // Names just the side that holds, the left one first, so that a message shows the cause and not
  // the alternative. Both are named if neither is a true number.
  case MetricBinaryOp::Or:
    if (isTrueNumber(left->evaluate(record)))
      return l;
    if (isTrueNumber(right->evaluate(record)))
      return t;
    return l + " or " + t;
  case MetricBinaryOp::Member: {
    if (left->evaluate(record).kind != MetricValueKind::Entity)
      return t + " in " + l;
    // The parser sets the flag on a designator that is an operand of another "."; such an inner
    // one leaves out the record's name, so a chain states it once, at its outermost level.
    if (!nestedDesignator)
      l += " '" + record.name + "'";
    const MetricIdentifierNode *id = asIdentifier(right.get());
    if (!id)
      return t + " in " + l;
    // The catalogue goes first, before the built-in names. A metric found there is shown by its
    // description and current value in place of its bare name, joined with "of" if it yields an
    // entity and with "in" otherwise.
    if (const MetricBase *metric = findMetric(*record.subject, id->name)) {
      t = metric->description + " (" + metricValueText(evaluateMetric(*metric, record)) + ")";
      return t + (metric->kind == MetricKind::Entity ? " of " : " in ") + l;
    }
    if (isBuiltinFunctionName(id->name)) {
      // A built-in that yields an entity reads as "... is ..." when it stands alone; inside a
      // chain its own name is enough, as the outer designator continues the phrase.
      if (evaluateMetricByName(record, id->name).kind == MetricValueKind::Entity)
        return nestedDesignator ? t : l + " is " + t;
      return t + " of " + l;
    }
    return t + " in " + l;
  }
  }
  return "invalid operation involving " + l + " and " + t;
}

// Operators pass the check down to both sides. A designator is looked up only if both sides are
// plain names; a chain such as a.b.c has a designator on its left and returns without a message.
void MetricBinaryNode::check(std::vector<std::string> &errors) const {
  if (op != MetricBinaryOp::Member) {
    left->check(errors);
    right->check(errors);
    return;
  }
  const MetricIdentifierNode *s = asIdentifier(left.get());
  const MetricIdentifierNode *m = asIdentifier(right.get());
  if (!s || !m)
    return;
  // The subject is resolved first because the metric is looked up within it; an unknown subject
  // therefore gives one message, not two.
  const MetricSubject *subject = findMetricSubject(s->name);
  if (!subject)
    errors.push_back("unrecognized subject '" + s->name + "'");
  else if (!findMetric(*subject, m->name) && !isBuiltinFunctionName(m->name))
    errors.push_back("unrecognized metric '" + m->name + "' for subject '" + s->name + "'");
}

// Judges the top node alone: "x.y > 3 ? 1 : 0" is a conditional and no limit. Parentheses leave no
// node, so "(x.y > 3)" is one.
bool isMetricLimitExpr(const MetricExprNode &node) {
  if (node.kind == MetricExprKind::Binary) {
    MetricBinaryOp op = static_cast<const MetricBinaryNode &>(node).op;
    return isComparison(op) || op == MetricBinaryOp::And || op == MetricBinaryOp::Or;
  }
  return node.kind == MetricExprKind::Unary && static_cast<const MetricUnaryNode &>(node).op == MetricUnaryOp::Not;
}

bool isMetricAssignment(const MetricExprNode &node) {
  return node.kind == MetricExprKind::Binary && static_cast<const MetricBinaryNode &>(node).op == MetricBinaryOp::Assign;
}

const MetricBinaryNode *asMetricDesignator(const MetricExprNode &node) {
  if (node.kind == MetricExprKind::Binary && static_cast<const MetricBinaryNode &>(node).op == MetricBinaryOp::Member)
    return static_cast<const MetricBinaryNode *>(&node);
  return nullptr;
}

// Compares the whole name and its case: "Sum" gives 0.
unsigned metricFunctionArity(const std::string &name) {
  for (const MetricFunction &f : kMetricFunctions)
    if (name == f.name)
      return f.arity;
  return 0;
}

// --- the parser ---

namespace {

// ")", "," and ":" have no kind of their own and come out as Other. Its binding power of 0 ends
// the current subexpression, and the code that expects such a character then reads it directly
// from the text.
enum class Tok { Identifier, Number, NotEqual, Not, And, Or, OpenParen, Multiply, Divide, Plus, Minus, Member,
                 LessEqual, Less, Equal, Assign, GreaterEqual, Greater, Question, Other };

struct Token {
  Tok kind;
  std::string text;
  // Set for Number tokens; the other kinds leave it at 0.
  double value = 0;
};

// The higher the number, the tighter the operator binds; 0 ends a subexpression. "&&" and "||"
// share one level and group from left to right, so a || b && c means (a || b) && c. Not is no
// infix operator, but its nonzero power lets it reach infix(), which reports "expected operator".
unsigned bindingPower(Tok t) {
  switch (t) {
  case Tok::OpenParen:
    return 50;
  case Tok::Member:
    return 40;
  case Tok::Multiply:
  case Tok::Divide:
    return 12;
  case Tok::Plus:
  case Tok::Minus:
  case Tok::Not:
    return 8;
  case Tok::Less:
  case Tok::LessEqual:
  case Tok::Greater:
  case Tok::GreaterEqual:
  case Tok::Equal:
  case Tok::NotEqual:
    return 5;
  case Tok::And:
  case Tok::Or:
    return 4;
  case Tok::Question:
  case Tok::Assign:
    return 3;
  default:
    return 0;
  }
}

// These three tests are spelled out because the <cctype> functions depend on the locale and are
// undefined for negative char values.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Words for the message about a bad call target. Identifiers are valid targets, so they have no
// case of their own.
const char *nodeKindWord(MetricExprKind kind) {
  switch (kind) {
  case MetricExprKind::Error:
    return "error";
  case MetricExprKind::Number:
    return "numeric literal";
  case MetricExprKind::Unary:
    return "unary operator";
  case MetricExprKind::Binary:
    return "binary operator";
  case MetricExprKind::Conditional:
    return "conditional operator";
  case MetricExprKind::Call:
    return "call";
  default:
    return "invalid";
  }
}

// Parses one text, once: the position and the error flag are not reset. Lexing happens on demand,
// with pos_ as the state shared by the lexer and the grammar methods.
class MetricExprParser {
public:
  MetricExprParser(const std::string &text, const UniversalLocation &location) : text_(text), location_(location) {}

  MetricExprPtr parse() {
    MetricExprPtr tree = subexpr(0);
    skipBlanks();
    // subexpr stops at a token with no binding power: in "1 2" it returns 1 and leaves the 2,
    // which is caught here.
    if (pos_ < text_.size())
      tree = error("unexpected trailing token");
    // From here on the tree may contain error nodes, so it is dropped as a whole.
    if (errorReported_)
      return nullptr;
    return tree;
  }

private:
  // Reports the first problem only, since later ones are mostly consequences of it. Parsing goes
  // on with the returned node, so callers need no null checks.
  MetricExprPtr error(const std::string &message) {
    if (!errorReported_) {
      errorReported_ = true;
      reportBadOption(location_, text_, message);
    }
    return std::make_unique<MetricErrorNode>(message);
  }

  /// A finished node, refused when the tree grew too deep.
  MetricExprPtr built(MetricExprPtr node) {
    // The recursion limit doesn't cover this case: in 1+1+1+... subexpr stays shallow, but each
    // "+" pushes the tree so far one level down. 256 ones give a depth of 256 and pass; one more
    // is refused.
    if (node->depth > kMaxMetricExprDepth)
      return error("metric expression nested too deeply");
    return node;
  }

  void skipBlanks() {
    while (pos_ < text_.size() && isBlank(text_[pos_]))
      ++pos_;
  }

  // Reads the next token and moves pos_ behind it; nullopt means the end of the text. A lookahead
  // has to save and restore pos_ itself.
  std::optional<Token> lex() {
    skipBlanks();
    if (pos_ >= text_.size())
      return std::nullopt;
    const char c = text_[pos_];
    const char next = pos_ + 1 < text_.size() ? text_[pos_ + 1] : '\0';
    if (isLetter(c)) {
      size_t start = pos_;
      while (pos_ < text_.size() && (isLetter(text_[pos_]) || isDigit(text_[pos_])))
        ++pos_;
      return Token{Tok::Identifier, text_.substr(start, pos_ - start)};
    }
    if (isDigit(c)) {
      size_t end = pos_;
      while (end < text_.size() && (isDigit(text_[end]) || text_[end] == '.'))
        ++end;
      // The run of digits and dots is cut out before the conversion, so strtod can't read an
      // exponent or a hexadecimal prefix: "1e5" is the number 1 followed by the name e5.
      std::string run = text_.substr(pos_, end - pos_);
      char *stop = nullptr;
      double value = std::strtod(run.c_str(), &stop);
      // The whole run must convert. "1.2.3" stops strtod at the second dot and "3." ends in one,
      // so both become an Other token of a single character, which the grammar rejects.
      if (run.back() != '.' && stop == run.c_str() + run.size()) {
        pos_ = end;
        return Token{Tok::Number, run, value};
      }
      ++pos_;
      return Token{Tok::Other, std::string(1, c)};
    }
    // Used only after `next` matched, so two characters are there to take. The position moves
    // first, hence the -2 when the text is cut out.
    auto two = [&](Tok kind) {
      pos_ += 2;
      return Token{kind, text_.substr(pos_ - 2, 2)};
    };
    auto one = [&](Tok kind) {
      pos_ += 1;
      return Token{kind, std::string(1, c)};
    };
    switch (c) {
    case '!':
      return next == '=' ? two(Tok::NotEqual) : one(Tok::Not);
    case '&':
      return next == '&' ? two(Tok::And) : one(Tok::Other);
    case '|':
      return next == '|' ? two(Tok::Or) : one(Tok::Other);
    case '(':
      return one(Tok::OpenParen);
    case '*':
      return one(Tok::Multiply);
    case '+':
      return one(Tok::Plus);
    case '-':
      return one(Tok::Minus);
    case '.':
      return one(Tok::Member);
    case '/':
      return one(Tok::Divide);
    case '<':
      return next == '=' ? two(Tok::LessEqual) : one(Tok::Less);
    case '=':
      return next == '=' ? two(Tok::Equal) : one(Tok::Assign);
    case '>':
      return next == '=' ? two(Tok::GreaterEqual) : one(Tok::Greater);
    case '?':
      return one(Tok::Question);
    default:
      return one(Tok::Other);
    }
  }

  // Parses an operand and all following operators that bind tighter than `minimum`. Every nested
  // parse passes through here, which is what makes the recursion counter complete.
  MetricExprPtr subexpr(unsigned minimum) {
    // Needed besides the check in built(), because parentheses recurse without adding nodes: 255
    // of them around a number still parse, and with 256 the innermost call is the 257th and is
    // refused.
    if (++recursion_ > kMaxMetricExprDepth) {
      --recursion_;
      pos_ = text_.size(); // nothing more of this text is read
      return error("metric expression nested too deeply");
    }
    MetricExprPtr left = subexprBody(minimum);
    --recursion_;
    return left;
  }

  MetricExprPtr subexprBody(unsigned minimum) {
    std::optional<Token> token = lex();
    if (!token)
      return error("expected expression");
    MetricExprPtr left = prefix(*token);
    for (;;) {
      // The token is only looked at; if it binds too weakly, it must still be there for the
      // caller's loop. In 8 - 3 - 2 the right side of the first "-" runs with minimum 8, stops at
      // the second "-" (8 <= 8) and returns 3, so the result groups as (8 - 3) - 2.
      size_t saved = pos_;
      std::optional<Token> peek = lex();
      pos_ = saved;
      if (!peek || bindingPower(peek->kind) <= minimum)
        return left;
      Token next = *lex();
      left = infix(next, std::move(left));
    }
  }

  MetricExprPtr prefix(const Token &token) {
    switch (token.kind) {
    case Tok::Identifier:
      return std::make_unique<MetricIdentifierNode>(token.text);
    case Tok::Number:
      return std::make_unique<MetricNumberNode>(token.value);
    case Tok::Plus:
    case Tok::Minus:
    case Tok::Not: {
      // 30 lies between the arithmetic operators (12 at most) and "." (40): -a.b * c is read as
      // (-(a.b)) * c.
      MetricExprPtr operand = subexpr(30);
      MetricUnaryOp op = token.kind == Tok::Plus ? MetricUnaryOp::Plus
                         : token.kind == Tok::Minus ? MetricUnaryOp::Minus : MetricUnaryOp::Not;
      return built(std::make_unique<MetricUnaryNode>(std::move(operand), op));
    }
    case Tok::OpenParen: {
      // Starts again at 0, so every operator is allowed inside. The inner tree is returned as it
      // is, with no node for the parentheses.
      MetricExprPtr inner = subexpr(0);
      skipBlanks();
      if (pos_ < text_.size() && text_[pos_] == ')') {
        ++pos_;
        return inner;
      }
      return error("expected closing parenthesis");
    }
    default:
      return error("expected primary expression");
    }
  }

  // The operator has been consumed and `left` is its finished left side; ownership passes into the
  // new node.
  MetricExprPtr infix(const Token &token, MetricExprPtr left) {
    switch (token.kind) {
    case Tok::OpenParen:
      return call(std::move(left));
    case Tok::Question: {
      // The middle part is bounded by ":", so it may hold every operator. The else part runs with
      // minimum 2, just below the power 3 of "?", so that a ? b : c ? d : e groups as a ? b : (c ?
      // d : e).
      MetricExprPtr middle = subexpr(0);
      skipBlanks();
      if (pos_ >= text_.size() || text_[pos_] != ':')
        return error("expected ':' subsequent to '?'");
      ++pos_;
      MetricExprPtr otherwise = subexpr(2);
      return built(std::make_unique<MetricConditionalNode>(std::move(left), std::move(middle), std::move(otherwise)));
    }
    case Tok::Not:
    case Tok::Identifier:
    case Tok::Number:
    case Tok::Other:
      return error("expected operator");
    default:
      break;
    }
    static const std::pair<Tok, MetricBinaryOp> ops[] = {
        {Tok::Plus, MetricBinaryOp::Add},          {Tok::Minus, MetricBinaryOp::Subtract},
        {Tok::Multiply, MetricBinaryOp::Multiply}, {Tok::Divide, MetricBinaryOp::Divide},
        {Tok::Assign, MetricBinaryOp::Assign},     {Tok::Less, MetricBinaryOp::Less},
        {Tok::LessEqual, MetricBinaryOp::LessEqual}, {Tok::Greater, MetricBinaryOp::Greater},
        {Tok::GreaterEqual, MetricBinaryOp::GreaterEqual}, {Tok::Equal, MetricBinaryOp::Equal},
        {Tok::NotEqual, MetricBinaryOp::NotEqual}, {Tok::And, MetricBinaryOp::And},
        {Tok::Or, MetricBinaryOp::Or},             {Tok::Member, MetricBinaryOp::Member}};
    MetricBinaryOp op = MetricBinaryOp::Add;
    // Each token kind that gets past the switch has an entry, so the initial Add is always
    // overwritten by the matching one. A new operator needs an entry here as well as a binding
    // power.
    for (const auto &[t, o] : ops)
      if (t == token.kind)
        op = o;
    unsigned power = bindingPower(token.kind);
    // Passing the operator's own power makes it group to the left. Only "=" has power 3 at this
    // point and passes 2, so it groups to the right: a = b = c is a = (b = c).
    MetricExprPtr right = subexpr(power == 3 ? 2 : power);
    auto node = std::make_unique<MetricBinaryNode>(std::move(left), std::move(right), op);
    // Marks designators that are operands of this one, for describe(). The const_cast is valid
    // because the nodes were created non-const and are still owned here.
    if (op == MetricBinaryOp::Member) {
      if (const MetricBinaryNode *d = asMetricDesignator(*node->left))
        const_cast<MetricBinaryNode *>(d)->nestedDesignator = true;
      if (const MetricBinaryNode *d = asMetricDesignator(*node->right))
        const_cast<MetricBinaryNode *>(d)->nestedDesignator = true;
    }
    return built(std::move(node));
  }

  // The "(" has been read already. Since "(" is an infix operator, the target arrives as a
  // finished tree and must turn out to be a plain name.
  MetricExprPtr call(MetricExprPtr left) {
    if (left->kind != MetricExprKind::Identifier)
      return error(std::string("invalid call target: not an identifier (") + nodeKindWord(left->kind) + ")");
    std::string name = static_cast<MetricIdentifierNode &>(*left).name;
    std::vector<MetricExprPtr> arguments;
    // One argument is required before the first comma, so "count()" fails as a missing expression
    // and not as a wrong count.
    arguments.push_back(subexpr(0));
    skipBlanks();
    while (pos_ < text_.size() && text_[pos_] == ',') {
      ++pos_;
      arguments.push_back(subexpr(0));
      skipBlanks();
    }
    skipBlanks();
    if (pos_ >= text_.size() || text_[pos_] != ')')
      return error("expected end of argument list");
    ++pos_;
    // Both checks must pass before a call node exists, as its evaluate() reads arguments[0] and
    // arguments[1] without looking at the size.
    unsigned arity = metricFunctionArity(name);
    if (arity == 0)
      return error("unknown metric function name '" + name + "'");
    if (arguments.size() != arity)
      return error("invalid argument count (" + std::to_string(arguments.size()) + ") for metric function '" + name +
                   "' (expected " + std::to_string(arity) + ")");
    return built(std::make_unique<MetricCallNode>(name, std::move(arguments)));
  }

  // Refers to the caller's string, which must outlive the parser.
  const std::string &text_;
  size_t pos_ = 0;
  bool errorReported_ = false;
  // Number of subexpr calls now active; each exit path takes its own increment back.
  unsigned recursion_ = 0;
  UniversalLocation location_;
};

} // namespace

MetricExprPtr parseMetricExpr(const std::string &text, const UniversalLocation &location) {
  MetricExprParser parser(text, location);
  return parser.parse();
}

} // namespace tarvex
