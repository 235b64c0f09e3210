/*
 * Computes the integer interval that a parsed semantic expression takes for one call, and renders
 * such an expression as a single line of text. Both walks are recursive and replace a name by its
 * object-like macro, whose text is parsed afresh at each use. Evaluation shares the caller's
 * context: it records errors, return bounds and the culprit as it goes, so the order of operands
 * matters. Once an error is recorded, nodes not yet visited yield 0. The return value must be in
 * the context before a return expression is evaluated, and null for a function-wide one.
 */
#include "semantics/SemEvaluation.h"

#include "core/InternalError.h"
#include "core/TextServices.h"
#include "semantics/FunctionSemantics.h"
#include "vt/IntervalConversions.h"
#include "vt/Value.h"

#include "clang/AST/ASTContext.h"
#include "clang/AST/Decl.h"

namespace tarvex {

using namespace sem;

SemEvaluationContext::SemEvaluationContext() { reset(); }

void SemEvaluationContext::reset() {
  errors.clear();
  expandingMacros.clear();
  culprit = nullptr;
  returnValue = nullptr;
  returnReferenced = imprecise = false;
  APSIntInterval full = fullRangeInterval();
  returnLowerBound = full.min;
  returnUpperBound = full.max;
  expansions = 0;
}

namespace {

APSIntInterval s64(int64_t value) { return APSIntInterval(llvm::APSInt::get(value)); }
// True only for the exact interval [0,0]. An interval such as [0,1], which may be zero, counts as
// nonzero, so an undecided condition is treated as true.
bool isZero(const APSIntInterval &v) { return v.min.isZero() && v.max.isZero(); }

/// The replacement text of the macro `name` parsed, or null with the reason in `failure`:
/// empty when there is no macro or the budget is spent, the parse errors otherwise.
struct Expansion {
  std::unique_ptr<SemExpressionParser> parser;
  SemExpressionPtr root;
};

// Refuses a name that is already being expanded, which stops a macro that mentions itself: with A
// defined as A+1, the inner A finds no expansion. Macro text that does not parse still gives an
// Expansion, so callers must check parser->hadError too.
std::optional<Expansion> expandMacro(SemEvaluationContext &context, const std::string &name) {
  if (context.expandingMacros.count(name) || !context.preprocessor)
    return std::nullopt;
  bool found = false;
  std::string text = objectMacroDefinitionText(*context.preprocessor, name, context.location, found);
  if (!found)
    return std::nullopt;
  Expansion expansion;
  expansion.parser = createSemExpressionParser(text);
  expansion.root = expansion.parser->parseExpression(0);
  return expansion;
}

class Evaluator {
public:
  Evaluator(SemEvaluationContext &context, const clang::FunctionDecl *callee,
            const std::vector<const Value *> &arguments)
      : c(context), callee(callee), arguments(arguments) {}

  // Adds the error stop and the choice of culprit to compute(). Nested operands come through here
  // too, so the culprit is rewritten on the way up and ends as the outermost false node, except
  // where && names an operand.
  APSIntInterval evaluate(const SemExpression &node) {
    if (!c.errors.empty())
      return s64(0);
    APSIntInterval result = compute(node);
    if (node.getKind() == NodeKind::Binary && static_cast<const BinaryExpression &>(node).op == 21)
      return result;
    // While a return value is set, a false node is blamed only once an @ reference has been read;
    // a zero that comes from arguments alone leaves the culprit null.
    if (!c.errors.empty())
      c.culprit = nullptr;
    else if (isZero(result) && (!c.returnValue || c.returnReferenced))
      c.culprit = &node;
    else
      c.culprit = nullptr;
    return result;
  }

private:
  APSIntInterval compute(const SemExpression &node) {
    switch (node.getKind()) {
    case NodeKind::IntegerLiteral:
      return s64(static_cast<const IntegerLiteral &>(node).value);
    case NodeKind::Paren:
      return evaluate(*static_cast<const ParenExpression &>(node).inner);
    case NodeKind::Error:
      return s64(0);
    case NodeKind::Identifier:
      return identifier(static_cast<const IdentifierExpression &>(node).name);
    case NodeKind::ArgumentIdentifier:
      return argument(static_cast<const ArgumentSemanticIdentifier &>(node));
    case NodeKind::ReturnIdentifier:
      return returnReference(static_cast<const ReturnSemanticIdentifier &>(node));
    case NodeKind::Unary:
      return unary(static_cast<const UnaryExpression &>(node));
    case NodeKind::Binary:
      return binary(static_cast<const BinaryExpression &>(node));
    // Only the chosen branch is evaluated, so errors and bounds of the other one do not reach the
    // context. A condition of [0,1] selects thenExpr.
    case NodeKind::Conditional: {
      const auto &conditional = static_cast<const ConditionalExpression &>(node);
      return isZero(evaluate(*conditional.condition)) ? evaluate(*conditional.elseExpr)
                                                      : evaluate(*conditional.thenExpr);
    }
    case NodeKind::Call:
      return call(static_cast<const CallExpr &>(node));
    }
    TRVX_UNREACHABLE();
  }

  // Evaluates the macro text in the same context. The total count is bounded as well as the depth,
  // because macros that each use the next one twice double the work at every level without
  // recursing.
  APSIntInterval identifier(const std::string &name) {
    if (c.expandingMacros.size() >= kSemExpansionDepthLimit ||
        c.expansions >= kSemExpansionLimit) {
      c.errors.push_back("too many macro expansions while resolving identifier '" + name + "'");
      return s64(0);
    }
    std::optional<Expansion> expansion = expandMacro(c, name);
    if (!expansion) {
      c.errors.push_back("could not resolve identifier '" + name + "'");
      return s64(0);
    }
    if (expansion->parser->hadError) {
      for (const auto &[message, token] : expansion->parser->errors)
        c.errors.push_back(message + " while processing expansion of '" + name +
                           "' in semantic at token '" + token + "'");
      return s64(0);
    }
    ++c.expansions;
    c.expandingMacros.insert(name);
    // The culprit may now point into the expansion's tree, which is freed on return. The enclosing
    // evaluate() then replaces it with the identifier node or null, so the pointer does not stay
    // behind.
    APSIntInterval result = evaluate(*expansion->root);
    c.eraseExpandingMacro(name);
    return result;
  }

  // Arguments count from 1: 2n reads arguments[1], and 3n in a call with two arguments is an
  // error.
  APSIntInterval argument(const ArgumentSemanticIdentifier &node) {
    if (node.index < 1 || uint64_t(node.index) > arguments.size()) {
      c.errors.push_back("'" + node.text + "' references nonexistent argument in call");
      return s64(0);
    }
    const Value *value = arguments[node.index - 1];
    TRVX_CHECK(value);
    if (node.form == FormN)
      if (const auto *integer = llvm::dyn_cast<IntegerValue>(value))
        return integer->interval;
    // Pointer values are not modelled yet: every other value reaches anything.
    c.imprecise = true;
    return fullRangeInterval();
  }

  // Without a return value the reference is an error, which keeps @ out of function-wide
  // expressions. @n takes the interval of an integer, or the full range for an unknown or
  // uninitialized value, and rejects other kinds. @p and @P give the full range and count as a
  // reference only when the value is unknown or uninitialized.
  APSIntInterval returnReference(const ReturnSemanticIdentifier &node) {
    if (!c.returnValue) {
      c.errors.push_back("'" + node.text + "' is not appropriate for function-wide semantic");
      return s64(0);
    }
    const Value *value = c.returnValue;
    bool unknown = llvm::isa<UnknownValue>(value) || llvm::isa<UninitializedValue>(value);
    const auto *integer = llvm::dyn_cast<IntegerValue>(value);
    if (node.form == FormN) {
      if (!integer && !unknown) {
        c.errors.push_back("'" + node.text + "' specifies inappropriate return type for corresponding call");
        return s64(0);
      }
      c.returnReferenced = true;
      return integer ? integer->interval : fullRangeInterval();
    }
    if (unknown)
      c.returnReferenced = true;
    return fullRangeInterval();
  }

  APSIntInterval unary(const UnaryExpression &node) {
    APSIntInterval x = evaluate(*node.operand);
    switch (node.op) {
    case 2:
      return x;
    case 3: {
      // APInt arithmetic needs operands of equal width, so the 64-bit zero is matched to x first.
      // [2,5] becomes [-5,-2].
      APSIntInterval zero = s64(0);
      matchIntervalWidths(zero, x);
      return zero.subtract(x);
    }
    case 4:
      return s64(isZero(x) ? 1 : 0);
    case 5:
      // Complement reverses the order, so the old maximum gives the new minimum: signed [1,4]
      // becomes [-5,-2].
      return APSIntInterval(llvm::APSInt(~x.max, x.isUnsigned()), llvm::APSInt(~x.min, x.isUnsigned()));
    }
    TRVX_UNREACHABLE();
  }

  APSIntInterval binary(const BinaryExpression &node) {
    if (node.op == 24) {
      c.errors.push_back("operator '::' cannot be evaluated in semantic");
      return s64(0);
    }
    // Both operands are evaluated even for && and ||. There is no short circuit, so the right side
    // can add errors or bounds although the left side decides the result.
    APSIntInterval l = evaluate(*node.left);
    APSIntInterval r = evaluate(*node.right);
    matchIntervalWidths(l, r);
    APSIntInterval result = s64(0);
    switch (node.op) {
    case 2: result = l.add(r); break;
    case 3: result = l.subtract(r); break;
    case 6: result = l.multiply(r); break;
    case 7: result = l.divide(r); break;
    case 8: result = l.remainder(r); break;
    case 9: result = triStateInterval(l.less(r)); break;
    case 10: result = triStateInterval(l.lessEqual(r)); break;
    case 11: result = triStateInterval(l.equal(r)); break;
    case 12: result = triStateInterval(l.notEqual(r)); break;
    case 13: result = triStateInterval(l.greater(r)); break;
    case 14: result = triStateInterval(l.greaterEqual(r)); break;
    case 15: result = toInt64Interval(l.bitOr(r)); break;
    case 16: result = toInt64Interval(l.bitAnd(r)); break;
    case 17: result = l.bitXor(r); break;
    case 18: result = l.shiftLeft(r); break;
    case 19: result = l.shiftRight(r); break;
    case 20: result = s64(!isZero(l) || !isZero(r)); break;
    case 21: result = s64(!isZero(l) && !isZero(r)); break;
    default: TRVX_UNREACHABLE();
    }
    if (node.op == 20)
      disjunction(node);
    else if (node.op == 9 || node.op == 10 || node.op == 11 || node.op == 13 || node.op == 14)
      comparison(node, l, r);
    // If both sides are false the whole && is blamed, otherwise the false side alone. For
    // 1n>0&&2n>0 with 1n at [0,0] and 2n at [5,5], the culprit is the node 1n>0.
    if (node.op == 21) {
      if (isZero(l) && isZero(r))
        c.culprit = &node;
      else if (isZero(l))
        c.culprit = node.left.get();
      else if (isZero(r))
        c.culprit = node.right.get();
    }
    return result;
  }

  // Bounds stated as alternatives do not combine: @n<0||@n>10 sets the upper bound to -1 and the
  // lower to 11, which describes no range, so the result is marked imprecise. A null test such as
  // @p==0 on either side is exempt, since comparison() records it in returnMayBeNull and leaves
  // the bounds alone.
  void disjunction(const BinaryExpression &node) {
    if (referencesReturnValue(node.left.get()) && referencesReturnValue(node.right.get()) &&
        !isReturnNullComparison(node.left.get()) && !isReturnNullComparison(node.right.get()))
      c.imprecise = c.returnDisjunction = true;
  }

  static bool isLeast(const llvm::APSInt &v) {
    return v.isUnsigned() ? v.isZero() : v.isMinSignedValue();
  }

  /// What a comparison with a return reference tells of the return value's bounds.
  void comparison(const BinaryExpression &node, const APSIntInterval &l, const APSIntInterval &r) {
    if (!c.returnValue)
      return;
    const SemExpression *reference;
    APSIntInterval x = r;
    // Only a reference that is itself an operand counts: @n+1<5 and (@n)<5 set no bound. With
    // references on both sides the left one is used.
    bool referenceLeft = node.left->getKind() == NodeKind::ReturnIdentifier;
    if (referenceLeft)
      reference = node.left.get();
    else if (node.right->getKind() == NodeKind::ReturnIdentifier) {
      reference = node.right.get();
      x = l;
    } else
      return;
    int32_t form = static_cast<const ReturnSemanticIdentifier *>(reference)->form;
    auto bytes = [&](const llvm::APSInt &b) { return returnBoundInBytes(c, *reference, callee, b); };
    // Strict operators move the bound by one. The lower bound comes from x.min and the upper from
    // x.max, so an inexact x gives the wider range: @n<1n with 1n in [3,8] sets the upper bound to
    // 7.
    llvm::APSInt one = makeOne(x.getBitWidth(), x.isUnsigned());
    llvm::APSInt plusOne = x.min + one, minusOne = x.max - one;
    // For @p and @P, an upper bound also lifts a lower bound still at its least value to 1, which
    // takes zero out of the range. A lower bound set earlier is kept. A <= against zero notes the
    // null case separately.
    auto lowerBoundStep = [&](bool nullTest) {
      if (form == FormN || !isLeast(c.returnLowerBound))
        return;
      c.returnLowerBound = makeOne(c.returnLowerBound.getBitWidth(), c.returnLowerBound.isUnsigned());
      if (nullTest && isZero(x))
        c.returnMayBeNull = true;
    };
    // The operator as seen with the reference on the left.
    int32_t op = node.op;
    // Mirrors the operator when the reference stands on the right: 10>@n becomes @n<10.
    if (!referenceLeft)
      op = op == 9 ? 13 : op == 10 ? 14 : op == 13 ? 9 : op == 14 ? 10 : op;
    switch (op) {
    case 9: // @ < X
      c.returnUpperBound = bytes(minusOne);
      lowerBoundStep(false);
      break;
    case 10: // @ <= X
      c.returnUpperBound = bytes(x.max);
      lowerBoundStep(true);
      break;
    case 13: // @ > X
      c.returnLowerBound = bytes(plusOne);
      break;
    case 14: // @ >= X
      c.returnLowerBound = bytes(x.min);
      break;
    case 11:
      // A null test leaves the bounds alone, so in @p==0||@p>=1 the other side still sets them.
      if (isZero(x) && form != FormN)
        c.returnMayBeNull = true;
      else {
        c.returnLowerBound = bytes(x.min);
        c.returnUpperBound = bytes(x.max);
      }
      return;
    }
    // The bound just set has the width of x, while the other may still have its earlier one.
    matchWidths(c.returnLowerBound, c.returnUpperBound);
  }

  // The value is that of the single argument: malloc(1n) yields the interval of 1n and records
  // kind 2. The kind is stored after the argument is evaluated, so with nested calls the outer one
  // prevails.
  APSIntInterval call(const CallExpr &node) {
    const std::string &name = node.callee->name;
    int32_t kind = name == "malloc" ? 2 : name == "new" ? 0 : name == "new[]" ? 1 : -1;
    if (kind < 0 || node.arguments.size() != 1)
      return s64(0);
    APSIntInterval result = evaluate(*node.arguments.front());
    c.allocationKind = kind;
    c.allocationDescribed = true;
    return result;
  }

  SemEvaluationContext &c;
  const clang::FunctionDecl *callee;
  const std::vector<const Value *> &arguments;
};

/// b times e in the width of b; a product beyond the width saturates at its end.
llvm::APSInt saturatingProduct(const llvm::APSInt &b, uint64_t e) {
  llvm::APSInt factor(llvm::APInt(b.getBitWidth(), e), b.isUnsigned());
  bool overflow = false;
  llvm::APInt product = b.isUnsigned() ? b.umul_ov(factor, overflow) : b.smul_ov(factor, overflow);
  if (!overflow && (b.isUnsigned() || e <= uint64_t(llvm::APInt::getSignedMaxValue(b.getBitWidth()).getLimitedValue())))
    return llvm::APSInt(product, b.isUnsigned());
  if (b.isUnsigned())
    return llvm::APSInt(llvm::APInt::getMaxValue(b.getBitWidth()), true);
  // The factor e is unsigned, so the sign of b picks the end: in 8 signed bits, 100 times 2 gives
  // 127 and -100 times 2 gives -128.
  return llvm::APSInt(b.isNegative() ? llvm::APInt::getSignedMinValue(b.getBitWidth())
                                     : llvm::APInt::getSignedMaxValue(b.getBitWidth()),
                      false);
}

} // namespace

APSIntInterval evaluateSemanticExpression(SemEvaluationContext &context, const SemExpression &node,
                                          const clang::FunctionDecl *callee,
                                          const std::vector<const Value *> &arguments) {
  // The expansion budget is renewed only for an outermost evaluation; while macros are being
  // expanded in this context the count goes on.
  if (context.expandingMacros.empty())
    context.expansions = 0;
  return Evaluator(context, callee, arguments).evaluate(node);
}

// Scales only for @p, and only while the return value is unknown or uninitialized; otherwise the
// bound comes back unchanged. For a function returning int* with a 4-byte int, @p<4 passes the
// bound 3 and gets 12.
llvm::APSInt returnBoundInBytes(SemEvaluationContext &context, const SemExpression &reference,
                                const clang::FunctionDecl *callee, const llvm::APSInt &bound) {
  if (reference.getKind() != NodeKind::ReturnIdentifier ||
      static_cast<const ReturnSemanticIdentifier &>(reference).form != FormP)
    return bound;
  const Value *value = context.returnValue;
  if (!value || !(llvm::isa<UnknownValue>(value) || llvm::isa<UninitializedValue>(value)) ||
      !callee)
    return bound;
  clang::QualType type = callee->getReturnType();
  const auto *pointer = type->getAs<clang::PointerType>();
  if (!pointer)
    return bound;
  clang::QualType pointee = pointer->getPointeeType();
  // An incomplete pointee, such as that of void*, or a function type has no size to scale by, so
  // the bound stays as it is. The flag in the semantics record limits the report to one per
  // function; without a record it is issued each time.
  if (pointee->isIncompleteType() || pointee->isFunctionType()) {
    FunctionSemantics *semantics = context.calledSemantics;
    if (!semantics || !semantics->incompleteTypeSizeReported) {
      if (context.reportIncompleteType)
        context.reportIncompleteType(static_cast<const ReturnSemanticIdentifier &>(reference).text);
      if (semantics)
        semantics->incompleteTypeSizeReported = true;
    }
    return bound;
  }
  uint64_t size = callee->getASTContext().getTypeSizeInChars(pointee).getQuantity();
  return saturatingProduct(bound, size);
}

namespace {

std::string printNode(SemEvaluationContext &c, const SemExpression *node, int32_t depth,
                      bool &unexpanded) {
  if (!node)
    return {};
  // Children keep the same depth: only stepping into a macro lowers it, so depth counts macro
  // levels, not tree levels.
  auto sub = [&](const SemExpressionPtr &child) { return printNode(c, child.get(), depth, unexpanded); };
  switch (node->getKind()) {
  case NodeKind::ArgumentIdentifier:
    return static_cast<const ArgumentSemanticIdentifier *>(node)->text;
  case NodeKind::ReturnIdentifier:
    return static_cast<const ReturnSemanticIdentifier *>(node)->text;
  case NodeKind::IntegerLiteral:
    return static_cast<const IntegerLiteral *>(node)->text;
  case NodeKind::Paren:
    return "(" + sub(static_cast<const ParenExpression *>(node)->inner) + ")";
  case NodeKind::Unary: {
    const auto *unary = static_cast<const UnaryExpression *>(node);
    return "(" + unary->spelling + sub(unary->operand) + ")";
  }
  case NodeKind::Binary: {
    const auto *binary = static_cast<const BinaryExpression *>(node);
    return "(" + sub(binary->left) + binary->spelling + sub(binary->right) + ")";
  }
  case NodeKind::Conditional: {
    const auto *k = static_cast<const ConditionalExpression *>(node);
    return "(" + sub(k->condition) + "?" + sub(k->thenExpr) + ":" + sub(k->elseExpr) + ")";
  }
  case NodeKind::Call: {
    const auto *call = static_cast<const CallExpr *>(node);
    std::string text = printNode(c, call->callee.get(), depth, unexpanded) + "(";
    for (size_t i = 0; i < call->arguments.size(); ++i)
      text += (i ? ", " : "") + sub(call->arguments[i]);
    return text + ")";
  }
  case NodeKind::Error:
    return {};
  case NodeKind::Identifier: {
    const std::string &name = static_cast<const IdentifierExpression *>(node)->name;
    // Beyond the bounds the name stands for itself, so the callers' note loop ends.
    if (c.expandingMacros.size() >= kSemExpansionDepthLimit || c.expansions >= kSemExpansionLimit)
      return name;
    // Looked up even at depth 0, because only a macro whose text parses counts as unexpanded;
    // other names print as they stand without setting the flag.
    std::optional<Expansion> expansion = expandMacro(c, name);
    if (!expansion || expansion->parser->hadError)
      return name;
    if (depth == 0) {
      unexpanded = true;
      return name;
    }
    ++c.expansions;
    c.expandingMacros.insert(name);
    // With A defined as B+1 and B as 2, depth 0 prints A and depth 1 prints (B+1), both with
    // unexpanded set; depth 2 prints (2+1).
    std::string text = printNode(c, expansion->root.get(), depth - 1, unexpanded);
    c.eraseExpandingMacro(name);
    return text;
  }
  }
  TRVX_UNREACHABLE();
}

} // namespace

// The flag unexpanded is set but not cleared here, so the caller must start it at false.
std::string printSemanticExpression(SemEvaluationContext &context, const SemExpression *node,
                                    int32_t depth, bool &unexpanded) {
  if (context.expandingMacros.empty())
    context.expansions = 0;
  return printNode(context, node, depth, unexpanded);
}

} // namespace tarvex
