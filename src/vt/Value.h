// Values of storage cells and their history.
#pragma once
#include "core/UniversalLocation.h"
#include "vt/APSIntInterval.h"

#include "clang/Basic/SourceLocation.h"
#include "llvm/ADT/ArrayRef.h"
#include "llvm/ADT/STLFunctionalExtras.h"
#include "llvm/ADT/SmallVector.h"
#include "llvm/ADT/StringRef.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace clang {
class APValue;
}

namespace tarvex {

/// Names a storage cell within a walk; 0 stands for no cell.
using Tag = uint64_t;

/// The kind of a value. Kind 6 names the pointer family (7 and 8); no value has it.
enum class ValueKind : int {
  Void = 0,
  Nullptr = 1,
  Unknown = 2,
  Uninitialized = 3,
  Integer = 4,
  Function = 5,
  Pointer = 6,
  ScalarPointer = 7,
  BufferPointer = 8,
  Record = 9,
  BoundMemberFunction = 10,
  Float = 11,
  File = 12,
  MemberLocator = 13,
  Locker = 14,
  MutexAttr = 15,
  TryLock = 16,
};

/// Kinds 6 to 8.
constexpr bool isPointerKind(ValueKind k) {
  return k == ValueKind::Pointer || k == ValueKind::ScalarPointer ||
         k == ValueKind::BufferPointer;
}

/// One event in the history of a value. Records are shared: by the clones of a value and by
/// the later records that link to them.
struct ValueHistory {
  /// Earlier records that led to this one: the operands' histories, then the value's own
  /// previous history.
  llvm::SmallVector<std::shared_ptr<ValueHistory>, 2> links;
  UniversalLocation location;
  /// What happened; always a constant string.
  llvm::StringRef text;
  /// The value's text when the record was made.
  std::string printedValue;
  clang::SourceRange range;
  /// The message used when the record is reported; none means the plain history entry.
  std::optional<unsigned> diagnostic;

  ValueHistory() = default;
  ValueHistory(const ValueHistory &) = delete;
  ValueHistory &operator=(const ValueHistory &) = delete;
  /// Releases long chains of records held only here without deep recursion.
  ~ValueHistory();
};

using HistoryRef = std::shared_ptr<ValueHistory>;

/// Visits every record reachable from `newest` exactly once, depth first: a record, then
/// the records it links to, the last link first. A record shared by several paths of the
/// history is visited on the first of them only, so shared histories cost their size.
void forEachHistoryRecord(const HistoryRef &newest,
                          llvm::function_ref<void(const ValueHistory &)> visit);

/// Turns an interval known for a computed value back into the interval its source
/// variable must have; the map sets `reversed` when it reverses the order of values.
struct InverseMap {
  std::function<APSIntInterval(const APSIntInterval &, bool &reversed)> mapBack;
  Tag targetTag = 0;
};

/// What a storage cell is known to hold. Each value belongs to one cell (or container value).
class Value {
public:
  /// Nested values at this depth or deeper print as "<...>".
  static constexpr unsigned kMaxPrintDepth = 10;

  explicit Value(ValueKind kind) : kind_(kind) {}
  virtual ~Value() = 0;

  /// A separately owned copy: same kind and fields, shared history records, own copy of the
  /// inverse map.
  virtual std::unique_ptr<Value> clone() const = 0;
  /// The value's text for traces, messages and history records; top-level calls pass 0.
  virtual std::string toString(unsigned depth) const = 0;

  ValueKind getKind() const { return kind_; }

  /// Appends a history record made at `location` (the new record links the previous one).
  void addHistory(llvm::StringRef text, clang::SourceRange range,
                  const UniversalLocation &location);
  /// The same, linking first the operands' histories (in order), then the previous one.
  void addHistoryFrom(llvm::ArrayRef<HistoryRef> operands, llvm::StringRef text,
                      clang::SourceRange range, const UniversalLocation &location);

  /// The text of a value nested in this one printed at `depth`: the inner value at
  /// depth + 1, or "<...>" once the depth limit is reached.
  static std::string nestedText(const Value &inner, unsigned depth);

  HistoryRef history;
  std::optional<InverseMap> inverseMap;

protected:
  Value(const Value &) = default;
  Value &operator=(const Value &) = delete;

private:
  ValueKind kind_;
};

/// Copy-based `clone` for the value classes.
template <class Derived, ValueKind K> class ValueBase : public Value {
public:
  static constexpr ValueKind Kind = K;
  static bool classof(const Value *v) { return v->getKind() == K; }
  std::unique_ptr<Value> clone() const override {
    return std::make_unique<Derived>(static_cast<const Derived &>(*this));
  }

protected:
  ValueBase() : Value(K) {}
  ValueBase(const ValueBase &) = default;
};

class VoidValue final : public ValueBase<VoidValue, ValueKind::Void> {
public:
  VoidValue() = default;
  std::string toString(unsigned depth) const override { return "void"; }
};

class NullptrValue final : public ValueBase<NullptrValue, ValueKind::Nullptr> {
public:
  NullptrValue() = default;
  std::string toString(unsigned depth) const override { return "std::nullptr_t"; }
};

class UninitializedValue final : public ValueBase<UninitializedValue, ValueKind::Uninitialized> {
public:
  UninitializedValue() = default;
  std::string toString(unsigned depth) const override {
    return possibly ? "uninitialized?" : "uninitialized";
  }
  /// Only possibly uninitialized: another path initialized the cell.
  bool possibly = false;
};

/// Nothing is known of the value beyond what its marks say.
class UnknownValue final : public ValueBase<UnknownValue, ValueKind::Unknown> {
public:
  UnknownValue() = default;
  UnknownValue(const UnknownValue &other);
  std::string toString(unsigned depth) const override;

  /// The shape of what the unknown pointer designates: a buffer pointer value (kind 8).
  const Value *pointeeShape() const { return pointeeShape_.get(); }
  void setPointeeShape(std::unique_ptr<Value> shape);
  void dropPointeeShape() { pointeeShape_.reset(); }

  /// Of all integer inferences only one of the kind equal refines the value.
  bool equalityInferenceOnly = false;
  bool shapeFromSubscript = false;
  /// The integer was tested against zero; printed "0?".
  bool possiblyZero = false;
  /// Printed "; &!0".
  bool addressNonZero = false;
  /// A pointer member presumed to own storage.
  bool custodial = false;
  /// Null-terminator position (bytes) carried over from a string copy.
  std::optional<APSIntInterval> nulPosition;
  /// Where a delete expression released the pointee.
  std::optional<UniversalLocation> deletedAt;
  /// A member that was uninitialized before a call made it unknown; printed "; .()?".
  bool uninitializedBeforeCall = false;
  /// The unknown value of a pointer parameter (until new or delete expressions clear it).
  bool fromPointerParameter = false;

private:
  std::unique_ptr<Value> pointeeShape_;
};

class IntegerValue final : public ValueBase<IntegerValue, ValueKind::Integer> {
public:
  explicit IntegerValue(APSIntInterval interval) : interval(std::move(interval)) {}
  /// The single value of an integer constant (internal error for any other constant).
  static std::unique_ptr<IntegerValue> fromAPValue(const clang::APValue &constant);
  std::string toString(unsigned depth) const override { return interval.toString(); }

  APSIntInterval interval;
};

/// What the merge of two converging paths makes of the target's value.
enum class ValueMergeResult {
  Unchanged,      ///< the target keeps its value
  Merged,         ///< the target's value now covers both paths
  MarkedPossibly, ///< an uninitialized target became possibly uninitialized
  BecomesUnknown, ///< the caller replaces the target's value by an unknown value
  OwnedByKind,    ///< pointers, records and FILE values merge by their own rules
};

/// Merges the value of the other path (`source`) into `target` by the kinds' rules.
ValueMergeResult mergeValueInto(Value &target, const Value &source);

} // namespace tarvex
