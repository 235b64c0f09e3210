// The state of a C stream (the FILE object a stream pointer designates) as value tracking
// knows it on one path: how it was opened, whether it is closed, its orientation, which
// operation came last, and where the last operation of each kind happened.
#pragma once
#include "core/UniversalLocation.h"
#include "vt/TriState.h"
#include "vt/Value.h"

#include "llvm/ADT/DenseMap.h"

#include <array>
#include <deque>
#include <optional>
#include <string>

namespace tarvex {

class FileValue final : public ValueBase<FileValue, ValueKind::File> {
public:
  /// The entries of `state`, one per kind of operation.
  enum Operation : unsigned { Read, Written, Flushed, PushedBack, Positioned, Other, OperationCount };
  /// 0 none, 1 byte, 2 wide, 3 unknown.
  enum Orientation : int32_t { NoOrientation = 0, Byte = 1, Wide = 2, UnknownOrientation = 3 };

  /// A stream of which nothing is known.
  FileValue();
  FileValue(const FileValue &) = default;
  /// The value where two paths meet: what both agree on, the rest possible.
  FileValue(const FileValue &first, const FileValue &second);

  std::string toString(unsigned depth) const override;
  /// "closed", "opened", or the letters of the operations that may have come last.
  std::string stateString() const;

  void setOpened(const UniversalLocation &at);
  void markRead(const UniversalLocation &at);
  void markWritten(const UniversalLocation &at);
  void markFlushed();
  void markPushedBack(const UniversalLocation &at);
  void markPositioned();
  void markClosed(const UniversalLocation &at);
  void setOrientation(Orientation o, const UniversalLocation &at);
  /// Code whose effect is unknown had the stream: any operation may have come last.
  void setUnknownState();
  void clearLocations();

  TriState isRead() const { return state[Read]; }
  TriState isWritten() const { return state[Written]; }
  TriState isPushedBack() const { return state[PushedBack]; }

  bool operator==(const FileValue &other) const;

  std::optional<UniversalLocation> openedAt, readAt, writtenAt, orientedAt, closedAt, pushedBackAt;
  std::string fileName;
  std::string modeText = "?";
  TriState readable = TriState::Possibly;
  TriState writable = TriState::Possibly;
  TriState closed = TriState::Possibly;
  Orientation orientation = UnknownOrientation;
  std::array<TriState, OperationCount> state;

private:
  void beginOperation(Operation op);
};

/// The stream states of one walk, numbered from 1 (0 is none). A state is not changed
/// once made: an operation makes a new one, so the paths that share a number share the
/// state, and paths that meet get the merged state.
class FileValuePool {
public:
  uint32_t add(FileValue value);
  FileValue &operator[](uint32_t id) { return values_[id - 1]; }
  /// A new state copied from `id`, to be changed by the caller.
  uint32_t copy(uint32_t id) { return add(FileValue(values_[id - 1])); }
  /// The state of two meeting paths; 0 when either path has none.
  uint32_t merge(uint32_t a, uint32_t b);

private:
  std::deque<FileValue> values_;
  llvm::DenseMap<std::pair<uint32_t, uint32_t>, uint32_t> merged_;
};

} // namespace tarvex
