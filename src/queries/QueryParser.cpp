/*
 * Parses query text into a typed syntax tree by operator precedence, checking types while it
 * builds. parseQuery resets the state and reads statements one after another; parseExpression
 * takes a prefix form and then lets parseInfix extend it for as long as the next operator binds
 * tightly enough. Operand types are known before their operator's node is made, so a mismatch is
 * reported on the spot and conversions are inserted as nodes. Variables receive a slot and a type
 * at their first assignment, and those slots index the values stored with the compiled query.
 * Failing methods report an error and return null; the first error is the one kept, and it makes
 * parseQuery fail.
 */
#include "queries/QueryParser.h"

#include "core/InternalError.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdlib>

namespace tarvex {

using NodePtr = std::unique_ptr<QueryNode>;
using K = QueryValueKind;
using T = QueryTokenKind;
using N = QueryNodeKind;

namespace {

// The type stays Empty until the first assignment settles it. The slot equals the variable's index
// in `declared`, and so in the values of the compiled query.
struct QueryVariable {
  std::string name;
  QueryType type;
  bool persistent = false;
  uint32_t slot = 0;
};

// A higher power binds tighter. The associativity flag raises the stopping threshold in
// parseExpressionBody by one, which lets an operator of equal power join the right operand.
struct Infix {
  int bindingPower;
  bool rightAssociative;
};

/// Binding power and grouping of every token that continues an expression.
std::optional<Infix> infixOf(T kind) {
  // Since Star has 55 and Plus 50, 1 + 2 * 3 groups as 1 + (2 * 3). Unlike in C, BitAnd (70) and
  // BitOr (65) bind tighter than arithmetic, and comparisons group to the right. Colon has the
  // highest power, 200, which the block parsers use as a minimum to keep operators off a block.
  switch (kind) {
  case T::Plus: case T::Minus: return Infix{50, false};
  case T::And: return Infix{25, false};
  case T::Assign: case T::AssignOptional: case T::SlashAssign: case T::MinusAssign: case T::PercentAssign:
  case T::PlusAssign: case T::StarAssign:
    return Infix{15, true};
  case T::BitAnd: return Infix{70, false};
  case T::BitOr: return Infix{65, false};
  case T::Slash: case T::Percent: case T::Star: return Infix{55, false};
  case T::EqualEqual: case T::GreaterEqual: case T::Greater: case T::LessEqual: case T::Less:
  case T::NotEqual:
    return Infix{40, true};
  case T::In: return Infix{35, false};
  case T::Dot: return Infix{105, false};
  case T::Or: return Infix{20, false};
  case T::Match: return Infix{90, false};
  case T::Colon: return Infix{200, false};
  default: return std::nullopt;
  }
}

// Tokens that can start an expression. The list has to match the cases of parsePrefix, whose
// default branch is unreachable; a kind added here alone would run into it.
bool hasPrefix(T kind) {
  switch (kind) {
  case T::Assert: case T::Tilde: case T::LeftBrace: case T::Currentnode: case T::Echo: case T::False:
  case T::Identifier: case T::If: case T::Int: case T::IntegerLiteral: case T::FloatingLiteral:
  case T::Message: case T::Minus: case T::Not: case T::LeftParen: case T::Persistent: case T::Str:
  case T::StringLiteral: case T::True: case T::Verbosify: case T::While:
    return true;
  default:
    return false;
  }
}

bool isNumeric(K k) { return k == K::Integral || k == K::Floating; }

} // namespace

// The state of one parse and the grammar's methods. The options, the buffer and the diagnostics
// live in the owning parser and are reached through the reference.
struct LintQueryParser::Impl {
  explicit Impl(LintQueryParser &p) : parser(p) {}
  LintQueryParser &parser;

  // variables
  std::vector<std::map<std::string, QueryVariable>> scopes;
  // Persistent variables live apart from the scope stack, so a variable declared inside an echo
  // block stays known after the block's scope is popped.
  std::map<std::string, QueryVariable> persistentScope;
  uint32_t nextSlot = 0;
  std::vector<DeclaredVariable> declared;

  // position and state
  uint64_t readIndex = 0;
  // The last consumed token. Composite nodes take their end from it once their operands are read,
  // which is why peek must leave it unchanged.
  QueryToken current;
  unsigned lookAheadDepth = 0;
  unsigned nesting = 0;
  bool errorSeen = false, dropping = false;
  AstNodeClass currentNodeClass = 0;
  // Start of the echo expression being parsed, empty outside one; it detects nesting and gives the
  // note its position.
  std::optional<uint64_t> enclosingEcho;

  const std::string &text() const { return parser.buffer_.text; }

  // --- diagnostics -------------------------------------------------------------------
  void report(QueryDiagnostic::Severity severity, std::string message, std::optional<uint64_t> position,
              std::vector<QueryRange> ranges = {}) {
    if (lookAheadDepth != 0)
      return;
    // After the first error, later errors and warnings are dropped, and `dropping` also silences
    // the notes that belong to them. Notes right after the first error still get through. Callers
    // can therefore add their own error to a failed operand: for "if )" the unexpected token is
    // reported and the missing condition is not.
    if (errorSeen) {
      if (severity != QueryDiagnostic::Note) {
        dropping = true;
        return;
      }
      if (dropping)
        return;
    }
    parser.diagnostics_.push_back({severity, std::move(message), position, std::move(ranges)});
    if (severity == QueryDiagnostic::Error) {
      errorSeen = true;
      dropping = false;
    }
  }
  void error(std::string message, std::optional<uint64_t> position, std::vector<QueryRange> ranges = {}) {
    report(QueryDiagnostic::Error, std::move(message), position, std::move(ranges));
  }
  static QueryRange rangeOf(const QueryNode &n) { return {n.begin, n.end}; }

  // --- tokens ------------------------------------------------------------------------
  QueryToken consume() {
    current = lexQueryToken(text(), readIndex);
    return current;
  }
  QueryToken peek() {
    // Lexing moves the read index, so both it and the current token are put back. The following
    // consume reads the same token again.
    uint64_t savedIndex = readIndex;
    QueryToken savedCurrent = current;
    ++lookAheadDepth;
    QueryToken next = lexQueryToken(text(), readIndex);
    TRVX_CHECK(lookAheadDepth != 0);
    --lookAheadDepth;
    readIndex = savedIndex;
    current = savedCurrent;
    return next;
  }
  bool expect(T kind) {
    // The token is consumed even when it is the wrong one; the reported error then makes the whole
    // parse fail.
    QueryToken t = consume();
    if (t.kind == kind)
      return true;
    error("unexpected token: '" + t.text + "'", t.start);
    return false;
  }

  // --- nodes -------------------------------------------------------------------------
  static NodePtr make(N kind, const QueryToken &at, QueryType type) {
    auto n = std::make_unique<QueryNode>(kind);
    // The range covers just the given token. Forms with operands widen `end` after reading them.
    n->location = n->begin = at.start;
    n->end = at.end;
    n->type = type;
    return n;
  }
  NodePtr binary(N kind, const QueryToken &op, NodePtr lhs, NodePtr rhs, QueryType type) {
    auto n = std::make_unique<QueryNode>(kind);
    n->location = op.start;
    // The outer positions come from the operands and must be read before these are moved into the
    // node. `location` stays on the operator, where messages point.
    n->begin = lhs->begin;
    n->end = rhs->end;
    n->type = type;
    n->add(std::move(lhs));
    n->add(std::move(rhs));
    return n;
  }
  static NodePtr convertToFloating(NodePtr operand) {
    auto n = std::make_unique<QueryNode>(N::IntegralToFloatingConversion);
    // The node is marked implicit because nothing in the text stands for it. It gives both
    // operands the same type, so later checks can simply compare kinds.
    n->implicit = true;
    n->type = QueryType::of(K::Floating);
    n->location = n->begin = operand->location;
    n->end = operand->end;
    n->add(std::move(operand));
    return n;
  }
  static void usualArithmeticConversion(NodePtr &left, NodePtr &right) {
    // Just a mix of integral and floating is changed: in 1 + 2.5 the left side is wrapped. Other
    // mismatches pass through untouched and are rejected by the caller's comparison of kinds.
    if (left->type.kind == K::Floating && right->type.kind == K::Integral)
      right = convertToFloating(std::move(right));
    else if (left->type.kind == K::Integral && right->type.kind == K::Floating)
      left = convertToFloating(std::move(left));
  }
  NodePtr currentnodeNode(bool implicit, const QueryToken *at) {
    auto n = std::make_unique<QueryNode>(N::Currentnode);
    // The class is the one in force at this point of the parse, so within a block after ':' it is
    // that of the left operand. Without a token the node has no position.
    n->type = QueryType::node(currentNodeClass);
    n->implicit = implicit;
    if (at) {
      n->location = n->begin = at->start;
      n->end = at->end;
    }
    return n;
  }

  // --- variables ---------------------------------------------------------------------
  QueryVariable *findVariable(const std::string &name) {
    // The innermost scope comes first and the persistent variables last. The returned pointer
    // survives the declaration of further variables, because std::map does not move its elements,
    // but not the removal of its scope.
    for (auto it = scopes.rbegin(); it != scopes.rend(); ++it)
      if (auto f = it->find(name); f != it->end())
        return &f->second;
    if (auto f = persistentScope.find(name); f != persistentScope.end())
      return &f->second;
    return nullptr;
  }
  QueryVariable &lookupOrDeclare(const std::string &name, bool persistent) {
    if (QueryVariable *v = findVariable(name))
      return *v;
    // Slots are counted across all scopes and are not reused when one ends. Taking the number and
    // appending to `declared` go together: the first variable gets slot 0 and index 0, the second
    // slot 1 and index 1.
    QueryVariable v{name, QueryType::of(K::Empty), persistent || scopes.empty(), nextSlot++};
    declared.push_back({v.slot, v.persistent, false, name});
    auto &scope = (persistent || scopes.empty()) ? persistentScope : scopes.back();
    return scope.emplace(name, v).first->second;
  }

  // --- the Pratt loop ----------------------------------------------------------------
  NodePtr parseExpression(int minimum) {
    // Limits recursion, which grows with nested parentheses, blocks and operands. Failures come
    // back as null, not as exceptions, so the counter is balanced on each path.
    if (nesting >= kMaxQueryNesting) {
      tooDeep();
      return nullptr;
    }
    ++nesting;
    NodePtr result = parseExpressionBody(minimum);
    --nesting;
    return result;
  }
  void tooDeep() {
    error("query is nested too deeply (more than " + std::to_string(kMaxQueryNesting) + " levels)",
          current.start);
  }
  bool heightOk(const NodePtr &n) {
    // Needed besides the nesting limit because a chain such as 1 + 1 + 1 is built in a loop:
    // recursion stays shallow while each operator makes the tree one level higher. Without the
    // check, destroying or walking a long chain could exhaust the stack. A null node passes and is
    // left to the caller.
    if (n && n->height > kMaxQueryNesting) {
      tooDeep();
      return false;
    }
    return true;
  }
  NodePtr parseExpressionBody(int minimum) {
    QueryToken token = consume();
    if (token.kind == T::EndOfInput) {
      error("unexpected end of file", token.start);
      return nullptr;
    }
    if (!hasPrefix(token.kind)) {
      error("unexpected token: '" + token.text + "'", token.start);
      return nullptr;
    }
    NodePtr left = parsePrefix(token);
    if (!left || !heightOk(left))
      return nullptr;
    for (;;) {
      QueryToken next = peek();
      std::optional<Infix> infix = next.kind == T::EndOfInput ? std::nullopt : infixOf(next.kind);
      // In 1 - 2 - 3 the right operand of the first minus is read with minimum 50; the second
      // minus also has 50, so the operand ends and the result is (1 - 2) - 3. For
      // right-associative operators the threshold is one higher: in 1 == 2 == 3 the test 40 >= 41
      // fails, giving 1 == (2 == 3).
      if (!infix || minimum >= infix->bindingPower + (infix->rightAssociative ? 1 : 0))
        return left;
      QueryToken op = consume();
      left = parseInfix(std::move(left), op, infix->bindingPower);
      if (!left || !heightOk(left))
        return nullptr;
    }
  }

  // --- prefix forms ------------------------------------------------------------------
  NodePtr parsePrefix(const QueryToken &t) {
    switch (t.kind) {
    case T::IntegerLiteral: {
      auto n = make(N::Integer, t, QueryType::of(K::Integral));
      // strtoull sets errno on overflow but does not clear it on success, so an old value has to
      // go first. Literals above the signed range are clamped: 9223372036854775808 becomes
      // 9223372036854775807.
      errno = 0;
      unsigned long long v = std::strtoull(t.text.c_str(), nullptr, 10);
      n->integer = (errno == ERANGE || v > uint64_t(INT64_MAX)) ? INT64_MAX : int64_t(v);
      return n;
    }
    case T::FloatingLiteral: {
      auto n = make(N::Floating, t, QueryType::of(K::Floating));
      double v = std::strtod(t.text.c_str(), nullptr);
      // An overflowing literal keeps the largest finite value, which prints and reads back.
      n->floating = std::isinf(v) ? DBL_MAX : v;
      return n;
    }
    case T::StringLiteral: {
      auto n = make(N::String, t, QueryType::of(K::String));
      // Strips the delimiter at either end; what lies between is kept as the lexer delivered it.
      n->text = t.text.substr(1, t.text.size() - 2);
      return n;
    }
    case T::True: return make(N::True, t, QueryType::of(K::Boolean));
    case T::False: return make(N::False, t, QueryType::of(K::Boolean));
    case T::Currentnode: return currentnodeNode(false, &t);
    // The last argument is the weakest operator that stays outside the operand. Negation at 100
    // lets Dot (105) bind first, so in -x.f the result of the call is negated. Not at 30 takes in
    // comparisons (40) and 'in' (35) but stops before And (25).
    case T::Tilde: return unary(t, N::Complement, 75);
    case T::Minus: return unary(t, N::NegateOperator, 100);
    case T::Not: return unary(t, N::NotOperator, 30);
    case T::LeftParen: return parseParen(t);
    case T::LeftBrace: return parseBraces(t);
    case T::If: return parseIf(t);
    case T::While: return parseWhile(t);
    case T::Echo: return parseEcho(t);
    case T::Int: return parseKeywordOperand(t, N::Int);
    case T::Verbosify: return parseKeywordOperand(t, N::Verbosify);
    case T::Str: return parseStr(t);
    case T::Identifier: return parseIdentifier(t);
    case T::Persistent: return parsePersistent(t);
    case T::Message: return parseMessage(t);
    case T::Assert: return parseAssert(t);
    default: TRVX_UNREACHABLE();
    }
  }

  NodePtr unary(const QueryToken &t, N kind, int power) {
    NodePtr operand = parseExpression(power);
    if (!operand)
      return nullptr;
    K k = operand->type.kind;
    // Not accepts operands of any type but void and yields a boolean. Complement needs and returns
    // an integral value, while negation keeps the numeric type of its operand.
    QueryType type = QueryType::of(K::Boolean);
    if (kind == N::Complement) {
      if (k != K::Integral) {
        error("the operand to the bitwise complement operator must have integral type", t.start,
              {rangeOf(*operand)});
        return nullptr;
      }
      type = QueryType::of(K::Integral);
    } else if (kind == N::NegateOperator) {
      if (!isNumeric(k)) {
        error("operand to negation operator must be a numeric type", t.start, {rangeOf(*operand)});
        return nullptr;
      }
      type = operand->type;
    } else if (k == K::Void) {
      error("operand of '" + t.text + "' cannot have void type", operand->location);
      return nullptr;
    }
    auto n = make(kind, t, type);
    n->end = current.end;
    n->add(std::move(operand));
    return n;
  }

  NodePtr parseParen(const QueryToken &open) {
    QueryToken next = peek();
    if (next.kind == T::RightParen) {
      error("a parenthesized expression must enclose exactly one expression", open.start, {{open.start, next.start}});
      consume();
      return nullptr;
    }
    NodePtr inner = parseExpression(0);
    if (!inner)
      return nullptr;
    next = peek();
    if (next.kind == T::RightParen || next.kind == T::EndOfInput) {
      // End of input comes this way too, so that expect reports the missing parenthesis. A node is
      // still returned then; a non-null result alone does not mean success, and parseQuery decides
      // by errorSeen.
      expect(T::RightParen);
      // Nothing is lost by returning the inner expression, as the grouping is already expressed by
      // the shape of the tree. The node is kept when the text has to be printed as written.
      if (parser.dropParentheses)
        return inner;
      auto n = make(N::ParenExpr, open, inner->type);
      n->end = current.end;
      n->add(std::move(inner));
      return n;
    }
    error("a parenthesized expression must enclose exactly one expression, use braces to enclose multiple "
          "expressions",
          next.start);
    return nullptr;
  }

  NodePtr parseBraces(const QueryToken &open) {
    QueryToken next = peek();
    if (next.kind == T::RightBrace) {
      error("the braces of a compound expression must enclose at least one expression", open.start,
            {{open.start, next.start}});
      return nullptr;
    }
    auto n = make(N::CompoundExpr, open, QueryType::of(K::Boolean));
    for (;;) {
      if (peek().kind == T::RightBrace) {
        consume();
        // A block of one expression can stand for that expression, with its own type and
        // positions. Blocks of two or more keep their node, which parseMessage relies on to
        // recognise a pair of locations.
        if (n->children.size() == 1 && parser.unwrapBraces)
          return std::move(n->children.front());
        n->end = current.end;
        return n;
      }
      NodePtr element = parseExpression(0);
      if (!element)
        return nullptr;
      // The block has the type of its last expression, so this is overwritten with each element.
      // Empty braces were refused above, so the initial Boolean does not survive.
      n->type = element->type;
      n->add(std::move(element));
      if (!heightOk(n))
        return nullptr;
    }
  }

  /// The condition of "if" or "while" (`t`), and the "{" that must follow it.
  NodePtr parseCondition(const QueryToken &t) {
    NodePtr condition = parseExpression(0);
    if (!condition) {
      error("missing condition for '" + t.text + "' expression", t.start);
      return nullptr;
    }
    if (condition->type.kind == K::Void) {
      error("condition of '" + t.text + "' cannot have void type", condition->location);
      return nullptr;
    }
    // The brace is looked at but not consumed: the caller's parseExpression(200) must still find
    // it as the start of the block. A condition ends there by itself because a left brace
    // continues no expression.
    QueryToken next = peek();
    if (next.kind != T::LeftBrace) {
      error("expected '{' to follow condition of '" + t.text + "' predicate", next.start);
      return nullptr;
    }
    return condition;
  }

  NodePtr parseIf(const QueryToken &t) {
    NodePtr condition = parseCondition(t);
    if (!condition)
      return nullptr;
    QueryToken next;
    // No operator has a power above 200, so nothing that follows the closing brace is drawn into
    // the block.
    NodePtr thenBlock = parseExpression(200);
    if (!thenBlock)
      return nullptr;
    auto n = make(N::If, t, QueryType::of(K::Boolean));
    n->add(std::move(condition));
    n->add(std::move(thenBlock));
    if (peek().kind == T::Else) {
      consume();
      next = peek();
      if (next.kind != T::If && next.kind != T::LeftBrace) {
        error("expected '{' or 'if' to follow 'else'", next.start);
        return nullptr;
      }
      // With 'if' next, this recursion makes the following if expression the else branch, so "else
      // if" needs no node of its own.
      NodePtr elseBranch = parseExpression(200);
      if (!elseBranch)
        return nullptr;
      // The expression takes the branches' type when their kinds agree: two string branches give a
      // string. Without an else, or with differing kinds, it stays Boolean.
      if (n->child(1)->type.kind == elseBranch->type.kind)
        n->type = n->child(1)->type;
      n->add(std::move(elseBranch));
    }
    n->end = current.end;
    return n;
  }

  NodePtr parseWhile(const QueryToken &t) {
    NodePtr condition = parseCondition(t);
    if (!condition)
      return nullptr;
    NodePtr body = parseExpression(200);
    if (!body)
      return nullptr;
    // A loop has no value. The Void type makes its use as a condition, an assigned value or an
    // operand of And and Or an error.
    auto n = make(N::While, t, QueryType::of(K::Void));
    n->end = current.end;
    n->add(std::move(condition));
    n->add(std::move(body));
    return n;
  }

  NodePtr parseEcho(const QueryToken &t) {
    if (parser.equery) {
      error("'echo' operator may not be used in a +equery or -equery option", t.start);
      return nullptr;
    }
    if (enclosingEcho) {
      error("'echo' expressions may not be nested", t.start);
      report(QueryDiagnostic::Note, "enclosing 'echo' expression is here", enclosingEcho);
      return nullptr;
    }
    QueryToken next = peek();
    if (next.kind != T::LeftBrace) {
      error("expected '{' to follow 'echo'", next.start);
      return nullptr;
    }
    // Set before the body is read so that an echo inside it is noticed. Variables first assigned
    // in the body live in the new scope and are unknown after it. Both are undone before the null
    // check, leaving the state balanced when the body fails.
    enclosingEcho = t.start;
    scopes.emplace_back();
    NodePtr body = parseExpression(200);
    TRVX_CHECK(!scopes.empty());
    scopes.pop_back();
    enclosingEcho.reset();
    if (!body)
      return nullptr;
    auto n = make(N::Echo, t, QueryType::of(K::Boolean));
    n->end = body->end;
    n->add(std::move(body));
    return n;
  }

  /// int(operand) and verbosify(operand).
  NodePtr parseKeywordOperand(const QueryToken &t, N kind) {
    const bool isInt = kind == N::Int;
    if (peek().kind != T::LeftParen) {
      error("missing open parenthesis after '" + t.text + "' operator", t.start);
      return nullptr;
    }
    consume();
    NodePtr operand = parseExpression(0);
    if (!operand)
      return nullptr;
    K k = operand->type.kind;
    // An integral operand is refused as well: int converts from floating or string values and
    // nothing else.
    if (isInt && k != K::Floating && k != K::String) {
      error("the operand to the 'int' operator must have floating or string type", t.start, {rangeOf(*operand)});
      return nullptr;
    }
    if (!isInt && k != K::String) {
      error("operand to verbosify operator must be a string type", t.start, {rangeOf(*operand)});
      return nullptr;
    }
    if (peek().kind != T::RightParen) {
      error("missing closing parenthesis after '" + t.text + "' operator", t.start);
      return nullptr;
    }
    consume();
    auto n = make(kind, t, QueryType::of(isInt ? K::Integral : K::Boolean));
    n->end = current.end;
    n->add(std::move(operand));
    return n;
  }

  NodePtr parseStr(const QueryToken &t) {
    if (peek().kind != T::LeftParen) {
      error("missing open parenthesis after 'str' operator", t.start);
      return nullptr;
    }
    consume();
    auto n = make(N::Str, t, QueryType::of(K::String));
    for (;;) {
      if (peek().kind == T::RightParen) {
        if (n->children.empty()) {
          error("the parentheses of the 'str' operator must enclose at least one expression", t.start);
          return nullptr;
        }
        consume();
        n->end = current.end;
        return n;
      }
      NodePtr operand = parseExpression(0);
      if (!operand) {
        error("missing closing parenthesis for 'str' operator", t.start);
        return nullptr;
      }
      n->add(std::move(operand));
      if (!heightOk(n))
        return nullptr;
    }
  }

  // --- names, variables and builtin calls --------------------------------------------
  NodePtr parseIdentifier(const QueryToken &t) {
    auto n = make(N::Identifier, t, QueryType::of(K::Empty));
    n->text = t.text;
    // Variables are looked up before builtins. A declared variable that has no type yet comes back
    // as Empty, and parseAssign fills the type in.
    if (QueryVariable *v = findVariable(t.text)) {
      n->type = v->type;
      n->slot = v->slot;
      return n;
    }
    if (isBuiltinFunctionName(t.text)) {
      if (isMessageOnlyBuiltin(t.text) && !parser.equery) {
        error("builtin function '" + t.text + "' may not be used in a -astquery option", t.start);
        return nullptr;
      }
      auto call = make(N::BuiltinFunctionCall, t, QueryType::of(K::Empty));
      std::vector<NodePtr> arguments;
      // Parentheses are optional; without them the call has no written arguments, though
      // resolveBuiltinOverload may still supply the current node.
      if (peek().kind == T::LeftParen) {
        consume();
        if (!parseCallArguments(arguments))
          return nullptr;
      }
      call->end = current.end;
      if (!resolveBuiltinOverload(*call, t.text, std::move(arguments)))
        return nullptr;
      return call;
    }
    // An unknown name is allowed just before a plain assignment, where parseAssign will declare
    // it: "$n = 1" passes, while "$n += 1" is reported here as undefined.
    if (peek().kind == T::Assign)
      return n;
    if (!t.text.empty() && t.text[0] == '$')
      error("attempted use of undefined variable '" + t.text + "'", t.start);
    else
      error("unknown identifier '" + t.text + "'", t.start);
    return nullptr;
  }

  /// After "(": arguments up to and including ")".
  bool parseCallArguments(std::vector<NodePtr> &arguments) {
    // Arguments follow one another with no separator checked here, each ending where the next
    // token cannot continue it. An operator that can do both is taken as infix, so f(1 -2) passes
    // the single argument 1 - 2.
    for (;;) {
      QueryToken next = peek();
      if (next.kind == T::RightParen)
        break;
      NodePtr argument = parseExpression(0);
      if (!argument) {
        error("missing ')' at end of function call", peek().start);
        return false;
      }
      arguments.push_back(std::move(argument));
    }
    return expect(T::RightParen);
  }

  static bool positionMatches(const QueryType &argument, const QueryType &parameter) {
    // A negative distance means that there is no conversion; zero and above are accepted, and
    // choosing among several viable functions is left to selectBuiltinOverload.
    return conversionDistance(argument, parameter) >= 0;
  }

  bool resolveBuiltinOverload(QueryNode &call, const std::string &name, std::vector<NodePtr> arguments) {
    const QueryType implicitType = QueryType::node(currentNodeClass);
    std::vector<QueryType> argumentTypes;
    for (const NodePtr &a : arguments)
      argumentTypes.push_back(a->type);
    std::vector<BuiltinFunction> viable;
    std::vector<std::string> notes;
    bool named = false;
    for (const BuiltinFunction &entry : builtinFunctionTable()) {
      if (entry.name != name)
        continue;
      named = true;
      std::vector<QueryType> types = argumentTypes;
      // A function that takes one more parameter than was written, the first being a node, is
      // tried with the current node in front. A call with one string thus fits the parameters
      // (ASTNode, String).
      if (entry.parameterTypes.size() == types.size() + 1 && !entry.parameterTypes.empty() &&
          entry.parameterTypes.front().kind == K::ASTNode)
        types.insert(types.begin(), implicitType);
      const std::string signature = formatBuiltinSignature(entry);
      if (types.size() != entry.parameterTypes.size()) {
        notes.push_back("candidate function '" + signature + "' not viable: incorrect number of arguments");
        continue;
      }
      bool ok = true;
      for (size_t i = 0; i < types.size(); ++i)
        if (!positionMatches(types[i], entry.parameterTypes[i])) {
          // The loop goes on after a mismatch so that each unsuitable argument gets its own note.
          // Numbers in the notes count the inserted current node as argument 1.
          ok = false;
          notes.push_back("candidate function '" + signature + "' not viable: argument type mismatch for argument " +
                          std::to_string(i + 1) + " (" + queryTypeName(types[i]) + " vs. " +
                          queryTypeName(entry.parameterTypes[i]) + ")");
        }
      if (ok)
        viable.push_back(entry);
    }
    if (!named) {
      error("no function exists with the name '" + name + "'", call.location);
      return false;
    }
    std::optional<BuiltinFunction> chosen;
    // The collected notes are shown just in this case; when some candidate fits, the reasons the
    // others did not are discarded.
    if (viable.empty()) {
      error("no viable builtin function for call to '" + name + "'", call.location);
      for (const std::string &note : notes)
        report(QueryDiagnostic::Note, note, call.location);
      return false;
    }
    if (viable.size() == 1) {
      chosen = viable.front();
    } else {
      chosen = selectBuiltinOverload(viable, argumentTypes, implicitType);
      if (!chosen) {
        std::string list;
        for (const BuiltinFunction &f : viable)
          list += (list.empty() ? "" : ", ") + formatBuiltinSignature(f);
        error("ambiguous call to function '" + name + "', viable candidates are: " + list, call.location);
        return false;
      }
    }
    size_t shift = 0;
    if (chosen->parameterTypes.size() > arguments.size()) {
      // The chosen function has more parameters than the call has arguments, so the current node
      // becomes the first child. The shift keeps the pairing right: the first written argument
      // then belongs to parameter 1, not 0.
      call.add(currentnodeNode(true, nullptr));
      shift = 1;
    }
    for (size_t i = 0; i < arguments.size(); ++i) {
      NodePtr a = std::move(arguments[i]);
      if (chosen->parameterTypes[i + shift].kind == K::Floating && a->type.kind == K::Integral)
        a = convertToFloating(std::move(a));
      call.add(std::move(a));
    }
    // Read the result type before the next line moves the chosen function into the node.
    call.type = chosen->resultType;
    call.function = std::make_unique<BuiltinFunction>(std::move(*chosen));
    return true;
  }

  NodePtr parsePersistent(const QueryToken &t) {
    if (parser.equery) {
      error("persistent variables are not supported in a +equery or -equery options", t.start);
      return nullptr;
    }
    QueryToken next = peek();
    if (next.kind != T::Identifier) {
      error("expected an identifier to follow 'persistent'", next.start);
      return nullptr;
    }
    // A name already in use must be persistent, since a variable cannot change its storage after
    // its first reference.
    if (QueryVariable *v = findVariable(next.text)) {
      if (!v->persistent) {
        error("'persistent' must be applied to first reference of variable '" + next.text + "'", next.start);
        return nullptr;
      }
    } else {
      // Declared before the assignment is parsed, so that parseIdentifier and parseAssign find it
      // among the persistent variables. Otherwise parseAssign would create it in the innermost
      // scope. Its type is still Empty and comes from the assigned value.
      lookupOrDeclare(next.text, true);
    }
    NodePtr expression = parseExpression(0);
    if (!expression)
      return nullptr;
    auto n = make(N::Persistent, t, QueryType::of(K::Void));
    if (!expression->isAssignment()) {
      error("the persistent keyword may only appear before an assignment", t.start);
      return nullptr;
    }
    QueryNode *identifier = expression->child(0);
    TRVX_CHECK(identifier && identifier->kind == N::Identifier);
    QueryVariable *v = findVariable(identifier->text);
    TRVX_CHECK(v != nullptr);
    identifier->slot = v->slot;
    n->end = current.end;
    n->add(std::move(expression));
    return n;
  }

  // --- message and assert ------------------------------------------------------------
  NodePtr parseMessage(const QueryToken &t) {
    if (parser.equery) {
      error("'message' operator may not be used in a +equery or -equery option", t.start);
      return nullptr;
    }
    auto n = make(N::Message, t, QueryType::of(K::Boolean));
    if (peek().kind != T::LeftParen) {
      error("missing open parenthesis after 'message' operator", t.start);
      return nullptr;
    }
    consume();
    // The first argument may be a location or the message number, which shows after parsing it, so
    // the position is remembered for a second reading.
    const uint64_t savedIndex = readIndex;
    const QueryToken savedCurrent = current;
    NodePtr first = parseExpression(0);
    if (!first) {
      error("missing message location / message number argument for 'message' operator", t.start);
      return nullptr;
    }
    if (first->kind == N::Integer) {
      // An integer literal is the number, not a location. The parser goes back to read it again
      // below and uses the current node as the location: message(8001 "x") gets the number 8001
      // and the children currentnode and "x". Reading the literal twice is harmless because it
      // declares nothing.
      readIndex = savedIndex;
      current = savedCurrent;
      n->add(currentnodeNode(true, nullptr));
    } else {
      if (first->type.kind != K::Location && first->type.kind != K::ASTNode) {
        error("expected a Location or ASTNode type for message location", first->location, {rangeOf(*first)});
        return nullptr;
      }
      n->add(std::move(first));
    }
    NodePtr number = parseExpression(0);
    if (!number) {
      error("missing message number for 'message' operator", t.start);
      return nullptr;
    }
    if (number->kind != N::Integer) {
      error("first argument to 'message' must be an integer literal", number->location);
      return nullptr;
    }
    if (number->integer < 8001 || number->integer > 8999) {
      error("message number must be between 8001 and 8999", number->location);
      return nullptr;
    }
    n->messageNumber = uint32_t(number->integer);
    unsigned count = 0;
    for (;;) {
      QueryToken next = peek();
      if (next.kind == T::RightParen) {
        if (count == 0) {
          error("must specify at least one message component for the 'message' operator", next.start);
          return nullptr;
        }
        consume();
        n->end = current.end;
        return n;
      }
      NodePtr component = parseExpression(0);
      if (!component) {
        error("missing closing parenthesis for 'message' operator", t.start);
        return nullptr;
      }
      // Braces around exactly two locations mark a source range to highlight. Such a range is
      // added as a child but does not count towards the nine components, nor as the one component
      // that is required.
      const bool range = component->kind == N::CompoundExpr && component->children.size() == 2 &&
                         component->child(0)->type.kind == K::Location &&
                         component->child(1)->type.kind == K::Location;
      if (!range) {
        if (++count > 9) {
          error("a maximum of 9 messages component may be specified with the 'message' operator, use 'str' or "
                "'+' to concatenate values",
                component->location, {rangeOf(*component)});
          return nullptr;
        }
        const QueryType &type = component->type;
        // The evaluated node is passed on as a named declaration, so a type that does not
        // guarantee one is refused while parsing.
        if (type.kind == K::ASTNode && !isNodeClassAtOrBelow(type.classOrGeneric(), kNamedDeclClass)) {
          error("ASTNode component arguments for 'message' operator must have NamedDecl type", component->location);
          return nullptr;
        }
        if (type.kind == K::Location) {
          error("message component arguments cannot have Location type, use {loc1 loc2} to specify a location range",
                component->location);
          return nullptr;
        }
      }
      n->add(std::move(component));
    }
  }

  NodePtr parseAssert(const QueryToken &t) {
    if (parser.equery) {
      error("'assert' operator may not be used in a +equery or -equery option", t.start);
      return nullptr;
    }
    auto n = make(N::Assert, t, QueryType::of(K::Void));
    if (peek().kind != T::LeftParen) {
      error("missing open parenthesis after 'assert' operator", t.start);
      return nullptr;
    }
    consume();
    // The condition is parsed twice from this position: first with its grouping kept, to print the
    // text shown on failure, then with the caller's settings, to build the tree that is evaluated.
    const uint64_t savedIndex = readIndex;
    const QueryToken savedCurrent = current;
    const bool savedParens = parser.dropParentheses, savedBraces = parser.unwrapBraces;
    parser.dropParentheses = parser.unwrapBraces = false;
    NodePtr asWritten = parseExpression(0);
    // Restored before the result is tested, so a failed condition does not leave the options
    // changed for the rest of the parse.
    parser.dropParentheses = savedParens;
    parser.unwrapBraces = savedBraces;
    if (!asWritten)
      return nullptr;
    printQuerySource(*asWritten, n->text);
    asWritten.reset();
    readIndex = savedIndex;
    current = savedCurrent;
    // The same text has just been parsed successfully, so a null result here is an internal error.
    NodePtr condition = parseExpression(0);
    TRVX_CHECK(condition != nullptr);
    if (peek().kind != T::RightParen) {
      error("missing closing parenthesis for 'assert' operator", condition->end, {rangeOf(*condition)});
      return nullptr;
    }
    consume();
    if (condition->type.kind == K::Void) {
      error("the operand to the assert operator may not have Void type", t.start, {rangeOf(*condition)});
      return nullptr;
    }
    n->end = current.end;
    n->add(std::move(condition));
    return n;
  }

  // --- infix forms -------------------------------------------------------------------
  NodePtr parseInfix(NodePtr left, const QueryToken &op, int power) {
    const std::string &s = op.text;
    switch (op.kind) {
    // These forms have their own rules for the right side, such as a literal pattern or a block,
    // and read it themselves instead of through the common path below.
    case T::Assign: case T::AssignOptional: case T::PlusAssign: case T::MinusAssign: case T::StarAssign:
    case T::SlashAssign: case T::PercentAssign:
      return parseAssign(std::move(left), op);
    case T::Dot: return parseMemberCall(std::move(left), op);
    case T::Match: return parsePatternMatch(std::move(left), op);
    case T::Colon: return parseWith(std::move(left), op);
    default: break;
    }
    const K lk = left->type.kind;
    auto fail = [&](const std::string &message, std::optional<uint64_t> at, std::vector<QueryRange> ranges) {
      error(message, at, std::move(ranges));
      return nullptr;
    };
    // Left-operand rules tested before the right operand is parsed.
    switch (op.kind) {
    case T::Plus:
      if (lk != K::Integral && lk != K::Floating && lk != K::String)
        return fail("left operand to operator '" + s + "' must have an integral, floating, or string type",
                    left->location, {rangeOf(*left)});
      break;
    case T::Minus:
      if (!isNumeric(lk))
        return fail("left operand to operator '" + s + "' must have numeric type", left->location, {rangeOf(*left)});
      break;
    case T::Star: case T::Percent:
      if (!isNumeric(lk))
        return fail("left operand to operator '" + s + "' must be a numeric type", op.start, {rangeOf(*left)});
      break;
    case T::Slash:
      if (!isNumeric(lk))
        return fail("left operand to operator '" + s + "' must have a numeric type", op.start, {rangeOf(*left)});
      break;
    case T::BitAnd:
      if (lk != K::Integral)
        return fail("left operand to bitwise AND must have integral type", op.start, {rangeOf(*left)});
      break;
    case T::BitOr:
      if (lk != K::Integral)
        return fail("left operand to bitwise OR must have integral type", op.start, {rangeOf(*left)});
      break;
    case T::Less: case T::LessEqual: case T::Greater: case T::GreaterEqual:
      if (!isNumeric(lk) && lk != K::String && lk != K::Location)
        return fail("left operand to '" + s + "' must have a numeric, string, or location type", op.start,
                    {rangeOf(*left)});
      break;
    case T::In:
      if (lk != K::String)
        return fail("left operand to 'in' operator must be a string", op.start, {rangeOf(*left)});
      break;
    case T::And: case T::Or:
      if (lk == K::Void)
        return fail("left operand of '" + s + "' cannot have void type", left->location, {});
      break;
    default: break;
    }
    // Passing the operator's own power ends the right operand at the next operator of equal power,
    // unless it is right-associative. The left operand was checked first because one error is
    // kept, and that way it concerns the earlier operand.
    NodePtr right = parseExpression(power);
    if (!right)
      return nullptr;
    // The kind before conversion decides whether the right operand of Star, Slash and Percent is
    // numeric; if it is not, conversion is skipped and the switch below reports it.
    const K rk0 = right->type.kind;
    switch (op.kind) {
    case T::Star: case T::Slash: case T::Percent: case T::Plus: case T::Minus: case T::EqualEqual:
    case T::NotEqual: case T::Less: case T::LessEqual: case T::Greater: case T::GreaterEqual:
      if (!((op.kind == T::Star || op.kind == T::Slash || op.kind == T::Percent) && !isNumeric(rk0)))
        usualArithmeticConversion(left, right);
      break;
    default: break;
    }
    const K l = left->type.kind, r = right->type.kind;
    const std::vector<QueryRange> both = {rangeOf(*left), rangeOf(*right)};
    N kind;
    // Taken after the conversion, so 1 * 2.5 has the type Floating. Operators with a different
    // result type replace it in their case.
    QueryType type = left->type;
    switch (op.kind) {
    case T::Star: case T::Slash: case T::Percent:
      if (!isNumeric(rk0))
        return fail("right operand to operator '" + s + "' must be a numeric type", op.start, {rangeOf(*right)});
      // Both sides are known to be numeric here and a mixed pair has been converted, so their
      // kinds must agree.
      TRVX_CHECK(l == r);
      kind = op.kind == T::Star ? N::MultiplyOperator : op.kind == T::Slash ? N::DivideOperator : N::ModulusOperator;
      break;
    case T::Plus:
      // Comparing kinds is enough, as the left one was limited to numbers and strings above: "a" +
      // "b" passes and "a" + 1 does not.
      if (l != r)
        return fail("the operands to operator '" + s + "' must both be numeric or string types", op.start, both);
      kind = N::AddOperator;
      break;
    case T::Minus:
      if (l != r)
        return fail("the operands to operator '" + s + "' must both be numeric types", op.start, both);
      kind = N::SubtractOperator;
      break;
    case T::BitAnd:
      if (r != K::Integral)
        return fail("right operand to bitwise AND must have integral type", op.start, {rangeOf(*right)});
      kind = N::BitAndOperator;
      break;
    case T::BitOr:
      if (r != K::Integral)
        return fail("right operand to bitwise OR must have integral type", op.start, {rangeOf(*right)});
      kind = N::BitOrOperator;
      break;
    case T::And: case T::Or:
      if (r == K::Void)
        return fail("right operand of '" + s + "' cannot have void type", right->location, {});
      kind = op.kind == T::And ? N::AndOperator : N::OrOperator;
      type = QueryType::of(K::Boolean);
      break;
    case T::EqualEqual: case T::NotEqual:
      // Kinds alone are compared, so nodes of different classes may be tested for equality.
      if (l != r)
        return fail("the operands to the '" + s + "' operator must have the same type", op.start, both);
      if (l == K::Void)
        return fail("the operands to the '" + s + "' operator may not have Void type", op.start, both);
      kind = op.kind == T::EqualEqual ? N::EqualToOperator : N::NotEqualOperator;
      if (kind == N::NotEqualOperator)
        type = QueryType::of(K::Boolean);
      break;
    case T::Less: case T::LessEqual: case T::Greater: case T::GreaterEqual: {
      bool ok = true;
      if (!isNumeric(r) && r != K::String && r != K::Location) {
        error("right operand to '" + s + "' must have integral, floating, string, or location type", op.start,
              {rangeOf(*right)});
        ok = false;
      }
      if (l != r) {
        error("left and right operands to '" + s + "' must have the same type", op.start, both);
        ok = false;
      }
      if (!ok)
        return nullptr;
      kind = op.kind == T::Less        ? N::LessThanOperator
             : op.kind == T::LessEqual ? N::LessEqualOperator
             : op.kind == T::Greater   ? N::GreaterThanOperator
                                       : N::GreaterEqualOperator;
      break;
    }
    case T::In:
      if (r != l)
        return fail("the operands to the 'in' operator must both be strings", op.start, {rangeOf(*right)});
      kind = N::In;
      type = QueryType::of(K::Boolean);
      break;
    default:
      TRVX_UNREACHABLE();
    }
    return binary(kind, op, std::move(left), std::move(right), type);
  }

  NodePtr parseAssign(NodePtr left, const QueryToken &op) {
    const std::string &s = op.text;
    if (left->kind != N::Identifier) {
      error("left operand to assignment operator must be an identifier", op.start, {rangeOf(*left)});
      return nullptr;
    }
    const std::string name = left->text;
    if (name.empty() || name[0] != '$') {
      error("variable names must begin with the '$' character", op.start, {rangeOf(*left)});
      return nullptr;
    }
    // The value is parsed before the name is declared, so "$n = $n + 1" with a new $n is an error.
    // A chain such as "$a = $b = 1" groups to the right but is then refused, because the inner
    // assignment is Void.
    NodePtr right = parseExpression(15);
    if (!right)
      return nullptr;
    if (right->type.kind == K::Void) {
      error("right operand of '" + s + "' cannot have void type", right->location);
      return nullptr;
    }
    uint32_t code = 0;
    switch (op.kind) {
    case T::PlusAssign: code = 1; break;
    case T::MinusAssign: code = 2; break;
    case T::StarAssign: code = 3; break;
    case T::SlashAssign: code = 4; break;
    case T::PercentAssign: code = 5; break;
    default: break;
    }
    if (QueryVariable *v = findVariable(name)) {
      // The right side may itself have declared the variable, as in "$x = { $x = 1 $x }". The left
      // identifier was read before that and takes over type and slot now.
      if (v->type.kind != K::Empty && left->type.kind == K::Empty) {
        left->type = v->type;
        left->slot = v->slot;
      }
      // The variable was declared by 'persistent' and has no type yet, so this assignment supplies
      // it. A compound operator would need an earlier value and is refused.
      if (v->type.kind == K::Empty) {
        if (right->type.kind == K::Empty) {
          error("unable to deduce type for variable '" + name + "'", op.start, {rangeOf(*right)});
          return nullptr;
        }
        if (code != 0) {
          error("compound assignment not allowed in persistent initialization", op.start);
          return nullptr;
        }
        v->type = right->type;
        left->type = right->type;
        left->slot = v->slot;
      }
      // An integral value may go into a floating variable: after "$f = 1.5", "$f = 2" stores a
      // converted 2. The reverse is rejected below, as a variable keeps its type.
      if (left->type.kind == K::Floating && right->type.kind == K::Integral)
        right = convertToFloating(std::move(right));
      if (left->type.kind != right->type.kind) {
        error("cannot assign a " + queryTypeName(right->type) + " value to a variable of type " +
                  queryTypeName(left->type),
              op.start, {rangeOf(*left), rangeOf(*right)});
        return nullptr;
      }
      const K k = left->type.kind;
      // Strings can be extended with '+='; the remaining compound operators, codes 2 to 5, need a
      // numeric variable.
      if (code == 1 && !isNumeric(k) && k != K::String) {
        error("left operand to operator '+=' must be a numeric or string variable", op.start, {rangeOf(*left)});
        return nullptr;
      }
      if (code >= 2 && !isNumeric(k)) {
        error("left operand to compound assignment operator must be a numeric variable", op.start, {rangeOf(*left)});
        return nullptr;
      }
    } else {
      // A first assignment fixes the variable's type: a value of unknown type cannot.
      if (right->type.kind == K::Empty) {
        error("unable to deduce type for variable '" + name + "'", op.start, {rangeOf(*right)});
        return nullptr;
      }
      left->type = right->type;
      // The variable goes into the innermost scope, so inside an echo block it disappears with the
      // block.
      QueryVariable &declared = lookupOrDeclare(name, false);
      declared.type = right->type;
      left->slot = declared.slot;
    }
    // An assignment is Void, which keeps it from being used as a value or a condition.
    auto n = binary(N::Assign, op, std::move(left), std::move(right), QueryType::of(K::Void));
    n->assignOperator = code;
    n->optionalAssign = op.kind == T::AssignOptional;
    return n;
  }

  NodePtr parseMemberCall(NodePtr left, const QueryToken &dot) {
    QueryToken next = peek();
    if (next.kind != T::Identifier) {
      error("expected builtin function name after '.'", dot.start, {{next.start, next.end}});
      return nullptr;
    }
    QueryToken name = consume();
    if (!isBuiltinFunctionName(name.text)) {
      error("no builtin function with the name '" + name.text + "'", name.start, {{name.start, name.end}});
      return nullptr;
    }
    // The message-only builtins are refused in this form too outside +equery/-equery.
    if (isMessageOnlyBuiltin(name.text) && !parser.equery) {
      error("builtin function '" + name.text + "' may not be used in a -astquery option", name.start);
      return nullptr;
    }
    auto call = make(N::BuiltinFunctionCall, name, QueryType::of(K::Empty));
    std::vector<NodePtr> arguments;
    // The value before the dot becomes the first argument, so x.f(y) resolves like f(x y), and x.f
    // without parentheses like f(x).
    arguments.push_back(std::move(left));
    if (peek().kind == T::LeftParen) {
      consume();
      if (!parseCallArguments(arguments))
        return nullptr;
    }
    if (!resolveBuiltinOverload(*call, name.text, std::move(arguments)))
      return nullptr;
    return call;
  }

  NodePtr parsePatternMatch(NodePtr left, const QueryToken &op) {
    if (left->type.kind != K::String) {
      error("left operand to regex operator must be a string", op.start, {rangeOf(*left)});
      return nullptr;
    }
    QueryToken next = peek();
    if (next.kind != T::StringLiteral) {
      error("right operand to regex operator must be a string literal", next.start);
      return nullptr;
    }
    QueryToken literal = consume();
    auto n = std::make_unique<QueryNode>(N::PatternMatch);
    n->type = QueryType::of(K::String);
    n->location = op.start;
    n->begin = left->begin;
    n->end = literal.end;
    n->text = literal.text.substr(1, literal.text.size() - 2);
    int errorCode = 0;
    PCRE2_SIZE errorOffset = 0;
    // A dot in the pattern also matches newlines. The remaining flags stop the pattern from
    // switching to UTF or Unicode properties and from using \C, so matching works on bytes.
    pcre2_code *code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(n->text.data()), n->text.size(),
                                     PCRE2_DOTALL | PCRE2_NEVER_UCP | PCRE2_NEVER_UTF | PCRE2_NEVER_BACKSLASH_C,
                                     &errorCode, &errorOffset, nullptr);
    if (!code) {
      PCRE2_UCHAR buffer[256];
      pcre2_get_error_message(errorCode, buffer, sizeof buffer);
      // The offset reported by PCRE2 counts within the pattern, and the added one skips the
      // opening quote: offset 3 in a literal that starts at 10 gives position 14.
      error(std::string("invalid regular expression: ") + reinterpret_cast<const char *>(buffer),
            *literal.start + 1 + errorOffset, {{literal.start, literal.end}});
      return nullptr;
    }
    // From here on the shared pattern owns the compiled code and releases it with its last holder.
    n->pattern = std::make_shared<CompiledPattern>(code);
    pcre2_match_data *data = pcre2_match_data_create_from_pattern(code, nullptr);
    // Tries the pattern on an empty subject. A positive result is a full match, so a* is warned
    // about and a+ is not; partial matches and failures return negative numbers. The pattern is
    // still accepted.
    int rc = pcre2_match(code, reinterpret_cast<PCRE2_SPTR>(""), 0, 0, PCRE2_PARTIAL_SOFT, data, nullptr);
    pcre2_match_data_free(data);
    if (rc > 0)
      report(QueryDiagnostic::Warning, "regular expression can yield empty matches", literal.start,
             {{literal.start, literal.end}});
    n->add(std::move(left));
    return n;
  }

  NodePtr parseWith(NodePtr left, const QueryToken &op) {
    if (left->type.kind != K::ASTNode) {
      error("Left operand to operator '" + op.text + "' must have ASTNode type", op.start, {rangeOf(*left)});
      return nullptr;
    }
    QueryToken next = peek();
    if (next.kind != T::LeftBrace) {
      error("expected '{' to follow ':'", next.start);
      return nullptr;
    }
    const AstNodeClass saved = currentNodeClass;
    // Inside the block, currentnode and the node supplied to builtin calls have the class of the
    // left operand. The old class returns before the result is checked, so a failed block does not
    // leave the inner one in place.
    currentNodeClass = left->type.classOrGeneric();
    NodePtr block = parseExpression(200);
    currentNodeClass = saved;
    if (!block)
      return nullptr;
    // The node has the value type of its block; copy it before the block is moved away.
    QueryType type = block->type;
    return binary(N::WithNode, op, std::move(left), std::move(block), type);
  }
};

LintQueryParser::LintQueryParser() : impl_(std::make_unique<Impl>(*this)) {}
LintQueryParser::~LintQueryParser() = default;

bool LintQueryParser::parseQuery(const QuerySourceBuffer &buffer, CompiledQuery &result,
                                 AstNodeClass currentNodeClass) {
  Impl &p = *impl_;
  // Clearing the earlier parse lets one parser be used repeatedly, as compileQueryOption does.
  // Slots start again at 0, so a tree and its values belong to the same parse.
  p.scopes.clear();
  p.persistentScope.clear();
  p.nextSlot = 0;
  p.declared.clear();
  p.errorSeen = false;
  p.current = QueryToken();
  p.lookAheadDepth = 0;
  p.nesting = 0;
  p.readIndex = 0;
  diagnostics_.clear();
  // A caller may pass the parser's own buffer back in, in which case there is nothing to copy.
  if (&buffer != &buffer_)
    buffer_ = buffer;
  p.currentNodeClass = currentNodeClass;
  auto root = std::make_shared<QueryNode>(QueryNodeKind::QueryContainer);
  root->type = QueryType::of(K::Boolean);
  p.scopes.emplace_back();
  // Statements need no separator: each ends at a token that cannot continue it. A minus at the
  // start of a statement therefore continues the one before as a subtraction.
  while (p.peek().kind != T::EndOfInput) {
    if (p.errorSeen)
      break;
    NodePtr statement = p.parseExpression(0);
    if (!statement)
      break;
    // The query has the type of its last statement; an empty query is a Boolean container without
    // children.
    root->type = statement->type;
    root->add(std::move(statement));
  }
  TRVX_CHECK(!p.scopes.empty());
  p.scopes.pop_back();
  // The result is filled in below, after this test, so a failed parse leaves the caller's query as
  // it was. Warnings do not make it fail.
  if (p.errorSeen)
    return false;
  result.root = std::move(root);
  result.variables = p.declared;
  // One empty value for each declared slot, so the slot of an identifier can index this vector
  // directly.
  result.values.assign(p.declared.size(), QueryValue());
  return true;
}

} // namespace tarvex
