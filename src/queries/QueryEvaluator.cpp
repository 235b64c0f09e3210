/*
 * Evaluates compiled queries by walking their trees recursively, with "no value" as an ordinary
 * outcome that operators pass on or turn into a Boolean. Variables live in the compiled query, not
 * in the evaluator, so runs over a list of queries reset the non-persistent ones first. Messages,
 * failed assertions and progress go out through the context's effects, when there are any. An echo
 * does not run its body at once: runAstQueries saves it with a snapshot of the variables, and
 * resumeAstQueries later restores the snapshot and evaluates the body.
 */
#include "queries/QueryEvaluator.h"

#include "core/InternalError.h"

#include "clang/AST/ASTContext.h"
#include "clang/AST/Decl.h"
#include "clang/AST/Stmt.h"
#include "clang/Basic/SourceManager.h"

// The PCRE2 header needs the width defined before it is included; 8 makes the plain pcre2_ names
// work on the bytes of a std::string.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <unordered_map>

namespace tarvex {

using K = QueryValueKind;
using N = QueryNodeKind;

namespace {

/// Whether a node argument is of the class its parameter names. The static type of a node
/// can be wider than the node met at run time (currentnode in -equery is typed a statement
/// and can be the declaration a message is about): a builtin is never handed a node of
/// another class.
bool fitsParameter(const QueryValue &argument, const QueryType &parameter) {
  if (parameter.kind != K::ASTNode || argument.kind() != K::ASTNode || !argument.node)
    return true;
  // A parameter of the generic node class takes any node, so the class of the argument need not be
  // looked up.
  const AstNodeClass wanted = parameter.classOrGeneric();
  if (wanted == kGenericAstNode)
    return true;
  // The node is an untyped pointer, and the category alone decides what it is cast to. The two
  // must be set together wherever a value or a context is filled.
  const AstNodeClass actual = argument.category == QueryNodeCategory::Decl
                                  ? nodeClassOf(static_cast<const clang::Decl *>(argument.node))
                                  : nodeClassOf(static_cast<const clang::Stmt *>(argument.node));
  return isNodeClassAtOrBelow(actual, wanted);
}

/// Match data made once per pattern and thread; the entry keeps its pattern alive.
struct MatchDataCache {
  struct Entry {
    // The map is keyed by address. Holding the pattern keeps that address from being reused by
    // another pattern, which would then find match data sized for the wrong number of groups.
    std::shared_ptr<CompiledPattern> pattern;
    pcre2_match_data *data = nullptr;
  };
  std::unordered_map<const CompiledPattern *, Entry> entries;
  pcre2_match_data *get(const std::shared_ptr<CompiledPattern> &pattern) {
    Entry &e = entries[pattern.get()];
    if (!e.data) {
      e.pattern = pattern;
      e.data = pcre2_match_data_create_from_pattern(pattern->code, nullptr);
    }
    return e.data;
  }
  ~MatchDataCache() {
    for (auto &[key, e] : entries)
      pcre2_match_data_free(e.data);
  }
};
// A match writes into its match data, so threads cannot share one block even when they share the
// pattern.
thread_local MatchDataCache matchData;

// Holds only references, so the state and context must outlive it. Nested nodes are evaluated by
// the same object and see each other's changes to variables and to the current node.
class Evaluator {
public:
  Evaluator(QueryEvalState &s, QueryEvalContext &c) : state(s), context(c) {}

  // A value that is present must have the kind the node was typed with. Having no value is allowed
  // for any type, so callers test the payload before reading a field.
  QueryValue eval(const QueryNode &node) {
    QueryValue result = evalKind(node);
    if (result.hasPayload)
      TRVX_CHECK(result.kind() == node.type.kind);
    return result;
  }

private:
  QueryEvalState &state;
  QueryEvalContext &context;

  static QueryValue none() { return QueryValue(); }

  // The reference points into the query's own values, so writing through it changes the variable
  // for the rest of the run.
  QueryValue &slotValue(uint32_t slot) {
    TRVX_CHECK(state.query && slot < state.query->values.size());
    return state.query->values[slot];
  }

  QueryValue evalKind(const QueryNode &node) {
    switch (node.kind) {
    case N::AddOperator: case N::SubtractOperator: case N::MultiplyOperator: case N::DivideOperator:
    case N::ModulusOperator:
      return arithmetic(node);
    // The right side is evaluated only when the left is true, so its assignments and messages may
    // not happen. The result is a Boolean whatever the kinds of the operands.
    case N::AndOperator: {
      if (!queryValueIsTrue(eval(*node.child(0))))
        return QueryValue::ofBoolean(false);
      return QueryValue::ofBoolean(queryValueIsTrue(eval(*node.child(1))));
    }
    case N::OrOperator: {
      if (queryValueIsTrue(eval(*node.child(0))))
        return QueryValue::ofBoolean(true);
      return QueryValue::ofBoolean(queryValueIsTrue(eval(*node.child(1))));
    }
    case N::Assert: return assertion(node);
    case N::Assign: assign(node); return QueryValue::ofVoid();
    case N::BitAndOperator: case N::BitOrOperator: {
      QueryValue l = eval(*node.child(0)), r = eval(*node.child(1));
      if (!l.hasPayload || !r.hasPayload || l.kind() != K::Integral || r.kind() != K::Integral)
        return none();
      return QueryValue::ofIntegral(node.kind == N::BitAndOperator ? (l.integral & r.integral)
                                                                   : (l.integral | r.integral));
    }
    case N::Complement: {
      QueryValue v = eval(*node.child(0));
      if (!v.hasPayload || v.kind() != K::Integral)
        return none();
      return QueryValue::ofIntegral(~v.integral);
    }
    case N::BuiltinFunctionCall: {
      std::vector<QueryValue> arguments;
      const std::vector<QueryType> &parameters = node.function->parameterTypes;
      for (const auto &c : node.children) {
        // Arguments are evaluated from left to right, and the first without a value, or with a
        // node of an unsuitable class, ends the call. Later arguments are then not evaluated and
        // the builtin is not run.
        QueryValue v = eval(*c);
        if (!v.hasPayload)
          return none();
        if (arguments.size() < parameters.size() && !fitsParameter(v, parameters[arguments.size()]))
          return none();
        arguments.push_back(std::move(v));
      }
      QueryValue v = callBuiltinFunction(node.function->id, context, arguments);
      // A result of a kind other than the declared one counts as no value here; passed on, it
      // would fail the check in `eval`.
      if (v.hasPayload && v.kind() != node.type.kind)
        return none();
      return v;
    }
    case N::CompoundExpr:
      TRVX_CHECK(!node.children.empty());
      return sequence(node);
    case N::QueryContainer: return sequence(node);
    case N::Currentnode:
      if (context.category == QueryNodeCategory::Decl)
        return QueryValue::ofDecl(static_cast<const clang::Decl *>(context.node));
      if (context.category == QueryNodeCategory::Stmt)
        return QueryValue::ofStmt(static_cast<const clang::Stmt *>(context.node));
      return none();
    case N::Echo: return echo(node);
    // Equality gives the left value, not a Boolean, so the node must be typed like its left
    // operand. With equal operands 5 and 5 the result is 5; with 5 and 6 there is none.
    case N::EqualToOperator: {
      QueryValue l = eval(*node.child(0)), r = eval(*node.child(1));
      return l.hasPayload && r.hasPayload && queryValuesEqual(l, r) ? l : none();
    }
    // Unlike equality this gives a Boolean, and it is true when either side has no value, even
    // when both lack one.
    case N::NotEqualOperator: {
      QueryValue l = eval(*node.child(0)), r = eval(*node.child(1));
      return QueryValue::ofBoolean(!(l.hasPayload && r.hasPayload && queryValuesEqual(l, r)));
    }
    case N::LessThanOperator: case N::LessEqualOperator: case N::GreaterThanOperator:
    case N::GreaterEqualOperator:
      return ordering(node);
    case N::False: return QueryValue::ofBoolean(false);
    case N::True: return QueryValue::ofBoolean(true);
    case N::Floating: return QueryValue::ofFloating(node.floating);
    case N::Integer: return QueryValue::ofIntegral(node.integer);
    case N::String: return QueryValue::ofString(node.text);
    case N::Identifier: return slotValue(node.slot);
    case N::If: return conditional(node);
    case N::In: {
      QueryValue l = eval(*node.child(0)), r = eval(*node.child(1));
      if (!l.hasPayload || !r.hasPayload || l.kind() != K::String || r.kind() != K::String)
        return none();
      return QueryValue::ofBoolean(r.string.find(l.string) != std::string::npos);
    }
    case N::Int: return toInt(eval(*node.child(0)));
    case N::IntegralToFloatingConversion: {
      QueryValue v = eval(*node.child(0));
      if (!v.hasPayload || v.kind() != K::Integral)
        return none();
      return QueryValue::ofFloating(double(v.integral));
    }
    case N::Message: return message(node);
    case N::NegateOperator: {
      QueryValue v = eval(*node.child(0));
      if (!v.hasPayload)
        return none();
      // Negating in unsigned arithmetic avoids signed overflow: the smallest 64-bit integer, which
      // has no positive counterpart, stays itself.
      if (v.kind() == K::Integral)
        return QueryValue::ofIntegral(int64_t(0ULL - uint64_t(v.integral)));
      if (v.kind() == K::Floating)
        return QueryValue::ofFloating(-v.floating);
      return none();
    }
    case N::NotOperator: return QueryValue::ofBoolean(!queryValueIsTrue(eval(*node.child(0))));
    case N::ParenExpr: return eval(*node.child(0));
    case N::PatternMatch: return patternMatch(node);
    case N::Persistent: {
      const QueryNode *assignment = node.child(0);
      TRVX_CHECK(assignment && assignment->kind == N::Assign && assignment->child(0)->kind == N::Identifier);
      uint32_t slot = assignment->child(0)->slot;
      TRVX_CHECK(slot < state.query->variables.size());
      DeclaredVariable &variable = state.query->variables[slot];
      // The flag is kept in the compiled query, so the initial assignment runs once over all its
      // evaluations. It is set even if the right side gave no value, and the assignment is then
      // not tried again.
      if (!variable.initialised) {
        assign(*assignment);
        variable.initialised = true;
      }
      return QueryValue::ofVoid();
    }
    case N::Str: {
      // A child without a value is still handed to the formatting, so it does not take away the
      // whole string.
      std::string text;
      for (const auto &c : node.children)
        text += formatQueryValueInContext(eval(*c), context.astContext);
      return QueryValue::ofString(text);
    }
    case N::Verbosify: {
      QueryValue v = eval(*node.child(0));
      if (!v.hasPayload || v.kind() != K::String)
        return none();
      if (context.effects)
        context.effects->progress(context, v.string);
      return QueryValue::ofBoolean(true);
    }
    case N::While: {
      // With a limit of 3 the body runs at most three times: a fourth true condition sets the flag
      // and leaves the loop. The flag stays in the context for evaluateFor to report.
      uint64_t iterations = 0;
      while (queryValueIsTrue(eval(*node.child(0)))) {
        if (iterations++ >= context.loopLimit) {
          context.loopLimitReached = true;
          break;
        }
        eval(*node.child(1));
      }
      return QueryValue::ofVoid();
    }
    case N::WithNode: {
      QueryValue v = eval(*node.child(0));
      if (!v.hasPayload || v.kind() != K::ASTNode)
        return none();
      // The current node is swapped only while the second child is evaluated. Both fields are
      // saved and restored together, since the category says how the pointer is cast.
      const QueryNodeCategory savedCategory = context.category;
      const void *savedNode = context.node;
      context.category = v.category;
      context.node = v.node;
      QueryValue result = eval(*node.child(1));
      context.category = savedCategory;
      context.node = savedNode;
      return result;
    }
    }
    return none();
  }

  // Works like a chain of "and": the first expression that is not true ends the sequence without a
  // value, and the rest is not evaluated. Otherwise the last value is the result; an empty
  // container has none.
  QueryValue sequence(const QueryNode &node) {
    QueryValue result;
    for (const auto &c : node.children) {
      QueryValue v = eval(*c);
      if (!queryValueIsTrue(v))
        return none();
      result = std::move(v);
    }
    return result;
  }

  // A false condition without an else branch gives true, so that a sequence holding the "if" goes
  // on. When the node is typed Boolean, the branch is reduced to its truth whatever its own kind.
  QueryValue conditional(const QueryNode &node) {
    QueryValue branch;
    if (queryValueIsTrue(eval(*node.child(0))))
      branch = eval(*node.child(1));
    else if (node.child(2))
      branch = eval(*node.child(2));
    else
      return QueryValue::ofBoolean(true);
    if (node.type.kind == K::Boolean)
      return QueryValue::ofBoolean(queryValueIsTrue(branch));
    if (branch.hasPayload)
      TRVX_CHECK(branch.kind() == node.type.kind);
    return branch;
  }

  // Sums, differences and products are computed unsigned so that overflow wraps instead of being
  // undefined: the largest integer plus 1 gives the smallest. Division by zero has no result.
  static std::optional<int64_t> integralArithmetic(N kind, int64_t l, int64_t r) {
    switch (kind) {
    case N::AddOperator: return int64_t(uint64_t(l) + uint64_t(r));
    case N::SubtractOperator: return int64_t(uint64_t(l) - uint64_t(r));
    case N::MultiplyOperator: return int64_t(uint64_t(l) * uint64_t(r));
    case N::DivideOperator:
      if (r == 0)
        return std::nullopt;
      // The one quotient that does not fit keeps the dividend.
      return r == -1 ? int64_t(0ULL - uint64_t(l)) : l / r;
    case N::ModulusOperator:
      if (r == 0)
        return std::nullopt;
      // The remainder by -1 is always 0, and computing it for the smallest integer would overflow.
      // Otherwise the sign follows the dividend: -7 % 3 is -1.
      return r == -1 ? 0 : l % r;
    default: return std::nullopt;
    }
  }
  // A zero divisor, negative zero included, gives no result rather than an infinity or NaN. The
  // remainder takes the dividend's sign, so -7.5 by 2 gives -1.5.
  static std::optional<double> floatingArithmetic(N kind, double l, double r) {
    switch (kind) {
    case N::AddOperator: return l + r;
    case N::SubtractOperator: return l - r;
    case N::MultiplyOperator: return l * r;
    case N::DivideOperator:
      if (r == 0.0)
        return std::nullopt;
      return l / r;
    case N::ModulusOperator:
      if (r == 0.0)
        return std::nullopt;
      return std::fmod(l, r);
    default: return std::nullopt;
    }
  }

  QueryValue arithmetic(const QueryNode &node) {
    // Operands of mixed kinds must have been brought to one kind in the tree already, as
    // IntegralToFloatingConversion does; nothing is converted here.
    TRVX_CHECK(node.child(0)->type.kind == node.child(1)->type.kind);
    QueryValue l = eval(*node.child(0)), r = eval(*node.child(1));
    if (!l.hasPayload || !r.hasPayload || l.kind() != r.kind())
      return none();
    if (l.kind() == K::Integral) {
      if (std::optional<int64_t> v = integralArithmetic(node.kind, l.integral, r.integral))
        return QueryValue::ofIntegral(*v);
      return none();
    }
    if (l.kind() == K::Floating) {
      if (std::optional<double> v = floatingArithmetic(node.kind, l.floating, r.floating))
        return QueryValue::ofFloating(*v);
      return none();
    }
    // Strings can only be joined; other operators on them give no value.
    if (l.kind() == K::String && node.kind == N::AddOperator)
      return QueryValue::ofString(l.string + r.string);
    return none();
  }

  // Reduces both operands to an order of -1, 0 or 1 and then tests the operator against it. A
  // comparison that holds gives its left value and one that fails gives none: 3 < 5 is 3, and 5 <
  // 3 has no value.
  QueryValue ordering(const QueryNode &node) {
    TRVX_CHECK(node.child(0)->type.kind == node.child(1)->type.kind);
    QueryValue l = eval(*node.child(0)), r = eval(*node.child(1));
    if (!l.hasPayload || !r.hasPayload || l.kind() != r.kind())
      return none();
    int order = 0; // -1 l before r, 0 equal, 1 after
    switch (l.kind()) {
    case K::Integral: order = l.integral < r.integral ? -1 : l.integral > r.integral ? 1 : 0; break;
    case K::Floating:
      // NaN is neither below nor above anything, so without this test it would come out as order 0
      // and satisfy <= and >=.
      if (std::isnan(l.floating) || std::isnan(r.floating))
        return none();
      order = l.floating < r.floating ? -1 : l.floating > r.floating ? 1 : 0;
      break;
    case K::String: {
      int c = l.string.compare(r.string);
      order = c < 0 ? -1 : c > 0 ? 1 : 0;
      break;
    }
    case K::Location: {
      // Raw encoding 0 is the invalid location, which has no place in any order. Equal encodings
      // need no source manager and keep order 0.
      if (l.location == 0 || r.location == 0)
        return none();
      if (l.location != r.location) {
        if (!context.astContext)
          return none();
        // Raw encodings do not follow the order of the source across includes and macro
        // expansions, so the source manager decides. Locations with neither before the other count
        // as equal.
        const clang::SourceManager &sm = context.astContext->getSourceManager();
        auto a = clang::SourceLocation::getFromRawEncoding(l.location);
        auto b = clang::SourceLocation::getFromRawEncoding(r.location);
        order = sm.isBeforeInTranslationUnit(a, b) ? -1 : sm.isBeforeInTranslationUnit(b, a) ? 1 : 0;
      }
      break;
    }
    default: return none();
    }
    bool holds = false;
    switch (node.kind) {
    case N::LessThanOperator: holds = order < 0; break;
    case N::LessEqualOperator: holds = order <= 0; break;
    case N::GreaterThanOperator: holds = order > 0; break;
    default: holds = order >= 0; break;
    }
    return holds ? l : none();
  }

  void assign(const QueryNode &node) {
    const QueryNode *identifier = node.child(0);
    TRVX_CHECK(identifier && identifier->kind == N::Identifier);
    // The right side is evaluated before the variable is looked at, so changes it makes to that
    // variable are seen, and it takes effect even when the assignment then does nothing.
    QueryValue v = eval(*node.child(1));
    QueryValue &variable = slotValue(identifier->slot);
    // A compound assignment needs an old value to work on; a variable without one is left as it
    // is.
    if (!variable.hasPayload && node.assignOperator != 0)
      return;
    // Plain assignment of no value clears the variable, unless it is marked optional. Optional and
    // compound assignments keep the old value.
    if (!v.hasPayload) {
      if (node.assignOperator == 0 && !node.optionalAssign)
        variable = none();
      return;
    }
    TRVX_CHECK(v.kind() == identifier->type.kind);
    if (variable.hasPayload)
      TRVX_CHECK(variable.kind() == v.kind());
    if (node.assignOperator == 0) {
      variable = v;
      return;
    }
    // Indexed by the node's operator number: 1 adds, 2 subtracts, 3 multiplies, 4 divides and 5
    // takes the remainder. Entry 0 only fills the place of plain assignment, which has returned
    // above. With 7 in the variable, operator 4 and the value 2 leave 3.
    static const N ops[] = {N::AddOperator, N::AddOperator, N::SubtractOperator, N::MultiplyOperator,
                            N::DivideOperator, N::ModulusOperator};
    N op = ops[node.assignOperator];
    // When the arithmetic has no result, as for a division by zero, the variable keeps its old
    // value.
    if (v.kind() == K::Integral) {
      if (std::optional<int64_t> r = integralArithmetic(op, variable.integral, v.integral))
        variable.integral = *r;
    } else if (v.kind() == K::Floating) {
      if (std::optional<double> r = floatingArithmetic(op, variable.floating, v.floating))
        variable.floating = *r;
    } else if (v.kind() == K::String && node.assignOperator == 1) {
      variable.string += v.string;
    }
  }

  static QueryValue toInt(const QueryValue &v) {
    if (!v.hasPayload)
      return none();
    if (v.kind() == K::Floating) {
      // Truncated toward zero, held at the ends of the range; NaN has no value.
      if (std::isnan(v.floating))
        return none();
      // As a double this constant rounds up to 2 to the power 63, the first value that no longer
      // fits, hence >= and not >. Below it the cast is defined: 2.9 gives 2 and -2.9 gives -2.
      if (v.floating >= 9223372036854775807.0)
        return QueryValue::ofIntegral(INT64_MAX);
      if (v.floating <= -9223372036854775808.0)
        return QueryValue::ofIntegral(INT64_MIN);
      return QueryValue::ofIntegral(int64_t(v.floating));
    }
    if (v.kind() == K::String) {
      // Skips the blanks strtoll would skip and asks for a digit after an optional sign, because
      // strtoll returns 0 for text without a number, which could not be told from a real 0. So "
      // -12abc" gives -12 and "abc" has no value.
      const char *s = v.string.c_str();
      size_t i = 0;
      while (s[i] == ' ' || (s[i] >= '\t' && s[i] <= '\r'))
        ++i;
      size_t digits = i + ((s[i] == '+' || s[i] == '-') ? 1 : 0);
      if (s[digits] < '0' || s[digits] > '9')
        return none();
      errno = 0;
      // Numbers beyond the 64-bit range come back from strtoll as the nearest end of it.
      long long n = std::strtoll(s + i, nullptr, 10);
      return QueryValue::ofIntegral(n);
    }
    return none();
  }

  QueryValue echo(const QueryNode &node) {
    // Echoes are collected only in the pass before the children; the later pass discards its
    // frames, so an echo there would be lost.
    TRVX_CHECK(!context.afterChildren);
    EchoFrame frame;
    frame.body = node.child(0);
    // Non-persistent variables are copied with the values they have now, since other evaluations
    // of the same query may overwrite them before the body runs. Persistent ones are left out, so
    // the body sees their latest values.
    for (const DeclaredVariable &v : state.query->variables)
      if (!v.persistent)
        frame.snapshot.push_back({v.slot, slotValue(v.slot)});
    state.frames.push_back(std::move(frame));
    return QueryValue::ofBoolean(true);
  }

  QueryValue patternMatch(const QueryNode &node) {
    QueryValue subject = eval(*node.child(0));
    if (!subject.hasPayload || subject.kind() != K::String || !node.pattern)
      return none();
    pcre2_match_data *data = matchData.get(node.pattern);
    int rc = pcre2_match(node.pattern->code, reinterpret_cast<PCRE2_SPTR>(subject.string.data()),
                         subject.string.size(), 0, PCRE2_PARTIAL_SOFT, data, nullptr);
    // Partial matches come back as a negative code, so they count as no match just like errors.
    if (rc <= 0)
      return none();
    PCRE2_SIZE *ovector = pcre2_get_ovector_pointer(data);
    // A \K in a lookahead can put the start of a match after its end, and the length below would
    // then wrap around.
    if (ovector[1] < ovector[0] || ovector[1] > subject.string.size())
      return none();
    // The whole match is the result, not a group: for foo[0-9]+ in "a foo12 b" the offsets are 2
    // and 7, giving "foo12". It is copied out because the next match with this pattern overwrites
    // the offsets.
    return QueryValue::ofString(subject.string.substr(ovector[0], ovector[1] - ovector[0]));
  }

  /// The raw location of a node value, with its auxiliary pointer.
  static std::pair<unsigned, const void *> locationOf(const QueryValue &v) {
    // Location 0 stands for none. A statement gives its beginning and itself as the auxiliary
    // pointer; a declaration gives its own location, which need not be where it begins.
    if (!v.hasPayload)
      return {0, nullptr};
    if (v.kind() == K::Location)
      return {v.location, nullptr};
    if (const clang::Stmt *s = v.stmt())
      return {s->getBeginLoc().getRawEncoding(), s};
    if (const clang::Decl *d = v.decl())
      return {d->getLocation().getRawEncoding(), nullptr};
    return {0, nullptr};
  }

  // The first child says where the message goes; the others are its parts in order. Parts are
  // evaluated even when there are no effects to receive the message, so assignments in them still
  // happen.
  QueryValue message(const QueryNode &node) {
    auto [location, auxiliary] = locationOf(eval(*node.child(0)));
    std::string text;
    std::vector<QueryValue> kept;
    std::vector<std::pair<unsigned, unsigned>> ranges;
    for (size_t i = 1; i < node.children.size(); ++i) {
      const QueryNode &p = *node.child(i);
      // A pair of locations is a source range to highlight and adds nothing to the text or the
      // kept values. It is dropped unless both ends are valid and the first lies strictly before
      // the second.
      if (p.kind == N::CompoundExpr && p.type.kind == K::Location) {
        TRVX_CHECK(p.children.size() == 2);
        QueryValue a = eval(*p.child(0)), b = eval(*p.child(1));
        if (a.hasPayload && b.hasPayload && a.kind() == K::Location && b.kind() == K::Location && a.location &&
            b.location && context.astContext &&
            context.astContext->getSourceManager().isBeforeInTranslationUnit(
                clang::SourceLocation::getFromRawEncoding(a.location),
                clang::SourceLocation::getFromRawEncoding(b.location)))
          ranges.push_back({a.location, b.location});
        continue;
      }
      QueryValue v = eval(p);
      // Named declarations are written with their qualified names. Other values, and parts without
      // a value, go through the general formatting.
      const auto *named = v.hasPayload ? llvm::dyn_cast_or_null<clang::NamedDecl>(v.decl()) : nullptr;
      if (named) {
        std::string name;
        llvm::raw_string_ostream os(name);
        named->getNameForDiagnostic(os, named->getASTContext().getPrintingPolicy(), true);
        text += os.str();
        // Only declarations with a type can have it appended, and the receiver is asked for each
        // of them, provided the message has a location.
        const auto *value = llvm::dyn_cast<clang::ValueDecl>(named);
        if (value && location != 0 && context.effects &&
            context.effects->typeNameWanted(context, node.messageNumber, location))
          text += " of type '" + value->getType().getCanonicalType().getAsString() + "' ";
      } else {
        text += formatQueryValueInContext(v, context.astContext);
      }
      // The values are passed along beside the text, so the receiver can work with the nodes
      // themselves. Moving comes last because the code above still reads the value.
      kept.push_back(std::move(v));
    }
    if (context.effects)
      context.effects->message(context, node.messageNumber, location, auxiliary, text, kept, ranges);
    return QueryValue::ofBoolean(true);
  }

  QueryValue assertion(const QueryNode &node) {
    if (queryValueIsTrue(eval(*node.child(0))))
      return QueryValue::ofVoid();
    // The failure is placed at the current node, or at 0 when the context has neither a statement
    // nor a declaration. The result is Void whether the assertion holds or not.
    unsigned location = 0;
    if (context.category == QueryNodeCategory::Stmt)
      location = static_cast<const clang::Stmt *>(context.node)->getBeginLoc().getRawEncoding();
    else if (context.category == QueryNodeCategory::Decl)
      location = static_cast<const clang::Decl *>(context.node)->getLocation().getRawEncoding();
    if (context.effects)
      context.effects->assertionFailed(context, location, node.text);
    return QueryValue::ofVoid();
  }
};

/// Evaluates `node` for `query` and reports a "while" stopped at the limit once per copy.
QueryValue evaluateFor(CompiledQuery &query, const QueryNode &node, QueryEvalState &state,
                       QueryEvalContext &context) {
  state.query = &query;
  // The context serves several queries in turn; a flag left over from the last one would be blamed
  // on this query.
  context.loopLimitReached = false;
  QueryValue v = evaluateQueryNode(state, node, context);
  if (context.loopLimitReached && !query.loopLimitReported) {
    query.loopLimitReported = true;
    if (context.effects)
      context.effects->loopLimitReached(context, query);
  }
  return v;
}

} // namespace

// The caller must have set the state's query if the tree uses variables. No variable is reset here
// and a stopped loop is only flagged in the context, not reported.
QueryValue evaluateQueryNode(QueryEvalState &state, const QueryNode &node, QueryEvalContext &context) {
  return Evaluator(state, context).eval(node);
}

// Variables missing from the bindings end up without a value, because all non-persistent ones are
// cleared before the bindings are written. Persistent ones keep what they hold.
void restoreQueryVariables(CompiledQuery &query, const std::vector<VariableBinding> &bindings) {
  for (const DeclaredVariable &v : query.variables)
    if (!v.persistent)
      query.values[v.slot] = QueryValue();
  for (const VariableBinding &b : bindings)
    query.values[b.slot] = b.value;
}

void runAstQueries(const AstQueryRegistry &registry, std::vector<SavedEcho> &saved, QueryEvalContext &context) {
  QueryEvalState state;
  for (const std::shared_ptr<CompiledQuery> &query : registry.queries()) {
    for (const DeclaredVariable &v : query->variables)
      if (!v.persistent)
        query->values[v.slot] = QueryValue();
    // One state serves all the queries, so the frames of the previous one must go, or they would
    // be saved again under this query.
    state.frames.clear();
    evaluateFor(*query, *query->root, state, context);
    // The saved entry shares ownership of the query, since the frame's body is a bare pointer into
    // its tree. Entries are appended to what `saved` already holds.
    if (!context.afterChildren)
      for (EchoFrame &frame : state.frames)
        saved.push_back({query, frame.body, std::move(frame.snapshot)});
  }
}

// Runs the bodies in the order they were saved. A query may occur more than once, so its variables
// are restored before each body and one body's changes do not reach the next, except through
// persistent variables.
void resumeAstQueries(std::vector<SavedEcho> &saved, QueryEvalContext &context) {
  for (SavedEcho &echo : saved) {
    restoreQueryVariables(*echo.query, echo.snapshot);
    QueryEvalState state;
    evaluateFor(*echo.query, *echo.body, state, context);
  }
}

// Variables start with the values the query holds at the call, and echoes met on the way are
// dropped with the local state.
bool evaluateQueryTruth(CompiledQuery &query, QueryEvalContext &context) {
  QueryEvalState state;
  return queryValueIsTrue(evaluateFor(query, *query.root, state, context));
}

} // namespace tarvex
