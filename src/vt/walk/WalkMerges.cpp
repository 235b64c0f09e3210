// The merge of cells and values where paths meet.
#include "vt/walk/FunctionWalk.h"

namespace tarvex::vt::walk {

SharedOptional<Buffer> mergeBuffers(const SharedOptional<Buffer> &a, const SharedOptional<Buffer> &b) {
  if (a.sameBox(b))
    return a;
  if (!a || !b || a->size != b->size || a->elementSize != b->elementSize ||
      a->single != b->single)
    return std::nullopt;
  Buffer r = *a;
  r.offset = Int128Interval(std::min(a->offset.min, b->offset.min), std::max(a->offset.max, b->offset.max));
  // Strings that end at different places on the two paths: no end is certain.
  if (a->nul != b->nul)
    r.nul = -1;
  r.plainString = a->plainString && b->plainString;
  return r;
}

namespace {

bool sameBuffer(const SharedOptional<Buffer> &a, const SharedOptional<Buffer> &b) {
  if (a.sameBox(b))
    return true;
  if (!a || !b)
    return !a && !b;
  return a->size == b->size && a->elementSize == b->elementSize && a->single == b->single &&
         a->nul == b->nul && a->offset == b->offset && a->literal == b->literal &&
         a->plainString == b->plainString;
}

bool isUninitializedKind(CellKind k) { return k == CellKind::Uninitialized || k == CellKind::PossiblyUninitialized; }

/// What the merge of a cell with a cell that is the same (`sameCell`) changes.
bool sameCellMergeChanges(const Cell &c) {
  return (c.zeroTested && c.zeroDepth != depthMark(branchDepth)) || (isUninitializedKind(c.kind) && c.interval);
}

/// The merge of a cell with a cell that is the same.
void mergeSameCell(Cell &target) {
  if (target.zeroTested)
    target.zeroDepth = depthMark(branchDepth);
  if (isUninitializedKind(target.kind))
    target.interval.reset();
}

/// What a scan of a chunk of cells found, noted on the chunk (see `SharedChunks::chunkNote`):
/// for each question a bit that says it was asked and one for the answer.
enum : uint16_t {
  QuietAsked = 1, Quiet = 2, FixedAsked = 4, Fixed = 8,
  NoPendingAsked = 16, NoPending = 32, NoMaybeNullAsked = 64, NoMaybeNull = 128,
  NoEscapedAsked = 256, NoEscaped = 512,
  /// Every escaped cell was visited by a visit that settles it (see `forEachEscapedCell`).
  EscapedSettled = 1024
};

template <typename Test>
bool noted(const SharedChunks<Cell> &cells, size_t k, uint16_t asked, uint16_t yes, Test test) {
  uint16_t note = cells.chunkNote(k);
  if (!(note & asked)) {
    note |= asked;
    if (llvm::all_of(cells.chunkItems(k), test))
      note |= yes;
    cells.setChunkNote(k, note);
  }
  return note & yes;
}

/// Whether no cell of chunk k holds what the merge of a cell with itself may change at
/// some depth (`sameCellMergeChanges`).
bool quietChunk(const SharedChunks<Cell> &cells, size_t k) {
  return noted(cells, k, QuietAsked, Quiet, [](const Cell &c) {
    return !c.zeroTested && !(isUninitializedKind(c.kind) && c.interval);
  });
}

/// Whether the merge with a cell of no value (`Cell()`, what a path holds for a variable
/// made on another path) leaves the cell as it is, at any depth: what `mergeCell` keeps
/// when its source holds nothing.
bool keptByEmptyMerge(const Cell &c) {
  bool unknown = c.kind == CellKind::Unknown && !c.buffer;
  bool uninitialized = c.kind == CellKind::PossiblyUninitialized && !c.interval;
  return (unknown || uninitialized) && !c.file && !c.real && !c.nullReported && !c.member &&
         !c.pointee && !c.staticPointee && !c.allocation && c.origins.empty() && !c.site &&
         c.life == Life::Alive && !c.zeroTested && !c.pendingAssignment &&
         c.custody == Custody::None && c.fixedStorage == FixedStorage::None;
}

bool keptChunk(const SharedChunks<Cell> &cells, size_t k) {
  return noted(cells, k, FixedAsked, Fixed, keptByEmptyMerge);
}

/// The array terminators both paths agree on.
void mergeArrayEnds(State &target, const State &source) {
  target.earlyEnds |= source.earlyEnds;
  if (target.arrayEnds.empty())
    return;
  std::erase_if(target.arrayEnds, [&](const std::pair<const clang::VarDecl *, int32_t> &end) {
    return std::find(source.arrayEnds.begin(), source.arrayEnds.end(), end) == source.arrayEnds.end();
  });
}

/// Writes `change` to every cell of `s` that passes `test`, skipping the chunks noted to
/// hold none.
template <typename Test, typename Change>
void changeWhere(State &s, uint16_t asked, uint16_t none, Test test, Change change) {
  constexpr size_t chunk = SharedChunks<Cell>::kChunk;
  const SharedChunks<Cell> &cells = s.cells;
  for (size_t k = 0; k * chunk < cells.size(); ++k) {
    if (noted(cells, k, asked, none, [&](const Cell &c) { return !test(c); }))
      continue;
    for (size_t i = k * chunk, end = std::min(cells.size(), (k + 1) * chunk); i < end; ++i)
      if (test(cells[i]))
        change(s.cells.write(i));
  }
}

/// Of two paths' pointers that designate different things (`field`: a variable, a
/// function, a kind of storage), what the merge keeps: a pointer null on one path keeps
/// what it designates on the other; otherwise nothing.
template <typename T, typename Facts> T keptDesignation(const Cell &target, const Cell &source, T Facts::*field) {
  auto designates = [&](const Cell &c) {
    return c.*field != T{} && (c.kind == CellKind::NonNull || c.kind == CellKind::MaybeNull);
  };
  if (target.kind == CellKind::Null && target.*field == T{} && designates(source))
    return source.*field;
  if (source.kind == CellKind::Null && source.*field == T{} && designates(target))
    return target.*field;
  return T{};
}

/// The kind of storage a pointer designates, numbered as `MergedStorage::own`.
inline uint8_t designatedStorage(const Cell &c) {
  if (c.kind != CellKind::NonNull && c.kind != CellKind::MaybeNull)
    return 0;
  if (c.allocation && c.allocator != Allocator::None)
    return static_cast<uint8_t>(c.allocator);
  if (c.kind == CellKind::NonNull && c.pointee && c.pointee->hasLocalStorage())
    return 4;
  if (c.fixedStorage == FixedStorage::Static)
    return 8;
  return c.origins.own;
}

/// Where the storage `designatedStorage` finds was made.
StorageSite designatedSite(const Cell &c) {
  if (c.allocation && c.allocator != Allocator::None)
    return c.allocation;
  if (c.kind == CellKind::NonNull && c.pointee && c.pointee->hasLocalStorage())
    return c.pointee;
  if (c.staticPointee)
    return c.staticPointee;
  return c.site;
}

/// The kinds of storage a merged pointer may designate (the designations of `target` are
/// merged already, its kind not yet): a null pointer on one path takes the other's; two
/// pointers to storage of known kinds keep the first's and add the other's; a pointer to
/// storage of no known kind on either path keeps none. Where the first path's storage was
/// made stays where the merge kept no field that names it.
void mergeStorage(Cell &target, const Cell &source, uint8_t ownT, uint8_t ownS, StorageSite siteT) {
  const MergedStorage before = target.origins;
  if (target.kind == CellKind::Null) {
    target.origins = source.origins;
    target.originsDepth = source.originsDepth;
    target.site = source.site;
  } else if (source.kind != CellKind::Null) {
    if (ownT && ownS) {
      target.origins.others = static_cast<uint8_t>(
          (target.origins.others | source.origins.others | (1u << (ownS - 1))) & ~(1u << (ownT - 1)));
      target.origins.own = 0;
      if (designatedStorage(target) != ownT)
        target.origins.own = ownT;
      if (designatedSite(target).isNull())
        target.site = siteT;
    } else {
      target.origins = {};
    }
    if (target.origins != before)
      target.originsDepth = static_cast<uint16_t>(std::min(branchDepth, 0xffffu));
  }
  // The site holds while it names the storage the pointer designates: the first path's,
  // or storage no deallocation fits (a string literal, a member of a variable, a
  // constant address).
  if (!target.origins.own && target.fixedStorage == FixedStorage::None)
    target.site = nullptr;
}

} // namespace

void clearPendingAssignments(State &s) {
  changeWhere(
      s, NoPendingAsked, NoPending, [](const Cell &c) { return c.pendingAssignment != nullptr; },
      [](Cell &c) { c.pendingAssignment = nullptr; });
}

void forEachPendingCell(const State &s, llvm::function_ref<void(size_t)> visit) {
  constexpr size_t chunk = SharedChunks<Cell>::kChunk;
  const SharedChunks<Cell> &cells = s.cells;
  for (size_t k = 0; k * chunk < cells.size(); ++k) {
    if (noted(cells, k, NoPendingAsked, NoPending, [](const Cell &c) { return !c.pendingAssignment; }))
      continue;
    for (size_t i = k * chunk, end = std::min(cells.size(), (k + 1) * chunk); i < end; ++i)
      if (cells[i].pendingAssignment)
        visit(i);
  }
}

void clearPendingAssignments(State &s, llvm::function_ref<bool(size_t, const Cell &)> clears) {
  forEachPendingCell(s, [&](size_t i) {
    if (clears(i, std::as_const(s.cells)[i]))
      s.cells.write(i).pendingAssignment = nullptr;
  });
}

void forEachPendingAssignment(const State &s, llvm::function_ref<void(const clang::Expr *)> visit) {
  forEachPendingCell(s, [&](size_t i) { visit(s.cells[i].pendingAssignment); });
}

void forEachEscapedCell(const State &s, llvm::function_ref<void(size_t)> visit, bool settles) {
  constexpr size_t chunk = SharedChunks<Cell>::kChunk;
  const SharedChunks<Cell> &cells = s.cells;
  for (size_t k = 0; k * chunk < cells.size(); ++k) {
    if (noted(cells, k, NoEscapedAsked, NoEscaped, [](const Cell &c) { return !c.escaped; }))
      continue;
    if (settles && (cells.chunkNote(k) & EscapedSettled))
      continue;
    size_t end = std::min(cells.size(), (k + 1) * chunk);
    for (size_t i = k * chunk; i < end; ++i)
      if (cells[i].escaped)
        visit(i);
    // The visits wrote the chunk or left it as it was: either way the note now speaks of
    // this sequence's own chunk. A chunk the sequence holds in part may show more cells in
    // a copy that holds it whole; it is not noted.
    if (settles && end == (k + 1) * chunk)
      cells.setChunkNote(k, cells.chunkNote(k) | EscapedSettled);
  }
}

void forgetMaybeNull(State &s) {
  // A pointer that holds what an allocation returned may be null whatever was tested: it
  // stays suspect, and keeps the storage it must release.
  changeWhere(
      s, NoMaybeNullAsked, NoMaybeNull,
      [](const Cell &c) {
        return c.kind == CellKind::MaybeNull && (c.custody == Custody::None || !c.allocation);
      },
      [](Cell &c) { c.kind = CellKind::Unknown; });
}

// A field added to Cell is compared here too, and the size below follows.
static_assert(sizeof(Cell) == 144, "sameCell compares every field of Cell");

bool sameCell(const Cell &a, const Cell &b) {
  return a.kind == b.kind && a.vague == b.vague && a.escaped == b.escaped && a.tested == b.tested &&
         a.zeroTested == b.zeroTested && a.allocator == b.allocator && a.origins == b.origins &&
         a.custody == b.custody && a.life == b.life && a.handedOver == b.handedOver &&
         a.fixedStorage == b.fixedStorage && a.uninitializedBeforeCall == b.uninitializedBeforeCall &&
         a.unwrittenByCall == b.unwrittenByCall && a.nullReported == b.nullReported &&
         a.nonZero == b.nonZero &&
         a.nullDepth == b.nullDepth && a.originsDepth == b.originsDepth && a.lifeDepth == b.lifeDepth && a.zeroDepth == b.zeroDepth &&
         a.loopUninitDepth == b.loopUninitDepth && a.history == b.history && a.pointee == b.pointee &&
         a.staticPointee == b.staticPointee &&
         a.allocation == b.allocation && a.deallocation == b.deallocation && a.site == b.site &&
         a.pendingAssignment == b.pendingAssignment && a.pendingDepth == b.pendingDepth &&
         a.pendingSerial == b.pendingSerial &&
         a.overwritten == b.overwritten && a.overwrittenDepth == b.overwrittenDepth && a.file == b.file &&
         a.real == b.real && a.member == b.member && a.older == b.older && a.serial == b.serial && a.interval == b.interval && sameBuffer(a.buffer, b.buffer);
}

/// Not 0: a test said so, or the cell's integer interval leaves 0 out.
static bool isNonZero(const Cell &c) {
  return c.nonZero || (c.kind == CellKind::Integer && c.interval.excludesZero());
}

void mergeCell(Cell &target, const Cell &source) {
  const uint8_t ownT = designatedStorage(target), ownS = designatedStorage(source);
  // The first path's site matters only where both paths designate storage of known kinds.
  const StorageSite siteT = ownT && ownS ? designatedSite(target) : StorageSite();
  if (target.file != source.file)
    target.file = currentFiles ? currentFiles->merge(target.file, source.file) : 0;
  if (target.real != source.real)
    target.real = currentFloats ? currentFloats->merge(target.real, source.real) : 0;
  target.escaped |= source.escaped;
  target.nullReported = target.nullReported && source.nullReported;
  // Not 0 on both paths, by a test or by the interval (asked only where a test said so).
  if (target.nonZero || source.nonZero)
    target.nonZero = isNonZero(target) && isNonZero(source);
  if (target.member != source.member)
    target.member = keptDesignation(target, source, &Cell::member);
  if (target.pointee != source.pointee)
    target.pointee = keptDesignation(target, source, &Cell::pointee);
  if (target.staticPointee != source.staticPointee)
    target.staticPointee = keptDesignation(target, source, &Cell::staticPointee);
  if (target.allocation != source.allocation) {
    // A pointer null on one path keeps the storage allocated on the other; of storage
    // allocated in two ways on two paths the first path's stays, the other's kind is kept
    // below: either may reach a deallocation.
    if (const clang::Expr *kept = keptDesignation(target, source, &Cell::allocation)) {
      if (kept == source.allocation)
        target.allocation = kept, target.allocator = source.allocator, target.older = source.older,
        target.serial = source.serial;
    } else if (!target.allocation || !source.allocation || target.allocator == source.allocator) {
      target.allocation = nullptr, target.allocator = Allocator::None;
      target.older = ObjectAge::Newest;
      target.serial = 0;
    }
  } else {
    if (target.older != source.older)
      target.older = ObjectAge::OneOfSeveral;
    if (target.serial != source.serial)
      target.serial = ObjectSerial::Unknown;
  }
  if (target.life != source.life) {
    target.life = Life::PossiblyFreed;
    target.lifeDepth = depthMark(branchDepth);
  }
  if (!target.deallocation)
    target.deallocation = source.deallocation;
  if (currentHistory)
    target.history = currentHistory->join(target.history, source.history);
  if (target.kind == source.kind)
    target.tested |= source.tested;
  target.vague |= source.vague;
  if (target.zeroTested != source.zeroTested || target.zeroTested)
    target.zeroDepth = depthMark(branchDepth);
  target.zeroTested |= source.zeroTested;
  target.loopUninitDepth = std::max(target.loopUninitDepth, source.loopUninitDepth);
  if (target.pendingAssignment != source.pendingAssignment) {
    // Unread on both paths, though written at different places: a later overwrite on every
    // path from here loses a value either way. The first path's write stands for both, as
    // unread from where the paths meet.
    if (target.pendingAssignment && source.pendingAssignment) {
      target.pendingDepth = std::min({target.pendingDepth, source.pendingDepth, depthMark(branchDepth)});
      target.pendingSerial = std::min({target.pendingSerial, source.pendingSerial, branchSerial});
    } else {
      target.pendingAssignment = nullptr;
    }
  }
  if (target.overwritten != source.overwritten)
    target.overwritten = nullptr;
  if (target.custody != source.custody)
    target.custody = Custody::Possible;
  target.handedOver |= source.handedOver;
  if (target.fixedStorage != source.fixedStorage)
    target.fixedStorage = keptDesignation(target, source, &Cell::fixedStorage);
  mergeStorage(target, source, ownT, ownS, siteT);
  if (isUninitializedKind(target.kind) || isUninitializedKind(source.kind)) {
    target.kind = target.kind == CellKind::Uninitialized && source.kind == CellKind::Uninitialized
                      ? CellKind::Uninitialized
                      : CellKind::PossiblyUninitialized;
    // Only a possibly uninitialized cell is asked whether a call wrote it.
    target.unwrittenByCall = target.unwrittenByCall && source.unwrittenByCall;
    target.interval.reset();
    return;
  }
  // A pointer null on one path keeps the buffer it points into on the other.
  // Buffers in one box (none on either path, as for integers) merge to themselves.
  if (target.kind == CellKind::Null && !target.buffer && source.kind != CellKind::Null)
    target.buffer = source.buffer;
  else if ((source.kind != CellKind::Null || source.buffer || target.kind == CellKind::Null) &&
           !target.buffer.sameBox(source.buffer))
    target.buffer = mergeBuffers(target.buffer, source.buffer);
  if (target.kind == source.kind) {
    if (target.kind == CellKind::Integer) {
      if (!(target.interval == source.interval)) {
        // Not 0 on either path, though the range that holds both holds 0.
        const bool neitherZero = !target.nonZero && !source.nonZero && isNonZero(target) && isNonZero(source);
        if (!target.interval.hullOnWords(source.interval)) {
          APSIntInterval merged = *target.interval;
          if (mergeIntervalInto(merged, *source.interval))
            target.interval = merged;
          else
            target.kind = CellKind::Unknown, target.interval.reset();
        }
        if (neitherZero && target.kind == CellKind::Integer && !target.interval.excludesZero())
          target.nonZero = true;
      }
    }
    return;
  }
  auto pointer = [](CellKind k) {
    return k == CellKind::Null || k == CellKind::NonNull || k == CellKind::MaybeNull;
  };
  // Null on one path and a pointer the walk knows nothing of on the other: the pointer may
  // be null.
  bool nullOrUnknown = (target.kind == CellKind::Null && source.kind == CellKind::Unknown) ||
                       (target.kind == CellKind::Unknown && source.kind == CellKind::Null);
  if ((pointer(target.kind) && pointer(source.kind)) || nullOrUnknown) {
    // Tested and null on one path: the test says the pointer may be null.
    target.kind = CellKind::MaybeNull;
    target.nullDepth = depthMark(branchDepth);
    target.tested = false;
    return;
  }
  target.kind = CellKind::Unknown;
  target.interval.reset();
}

void mergeInto(State &target, const State &source) {
  if (source.dead)
    return;
  if (target.dead) {
    target = source;
    return;
  }
  // Without the thread analysis every path holds the locks of no lock taken.
  if (pathLocksFollowed)
    target.locks.join(source.locks);
  target.endsWithFullExpression &= source.endsWithFullExpression;
  mergeArrayEnds(target, source);
  // Cell numbers are never reused; a cell made on one path only keeps that path's value
  // (its variable is out of scope where the paths meet).
  size_t n = std::min(target.cells.size(), source.cells.size());
  if (traceWalk)
    for (size_t i = 0; i < n; ++i) {
      CellKind a = std::as_const(target.cells)[i].kind, b = source.cells[i].kind;
      auto initialized = [](CellKind k) {
        return k != CellKind::Uninitialized && k != CellKind::PossiblyUninitialized;
      };
      if ((a == CellKind::Uninitialized && initialized(b)) ||
          (b == CellKind::Uninitialized && initialized(a)))
        threadErrs() << "changing uninit to maybe for tag " << i + 1 << "\n";
    }
  // Cells are written only where the merge changes them, so that chunks the paths still
  // share stay shared; a chunk both hold is the same on both. Both sequences hold every
  // chunk below n, read once each: a write that copies the target's chunk leaves the chunk
  // read here to its other holders as it was, so its cells still show what the copy holds
  // of those not yet merged.
  const SharedChunks<Cell> &before = target.cells;
  constexpr size_t chunk = SharedChunks<Cell>::kChunk;
  for (size_t k = 0; k * chunk < n; ++k) {
    const std::array<Cell, chunk> &cells = before.chunkItems(k), &others = source.cells.chunkItems(k);
    const bool shared = &cells == &others;
    // A shared chunk whose cells the merge leaves alone whatever the depth (noted once
    // while it stays shared) needs no look at its cells.
    if (shared && quietChunk(before, k))
      continue;
    // Cells of variables made on other paths hold no value on this one: where the target
    // keeps its cells through such a merge, the chunk needs no look either.
    if (!shared && source.cells.freshChunk(k) && keptChunk(before, k))
      continue;
    const std::array<uint64_t, chunk> &writes = before.chunkWrites(k), &otherWrites = source.cells.chunkWrites(k);
    const size_t end = std::min(n - k * chunk, chunk);
    for (size_t j = 0; j < end; ++j) {
      const Cell &t = cells[j];
      if (shared || writes[j] == otherWrites[j] || sameCell(t, others[j])) {
        if (sameCellMergeChanges(t))
          mergeSameCell(target.cells.write(k * chunk + j));
      } else {
        mergeCell(target.cells.write(k * chunk + j), others[j]);
      }
    }
  }
  for (size_t i = n; i < source.cells.size(); ++i)
    target.cells.push_back(source.cells[i]);
}

/// Uninitialized or null on one path and not on the other.
static bool setOnOnePath(const Cell &a, const Cell &b) {
  if (a.kind == b.kind || a.escaped || b.escaped)
    return false;
  auto unset = [](CellKind k) { return k == CellKind::Uninitialized || k == CellKind::Null; };
  return unset(a.kind) || unset(b.kind);
}

void findDifferences(const State &target, const State &source, MergedDifferences &differences) {
  if (target.dead || source.dead)
    return;
  // Chunks both hold are the same on both.
  constexpr size_t chunk = SharedChunks<Cell>::kChunk;
  const size_t n = std::min(target.cells.size(), source.cells.size());
  for (size_t k = 0; k * chunk < n; ++k) {
    const std::array<Cell, chunk> &cells = target.cells.chunkItems(k), &others = source.cells.chunkItems(k);
    if (&cells == &others)
      continue;
    for (size_t j = 0, end = std::min(n - k * chunk, chunk); j < end; ++j)
      if (cells[j].real && others[j].real && cells[j].real != others[j].real) {
        differences.push_back({static_cast<uint32_t>(k * chunk + j), {cells[j].real, others[j].real}});
        if (differences.size() == differences.capacity())
          return;
      } else if (setOnOnePath(cells[j], others[j])) {
        differences.push_back({static_cast<uint32_t>(k * chunk + j), {}, true});
        if (differences.size() == differences.capacity())
          return;
      }
  }
}

void mergeInto(State &target, State &&source) {
  if (!source.dead && target.dead) {
    target = std::move(source);
    return;
  }
  mergeInto(target, static_cast<const State &>(source));
}

// A field added to State is exchanged below too (and copied and moved by State), and the
// size follows.
static_assert(sizeof(State) == 96, "exchangeState, and the copies and moves of State, take every field");

void FunctionWalk::exchangeState(State &other) {
  state_.cells.swap(other.cells);
  std::swap(state_.dead, other.dead);
  std::swap(state_.earlyEnds, other.earlyEnds);
  std::swap(state_.endsWithFullExpression, other.endsWithFullExpression);
  state_.arrayEnds.swap(other.arrayEnds);
  if (threads_)
    state_.locks.swap(other.locks);
}

ExprValue FunctionWalk::mergeValues(const ExprValue &a, const ExprValue &b) {
  // Cells of the two values, without their histories and tests: the merged value has none.
  auto cellOf = [](const ExprValue &v) {
    Cell c;
    static_cast<ValueFacts &>(c) = v;
    c.vague = false;
    c.zeroTested = false;
    c.history = 0;
    c.interval = v.interval;
    c.buffer = v.buffer;
    return c;
  };
  Cell ca = cellOf(a);
  mergeCell(ca, cellOf(b));
  ExprValue r;
  static_cast<ValueFacts &>(r) = ca;
  r.vague = a.vague || b.vague;
  r.interval = std::move(ca.interval);
  r.buffer = std::move(ca.buffer);
  return r;
}

} // namespace tarvex::vt::walk
