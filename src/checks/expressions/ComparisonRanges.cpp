// Comparisons whose outcome the range of an operand decides: a constant outside the values
// the other operand can take (650, and 2650 for the strict part of <= or >=), a quantity
// that cannot be negative compared with zero (568, 775), and a predicate that always has
// the same value (587, with 685 for relational operators).
#include "ast/ExpressionServices.h"
#include "ast/LintASTAnalyzer.h"
#include "contexts/LintContextManager.h"
#include "core/RecentAnswers.h"
#include "diag/catalogue/Catalogue.h"
#include "exprs/PrecisionEvaluation.h"
#include "options/LintContext.h"

#include "clang/AST/ASTContext.h"
#include "clang/AST/Expr.h"

#include <optional>

namespace tarvex {

namespace {

bool isRelationalOrEquality(clang::BinaryOperatorKind op) {
  return op == clang::BO_LT || op == clang::BO_GT || op == clang::BO_LE || op == clang::BO_GE ||
         op == clang::BO_EQ || op == clang::BO_NE;
}

bool isRelational(clang::BinaryOperatorKind op) {
  return op == clang::BO_LT || op == clang::BO_GT || op == clang::BO_LE || op == clang::BO_GE;
}

bool showPatterns(const PrecisionValue &value) {
  return shouldShowBitPatterns(value, currentContext().flag(Flag::dbg_p) != 0);
}

/// Whether the conversions that `written` loses on the way to `stripped` hold a read of a
/// variable the evaluator cannot read: the read itself is stripped with them, and
/// `stripped` is then that variable, named.
bool readBelowIsNoConstant(LintASTAnalyzer &analyzer, const clang::Expr *written, const clang::Expr *stripped) {
  for (const clang::Expr *e = written; e != stripped;) {
    const auto *cast = llvm::dyn_cast<clang::ImplicitCastExpr>(e);
    if (!cast)
      return false;
    if (cast->getCastKind() == clang::CK_LValueToRValue)
      return analyzer.foldsToNoValue(cast);
    e = cast->getSubExpr();
  }
  return false;
}

// The evaluator is asked only when the operand's first read leaves it a chance: the left
// operand of an operator in a chain holds the rest of the chain.
bool evaluatesToConstant(LintASTAnalyzer &analyzer, const clang::Expr *written, const clang::Expr *e) {
  clang::Expr::EvalResult result;
  return !isDependent(e) && !readBelowIsNoConstant(analyzer, written, e) && !analyzer.foldsToNoValue(e) &&
         !isUnfoldableCallOperand(e, *analyzer.astContext) && e->EvaluateAsRValue(result, *analyzer.astContext);
}

/// The latest literals' precision values: the out-of-range check and the predicate check of
/// a comparison each ask for the value of the same literal, one after the other.
thread_local RecentAnswers<std::optional<PrecisionValue>, PrecisionFlags, 4> recentLiteralValues;

/// The precision value of the integer constant `e` of value `value`: a literal's, and that of
/// an implicit conversion of a literal to another integer type, is that of its value in its
/// type, as the evaluator would find it, without asking it.
std::optional<PrecisionValue> constantOperandValue(const clang::Expr *e, const llvm::APSInt &value,
                                                   clang::ASTContext &context) {
  const clang::Expr *spelled = e->IgnoreParens();
  const bool literal = llvm::isa<clang::IntegerLiteral>(spelled);
  if (!literal && !convertedIntegerLiteral(spelled))
    return evaluatePrecisionValue(e, context);
  const PrecisionFlags flags = PrecisionFlags::current();
  const unsigned generation = unitGeneration(context);
  if (const std::optional<PrecisionValue> *known = recentLiteralValues.find(spelled, generation, flags))
    return *known;
  std::optional<PrecisionValue> result = constantPrecisionValue(value, spelled->getType(), context, flags);
  // Where the type has no precision value the evaluator goes on to the conversion's operand.
  if (!result && !literal)
    result = evaluatePrecisionValue(e, context, flags);
  recentLiteralValues.keep(spelled, generation, result, flags);
  return result;
}

/// 650 or 2650 when the constant `k` lies outside what `x` can take, `op` read with the
/// constant on the right.
void checkComparisonAgainstRange(LintASTAnalyzer &analyzer, const clang::Expr *k, const clang::Expr *x,
                                 clang::BinaryOperatorKind op, clang::SourceLocation loc) {
  if (isDependent(k) || isDependent(x))
    return;
  const clang::Expr *constant = k->IgnoreImplicit(), *other = x->IgnoreImplicit();
  if (!constant->getType()->isIntegerType() || !other->getType()->isIntegerType())
    return;
  clang::ASTContext &context = *analyzer.astContext;
  // The cheap tests first: most operands are not constants, and a variable the evaluator
  // cannot read makes no integer constant either.
  if (readBelowIsNoConstant(analyzer, k, constant))
    return;
  std::optional<llvm::APSInt> value = integerConstant(constant, context);
  if (!value || evaluatesToConstant(analyzer, x, other))
    return;
  std::optional<PrecisionValue> pk = constantOperandValue(constant, *value, context);
  if (!pk)
    return;
  std::optional<PrecisionValue> px = evaluatePrecisionValue(other, context, storedValueFlags(context));
  if (!px)
    return;
  bool representable = canRepresentPrecisionValue(*px, *pk);
  bool outOfRange = false, partly = false;
  switch (op) {
  case clang::BO_LT:
    outOfRange = !isPrecisionValueWithin(*px, *pk) || !representable;
    break;
  case clang::BO_GT:
    outOfRange = !isPrecisionValueWithin(*pk, *px) || !representable;
    break;
  case clang::BO_EQ:
  case clang::BO_NE:
    outOfRange = !representable;
    break;
  default:
    outOfRange = !representable;
    partly = !outOfRange && !(isPrecisionValueWithin(*pk, *px) && isPrecisionValueWithin(*px, *pk));
    break;
  }
  if (outOfRange)
    analyzer.diagAtLocation(loc, diag::constant_out_of_range)
        << decimalText(*value) << clang::BinaryOperator::getOpcodeStr(op);
  else if (partly)
    analyzer.diagAtLocation(loc, diag::compound_comparison_partially_out_of_range)
        << decimalText(*value) << (op == clang::BO_LE ? "<" : ">")
        << clang::BinaryOperator::getOpcodeStr(op);
  else
    return;
  if (showPatterns(*px))
    analyzer.diagAtLocation(loc, diag::note_precision_bit_patterns)
        << precisionValueToString(*pk) << precisionValueToString(*px);
}

/// The outcome of `x op c`, `c` the constant `constant`, when the ranges decide it: "true",
/// "false" or none.
const char *predeterminedOutcome(LintASTAnalyzer &analyzer, const clang::Expr *x, const clang::Expr *c,
                                 const llvm::APSInt &constant, clang::BinaryOperatorKind op,
                                 PrecisionValue &xv, PrecisionValue &cv) {
  clang::ASTContext &context = *analyzer.astContext;
  if (!x->getType()->getCanonicalTypeInternal()->isBuiltinType())
    return nullptr;
  if (isRelational(op)) {
    bool xSigned = x->getType()->isSignedIntegerType(), cSigned = c->getType()->isSignedIntegerType();
    if (xSigned != cSigned && !x->getType()->isUnsignedIntegerType() && mayBeNegative(c, context))
      return nullptr;
  }
  std::optional<PrecisionValue> xp = evaluatePrecisionValue(x, context, storedValueFlags(context));
  if (!xp)
    return nullptr;
  std::optional<PrecisionValue> cp = constantOperandValue(c, constant, context);
  if (!cp)
    return nullptr;
  xv = *xp;
  cv = *cp;
  bool below = isPrecisionValueWithin(xv, cv), above = isPrecisionValueWithin(cv, xv);
  bool equal = canRepresentPrecisionValue(xv, cv), known = isFullyKnown(xv);
  switch (op) {
  case clang::BO_LT:
    return !below ? "false" : (equal || above) ? nullptr : "true";
  case clang::BO_GT:
    return !above ? "false" : (equal || below) ? nullptr : "true";
  case clang::BO_LE:
    return (!equal && !below) ? "false" : known ? "true" : above ? nullptr : "true";
  case clang::BO_GE:
    return (!equal && !above) ? "false" : known ? "true" : below ? nullptr : "true";
  case clang::BO_EQ:
    return !equal ? "false" : known ? "true" : nullptr;
  case clang::BO_NE:
    return !equal ? "true" : known ? "false" : nullptr;
  default:
    return nullptr;
  }
}

void checkPredicateAgainstRange(LintASTAnalyzer &analyzer, const clang::Expr *x, const clang::Expr *c,
                                const std::optional<llvm::APSInt> &constant, clang::BinaryOperatorKind op,
                                clang::SourceLocation loc) {
  if (!constant)
    return;
  PrecisionValue xv, cv;
  const char *outcome = predeterminedOutcome(analyzer, x, c, *constant, op, xv, cv);
  if (!outcome)
    return;
  llvm::StringRef spelling = clang::BinaryOperator::getOpcodeStr(op);
  analyzer.diagAtLocation(loc, diag::predicate_is_always)
      << spelling << outcome << x->getSourceRange() << c->getSourceRange();
  if (showPatterns(xv))
    analyzer.diagAtLocation(loc, diag::note_precision_bit_patterns)
        << precisionValueToString(cv) << precisionValueToString(xv);
  if (isRelational(op))
    analyzer.diagAtLocation(loc, diag::relational_always_evaluates)
        << spelling << outcome << x->getSourceRange() << c->getSourceRange();
}

bool isZeroConstant(LintASTAnalyzer &analyzer, const clang::Expr *e, bool &constant) {
  // A literal is the value it spells, as the evaluator would find it.
  if (const auto *literal = llvm::dyn_cast<clang::IntegerLiteral>(e->IgnoreParens())) {
    constant = true;
    return literal->getValue().isZero();
  }
  clang::Expr::EvalResult result;
  constant = !isDependent(e) && !analyzer.foldsToNoValue(e) && !isUnfoldableCallOperand(e, *analyzer.astContext) &&
             e->EvaluateAsRValue(result, *analyzer.astContext);
  return constant && result.Val.isInt() &&
         llvm::APSInt::compareValues(result.Val.getInt(), llvm::APSInt::get(0)) == 0;
}

} // namespace

void CheckConstantOutOfRange(LintASTAnalyzer &analyzer, const clang::BinaryOperator *op) {
  if (!isRelationalOrEquality(op->getOpcode()))
    return;
  checkComparisonAgainstRange(analyzer, op->getRHS(), op->getLHS(), op->getOpcode(), op->getOperatorLoc());
  checkComparisonAgainstRange(analyzer, op->getLHS(), op->getRHS(),
                              clang::BinaryOperator::reverseComparisonOp(op->getOpcode()),
                              op->getOperatorLoc());
}

void CheckCannotBeNegative(LintASTAnalyzer &analyzer, const clang::BinaryOperator *op) {
  clang::BinaryOperatorKind code = op->getOpcode();
  if (isDependent(op) || !isRelational(code))
    return;
  clang::ASTContext &context = *analyzer.astContext;
  const clang::Expr *left = op->getLHS(), *right = op->getRHS();
  bool constantLeft = false, constantRight = false;
  bool zeroLeft = isZeroConstant(analyzer, left, constantLeft);
  bool zeroRight = isZeroConstant(analyzer, right, constantRight);
  if (constantLeft == constantRight || zeroLeft == zeroRight)
    return;
  auto negative = [&](const clang::Expr *e) {
    return !e->getType()->isUnsignedIntegerOrEnumerationType() && mayBeNegative(e, context);
  };
  unsigned id = 0;
  switch (code) {
  case clang::BO_LT:
    id = zeroRight && !negative(left) ? unsigned(diag::can_never_be_negative) : 0u;
    break;
  case clang::BO_GT:
    id = zeroLeft && !negative(right) ? unsigned(diag::can_never_be_negative) : 0u;
    break;
  case clang::BO_LE:
    id = zeroRight && !negative(left) ? unsigned(diag::cannot_be_negative)
         : zeroLeft && !negative(right) ? unsigned(diag::can_never_be_negative) : 0u;
    break;
  default:
    id = zeroLeft && !negative(right) ? unsigned(diag::cannot_be_negative)
         : zeroRight && !negative(left) ? unsigned(diag::can_never_be_negative) : 0u;
    break;
  }
  if (id)
    analyzer.diag(op->getOperatorLoc(), op, id) << left->getSourceRange() << right->getSourceRange();
}

void CheckPredicateIsAlways(LintASTAnalyzer &analyzer, const clang::BinaryOperator *op) {
  if (!analyzer.instantiationStack.empty() || isDependent(op) || !isRelationalOrEquality(op->getOpcode()))
    return;
  const clang::Expr *left = op->getLHS(), *right = op->getRHS();
  if (!left->getType()->isIntegerType() || !right->getType()->isIntegerType())
    return;
  // Only an operand that is a constant the evaluator can read decides the outcome, and two
  // that both fold are left alone: the evaluator is asked whether they fold only when one
  // is such a constant.
  clang::ASTContext &context = *analyzer.astContext;
  const bool leftReadable = !analyzer.foldsToNoValue(left), rightReadable = !analyzer.foldsToNoValue(right);
  const std::optional<llvm::APSInt> rightValue =
      rightReadable ? integerConstant(right, context) : std::optional<llvm::APSInt>();
  const std::optional<llvm::APSInt> leftValue =
      leftReadable ? integerConstant(left, context) : std::optional<llvm::APSInt>();
  if (!leftValue && !rightValue)
    return;
  auto evaluatable = [&](const clang::Expr *e, bool readable) {
    return readable && !isUnfoldableCallOperand(e, context) && e->isEvaluatable(context);
  };
  if (evaluatable(left, leftReadable) && evaluatable(right, rightReadable))
    return;
  checkPredicateAgainstRange(analyzer, left, right, rightValue, op->getOpcode(), op->getOperatorLoc());
  checkPredicateAgainstRange(analyzer, right, left, leftValue,
                             clang::BinaryOperator::reverseComparisonOp(op->getOpcode()),
                             op->getOperatorLoc());
}

} // namespace tarvex
