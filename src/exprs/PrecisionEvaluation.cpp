#include "exprs/PrecisionEvaluation.h"
#include "core/RecentAnswers.h"

#include "ast/ExpressionServices.h"
#include "core/InternalError.h"

#include "clang/AST/Decl.h"
#include "clang/AST/ExprCXX.h"
#include "llvm/ADT/DenseMap.h"

#include <algorithm>

namespace tarvex {

namespace {

using Value = std::optional<PrecisionValue>;

bool isIntegerRuleType(clang::QualType type) {
  return !type.isNull() && !type->isDependentType() && type->isIntegerType() &&
         !type->isIncompleteType();
}

/// Counts 1 and 1, every bit but bit 0 known 0: the value of a truth value.
PrecisionValue truthValue(PrecisionValue value) {
  unsigned width = value.width();
  value.one.clearAllBits();
  value.zero.clearAllBits();
  if (width > 1)
    value.zero.setBitsFrom(1);
  value.lowBits = value.highBits = 1;
  return value;
}

uint32_t saturatingSubtract(uint32_t a, uint32_t b) { return a > b ? a - b : 0; }

bool isPowerOfTwoConstant(const PrecisionValue &value) {
  return isFullyKnown(value) && value.one.popcount() == 1;
}

/// Evaluations nest no deeper than this; a deeper expression has no value.
constexpr unsigned kMaxDepth = 256;

class PrecisionValueEvaluator {
public:
  PrecisionValueEvaluator(clang::ASTContext &context, const PrecisionFlags &flags)
      : context_(context), flags_(flags) {}

  Value evaluate(const clang::Expr *expr) {
    if (!expr || depth_ >= kMaxDepth)
      return std::nullopt;
    deepest_ = std::max(deepest_, ++depth_);
    Value result = evaluateAt(expr->IgnoreParens());
    --depth_;
    return result;
  }

  /// How deep the evaluations so far nested.
  unsigned deepest() const { return deepest_; }
  /// Whether the expression evaluated first was found not to fold (a part of it that is
  /// always evaluated does not), so that the front end's evaluator was not asked about it.
  bool firstIsUnfoldable() const { return firstUnfoldable_; }

private:
  Value typeValue(clang::QualType type) { return typePrecisionValue(type, context_, flags_); }

  Value evaluateAt(const clang::Expr *e) {
    if (e->isTypeDependent() || e->isValueDependent() || !isIntegerRuleType(e->getType()))
      return std::nullopt;
    const bool folds = mayFold(e);
    if (depth_ == 1)
      firstUnfoldable_ = !folds;
    if (folds) {
      // A literal folds to its value: read without the evaluator.
      if (std::optional<llvm::APSInt> literal = integerLiteralValue(e))
        if (Value constant = constantPrecisionValue(*literal, e->getType(), context_, flags_))
          return constant;
      clang::Expr::EvalResult result;
      if (e->EvaluateAsRValue(result, context_) && result.Val.isInt())
        if (Value constant =
                constantPrecisionValue(result.Val.getInt(), e->getType(), context_, flags_))
          return constant;
    }
    TRVX_CHECK(!llvm::isa<clang::IntegerLiteral>(e));
    switch (e->getStmtClass()) {
    case clang::Stmt::DeclRefExprClass:
    case clang::Stmt::ArraySubscriptExprClass:
    case clang::Stmt::UnaryExprOrTypeTraitExprClass:
      return typeValue(e->getType());
    case clang::Stmt::MemberExprClass:
      return memberValue(llvm::cast<clang::MemberExpr>(e));
    case clang::Stmt::CallExprClass:
    case clang::Stmt::UserDefinedLiteralClass:
    case clang::Stmt::CXXOperatorCallExprClass:
    case clang::Stmt::CXXMemberCallExprClass:
    case clang::Stmt::CUDAKernelCallExprClass:
      return typeValue(llvm::cast<clang::CallExpr>(e)->getCallReturnType(context_));
    case clang::Stmt::MaterializeTemporaryExprClass:
      return evaluate(llvm::cast<clang::MaterializeTemporaryExpr>(e)->getSubExpr());
    case clang::Stmt::ExprWithCleanupsClass:
      return evaluate(llvm::cast<clang::ExprWithCleanups>(e)->getSubExpr());
    case clang::Stmt::InitListExprClass: {
      const auto *list = llvm::cast<clang::InitListExpr>(e);
      if (list->getNumInits() != 1)
        return std::nullopt;
      return narrowerOf(typeValue(list->getInit(0)->getType()), list->getInit(0));
    }
    case clang::Stmt::CompoundLiteralExprClass:
      return narrowerOf(typeValue(e->getType()),
                        llvm::cast<clang::CompoundLiteralExpr>(e)->getInitializer());
    case clang::Stmt::UnaryOperatorClass:
      return unaryValue(llvm::cast<clang::UnaryOperator>(e));
    case clang::Stmt::BinaryOperatorClass:
    case clang::Stmt::CompoundAssignOperatorClass:
      return binaryValue(llvm::cast<clang::BinaryOperator>(e));
    case clang::Stmt::ConditionalOperatorClass:
    case clang::Stmt::BinaryConditionalOperatorClass:
      return conditionalValue(llvm::cast<clang::AbstractConditionalOperator>(e));
    default:
      if (const auto *cast = llvm::dyn_cast<clang::CastExpr>(e))
        return castValue(cast);
      return std::nullopt;
    }
  }

  /// Whether the front end's evaluator could fold the expression: false when a part that
  /// is always evaluated is known not to fold, so that a non-constant subtree is handed to
  /// the evaluator once and not again at each of its ancestors.
  bool mayFold(const clang::Expr *e) {
    auto [entry, inserted] = foldable_.try_emplace(e, true);
    if (!inserted)
      return entry->second;
    bool result = computeMayFold(e);
    foldable_[e] = result;
    return result;
  }

  bool computeMayFold(const clang::Expr *e) {
    e = e->IgnoreParens();
    if (const auto *ref = llvm::dyn_cast<clang::DeclRefExpr>(e)) {
      const auto *variable = llvm::dyn_cast<clang::VarDecl>(ref->getDecl());
      return !variable || variable->getType().isConstQualified() || variable->isConstexpr() ||
             variable->getType()->isReferenceType();
    }
    // A call folds only where the function may be constexpr, or is a builtin; a builtin's
    // unevaluated operands do not stop it.
    if (const auto *call = llvm::dyn_cast<clang::CallExpr>(e))
      return !isUnfoldableCall(call, context_);
    // Short circuits, choices and unevaluated operands may fold around parts that do not.
    if (llvm::isa<clang::AbstractConditionalOperator, clang::UnaryExprOrTypeTraitExpr,
                  clang::CallExpr, clang::StmtExpr, clang::InitListExpr,
                  clang::CompoundLiteralExpr, clang::OpaqueValueExpr>(e))
      return true;
    if (const auto *binary = llvm::dyn_cast<clang::BinaryOperator>(e);
        binary && (binary->isLogicalOp() || binary->isCommaOp()))
      return true;
    for (const clang::Stmt *child : e->children())
      if (const auto *operand = llvm::dyn_cast_or_null<clang::Expr>(child))
        if (!mayFold(operand))
          return false;
    return true;
  }

  /// The initializer's value unless the type's value needs fewer bits.
  Value narrowerOf(Value type, const clang::Expr *initializer) {
    if (!type)
      return std::nullopt;
    Value value = evaluate(initializer);
    if (!value)
      return type;
    return type->lowBits < value->lowBits ? type : value;
  }

  Value memberValue(const clang::MemberExpr *member) {
    const auto *field = llvm::dyn_cast<clang::FieldDecl>(member->getMemberDecl());
    if (field && field->isBitField() && !field->getBitWidth()->isValueDependent() &&
        isIntegerRuleType(field->getType())) {
      unsigned width = field->getBitWidthValue(context_);
      if (width > 0) {
        Value value = typeValue(field->getType());
        if (!value)
          return std::nullopt;
        value->lowBits = value->highBits =
            width - (field->getType()->isSignedIntegerOrEnumerationType() ? 1 : 0);
        return value;
      }
    }
    return typeValue(member->getType());
  }

  Value unaryValue(const clang::UnaryOperator *op) {
    switch (op->getOpcode()) {
    case clang::UO_LNot: {
      Value type = typeValue(op->getType());
      return type ? Value(truthValue(*type)) : std::nullopt;
    }
    case clang::UO_Deref:
      return typeValue(op->getType());
    case clang::UO_AddrOf:
    case clang::UO_Real:
    case clang::UO_Imag:
    case clang::UO_Extension:
    case clang::UO_Coawait:
      return std::nullopt;
    default:
      break;
    }
    Value operand = evaluate(op->getSubExpr());
    if (!operand)
      return std::nullopt;
    switch (op->getOpcode()) {
    case clang::UO_PreInc:
      return addPrecisionValues(*operand, precisionValueOne(*operand));
    case clang::UO_PreDec:
      return subtractPrecisionValues(*operand, precisionValueOne(*operand));
    case clang::UO_Minus:
      return negatePrecisionValue(*operand);
    case clang::UO_Not:
      return complementPrecisionValue(*operand);
    default: // postfix increment and decrement, unary plus
      return operand;
    }
  }

  Value castValue(const clang::CastExpr *cast) {
    switch (cast->getCastKind()) {
    case clang::CK_LValueToRValue:
    case clang::CK_NoOp:
      return evaluate(cast->getSubExpr());
    case clang::CK_IntegralCast: {
      Value operand = evaluate(cast->getSubExpr());
      if (!operand)
        return std::nullopt;
      Value target = typeValue(cast->getType());
      return target ? convertPrecisionValue(*target, *operand) : *operand;
    }
    case clang::CK_MemberPointerToBoolean:
    case clang::CK_UserDefinedConversion:
    case clang::CK_PointerToBoolean:
    case clang::CK_IntegralToBoolean:
    case clang::CK_FloatingToIntegral:
    case clang::CK_FloatingToBoolean:
    case clang::CK_BooleanToSignedIntegral:
    case clang::CK_FloatingComplexToBoolean:
    case clang::CK_IntegralComplexToBoolean:
    case clang::CK_AtomicToNonAtomic:
      return typeValue(cast->getType());
    default:
      return std::nullopt;
    }
  }

  /// Brings both operands to one width and signedness as the usual conversions do: the
  /// narrower to the wider operand type; of equal widths, to the unsigned one.
  bool convertOperands(const clang::BinaryOperator *op, PrecisionValue &l, PrecisionValue &r) {
    if (l.width() == r.width() && l.isSigned == r.isSigned)
      return true;
    Value tl = typeValue(op->getLHS()->getType()), tr = typeValue(op->getRHS()->getType());
    if (!tl || !tr)
      return false;
    if (tl->width() > tr->width())
      r = convertPrecisionValue(*tl, r);
    else if (tr->width() > tl->width())
      l = convertPrecisionValue(*tr, l);
    else if (!tl->isSigned)
      r = convertPrecisionValue(*tl, r);
    else
      l = convertPrecisionValue(*tr, l);
    return l.width() == r.width() && l.isSigned == r.isSigned;
  }

  static PrecisionValue exact(const PrecisionValue &l, const llvm::APInt &result) {
    return PrecisionValue::constant(result, l.isSigned);
  }

  /// The flags `pm` and `po` after a product or a left shift.
  void limitCounts(PrecisionValue &v, const PrecisionValue &l, const PrecisionValue &r,
                   clang::QualType type) {
    if (flags_.pm) {
      v.lowBits = std::min(v.lowBits, std::max(l.lowBits, r.lowBits));
      v.highBits = std::min(v.highBits, std::max(l.highBits, r.highBits));
    }
    if (flags_.po)
      if (Value t = typeValue(type)) {
        v.lowBits = std::min(v.lowBits, t->lowBits);
        v.highBits = std::min(v.highBits, t->highBits);
      }
  }

  Value binaryValue(const clang::BinaryOperator *op) {
    clang::BinaryOperatorKind opcode = op->getOpcode();
    if (opcode == clang::BO_Assign)
      return std::nullopt;
    Value l = evaluate(op->getLHS());
    if (!l)
      return std::nullopt;
    Value r = evaluate(op->getRHS());
    if (!r)
      return std::nullopt;
    if (!op->isCompoundAssignmentOp())
      return applyOperator(op, opcode, op->getType(), *l, *r);
    Value plain = applyOperator(
        op, clang::BinaryOperator::getOpForCompoundAssignment(opcode), op->getType(), *l, *r);
    if (plain && plain->lowBits < l->lowBits)
      return plain;
    return l;
  }

  Value applyOperator(const clang::BinaryOperator *op, clang::BinaryOperatorKind opcode,
                      clang::QualType type, PrecisionValue l, PrecisionValue r) {
    if (opcode == clang::BO_Shl || opcode == clang::BO_Shr)
      return shiftValue(opcode == clang::BO_Shl, type, l, r);
    if (!convertOperands(op, l, r))
      return std::nullopt;
    if (clang::BinaryOperator::isComparisonOp(opcode) ||
        clang::BinaryOperator::isLogicalOp(opcode)) {
      Value t = typeValue(type);
      return t ? Value(truthValue(*t)) : std::nullopt;
    }
    bool known = isFullyKnown(l) && isFullyKnown(r);
    switch (opcode) {
    case clang::BO_Mul: {
      if (known)
        return exact(l, l.one * r.one);
      Value t = typeValue(type);
      if (!t)
        return std::nullopt;
      PrecisionValue v = *t;
      v.lowBits = l.lowBits + r.lowBits;
      v.highBits = l.highBits + r.highBits;
      if (isPowerOfTwoConstant(l) || isPowerOfTwoConstant(r)) {
        v.lowBits = saturatingSubtract(v.lowBits, 1);
        v.highBits = saturatingSubtract(v.highBits, 1);
      }
      bool leftSign = signBitMayBeSet(l), rightSign = signBitMayBeSet(r);
      if (leftSign && rightSign) {
        ++v.lowBits;
        ++v.highBits;
      } else if (!leftSign && !rightSign && v.highBits < t->lowBits) {
        v.zero.setBitsFrom(std::min(v.highBits, v.width()));
        v.one &= ~v.zero;
      }
      limitCounts(v, l, r, type);
      return v;
    }
    case clang::BO_Div:
    case clang::BO_Rem: {
      if (isFullyKnown(r) && r.one.isZero())
        return std::nullopt;
      bool divide = opcode == clang::BO_Div;
      if (known)
        return exact(l, divide ? (l.isSigned ? l.one.sdiv(r.one) : l.one.udiv(r.one))
                               : (l.isSigned ? l.one.srem(r.one) : l.one.urem(r.one)));
      if (divide || l.lowBits < r.lowBits)
        return unknownBitsOf(l);
      PrecisionValue v = unknownBitsOf(r);
      if (isPowerOfTwoConstant(r)) {
        v.lowBits = saturatingSubtract(v.lowBits, 1);
        v.highBits = saturatingSubtract(v.highBits, 1);
      }
      return v;
    }
    case clang::BO_Add:
      return known ? exact(l, l.one + r.one) : addPrecisionValues(l, r);
    case clang::BO_Sub:
      return known ? exact(l, l.one - r.one) : subtractPrecisionValues(l, r);
    case clang::BO_And: {
      PrecisionValue v{l.zero | r.zero, l.one & r.one, l.isSigned, std::min(l.lowBits, r.lowBits),
                       std::min(l.highBits, r.highBits)};
      // An operand that cannot be negative bounds the result even when the other may be:
      // then the counts follow from the bits (`c & 0xc0` for a signed char c keeps bit 7).
      unsigned sign = v.width() - 1;
      if (l.isSigned && l.zero[sign] != r.zero[sign])
        updatePrecisionBits(v);
      return v;
    }
    case clang::BO_Or:
      return PrecisionValue{l.zero & r.zero, l.one | r.one, l.isSigned,
                            std::max(l.lowBits, r.lowBits), std::max(l.highBits, r.highBits)};
    case clang::BO_Xor: {
      PrecisionValue v{(l.one & r.one) | (l.zero & r.zero), (l.one & r.zero) | (l.zero & r.one),
                       l.isSigned, 0, 0};
      updatePrecisionBits(v);
      // As for `|`, no bit above the larger operand's count differs from that operand's
      // sign: two sign-extended chars give a char (`buf[i] = data[i] ^ key`), whose
      // extension bits the masks do not tell as equal.
      v.lowBits = std::min(v.lowBits, std::max(l.lowBits, r.lowBits));
      v.highBits = std::min(v.highBits, std::max(l.highBits, r.highBits));
      return v;
    }
    case clang::BO_PtrMemD:
    case clang::BO_PtrMemI:
      return typeValue(type);
    case clang::BO_Comma:
      return r;
    default:
      return std::nullopt;
    }
  }

  /// Every bit unknown, with the width, signedness and counts of `v`.
  static PrecisionValue unknownBitsOf(const PrecisionValue &v) {
    PrecisionValue result = v;
    result.zero.clearAllBits();
    result.one.clearAllBits();
    return result;
  }

  Value shiftValue(bool left, clang::QualType type, const PrecisionValue &l,
                   const PrecisionValue &r) {
    PrecisionValue v = l;
    unsigned width = l.width();
    // Amounts outside [0, width] shift everything out; they count as the width.
    unsigned lo, hi;
    if (isFullyKnown(r)) {
      unsigned amount = static_cast<unsigned>(
          r.isSigned && r.one.isNegative() ? width : r.one.getLimitedValue(width));
      lo = hi = amount;
      v.one = left ? l.one.shl(amount) : l.one.lshr(amount);
      v.zero = left ? l.zero.shl(amount) : l.zero.lshr(amount);
      if (left && amount > 0)
        v.zero.setLowBits(amount);
      if (!left && !l.isSigned && amount > 0 && amount < width)
        v.zero.setHighBits(amount);
    } else {
      if (signBitMayBeSet(r)) {
        lo = 0;
        hi = width;
      } else {
        lo = static_cast<unsigned>(minimumValue(r).getLimitedValue(width));
        hi = static_cast<unsigned>(maximumValue(r).getLimitedValue(width));
      }
      v.one = llvm::APInt::getAllOnes(width);
      v.zero = llvm::APInt::getAllOnes(width);
      for (unsigned amount = lo; amount <= hi; ++amount) {
        v.one &= left ? l.one.shl(amount) : l.one.lshr(amount);
        v.zero &= left ? l.zero.shl(amount) : l.zero.lshr(amount);
      }
    }
    if (left) {
      v.lowBits = l.lowBits + lo;
      v.highBits = l.highBits + hi;
      limitCounts(v, l, r, type);
    } else {
      v.lowBits = saturatingSubtract(l.lowBits, hi);
      v.highBits = saturatingSubtract(l.highBits, lo);
    }
    return v;
  }

  Value conditionalValue(const clang::AbstractConditionalOperator *op) {
    if (!op->getTrueExpr() || !op->getFalseExpr())
      return std::nullopt;
    Value f = evaluate(op->getTrueExpr());
    Value h = evaluate(op->getFalseExpr());
    if (!h)
      return typeValue(op->getType());
    // A true arm that never yields a value (a throw) leaves the false arm's; one whose value
    // is not known here (an assignment, the common operand of `a ?: b`) may be anything its
    // type holds, as a false arm without a value.
    if (!f) {
      if (!llvm::isa<clang::CXXThrowExpr>(op->getTrueExpr()->IgnoreParens()))
        return typeValue(op->getType());
      f = h;
    }
    bool fSign = signBitMayBeSet(*f), hSign = signBitMayBeSet(*h);
    if (fSign != hSign) {
      PrecisionValue &withSign = fSign ? *f : *h;
      PrecisionValue &other = fSign ? *h : *f;
      if (withSign.lowBits + 1 == other.lowBits)
        other.lowBits = withSign.lowBits;
    }
    PrecisionValue result = unknownBitsOf(f->lowBits > h->lowBits ? *f : *h);
    if (f->width() == h->width()) {
      result.one = f->one & h->one;
      result.zero = f->zero & h->zero;
    }
    return result;
  }

  clang::ASTContext &context_;
  const PrecisionFlags &flags_;
  unsigned depth_ = 0, deepest_ = 0;
  bool firstUnfoldable_ = false;
  /// Most expressions are small: their answers fit in place, without an allocation.
  llvm::SmallDenseMap<const clang::Expr *, bool, 16> foldable_;
};

/// The latest types' values, by type as written (its qualifiers with it), under their flags:
/// the checks ask for those of a few types (int, unsigned, size_t, a literal's) over and
/// over.
thread_local RecentAnswers<std::optional<PrecisionValue>, PrecisionFlags> recentTypeValues;

std::optional<PrecisionValue> computeTypePrecisionValue(clang::QualType type, clang::ASTContext &context,
                                                        const PrecisionFlags &flags);

} // namespace

PrecisionFlags storedValueFlags(const clang::ASTContext &context) {
  PrecisionFlags flags = PrecisionFlags::current();
  if (!context.getLangOpts().CPlusPlus && flags.pe == 0)
    flags.pe = -1;
  return flags;
}

std::optional<PrecisionValue> typePrecisionValue(clang::QualType type, clang::ASTContext &context,
                                                 const PrecisionFlags &flags) {
  if (type.isNull())
    return std::nullopt;
  const unsigned generation = unitGeneration(context);
  if (const std::optional<PrecisionValue> *known = recentTypeValues.find(type.getAsOpaquePtr(), generation, flags))
    return *known;
  std::optional<PrecisionValue> value = computeTypePrecisionValue(type, context, flags);
  recentTypeValues.keep(type.getAsOpaquePtr(), generation, value, flags);
  return value;
}

namespace {

std::optional<PrecisionValue> computeTypePrecisionValue(clang::QualType type, clang::ASTContext &context,
                                                        const PrecisionFlags &flags) {
  if (!isIntegerRuleType(type))
    return std::nullopt;
  if (const auto *enumType = type->getAs<clang::EnumType>()) {
    const clang::EnumDecl *enumeration = enumType->getDecl();
    bool byIntegerType;
    if (type.isVolatileQualified() || type.getCanonicalType().isVolatileQualified() ||
        enumeration->enumerators().empty())
      byIntegerType = true;
    else if (enumeration->isFixed())
      byIntegerType = flags.pe <= 0;
    else
      byIntegerType = flags.pe < 0;
    if (Value value = enumPrecisionValue(enumeration, byIntegerType, context, flags))
      return value;
  }
  unsigned width = static_cast<unsigned>(context.getTypeSize(type));
  if (width == 0)
    return std::nullopt;
  PrecisionValue value =
      PrecisionValue::allUnknown(width, type->isSignedIntegerOrEnumerationType());
  if (type->isBooleanType())
    value = truthValue(value);
  return value;
}

} // namespace

std::optional<PrecisionValue> enumPrecisionValue(const clang::EnumDecl *enumeration,
                                                 bool byIntegerType, clang::ASTContext &context,
                                                 const PrecisionFlags &flags) {
  clang::QualType integer = enumeration->getIntegerType();
  if (!isIntegerRuleType(integer))
    return std::nullopt;
  if (byIntegerType)
    return typePrecisionValue(integer, context, flags);
  bool isSigned = integer->isSignedIntegerType();
  unsigned width = std::max({enumeration->getNumNegativeBits(),
                             (isSigned ? 1u : 0u) + enumeration->getNumPositiveBits(), 1u});
  PrecisionValue value = PrecisionValue::allUnknown(width, isSigned);
  value.zero.setAllBits();
  for (const clang::EnumConstantDecl *enumerator : enumeration->enumerators()) {
    const llvm::APSInt &v = enumerator->getInitVal();
    llvm::APInt bits = v.isUnsigned() ? v.zextOrTrunc(width) : v.sextOrTrunc(width);
    value.zero &= ~bits;
  }
  updatePrecisionBits(value);
  return value;
}

std::optional<PrecisionValue> constantPrecisionValue(const llvm::APSInt &value,
                                                     clang::QualType type,
                                                     clang::ASTContext &context,
                                                     const PrecisionFlags &flags) {
  Value target = typePrecisionValue(type, context, flags);
  if (!target)
    return std::nullopt;
  PrecisionValue result = PrecisionValue::constant(value, target->isSigned);
  if (target->isSigned && value.isSigned() && value.isNegative())
    ++result.highBits;
  return result;
}

const clang::IntegerLiteral *spelledIntegerLiteral(const clang::Expr *e) {
  e = e->IgnoreParens();
  if (const auto *wrapper = llvm::dyn_cast<clang::ConstantExpr>(e))
    e = wrapper->getSubExpr()->IgnoreParens();
  return llvm::dyn_cast<clang::IntegerLiteral>(e);
}

namespace {

/// What an evaluation found: the value, and what the evaluator would take again from it for
/// a conversion of the expression.
struct Answer {
  std::optional<PrecisionValue> value;
  /// The expression does not fold: neither does a conversion of it.
  bool unfoldable = false;
  /// How deep the evaluation nested.
  unsigned depth = 0;
};

/// The latest answers: the range checks of a comparison ask about the same two operands,
/// one check after the other and each in both directions, one check about each operand
/// without its implicit conversions and the other as written. An answer holds under its
/// flags.
thread_local RecentAnswers<Answer, PrecisionFlags> recentPrecisionValues;

/// Whether the evaluator takes an implicit conversion of this kind as it does its operand:
/// as it is, or resized to the conversion's type.
bool keepsIntegerValue(clang::CastKind kind) {
  return kind == clang::CK_LValueToRValue || kind == clang::CK_NoOp ||
         kind == clang::CK_IntegralCast;
}

/// The answer for `expr` that follows from a kept answer for the operand below a few of its
/// implicit conversions: the evaluator would find each conversion of an operand that does
/// not fold unfoldable as well, and apply them to the operand's value one by one, as here.
/// None where the answer is not kept, or where the conversions would have taken the
/// evaluation past its depth.
std::optional<Answer> answerBelowConversions(const clang::Expr *expr, unsigned generation,
                                             clang::ASTContext &context,
                                             const PrecisionFlags &flags) {
  constexpr unsigned kMostConversions = 4;
  const clang::ImplicitCastExpr *conversions[kMostConversions];
  unsigned count = 0;
  for (const clang::Expr *e = expr; count < kMostConversions;) {
    const auto *cast = llvm::dyn_cast<clang::ImplicitCastExpr>(e->IgnoreParens());
    if (!cast || !keepsIntegerValue(cast->getCastKind()) || cast->isTypeDependent() ||
        cast->isValueDependent() || !isIntegerRuleType(cast->getType()))
      return std::nullopt;
    conversions[count++] = cast;
    e = cast->getSubExpr();
    const Answer *known = recentPrecisionValues.find(e, generation, flags);
    if (!known)
      continue;
    if (!known->unfoldable || known->depth + count >= kMaxDepth)
      return std::nullopt;
    Answer answer = *known;
    answer.depth += count;
    while (count > 0 && answer.value) {
      const clang::ImplicitCastExpr *conversion = conversions[--count];
      if (conversion->getCastKind() == clang::CK_IntegralCast)
        if (Value target = typePrecisionValue(conversion->getType(), context, flags))
          answer.value = convertPrecisionValue(*target, *answer.value);
    }
    return answer;
  }
  return std::nullopt;
}

} // namespace

std::optional<PrecisionValue> evaluatePrecisionValue(const clang::Expr *expr,
                                                     clang::ASTContext &context,
                                                     const PrecisionFlags &flags) {
  if (!expr)
    return std::nullopt;
  const unsigned generation = unitGeneration(context);
  if (const Answer *known = recentPrecisionValues.find(expr, generation, flags))
    return known->value;
  std::optional<Answer> answer = answerBelowConversions(expr, generation, context, flags);
  if (!answer) {
    PrecisionValueEvaluator evaluator(context, flags);
    answer.emplace();
    answer->value = evaluator.evaluate(expr);
    answer->unfoldable = evaluator.firstIsUnfoldable();
    answer->depth = evaluator.deepest();
  }
  recentPrecisionValues.keep(expr, generation, *answer, flags);
  return answer->value;
}

std::optional<PrecisionValue> evaluatePrecisionValue(const clang::Expr *expr,
                                                     clang::ASTContext &context) {
  return evaluatePrecisionValue(expr, context, PrecisionFlags::current());
}

} // namespace tarvex
