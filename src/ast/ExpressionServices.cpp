#include "ast/ExpressionServices.h"
#include "core/RecentAnswers.h"

#include "contexts/LintContextManager.h"
#include "options/LintContext.h"

#include "clang/AST/ExprCXX.h"
#include "clang/Basic/Builtins.h"
#include "clang/Lex/Lexer.h"
#include "llvm/ADT/DenseMap.h"
#include "llvm/ADT/DenseSet.h"
#include "llvm/ADT/SmallString.h"
#include "clang/Basic/SourceManager.h"
#include "llvm/ADT/SmallVector.h"

#include <atomic>
#include <memory>

namespace tarvex {

namespace {

bool isIntegerLike(clang::QualType type) {
  return !type.isNull() && type->isIntegralOrEnumerationType();
}

bool isSizedInteger(clang::QualType type) {
  return isIntegerLike(type) && !type->isDependentType() && !type->isIncompleteType();
}

bool isUnsignedLike(clang::QualType type) { return type->isUnsignedIntegerOrEnumerationType(); }

/// Of two operand types, the one that holds the values of both: the wider when both have
/// one signedness or the signed one is wider; none otherwise.
clang::QualType widerOfBoth(clang::QualType a, clang::QualType b, clang::ASTContext &context) {
  uint64_t sa = context.getTypeSize(a), sb = context.getTypeSize(b);
  if (isUnsignedLike(a) == isUnsignedLike(b))
    return sa >= sb ? a : b;
  clang::QualType signedType = isUnsignedLike(a) ? b : a;
  clang::QualType unsignedType = isUnsignedLike(a) ? a : b;
  return context.getTypeSize(signedType) > context.getTypeSize(unsignedType) ? signedType
                                                                             : clang::QualType();
}

clang::QualType narrowerOf(clang::QualType a, clang::QualType b, clang::ASTContext &context) {
  return context.getTypeSize(a) <= context.getTypeSize(b) ? a : b;
}

/// The type that holds every result of an integer operator, from its operands' effective
/// types; null when none is narrower than the operator's own type.
clang::QualType combinedOperandType(const clang::BinaryOperator *op, clang::ASTContext &context,
                                    bool limitToMaximum, bool limitToOperationType) {
  clang::QualType own = op->getType();
  if (op->isAssignmentOp() || !isSizedInteger(own))
    return {};
  clang::QualType l = effectiveExpressionType(op->getLHS(), context, limitToMaximum,
                                              limitToOperationType);
  clang::QualType r = effectiveExpressionType(op->getRHS(), context, limitToMaximum,
                                              limitToOperationType);
  if (!isSizedInteger(l) || !isSizedInteger(r))
    return {};
  clang::QualType result;
  switch (op->getOpcode()) {
  case clang::BO_And:
    if (isUnsignedLike(l) && isUnsignedLike(r))
      result = narrowerOf(l, r, context);
    else if (isUnsignedLike(l) || isUnsignedLike(r))
      result = isUnsignedLike(l) ? l : r;
    else
      result = widerOfBoth(l, r, context);
    break;
  case clang::BO_Or:
  case clang::BO_Xor:
    result = widerOfBoth(l, r, context);
    break;
  case clang::BO_Mul:
    if (limitToMaximum && !limitToOperationType)
      result = widerOfBoth(l, r, context);
    break;
  case clang::BO_Shr:
    result = l;
    break;
  case clang::BO_Div:
    if (isUnsignedLike(l) && isUnsignedLike(r))
      result = l;
    break;
  case clang::BO_Rem:
    if (isUnsignedLike(l) && isUnsignedLike(r))
      result = narrowerOf(l, r, context);
    break;
  default:
    break;
  }
  if (result.isNull() || context.getTypeSize(result) >= context.getTypeSize(own))
    return {};
  return result;
}

} // namespace

clang::QualType effectiveExpressionType(const clang::Expr *expr, clang::ASTContext &context) {
  const LintContext &options = currentContext();
  return effectiveExpressionType(expr, context, options.isOn(Flag::pm), options.isOn(Flag::po));
}

clang::QualType effectiveExpressionType(const clang::Expr *expr, clang::ASTContext &context,
                                        bool limitToMaximum, bool limitToOperationType) {
  if (!expr)
    return {};
  const clang::Expr *inner = expr->IgnoreParens();
  if (const auto *cast = llvm::dyn_cast<clang::CastExpr>(inner)) {
    clang::QualType target = cast->getType();
    clang::QualType source = effectiveExpressionType(cast->getSubExpr(), context, limitToMaximum,
                                                     limitToOperationType);
    if (!isIntegerLike(target) || !isIntegerLike(source) || target->isDependentType() ||
        source->isDependentType() || target->isIncompleteType() || source->isIncompleteType())
      return target;
    uint64_t targetSize = context.getTypeSize(target), sourceSize = context.getTypeSize(source);
    if (sourceSize < targetSize)
      return source;
    if (sourceSize == targetSize && source->isUnsignedIntegerOrEnumerationType() &&
        !target->isUnsignedIntegerOrEnumerationType())
      return source;
    return target;
  }
  if (const auto *member = llvm::dyn_cast<clang::MemberExpr>(inner)) {
    if (const auto *field = llvm::dyn_cast<clang::FieldDecl>(member->getMemberDecl());
        field && field->isBitField() && !field->getBitWidth()->isValueDependent() &&
        isIntegerLike(field->getType()) && !field->getType()->isDependentType()) {
      unsigned width = field->getBitWidthValue(context);
      if (width > 0) {
        clang::QualType narrow = context.getIntTypeForBitwidth(
            width, field->getType()->isSignedIntegerOrEnumerationType());
        if (!narrow.isNull())
          return narrow;
      }
    }
  }
  if (const auto *binary = llvm::dyn_cast<clang::BinaryOperator>(inner))
    if (clang::QualType combined =
            combinedOperandType(binary, context, limitToMaximum, limitToOperationType);
        !combined.isNull())
      return combined;
  return expr->getType();
}

namespace {

/// A value of a signed integer, enumeration or floating type may be negative.
bool hasSignedType(const clang::Expr *e) {
  clang::QualType type = e->getType();
  return !type.isNull() && (type->isSignedIntegerOrEnumerationType() || type->isFloatingType());
}

/// Beyond this depth of nested operands the answer is taken from the type alone, so that
/// one question costs at most a bounded number of walks over the expression.
constexpr unsigned kSignDepthLimit = 24;

/// The longest string literal whose characters are read for the sign of an element.
constexpr unsigned kLiteralCharactersRead = 1024;

bool mayBeNegativeAt(const clang::Expr *expr, clang::ASTContext &context, unsigned depth) {
  if (!expr || expr->isTypeDependent() || expr->isValueDependent())
    return false;
  const clang::Expr *x = expr->IgnoreParens();
  clang::QualType type = x->getType();
  if (type.isNull() || type->isDependentType())
    return false;
  // An expression of an unsigned type, bool or a pointer never holds a negative value.
  bool signedOrFloating = type->isSignedIntegerOrEnumerationType() || type->isFloatingType();
  if (!signedOrFloating && (type->isUnsignedIntegerOrEnumerationType() ||
                            type->isBooleanType() || type->isPointerType()))
    return false;
  // A literal is read as the evaluator would fold it.
  if (std::optional<llvm::APSInt> literal = integerLiteralValue(x))
    return !literal->isUnsigned() && literal->isNegative();
  if (!x->containsErrors()) {
    clang::Expr::EvalResult result;
    if (x->EvaluateAsRValue(result, context)) {
      if (result.Val.isInt())
        return !result.Val.getInt().isUnsigned() && result.Val.getInt().isNegative();
      if (result.Val.isFloat())
        return result.Val.getFloat().isNegative();
      return true;
    }
  }
  if (depth >= kSignDepthLimit)
    return signedOrFloating;
  auto operand = [&](const clang::Expr *e) { return mayBeNegativeAt(e, context, depth + 1); };
  if (const auto *op = llvm::dyn_cast<clang::BinaryOperator>(x)) {
    if (op->isComparisonOp() || op->isLogicalOp())
      return false;
    switch (op->getOpcode()) {
    case clang::BO_Sub:
    case clang::BO_SubAssign:
      return hasSignedType(x);
    case clang::BO_Shl:
    case clang::BO_ShlAssign:
      return operand(op->getLHS());
    case clang::BO_Shr:
    case clang::BO_ShrAssign:
      return false;
    case clang::BO_And:
    case clang::BO_AndAssign:
      return operand(op->getLHS()) && operand(op->getRHS());
    case clang::BO_PtrMemD:
    case clang::BO_PtrMemI:
    case clang::BO_Assign:
    case clang::BO_Comma:
      return operand(op->getRHS());
    default:
      return operand(op->getLHS()) || operand(op->getRHS());
    }
  }
  if (const auto *conditional = llvm::dyn_cast<clang::AbstractConditionalOperator>(x)) {
    const clang::Expr *condition = conditional->getCond();
    clang::Expr::EvalResult result;
    if (condition->containsErrors() || condition->isValueDependent() ||
        !condition->EvaluateAsRValue(result, context))
      return operand(conditional->getTrueExpr()) || operand(conditional->getFalseExpr());
    if (result.Val.isInt())
      return operand(result.Val.getInt().isZero() ? conditional->getFalseExpr()
                                                  : conditional->getTrueExpr());
    if (result.Val.isFloat())
      return operand(result.Val.getFloat().isZero() ? conditional->getFalseExpr()
                                                    : conditional->getTrueExpr());
    return true;
  }
  if (llvm::isa<clang::DeclRefExpr, clang::MemberExpr>(x))
    return hasSignedType(x);
  // An element of a string literal ("0123456789abcdef"[d]) is negative only if one of the
  // literal's characters is; a long literal is judged by its type.
  if (const auto *subscript = llvm::dyn_cast<clang::ArraySubscriptExpr>(x))
    if (const auto *literal = llvm::dyn_cast<clang::StringLiteral>(subscript->getBase()->IgnoreParenImpCasts());
        literal && literal->getLength() <= kLiteralCharactersRead) {
      const unsigned bits = literal->getCharByteWidth() * 8;
      if (bits > 32 || context.getTypeSize(type) != bits)
        return true;
      for (unsigned i = 0, n = literal->getLength(); i < n; ++i)
        if ((literal->getCodeUnit(i) >> (bits - 1)) & 1)
          return true;
      return false;
    }
  if (const auto *unary = llvm::dyn_cast<clang::UnaryOperator>(x)) {
    switch (unary->getOpcode()) {
    case clang::UO_AddrOf:
    case clang::UO_LNot:
      return false;
    case clang::UO_Deref: {
      clang::QualType pointer = unary->getSubExpr()->getType();
      if (pointer.isNull() || !pointer->isPointerType())
        return true;
      clang::QualType pointee = pointer->getPointeeType();
      return pointee->isSignedIntegerOrEnumerationType() || pointee->isFloatingType();
    }
    case clang::UO_Real:
    case clang::UO_Imag:
    case clang::UO_Extension:
    case clang::UO_Coawait:
      return true;
    default:
      return hasSignedType(unary->getSubExpr());
    }
  }
  if (llvm::isa<clang::CallExpr>(x))
    return hasSignedType(x);
  if (const auto *cast = llvm::dyn_cast<clang::CastExpr>(x)) {
    const clang::Expr *inner = cast->getSubExpr();
    clang::QualType target = cast->getType(), source = inner->getType();
    if (source.isNull() || source->isDependentType())
      return true;
    if (context.hasSameUnqualifiedType(target, source))
      return operand(inner);
    if (target->isUnsignedIntegerOrEnumerationType())
      return false;
    if (operand(inner))
      return true;
    if (target->isIncompleteType() || source->isIncompleteType() || !target->isScalarType() ||
        !source->isScalarType())
      return true;
    return context.getTypeSize(target) <= context.getTypeSize(source);
  }
  return true;
}

} // namespace

bool mayBeNegative(const clang::Expr *expr, clang::ASTContext &context) {
  return mayBeNegativeAt(expr, context, 0);
}

namespace {

/// A thread's count of unit generations, and the syntax tree it counts for. The tree's
/// destruction ends the generation of the thread that asked about it, on whichever thread
/// the tree is destroyed; the count lives on while a tree it counts for does.
struct UnitGenerations {
  std::atomic<unsigned> counter{0};
  std::atomic<const clang::ASTContext *> context{nullptr};
};
thread_local std::shared_ptr<UnitGenerations> threadGenerationsOwner;
thread_local UnitGenerations *threadGenerations = nullptr;

UnitGenerations &generations() {
  if (!threadGenerations) {
    threadGenerationsOwner = std::make_shared<UnitGenerations>();
    threadGenerations = threadGenerationsOwner.get();
  }
  return *threadGenerations;
}

/// What the destruction of a syntax tree ends: the generation of the thread that asked.
struct GenerationEnd {
  std::shared_ptr<UnitGenerations> generations;
  const clang::ASTContext *context;
};

void syntaxTreeDestroyed(void *raw) {
  std::unique_ptr<GenerationEnd> end(static_cast<GenerationEnd *>(raw));
  end->generations->counter.fetch_add(1, std::memory_order_acq_rel);
  const clang::ASTContext *expected = end->context;
  end->generations->context.compare_exchange_strong(expected, nullptr, std::memory_order_acq_rel);
}

/// The operators whose value needs the value of their left operand: when that is no
/// constant, neither is the operator.
bool needsLeftOperand(const clang::BinaryOperator *op) {
  return op->isAdditiveOp() || op->isMultiplicativeOp() || op->isShiftOp() || op->isBitwiseOp() ||
         op->isComparisonOp() || op->isLogicalOp();
}

/// The operators whose value needs the values of both their operands (no short circuit).
bool needsBothOperands(const clang::BinaryOperator *op) {
  return op->isAdditiveOp() || op->isMultiplicativeOp() || op->isShiftOp() || op->isBitwiseOp() ||
         op->isComparisonOp();
}

const clang::BinaryOperator *asChainOperator(const clang::Expr *e) {
  const auto *op = llvm::dyn_cast<clang::BinaryOperator>(ignoreParenImpCasts(e));
  return op && needsLeftOperand(op) ? op : nullptr;
}

/// The operators of the unit known to be no constant: the evaluator's answer for an
/// operator recurses through its left operands, so along a chain of 50,000 of them
/// asking every one would cost the square of the chain.
struct NonConstantOperators {
  unsigned generation = ~0u;
  llvm::DenseSet<const clang::Expr *> known;
};
thread_local NonConstantOperators nonConstantOperators;

/// Whether the chain of left operands below `e` reaches a leaf, or a known operator, that
/// is no constant; every operator of the chain is then known to be none.
bool leftChainIsNotConstant(const clang::BinaryOperator *top, clang::ASTContext &context) {
  NonConstantOperators &cache = nonConstantOperators;
  if (const unsigned generation = unitGeneration(context); cache.generation != generation) {
    cache.known.clear();
    cache.generation = generation;
  }
  llvm::SmallVector<const clang::Expr *, 16> chain;
  const clang::Expr *e = top;
  bool notConstant = false;
  for (;;) {
    if (cache.known.contains(e)) {
      notConstant = true;
      break;
    }
    const clang::BinaryOperator *op = asChainOperator(e);
    if (!op) {
      // The leaf at the bottom of the chain: an integer one that is no integer constant,
      // or another (a floating or pointer one may still compare to a constant) that the
      // evaluator cannot fold.
      notConstant = chain.size() >= 2 && !isDependent(e) && !e->containsErrors() &&
                    (isIntegerLike(e->getType()) ? !integerConstant(e, context)
                                                 : !e->isEvaluatable(context, clang::Expr::SE_AllowSideEffects));
      break;
    }
    chain.push_back(op);
    e = op->getLHS();
  }
  if (notConstant)
    cache.known.insert(chain.begin(), chain.end());
  return notConstant;
}

/// An operator whose value follows from its operands' values alone, in its own type: an
/// addition, subtraction, multiplication or bitwise operator whose operands are written
/// in the type of the result (no conversion between them and it).
const clang::BinaryOperator *plainLink(const clang::Expr *e) {
  const auto *op = llvm::dyn_cast<clang::BinaryOperator>(e->IgnoreParens());
  if (!op)
    return nullptr;
  switch (op->getOpcode()) {
  case clang::BO_Add:
  case clang::BO_Sub:
  case clang::BO_Mul:
  case clang::BO_And:
  case clang::BO_Or:
  case clang::BO_Xor:
    break;
  default:
    return nullptr;
  }
  const clang::QualType type = op->getType().getCanonicalType().getUnqualifiedType();
  if (!type->isIntegerType() || type->isBooleanType())
    return nullptr;
  for (const clang::Expr *operand : {op->getLHS(), op->getRHS()})
    if (operand->IgnoreParens()->getType().getCanonicalType().getUnqualifiedType() != type)
      return nullptr;
  return op;
}

/// The values of the unit's plain operators that were asked for.
struct PlainLinkValues {
  unsigned generation = ~0u;
  llvm::DenseMap<const clang::Expr *, std::optional<llvm::APSInt>> values;
};
thread_local PlainLinkValues plainLinkValues;

/// The value found for a plain operator already, if any.
const std::optional<llvm::APSInt> *knownPlainLinkValue(const clang::BinaryOperator *op, clang::ASTContext &context) {
  PlainLinkValues &cache = plainLinkValues;
  if (const unsigned generation = unitGeneration(context); cache.generation != generation) {
    cache.values.clear();
    cache.generation = generation;
  }
  auto it = cache.values.find(op);
  return it == cache.values.end() ? nullptr : &it->second;
}

/// The value of `op` from those of its operands; the evaluator's where the operator
/// overflows.
std::optional<llvm::APSInt> combine(const clang::BinaryOperator *op, clang::ASTContext &context) {
  std::optional<llvm::APSInt> l = integerConstant(op->getLHS(), context);
  if (!l)
    return std::nullopt;
  std::optional<llvm::APSInt> r = integerConstant(op->getRHS(), context);
  if (!r || l->getBitWidth() != r->getBitWidth())
    return std::nullopt;
  const bool isUnsigned = op->getType()->isUnsignedIntegerOrEnumerationType();
  bool overflow = false;
  llvm::APInt v;
  switch (op->getOpcode()) {
  case clang::BO_Add:
    v = isUnsigned ? *l + *r : l->sadd_ov(*r, overflow);
    break;
  case clang::BO_Sub:
    v = isUnsigned ? *l - *r : l->ssub_ov(*r, overflow);
    break;
  case clang::BO_Mul:
    v = isUnsigned ? *l * *r : l->smul_ov(*r, overflow);
    break;
  case clang::BO_And:
    v = *l & *r;
    break;
  case clang::BO_Or:
    v = *l | *r;
    break;
  default:
    v = *l ^ *r;
    break;
  }
  if (overflow)
    return op->getIntegerConstantExpr(context);
  return llvm::APSInt(v, isUnsigned);
}

/// The value of a plain operator. Along a chain of them (`2 * 3 * 4 ...`) the evaluator
/// would read the whole chain below each one: the values are found once, from the
/// deepest up, each from the one below and its other operand.
std::optional<llvm::APSInt> plainLinkValue(const clang::BinaryOperator *top, clang::ASTContext &context) {
  PlainLinkValues &cache = plainLinkValues;
  llvm::SmallVector<const clang::BinaryOperator *, 16> chain;
  for (const clang::BinaryOperator *link = top; link && !cache.values.count(link);
       link = plainLink(link->getLHS()))
    chain.push_back(link);
  for (auto link = chain.rbegin(); link != chain.rend(); ++link) {
    std::optional<llvm::APSInt> value = combine(*link, context);
    cache.values[*link] = std::move(value);
  }
  return cache.values.find(top)->second;
}

} // namespace

void beginUnitExpressionCaches() { generations().counter.fetch_add(1, std::memory_order_acq_rel); }
unsigned unitGeneration() { return generations().counter.load(std::memory_order_acquire); }

namespace {
/// `unitGeneration(context)` the long way: the thread's count made on its first use, a new
/// generation begun for a tree other than the last one asked about (it ends with the tree).
[[gnu::noinline]] unsigned treeGeneration(const clang::ASTContext &context) {
  UnitGenerations &mine = generations();
  if (&context != mine.context.load(std::memory_order_acquire)) {
    mine.counter.fetch_add(1, std::memory_order_acq_rel);
    mine.context.store(&context, std::memory_order_release);
    context.AddDeallocation(syntaxTreeDestroyed, new GenerationEnd{threadGenerationsOwner, &context});
  }
  return mine.counter.load(std::memory_order_acquire);
}
} // namespace

unsigned unitGeneration(const clang::ASTContext &context) {
  // Asked at most nodes the checks judge, nearly always about the tree asked about last:
  // that answer takes no call and saves no register.
  if (const UnitGenerations *mine = threadGenerations;
      mine && &context == mine->context.load(std::memory_order_acquire))
    return mine->counter.load(std::memory_order_acquire);
  return treeGeneration(context);
}

namespace {

/// The evaluator's part of `integerConstant`, for an expression neither a literal nor a
/// plain operator.
std::optional<llvm::APSInt> evaluatedIntegerConstant(const clang::Expr *e, clang::ASTContext &context) {
  if (const clang::BinaryOperator *op = asChainOperator(e); op && leftChainIsNotConstant(op, context))
    return std::nullopt;
  // Before C++11 a comma operator makes no integer constant expression (in C99 and later
  // only one that is not evaluated): a chain of them is not read through for each.
  if (!context.getLangOpts().CPlusPlus11)
    if (const auto *op = llvm::dyn_cast<clang::BinaryOperator>(e->IgnoreParens()); op && op->isCommaOp())
      return std::nullopt;
  return e->getIntegerConstantExpr(context);
}

/// `e` below its parentheses (and casts, with `casts`) and signs (+, -, ~, !); null when
/// another unary operator stands there.
const clang::Expr *ignoreSigns(const clang::Expr *e, bool casts) {
  for (;;) {
    e = casts ? e->IgnoreParenCasts() : e->IgnoreParens();
    const auto *unary = llvm::dyn_cast<clang::UnaryOperator>(e);
    if (!unary)
      return e;
    switch (unary->getOpcode()) {
    case clang::UO_Plus: case clang::UO_Minus: case clang::UO_Not: case clang::UO_LNot:
      e = unary->getSubExpr();
      continue;
    default:
      return nullptr;
    }
  }
}

/// Whether the form of `e` alone shows it is no integer constant expression, so that the
/// evaluator need not be asked: a read of a variable neither const nor constexpr nor a
/// reference (the commonest operand of all), in any language; where the front end checks
/// the rules of C (before C++11), a member access, a subscript, or a call of a function
/// other than a builtin; and a sign, complement, negation or conversion to another integer
/// type (implicit or C-style) of any of these.
bool isNoConstantByForm(const clang::Expr *e, const clang::ASTContext &context) {
  const bool rulesOfC = !context.getLangOpts().CPlusPlus11;
  for (;;) {
    e = ignoreSigns(e, false);
    if (!e)
      return false;
    const auto *conversion = llvm::dyn_cast<clang::CastExpr>(e);
    if (!conversion || conversion->getCastKind() != clang::CK_IntegralCast ||
        !llvm::isa<clang::ImplicitCastExpr, clang::CStyleCastExpr>(conversion))
      break;
    e = conversion->getSubExpr();
  }
  if (const auto *read = llvm::dyn_cast<clang::ImplicitCastExpr>(e); read && read->getCastKind() == clang::CK_LValueToRValue)
    e = read->getSubExpr()->IgnoreParens();
  if (rulesOfC) {
    if (llvm::isa<clang::MemberExpr, clang::ArraySubscriptExpr>(e))
      return true;
    if (const auto *call = llvm::dyn_cast<clang::CallExpr>(e))
      return isUnfoldableCall(call, context);
  }
  const auto *ref = llvm::dyn_cast<clang::DeclRefExpr>(e);
  const auto *var = ref ? llvm::dyn_cast<clang::VarDecl>(ref->getDecl()) : nullptr;
  return var && isChangeableVariable(var);
}

/// The value the evaluator gives a plus, minus or complement of an integer literal (`-1`,
/// `~0u`): the operator applied in the literal's type, which is the operator's. No literal
/// of a signed type has its sign bit set, so that its negation never overflows.
std::optional<llvm::APSInt> signedLiteralValue(const clang::Expr *e) {
  const auto *unary = llvm::dyn_cast<clang::UnaryOperator>(e);
  if (!unary)
    return std::nullopt;
  const auto *literal = llvm::dyn_cast<clang::IntegerLiteral>(unary->getSubExpr()->IgnoreParens());
  if (!literal || literal->getType().getCanonicalType() != unary->getType().getCanonicalType())
    return std::nullopt;
  std::optional<llvm::APSInt> value = integerLiteralValue(literal);
  switch (unary->getOpcode()) {
  case clang::UO_Plus:
    return value;
  case clang::UO_Minus:
    value->negate();
    return value;
  case clang::UO_Not:
    value->flipAllBits();
    return value;
  default:
    return std::nullopt;
  }
}

/// The latest answers of the evaluator: the checks of one node ask about the same operands
/// one after the other (the range checks of a comparison, the conversion of an operand and
/// its loss of precision).
thread_local RecentAnswers<std::optional<llvm::APSInt>> recentConstants;

} // namespace

bool isUnfoldableCallOperand(const clang::Expr *e, const clang::ASTContext &context) {
  if (context.getLangOpts().CPlusPlus11)
    return false;
  const auto *call = llvm::dyn_cast_or_null<clang::CallExpr>(ignoreSigns(e, true));
  return call && isUnfoldableCall(call, context);
}

const clang::ImplicitCastExpr *convertedIntegerLiteral(const clang::Expr *e) {
  const auto *cast = llvm::dyn_cast<clang::ImplicitCastExpr>(e->IgnoreParens());
  if (!cast || cast->getCastKind() != clang::CK_IntegralCast ||
      !llvm::isa<clang::IntegerLiteral>(cast->getSubExpr()->IgnoreParens()))
    return nullptr;
  const auto *target = llvm::dyn_cast<clang::BuiltinType>(cast->getType().getCanonicalType());
  return target && target->isInteger() && target->getKind() != clang::BuiltinType::Bool ? cast : nullptr;
}

std::optional<llvm::APSInt> integerConstant(const clang::Expr *e, clang::ASTContext &context) {
  if (!e || isDependent(e) || e->containsErrors() || e->getType().isNull() || e->getType()->isDependentType())
    return std::nullopt;
  // Only an expression of integer or enumeration type has an integer value (the evaluator
  // refuses the others too, after it has gone through their operands).
  if (!e->getType()->isIntegralOrEnumerationType())
    return std::nullopt;
  // A literal, the commonest case, is read as the evaluator would give it: its value, signed
  // as its type.
  const clang::Expr *bare = e->IgnoreParens();
  if (std::optional<llvm::APSInt> literal = integerLiteralValue(bare))
    return literal;
  // So is a sign or complement of one.
  if (std::optional<llvm::APSInt> literal = signedLiteralValue(bare))
    return literal;
  // So is an implicit conversion of one to another builtin integer type (an operand brought
  // to the other's type): its value converted as the evaluator converts it.
  if (const clang::ImplicitCastExpr *cast = convertedIntegerLiteral(bare)) {
    llvm::APSInt value = integerLiteralValue(cast->getSubExpr()->IgnoreParens())->extOrTrunc(context.getIntWidth(cast->getType()));
    value.setIsUnsigned(cast->getType()->isUnsignedIntegerType());
    return value;
  }
  // A character constant too: its value in its type, as the evaluator makes it.
  if (const auto *character = llvm::dyn_cast<clang::CharacterLiteral>(bare))
    return context.MakeIntValue(character->getValue(), character->getType());
  // An operator that evaluates both its operands is none when the form of either shows it
  // is none (`x & 0x80`, `p->n + 1`, `1 << i`).
  if (const auto *op = llvm::dyn_cast<clang::BinaryOperator>(bare);
      op && needsBothOperands(op) &&
      (isNoConstantByForm(op->getLHS(), context) || isNoConstantByForm(op->getRHS(), context)))
    return std::nullopt;
  if (const clang::BinaryOperator *link = plainLink(e)) {
    if (const std::optional<llvm::APSInt> *known = knownPlainLinkValue(link, context))
      return *known;
    return plainLinkValue(link, context);
  }
  if (isNoConstantByForm(e, context))
    return std::nullopt;
  const unsigned generation = unitGeneration(context);
  if (const std::optional<llvm::APSInt> *known = recentConstants.find(e, generation))
    return *known;
  std::optional<llvm::APSInt> value = evaluatedIntegerConstant(e, context);
  recentConstants.keep(e, generation, value);
  return value;
}

bool isPlainCharExpression(const clang::Expr *expr, clang::ASTContext &context) {
  if (!expr)
    return false;
  expr = ignoreParenImpCasts(expr);
  if (const auto *conditional = llvm::dyn_cast<clang::ConditionalOperator>(expr))
    return isPlainCharExpression(conditional->getTrueExpr(), context) &&
           isPlainCharExpression(conditional->getFalseExpr(), context);
  if (const auto *op = llvm::dyn_cast<clang::BinaryOperator>(expr)) {
    if (op->isAssignmentOp())
      return isPlainCharExpression(op->getLHS(), context);
    if (op->isAdditiveOp() || op->isMultiplicativeOp() || op->isBitwiseOp() ||
        op->isShiftOp())
      return isPlainCharExpression(op->getLHS(), context) &&
             isPlainCharExpression(op->getRHS(), context);
    return false;
  }
  const auto *builtin = llvm::dyn_cast<clang::BuiltinType>(expr->getType().getCanonicalType());
  return builtin && (builtin->getKind() == clang::BuiltinType::Char_S ||
                     builtin->getKind() == clang::BuiltinType::Char_U);
}

std::string decimalText(const llvm::APSInt &value) {
  llvm::SmallString<24> text;
  value.toString(text, 10);
  return std::string(text);
}

bool isArithmeticConversionKind(clang::CastKind kind) {
  switch (kind) {
  case clang::CK_IntegralCast:
  case clang::CK_IntegralToBoolean:
  case clang::CK_IntegralToFloating:
  case clang::CK_FloatingToIntegral:
  case clang::CK_FloatingToBoolean:
  case clang::CK_FloatingCast:
    return true;
  default:
    return false;
  }
}

const clang::Expr *leftmostOfLogicalOr(const clang::Expr *e) {
  while (e) {
    e = ignoreParenImpCasts(e);
    const auto *binary = llvm::dyn_cast<clang::BinaryOperator>(e);
    if (!binary || binary->getOpcode() != clang::BO_LOr)
      break;
    e = binary->getLHS();
  }
  return e;
}

const clang::FunctionProtoType *calledMethodPrototype(const clang::CXXMemberCallExpr *call) {
  if (const clang::CXXMethodDecl *method = call->getMethodDecl())
    return method->getType()->getAs<clang::FunctionProtoType>();
  const auto *through = llvm::dyn_cast<clang::BinaryOperator>(call->getCallee()->IgnoreParens());
  if (!through || !through->isPtrMemOp())
    return nullptr;
  const auto *pointer = through->getRHS()->getType()->getAs<clang::MemberPointerType>();
  return pointer ? pointer->getPointeeType()->getAs<clang::FunctionProtoType>() : nullptr;
}

bool isInExpansionOfMacro(clang::SourceLocation loc, llvm::StringRef name,
                          const clang::ASTContext &context) {
  const clang::SourceManager &sm = context.getSourceManager();
  while (loc.isMacroID()) {
    if (clang::Lexer::getImmediateMacroName(loc, sm, context.getLangOpts()) == name)
      return true;
    loc = sm.getImmediateMacroCallerLoc(loc);
  }
  return false;
}

bool isBranchHint(const clang::CallExpr *call) {
  const unsigned builtin = call->getBuiltinCallee();
  return call->getNumArgs() >= 1 && (builtin == clang::Builtin::BI__builtin_expect ||
                                     builtin == clang::Builtin::BI__builtin_expect_with_probability);
}

} // namespace tarvex
