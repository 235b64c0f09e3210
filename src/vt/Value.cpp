// Values of storage cells: history records, the simple kinds and their merge.
#include "vt/Value.h"

#include "core/InternalError.h"
#include "vt/FloatValue.h"
#include "vt/IntervalConversions.h"

#include "clang/AST/APValue.h"
#include "llvm/ADT/SmallPtrSet.h"

#include <vector>

namespace tarvex {

// Keeps the shared history graph of values and merges the values of converging paths. Each new
// history record links the operands' records and then the value's previous one, so histories form
// a graph with shared parts that can grow very deep. Both destruction and traversal therefore use
// an explicit stack instead of recursion. Merging goes by the target's kind, changes at most the
// target, and returns a result that tells the caller what is left to do.
ValueHistory::~ValueHistory() {
  std::vector<HistoryRef> pending;
  for (HistoryRef &link : links)
    pending.push_back(std::move(link));
  while (!pending.empty()) {
    HistoryRef record = std::move(pending.back());
    pending.pop_back();
    // A use count of 1 means this loop holds the last reference, so the links can be taken over
    // before the record dies. A record with other owners must keep its links. The null test is
    // needed because links moved away stay behind as null pointers, which the record's own
    // destructor queues again.
    if (record && record.use_count() == 1)
      for (HistoryRef &link : record->links)
        pending.push_back(std::move(link));
    // `record` is released here with no links left to recurse into.
  }
}

void forEachHistoryRecord(const HistoryRef &newest,
                          llvm::function_ref<void(const ValueHistory &)> visit) {
  if (!newest)
    return;
  llvm::SmallPtrSet<const ValueHistory *, 32> seen;
  llvm::SmallVector<const ValueHistory *, 32> stack{newest.get()};
  while (!stack.empty()) {
    const ValueHistory *record = stack.pop_back_val();
    // A record can be stacked twice before its first visit: if A links B and C, and C links B,
    // then B is pushed by both. The second pop is dropped here.
    if (!seen.insert(record).second)
      continue;
    visit(*record);
    // Links are pushed in order and popped from the back, so a value's own previous history,
    // linked last, is followed before those of its operands.
    for (const HistoryRef &link : record->links)
      if (link && !seen.contains(link.get()))
        stack.push_back(link.get());
  }
}

Value::~Value() = default;

void Value::addHistory(llvm::StringRef text, clang::SourceRange range,
                       const UniversalLocation &location) {
  addHistoryFrom({}, text, range, location);
}

void Value::addHistoryFrom(llvm::ArrayRef<HistoryRef> operands, llvm::StringRef text,
                           clang::SourceRange range, const UniversalLocation &location) {
  auto record = std::make_shared<ValueHistory>();
  record->location = location;
  record->text = text;
  // The text is taken now, so a caller that wants the new state in the record must change the
  // value before adding history.
  record->printedValue = toString(0);
  record->range = range;
  for (const HistoryRef &operand : operands)
    if (operand)
      record->links.push_back(operand);
  // Moving empties `history`, so this must follow the operand loop: an operand may refer to this
  // very pointer.
  if (history)
    record->links.push_back(std::move(history));
  history = std::move(record);
}

std::string Value::nestedText(const Value &inner, unsigned depth) {
  // A value printed at depth 9 still prints its inner value, at depth 10; one printed at depth 10
  // shows "<...>" in its place.
  return depth >= kMaxPrintDepth ? "<...>" : inner.toString(depth + 1);
}

// Written by hand because the unique_ptr member cannot be copied: the shape is cloned so that each
// copy owns its own. A field added to the class must be added here too, or clone() silently resets
// it to its default.
UnknownValue::UnknownValue(const UnknownValue &other)
    : ValueBase(other), equalityInferenceOnly(other.equalityInferenceOnly),
      shapeFromSubscript(other.shapeFromSubscript), possiblyZero(other.possiblyZero),
      addressNonZero(other.addressNonZero), custodial(other.custodial),
      nulPosition(other.nulPosition), deletedAt(other.deletedAt),
      uninitializedBeforeCall(other.uninitializedBeforeCall),
      fromPointerParameter(other.fromPointerParameter),
      pointeeShape_(other.pointeeShape_ ? other.pointeeShape_->clone() : nullptr) {}

void UnknownValue::setPointeeShape(std::unique_ptr<Value> shape) {
  TRVX_CHECK(shape && shape->getKind() == ValueKind::BufferPointer);
  pointeeShape_ = std::move(shape);
}

std::string UnknownValue::toString(unsigned depth) const {
  std::string text = possiblyZero ? "0?" : "unknown";
  if (pointeeShape_)
    text += "; *(" + nestedText(*pointeeShape_, depth) + ")";
  if (addressNonZero)
    text += "; &!0";
  if (uninitializedBeforeCall)
    text += "; .()?";
  return text;
}

std::unique_ptr<IntegerValue> IntegerValue::fromAPValue(const clang::APValue &constant) {
  TRVX_CHECK(constant.isInt());
  return std::make_unique<IntegerValue>(APSIntInterval(constant.getInt()));
}

ValueMergeResult mergeValueInto(Value &target, const Value &source) {
  switch (target.getKind()) {
  case ValueKind::Integer: {
    // An integer meeting any other kind, even an unknown value, can no longer be described by an
    // interval.
    auto *s = llvm::dyn_cast<IntegerValue>(&source);
    if (!s)
      return ValueMergeResult::BecomesUnknown;
    auto &t = llvm::cast<IntegerValue>(target);
    std::optional<APSIntInterval> hull = mergeIntervals(t.interval, s->interval);
    // No hull means the target's interval stays as it is, and the caller learns that nothing
    // changed.
    if (!hull)
      return ValueMergeResult::Unchanged;
    t.interval = std::move(*hull);
    return ValueMergeResult::Merged;
  }
  case ValueKind::Float: {
    auto *s = llvm::dyn_cast<FloatValue>(&source);
    if (!s)
      return ValueMergeResult::BecomesUnknown;
    auto &t = llvm::cast<FloatValue>(target);
    t.interval = t.interval.hull(s->interval);
    return ValueMergeResult::Merged;
  }
  case ValueKind::Uninitialized:
    if (source.getKind() == ValueKind::Uninitialized)
      return ValueMergeResult::BecomesUnknown;
    // Only one path left the cell uninitialized, so the target keeps its kind and is weakened to
    // "uninitialized?".
    llvm::cast<UninitializedValue>(target).possibly = true;
    return ValueMergeResult::MarkedPossibly;
  case ValueKind::Pointer:
  case ValueKind::ScalarPointer:
  case ValueKind::BufferPointer:
  case ValueKind::Record:
  case ValueKind::File:
    return ValueMergeResult::OwnedByKind;
  case ValueKind::Function:
  case ValueKind::Unknown:
  case ValueKind::Locker:
  case ValueKind::MutexAttr:
  case ValueKind::TryLock:
    // These targets stay whatever the source holds; an unknown target, for instance, does not
    // become an integer because the other path knows one.
    return ValueMergeResult::Unchanged;
  case ValueKind::Void:
  case ValueKind::Nullptr:
  case ValueKind::BoundMemberFunction:
  case ValueKind::MemberLocator:
    return ValueMergeResult::BecomesUnknown;
  }
  // The switch has no default, so compilers can warn when a new ValueKind lacks a merge rule.
  TRVX_UNREACHABLE();
}

} // namespace tarvex
