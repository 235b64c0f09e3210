// Buffer sizes, math domains and stream states of library calls.
#include "vt/LibraryChecks.h"

#include "semantics/FunctionSemantics.h"
#include "vt/IntervalConversions.h"

namespace tarvex {

// Judges values that its caller has already gathered and returns findings instead of issuing
// messages. Size checks are picked per function kind by a table, and a separate comparison rates a
// size against the room available. Domain checks take two steps: an integer or float interval is
// first reduced to four three-valued answers about -1, 0 and 1, then the argument's flags select
// which answers matter. Stream operations alone change state: they test the FileValue as earlier
// calls left it, then record the new operation in it, so calls must be applied in program order.
SizeFinding compareSizes(const APSIntInterval &used, const APSIntInterval &room) {
  APSIntInterval p = toInt128Interval(used), q = toInt128Interval(room);
  // Two equal uncertain intervals, say both [1, 100], overlap and would otherwise give a possible
  // finding, although nothing suggests that the size exceeds the room.
  if (p.greater(q) == TriState::No || sameUncertainInterval(p, q))
    return SizeFinding::None;
  // With room [16, 16], used [20, 24] is apparent since 20 > 16, while used [10, 20] is only
  // possible since 10 would fit.
  return p.min > q.max ? SizeFinding::Apparent : SizeFinding::Possible;
}

// The braces follow the field order buffer, size, count, reading; a count of 0 stands for no count
// argument. For memcpy this gives argument 3 against argument 1 as a write, then argument 3
// against argument 2 as a read.
llvm::SmallVector<BufferCheck, 2> bufferChecksOf(int32_t kind) {
  using K = BufferCheck;
  switch (kind) {
  case FunctionKind_fgets:
    return {{K::SizeAgainstBuffer, 1, 2, 0, false}};
  case FunctionKind_fread:
    return {{K::ProductAgainstBuffer, 1, 2, 3, false}};
  case FunctionKind_fwrite:
    return {{K::ProductAgainstBuffer, 1, 2, 3, true}};
  case FunctionKind_memchr:
    return {{K::SizeAgainstBuffer, 1, 3, 0, true}};
  case FunctionKind_memcmp:
    return {{K::SizeAgainstBuffer, 1, 3, 0, true}, {K::SizeAgainstBuffer, 2, 3, 0, true}};
  case FunctionKind_memcpy:
  case FunctionKind_memmove:
    return {{K::SizeAgainstBuffer, 1, 3, 0, false}, {K::SizeAgainstBuffer, 2, 3, 0, true}};
  case FunctionKind_memset:
  case FunctionKind_strncat:
  case FunctionKind_strncpy:
    return {{K::SizeAgainstBuffer, 1, 3, 0, false}};
  case FunctionKind_strcat:
  case FunctionKind_strcpy:
    return {{K::BufferAgainstBuffer, 1, 2, 0, false}};
  default:
    return {};
  }
}

DomainBounds domainBoundsOf(const APSIntInterval &value) {
  auto bound = [&](int64_t b) {
    // A bound of 64 bits holds each of these exactly, and converts as a wider one would,
    // without a value on the heap.
    llvm::APSInt wide(llvm::APInt(64, uint64_t(b), /*isSigned=*/true), /*isUnsigned=*/false);
    // Copying value.min lends the bound the width and signedness of the value, so both sides of
    // the comparison share one type. The conversion saturates because a wrapped -1 would be the
    // largest unsigned value and nearly every unsigned argument would seem to lie below it.
    llvm::APSInt converted = value.min;
    saturatingConvert(converted, wide);
    return APSIntInterval(converted);
  };
  return {belowZero(value), value.less(bound(1)), value.less(bound(-1)), value.greater(bound(1))};
}

TriState belowZero(const APSIntInterval &value) {
  // Zero is zero in every integer type: nothing to convert.
  return value.less(APSIntInterval(llvm::APSInt(llvm::APInt(value.getBitWidth(), 0), value.isUnsigned())));
}

DomainBounds domainBoundsOf(const FloatInterval &value) {
  // A NaN compares with no bound, and the math functions pass it through without a
  // domain error: a bound that is a NaN says nothing of where the values lie.
  if (value.min.isNaN() || value.max.isNaN())
    return {TriState::No, TriState::No, TriState::No, TriState::No};
  auto bound = [&](double b) {
    llvm::APFloat f(b);
    bool lost = false;
    // APFloat compares only numbers of the same semantics, so the bound takes those of the value.
    // `lost` can be ignored: -1, 0 and 1 are exact in the usual formats.
    f.convert(value.min.getSemantics(), llvm::APFloat::rmNearestTiesToEven, &lost);
    return FloatInterval(f);
  };
  return {value.less(bound(0)), value.less(bound(1)), value.less(bound(-1)),
          value.greater(bound(1))};
}

std::optional<DomainFinding> checkDomain(uint64_t flags, const DomainBounds &b) {
  auto finding = [](TriState t, const char *range) { return DomainFinding{t == TriState::Yes, range}; };
  // The only two-sided domain: leaving it on either side is enough. [0.5, 2] is possibly above 1
  // and gives a finding that is not apparent; [2, 3] is surely above 1 and gives an apparent one.
  if ((flags & Arg_dom_1) && (b.belowMinusOne != TriState::No || b.aboveOne != TriState::No))
    return DomainFinding{b.belowMinusOne == TriState::Yes || b.aboveOne == TriState::Yes,
                         "between -1 and 1"};
  // When several lower-bound flags are set, the strictest bound is tested first, and the first hit
  // hides the rest.
  if ((flags & Arg_dom_lt1) && b.belowOne != TriState::No)
    return finding(b.belowOne, ">= 1");
  if ((flags & Arg_dom_lt0) && b.belowZero != TriState::No)
    return finding(b.belowZero, ">= 0");
  if ((flags & Arg_dom_ltn1) && b.belowMinusOne != TriState::No)
    return finding(b.belowMinusOne, ">= -1");
  return std::nullopt;
}

void applyStreamOperation(FileValue &file, uint64_t flags, const UniversalLocation &at,
                          llvm::SmallVectorImpl<StreamFinding> &findings) {
  auto add = [&](unsigned number, unsigned note, const char *word,
                 const std::optional<UniversalLocation> &noteAt) {
    // A note without a known place is dropped by setting its number to 0; the finding itself is
    // still appended.
    findings.push_back({number, noteAt ? note : 0, word, noteAt});
  };
  // A stream surely closed gets this one finding and keeps its state; one only possibly closed
  // goes on through the checks below.
  if (file.closed == TriState::Yes) {
    add(2471, 1, "closed", file.closedAt);
    return;
  }
  // Orientation is handled apart from the operation chain below, so one call can report both an
  // orientation conflict and a misuse of the operation.
  if (flags & Arg_stream_wide) {
    if (file.orientation == FileValue::Byte)
      add(2481, 2, "", file.orientedAt);
    file.setOrientation(FileValue::Wide, at);
  } else if (flags & Arg_stream_byte) {
    if (file.orientation == FileValue::Wide)
      add(2480, 2, "", file.orientedAt);
    file.setOrientation(FileValue::Byte, at);
  }
  // At most one operation is applied per call, and the order of these tests decides which when
  // several flags are set.
  if (flags & Arg_stream_push) {
    if (file.isPushedBack() == TriState::Yes)
      add(2470, 3, "", file.pushedBackAt);
    file.markPushedBack(at);
  } else if (flags & Arg_stream_close) {
    file.markClosed(at);
  } else if (flags & Arg_stream_flush) {
    if (file.writable == TriState::No)
      add(2474, 1, "opened", file.openedAt);
    else if (file.isRead() == TriState::Yes)
      add(2475, 1, "read", file.readAt);
    file.markFlushed();
  } else if (flags & Arg_stream_write) {
    // A write the mode rules out returns before markWritten, so it cannot cause a later read to be
    // reported as following a write. The read branch does the same with markRead.
    if (file.writable == TriState::No) {
      add(2477, 1, "opened", file.openedAt);
      return;
    }
    if (file.isRead() == TriState::Yes)
      add(2479, 1, "read", file.readAt);
    file.markWritten(at);
  } else if (flags & Arg_stream_read) {
    if (file.readable == TriState::No) {
      add(2476, 1, "opened", file.openedAt);
      return;
    }
    // C requires a flush or repositioning between output and a following input. The read is
    // recorded even after this finding.
    if (file.isWritten() == TriState::Yes)
      add(2478, 1, "written", file.writtenAt);
    file.markRead(at);
  } else if (flags & Arg_stream_pos) {
    file.markPositioned();
  }
}

} // namespace tarvex
