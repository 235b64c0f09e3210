// The values the walk of a function body keeps: a cell per tracked variable, the state of
// all cells on one path, the value of an expression, and where values came from.
#pragma once

#include "ta/WalkThreads.h"
#include "vt/APSIntInterval.h"
#include "vt/FileValue.h"
#include "vt/FloatInterval.h"
#include "vt/Int128Interval.h"
#include "vt/walk/SharedChunks.h"
#include "vt/walk/SharedOptional.h"

#include "clang/AST/Decl.h"
#include "clang/AST/Expr.h"
#include "clang/AST/Stmt.h"
#include "llvm/ADT/PointerUnion.h"
#include "llvm/ADT/SmallVector.h"
#include "llvm/ADT/STLFunctionalExtras.h"
#include "llvm/ADT/STLFunctionalExtras.h"

#include <array>
#include <cstdint>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

namespace tarvex::vt::walk {

constexpr unsigned kMaxDepth = 400;

/// What a cell (or an expression) is known to hold.
enum class CellKind : uint8_t {
  Uninitialized,
  PossiblyUninitialized,
  Unknown,
  Integer,     ///< `interval` holds the values
  Null,        ///< a null pointer
  NonNull,     ///< a pointer known not to be null
  MaybeNull,   ///< null on one path, not null on another
};

/// The size in bytes of storage whose element count the walk knows within bounds
/// (new int[n] with n in 0:9 holds 0:36 bytes); a single value for arrays.
struct ByteSize {
  int64_t min = 0;
  int64_t max = 0;
  ByteSize() = default;
  ByteSize(int64_t exact) : min(exact), max(exact) {}
  ByteSize(int64_t lo, int64_t hi) : min(lo), max(hi) {}
  bool single() const { return min == max; }
  bool operator==(const ByteSize &) const = default;
};

/// Where a non-null pointer points inside an object of known size (an array): sizes and
/// the offset in bytes, the offset as a 128-bit signed interval (on machine words: a
/// buffer is copied whenever a path changes it, and bounds that wide on the heap made
/// each copy two allocations).
struct Buffer {
  ByteSize size;
  int64_t elementSize = 0;
  Int128Interval offset = Int128Interval::wholeRange();
  /// The pointer points to a single variable, not into an array: any step away from it
  /// is suspect.
  bool single = false;
  /// The string the buffer holds has no null character before its terminator (`nul`): a
  /// string literal without one, whose length the walk then knows at any known offset.
  bool plainString = false;
  /// Where the string the buffer holds ends: the byte offset of its null terminator from
  /// the buffer's start, or -1 when that is not known.
  int32_t nul = -1;
  /// Under the step debugger: the string literal the buffer is, whose storage has a cell.
  const clang::StringLiteral *literal = nullptr;
  /// A terminator before the buffer's last element: an access between the two reads
  /// past the end of the string.
  bool endsEarly() const { return !single && nul >= 0 && nul < size.min - elementSize; }
};

/// The buffer of two merged pointer values: the hull of the offsets into the same kind of
/// buffer, else none.
SharedOptional<Buffer> mergeBuffers(const SharedOptional<Buffer> &a, const SharedOptional<Buffer> &b);

/// How the storage a pointer points to was allocated (the order of the alternatives of
/// message 424).
enum class Allocator : uint8_t { None, New, NewArray, Malloc };

/// Where paths met with pointers to storage of different kinds (allocated by new, new[]
/// or malloc, automatic, static): the kinds of the storage either may designate, as the
/// descriptions of message 424 number them. `own`: the first path's (plus 1, 0 for none)
/// where the merge kept no designation of it; `others`: a bit per description for the
/// storage of the other paths that the first path's is not.
struct MergedStorage {
  uint8_t own = 0;
  uint8_t others = 0;
  bool empty() const { return !own && !others; }
  bool operator==(const MergedStorage &) const = default;
};

/// Where storage was made, for the note "allocated here": the declaration of a variable,
/// or the expression that allocated the storage or is it (a string literal).
using StorageSite = llvm::PointerUnion<const clang::VarDecl *, const clang::Expr *>;

/// Storage a pointer points to that no deallocation fits, whatever allocated it. Offset:
/// past the beginning of allocated storage whose size the walk does not know.
enum class FixedStorage : uint8_t { None, Static, ConstantAddress, Subobject, Offset };

/// The custody of a pointer: whether it holds allocated storage that must be released
/// through it. Paths that differ make it possible.
namespace Custody {
constexpr uint8_t None = 0, Held = 1, Possible = 2;
}

/// One allocating expression runs again in a loop or in each call of the function that
/// holds it, and makes another object each time: a pointer to storage it made counts the
/// objects the expression made since on its path (0: its newest). Where paths met with
/// different counts the pointer designates one of the newest of several paths, no longer
/// known; so does one aged past the last count.
namespace ObjectAge {
constexpr uint16_t Newest = 0, OneOfSeveral = UINT16_MAX;
/// The count once the expression made another object.
constexpr uint16_t aged(uint16_t older) { return older >= OneOfSeveral - 1 ? OneOfSeveral : uint16_t(older + 1); }
}

/// Which object of its allocating expression a pointer designates, whatever the path: the
/// number of objects the expression made in the walk before it. Paths that meet with the
/// same object keep it where their counts of newer objects differ. Unknown where they met
/// with different objects, or past the last number.
namespace ObjectSerial {
constexpr uint16_t Unknown = UINT16_MAX;
}

/// Whether two pointers (cells or values) to storage of one allocating expression designate
/// one object of it: their counts on the path and their numbers agree where both are known,
/// and one of them is. (A value held while the expression ran again keeps its count; a
/// value recorded in another walk, replayed, has a number of that walk.)
template <class A, class B> bool sameHeapObject(const A &a, const B &b) {
  if (!a.allocation || a.allocation != b.allocation)
    return false;
  const bool counts = a.older != ObjectAge::OneOfSeveral && b.older != ObjectAge::OneOfSeveral;
  const bool numbers = a.serial != ObjectSerial::Unknown && b.serial != ObjectSerial::Unknown;
  return (counts || numbers) && (!counts || a.older == b.older) && (!numbers || a.serial == b.serial);
}

/// Whether the storage a pointer points to was deallocated: on every path that reaches
/// this point, or on some of them.
namespace Life {
constexpr uint8_t Alive = 0, Freed = 1, PossiblyFreed = 2;
}

/// What a cell and the value of an expression both hold, as plain values: a cell's value
/// is made by copying them as one block.
struct ValueFacts {
  CellKind kind = CellKind::Unknown;
  /// The cell's value came from a state the walk forgot (loops, calls, labels) and was
  /// only narrowed since: too vague for messages that need a reason.
  bool vague = false;
  /// Whether the pointer owns the storage it points to (see `Custody`). On an unknown
  /// value: a pointer member a destructor or cleanup function is presumed to release. A
  /// value read from a variable is a copy and holds none; a new allocation's holds it.
  uint8_t custody = Custody::None;
  /// The storage the pointer points to was deallocated (see `Life`).
  uint8_t life = Life::Alive;
  /// An integer a condition tested against zero: it may be zero wherever the paths of
  /// the test meet again.
  bool zeroTested = false;
  /// How the storage a pointer points to the beginning of was allocated (`allocation`),
  /// and the kinds of storage it may point to on paths joined to this one.
  Allocator allocator = Allocator::None;
  MergedStorage origins;
  FixedStorage fixedStorage = FixedStorage::None;
  /// The newest record of the value's history (see `History`); 0 for none.
  uint32_t history = 0;
  /// The local variable a non-null pointer points to (its address, or into it).
  const clang::VarDecl *pointee = nullptr;
  /// The variable of static storage a pointer points to (its address, or into it
  /// as an array); the thread analysis asks which shared variable a pointer argument reaches.
  const clang::VarDecl *staticPointee = nullptr;
  /// Where the storage a pointer points to the beginning of was allocated.
  const clang::Expr *allocation = nullptr;
  /// Where the storage the pointer points to was deallocated: the deallocation, or the
  /// block a local variable ended with.
  const clang::Stmt *deallocation = nullptr;
  /// Where the storage the pointer points to was made when no field above names it: a
  /// string literal, or the first path's storage where paths met (`MergedStorage::own`).
  StorageSite site;
  /// The state of the stream a FILE pointer designates (see `FileValuePool`); 0 for none.
  uint32_t file = 0;
  /// The interval of a floating value (see `FloatPool`); 0 for none.
  uint32_t real = 0;
  /// The field a pointer to member designates, or the function a function pointer
  /// designates (see `FunctionWalk::memberLocator`); 0 for none.
  uint32_t member = 0;
  /// Which of the objects made at `allocation` the pointer designates, as a count on the
  /// path (see `ObjectAge`) and as a number in the walk (see `ObjectSerial`).
  uint16_t older = ObjectAge::Newest;
  uint16_t serial = 0;
};
static_assert(std::is_trivially_copyable_v<ValueFacts>);

/// The fields of a cell that are plain values: they copy as one block of bytes, so that a
/// chunk of cells copied on its first write costs a few wide moves per cell.
struct CellFacts : ValueFacts {
  /// The cell's address escaped: calls and writes through pointers may change it.
  bool escaped = false;
  /// Null or not null because a condition tested it, not because of what was assigned.
  bool tested = false;
  /// The pointer was handed to code that may keep it (a call, a constructor, an object's
  /// initializer): its storage need not be released where the variable ends.
  bool handedOver : 1 = false;
  /// A member of a constructor's object that was uninitialized before a call of a member
  /// function that may have initialized it.
  bool uninitializedBeforeCall : 1 = false;
  /// A cell that may be uninitialized where a walked call began, which no path of the
  /// callee has written so far (every write drops it; where paths meet, a cell that may be
  /// uninitialized keeps it only if both paths hold it): the call tells a callee that sets
  /// it on some paths from one that leaves it alone.
  bool unwrittenByCall : 1 = false;
  /// A use of the null pointer the cell holds was reported (flag up at 1: not again).
  bool nullReported : 1 = false;
  /// An integer a test showed not to be 0 while its interval holds 0 between its bounds
  /// (one range cannot leave it out): a later bound at 0 leaves 0 out, and a division by it
  /// is not suspect. Any write of the cell drops it.
  bool nonZero : 1 = false;
  /// For a pointer to storage of several kinds (`origins`): how deeply branched the walk
  /// was where the paths met.
  uint16_t originsDepth = 0;
  /// For a pointer null on some paths: how deeply branched the walk was where the paths
  /// met. A use inside a branch entered later may be guarded by a related test. Depths are
  /// kept as `depthMark` makes them, and compared with the mark of the walk's depth.
  uint16_t nullDepth = 0;
  /// The same for storage deallocated on some paths, and for an integer tested against 0.
  uint16_t lifeDepth = 0;
  uint16_t zeroDepth = 0;
  /// A variable a loop sets, uninitialized or null when the loop was entered: the branch
  /// depth of the loop's body. A use in a branch of the body may follow a pass that set it.
  uint16_t loopUninitDepth = 0;
  /// The last assignment, while its value has not been read.
  const clang::Expr *pendingAssignment = nullptr;
  /// An assignment whose value a deeper branch overwrote before any read: where the paths
  /// meet and every one of them overwrote it, it was never read.
  const clang::Expr *overwritten = nullptr;
  /// How deeply branched the walk was at that assignment: an assignment in a deeper
  /// branch overwrites it on some paths only.
  uint16_t pendingDepth = 0;
  /// How deeply branched the walk was at `overwritten`.
  uint16_t overwrittenDepth = 0;
  /// `branchSerial` at the pending assignment: a branch of its depth entered later is not
  /// the one that made it, which has ended.
  uint32_t pendingSerial = 0;
};
static_assert(std::is_trivially_copyable_v<CellFacts>);

/// The integer intervals of cells wider than 64 bits (rare: 128-bit integers), numbered from
/// 0 in the order they were kept, for the walk running on the calling thread. A walk's cells
/// end with it, so the walk empties the pool at its end (its storage stays for the next).
std::vector<APSIntInterval> &wideCellIntervals();

/// The integer interval of a cell as plain words, read as a `std::optional<APSIntInterval>`:
/// the bits of the bounds at their width, the width (0 for none) and the signedness; a
/// wider interval is numbered in `wideCellIntervals`. So a cell copies, compares and ends
/// as bytes. Reading gives a value: a change is made by assigning a new interval.
class CellInterval {
public:
  CellInterval() = default;
  CellInterval(std::nullopt_t) {}
  CellInterval(const APSIntInterval &interval) { keep(interval); }
  CellInterval(const std::optional<APSIntInterval> &interval) {
    if (interval)
      keep(*interval);
  }
  /// `APSIntInterval::wholeRange(width, isUnsigned)`, its bounds set as words where they fit.
  [[gnu::always_inline]] static CellInterval wholeRange(unsigned width, bool isUnsigned) {
    if (width - 1 >= 64) [[unlikely]]
      return wideWholeRange(width, isUnsigned);
    CellInterval r;
    r.width_ = static_cast<uint8_t>(width);
    r.isUnsigned_ = isUnsigned;
    r.lo_ = isUnsigned ? 0 : uint64_t(1) << (width - 1);
    r.hi_ = llvm::maskTrailingOnes<uint64_t>(width - !isUnsigned);
    return r;
  }

  explicit operator bool() const { return width_ != 0; }
  bool has_value() const { return width_ != 0; }
  void reset() { width_ = 0; }

  /// The interval (the cell must hold one). Made in place at each read: most are of one word.
  [[gnu::always_inline]] const APSIntInterval operator*() const {
    if (width_ == kWide) [[unlikely]]
      return wideInterval();
    // Bounds of one word: no path for wider ones.
    if (width_ > 64)
      __builtin_unreachable();
    return APSIntInterval(width_, isUnsigned_, lo_, hi_);
  }
  /// `->` on the interval read (`c.interval->min`).
  struct Read {
    const APSIntInterval value;
    const APSIntInterval *operator->() const { return &value; }
  };
  Read operator->() const { return Read{**this}; }
  [[gnu::always_inline]] operator std::optional<APSIntInterval>() const {
    if (!width_)
      return std::nullopt;
    return **this;
  }

  unsigned getBitWidth() const { return width_ == kWide ? wideCellIntervals()[lo_].getBitWidth() : width_; }
  bool isUnsigned() const { return isUnsigned_; }
  /// `(*this)->isWholeRange()`, on the words.
  bool isWholeRange() const {
    if (width_ == kWide)
      return wideCellIntervals()[lo_].isWholeRange();
    return lo_ == (isUnsigned_ ? 0 : uint64_t(1) << (width_ - 1)) &&
           hi_ == llvm::maskTrailingOnes<uint64_t>(width_ - !isUnsigned_);
  }

  /// Where paths meet: the hull of two intervals of one width and signedness up to 64 bits,
  /// made on the words (as `mergeIntervalInto` makes it); false, with this interval as it
  /// was, for any other pair.
  bool hullOnWords(const CellInterval &other) {
    if (width_ != other.width_ || isUnsigned_ != other.isUnsigned_ || width_ == kWide || !width_)
      return false;
    // The bits of a signed bound with its sign bit flipped are in the order of its values.
    const uint64_t flip = isUnsigned_ ? 0 : uint64_t(1) << (width_ - 1);
    if ((other.lo_ ^ flip) < (lo_ ^ flip))
      lo_ = other.lo_;
    if ((hi_ ^ flip) < (other.hi_ ^ flip))
      hi_ = other.hi_;
    return true;
  }

  /// `(*this)->isZero() == TriState::No`, on the words where they fit.
  bool excludesZero() const {
    if (width_ == kWide)
      return wideCellIntervals()[lo_].isZero() == TriState::No;
    if (!width_)
      return false;
    // The bits of a signed bound with its sign bit flipped are in the order of its values.
    const uint64_t flip = isUnsigned_ ? 0 : uint64_t(1) << (width_ - 1);
    return (lo_ ^ flip) > flip || (hi_ ^ flip) < flip;
  }

  /// Both hold none, or both the same width, signedness and bounds.
  bool operator==(const CellInterval &other) const {
    if (width_ != other.width_ || (width_ && isUnsigned_ != other.isUnsigned_))
      return false;
    if (width_ == kWide)
      return lo_ == other.lo_ || wideCellIntervals()[lo_] == wideCellIntervals()[other.lo_];
    return !width_ || (lo_ == other.lo_ && hi_ == other.hi_);
  }

private:
  // A history record keeps an interval in the same words.
  friend class History;
  static constexpr uint8_t kWide = 65;
  [[gnu::noinline]] APSIntInterval wideInterval() const { return wideCellIntervals()[lo_]; }
  [[gnu::noinline]] static CellInterval wideWholeRange(unsigned width, bool isUnsigned) {
    return CellInterval(APSIntInterval::wholeRange(width, isUnsigned));
  }
  void keep(const APSIntInterval &interval) {
    isUnsigned_ = interval.isUnsigned();
    if (const unsigned width = interval.getBitWidth(); width <= 64) {
      width_ = static_cast<uint8_t>(width);
      lo_ = interval.min.getZExtValue(), hi_ = interval.max.getZExtValue();
    } else {
      std::vector<APSIntInterval> &wide = wideCellIntervals();
      width_ = kWide;
      lo_ = wide.size();
      wide.push_back(interval);
    }
  }

  uint64_t lo_ = 0, hi_ = 0;
  uint8_t width_ = 0;
  bool isUnsigned_ = false;
};
static_assert(std::is_trivially_copyable_v<CellInterval> && std::is_trivially_destructible_v<CellInterval>);

/// What the walk knows of a tracked variable: the plain fields, then the buffer, the one
/// that owns storage.
struct Cell : CellFacts {
  CellInterval interval;
  SharedOptional<Buffer> buffer;
};

/// Where values came from, for the supplemental messages 831 that follow a finding. Records
/// live in one pool per walk and are numbered from 1; a record links to the older records
/// its value was made from. A join (no text) only links the histories of merged paths.
/// Records are made only while message 831 may be issued; the value they yield is kept as
/// a value and printed only when the record is reported.
class History {
public:
  /// What a record keeps of a pointer (non-null or maybe null): its buffer and custody, and
  /// the value of the variable it points to. Kept beside the records, so that the records
  /// of other values stay small.
  struct PointerFacts {
    SharedOptional<Buffer> buffer;
    std::optional<APSIntInterval> pointeeInterval;
    /// The tag of the allocated storage a buffer pointer points into, shown by the
    /// debugger (see `FunctionWalk::storageTagOf`); 0 for none.
    uint32_t storage = 0;
    uint8_t custody = 0;
    bool hasPointee = false;
    CellKind pointeeKind = CellKind::Unknown;
  };
  /// Fields ordered by size: a walk makes its records by the thousand, and drops them all
  /// at its end. Plain words only, so that dropping them touches none.
  struct Record {
    clang::SourceLocation loc;
    std::array<uint32_t, 3> links{};
    const clang::Stmt *node = nullptr;
    const char *text = nullptr;
    /// The value's interval (see `intervalOf`): the bits of its bounds, or for a width
    /// beyond 64 the number of the interval kept beside the records.
    uint64_t lo = 0, hi = 0;
    /// A floating value's interval (see `FloatPool`).
    uint32_t real = 0;
    /// The function a function pointer designates (see `Cell::member`).
    uint32_t member = 0;
    /// The pointer's facts (see `pointerFacts`); 0 for none.
    uint32_t pointer = 0;
    CellKind kind = CellKind::Unknown;
    /// An integer tested against zero (printed "0?").
    bool zeroTested = false;
    /// The interval's width: 0 for none, `kWide` for one kept beside the records.
    uint8_t width = 0;
    bool isUnsigned = false;
  };
  static constexpr uint8_t kWide = 65;

  /// The pool starts with the storage an earlier walk of the thread left (most walks make
  /// their records by the thousand: growing a vector from empty moved them again and again).
  History();
  ~History();
  History(const History &) = delete;
  History &operator=(const History &) = delete;

  bool enabled = false;

  /// `add` with a cell's interval, read only where records are made.
  uint32_t addOfCell(const char *text, clang::SourceLocation loc, const clang::Stmt *node,
                     CellKind kind, const CellInterval &interval, uint32_t a, uint32_t b = 0,
                     uint32_t c = 0) {
    if (!enabled)
      return 0;
    if (interval.width_ == CellInterval::kWide)
      return add(text, loc, node, kind, std::optional<APSIntInterval>(interval), a, b, c);
    uint32_t id = add(text, loc, node, kind, std::nullopt, a, b, c);
    if (id && interval.width_) {
      Record &r = records_.back();
      r.lo = interval.lo_, r.hi = interval.hi_, r.width = interval.width_, r.isUnsigned = interval.isUnsigned_;
    }
    return id;
  }
  uint32_t add(const char *text, clang::SourceLocation loc, const clang::Stmt *node,
               CellKind kind, const std::optional<APSIntInterval> &interval, uint32_t a,
               uint32_t b = 0, uint32_t c = 0) {
    if (!enabled)
      return 0;
    // Made in place: a record is large, and most are never read again.
    Record &r = records_.emplace_back();
    r.loc = loc, r.node = node, r.text = text, r.kind = kind;
    if (interval)
      keepInterval(r, *interval);
    r.links = {a, b, c};
    return static_cast<uint32_t>(records_.size());
  }
  /// The interval a record keeps, as it was given.
  std::optional<APSIntInterval> intervalOf(const Record &r) const {
    if (!r.width)
      return std::nullopt;
    if (r.width == kWide)
      return wide_[r.lo];
    return APSIntInterval(r.width, r.isUnsigned, r.lo, r.hi);
  }
  /// The newest record, for a pointer's fields after `add`.
  Record &back() { return records_.back(); }
  uint32_t join(uint32_t a, uint32_t b) {
    if (!enabled || a == b || !b)
      return a;
    if (!a)
      return b;
    records_.emplace_back().links = {a, b, 0};
    return static_cast<uint32_t>(records_.size());
  }
  const Record &operator[](uint32_t id) const { return records_[id - 1]; }
  /// Pointer facts for the newest record (made on the first call).
  PointerFacts &backPointer() {
    Record &r = records_.back();
    if (!r.pointer) {
      pointers_.emplace_back();
      r.pointer = static_cast<uint32_t>(pointers_.size());
    }
    return pointers_[r.pointer - 1];
  }
  /// The pointer facts of a record that has them.
  const PointerFacts &pointerFacts(const Record &r) const { return pointers_[r.pointer - 1]; }

private:
  void keepInterval(Record &r, const APSIntInterval &interval) {
    r.isUnsigned = interval.isUnsigned();
    if (const unsigned width = interval.getBitWidth(); width <= 64) {
      r.width = static_cast<uint8_t>(width);
      r.lo = interval.min.getZExtValue(), r.hi = interval.max.getZExtValue();
    } else {
      r.width = kWide;
      r.lo = wide_.size();
      wide_.push_back(interval);
    }
  }

  std::vector<Record> records_;
  std::vector<PointerFacts> pointers_;
  /// The intervals of records wider than 64 bits.
  std::vector<APSIntInterval> wide_;
};
static_assert(std::is_trivially_destructible_v<History::Record>);

/// The history pool of the walk running on this thread.
extern thread_local History *currentHistory;

/// The intervals of the floating values of one walk, numbered from 1; cells and values
/// name them by number, so that copies of a path's cells stay cheap.
class FloatPool {
public:
  uint32_t add(FloatInterval interval) {
    intervals_.push_back(std::move(interval));
    return static_cast<uint32_t>(intervals_.size());
  }
  const FloatInterval &operator[](uint32_t id) const { return intervals_[id - 1]; }
  /// Where two paths meet: the hull of two intervals of one format, else none.
  uint32_t merge(uint32_t a, uint32_t b) {
    if (a == b || !a || !b)
      return a == b ? a : 0;
    const FloatInterval &x = (*this)[a], &y = (*this)[b];
    if (&x.min.getSemantics() != &y.min.getSemantics())
      return 0;
    return add(x.hull(y));
  }

private:
  std::vector<FloatInterval> intervals_;
};

/// The floating intervals of the walk running on this thread.
extern thread_local FloatPool *currentFloats;

/// Flag ^v in the walk running on this thread: the walk writes its debug traces.
extern thread_local bool traceWalk;

/// The stream states of the walk running on this thread.
extern thread_local FileValuePool *currentFiles;

/// The width and signedness of an integer type; width 0 for other types.
struct IntegerType {
  unsigned width = 0;
  bool isUnsigned = false;
};

/// Whether the walk running on this thread follows locks (the thread analysis walks with
/// it). Without it every path holds the locks of no lock taken, so the copies and moves of
/// a state leave their locks as they are. True outside a walk.
extern thread_local bool pathLocksFollowed;

/// The values of every cell on one path; a dead state stands for no path. Copies of a
/// state share the chunks of cells neither has written since (see `SharedChunks`): a cell
/// is read with `cells[id]` and written through `cells.write(id)`.
struct State {
  State() = default;
  // A field added to State is copied and moved in these four too (see `exchangeState`).
  State(const State &other)
      : cells(other.cells), dead(other.dead), earlyEnds(other.earlyEnds),
        endsWithFullExpression(other.endsWithFullExpression), arrayEnds(other.arrayEnds) {
    if (pathLocksFollowed)
      locks = other.locks;
  }
  State(State &&other) noexcept
      : cells(std::move(other.cells)), dead(other.dead), earlyEnds(other.earlyEnds),
        endsWithFullExpression(other.endsWithFullExpression), arrayEnds(std::move(other.arrayEnds)) {
    if (pathLocksFollowed)
      locks = std::move(other.locks);
  }
  State &operator=(const State &other) {
    cells = other.cells;
    dead = other.dead;
    earlyEnds = other.earlyEnds;
    endsWithFullExpression = other.endsWithFullExpression;
    arrayEnds = other.arrayEnds;
    if (pathLocksFollowed)
      locks = other.locks;
    return *this;
  }
  State &operator=(State &&other) noexcept {
    cells = std::move(other.cells);
    dead = other.dead;
    earlyEnds = other.earlyEnds;
    endsWithFullExpression = other.endsWithFullExpression;
    arrayEnds = std::move(other.arrayEnds);
    if (pathLocksFollowed)
      locks = std::move(other.locks);
    return *this;
  }

  SharedChunks<Cell> cells;
  bool dead = false;
  /// A string copy left a terminator before the end of its buffer somewhere on the path:
  /// writes that may move it must forget it (see `FunctionWalk::forgetEarlyEnds`).
  bool earlyEnds = false;
  /// A temporary whose destructor does not return was made on the path: the path ends with
  /// the full-expression that destroys it (see the walk of `ExprWithCleanups`). Paths that
  /// meet keep it only when both made one.
  bool endsWithFullExpression = false;
  /// The terminators string copies left in local arrays: the array and the offset.
  std::vector<std::pair<const clang::VarDecl *, int32_t>> arrayEnds;
  /// The locks held on the path (thread analysis).
  ta::PathLocks locks;
};

/// The value of an expression: the facts it shares with a cell, then its own.
struct ExprValue : ValueFacts {
  /// The cell the value was read from (-1 for none): custody moves from there.
  int source = -1;
  std::optional<APSIntInterval> interval;
  SharedOptional<Buffer> buffer;

  ExprValue() = default;
  /// Facts with their interval and buffer, each copied once into place (a cell's, read; its
  /// interval made from its words).
  ExprValue(const ValueFacts &facts, const CellInterval &interval,
            const SharedOptional<Buffer> &buffer)
      : ValueFacts(facts), interval(interval), buffer(buffer) {}
  ExprValue(const ExprValue &) = default;
  ExprValue(ExprValue &&) noexcept = default;
  ExprValue &operator=(const ExprValue &) = default;
  ExprValue &operator=(ExprValue &&) noexcept = default;
  /// Ended in place wherever a value goes out of scope, rather than by a call: most values
  /// hold no interval and no buffer, and then owe nothing but two tests.
  [[gnu::always_inline]] ~ExprValue() = default;
};

// Vectors of cells, values and history records grow by moving their elements.
static_assert(std::is_nothrow_move_constructible_v<Cell> &&
              std::is_nothrow_move_constructible_v<ExprValue> &&
              std::is_nothrow_move_constructible_v<History::Record>);

/// `e->IgnoreParens()`, without the call for the nodes it never looks through (most of
/// those the walk asks about).
inline const clang::Expr *ignoreParens(const clang::Expr *e) {
  if (llvm::isa<clang::DeclRefExpr, clang::ImplicitCastExpr, clang::MemberExpr, clang::BinaryOperator,
                clang::IntegerLiteral, clang::ArraySubscriptExpr, clang::CallExpr>(e))
    return e;
  // Of the unary operators only __extension__ is looked through.
  if (const auto *u = llvm::dyn_cast<clang::UnaryOperator>(e); u && u->getOpcode() != clang::UO_Extension)
    return e;
  return e->IgnoreParens();
}

inline bool isIntegerLike(clang::QualType t) {
  return t->isIntegerType() && !t->isBitIntType();
}

/// How many branches (if, loop, switch bodies, operands evaluated conditionally) enclose
/// the point the walk of the calling thread has reached. Constant-initialized, so that every
/// use reads the thread's own storage directly, with no initialization wrapper.
extern constinit thread_local unsigned branchDepth;
/// How many branches the walks of the calling thread have entered (see
/// `FunctionWalk::enterBranch`): a branch entered after a write has a higher number.
extern constinit thread_local uint32_t branchSerial;
/// A branch depth as a cell keeps it (deeper than its range counts as the deepest).
inline uint16_t depthMark(unsigned depth) { return static_cast<uint16_t>(std::min(depth, 0xffffu)); }

void mergeCell(Cell &target, const Cell &source);

/// Whether two cells hold the same in every field (what mergeCell reads). Most cells are
/// unchanged between the paths that meet: for those the merge leaves all but the depths
/// of a zero test and the interval of an uninitialized value as they are.
bool sameCell(const Cell &a, const Cell &b);

void mergeInto(State &target, const State &source);

/// A cell that two paths met with different floating values in, and its value on the
/// target's path and on the source's (by number in the `FloatPool`).
struct MergedDifference {
  uint32_t cell = 0;
  std::array<uint32_t, 2> real{};
  /// Set on one of the paths only, or null on one only (`real` is not used).
  bool set = false;
};
using MergedDifferences = llvm::SmallVector<MergedDifference, 8>;
/// The cells that `target` and `source` hold different floating values in, and those one
/// of them leaves uninitialized or null while the other does not, as many as the vector
/// holds without growing.
void findDifferences(const State &target, const State &source, MergedDifferences &differences);

/// The same for a source that is not needed after: a dead target takes its cells.
void mergeInto(State &target, State &&source);

/// Forgets every pending assignment of `s`, writing only the cells that hold one.
void clearPendingAssignments(State &s);
/// Forgets the pending assignments of the cells of `s` for which `clears` holds.
void clearPendingAssignments(State &s, llvm::function_ref<bool(size_t, const Cell &)> clears);
/// Visits the pending assignment of every cell of `s` that holds one.
void forEachPendingAssignment(const State &s, llvm::function_ref<void(const clang::Expr *)> visit);
/// Visits, by its index, every cell of `s` that holds a pending assignment.
void forEachPendingCell(const State &s, llvm::function_ref<void(size_t)> visit);

/// Pointers of `s` null on some paths become unknown, writing only the cells that hold one;
/// a pointer holding what an allocation returned (with its custody) stays as it is.
void forgetMaybeNull(State &s);

/// Visits the cells of `s` whose address escaped, in order. The visit may write the cells.
/// With `settles`, the caller promises that a visit leaves its cell as a later visit would
/// leave alone, with nothing else to do: each chunk lying whole within `s` is noted once
/// its cells are visited, and skipped while it stays unwritten.
void forEachEscapedCell(const State &s, llvm::function_ref<void(size_t)> visit, bool settles = false);

inline State deadState() {
  State s;
  s.dead = true;
  return s;
}

/// Break and continue targets of one loop or switch.
struct JumpTarget {
  const clang::Stmt *statement;
  State breaks = deadState();
  State continues = deadState();
  /// The state on entry of a switch statement (cases start from it).
  const State *switchEntry = nullptr;
  /// In a loop, for a condition whose value this pass knows and the loop changes: the
  /// entry state with the loop's variables forgotten, from which the labels this pass
  /// cannot select start (a later pass selects them with other values).
  const State *laterEntry = nullptr;
  bool sawDefault = false;
  /// A label of the switch was reached (the next one may be fallen into).
  bool sawLabel = false;
  /// The value of a switch statement's condition, when the walk knows it; and whether a
  /// case label certainly matches it (then no other label is selected).
  std::optional<APSIntInterval> switchValue{};
  bool certainCase = false;
  /// The thread analysis's scope depth at the statement (lockers above it end on a jump).
  unsigned lockScopes = 0;
};

} // namespace tarvex::vt::walk
