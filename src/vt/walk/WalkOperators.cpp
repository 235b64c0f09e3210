// Unary and binary operators, assignments, and their arithmetic on integers and
// pointers.
#include "vt/walk/FunctionWalk.h"
#include "vt/walk/EvaluatedInts.h"
#include "vt/walk/UnitCache.h"
#include "ast/ExpressionServices.h"
#include "vt/Int128Interval.h"

#include "clang/AST/Attr.h"
#include "clang/Basic/SourceManager.h"

namespace tarvex::vt::walk {

ExprValue FunctionWalk::walkUnary(const clang::UnaryOperator *u) {
  const clang::Expr *sub = u->getSubExpr();
  switch (u->getOpcode()) {
  case clang::UO_AddrOf: {
    // The address of an element is no access: one past the end is a valid pointer.
    if (const auto *a = llvm::dyn_cast<clang::ArraySubscriptExpr>(sub->IgnoreParens());
        a && a->getBase()->getType()->isPointerType() && u->getType()->isPointerType()) {
      ExprValue base = walkExpr(a->getBase());
      ExprValue index = walkExpr(a->getIdx());
      checkDereference(a->getBase(), base, a);
      if (base.kind != CellKind::NonNull)
        return {};
      return movePointer(base, index, true, a);
    }
    // A pointer to a field: which field it designates.
    if (u->getType()->isMemberPointerType()) {
      const auto *ref = llvm::dyn_cast<clang::DeclRefExpr>(sub->IgnoreParens());
      const auto *field = ref ? llvm::dyn_cast<clang::FieldDecl>(ref->getDecl()) : nullptr;
      if (!field)
        return {};
      ExprValue r = nonNull();
      r.member = memberLocator(field);
      return r;
    }
    if (verbose_)
      traceLookup(sub);
    walkLValue(sub);
    escape(sub);
    ExprValue r = nonNull();
    if (const auto *ref = llvm::dyn_cast<clang::DeclRefExpr>(sub->IgnoreParens());
        ref && llvm::isa<clang::FunctionDecl>(ref->getDecl()))
      r.member = memberLocator(ref->getDecl());
    r.buffer = singleVariableBuffer(sub, u->getType());
    NamedStorage named = namedStorage(sub);
    r.pointee = named.local;
    r.fixedStorage = isSubobject(sub) ? FixedStorage::Subobject : named.fixed;
    r.staticPointee = named.object;
    if (r.fixedStorage == FixedStorage::Subobject)
      r.site = memberOwner(sub);
    return r;
  }
  case clang::UO_Deref: {
    ExprValue p = walkExpr(sub);
    checkDereference(sub, p, u);
    checkAccessBounds(p, u);
    noteTerminatorRead(p, u);
    return {};
  }
  case clang::UO_PreInc:
  case clang::UO_PostInc:
  case clang::UO_PreDec:
  case clang::UO_PostDec: {
    if (verbose_)
      traceLookup(sub);
    int id = cellIndex(sub);
    if (id < 0) {
      walkLValue(sub);
      writeThrough(sub);
      writeThroughUnknown();
      return unknownOf(u->getType());
    }
    readDesignator(sub);
    readCell(id, sub);
    if (!products_.empty())
      dropProducts(id);
    if (!correlations_.empty())
      dropCorrelations(id);
    Cell &c = state_.cells.write(id);
    ExprValue before = valueOf(c);
    if (c.kind == CellKind::Integer && !declOf_[id]->getType()->isBooleanType()) {
      APSIntInterval stepped = *c.interval;
      if (u->isIncrementOp())
        stepped.increment();
      else
        stepped.decrement();
      c.interval = stepped;
      c.nonZero = false;
    } else if (c.kind == CellKind::Null || c.kind == CellKind::MaybeNull ||
               (c.kind == CellKind::NonNull && (c.buffer || c.allocation))) {
      if (c.kind != CellKind::NonNull)
        checkDereference(sub, before, u);
      ExprValue one = intValue(llvm::APSInt(llvm::APInt(32, 1), false));
      ExprValue moved = movePointer(before, one, u->isIncrementOp(), u);
      if (moved.kind == CellKind::NonNull) {
        Cell &w = state_.cells.write(id);
        w.buffer = moved.buffer;
        w.fixedStorage = moved.fixedStorage;
      }
    } else if (c.kind != CellKind::NonNull && c.kind != CellKind::MaybeNull) {
      setUnknown(id);
    }
    if (isPointerKind(state_.cells[id].kind) && state_.cells[id].custody == Custody::Held &&
        !passCustodyToHolder(id)) {
      report(u->getExprLoc(), u, diag::arith_mod_of_custodian);
      reportHistory(state_.cells[id].history);
    }
    noteHistory(state_, id, u->isIncrementOp() ? "increment" : "decrement", u->getExprLoc(), u);
    if (jumpTargets_.empty())
      notePendingWrite(id, u);
    if (u->isPrefix())
      return valueOf(state_.cells[id]);
    return before;
  }
  case clang::UO_Plus:
  case clang::UO_Extension:
    return walkExpr(sub);
  case clang::UO_Minus:
  case clang::UO_Not:
  case clang::UO_LNot: {
    ExprValue v = walkExpr(sub);
    if (u->getOpcode() == clang::UO_Minus)
      if (const FloatInterval *f = floatOf(v, u->getType())) {
        ExprValue r = floatValue(f->negate());
        r.vague = v.vague, r.history = v.history;
        return r;
      }
    if (u->getOpcode() == clang::UO_Minus && reachesMostNegative(v, u->getType())) {
      report(u->getExprLoc(), u, diag::vt_negate_most_negative_number);
      reportHistory(v.history);
      return unknownOf(u->getType());
    }
    if (v.kind == CellKind::Integer && isIntegerLike(u->getType()) &&
        sameType(*v.interval, u->getType())) {
      ExprValue r = v;
      r.interval = u->getOpcode() == clang::UO_Minus ? v.interval->negate()
                   : u->getOpcode() == clang::UO_Not ? v.interval->complement()
                                                       : v.interval->logicalNot();
      return r;
    }
    if (u->getOpcode() == clang::UO_LNot && isIntegerLike(u->getType())) {
      TriState t = invert(truth(v));
      ExprValue r;
      r.kind = CellKind::Integer;
      r.interval = convertInterval(triStateInterval(t), intWidth(u->getType()),
                                   unsignedType(u->getType()));
      return r;
    }
    return unknownOf(u->getType());
  }
  default:
    walkExpr(sub);
    return unknownOf(u->getType());
  }
}

ExprValue FunctionWalk::walkBinary(const clang::BinaryOperator *b) {
  clang::BinaryOperatorKind op = b->getOpcode();
  if (op == clang::BO_Assign)
    return walkAssignment(b);
  if (b->isCompoundAssignmentOp())
    return walkCompoundAssignment(llvm::cast<clang::CompoundAssignOperator>(b));
  if (op == clang::BO_Comma) {
    walkExpr(b->getLHS());
    return walkExpr(b->getRHS());
  }
  if (op == clang::BO_LAnd || op == clang::BO_LOr || isTruthComparison(b)) {
    State onFalse = deadState();
    TriState t = splitCondition(b, onFalse);
    mergeInto(state_, std::move(onFalse));
    if (!isIntegerLike(b->getType()))
      return {};
    ExprValue r;
    r.kind = CellKind::Integer;
    r.interval = convertInterval(triStateInterval(t), intWidth(b->getType()),
                                 unsignedType(b->getType()));
    return r;
  }
  // The right operand is walked first, as for an assignment.
  ExprValue r = walkExpr(b->getRHS());
  ExprValue l = walkExpr(b->getLHS());
  if (op == clang::BO_Div || op == clang::BO_Rem)
    checkDivision(b, r);
  checkZeroOperands(b, op, l, r);
  if (b->getType()->isPointerType()) {
    bool left = b->getLHS()->getType()->isPointerType();
    const ExprValue &p = left ? l : r;
    if (p.kind == CellKind::Null || p.kind == CellKind::MaybeNull)
      checkDereference(left ? b->getLHS() : b->getRHS(), p, b);
    return movePointer(p, left ? r : l, op == clang::BO_Add, b);
  }
  return arithmetic(op, l, r, b->getType(), b);
}

bool FunctionWalk::isVoidPointer(clang::QualType t) {
  const auto *pt = t->getAs<clang::PointerType>();
  return pt && pt->getPointeeType()->isVoidType();
}

int64_t FunctionWalk::elementSize(clang::QualType pointer) const {
  const auto *pt = pointer->getAs<clang::PointerType>();
  if (!pt)
    return 0;
  clang::QualType e = pt->getPointeeType();
  if (e->isIncompleteType() || e->isDependentType() || e->isSizelessType() ||
      e->isFunctionType() || !e->isConstantSizeType())
    return 0;
  return ast_.getTypeSizeInChars(e).getQuantity();
}

std::optional<Buffer> FunctionWalk::arrayBuffer(clang::QualType array, clang::QualType pointer) const {
  const auto *at = ast_.getAsConstantArrayType(array);
  int64_t element = elementSize(pointer);
  if (!at || element <= 0 || array->isDependentType())
    return std::nullopt;
  return Buffer{ByteSize(ast_.getTypeSizeInChars(array).getQuantity()), element, int128(0)};
}

SharedOptional<Buffer> FunctionWalk::keptArrayBuffer(clang::QualType array, clang::QualType pointer) const {
  // What `arrayBuffer` reads depends on the canonical types alone.
  using Key = std::pair<const clang::Type *, const clang::Type *>;
  static thread_local UnitCache<llvm::DenseMap<Key, SharedOptional<Buffer>>> kept;
  auto [it, inserted] = kept.forGeneration(generation_)
                            .try_emplace(Key{array.getCanonicalType().getTypePtr(),
                                             pointer.getCanonicalType().getTypePtr()});
  if (inserted)
    it->second = arrayBuffer(array, pointer);
  return it->second;
}

bool FunctionWalk::knownSize(const ExprValue &count) {
  return count.kind == CellKind::Integer && count.interval &&
         (!count.vague || count.interval->isSingleValue()) && !count.interval->isWholeRange();
}

std::optional<Buffer> FunctionWalk::allocatedBuffer(const ExprValue &count, const APSIntInterval &each,
                                                   int64_t elementSize) {
  if (!knownSize(count) || each.isWholeRange() || elementSize <= 0)
    return std::nullopt;
  Int128Interval bytes = Int128Interval::fromInterval(*count.interval)
                             .multiply(Int128Interval::fromInterval(each));
  constexpr Int128Interval::Bound kLimit = INT64_MAX;
  if (bytes.max < 0 || bytes.max > kLimit || bytes.min < -kLimit)
    return std::nullopt;
  return Buffer{ByteSize(bytes.min < 0 ? 0 : int64_t(bytes.min), int64_t(bytes.max)), elementSize,
                int128(0)};
}

std::optional<Buffer> FunctionWalk::singleVariableBuffer(const clang::Expr *sub, clang::QualType pointer) const {
  const auto *ref = llvm::dyn_cast<clang::DeclRefExpr>(sub->IgnoreParens());
  const auto *v = ref ? llvm::dyn_cast<clang::VarDecl>(ref->getDecl()) : nullptr;
  if (!v || !v->getType()->isScalarType() || v->getType()->isReferenceType() ||
      v->getType()->isDependentType())
    return std::nullopt;
  int64_t element = elementSize(pointer);
  if (element <= 0 || element != ast_.getTypeSizeInChars(v->getType()).getQuantity())
    return std::nullopt;
  Buffer b{ByteSize(element), element, int128(0)};
  b.single = true;
  return b;
}

bool FunctionWalk::knownAmount(const ExprValue &n) {
  if (n.kind != CellKind::Integer || n.vague || n.interval->isWholeRange())
    return false;
  const APSIntInterval &i = *n.interval;
  APSIntInterval whole(i.getBitWidth(), i.isUnsigned());
  return i.max != whole.max && (i.isUnsigned() || i.min != whole.min);
}

ExprValue FunctionWalk::movePointer(const ExprValue &p, const ExprValue &n, bool forward,
                      const clang::Expr *at) {
  // Allocated storage not yet tested for null moves as when it is not null (its null
  // case is the null check's).
  bool allocated = p.kind == CellKind::MaybeNull && p.allocation;
  if (p.kind != CellKind::NonNull && !allocated)
    return {};
  ExprValue r = nonNull();
  r.history = history_.join(p.history, n.history);
  r.pointee = p.pointee;
  r.fixedStorage = p.fixedStorage;
  r.staticPointee = p.staticPointee;
  if (p.fixedStorage != FixedStorage::None)
    r.site = p.site;
  if (!p.buffer && (p.fixedStorage == FixedStorage::Offset ||
                    (p.allocation && p.fixedStorage == FixedStorage::None))) {
    // Allocated storage of unknown size: moved forward from its beginning, the pointer
    // stays past it; moved otherwise, where it points is not known.
    bool ahead = knownAmount(n) && n.interval->isZero() == TriState::No &&
                 n.interval->isNegative() == TriState::No && forward;
    r.fixedStorage = ahead ? FixedStorage::Offset : FixedStorage::None;
    if (ahead)
      r.allocation = p.allocation, r.older = p.older, r.serial = p.serial;
    return r;
  }
  if (!p.buffer || !knownAmount(n))
    return r;
  if (p.buffer->single) {
    if (n.interval->isZero() == TriState::Yes)
      return r.buffer = p.buffer, r;
    if (n.interval->isZero() == TriState::No)
      reportSingleObjectStep(p, n, at);
    return r;
  }
  r.allocation = p.allocation, r.older = p.older, r.serial = p.serial;
  Buffer b = *p.buffer;
  Int128Interval step = Int128Interval::fromInterval(*n.interval).multiply(int128(b.elementSize));
  b.offset = forward ? b.offset.add(step) : b.offset.subtract(step);
  r.buffer = b;
  if (state_.dead)
    return r;
  Int128Interval size = int128(b.size);
  TriState beyond = b.offset.greater(size);
  // Storage whose size is known only within bounds may well reach that far.
  if (beyond == TriState::Possibly && !b.size.single())
    return r;
  if (beyond == TriState::No) {
    // The address of an element (&v[-1]) names the element before the beginning as a
    // subscript does; a pointer moved there by arithmetic may never be used there.
    unsigned certain = llvm::isa<clang::ArraySubscriptExpr>(at)
                           ? unsigned(diag::negative_subscript)
                           : unsigned(diag::possible_negative_subscript);
    if (reportBeforeBeginning(b, certain, at)) {
      reportHistory(p.history);
      reportHistory(n.history);
      r.buffer.reset();
    }
    return r;
  }
  if (reportExcess(b.offset.subtract(size), beyond, b.size, diag::vt_always_creating_oob_pointer,
                   diag::vt_possibly_creating_oob_pointer, at)) {
    reportHistory(p.history);
    reportHistory(n.history);
  }
  r.buffer.reset();
  return r;
}

ExprValue FunctionWalk::arithmetic(clang::BinaryOperatorKind op, const ExprValue &l, const ExprValue &r,
                     clang::QualType t, const clang::BinaryOperator *e) {
  if (std::optional<ExprValue> f = floatArithmetic(op, l, r, t))
    return *f;
  // 0 divided by anything the walk may know nothing of is 0.
  if (op == clang::BO_Div && l.kind == CellKind::Integer && isIntegerLike(t) &&
      sameType(*l.interval, t) && l.interval->isZero() == TriState::Yes) {
    ExprValue res = l;
    res.history = history_.join(l.history, r.history);
    return res;
  }
  if (l.kind != CellKind::Integer || r.kind != CellKind::Integer || !isIntegerLike(t))
    return unknownOf(t);
  const APSIntInterval &a = *l.interval, &b = *r.interval;
  bool shift = op == clang::BO_Shl || op == clang::BO_Shr;
  if (!sameType(a, t) || (!shift && !sameType(b, t)))
    return unknownOf(t);
  // Multiplied by -1, the most negative value stays negative.
  if (op == clang::BO_Mul && b.isSingleValue() && b.isSigned() && b.min.isAllOnes() &&
      reachesMostNegative(l, t)) {
    report(e->getExprLoc(), e, diag::vt_negate_most_negative_number);
    reportHistory(l.history);
    return unknownOf(t);
  }
  if (std::optional<ExprValue> known = unknownOperandResult(op, l, r, t, e))
    return *known;
  ExprValue res;
  res.kind = CellKind::Integer;
  res.history = history_.join(l.history, r.history);
  // A result computed from an operand the walk knows nothing of is too vague to report.
  res.vague = l.vague || r.vague || a.isWholeRange() || b.isWholeRange();
  switch (op) {
  case clang::BO_Add: res.interval = a.add(b); break;
  case clang::BO_Sub: res.interval = a.subtract(b); break;
  case clang::BO_Mul: res.interval = a.multiply(b); break;
  case clang::BO_And: {
    res.interval = a.bitAnd(b);
    // A non-negative operand bounds the result by [0, its maximum] (its bits only).
    const APSIntInterval *bound = nullptr;
    for (const APSIntInterval *x : {&a, &b})
      if (x->isNonNegative() == TriState::Yes && (!bound || x->max < bound->max))
        bound = x;
    if (bound && !res.interval->isSingleValue())
      res.interval = APSIntInterval(makeZero(a.getBitWidth(), a.isUnsigned()), bound->max);
    break;
  }
  case clang::BO_Or: res.interval = a.bitOr(b); break;
  case clang::BO_Xor: res.interval = a.bitXor(b); break;
  case clang::BO_Div:
  case clang::BO_Rem:
    if (b.isZero() != TriState::No)
      return unknownOf(t);
    res.interval = op == clang::BO_Div ? a.divide(b) : a.remainder(b);
    break;
  case clang::BO_Shl:
  case clang::BO_Shr: {
    // The shift count in the left operand's type, when it is a valid count.
    APSIntInterval count = b;
    llvm::APSInt limit(llvm::APInt(64, a.getBitWidth()), false);
    APSIntInterval c64 = toInt64Interval(count);
    if (c64.min.isNegative() || c64.max.getExtValue() >= static_cast<int64_t>(a.getBitWidth()))
      return unknownOf(t);
    count = convertInterval(count, a.getBitWidth(), a.isUnsigned());
    if (op == clang::BO_Shl && a.isSigned() && a.isNegative() != TriState::No)
      return unknownOf(t);
    res.interval = op == clang::BO_Shl ? a.shiftLeft(count) : a.shiftRight(count);
    (void)limit;
    break;
  }
  default:
    return unknownOf(t);
  }
  return res;
}

bool FunctionWalk::reachesMostNegative(const ExprValue &v, clang::QualType t) const {
  // A value the walk knows nothing of is not suspected of anything.
  if (v.kind != CellKind::Integer || v.vague || v.interval->isWholeRange() ||
      !t->isSignedIntegerOrEnumerationType() || !sameType(*v.interval, t))
    return false;
  return v.interval->min.isMinSignedValue();
}

std::optional<ExprValue> FunctionWalk::unknownOperandResult(clang::BinaryOperatorKind op, const ExprValue &l,
                                                           const ExprValue &r, clang::QualType t,
                                                           const clang::BinaryOperator *e) {
  const APSIntInterval &a = *l.interval, &b = *r.interval;
  auto unknown = [](const ExprValue &v) { return v.vague || v.interval->isWholeRange(); };
  ExprValue res;
  res.kind = CellKind::Integer;
  res.history = history_.join(l.history, r.history);
  // Bounded, but still a value the walk knows nothing of: too vague to report.
  res.vague = true;
  llvm::APSInt zero = makeZero(a.getBitWidth(), a.isUnsigned());
  // An unsigned value divided by an amount that is not 0: below that amount.
  if (op == clang::BO_Rem && unknown(l) && !unknown(r) && b.isZero() == TriState::No &&
      (b.isUnsigned() || !b.min.isNegative()) &&
      unsignedType(e->getLHS()->IgnoreImpCasts()->getType())) {
    res.interval = APSIntInterval(zero, b.max - makeOne(b.getBitWidth(), b.isUnsigned()));
    return res;
  }
  // A mask on a value the walk knows nothing of: the mask's bits, of the width of the
  // value (a bit-field's own).
  if (op != clang::BO_And || unknown(l) == unknown(r))
    return std::nullopt;
  bool maskRight = unknown(l);
  const APSIntInterval &m = maskRight ? b : a;
  const clang::Expr *other = (maskRight ? e->getLHS() : e->getRHS())->IgnoreImpCasts();
  if (!m.isSingleValue())
    return std::nullopt;
  // The width of the masked value before its promotion, or of its bit-field.
  clang::QualType ot = other->getType();
  if (!isIntegerLike(ot) || intWidth(ot) > a.getBitWidth())
    return std::nullopt;
  unsigned w = intWidth(ot);
  if (const clang::FieldDecl *f = other->getSourceBitField(); f && f->getBitWidthValue(ast_) < w)
    w = f->getBitWidthValue(ast_);
  if (w == 0)
    return std::nullopt;
  llvm::APInt c = m.min.trunc(w);
  bool signedOther = ot->isSignedIntegerOrEnumerationType();
  if (!m.min.isNegative() || m.isUnsigned()) {
    // A signed value is sign-extended: its promotion may set any bit of the mask.
    llvm::APInt bits = signedOther ? llvm::APInt(m.min) : c.zext(a.getBitWidth());
    res.interval = APSIntInterval(zero, llvm::APSInt(bits, a.isUnsigned()));
    return res;
  }
  if (currentContext().isOn(Flag::au))
    return unknownOf(t);
  if (signedOther) {
    if (a.isUnsigned())
      return std::nullopt;
    llvm::APInt lo = llvm::APInt::getSignedMinValue(w).sext(a.getBitWidth());
    llvm::APInt hi = c;
    hi.clearBit(w - 1);
    res.interval = APSIntInterval(llvm::APSInt(lo, a.isUnsigned()),
                                  llvm::APSInt(hi.zext(a.getBitWidth()), a.isUnsigned()));
  } else {
    res.interval = APSIntInterval(zero, llvm::APSInt(c.zext(a.getBitWidth()), a.isUnsigned()));
  }
  return res;
}

void FunctionWalk::checkDivision(const clang::BinaryOperator *b, const ExprValue &divisor) {
  if (!isIntegerLike(b->getRHS()->getType()) || divisor.kind != CellKind::Integer ||
      divisor.vague || state_.dead || !generalWalk())
    return;
  const clang::Expr *core = ignoreParenImpCasts(b->getRHS());
  if (core->isIntegerConstantExpr(ast_))
    return; // the compiler speaks about constant divisors
  if (divisor.interval->isZero() == TriState::No)
    return;
  // A variable a test showed not to be 0.
  if (int id = cellIndex(core); id >= 0 && std::as_const(state_.cells)[id].nonZero)
    return;
  // The divisor before the usual conversions must not span its whole type.
  if (!isIntegerLike(core->getType()))
    return;
  APSIntInterval whole(intWidth(core->getType()),
                       unsignedType(core->getType()));
  APSIntInterval wideWhole = convertInterval(whole, divisor.interval->getBitWidth(),
                                             divisor.interval->isUnsigned());
  // A divisor the walk knows nothing of is not suspect, unless a test said it may be 0
  // (and the division is not in a branch entered since, which a related test may guard).
  if ((wideWhole.min == divisor.interval->min && wideWhole.max == divisor.interval->max) ||
      divisor.interval->isWholeRange()) {
    int id = cellIndex(core);
    if (!divisor.zeroTested || id < 0 || state_.cells[id].zeroDepth < depthMark(branchDepth))
      return;
  }
  report(b->getOperatorLoc(), b, diag::vt_divide_by_zero);
  reportHistory(divisor.history);
}

void FunctionWalk::readPointerOfDesignator(const clang::Expr *target) {
  const clang::Expr *designator = nullptr;
  target = ignoreParens(target);
  if (const auto *u = llvm::dyn_cast<clang::UnaryOperator>(target); u && u->getOpcode() == clang::UO_Deref)
    designator = u->getSubExpr();
  else if (const auto *b = llvm::dyn_cast<clang::BinaryOperator>(target); b && b->getOpcode() == clang::BO_PtrMemD)
    designator = b->getRHS();
  const auto *read = designator ? llvm::dyn_cast<clang::ImplicitCastExpr>(ignoreParens(designator)) : nullptr;
  if (!read || read->getCastKind() != clang::CK_LValueToRValue)
    return;
  if (int id = cellIndex(read->getSubExpr()); id >= 0)
    readCell(id, read->getSubExpr());
}

ExprValue FunctionWalk::walkAssignment(const clang::BinaryOperator *b) {
  if (verbose_)
    traceLookup(b->getLHS());
  int id = cellIndex(b->getLHS());
  if (id < 0) {
    MemberValues copied = memberValues(copiedRecord(b->getRHS()));
    const std::vector<bool> targetEscaped = copied.cells ? escapedFlags(memberCells(b->getLHS())) : std::vector<bool>();
    const clang::Expr *outerTarget = writeTarget_;
    writeTarget_ = b->getLHS()->IgnoreParens();
    writeAfterEnd_ = false;
    walkLValue(b->getLHS());
    bool afterEnd = writeAfterEnd_;
    writeTarget_ = outerTarget;
    ExprValue v = walkExpr(b->getRHS());
    checkAddressEscape(b, v);
    if (b->getType()->isPointerType())
      takeCustody(assignedFrom(v, b->getRHS())), handOverDerived(b->getRHS());
    if (!afterEnd)
      writeThrough(b->getLHS());
    if (copied.cells)
      assignCopiedMembers(b->getLHS(), copied, targetEscaped, b);
    else
      writeThroughUnknown();
    return v;
  }
  // `p = realloc(p, n)`: where realloc fails, p's storage stays and the assignment loses it.
  const uint8_t reallocated =
      b->getType()->isPointerType() && reallocatesItself(b) ? state_.cells[id].custody : Custody::None;
  ExprValue v = walkExpr(b->getRHS());
  if (state_.dead)
    return v;
  readDesignator(b->getLHS());
  checkAddressEscape(b, v);
  hooks_.threads.noteAccess(b, ownerOf_[id], vt::ThreadAccess::Write);
  Cell &c = state_.cells.write(id);
  // Overwritten on every path from the earlier assignment (not in a branch entered since),
  // and read on no path walked so far (a branch that read it may have returned).
  if (c.pendingAssignment && !c.escaped && generalWalk() && !readWrites_.contains(c.pendingAssignment) &&
      llvm::isa<clang::VarDecl>(declOf_[id])) {
    const unsigned reach = pendingReach(c);
    if (branchDepth <= reach) {
      report(b->getOperatorLoc(), b, diag::write_after_assignment_without_read)
          << static_cast<const clang::NamedDecl *>(declOf_[id]);
      report(c.pendingAssignment->getExprLoc(), c.pendingAssignment, diag::note_previous_assignment);
    } else if (!c.overwritten) {
      // Overwritten on this branch's paths: told where every path met did the same.
      c.overwritten = c.pendingAssignment;
      c.overwrittenDepth = depthMark(reach);
      firstOverwrites_.try_emplace(c.overwritten, b);
      if (!llvm::is_contained(overwrittenCells_, id))
        overwrittenCells_.push_back(id);
    }
  }
  if (b->getType()->isPointerType()) {
    if (reallocated != Custody::None)
      c.custody = reallocated;
    checkCustodialTarget(id, takeCustody(assignedFrom(v, b->getRHS())), b, false), handOverDerived(b->getRHS());
  }
  assignValue(id, v);
  noteProduct(id, b->getRHS());
  if (lastChoice_.node || !correlations_.empty())
    correlateAssigned(id, b->getRHS(), v.real);
  noteHistory(state_, id, "assignment", b->getOperatorLoc(), b, v.history);
  // Zero assigned is a deliberate reset, not a value meant to be read.
  notePendingWrite(id, b, b->getRHS());
  return v;
}

bool FunctionWalk::reallocatesItself(const clang::BinaryOperator *b) const {
  const auto *call = llvm::dyn_cast<clang::CallExpr>(b->getRHS()->IgnoreParenCasts());
  const auto *target = llvm::dyn_cast<clang::DeclRefExpr>(b->getLHS()->IgnoreParens());
  if (!call || !target || call->getNumArgs() < 1)
    return false;
  const FunctionSemantics *semantics = analyzer_.semanticsOf(directCalleeOf(call));
  const auto *given = llvm::dyn_cast<clang::DeclRefExpr>(call->getArg(0)->IgnoreParenCasts());
  return semantics && semantics->functionKind == FunctionKind_realloc && given &&
         given->getDecl() == target->getDecl();
}

ExprValue FunctionWalk::walkCompoundAssignment(const clang::CompoundAssignOperator *b) {
  if (verbose_)
    traceLookup(b->getLHS());
  int id = cellIndex(b->getLHS());
  ExprValue r = walkExpr(b->getRHS());
  if (id < 0) {
    walkLValue(b->getLHS());
    if (b->getOpcode() == clang::BO_DivAssign || b->getOpcode() == clang::BO_RemAssign)
      checkDivision(b, r);
    writeThrough(b->getLHS());
    writeThroughUnknown();
    return unknownOf(b->getType());
  }
  readDesignator(b->getLHS());
  readCell(id, b->getLHS());
  Cell &c = state_.cells.write(id);
  ExprValue l = valueOf(c);
  clang::QualType ct = b->getComputationLHSType();
  if (l.kind == CellKind::Integer && isIntegerLike(ct))
    l.interval = convertInterval(*l.interval, intWidth(ct),
                                 unsignedType(ct));
  clang::BinaryOperatorKind op = clang::BinaryOperator::getOpForCompoundAssignment(b->getOpcode());
  if (op == clang::BO_Div || op == clang::BO_Rem)
    checkDivision(b, r);
  checkZeroOperands(b, op, l, r);
  ExprValue res;
  clang::QualType rt = b->getComputationResultType();
  if (b->getType()->isPointerType()) {
    checkCustodialTarget(id, takeCustody(r), b, true);
    res = movePointer(l, r, op == clang::BO_Add, b);
  } else {
    res = arithmetic(op, l, r, rt, b);
    if (res.real && b->getType()->isRealFloatingType())
      res = convertFloat(res, b->getType());
    if (res.kind == CellKind::Integer && isIntegerLike(b->getType()))
      res.interval = convertInterval(*res.interval, intWidth(b->getType()),
                                     unsignedType(b->getType()));
  }
  uint32_t previous = c.history;
  assignValue(id, res);
  state_.cells.write(id).history = previous;
  noteHistory(state_, id, "compound assignment", b->getOperatorLoc(), b, r.history);
  // Inside a loop or switch the next pass or label may read it.
  if (jumpTargets_.empty())
    notePendingWrite(id, b);
  return valueOf(state_.cells[id]);
}

/// Whether `e` plainly cannot be a constant: a read of a variable that is neither const nor
/// constexpr, or a call of a function that is neither constexpr nor built in (a null
/// pointer constant of type nullptr_t aside). The evaluator would fail on either; asking
/// it costs far more.
static bool plainlyNoConstant(const clang::Expr *e) {
  if (e->getType()->isNullPtrType())
    return false;
  if (const auto *ref = llvm::dyn_cast<clang::DeclRefExpr>(e)) {
    const auto *var = llvm::dyn_cast<clang::VarDecl>(ref->getDecl());
    return var && !var->isConstexpr() && !var->getType().isConstQualified() &&
           !var->getType()->isReferenceType() && !var->getType()->isDependentType();
  }
  if (const auto *call = llvm::dyn_cast<clang::CallExpr>(e)) {
    const clang::FunctionDecl *callee = directCalleeOf(call);
    return callee && !callee->isConstexpr() && !callee->getBuiltinID() &&
           !llvm::isa<clang::CXXMethodDecl>(callee);
  }
  return false;
}

/// The same for operations that need the values of all their operands (arithmetic,
/// bitwise and comparison operators, not those that may skip one; negations; fields and
/// elements): an operand that plainly is no constant makes the operation none. Down one
/// operand at a time, so that long chains cost no recursion.
static bool plainlyNoConstantOperation(const clang::Expr *e) {
  while (true) {
    if (const auto *b = llvm::dyn_cast<clang::BinaryOperator>(e)) {
      if (!b->isAdditiveOp() && !b->isMultiplicativeOp() && !b->isShiftOp() && !b->isBitwiseOp() &&
          !b->isComparisonOp())
        return false;
      if (plainlyNoConstant(b->getRHS()->IgnoreParenCasts()))
        return true;
      e = b->getLHS()->IgnoreParenCasts();
    } else if (const auto *u = llvm::dyn_cast<clang::UnaryOperator>(e)) {
      clang::UnaryOperatorKind op = u->getOpcode();
      if (op != clang::UO_Minus && op != clang::UO_Plus && op != clang::UO_Not && op != clang::UO_LNot &&
          op != clang::UO_Deref)
        return false;
      e = u->getSubExpr()->IgnoreParenCasts();
    } else if (const auto *m = llvm::dyn_cast<clang::MemberExpr>(e)) {
      // A field only: a static member or an enumerator named through an object is read
      // without the object.
      if (!llvm::isa<clang::FieldDecl>(m->getMemberDecl()))
        return false;
      e = m->getBase()->IgnoreParenCasts();
    } else if (const auto *a = llvm::dyn_cast<clang::ArraySubscriptExpr>(e)) {
      if (plainlyNoConstant(a->getIdx()->IgnoreParenCasts()))
        return true;
      e = a->getBase()->IgnoreParenCasts();
    } else {
      return plainlyNoConstant(e);
    }
  }
}

bool FunctionWalk::isZeroConstant(const clang::Expr *e) const {
  e = ignoreParenCasts(e);
  if (zeroIsWrite_)
    return false;
  // The common case, answered without the evaluator.
  if (const auto *literal = llvm::dyn_cast<clang::IntegerLiteral>(e))
    return literal->getValue().isZero();
  if (e->isValueDependent() || plainlyNoConstantOperation(e))
    return false;
  // An integer null pointer constant is a constant expression of value 0, which the
  // evaluation (kept per expression) finds too: the front end's test of a null pointer
  // constant checks and evaluates the expression once more.
  if (!e->getType()->isIntegerType())
    return e->isNullPointerConstant(ast_, clang::Expr::NPC_ValueDependentIsNotNull);
  std::optional<llvm::APSInt> v = evaluatedInt(e, ast_);
  return v && v->isZero();
}

void FunctionWalk::notePendingWrite(int id, const clang::Expr *write, const clang::Expr *assigned) {
  // A postfix step whose old value is used leaves its new value to be read as well.
  const auto *step = llvm::dyn_cast<clang::UnaryOperator>(write);
  if (state_.dead || insideTry_ || (write != discardedAssignment_ && !(step && step->isPostfix())))
    return;
  // A called body writing a variable of the walked function (through a pointer or a
  // reference it was given, which made the variable escaped): the write is the walked
  // function's to read only under flag cw. Another escaped variable keeps no write
  // waiting. The cell is written only where it changes, so that the paths may go on
  // sharing it.
  const bool calleeWrite = !frames_.empty() && size_t(id) < frames_.front()->cellMark &&
                           llvm::isa<clang::VarDecl>(declOf_[id]);
  if (!calleeWrite && std::as_const(state_.cells)[id].escaped)
    return;
  if (assigned && isZeroConstant(assigned))
    return;
  if (calleeWrite) {
    if (!calleeWritesOwned_) {
      if (std::as_const(state_.cells)[id].pendingAssignment)
        state_.cells.write(id).pendingAssignment = nullptr;
      return;
    }
    calleeWriteCalls_.try_emplace(write, frames_.front()->location());
  }
  Cell &c = state_.cells.write(id);
  c.pendingAssignment = write;
  c.pendingDepth = depthMark(branchDepth);
  c.pendingSerial = branchSerial;
}

void FunctionWalk::checkWritesOverwrittenOnEveryPath() {
  if (overwrittenCells_.empty() || state_.dead || abandoned_ || !generalWalk())
    return;
  size_t kept = 0;
  for (int id : overwrittenCells_) {
    const Cell &c = std::as_const(state_.cells)[id];
    if (!c.overwritten)
      continue;
    if (branchDepth > c.overwrittenDepth) {
      overwrittenCells_[kept++] = id;
      continue;
    }
    const clang::Expr *write = c.overwritten;
    state_.cells.write(id).overwritten = nullptr;
    if (readWrites_.contains(write))
      continue;
    const clang::Expr *by = firstOverwrites_.lookup(write);
    report(llvm::cast<clang::BinaryOperator>(by)->getOperatorLoc(), by,
           diag::write_after_assignment_without_read)
        << static_cast<const clang::NamedDecl *>(declOf_[id]);
    report(write->getExprLoc(), write, diag::note_previous_assignment);
  }
  overwrittenCells_.resize(kept);
}

bool FunctionWalk::unreadWriteMatters(clang::QualType t) {
  return !t.isVolatileQualified() && !t.isConstQualified() && !t->isReferenceType() &&
         !t->isRecordType();
}

const llvm::SmallVector<const clang::VarDecl *, 4> &
FunctionWalk::blockLocals(const clang::CompoundStmt *block) {
  auto [it, inserted] = blockLocals_.try_emplace(block);
  if (inserted)
    for (const clang::Stmt *s : block->body())
      if (const auto *ds = llvm::dyn_cast<clang::DeclStmt>(s))
        for (const clang::Decl *d : ds->decls())
          if (const auto *v = llvm::dyn_cast<clang::VarDecl>(d);
              v && v->hasLocalStorage() && unreadWriteMatters(v->getType()) &&
              !v->hasAttr<clang::CleanupAttr>())
            it->second.push_back(v);
  return it->second;
}

const clang::Expr *FunctionWalk::unreadWrite(const clang::VarDecl *v) const {
  auto it = cellOf_.find(v);
  return it == cellOf_.end() ? nullptr : unreadWrite(it->second);
}

const clang::Expr *FunctionWalk::unreadWrite(int id) const {
  if (id >= static_cast<int>(state_.cells.size()))
    return nullptr;
  const Cell &c = state_.cells[id];
  return c.escaped && !calleeWriteCalls_.contains(c.pendingAssignment) ? nullptr : c.pendingAssignment;
}

void FunctionWalk::checkWritesAtBlockEnd(const clang::CompoundStmt *block) {
  if (state_.dead || !generalWalk() || abandoned_)
    return;
  // A write that a path read before it left the block (by a return, a break, a goto) was
  // used, though the paths that reach the end did not read it.
  forEachUnreadAtEnd(block, [&](const clang::VarDecl *v, const clang::Expr *write) {
    if (auto read = readWrites_.find(write); read == readWrites_.end() || !read->second)
      reportUnreadWrite(block->getRBracLoc(), block, v, write);
  });
}

void FunctionWalk::reportUnreadWrite(clang::SourceLocation at, const void *node,
                                     const clang::VarDecl *v, const clang::Expr *write) {
  report(at, node, diag::exit_after_assignment_without_read)
      << static_cast<const clang::NamedDecl *>(v);
  report(write->getExprLoc(), write, diag::note_previous_assignment);
}

clang::SourceLocation FunctionWalk::writeLocation(const clang::Expr *write) const {
  auto it = calleeWriteCalls_.find(write);
  return it == calleeWriteCalls_.end() ? write->getExprLoc() : it->second;
}

void FunctionWalk::checkWritesAtReturn(const clang::ReturnStmt *ret) {
  if (state_.dead || !generalWalk() || abandoned_)
    return;
  const clang::SourceManager &sm = ast_.getSourceManager();
  clang::SourceLocation at = ret->getBeginLoc();
  auto before = [&sm](clang::SourceLocation a, clang::SourceLocation b) {
    return sm.isBeforeInTranslationUnit(sm.getExpansionLoc(a), sm.getExpansionLoc(b));
  };
  // Only a write made on the way to the return, after the innermost statement that holds
  // it began (after its condition), and read on no path walked so far: a value that other
  // paths read (an assignment before an error check, a value a returning branch read) is
  // not reported where one path leaves.
  clang::SourceLocation from;
  for (auto scope = openScopes_.rbegin(); scope != openScopes_.rend() && from.isInvalid();
       ++scope) {
    const clang::Stmt *s = scope->opener;
    if (!s)
      continue;
    if (const auto *i = llvm::dyn_cast<clang::IfStmt>(s))
      from = i->getCond()->getEndLoc();
    else if (const auto *w = llvm::dyn_cast<clang::WhileStmt>(s))
      from = w->getCond()->getEndLoc();
    else if (const auto *f = llvm::dyn_cast<clang::ForStmt>(s))
      from = f->getRParenLoc();
    else if (const auto *sw = llvm::dyn_cast<clang::SwitchStmt>(s))
      from = sw->getCond()->getEndLoc();
    else
      from = s->getBeginLoc();
  }
  if (from.isInvalid())
    return;
  // The blocks the return leaves, innermost first; only locals declared before it.
  for (auto scope = openScopes_.rbegin(); scope != openScopes_.rend(); ++scope) {
    const auto *block = llvm::dyn_cast_or_null<clang::CompoundStmt>(scope->opener);
    if (!block)
      continue;
    // The variable's unread write first: most have none, and the order of locations is
    // the costlier question.
    forEachUnreadAtEnd(block, [&](const clang::VarDecl *v, const clang::Expr *write) {
      if (!readWrites_.contains(write) && before(v->getLocation(), at) &&
          before(from, writeLocation(write)))
        reportUnreadWrite(at, ret, v, write);
    });
  }
}

void FunctionWalk::checkZeroOperands(const clang::BinaryOperator *b, clang::BinaryOperatorKind op,
                                     const ExprValue &l, const ExprValue &r) {
  if (!conditionsReported() || state_.dead || !isIntegerLike(b->getType()))
    return;
  auto zero = [&](const clang::Expr *e, const ExprValue &v) {
    if (v.kind != CellKind::Integer || v.interval->isZero() != TriState::Yes ||
        e->HasSideEffects(ast_, true))
      return false;
    // A constant written as 0 (a literal, a macro or enumerator standing for 0) is meant.
    return !e->isIntegerConstantExpr(ast_);
  };
  using clang::BinaryOperatorKind;
  auto in = [op](std::initializer_list<BinaryOperatorKind> set) {
    return std::find(set.begin(), set.end(), op) != set.end();
  };
  if (in({clang::BO_Mul, clang::BO_Div, clang::BO_Rem, clang::BO_Shl, clang::BO_Shr,
          clang::BO_And}) &&
      zero(b->getLHS(), l))
    reportZeroOperand(b->getLHS(), false, b->getOpcodeStr(), l.history);
  if (in({clang::BO_Mul, clang::BO_Add, clang::BO_Sub, clang::BO_Shl, clang::BO_Shr,
          clang::BO_And, clang::BO_Or}) &&
      zero(b->getRHS(), r))
    reportZeroOperand(b->getRHS(), true, b->getOpcodeStr(), r.history);
}

} // namespace tarvex::vt::walk
