/*
 * Turns the text of a condition into a tree and computes a double from it. parseExpression pulls
 * tokens with nextToken, starts a tree in parsePrefix and lets parseInfix extend it while the next
 * operator binds tighter than its caller's. Errors are collected while parsing goes on with
 * ErrorExpression nodes, so hadError has to be read before the tree is used.
 * evaluateCondExpression then walks the tree and fills the context's captures, which
 * expandDollarReferences can insert into text. The token numbers of kCondTokenTable choose binding
 * powers in the parser and operations in the evaluator.
 */
#include "semantics/CondExpression.h"

#include "core/InternalError.h"
#include "core/TextServices.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace tarvex {

namespace cond {

void IdentifierExpression::print(TreePrinter &p, bool last) const { printLeafNode(p, last, "IdentifierExpression", name); }
void NumericLiteral::print(TreePrinter &p, bool last) const { printLeafNode(p, last, "NumericLiteral", text); }
void StringLiteral::print(TreePrinter &p, bool last) const { printLeafNode(p, last, "StringLiteral", text); }
void ErrorExpression::print(TreePrinter &p, bool last) const { p.beginNode(last) << "ErrorExpression ?!?!?!\n"; }
void ParenExpression::print(TreePrinter &p, bool last) const {
  printInnerNode<CondExpression>(p, last, "(ParenExpression)", {inner.get()});
}
void UnaryExpression::print(TreePrinter &p, bool last) const {
  printInnerNode<CondExpression>(p, last, " UnaryExpression '" + spelling + "'", {operand.get()});
}
void BinaryExpression::print(TreePrinter &p, bool last) const {
  printInnerNode<CondExpression>(p, last, "BinaryExpression '" + spelling + "'", {left.get(), right.get()});
}
void ConditionalExpression::print(TreePrinter &p, bool last) const {
  printInnerNode<CondExpression>(p, last, "ConditionalExpression ?:", {condition.get(), thenExpr.get(), elseExpr.get()});
}
void CallExpr::print(TreePrinter &p, bool last) const {
  p.beginNode(last) << "CallExpr()\n";
  p.pushLevel();
  // The callee is the last child only when there are no arguments; otherwise the final argument
  // is.
  callee->print(p, arguments.empty());
  for (size_t i = 0; i < arguments.size(); ++i)
    arguments[i]->print(p, i + 1 == arguments.size());
  p.popLevel();
}

} // namespace cond

using namespace cond;

namespace {

struct CondSpelling {
  std::string_view spelling;
  int32_t kind;
};
/// The lexer's matching order: a longer spelling before its prefix; the sentinel last.
constexpr CondSpelling kCondTokenTable[] = {
    {"<=", 12}, {"==", 13}, {"!=", 14}, {"||", 22}, {"&&", 23}, {">=", 16}, {"(", 0},
    {")", 1},   {"+", 2},   {"-", 3},   {"!", 4},   {"~", 5},   {"*", 6},   {"//", 7},
    {"/", 8},   {"mod", 9}, {"fmod", 10}, {"<", 11}, {">", 15}, {"|", 17}, {"&", 18},
    {"^", 19},  {"?", 24},  {":", 25},  {",", 27},  {"", CondTokenIdentifier},
};

/// Binding powers of the binary operators (all left-associative).
unsigned binaryPower(int32_t kind) {
  // A higher number binds tighter: 1 + 2 * 3 multiplies first because 60 exceeds 50. A kind not
  // listed gets 0, which exceeds no caller's power and so ends the expression with the token
  // unread.
  switch (kind) {
  case 6: case 7: case 8: case 9: case 10: case 5: return 60;
  case 2: case 3: return 50;
  case 11: case 15: case 12: case 16: return 40;
  case 13: case 14: return 35;
  case 23: return 20;
  case 22: return 18;
  }
  return 0;
}

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
// '-' and '.' belong to identifiers, so a-b is one name and a subtraction after a name needs a
// space before the sign. A leading '-' is matched earlier, by the token table.
bool isIdentifierCharacter(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.' || c == '_';
}

} // namespace

// Reads one token after skipping white space. With consume false the position goes back to where
// it was, so the parser can look ahead without losing the token.
CondToken CondExpressionParser::nextToken(bool consume) {
  const CondToken end{CondTokenEnd, "<END>"};
  size_t start = position_, at = position_;
  while (at < text_.size() && isSpace(text_[at]))
    ++at;
  if (at >= text_.size()) {
    position_ = consume ? at : start;
    return end;
  }
  std::string_view rest = std::string_view(text_).substr(at);
  CondToken token;
  size_t length = 0;
  for (const CondSpelling &entry : kCondTokenTable) {
    // The sentinel's empty spelling would match any text, so its kind is tested before
    // starts_with; reaching it means that no fixed spelling fits and a string, number or
    // identifier is tried.
    if (entry.kind != CondTokenIdentifier) {
      if (!rest.starts_with(entry.spelling))
        continue;
      token = {entry.kind, std::string(entry.spelling)};
      length = entry.spelling.size();
      break;
    }
    // A string runs to the next single quote, with no escapes, or to the end of the text if none
    // follows. For 'ab' the closing quote is at 3, so the length is 4 and the text is the 2
    // characters between the quotes.
    if (rest[0] == '\'') {
      size_t close = rest.find('\'', 1);
      length = close == std::string_view::npos ? rest.size() : close + 1;
      token = {CondTokenString, std::string(rest.substr(1, close == std::string_view::npos
                                                               ? std::string_view::npos
                                                               : close - 1))};
      break;
    }
    // strtod decides how far a number reaches, so exponents such as 1e3 are one token. A lone "."
    // converts nothing and leaves length 0, which ends as an unrecognized token.
    if (isDigit(rest[0]) || rest[0] == '.') {
      std::string copy(rest);
      char *stop = nullptr;
      std::strtod(copy.c_str(), &stop);
      length = size_t(stop - copy.c_str());
    } else {
      while (length < rest.size() && isIdentifierCharacter(rest[length]))
        ++length;
    }
    if (length == 0)
      break;
    token.text = std::string(rest.substr(0, length));
    // true and false are scanned as identifiers but become number tokens, so parsePrefix gives
    // them the values 1 and 0.
    bool number = isDigit(token.text[0]) || token.text[0] == '.' || token.text == "true" ||
                  token.text == "false";
    token.kind = number ? CondTokenNumber : CondTokenIdentifier;
    break;
  }
  // Nothing matched at this character. The position stays on it even when consuming, and the end
  // token makes the parser's loops stop.
  if (length == 0) {
    position_ = at;
    recordError("unrecognized token", std::string(rest));
    return end;
  }
  position_ = consume ? at + length : start;
  return token;
}

void CondExpressionParser::recordError(std::string message, std::string token) {
  // Once the text is given up, what is left unread draws no further errors.
  if (abandoned_)
    return;
  hadError = true;
  errors.emplace_back(std::move(message), std::move(token));
}

// Looks ahead without consuming. "(" after an operand is a call and, at 90, binds tighter than the
// 80 of a prefix operator, so -f(x) negates the result of the call. "?" at 10 is weaker than the
// binary operators.
unsigned CondExpressionParser::nextBindingPower() {
  CondToken token = nextToken(false);
  if (token.kind == 0)
    return 90;
  if (token.kind == 24)
    return 10;
  return binaryPower(token.kind);
}

// Consumes the next token even when it is the wrong one, and records the mismatch without stopping
// the parse.
void CondExpressionParser::expect(int32_t kind) {
  CondToken token = nextToken(true);
  if (token.kind == kind)
    return;
  // Looks the spelling up in the token table, so that the message shows ")" and not its number.
  std::string_view spelling;
  for (const CondSpelling &entry : kCondTokenTable)
    if (entry.kind == kind) {
      spelling = entry.spelling;
      break;
    }
  recordError("expected '" + std::string(spelling) + "'", token.text);
}

CondExpressionPtr CondExpressionParser::parsePrefix(const CondToken &token) {
  switch (token.kind) {
  case CondTokenIdentifier:
    return std::make_unique<IdentifierExpression>(token.text);
  case CondTokenNumber:
    // strtod finds no number in "false" and returns 0, so only "true" needs a case of its own.
    return std::make_unique<NumericLiteral>(token.text, token.text == "true" ? 1.0 : std::strtod(token.text.c_str(), nullptr));
  case CondTokenString:
    return std::make_unique<StringLiteral>(token.text);
  case 0: {
    // Starts again from 0 because the closing parenthesis, not the operator outside, ends the
    // inner expression.
    CondExpressionPtr inner = parseExpression(0);
    expect(1);
    return std::make_unique<ParenExpression>(std::move(inner));
  }
  case 2: case 3: case 4: {
    // 80 lies above the binary operators, so -2 * 3 parses as (-2) * 3 and !a == b as (!a) == b.
    CondExpressionPtr operand = parseExpression(80);
    return std::make_unique<UnaryExpression>(token.kind, token.text, std::move(operand));
  }
  }
  recordError("unexpected token", token.text);
  return std::make_unique<ErrorExpression>();
}

// Extends left by the operator token, which parseExpression has already consumed, and takes
// ownership of left.
CondExpressionPtr CondExpressionParser::parseInfix(CondExpressionPtr left, const CondToken &token) {
  if (token.kind == 0) {
    std::vector<CondExpressionPtr> arguments;
    while (nextToken(false).kind != 1) {
      CondExpressionPtr argument = parseExpression(0);
      // Needed for the loop to end: at the end of the text no ")" ever comes, and each further
      // argument would only be another error node.
      if (hadError)
        return std::make_unique<ErrorExpression>();
      arguments.push_back(std::move(argument));
      if (nextToken(false).kind == 27)
        nextToken(true);
    }
    expect(1);
    return std::make_unique<CallExpr>(std::move(left), std::move(arguments));
  }
  if (token.kind == 24) {
    CondExpressionPtr thenExpr = parseExpression(0);
    expect(25);
    // 9 is just below the 10 of "?", so a second conditional belongs to the else part: a ? b : c ?
    // d : e parses as a ? b : (c ? d : e).
    CondExpressionPtr elseExpr = parseExpression(9);
    return std::make_unique<ConditionalExpression>(std::move(left), std::move(thenExpr), std::move(elseExpr));
  }
  // Passing the operator's own power makes it left-associative, because the loop in
  // parseExpression wants a strictly greater one: 8 - 3 - 2 gives (8 - 3) - 2, which is 3.
  CondExpressionPtr right = parseExpression(binaryPower(token.kind));
  return std::make_unique<BinaryExpression>(token.kind, token.text, std::move(left), std::move(right));
}

CondExpressionPtr CondExpressionParser::parseExpression(unsigned bindingPower) {
  CondToken token = nextToken(true);
  if (token.kind == CondTokenEnd) {
    recordError("unexpected end of input", "<EOF>");
    return std::make_unique<ErrorExpression>();
  }
  // Limits the recursion of the parser: 200 levels may be open, and the next one gives up the
  // text.
  if (depth_ >= kCondNestingLimit) {
    recordError("expression nested too deeply", token.text);
    // Moving to the end makes the callers still open see only end tokens and unwind. The error has
    // to be recorded before abandoned_ is set, because recordError drops whatever comes after it.
    position_ = text_.size();
    abandoned_ = true;
    return std::make_unique<ErrorExpression>();
  }
  ++depth_;
  CondExpressionPtr left = parsePrefix(token);
  while (nextBindingPower() > bindingPower) {
    CondToken op = nextToken(true);
    // Counts operators over the whole text and never goes down. A chain such as 1 + 1 + 1 grows
    // through its left operand without raising depth_, so this is what bounds the depth of that
    // tree for the recursive evaluator.
    if (++operators_ > kCondOperatorLimit) {
      recordError("expression too long", op.text);
      position_ = text_.size();
      abandoned_ = true;
      break;
    }
    left = parseInfix(std::move(left), op);
  }
  --depth_;
  return left;
}

std::unique_ptr<CondExpressionParser> createCondExpressionParser(std::string text) {
  return std::make_unique<CondExpressionParser>(std::move(text));
}

void destroyCondExpressionParser(std::unique_ptr<CondExpressionParser> parser) { parser.reset(); }

namespace {

// Walks one tree for one context. It holds the context by reference, so the context must outlive
// it.
class CondEvaluator {
public:
  explicit CondEvaluator(CondEvaluationContext &context) : c(context) {}

  // Each result is a double, with zero as false and anything else as true. The casts rely on
  // getKind matching the node's class.
  double evaluate(const CondExpression &node) {
    switch (node.getKind()) {
    case NodeKind::NumericLiteral:
      return static_cast<const NumericLiteral &>(node).value;
    case NodeKind::Paren:
      return evaluate(*static_cast<const ParenExpression &>(node).inner);
    case NodeKind::Identifier: {
      const std::string &name = static_cast<const IdentifierExpression &>(node).name;
      // The one identifier with a value: 1 when standard output is a terminal. Other names are
      // reported and count as 0.
      if (name == "__is_stdout_terminal")
        return isatty(STDOUT_FILENO) ? 1.0 : 0.0;
      report(CondMessage::InvalidExpression, "unknown identifier '" + name + "'");
      return 0.0;
    }
    case NodeKind::Unary: {
      const auto &unary = static_cast<const UnaryExpression &>(node);
      double value = evaluate(*unary.operand);
      switch (unary.op) {
      case 2: return value;
      case 3: return -value;
      case 4: return value == 0 ? 1.0 : 0.0;
      }
      TRVX_UNREACHABLE();
    }
    case NodeKind::Conditional: {
      const auto &k = static_cast<const ConditionalExpression &>(node);
      // Only the chosen branch is evaluated, so the other one neither reports errors nor runs a
      // match.
      return evaluate(*k.condition) == 0 ? evaluate(*k.elseExpr) : evaluate(*k.thenExpr);
    }
    case NodeKind::Binary:
      return binary(static_cast<const BinaryExpression &>(node));
    // A string has no numeric value; binary reads its text directly from the node. Calls parse but
    // have no evaluation, so they give 0 without a message.
    case NodeKind::Call:
    case NodeKind::Error:
    case NodeKind::StringLiteral:
      return 0.0;
    }
    TRVX_UNREACHABLE();
  }

private:
  void report(CondMessage message, const std::string &text) {
    if (c.report)
      c.report(message, text);
  }
  double badType(const std::string &op, const char *reason) {
    report(CondMessage::InvalidExpression, "bad type for operator '" + op + "': " + reason);
    return 0.0;
  }
  double zeroOperand(const std::string &op) {
    report(CondMessage::InvalidExpression, "zero cannot be the right-hand operand to operator '" + op + "'");
    return 0.0;
  }
  /// Truncated toward zero into 32 bits; none when the value does not fit (or is NaN).
  static std::optional<int32_t> toInt32(double v) {
    double t = std::trunc(v);
    // Written as a negated range test so that NaN, for which both comparisons are false, is
    // rejected before the cast. 2.9 becomes 2 and -2.9 becomes -2.
    if (!(t >= -2147483648.0 && t <= 2147483647.0))
      return std::nullopt;
    return int32_t(t);
  }
  double outOfRange(const std::string &op) {
    report(CondMessage::InvalidExpression,
           "operand or result out of the 32-bit integer range for operator '" + op + "'");
    return 0.0;
  }

  double binary(const BinaryExpression &node) {
    const StringLiteral *ls = node.left->getKind() == NodeKind::StringLiteral
                                  ? static_cast<const StringLiteral *>(node.left.get()) : nullptr;
    const StringLiteral *rs = node.right->getKind() == NodeKind::StringLiteral
                                  ? static_cast<const StringLiteral *>(node.right.get()) : nullptr;
    // Both operands are evaluated, left first, before the operator is looked at. && and ||
    // therefore do not short-circuit: a match on the right runs, and can report, whatever the left
    // side gave.
    double l = evaluate(*node.left), r = evaluate(*node.right);
    const std::string &op = node.spelling;
    bool anyString = ls || rs;
    // Settles the operand types first: arithmetic and logic take numbers, ~ takes two strings, and
    // comparisons take two of the same sort. The code below relies on this.
    switch (node.op) {
    case 2: case 3: case 6: case 8: case 7: case 9: case 10: case 22: case 23:
      if (anyString)
        return badType(op, "operands must be numeric");
      break;
    case 5:
      if (!ls || !rs)
        return badType(op, "operands must be strings");
      return match(ls->text, rs->text);
    default:
      if (bool(ls) != bool(rs))
        return badType(op, "operands must both be numeric or string");
    }
    // Only comparisons can get here with two strings, since the switch above has returned for the
    // other operators.
    if (ls && rs) {
      int order = ls->text.compare(rs->text); // bytewise, unsigned, prefix first
      switch (node.op) {
      case 11: return order < 0;
      case 12: return order <= 0;
      case 15: return order > 0;
      case 16: return order >= 0;
      case 13: return order == 0;
      case 14: return order != 0;
      }
      TRVX_UNREACHABLE();
    }
    switch (node.op) {
    case 2: return l + r;
    case 3: return l - r;
    case 6: return l * r;
    case 8: return r == 0 ? zeroOperand(op) : l / r;
    case 10: return r == 0 ? zeroOperand(op) : std::fmod(l, r);
    // Divides and then drops the fraction: 7 // 2 is 3 and -7 // 2 is -3. A quotient outside 32
    // bits is reported, not wrapped.
    case 7: {
      if (r == 0)
        return zeroOperand(op);
      std::optional<int32_t> q = toInt32(l / r);
      return q ? double(*q) : outOfRange(op);
    }
    case 9: {
      // Operands lose their fractions before the division, so 7.9 mod 3 is 1, and a right side of
      // 0.5 counts as zero. fmod keeps fractions: 7.5 fmod 2 is 1.5.
      std::optional<int32_t> a = toInt32(l), b = toInt32(r);
      if (b && *b == 0)
        return zeroOperand(op);
      // INT32_MIN % -1 overflows in C++ and is undefined, so it is refused along with operands
      // that do not fit.
      if (!a || !b || (*a == INT32_MIN && *b == -1))
        return outOfRange(op);
      return double(*a % *b);
    }
    case 11: return l < r;
    case 12: return l <= r;
    case 15: return l > r;
    case 16: return l >= r;
    case 13: return l == r;
    case 14: return l != r;
    case 22: return (l != 0 || r != 0) ? 1.0 : 0.0;
    case 23: return (l != 0 && r != 0) ? 1.0 : 0.0;
    }
    TRVX_UNREACHABLE();
  }

  double match(const std::string &subject, const std::string &pattern) {
    std::string error;
    // The right operand is the pattern and the left one the text. The context's own map is passed
    // for the captures, which is how they outlast the evaluator.
    bool matched = matchRegex(pattern, subject, &error, &c.captures);
    if (!error.empty())
      report(CondMessage::RegexError, error);
    return matched ? 1.0 : 0.0;
  }

  CondEvaluationContext &c;
};

} // namespace

double evaluateCondExpression(CondEvaluationContext &context, const CondExpression &node) {
  return CondEvaluator(context).evaluate(node);
}

std::optional<std::string> lookupCondCapture(const CondEvaluationContext &context,
                                             const std::string &name) {
  auto it = context.captures.find(name);
  // A missing capture gives nullopt, so callers can tell it from a capture that is empty.
  if (it == context.captures.end())
    return std::nullopt;
  return it->second;
}

std::string expandDollarReferences(const std::string &text, const CondEvaluationContext &context) {
  std::string result, name;
  bool inside = false;
  // With only b captured, as X, "$a$b$" becomes "$aX". The "$" after the unknown a is not used up
  // as a closing sign but opens the next name, so inside stays true and "$a" is put back.
  for (char ch : text) {
    if (ch != '$') {
      (inside ? name : result) += ch;
      continue;
    }
    if (!inside) {
      inside = true;
      name.clear();
      continue;
    }
    if (std::optional<std::string> captured = lookupCondCapture(context, name)) {
      result += *captured;
      inside = false;
    } else
      result += "$" + name;
    name.clear();
  }
  // An opening "$" without a closing one is ordinary text and is copied back with what followed
  // it.
  if (inside)
    result += "$" + name;
  return result;
}

} // namespace tarvex
