/*
 * Estimates how many bits the value of an expression can need. A question enters through
 * expressionPrecision, which picks a cache and lets the evaluator find the node's entry. An entry
 * is first sought in the caches; otherwise the node is folded to a constant and measured by its
 * value, or, failing that, worked out from its operands by rules for each kind of node. The
 * results are shared between questions, so they hold only for one unit and one set of flags.
 * Unknown is an answer of its own, and most rules pass it on.
 */
#include "exprs/BitPrecision.h"

#include "ast/ExpressionServices.h"
#include "contexts/LintContextManager.h"

#include "clang/AST/ExprCXX.h"
#include "clang/AST/ExprObjC.h"
#include "clang/AST/StmtVisitor.h"

namespace tarvex {

PrecisionFlags PrecisionFlags::current() {
  const LintContext &context = currentContext();
  return {context.isOn(Flag::pm), context.isOn(Flag::po), context.flag(Flag::pe)};
}

// An unsigned value counts its active bits, so 5u takes 3 and 0u takes 0. A signed one gets a bit
// more for the sign: 5 takes 4. Negative values are flipped first, because their leading ones
// would otherwise all count: -8 becomes 7, three bits, and takes 4 in all, while -1 becomes 0 and
// takes 1.
BitPrecision precisionOfInteger(const llvm::APSInt &value) {
  if (value.isUnsigned())
    return knownPrecision(value.getActiveBits());
  llvm::APInt bits = value;
  if (bits.isNegative())
    bits.flipAllBits();
  return knownPrecision(bits.getActiveBits() + 1);
}

namespace {

BitPrecision precisionOfValue(const clang::APValue &value) {
  if (value.isInt())
    return precisionOfInteger(value.getInt());
  if (value.isFloat()) {
    // Into a 128-bit signed integer, toward zero: an exact conversion counts by the
    // integer, anything else is unknown.
    llvm::APSInt integer(128, /*isUnsigned=*/false);
    bool exact = false;
    llvm::APFloat::opStatus status =
        value.getFloat().convertToInteger(integer, llvm::APFloat::rmTowardZero, &exact);
    // 8.0 converts exactly and counts as the signed integer 8, which is 5 bits; 0.5 loses its
    // fraction and a value beyond 128 bits does not fit, so both stay unknown.
    if (status != llvm::APFloat::opOK || !exact)
      return unknownPrecision;
    return precisionOfInteger(integer);
  }
  return unknownPrecision;
}

bool isArithmetic(clang::QualType type) {
  return !type.isNull() && (type->isIntegralOrEnumerationType() || type->isRealFloatingType() ||
                            type->isComplexType());
}

BitPrecision fewerBits(BitPrecision a, BitPrecision b) { // ties give b
  return a.bitCount < b.bitCount ? a : b;
}
BitPrecision moreBits(BitPrecision a, BitPrecision b) { // ties give b
  return a.bitCount > b.bitCount ? a : b;
}
// The rules that ignore the known flags count an unknown side as 0 bits.
BitPrecision asCounted(BitPrecision p) { return p.isKnown ? p : knownPrecision(0); }

/// Whether `expr` names, or reads, a variable of integer, enumeration, floating or
/// pointer type that is neither const nor constexpr nor a reference: its value may
/// change, so it folds to nothing and the evaluator need not be asked (most leaves of an
/// expression are such).
bool readsChangeableScalar(const clang::Expr *expr) {
  if (const auto *read = llvm::dyn_cast<clang::ImplicitCastExpr>(expr); read && read->getCastKind() == clang::CK_LValueToRValue)
    expr = read->getSubExpr();
  const auto *ref = llvm::dyn_cast<clang::DeclRefExpr>(expr);
  const auto *var = ref ? llvm::dyn_cast<clang::VarDecl>(ref->getDecl()) : nullptr;
  if (!var || !isChangeableVariable(var))
    return false;
  const clang::QualType type = var->getType();
  return type->isIntegralOrEnumerationType() || type->isRealFloatingType() || type->isPointerType();
}

/// Nesting beyond this answers unknown instead of recursing further.
constexpr unsigned maximumDepth = 400;

} // namespace

// The full width of a type in bits, whatever values it holds. A reference counts as the type it
// refers to, and an incomplete enumeration is unknown because it has no size to ask for yet. Of
// the complex types only those with floating elements have a width here, covering both parts.
BitPrecision typePrecision(clang::QualType type, clang::ASTContext &context) {
  if (type.isNull() || type->isDependentType())
    return unknownPrecision;
  if (const auto *reference = type->getAs<clang::ReferenceType>())
    return typePrecision(reference->getPointeeType(), context);
  clang::QualType canonical = type.getCanonicalType();
  if (const auto *enumType = canonical->getAs<clang::EnumType>()) {
    if (!enumType->getDecl()->isComplete())
      return unknownPrecision;
    return knownPrecision(context.getTypeSize(canonical));
  }
  if (canonical->isIntegerType() || canonical->isBitIntType() || canonical->isRealFloatingType())
    return knownPrecision(context.getTypeSize(canonical));
  if (const auto *complex = canonical->getAs<clang::ComplexType>())
    if (complex->getElementType()->isRealFloatingType())
      return knownPrecision(context.getTypeSize(canonical));
  return unknownPrecision;
}

// Answers one question about one expression. The entries it finds go into the cache it was given,
// which may outlive it, while results shortened by the nesting limit stay in the evaluator and
// vanish with it.
class BitPrecisionEvaluator {
public:
  BitPrecisionEvaluator(clang::ASTContext &context, const PrecisionFlags &flags,
                        BitPrecisionCache &cache)
      : context_(context), flags_(flags), cache_(cache) {}

  /// The precision of `expr` with the shift limits applied (every inner use).
  BitPrecision of(const clang::Expr *expr) { return entry(expr).precision; }

  // Without the shift limits the entry is still found first, since a constant keeps the precision
  // of its value either way. Only a left shift that did not fold is worked out again, and that
  // second answer is returned without being stored: the cache holds results with the limits
  // applied, and inner uses rely on that.
  BitPrecision top(const clang::Expr *expr, bool applyShiftLimits) {
    if (applyShiftLimits)
      return of(expr);
    // Only a left shift at the top reads the flag; everything under it is cached as usual.
    if (!expr || expr->isValueDependent())
      return unknownPrecision;
    BitPrecisionCache::Entry base = entry(expr);
    if (base.isConstant)
      return base.precision;
    const clang::Expr *inner = expr->IgnoreParens();
    if (const auto *binary = llvm::dyn_cast<clang::BinaryOperator>(inner))
      if (binary->getOpcode() == clang::BO_Shl || binary->getOpcode() == clang::BO_ShlAssign)
        return structural(inner, /*applyShiftLimits=*/false);
    return base.precision;
  }

private:
  // The single way to a node's result, and the place where recursion is bounded. Null and
  // value-dependent expressions are answered as unknown and not constant before any map is
  // touched, so the rules may pass operands on unchecked.
  BitPrecisionCache::Entry entry(const clang::Expr *expr) {
    if (!expr || expr->isValueDependent())
      return {unknownPrecision, false};
    // The entry is copied out at once, because a later insertion into the map can move its
    // elements.
    if (const BitPrecisionCache::Entry *known = find(expr))
      return *known;
    if (depth_ >= maximumDepth) {
      cutOff_ = true;
      return {unknownPrecision, false};
    }
    // This has to come before the depth is raised: the links of a left chain are then found side
    // by side at this depth instead of each one level below the next.
    leftOperandsFirst(expr);
    // The mark is cleared so that it speaks for this node alone while its result is computed.
    // Afterwards the earlier mark is merged back in, so that an enclosing node also learns that
    // something below it was cut off.
    const bool cutOffBefore = cutOff_;
    cutOff_ = false;
    ++depth_;
    BitPrecisionCache::Entry result = compute(expr);
    --depth_;
    // A result that met the nesting cut-off depends on where the question began: it
    // serves this question only.
    (cutOff_ ? partial_ : cache_.results_)[expr] = result;
    cutOff_ = cutOff_ || cutOffBefore;
    return result;
  }

  // Looks in the lasting results first and then in those of this question. The pointer is good
  // only until the next insertion.
  const BitPrecisionCache::Entry *find(const clang::Expr *expr) const {
    if (auto found = cache_.results_.find(expr); found != cache_.results_.end())
      return &found->second;
    if (!partial_.empty())
      if (auto found = partial_.find(expr); found != partial_.end())
        return &found->second;
    return nullptr;
  }

  /// Along a chain of left operands (`x << a << b ...`, each operator the left operand of
  /// the next) the operands are found from the deepest up, so that no chain is cut off by
  /// the nesting limit and each link is found once. Not through the operators that are
  /// folded whatever their operands are (short-circuit and comma operators): each fold
  /// reads the whole chain below, and the cut-off bounds that.
  void leftOperandsFirst(const clang::Expr *expr) {
    // For `a << 1 << 2 << 3` the chain holds `a << 1 << 2`, then `a << 1`, then the read of `a`
    // and `a` itself; it is worked off from the back.
    llvm::SmallVector<const clang::Expr *, 16> chain;
    for (const clang::Expr *e = expr;;) {
      const clang::Expr *left = nullptr;
      if (const auto *op = llvm::dyn_cast<clang::BinaryOperator>(e); op && !op->isLogicalOp() && !op->isCommaOp())
        left = op->getLHS();
      else if (const auto *paren = llvm::dyn_cast<clang::ParenExpr>(e))
        left = paren->getSubExpr();
      else if (const auto *cast = llvm::dyn_cast<clang::ImplicitCastExpr>(e))
        left = cast->getSubExpr();
      // A link already found ends the walk, as everything below it has been dealt with. That also
      // keeps the calls for the links short: each one meets its own left operand in the maps and
      // collects no chain.
      if (!left || left->isValueDependent() || find(left))
        break;
      chain.push_back(left);
      e = left;
    }
    // With one link or none the ordinary recursion does the same work.
    if (chain.size() < 2)
      return;
    for (auto link = chain.rbegin(); link != chain.rend(); ++link)
      entry(*link);
  }

  /// Whether folding the whole node is worth trying: every operand folded, or the node
  /// is one that folds with operands that do not (sizeof of a variable, a conditional
  /// with a constant condition, short-circuit and comma operators, pointer-typed nodes).
  bool mayFold(const clang::Expr *expr) {
    if (!isArithmetic(expr->getType()))
      return true;
    if (llvm::isa<clang::UnaryExprOrTypeTraitExpr, clang::AbstractConditionalOperator,
                  clang::CallExpr, clang::StmtExpr, clang::ChooseExpr, clang::GenericSelectionExpr,
                  clang::OffsetOfExpr>(expr))
      return true;
    if (const auto *binary = llvm::dyn_cast<clang::BinaryOperator>(expr))
      if (binary->isLogicalOp() || binary->isCommaOp())
        return true;
    // The loop goes on after an operand that is not constant, so each operand has been asked for
    // by the time the structural rules need it. A node without children counts as foldable; a
    // plain variable is then sorted out by readsChangeableScalar.
    bool allConstant = true;
    for (const clang::Stmt *child : expr->children())
      if (const auto *operand = llvm::dyn_cast_or_null<clang::Expr>(child))
        if (!entry(operand).isConstant)
          allConstant = false;
    return allConstant;
  }

  // The second member tells that the node folded, not that its precision is known: 0.5 folds, yet
  // its entry is unknown and constant. Folding goes first because a value gives a tighter answer
  // than the rules, such as 4 bits for `2 + 3` in place of the width of int.
  BitPrecisionCache::Entry compute(const clang::Expr *expr) {
    if (mayFold(expr)) {
      // A literal folds to its value: read without the evaluator.
      if (std::optional<llvm::APSInt> literal = integerLiteralValue(expr))
        return {precisionOfInteger(*literal), true};
      clang::Expr::EvalResult result;
      if (!expr->isTypeDependent() && !readsChangeableScalar(expr) && expr->EvaluateAsRValue(result, context_))
        return {precisionOfValue(result.Val), true};
    }
    return {structural(expr->IgnoreParens(), true), false};
  }

  // The rules for a node that did not fold. The caller has removed the parentheses, and a kind of
  // node without a rule is unknown. The shift flag is handed to the binary operators alone;
  // operands are asked through of(), which applies the limits again.
  BitPrecision structural(const clang::Expr *p, bool applyShiftLimits) {
    if (p->getType()->isDependentType())
      return unknownPrecision;
    if (const auto *ref = llvm::dyn_cast<clang::DeclRefExpr>(p))
      return declarationPrecision(ref);
    if (const auto *binary = llvm::dyn_cast<clang::BinaryOperator>(p))
      return binaryPrecision(binary, applyShiftLimits);
    if (const auto *unary = llvm::dyn_cast<clang::UnaryOperator>(p))
      return unaryPrecision(unary);
    if (const auto *conditional = llvm::dyn_cast<clang::AbstractConditionalOperator>(p)) {
      // An unknown branch counts as 0 bits, so the known one decides; with both unknown the result
      // is a known 0 and not unknown.
      BitPrecision t = asCounted(of(conditional->getTrueExpr()));
      BitPrecision f = asCounted(of(conditional->getFalseExpr()));
      return moreBits(t, f);
    }
    if (const auto *cast = llvm::dyn_cast<clang::CastExpr>(p))
      return castPrecision(cast);
    if (const auto *call = llvm::dyn_cast<clang::CallExpr>(p))
      return typePrecision(call->getCallReturnType(context_), context_);
    if (llvm::isa<clang::UnaryExprOrTypeTraitExpr>(p))
      return knownPrecision(context_.getTypeSize(context_.getSizeType()));
    if (llvm::isa<clang::ArraySubscriptExpr>(p))
      return knownPrecision(sizeOf(p->getType()));
    if (const auto *statement = llvm::dyn_cast<clang::StmtExpr>(p)) {
      // A statement expression has the value of its last statement, provided that is an
      // expression; an empty body or any other ending leaves it unknown.
      const clang::CompoundStmt *body = statement->getSubStmt();
      if (body && !body->body_empty())
        if (const auto *last = llvm::dyn_cast<clang::Expr>(body->body_back()))
          return of(last);
      return unknownPrecision;
    }
    if (const auto *member = llvm::dyn_cast<clang::MemberExpr>(p)) {
      const auto *field = llvm::dyn_cast<clang::FieldDecl>(member->getMemberDecl());
      // A bit-field is as wide as declared, not as its type: a member `unsigned f : 3` gives 3. A
      // width that depends on a template parameter cannot be read yet, so the type decides then.
      if (field && field->isBitField() && !field->getBitWidth()->isValueDependent())
        return knownPrecision(field->getBitWidthValue(context_));
      return typePrecision(p->getType(), context_);
    }
    if (const auto *list = llvm::dyn_cast<clang::InitListExpr>(p)) {
      if (list->getNumInits() != 1)
        return unknownPrecision;
      return boundedBySize(p->getType(), of(list->getInit(0)));
    }
    if (const auto *literal = llvm::dyn_cast<clang::CompoundLiteralExpr>(p))
      return boundedBySize(p->getType(), of(literal->getInitializer()));
    return unknownPrecision;
  }

  // Gives 0 for types that have no fixed size, since the context can be asked only about complete
  // ones. A bound taken from such a type is therefore 0 bits.
  uint32_t sizeOf(clang::QualType type) {
    if (type.isNull() || type->isDependentType() || type->isIncompleteType() ||
        type->isSizelessType())
      return 0;
    return static_cast<uint32_t>(context_.getTypeSize(type));
  }

  BitPrecision boundedBySize(clang::QualType type, BitPrecision inner) {
    if (!inner.isKnown)
      return unknownPrecision;
    return fewerBits(knownPrecision(sizeOf(type)), inner);
  }

  // The name of a function stands for what it returns, so naming a function that returns a 32-bit
  // int gives 32; results that are references, complex or not arithmetic are unknown. Other names
  // count with the full width of their type, as nothing is tracked about the values a variable
  // holds.
  BitPrecision declarationPrecision(const clang::DeclRefExpr *ref) {
    const clang::ValueDecl *decl = ref->getDecl();
    if (llvm::isa<clang::FunctionDecl>(decl)) {
      clang::QualType type = decl->getType();
      if (const auto *pointer = type->getAs<clang::PointerType>())
        type = pointer->getPointeeType();
      const auto *function = type->getAs<clang::FunctionType>();
      if (!function)
        return unknownPrecision;
      clang::QualType result = function->getReturnType();
      if (result->isDependentType() || result->isReferenceType())
        return unknownPrecision;
      return isArithmetic(result) && !result->isComplexType()
                 ? knownPrecision(sizeOf(result))
                 : unknownPrecision;
    }
    clang::QualType type = ref->getType();
    if (type->isIntegralOrEnumerationType() || type->isRealFloatingType())
      return knownPrecision(sizeOf(type));
    return unknownPrecision;
  }

  /// The integer value of an operand when it folds to one.
  std::optional<llvm::APSInt> integerConstant(const clang::Expr *expr) {
    if (!expr || expr->isValueDependent() || expr->isTypeDependent())
      return std::nullopt;
    // The cached entry is asked first, which spares the evaluator for operands known not to fold.
    // A second evaluation is needed for the rest because entries keep the precision but not the
    // value.
    if (!entry(expr).isConstant)
      return std::nullopt;
    clang::Expr::EvalResult result;
    if (expr->EvaluateAsRValue(result, context_) && result.Val.isInt())
      return result.Val.getInt();
    return std::nullopt;
  }

  // Negative values are ruled out because the smallest value of a signed type has a single bit set
  // as well. 1 counts as a power of two, 0 does not.
  bool isPowerOfTwoConstant(const clang::Expr *expr) {
    std::optional<llvm::APSInt> value = integerConstant(expr);
    return value && !value->isNegative() && value->popcount() == 1;
  }

  // Under the flag po a result is held to the width of its type: 40 bits estimated for a 32-bit
  // product become 32. With the flag off, or for a type of unknown width, the estimate passes
  // unchanged and may exceed the type.
  BitPrecision applyPo(BitPrecision result, clang::QualType type, bool notAbove) {
    if (!flags_.po)
      return result;
    BitPrecision limit = typePrecision(type, context_);
    if (limit.isKnown &&
        (notAbove ? limit.bitCount <= result.bitCount : limit.bitCount < result.bitCount))
      return limit;
    return result;
  }

  // A product needs up to the sum of its operands' bits: 3 and 4 unsigned bits give at most 7 * 15
  // = 105, which takes 7. Under the flag pm the wider operand stands for the product instead, and
  // either result then goes through the limit of po.
  BitPrecision multiplicationPrecision(const clang::BinaryOperator *op) {
    BitPrecision l = of(op->getLHS()), r = of(op->getRHS());
    if (!l.isKnown || !r.isKnown)
      return unknownPrecision;
    BitPrecision m = moreBits(l, r);
    clang::QualType lt = op->getLHS()->getType(), rt = op->getRHS()->getType();
    // In `c *= x` the left side is computed in a promoted type that its own expression does not
    // show, so that type is taken from the operator.
    if (const auto *compound = llvm::dyn_cast<clang::CompoundAssignOperator>(op))
      lt = compound->getComputationLHSType();
    // The type the multiplication is done in, needed below only to tell whether it is signed. A
    // floating operand wins over an integer one, and otherwise the higher rank does, with ties
    // going to the right.
    clang::QualType operation;
    bool lf = lt->isRealFloatingType(), rf = rt->isRealFloatingType();
    if (lf && rf)
      operation = context_.getFloatingTypeOrder(lt, rt) > 0 ? lt : rt;
    else if (lf)
      operation = lt;
    else if (rf)
      operation = rt;
    else if (lt->isIntegralOrEnumerationType() && rt->isIntegralOrEnumerationType())
      operation = context_.getIntegerTypeOrder(lt.getUnqualifiedType().getCanonicalType(),
                                               rt.getUnqualifiedType().getCanonicalType()) > 0
                      ? lt
                      : rt;
    else
      operation = rt;
    uint32_t s = l.bitCount + r.bitCount;
    // Two signed operands bring two sign bits and the product needs one, unless both may be
    // negative. An 8-bit value times 5, which has 4 bits, gives 8 + 4 - 1 = 11, enough for -128 *
    // 5 = -640.
    if (operation->isSignedIntegerOrEnumerationType() &&
        (!mayBeNegative(op->getLHS(), context_) || !mayBeNegative(op->getRHS(), context_)))
      --s;
    // Multiplying by a power of two only moves the bits: a 4-bit unsigned value times 8u, also 4
    // bits, is at most 120 and takes 7. The bit is taken off once, even if both sides qualify.
    if (isPowerOfTwoConstant(op->getLHS()) || isPowerOfTwoConstant(op->getRHS()))
      --s;
    BitPrecision result = flags_.pm ? m : knownPrecision(s);
    return applyPo(result, op->getType(), /*notAbove=*/true);
  }

  // An integer quotient is given the width of the dividend, whatever the divisor, except that a
  // constant zero makes it unknown. As soon as one side is floating, the narrower of the two
  // operands decides.
  BitPrecision divisionPrecision(const clang::BinaryOperator *op) {
    BitPrecision l = of(op->getLHS()), r = of(op->getRHS());
    if (!l.isKnown || !r.isKnown)
      return unknownPrecision;
    clang::QualType lt = op->getLHS()->getType(), rt = op->getRHS()->getType();
    if (lt->isRealFloatingType() || rt->isRealFloatingType())
      return fewerBits(l, r);
    if (lt->isIntegralOrEnumerationType() || rt->isIntegralOrEnumerationType()) {
      std::optional<llvm::APSInt> divisor = integerConstant(op->getRHS());
      if (divisor && divisor->isZero())
        return unknownPrecision;
      return l;
    }
    return unknownPrecision;
  }

  BitPrecision remainderPrecision(const clang::BinaryOperator *op) {
    BitPrecision l = of(op->getLHS());
    // A remainder is smaller in size than its divisor, so a constant one bounds it: for a 32-bit
    // `x % 10` the 10 has 5 signed bits and the result is 5. Without a constant only the dividend
    // is left to go by.
    if (std::optional<llvm::APSInt> divisor = integerConstant(op->getRHS())) {
      if (divisor->isZero() || !l.isKnown)
        return unknownPrecision;
      return fewerBits(precisionOfInteger(*divisor), l);
    }
    return l;
  }

  /// The shift count, clamped to [0, width of the left operand's type]: a negative
  /// count or one past the width does not move the estimate by billions of bits.
  std::optional<uint32_t> shiftCount(const clang::BinaryOperator *op) {
    std::optional<llvm::APSInt> count = integerConstant(op->getRHS());
    if (!count)
      return std::nullopt;
    uint32_t width = sizeOf(op->getLHS()->getType());
    if (count->isSigned() && count->isNegative())
      return 0u;
    // The active bits are tested first because getZExtValue needs a value that fits in 64 bits. A
    // count of 40 on a 32-bit operand comes out as 32.
    if (count->getActiveBits() > 32 || count->getZExtValue() > width)
      return width;
    return static_cast<uint32_t>(count->getZExtValue());
  }

  // An 8-bit value shifted left by 3 gives 11. That is the answer without the limits; with them pm
  // brings it back to the operand's 8, and po then holds what remains to the width of the type. A
  // count that is not constant gives the width of the result type at once, with or without the
  // limits.
  BitPrecision shiftLeftPrecision(const clang::BinaryOperator *op, bool applyShiftLimits) {
    BitPrecision l = of(op->getLHS());
    std::optional<uint32_t> k = shiftCount(op);
    if (!k || !l.isKnown)
      return typePrecision(op->getType(), context_);
    BitPrecision r = knownPrecision(l.bitCount + *k);
    if (!applyShiftLimits)
      return r;
    if (flags_.pm && r.bitCount > l.bitCount)
      r = l;
    return applyPo(r, op->getType(), /*notAbove=*/false);
  }

  BitPrecision shiftRightPrecision(const clang::BinaryOperator *op) {
    BitPrecision l = of(op->getLHS());
    std::optional<uint32_t> k = shiftCount(op);
    if (!k || !l.isKnown)
      return typePrecision(op->getLHS()->getType(), context_);
    // 12 bits shifted right by 4 leave 8. Counts from 12 up give 0, since the unsigned subtraction
    // would wrap around below that.
    BitPrecision r = knownPrecision(*k >= l.bitCount ? 0 : l.bitCount - *k);
    return applyPo(r, op->getType(), /*notAbove=*/false);
  }

  // The operator comes as a separate argument because a compound assignment is worked out as its
  // plain counterpart: for `x += y` the kind is BO_Add while the node itself is still the
  // assignment.
  BitPrecision plainPrecision(const clang::BinaryOperator *op, clang::BinaryOperatorKind kind,
                              bool applyShiftLimits) {
    switch (kind) {
    case clang::BO_PtrMemD:
    case clang::BO_PtrMemI:
    case clang::BO_Comma:
      return of(op->getRHS());
    case clang::BO_Mul:
      return multiplicationPrecision(op);
    case clang::BO_Div:
      return divisionPrecision(op);
    case clang::BO_Rem:
      return remainderPrecision(op);
    case clang::BO_Sub:
      // The difference of two pointers has the width of its result type; a pointer minus an
      // integer goes on to the common rule below.
      if (op->getLHS()->getType()->isPointerType() && op->getRHS()->getType()->isPointerType())
        return knownPrecision(sizeOf(op->getType()));
      [[fallthrough]];
    case clang::BO_Add:
    case clang::BO_Xor:
    case clang::BO_Or: {
      BitPrecision l = of(op->getLHS()), r = of(op->getRHS());
      // The wider operand decides and no bit is added for a carry: two 8-bit operands of `+` give
      // 8.
      return l.isKnown && r.isKnown ? moreBits(l, r) : unknownPrecision;
    }
    case clang::BO_And: {
      BitPrecision l = of(op->getLHS()), r = of(op->getRHS());
      // A mask cuts the result down to its own bits: `x & 0xFFu` gives 8 for a wider x, while `x &
      // 0xFF` gives 9, as the signed constant counts a sign bit.
      return l.isKnown && r.isKnown ? fewerBits(l, r) : unknownPrecision;
    }
    case clang::BO_Shl:
      return shiftLeftPrecision(op, applyShiftLimits);
    case clang::BO_Shr:
      return shiftRightPrecision(op);
    case clang::BO_LT:
    case clang::BO_GT:
    case clang::BO_LE:
    case clang::BO_GE:
    case clang::BO_EQ:
    case clang::BO_NE:
    case clang::BO_LAnd:
    case clang::BO_LOr:
      return knownPrecision(1);
    case clang::BO_Assign:
      // Storing 8 bits in a 32-bit variable gives 8, and 32 bits in an 8-bit one also 8. An
      // unknown side counts as 0 and so makes the result a known 0.
      return fewerBits(asCounted(of(op->getLHS())), asCounted(of(op->getRHS())));
    default: // <=>
      return unknownPrecision;
    }
  }

  // The value of a compound assignment is no wider than its target: with a 16-bit x and a 32-bit
  // y, `x += y` gives 16, while `x >>= 4` gives 12. Unknown counts as 0 in the comparison only;
  // the side chosen is returned as it is, so an unknown one stays unknown.
  BitPrecision binaryPrecision(const clang::BinaryOperator *op, bool applyShiftLimits) {
    if (!op->isCompoundAssignmentOp())
      return plainPrecision(op, op->getOpcode(), applyShiftLimits);
    BitPrecision q = plainPrecision(
        op, clang::BinaryOperator::getOpForCompoundAssignment(op->getOpcode()), applyShiftLimits);
    BitPrecision l = of(op->getLHS());
    return asCounted(q).bitCount < asCounted(l).bitCount ? q : l;
  }

  // The prefix increment is the one operator here that adds a bit, so 8 bits become 9; decrements,
  // the postfix forms, signs and complement keep the operand's precision. Address and dereference
  // go by the size of the result type.
  BitPrecision unaryPrecision(const clang::UnaryOperator *op) {
    switch (op->getOpcode()) {
    case clang::UO_AddrOf:
    case clang::UO_Deref:
      return knownPrecision(sizeOf(op->getType()));
    case clang::UO_LNot:
      return knownPrecision(1);
    case clang::UO_PreInc: {
      BitPrecision p = of(op->getSubExpr());
      return p.isKnown ? knownPrecision(p.bitCount + 1) : unknownPrecision;
    }
    case clang::UO_PostInc:
    case clang::UO_PostDec:
    case clang::UO_PreDec:
    case clang::UO_Plus:
    case clang::UO_Minus:
    case clang::UO_Not:
      return of(op->getSubExpr());
    default:
      return unknownPrecision;
    }
  }

  BitPrecision castPrecision(const clang::CastExpr *cast) {
    clang::QualType target = cast->getType();
    const clang::Expr *operand = cast->getSubExpr();
    if (target->isIntegralOrEnumerationType() && operand->getType()->isPointerType())
      return knownPrecision(sizeOf(target));
    BitPrecision p = of(operand);
    if (!p.isKnown)
      return unknownPrecision;
    uint32_t targetSize = sizeOf(target);
    // Narrowing cuts the precision to the target's width, so 32 bits cast to an 8-bit type give 8;
    // widening keeps what the operand has.
    BitPrecision r = p.bitCount <= targetSize ? p : knownPrecision(targetSize);
    clang::QualType source = effectiveExpressionType(operand, context_, flags_.pm, flags_.po);
    // An unsigned value in a wider signed type needs a sign bit on top: an unsigned char of 8 bits
    // converted to int gives 9. At equal width nothing is added. The source type is the effective
    // one, which is found with the same two flags.
    if (target->isSignedIntegerOrEnumerationType() && !source.isNull() &&
        (source->isUnsignedIntegerOrEnumerationType() || source->isBooleanType()) &&
        targetSize > sizeOf(source))
      return knownPrecision(r.bitCount + 1);
    return r;
  }

  clang::ASTContext &context_;
  // Held by reference, so the flags must outlive the evaluator; the temporary made by the short
  // form of expressionPrecision lasts until its call has returned.
  const PrecisionFlags &flags_;
  BitPrecisionCache &cache_;
  /// The results that met the cut-off, for the current question only.
  llvm::DenseMap<const clang::Expr *, BitPrecisionCache::Entry, NodeKeyInfo<clang::Expr>> partial_;
  // Counts the nested computations under way, not the height of the tree, as left chains are
  // worked off at one level.
  unsigned depth_ = 0;
  /// Whether the result being found met the nesting cut-off.
  bool cutOff_ = false;
};

namespace {

/// The results of the unit's questions, while the flags they were found with stay: the
/// checks ask about each operator of a chain, and each question needs all below it.
struct UnitPrecisionResults {
  unsigned generation = ~0u;
  PrecisionFlags flags;
  BitPrecisionCache cache;
};
// One per thread, so that module threads share no results and need no lock.
thread_local UnitPrecisionResults unitPrecisionResults;

// Empties the results as soon as the unit or one of the flags differs from the last question.
// Entries are keyed by node and carry no trace of the flags, so a stale one could not be told from
// a good one.
BitPrecisionCache &unitCache(clang::ASTContext &context, const PrecisionFlags &flags) {
  UnitPrecisionResults &results = unitPrecisionResults;
  const unsigned generation = unitGeneration(context);
  if (results.generation != generation || results.flags.pm != flags.pm || results.flags.po != flags.po ||
      results.flags.pe != flags.pe) {
    results.cache.clear();
    results.generation = generation;
    results.flags = flags;
  }
  return results.cache;
}

} // namespace

// A caller that brings its own cache must clear it itself when the flags or the unit change,
// because only the unit's cache is checked for that. The evaluator is made anew for each question,
// which starts the depth at 0 and drops the cut-off results of the last one.
BitPrecision expressionPrecision(const clang::Expr *expr, clang::ASTContext &context,
                                 bool applyShiftLimits, const PrecisionFlags &flags,
                                 BitPrecisionCache *cache) {
  BitPrecisionEvaluator evaluator(context, flags, cache ? *cache : unitCache(context, flags));
  return evaluator.top(expr, applyShiftLimits);
}

BitPrecision expressionPrecision(const clang::Expr *expr, clang::ASTContext &context,
                                 bool applyShiftLimits) {
  return expressionPrecision(expr, context, applyShiftLimits, PrecisionFlags::current());
}

} // namespace tarvex
