// Stream states: their changes, texts and merge.
#include "vt/FileValue.h"

#include "core/InternalError.h"

namespace tarvex {

namespace {

// An empty or invalid location leaves the field as it was, so an earlier known place is not lost.
void keepIfValid(std::optional<UniversalLocation> &field, const UniversalLocation &at) {
  if (!at.isEmpty() && at.isValid())
    field = at;
}

TriState agree(TriState a, TriState b) { return a == b ? a : TriState::Possibly; }

} // namespace

FileValue::FileValue() { state.fill(TriState::Possibly); }

// Joins the states of two paths: a fact survives only where both agree, and otherwise becomes
// Possibly or unknown. Starting from the default constructor supplies those unknown values.
FileValue::FileValue(const FileValue &first, const FileValue &second) : FileValue() {
  if (first.fileName == second.fileName)
    fileName = first.fileName;
  readable = agree(first.readable, second.readable);
  writable = agree(first.writable, second.writable);
  closed = agree(first.closed, second.closed);
  orientation = first.orientation == second.orientation ? first.orientation : UnknownOrientation;
  // If one path last read and the other last wrote, Read and Written both become Possibly and the
  // state text is "rw?".
  for (unsigned i = 0; i < OperationCount; ++i)
    state[i] = agree(first.state[i], second.state[i]);
  // Locations are kept even when only one side has them, with the first side preferred, so the
  // order of the arguments can change which place is recorded.
  auto either = [](const std::optional<UniversalLocation> &a,
                   const std::optional<UniversalLocation> &b) { return a ? a : b; };
  openedAt = either(first.openedAt, second.openedAt);
  readAt = either(first.readAt, second.readAt);
  writtenAt = either(first.writtenAt, second.writtenAt);
  orientedAt = either(first.orientedAt, second.orientedAt);
  closedAt = either(first.closedAt, second.closedAt);
  pushedBackAt = either(first.pushedBackAt, second.pushedBackAt);
  history = first.history;
}

// Only the latest operation is remembered: all others become No. Passing OperationCount records
// none, which opening and closing use. `closed` is not touched here, so those two set it
// themselves.
void FileValue::beginOperation(Operation op) {
  state.fill(TriState::No);
  if (op != OperationCount)
    state[op] = TriState::Yes;
}

void FileValue::setOpened(const UniversalLocation &at) {
  beginOperation(OperationCount);
  closed = TriState::No;
  orientation = NoOrientation;
  keepIfValid(openedAt, at);
}

void FileValue::markRead(const UniversalLocation &at) {
  beginOperation(Read);
  keepIfValid(readAt, at);
}

void FileValue::markWritten(const UniversalLocation &at) {
  beginOperation(Written);
  keepIfValid(writtenAt, at);
}

void FileValue::markFlushed() { beginOperation(Flushed); }

void FileValue::markPushedBack(const UniversalLocation &at) {
  beginOperation(PushedBack);
  keepIfValid(pushedBackAt, at);
}

void FileValue::markPositioned() { beginOperation(Positioned); }

void FileValue::markClosed(const UniversalLocation &at) {
  beginOperation(OperationCount);
  closed = TriState::Yes;
  keepIfValid(closedAt, at);
}

void FileValue::setOrientation(Orientation o, const UniversalLocation &at) {
  orientation = o;
  keepIfValid(orientedAt, at);
}

// Forgets the last operation and the orientation, but leaves `closed` and the recorded locations
// as they are.
void FileValue::setUnknownState() {
  state.fill(TriState::Possibly);
  orientation = UnknownOrientation;
}

void FileValue::clearLocations() {
  openedAt.reset(), readAt.reset(), writtenAt.reset();
  orientedAt.reset(), closedAt.reset(), pushedBackAt.reset();
}

std::string FileValue::stateString() const {
  // Only a certain close is reported this way; a stream that is possibly closed is described by
  // its operations instead.
  if (closed == TriState::Yes)
    return "closed";
  static const std::pair<Operation, char> letters[] = {
      {Read, 'r'}, {Written, 'w'}, {PushedBack, 'u'}, {Positioned, 'p'}, {Other, 't'}, {Flushed, 'f'}};
  std::string text;
  bool possibly = false;
  for (auto [op, letter] : letters) {
    // Possible operations get their letter too, and a single question mark at the end covers all
    // of them. With every operation at Possibly the text is "rwuptf?"; with every one at No it is
    // "opened".
    if (state[op] != TriState::No)
      text += letter;
    possibly |= state[op] == TriState::Possibly;
  }
  if (possibly)
    text += '?';
  return text.empty() ? "opened" : text;
}

std::string FileValue::toString(unsigned) const {
  static const char *const orientations[] = {"none", "byte", "wide", "unknown"};
  // The orientation indexes the table above, whose entries must follow the order of the
  // enumerators; the check keeps the index inside it.
  TRVX_CHECK(orientation >= NoOrientation && orientation <= UnknownOrientation);
  return "FILE {.filename = " + (fileName.empty() ? std::string("unknown") : '"' + fileName + '"') +
         ", .mode = " + modeText + ", .state = " + stateString() +
         ", .orientation = " + orientations[orientation] + "}";
}

bool FileValue::operator==(const FileValue &other) const {
  // Two places match when both are absent or both have the same location. `history` takes no part
  // in the comparison.
  auto sameAt = [](const std::optional<UniversalLocation> &a, const std::optional<UniversalLocation> &b) {
    return a.has_value() == b.has_value() && (!a || a->location() == b->location());
  };
  return fileName == other.fileName && modeText == other.modeText && readable == other.readable &&
         writable == other.writable && closed == other.closed && orientation == other.orientation &&
         state == other.state && sameAt(openedAt, other.openedAt) && sameAt(readAt, other.readAt) &&
         sameAt(writtenAt, other.writtenAt) && sameAt(orientedAt, other.orientedAt) &&
         sameAt(closedAt, other.closedAt) && sameAt(pushedBackAt, other.pushedBackAt);
}

uint32_t FileValuePool::add(FileValue value) {
  values_.push_back(std::move(value));
  // The size after the push serves as the id, so ids start at 1, 0 is free to mean no value, and
  // an id's element sits at id - 1.
  return uint32_t(values_.size());
}

uint32_t FileValuePool::merge(uint32_t a, uint32_t b) {
  // Merging an id with itself gives that id back, and merging with 0 gives 0, so neither creates a
  // new value.
  if (a == b || !a || !b)
    return a == b ? a : 0;
  // Ordering the pair lets (3, 7) and (7, 3) share one entry. The stored result keeps the argument
  // order of whichever call came first, which decides the preferred locations.
  auto key = std::minmax(a, b);
  auto [it, inserted] = merged_.try_emplace({key.first, key.second}, 0);
  if (inserted) {
    // The merged value is fully built before `add` appends it, so growth of the vector cannot
    // invalidate the two elements being read.
    uint32_t id = add(FileValue(values_[a - 1], values_[b - 1]));
    merged_[{key.first, key.second}] = id;
    return id;
  }
  return it->second;
}

} // namespace tarvex
