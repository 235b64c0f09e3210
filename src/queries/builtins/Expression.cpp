// Builtin query functions on expressions: constant evaluation, value category and object
// kind, dependence, the declaration a callee refers to, the bit-field read, and the
// expression left after stripping parentheses, casts and implicit nodes.
//
// The evaluator is never asked about a value-dependent expression. Its answers are kept
// per expression while a unit is walked: a query runs at every node, so without the cache
// each node of a deep operator chain would evaluate its whole subtree again.
#include "queries/builtins/BuiltinFrame.h"

#include "ast/ExpressionServices.h"
#include "ast/WalkExtensions.h"

#include "clang/AST/ASTContext.h"
#include "clang/AST/Expr.h"
#include "clang/AST/ExprCXX.h"
#include "llvm/ADT/DenseMap.h"
#include "llvm/ADT/SmallVector.h"
#include "llvm/ADT/bit.h"

namespace tarvex {

namespace {

using B = BuiltinId;

// --- the evaluation cache of the unit being walked --------------------------------------------

/// One kept answer in 16 bytes: the kind, whether there is a value, and its bits (a
/// floating value by its bit pattern).
struct CachedAnswer {
  int64_t bits = 0;
  QueryValueKind kind = QueryValueKind::Empty;
  bool hasValue = false;
};

struct EvaluationCache {
  const clang::ASTContext *context = nullptr;
  llvm::DenseMap<std::pair<const clang::Expr *, uint32_t>, CachedAnswer> answers;
};
thread_local EvaluationCache cache;

void releaseEvaluationCache() {
  cache.answers.clear();
  cache.answers.shrink_and_clear();
  cache.context = nullptr;
}

/// The cache when `context` is the unit being walked on this thread; none outside a walk,
/// since a later unit may reuse the addresses of this one's nodes.
EvaluationCache *cacheFor(const clang::ASTContext &context) {
  if (currentASTContextSlot() != &context)
    return nullptr;
  if (cache.context != &context) {
    releaseEvaluationCache();
    cache.context = &context;
    releaseAtUnitEnd(&releaseEvaluationCache);
  }
  return &cache;
}

CachedAnswer toCached(const QueryValue &v) {
  CachedAnswer a;
  a.kind = v.kind();
  a.hasValue = v.hasPayload;
  if (v.kind() == QueryValueKind::Boolean)
    a.bits = v.boolean;
  else if (v.kind() == QueryValueKind::Integral)
    a.bits = v.integral;
  else if (v.kind() == QueryValueKind::Floating)
    a.bits = llvm::bit_cast<int64_t>(v.floating);
  return a;
}
QueryValue fromCached(const CachedAnswer &a) {
  if (!a.hasValue)
    return emptyResult();
  switch (a.kind) {
  case QueryValueKind::Boolean:
    return QueryValue::ofBoolean(a.bits != 0);
  case QueryValueKind::Integral:
    return QueryValue::ofIntegral(a.bits);
  case QueryValueKind::Floating:
    return QueryValue::ofFloating(llvm::bit_cast<double>(a.bits));
  default:
    TRVX_UNREACHABLE();
  }
  return emptyResult();
}

/// The answer of `compute` for (e, id), kept for the unit.
template <class Compute>
QueryValue memoised(const clang::Expr *e, BuiltinId id, const clang::ASTContext &context, Compute compute) {
  EvaluationCache *c = cacheFor(context);
  if (!c)
    return compute();
  auto key = std::make_pair(e, uint32_t(id));
  if (auto found = c->answers.find(key); found != c->answers.end())
    return fromCached(found->second);
  QueryValue v = compute();
  c->answers[key] = toCached(v);
  return v;
}

// --- constant evaluation --------------------------------------------------------------------

/// Whether the evaluator may be asked about `e` at all: not value-dependent, and a value of
/// a real type (not a builtin function's name, an overload set or a bound member function,
/// whose placeholder types the evaluator does not take).
bool evaluable(const clang::Expr *e) {
  return !e->isValueDependent() && !e->containsErrors() && !e->getType().isNull() &&
         !e->getType()->isPlaceholderType();
}

/// The expression the evaluator is asked about for `e`: an initializer list as written (the
/// walk visits that form) has its values only in its semantic form, with the implicit
/// conversions and the fillers of omitted elements; the evaluator takes only that one.
const clang::Expr *evaluatedForm(const clang::Expr *e) {
  if (const auto *list = llvm::dyn_cast<clang::InitListExpr>(e); list && !list->isSemanticForm())
    if (const clang::InitListExpr *semantic = list->getSemanticForm())
      return semantic;
  return e;
}

double toDouble(llvm::APFloat value) {
  bool losesInfo = false;
  value.convert(llvm::APFloat::IEEEdouble(), llvm::APFloat::rmNearestTiesToEven, &losesInfo);
  return value.convertToDouble();
}

QueryValue evaluateIntWithClang(const clang::Expr *e, const clang::ASTContext &context) {
  clang::Expr::EvalResult result;
  if (!e->EvaluateAsInt(result, context, clang::Expr::SE_NoSideEffects) || !result.Val.isInt())
    return emptyResult();
  return integralResultFromBits(result.Val.getInt());
}

/// The operands of `e` whose failure to evaluate as an integer makes `e` fail too: those
/// of the integer operators that evaluate every operand (not &&, ||, ?:, comma or an
/// assignment), of parentheses and of integer conversions. False for other expressions.
bool collectStrictIntOperands(const clang::Expr *e, llvm::SmallVectorImpl<const clang::Expr *> &operands) {
  operands.clear();
  if (!e->getType()->isIntegralOrEnumerationType())
    return false;
  if (const auto *paren = llvm::dyn_cast<clang::ParenExpr>(e)) {
    operands.push_back(paren->getSubExpr());
  } else if (const auto *unary = llvm::dyn_cast<clang::UnaryOperator>(e)) {
    switch (unary->getOpcode()) {
    case clang::UO_Plus:
    case clang::UO_Minus:
    case clang::UO_Not:
    case clang::UO_LNot:
      operands.push_back(unary->getSubExpr());
      break;
    default:
      return false;
    }
  } else if (const auto *binary = llvm::dyn_cast<clang::BinaryOperator>(e)) {
    if (binary->isAssignmentOp() || binary->isLogicalOp() || binary->isCommaOp() || binary->isPtrMemOp())
      return false;
    operands.push_back(binary->getLHS());
    operands.push_back(binary->getRHS());
  } else if (const auto *cast = llvm::dyn_cast<clang::ImplicitCastExpr>(e)) {
    switch (cast->getCastKind()) {
    case clang::CK_IntegralCast:
    case clang::CK_NoOp:
    case clang::CK_LValueToRValue:
      operands.push_back(cast->getSubExpr());
      break;
    default:
      return false;
    }
  } else {
    return false;
  }
  for (const clang::Expr *operand : operands)
    if (!operand || !operand->getType()->isIntegralOrEnumerationType() || !evaluable(operand))
      return false;
  return true;
}

/// An integer of the width and signedness of `type` (at most 64 bits), or none.
std::optional<llvm::APSInt> integerOfType(int64_t bits, clang::QualType type, const clang::ASTContext &context) {
  if (!type->isIntegralOrEnumerationType() || type->isBooleanType())
    return std::nullopt;
  const uint64_t width = context.getIntWidth(type);
  if (width == 0 || width > 64)
    return std::nullopt;
  llvm::APInt value(64, uint64_t(bits));
  return llvm::APSInt(value.trunc(unsigned(width)), !type->isSignedIntegerOrEnumerationType());
}

bool sameType(clang::QualType a, clang::QualType b, const clang::ASTContext &context) {
  return context.hasSameUnqualifiedType(a, b);
}

/// The value of `e` computed from the known values of its operands, for the operators whose
/// result the evaluator computes the same way without a doubt (no overflow, no division by
/// zero, no shift); none where the evaluator must decide.
std::optional<llvm::APSInt> composeInt(const clang::Expr *e, llvm::ArrayRef<const clang::Expr *> operands,
                                       llvm::ArrayRef<int64_t> values, const clang::ASTContext &context) {
  const clang::QualType type = e->getType();
  std::optional<llvm::APSInt> result = integerOfType(0, type, context);
  if (!result)
    return std::nullopt;
  llvm::SmallVector<llvm::APSInt, 2> in;
  for (size_t i = 0; i < operands.size(); ++i) {
    std::optional<llvm::APSInt> v = integerOfType(values[i], operands[i]->getType(), context);
    if (!v)
      return std::nullopt;
    in.push_back(*v);
  }
  const bool isUnsigned = result->isUnsigned();
  auto asResult = [&](llvm::APInt v) { return llvm::APSInt(v, isUnsigned); };
  if (llvm::isa<clang::ParenExpr>(e))
    return in[0];
  if (const auto *cast = llvm::dyn_cast<clang::ImplicitCastExpr>(e)) {
    if (cast->getCastKind() == clang::CK_IntegralCast)
      return asResult(in[0].extOrTrunc(result->getBitWidth()));
    return sameType(type, operands[0]->getType(), context) ? std::optional<llvm::APSInt>(in[0]) : std::nullopt;
  }
  if (const auto *unary = llvm::dyn_cast<clang::UnaryOperator>(e)) {
    if (!sameType(type, operands[0]->getType(), context))
      return std::nullopt;
    switch (unary->getOpcode()) {
    case clang::UO_Plus:
      return in[0];
    case clang::UO_Not:
      return asResult(~in[0]);
    case clang::UO_Minus:
      if (!isUnsigned && in[0].isMinSignedValue())
        return std::nullopt;
      return asResult(-in[0]);
    default:
      return std::nullopt;
    }
  }
  const auto *binary = llvm::dyn_cast<clang::BinaryOperator>(e);
  if (!binary || !sameType(operands[0]->getType(), operands[1]->getType(), context))
    return std::nullopt;
  const llvm::APSInt &l = in[0], &r = in[1];
  if (binary->isComparisonOp() && binary->getOpcode() != clang::BO_Cmp) {
    bool truth = false;
    switch (binary->getOpcode()) {
    case clang::BO_LT: truth = l < r; break;
    case clang::BO_GT: truth = l > r; break;
    case clang::BO_LE: truth = l <= r; break;
    case clang::BO_GE: truth = l >= r; break;
    case clang::BO_EQ: truth = l == r; break;
    case clang::BO_NE: truth = l != r; break;
    default: return std::nullopt;
    }
    return asResult(llvm::APInt(result->getBitWidth(), truth ? 1 : 0));
  }
  if (!sameType(type, operands[0]->getType(), context))
    return std::nullopt;
  bool overflow = false;
  llvm::APInt v;
  switch (binary->getOpcode()) {
  case clang::BO_Add: v = isUnsigned ? l + r : l.sadd_ov(r, overflow); break;
  case clang::BO_Sub: v = isUnsigned ? l - r : l.ssub_ov(r, overflow); break;
  case clang::BO_Mul: v = isUnsigned ? l * r : l.smul_ov(r, overflow); break;
  case clang::BO_And: v = l & r; break;
  case clang::BO_Or: v = l | r; break;
  case clang::BO_Xor: v = l ^ r; break;
  default: return std::nullopt;
  }
  if (overflow)
    return std::nullopt;
  return asResult(v);
}

/// evaluateAsInt of `e` with the unit's cache. Before the evaluator sees `e`, the operator
/// tree below it is settled bottom-up and every node kept: its leaves are evaluated once
/// each, an operator with an operand known not to evaluate is known not to evaluate itself,
/// and one whose operands are known and whose arithmetic is plain (no overflow, division or
/// shift) is computed from them; only what remains open goes to the evaluator. So a chain
/// costs one pass, however many of its nodes a query asks about.
QueryValue evaluateIntCached(const clang::Expr *root, const clang::ASTContext &context) {
  EvaluationCache *c = cacheFor(context);
  if (!c)
    return evaluateIntWithClang(root, context);
  const uint32_t key = uint32_t(B::Expr_evaluateAsInt);
  auto known = [&](const clang::Expr *e) -> const CachedAnswer * {
    auto found = c->answers.find({e, key});
    return found == c->answers.end() ? nullptr : &found->second;
  };
  if (const CachedAnswer *hit = known(root))
    return fromCached(*hit);

  struct Frame {
    const clang::Expr *e;
    llvm::SmallVector<const clang::Expr *, 2> operands;
    bool strict;
    size_t next = 0;
  };
  llvm::SmallVector<Frame, 16> stack;
  auto push = [&](const clang::Expr *e) {
    Frame f{e, {}, false};
    f.strict = collectStrictIntOperands(e, f.operands);
    stack.push_back(std::move(f));
  };
  push(root);
  while (!stack.empty()) {
    Frame &top = stack.back();
    if (top.strict && top.next < top.operands.size()) {
      const clang::Expr *operand = top.operands[top.next++];
      if (!known(operand))
        push(operand);
      continue;
    }
    const clang::Expr *e = top.e;
    bool operandFails = false, operandsKnown = top.strict;
    llvm::SmallVector<int64_t, 2> values;
    if (top.strict)
      for (const clang::Expr *operand : top.operands) {
        const CachedAnswer *a = known(operand);
        if (a && !a->hasValue)
          operandFails = true;
        if (a && a->hasValue)
          values.push_back(a->bits);
        else
          operandsKnown = false;
      }
    std::optional<llvm::APSInt> composed;
    if (!operandFails && operandsKnown)
      composed = composeInt(e, top.operands, values, context);
    const bool strict = top.strict;
    stack.pop_back();
    if (operandFails) {
      c->answers[{e, key}] = toCached(QueryValue::none(QueryType::of(QueryValueKind::Integral)));
    } else if (composed) {
      c->answers[{e, key}] = toCached(integralResultFromBits(*composed));
    } else if (e != root && !strict) {
      // A leaf of the operator tree: its own evaluation is needed to decide above it.
      c->answers[{e, key}] = toCached(evaluateIntWithClang(e, context));
    }
  }
  if (const CachedAnswer *settled = known(root))
    return fromCached(*settled);
  QueryValue v = evaluateIntWithClang(root, context);
  c->answers[{root, key}] = toCached(v);
  return v;
}

/// Whether clang can tell if `e` is known to have a Boolean value: it follows the same
/// operands clang follows and finds every one present (the opaque values of a coroutine's
/// suspensions may have no source expression, which clang would follow into null).
bool booleanValueAnswerable(const clang::Expr *e) {
  llvm::SmallVector<const clang::Expr *, 8> work{e};
  while (!work.empty()) {
    const clang::Expr *x = work.pop_back_val();
    if (!x)
      return false;
    x = x->IgnoreParens();
    if (x->getType().isNull())
      return false;
    if (x->getType()->isBooleanType() || !x->getType()->isIntegralOrEnumerationType())
      continue;
    if (const auto *unary = llvm::dyn_cast<clang::UnaryOperator>(x)) {
      if (unary->getOpcode() == clang::UO_Plus)
        work.push_back(unary->getSubExpr());
    } else if (const auto *cast = llvm::dyn_cast<clang::ImplicitCastExpr>(x)) {
      work.push_back(cast->getSubExpr());
    } else if (const auto *binary = llvm::dyn_cast<clang::BinaryOperator>(x)) {
      switch (binary->getOpcode()) {
      case clang::BO_And:
      case clang::BO_Xor:
      case clang::BO_Or:
        work.push_back(binary->getLHS());
        work.push_back(binary->getRHS());
        break;
      case clang::BO_Comma:
      case clang::BO_Assign:
        work.push_back(binary->getRHS());
        break;
      default:
        break;
      }
    } else if (const auto *conditional = llvm::dyn_cast<clang::ConditionalOperator>(x)) {
      work.push_back(conditional->getTrueExpr());
      work.push_back(conditional->getFalseExpr());
    } else if (const auto *opaque = llvm::dyn_cast<clang::OpaqueValueExpr>(x)) {
      work.push_back(opaque->getSourceExpr());
    }
  }
  return true;
}

QueryValue evaluateExpression(BuiltinId id, const clang::Expr *e, clang::ASTContext &context) {
  switch (id) {
  case B::Expr_evaluateAsBooleanCondition: {
    bool value = false;
    if (!e->EvaluateAsBooleanCondition(value, context))
      return emptyResult();
    return QueryValue::ofBoolean(value);
  }
  case B::Expr_evaluateAsFloat: {
    llvm::APFloat value(0.0);
    if (!e->EvaluateAsFloat(value, context, clang::Expr::SE_NoSideEffects))
      return emptyResult();
    return QueryValue::ofFloating(toDouble(value));
  }
  case B::Expr_getIntegerConstantExpr: {
    std::optional<llvm::APSInt> value = e->getIntegerConstantExpr(context);
    return value ? integralResultFromBits(*value) : emptyResult();
  }
  case B::Expr_isIntegerConstantExpr:
    return QueryValue::ofBoolean(e->isIntegerConstantExpr(context));
  case B::Expr_isCXX98IntegralConstantExpr:
    return QueryValue::ofBoolean(e->isCXX98IntegralConstantExpr(context));
  case B::Expr_isCXX11ConstantExpr:
    return QueryValue::ofBoolean(context.getLangOpts().CPlusPlus && e->isCXX11ConstantExpr(context));
  case B::Expr_isConstantExpr:
    return QueryValue::ofBoolean(e->isEvaluatable(context, clang::Expr::SE_NoSideEffects));
  default:
    TRVX_UNREACHABLE();
  }
  return emptyResult();
}

/// The evaluation builtins: Empty (or false for the questions) without an ASTContext and
/// for a value-dependent expression.
QueryValue evaluation(BuiltinId id, const clang::Expr *e, QueryEvalContext &context) {
  const bool question = id != B::Expr_evaluateAsBooleanCondition && id != B::Expr_evaluateAsFloat &&
                        id != B::Expr_evaluateAsInt && id != B::Expr_getIntegerConstantExpr;
  if (!context.astContext || !evaluable(e))
    return question ? QueryValue::ofBoolean(false) : emptyResult();
  clang::ASTContext &ast = *context.astContext;
  e = evaluatedForm(e);
  if (id == B::Expr_evaluateAsInt)
    return evaluateIntCached(e, ast);
  return memoised(e, id, ast, [&] { return evaluateExpression(id, e, ast); });
}

} // namespace

QueryValue evaluateExpressionBuiltin(BuiltinId id, QueryEvalContext &context, const BuiltinArguments &arguments) {
  const clang::Expr *e = nodeArgument<clang::Expr>(arguments);
  clang::ASTContext *ast = context.astContext;
  // Some expressions of templates carry no type; the questions that read it answer false.
  const bool typed = !e->getType().isNull();
  switch (id) {
  case B::Expr_evaluateAsBooleanCondition:
  case B::Expr_evaluateAsInt:
  case B::Expr_evaluateAsFloat:
  case B::Expr_getIntegerConstantExpr:
  case B::Expr_isIntegerConstantExpr:
  case B::Expr_isCXX98IntegralConstantExpr:
  case B::Expr_isCXX11ConstantExpr:
  case B::Expr_isConstantExpr:
    return evaluation(id, e, context);
  case B::Expr_isNullPointerConstant:
    // A value-dependent expression counts as not null; the front end is not asked.
    if (!ast || !typed || e->isValueDependent())
      return QueryValue::ofBoolean(false);
    return memoised(e, id, *ast, [&] {
      return QueryValue::ofBoolean(e->isNullPointerConstant(*ast, clang::Expr::NPC_ValueDependentIsNotNull) !=
                                   clang::Expr::NPCK_NotNull);
    });
  case B::Expr_isKnownToHaveBooleanValue:
    return QueryValue::ofBoolean(typed && booleanValueAnswerable(e) && e->isKnownToHaveBooleanValue(true));

  case B::Expr_isGLValue:
    return QueryValue::ofBoolean(e->isGLValue());
  case B::Expr_isLValue:
    return QueryValue::ofBoolean(e->isLValue());
  case B::Expr_isRValue:
    return QueryValue::ofBoolean(e->isPRValue());
  case B::Expr_isXValue:
    return QueryValue::ofBoolean(e->isXValue());
  case B::Expr_isOrdinaryOrBitFieldObject:
    return QueryValue::ofBoolean(e->isOrdinaryOrBitFieldObject());
  case B::Expr_refersToBitField:
    return QueryValue::ofBoolean(e->refersToBitField());

  case B::Expr_containsUnexpandedParameterPack:
    return QueryValue::ofBoolean(e->containsUnexpandedParameterPack());
  case B::Expr_isInstantiationDependent:
    return QueryValue::ofBoolean(e->isInstantiationDependent());
  case B::Expr_isTypeDependent:
    return QueryValue::ofBoolean(e->isTypeDependent());
  case B::Expr_isValueDependent:
    return QueryValue::ofBoolean(e->isValueDependent());

  case B::Expr_hasNonTrivialCall:
    if (!ast)
      return QueryValue::ofBoolean(false);
    return memoised(e, id, *ast, [&] { return QueryValue::ofBoolean(e->hasNonTrivialCall(*ast)); });
  case B::Expr_isBoundMemberFunction:
    return QueryValue::ofBoolean(ast && typed && e->isBoundMemberFunction(*ast));
  case B::Expr_isDefaultArgument:
    return QueryValue::ofBoolean(e->isDefaultArgument());
  case B::Expr_isImplicitCXXThis:
    return QueryValue::ofBoolean(e->isImplicitCXXThis());
  case B::Expr_isReadIfDiscardedInCPlusPlus11:
    return QueryValue::ofBoolean(typed && e->isReadIfDiscardedInCPlusPlus11());

  case B::Expr_getType:
    return typeResult(e->getType());
  case B::Expr_getExprLoc:
    return QueryValue::ofLocation(e->getExprLoc());
  case B::Expr_getReferencedDeclOfCallee:
    return declResult(e->getReferencedDeclOfCallee());
  case B::Expr_getSourceBitField:
    return declResult(e->getSourceBitField());

  case B::Expr_ignoreCasts:
    return stmtResult(e->IgnoreCasts());
  case B::Expr_ignoreConversionOperatorSingleStep:
    return stmtResult(e->IgnoreConversionOperatorSingleStep());
  case B::Expr_ignoreImpCasts:
    return stmtResult(e->IgnoreImpCasts());
  case B::Expr_ignoreImplicit:
    return stmtResult(e->IgnoreImplicit());
  case B::Expr_ignoreImplicitAsWritten:
    return stmtResult(e->IgnoreImplicitAsWritten());
  case B::Expr_ignoreParenBaseCasts:
    return stmtResult(e->IgnoreParenBaseCasts());
  case B::Expr_ignoreParenCasts:
    return stmtResult(e->IgnoreParenCasts());
  case B::Expr_ignoreParenImpCasts:
    return stmtResult(ignoreParenImpCasts(e));
  case B::Expr_ignoreParenLValueCasts:
    return stmtResult(e->IgnoreParenLValueCasts());
  case B::Expr_ignoreParenNoopCasts:
    return ast ? stmtResult(e->IgnoreParenNoopCasts(*ast)) : emptyResult();
  case B::Expr_ignoreParens:
    return stmtResult(e->IgnoreParens());
  case B::Expr_ignoreUnlessSpelledInSource:
    return stmtResult(e->IgnoreUnlessSpelledInSource());
  default:
    break;
  }
  TRVX_UNREACHABLE();
  return emptyResult();
}

} // namespace tarvex
