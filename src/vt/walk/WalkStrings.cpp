// The ends of strings: where the null terminator of the string a buffer holds lies. A
// string literal ends at its last element, and one without a null character before it has
// a known length at a known offset; a string copy leaves the end of its source in
// the destination's buffer; writes that may move a terminator, and calls that may write
// through their arguments, forget the ends copies left before their buffers' ends.
#include "vt/walk/FunctionWalk.h"
#include "ast/ExpressionServices.h"

namespace tarvex::vt::walk {

namespace {

/// The single value of a byte offset that fits the offsets of string ends, or none.
std::optional<int64_t> singleOffset(const Int128Interval &offset) {
  if (!offset.isSingleValue() || offset.min < INT32_MIN || offset.min > INT32_MAX)
    return std::nullopt;
  return int64_t(offset.min);
}

/// Whether an argument of this type may be written through by the callee.
bool mayWriteThrough(clang::QualType t) {
  t = t.getCanonicalType();
  if (t->isArithmeticType() || t->isEnumeralType() || t->isNullPtrType())
    return false;
  if (const auto *p = t->getAs<clang::PointerType>())
    return !p->getPointeeType()->isFunctionType() && !p->getPointeeType().isConstQualified();
  return true;
}

} // namespace

int32_t FunctionWalk::arrayStringEnd(const clang::VarDecl *v) const {
  for (const auto &[array, end] : state_.arrayEnds)
    if (array == v)
      return end;
  return -1;
}

void FunctionWalk::forgetEarlyEnds() {
  if (!state_.earlyEnds)
    return;
  state_.earlyEnds = false;
  state_.arrayEnds.clear();
  for (size_t i = 0; i < state_.cells.size(); ++i)
    if (const Cell &c = state_.cells[i]; c.buffer && c.buffer->endsEarly())
      state_.cells.write(i).buffer->nul = -1;
}

void FunctionWalk::writeThrough(const clang::Expr *target) {
  if (!state_.earlyEnds)
    return;
  // A variable itself is no string's storage; a reference may be.
  const auto *ref = llvm::dyn_cast<clang::DeclRefExpr>(ignoreParenImpCasts(target));
  if (!ref || ref->getDecl()->getType()->isReferenceType())
    forgetEarlyEnds();
}

void FunctionWalk::forgetEarlyEndsAtCall(const clang::CallExpr *call) {
  if (!state_.earlyEnds)
    return;
  bool writes = llvm::isa<clang::CXXMemberCallExpr>(call);
  for (const clang::Expr *arg : call->arguments())
    writes = writes || mayWriteThrough(arg->getType());
  if (writes)
    forgetEarlyEnds();
}

void FunctionWalk::copyStringEnd(const CallValues &values, const clang::CallExpr *call,
                                 ExprValue &result) {
  if (values.size() != 2 || state_.dead)
    return;
  const ExprValue &source = values[1], &target = values[0];
  if (!source.buffer || source.buffer->single || source.buffer->nul < 0 || !target.buffer ||
      target.buffer->single || target.buffer->elementSize != 1 ||
      (target.kind != CellKind::NonNull && target.kind != CellKind::MaybeNull))
    return;
  std::optional<int64_t> from = singleOffset(source.buffer->offset);
  std::optional<int64_t> to = singleOffset(target.buffer->offset);
  if (!from || !to || *from > source.buffer->nul)
    return;
  // The copy ends with its terminator; one that does not fit is the buffer checks' finding.
  int64_t end = *to + (source.buffer->nul - *from);
  if (end < 0 || end >= target.buffer->size.min || end > INT32_MAX)
    return;
  Buffer copied = *target.buffer;
  copied.nul = int32_t(end);
  copied.plainString = false;
  state_.earlyEnds |= copied.endsEarly();
  // The array the destination is (or points into), and the pointer variable it was read from.
  const clang::VarDecl *array = target.pointee;
  if (!array)
    if (const auto *ref = llvm::dyn_cast<clang::DeclRefExpr>(ignoreParenImpCasts(call->getArg(0))))
      if (ref->getType()->isArrayType())
        array = localObject(ref);
  if (array && array->getType()->isArrayType()) {
    std::erase_if(state_.arrayEnds, [&](const auto &e) { return e.first == array; });
    state_.arrayEnds.emplace_back(array, copied.nul);
  }
  if (target.source >= 0 && target.source < int(state_.cells.size()) &&
      state_.cells[target.source].buffer)
    state_.cells.write(target.source).buffer->nul = copied.nul;
  // The copy returns its destination.
  if (call->getType()->isPointerType() && result.kind == CellKind::Unknown) {
    result = target;
    result.source = -1;
    result.custody = Custody::None;
    result.buffer = copied;
  }
}

void FunctionWalk::measuredStringLength(const CallValues &values, ExprValue &result) {
  // A return semantic that said more than the type keeps what it said.
  if (values.size() != 1 || state_.dead || result.kind != CellKind::Integer || result.vague ||
      !result.interval || !result.interval->isWholeRange())
    return;
  const ExprValue &s = values[0];
  if (s.kind != CellKind::NonNull || !s.buffer || !s.buffer->plainString || s.buffer->nul < 0)
    return;
  std::optional<int64_t> offset = singleOffset(s.buffer->offset);
  if (!offset || *offset < 0 || *offset > s.buffer->nul)
    return;
  result = intValue(llvm::APSInt(
      llvm::APInt(result.interval->min.getBitWidth(), uint64_t(s.buffer->nul - *offset)),
      result.interval->isUnsigned()));
}

} // namespace tarvex::vt::walk
