/*
 * Turns the text of a semantic expression into a tree, and copies, prints and inspects such trees.
 * Parsing goes by operator precedence: parseExpression takes one token, lets the prefix parselet
 * for its kind build the left operand, then passes that to infix parselets while the next operator
 * binds tighter than the caller asked. Tokens are cut from the text on demand, and a peeked token
 * is read again when it is consumed. Errors are collected, not thrown, and parsing still returns a
 * tree, so hadError must be checked before the tree is relied on.
 */
#include "semantics/SemExpression.h"

#include "semantics/OperatorTokenTable.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>

namespace tarvex {

namespace sem {
namespace {

// Keeps a null child null, so a tree with absent children can be copied.
SemExpressionPtr cloneOf(const SemExpressionPtr &node) { return node ? node->clone() : nullptr; }

} // namespace

void IdentifierExpression::print(TreePrinter &p, bool last) const {
  printLeafNode(p, last, "IdentifierExpression", name);
}
void ArgumentSemanticIdentifier::print(TreePrinter &p, bool last) const {
  printLeafNode(p, last, "ArgumentSemanticIdentifier", text);
}
void ReturnSemanticIdentifier::print(TreePrinter &p, bool last) const {
  printLeafNode(p, last, "ReturnSemanticIdentifier", text);
}
void IntegerLiteral::print(TreePrinter &p, bool last) const {
  printLeafNode(p, last, "IntegerLiteral", text);
}
void ErrorExpression::print(TreePrinter &p, bool last) const {
  p.beginNode(last) << "ErrorExpression ?!?!?!\n";
}
void ParenExpression::print(TreePrinter &p, bool last) const {
  printInnerNode<SemExpression>(p, last, "(ParenExpression)", {inner.get()});
}
void UnaryExpression::print(TreePrinter &p, bool last) const {
  printInnerNode<SemExpression>(p, last, " UnaryExpression '" + spelling + "'", {operand.get()});
}
void BinaryExpression::print(TreePrinter &p, bool last) const {
  printInnerNode<SemExpression>(p, last, "BinaryExpression '" + spelling + "'", {left.get(), right.get()});
}
void ConditionalExpression::print(TreePrinter &p, bool last) const {
  printInnerNode<SemExpression>(p, last, "ConditionalExpression ?:",
                    {condition.get(), thenExpr.get(), elseExpr.get()});
}
void CallExpr::print(TreePrinter &p, bool last) const {
  p.beginNode(last) << "CallExpr()\n";
  p.pushLevel();
  // The callee is the last child when there are no arguments; otherwise the last argument closes
  // the level.
  callee->print(p, arguments.empty());
  for (size_t i = 0; i < arguments.size(); ++i)
    arguments[i]->print(p, i + 1 == arguments.size());
  p.popLevel();
}

SemExpressionPtr IdentifierExpression::clone() const {
  return std::make_unique<IdentifierExpression>(name);
}
SemExpressionPtr ParenExpression::clone() const {
  return std::make_unique<ParenExpression>(cloneOf(inner));
}
SemExpressionPtr UnaryExpression::clone() const {
  return std::make_unique<UnaryExpression>(op, spelling, cloneOf(operand));
}
SemExpressionPtr BinaryExpression::clone() const {
  return std::make_unique<BinaryExpression>(op, spelling, cloneOf(left), cloneOf(right));
}
SemExpressionPtr CallExpr::clone() const {
  std::vector<SemExpressionPtr> copies;
  for (const auto &argument : arguments)
    copies.push_back(cloneOf(argument));
  // The callee is rebuilt from its name because clone() returns the base type, not the
  // IdentifierExpression pointer that a CallExpr holds.
  return std::make_unique<CallExpr>(std::make_unique<IdentifierExpression>(callee->name),
                                    std::move(copies));
}
SemExpressionPtr ConditionalExpression::clone() const {
  return std::make_unique<ConditionalExpression>(cloneOf(condition), cloneOf(thenExpr),
                                                 cloneOf(elseExpr));
}
SemExpressionPtr ErrorExpression::clone() const { return std::make_unique<ErrorExpression>(); }
SemExpressionPtr ArgumentSemanticIdentifier::clone() const {
  return std::make_unique<ArgumentSemanticIdentifier>(text, index, form);
}
SemExpressionPtr ReturnSemanticIdentifier::clone() const {
  return std::make_unique<ReturnSemanticIdentifier>(text, form);
}
SemExpressionPtr IntegerLiteral::clone() const {
  return std::make_unique<IntegerLiteral>(text, value);
}

} // namespace sem

using namespace sem;

namespace {

// The '@' keeps @n and @p one word, and the brackets do the same for new[]. The cast matters, as
// std::isalnum is undefined for a negative char.
bool isWordCharacter(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '@' || c == '[' || c == ']' || c == '_';
}
bool isSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isFormLetter(char c) { return c == 'n' || c == 'p' || c == 'P'; }
int32_t formOf(char c) { return c == 'n' ? FormN : c == 'p' ? FormP : FormBigP; }

/// The allocation names that a call may use; built once, read by every thread.
const std::vector<std::string> &allocationNames() {
  static const std::vector<std::string> names = {"malloc", "new", "new[]"};
  return names;
}

class SemParenParselet final : public SemPrefixParselet {
public:
  using SemPrefixParselet::SemPrefixParselet;
  // The opening parenthesis is already consumed. The inner parse stops at ')' because that token
  // has no infix parselet, and expect(1) then takes it.
  SemExpressionPtr parse(const SemToken &) override {
    SemExpressionPtr inner = parser->parseExpression(0);
    parser->expect(1);
    return std::make_unique<ParenExpression>(std::move(inner));
  }
};

class SemIdentifierParselet final : public SemPrefixParselet {
public:
  using SemPrefixParselet::SemPrefixParselet;
  SemExpressionPtr parse(const SemToken &token) override {
    return std::make_unique<IdentifierExpression>(token.text);
  }
};

class SemArgumentParselet final : public SemPrefixParselet {
public:
  using SemPrefixParselet::SemPrefixParselet;
  SemExpressionPtr parse(const SemToken &token) override {
    int32_t form = formOf(token.text.back());
    errno = 0;
    // Conversion stops at the form letter, so 12p gives 12. Index 0 is refused here, so 0n does
    // not become an argument node.
    long long index = std::strtoll(token.text.c_str(), nullptr, 10);
    if (index == 0) {
      parser->recordError("invalid argument index", "0" + token.text.substr(token.text.size() - 1));
      return std::make_unique<ErrorExpression>();
    }
    return std::make_unique<ArgumentSemanticIdentifier>(token.text, index, form);
  }
};

class SemReturnParselet final : public SemPrefixParselet {
public:
  using SemPrefixParselet::SemPrefixParselet;
  SemExpressionPtr parse(const SemToken &token) override {
    // classifySemWord gives this kind only to two-character words, so text[1] is the form letter.
    return std::make_unique<ReturnSemanticIdentifier>(token.text, formOf(token.text[1]));
  }
};

class SemIntegerParselet final : public SemPrefixParselet {
public:
  using SemPrefixParselet::SemPrefixParselet;
  SemExpressionPtr parse(const SemToken &token) override {
    errno = 0;
    // Base 0 accepts the C notations: 0x10 is 16 and 010 is 8.
    return std::make_unique<IntegerLiteral>(token.text, std::strtoll(token.text.c_str(), nullptr, 0));
  }
};

class SemPrefixOperatorParselet final : public SemPrefixParselet {
public:
  SemPrefixOperatorParselet(SemExpressionParser *parser, int32_t kind, uint64_t precedence)
      : SemPrefixParselet(parser, kind), precedence_(precedence) {}
  SemExpressionPtr parse(const SemToken &token) override {
    // The precedence of 80 lies above the arithmetic operators and below a call at 90: -1n*2
    // groups as (-1n)*2, while -malloc(1n) negates the call.
    SemExpressionPtr operand = parser->parseExpression(precedence_);
    return std::make_unique<UnaryExpression>(token.kind, token.text, std::move(operand));
  }

private:
  uint64_t precedence_;
};

class SemBinaryOperatorParselet final : public SemInfixParselet {
public:
  using SemInfixParselet::SemInfixParselet;
  SemExpressionPtr parse(SemExpressionPtr left, const SemToken &token) override {
    // Passing on its own power makes equal operators group to the left. In 1-2-3 the right operand
    // stops before the second '-', since 50 is not above 50, which gives (1-2)-3.
    SemExpressionPtr right = parser->parseExpression(bindingPower());
    return std::make_unique<BinaryExpression>(token.kind, token.text, std::move(left),
                                              std::move(right));
  }
};

class SemConditionalParselet final : public SemInfixParselet {
public:
  using SemInfixParselet::SemInfixParselet;
  SemExpressionPtr parse(SemExpressionPtr left, const SemToken &) override {
    SemExpressionPtr thenExpr = parser->parseExpression(0);
    parser->expect(23);
    // The minimum of 9 is one below this operator's own power of 10, so a second conditional joins
    // the else part: a?b:c?d:e reads as a?b:(c?d:e).
    SemExpressionPtr elseExpr = parser->parseExpression(9);
    return std::make_unique<ConditionalExpression>(std::move(left), std::move(thenExpr),
                                                   std::move(elseExpr));
  }
};

class SemCallParselet final : public SemInfixParselet {
public:
  using SemInfixParselet::SemInfixParselet;
  // Runs for a '(' that follows an operand. Only a plain name may be called, so (1n)(2) is an
  // error. The loop ends at ')' or at the end of the text, and any other pass consumes at least
  // one token through parseExpression.
  SemExpressionPtr parse(SemExpressionPtr left, const SemToken &token) override {
    if (left->getKind() != NodeKind::Identifier) {
      parser->recordError("unexpected token", token.text);
      return std::make_unique<ErrorExpression>();
    }
    std::string name = static_cast<IdentifierExpression &>(*left).name;
    const auto &allocations = allocationNames();
    bool allocation = std::find(allocations.begin(), allocations.end(), name) != allocations.end();
    std::vector<SemExpressionPtr> arguments;
    for (;;) {
      SemToken next = parser->nextToken(false);
      if (next.kind == 1) {
        parser->nextToken(true);
        break;
      }
      if (next.kind == SemTokenEnd) {
        parser->recordError("unexpected end of input", "<EOF>");
        return std::make_unique<ErrorExpression>();
      }
      arguments.push_back(parser->parseExpression(0));
      if (parser->nextToken(false).kind == 25)
        parser->nextToken(true);
    }
    // An unknown name is recorded as an error but still gives a CallExpr, whereas a wrong argument
    // count, as in malloc(1n,2n), gives an ErrorExpression.
    if (!allocation)
      parser->recordError("unknown semantic name", name);
    else if (arguments.size() != 1) {
      parser->recordError("semantic '" + name + "' requires a single argument", ")");
      return std::make_unique<ErrorExpression>();
    }
    return std::make_unique<CallExpr>(std::make_unique<IdentifierExpression>(name),
                                      std::move(arguments));
  }
};

/// The binary operators and their binding powers.
constexpr struct {
  int32_t kind;
  // Must be above 0, because nextBindingPower returns 0 for a token that is no infix operator.
  uint64_t power;
} kBinaryOperators[] = {
    {2, 50},  {3, 50},  {6, 60},  {7, 60},  {8, 60},  {9, 40},  {10, 40}, {11, 35},
    {12, 35}, {13, 40}, {14, 40}, {15, 23}, {16, 27}, {17, 25}, {18, 45}, {19, 45},
    {20, 18}, {21, 20}, {24, 99},
};

} // namespace

// The order of the tests matters: 12n begins with a digit and must be tried as an argument before
// the number test. @p is a return reference, 0x1F a number, and a lone n an identifier, since an
// argument needs a digit before its letter.
int32_t classifySemWord(const std::string &w) {
  size_t n = w.size();
  if (n == 2 && w[0] == '@' && isFormLetter(w[1]))
    return SemTokenReturn;
  if (n >= 2 && isFormLetter(w.back()) &&
      std::all_of(w.begin(), w.end() - 1, [](char c) { return isDigit(c); }))
    return SemTokenArgument;
  if (n > 0 && isDigit(w[0]))
    return SemTokenNumber;
  return SemTokenIdentifier;
}

// Each parselet keeps a raw pointer to this parser, so the object must stay at its address. The
// '(' is in both tables: as a prefix it groups, after an operand it starts a call. '+' and '-'
// likewise serve as sign and as operator.
SemExpressionParser::SemExpressionParser(std::string text) : text_(std::move(text)) {
  auto addPrefix = [&](std::unique_ptr<SemPrefixParselet> p) { prefix_[p->tokenKind()] = std::move(p); };
  auto addInfix = [&](std::unique_ptr<SemInfixParselet> p) { infix_[p->tokenKind()] = std::move(p); };
  addPrefix(std::make_unique<SemParenParselet>(this, 0));
  addPrefix(std::make_unique<SemIdentifierParselet>(this, SemTokenIdentifier));
  addPrefix(std::make_unique<SemArgumentParselet>(this, SemTokenArgument));
  addPrefix(std::make_unique<SemReturnParselet>(this, SemTokenReturn));
  addPrefix(std::make_unique<SemIntegerParselet>(this, SemTokenNumber));
  for (int32_t kind : {2, 3, 4, 5})
    addPrefix(std::make_unique<SemPrefixOperatorParselet>(this, kind, 80));
  addInfix(std::make_unique<SemCallParselet>(this, 0, 90));
  for (const auto &op : kBinaryOperators)
    addInfix(std::make_unique<SemBinaryOperatorParselet>(this, op.kind, op.power));
  addInfix(std::make_unique<SemConditionalParselet>(this, 22, 10));
}

// With consume false a recognised token leaves the position where it was, leading blanks included,
// so the next call finds the same token.
SemToken SemExpressionParser::nextToken(bool consume) {
  const SemToken end{SemTokenEnd, "<END>"};
  if (position_ >= text_.size())
    return end;
  size_t start = position_;
  size_t at = position_;
  while (at < text_.size() && isSpace(text_[at]))
    ++at;
  if (at >= text_.size()) {
    position_ = consume ? at : start;
    return end;
  }
  std::string_view rest = std::string_view(text_).substr(at);
  for (const OperatorToken &entry : kOperatorTokenTable) {
    SemToken token;
    size_t length;
    // The name entry matches no fixed text. It takes the longest run of word characters, so 12n is
    // one token, and classifySemWord then chooses the kind.
    if (entry.code == kNameTokenCode) {
      length = 0;
      while (length < rest.size() && isWordCharacter(rest[length]))
        ++length;
      if (length == 0)
        continue;
      token.text = std::string(rest.substr(0, length));
      token.kind = classifySemWord(token.text);
    } else {
      if (!rest.starts_with(entry.spelling))
        continue;
      length = entry.spelling.size();
      token = {entry.code, std::string(entry.spelling)};
    }
    position_ = consume ? at + length : start;
    return token;
  }
  // The position stays at the character that starts no token, and the end token makes the callers
  // wind up.
  position_ = at;
  recordError("unrecognized token", std::string(rest));
  return end;
}

// A result of 0 ends the loop in parseExpression whatever its minimum, so ')', ',' and ':' close
// the current subexpression without being consumed.
uint64_t SemExpressionParser::nextBindingPower() {
  SemToken token = nextToken(false);
  if (token.kind == SemTokenEnd)
    return 0;
  auto it = infix_.find(token.kind);
  return it == infix_.end() ? 0 : it->second->bindingPower();
}

// Consumes one token even if it is the wrong one. For the text (1n the error is "expected ')'"
// with the token <END>.
void SemExpressionParser::expect(int32_t kind) {
  SemToken token = nextToken(true);
  if (token.kind == kind)
    return;
  std::string_view spelling = operatorSpelling(kind);
  recordError("expected '" + std::string(spelling.empty() ? "<unknown>" : spelling) + "'",
              token.text);
}

void SemExpressionParser::recordError(std::string message, std::string token) {
  // Once the text is given up, what is left unread draws no further errors.
  if (abandoned_)
    return;
  hadError = true;
  // Must run before emplace_back, which moves both strings away.
  if (errorCallback)
    errorCallback(message, token);
  errors.emplace_back(std::move(message), std::move(token));
}

// Parses one operand and then each following operator whose power exceeds minimumPower. For 1+2*3
// the '+' asks for its right side with 50, so '*' at 60 is drawn into it, giving 1+(2*3); with a
// minimum of 60 or more it would be left to the caller.
SemExpressionPtr SemExpressionParser::parseExpression(uint64_t minimumPower) {
  SemToken token = nextToken(true);
  if (token.kind == SemTokenEnd) {
    recordError("unexpected end of input", "<EOF>");
    return std::make_unique<ErrorExpression>();
  }
  if (depth_ >= kSemNestingLimit) {
    // Each nesting level consumes at least one token, so the rest is skipped for good.
    recordError("expression nested too deeply", token.text);
    // The error is recorded first, because recordError drops everything once abandoned_ is set.
    // Moving to the end makes the outer calls meet the end token and unwind.
    position_ = text_.size();
    abandoned_ = true;
    return std::make_unique<ErrorExpression>();
  }
  auto prefix = prefix_.find(token.kind);
  if (prefix == prefix_.end()) {
    recordError("unexpected token", token.text);
    return std::make_unique<ErrorExpression>();
  }
  // The level stays raised during the loop below, since infix parselets parse their right operands
  // by recursion from there.
  ++depth_;
  SemExpressionPtr left = prefix->second->parse(token);
  while (nextBindingPower() > minimumPower) {
    SemToken op = nextToken(true);
    // Counted over the whole text, because a chain such as 1+1+1 does not deepen the recursion
    // here but adds a tree level per operator, and cloning, printing and evaluation recurse over
    // that tree.
    if (++operators_ > kSemOperatorLimit) {
      recordError("expression too long", op.text);
      position_ = text_.size();
      abandoned_ = true;
      break;
    }
    left = infix_.at(op.kind)->parse(std::move(left), op);
  }
  --depth_;
  return left;
}

std::unique_ptr<SemExpressionParser> createSemExpressionParser(std::string text) {
  return std::make_unique<SemExpressionParser>(std::move(text));
}

void destroySemExpressionParser(std::unique_ptr<SemExpressionParser> parser) { parser.reset(); }

// Looks at the tree as written: macro names are not expanded and call arguments are not searched,
// so malloc(@n) gives false.
bool referencesReturnValue(const SemExpression *node) {
  if (!node)
    return false;
  switch (node->getKind()) {
  case NodeKind::ReturnIdentifier:
    return true;
  case NodeKind::Unary:
    return referencesReturnValue(static_cast<const UnaryExpression *>(node)->operand.get());
  case NodeKind::Binary: {
    const auto *binary = static_cast<const BinaryExpression *>(node);
    return referencesReturnValue(binary->left.get()) || referencesReturnValue(binary->right.get());
  }
  case NodeKind::Conditional: {
    const auto *c = static_cast<const ConditionalExpression *>(node);
    return referencesReturnValue(c->condition.get()) || referencesReturnValue(c->thenExpr.get()) ||
           referencesReturnValue(c->elseExpr.get());
  }
  case NodeKind::Paren:
    return referencesReturnValue(static_cast<const ParenExpression *>(node)->inner.get());
  default:
    return false;
  }
}

// True for @p==0 and 0==@p, also inside outer parentheses. @n and the operator != do not match,
// and the operands must be bare: (0)==@p gives false.
bool isReturnNullComparison(const SemExpression *node) {
  while (node && node->getKind() == NodeKind::Paren)
    node = static_cast<const ParenExpression *>(node)->inner.get();
  if (!node || node->getKind() != NodeKind::Binary)
    return false;
  const auto *binary = static_cast<const BinaryExpression *>(node);
  if (binary->op != 11)
    return false;
  auto isZero = [](const SemExpression *e) {
    return e->getKind() == NodeKind::IntegerLiteral &&
           static_cast<const IntegerLiteral *>(e)->value == 0;
  };
  auto isPointerReturn = [](const SemExpression *e) {
    return e->getKind() == NodeKind::ReturnIdentifier &&
           static_cast<const ReturnSemanticIdentifier *>(e)->form != FormN;
  };
  return (isZero(binary->left.get()) && isPointerReturn(binary->right.get())) ||
         (isZero(binary->right.get()) && isPointerReturn(binary->left.get()));
}

void printSemTree(const SemExpression &root, bool compact, llvm::raw_ostream &out) {
  TreePrinter printer(compact, out);
  root.print(printer, true);
}

} // namespace tarvex
