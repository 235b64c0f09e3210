// Stream states, fopen modes, math domains, size comparisons and recorded calls.
#include "semantics/FunctionSemantics.h"
#include "vt/FileValue.h"
#include "vt/FopenMode.h"
#include "vt/LibraryChecks.h"
#include "vt/ValueSummary.h"

#include "TestIntervals.h"

#include <gtest/gtest.h>

namespace tarvex {
namespace {

using namespace test;

// ---- fopen modes -------------------------------------------------------------------------

/// The findings of one mode, one text each: "2472 c:t", "2472 C:ccs=x", "2473 reason".
std::vector<std::string> modeFindings(llvm::StringRef mode, bool allowU = false, bool located = true) {
  // Findings are collected in the order the checker reports them, and the tests compare whole
  // vectors, so the number and order of findings are part of each expectation.
  std::vector<std::string> out;
  checkFopenMode(mode, allowU, located, [&](const FopenModeFinding &f) {
    // Number 2472 carries the offending text, with `select` choosing between "C:" and "c:";
    // anything else is rendered as 2473 with its reason, so a finding with a new number would show
    // up here as 2473.
    out.push_back(f.number == 2472 ? std::string("2472 ") + (f.select ? "C:" : "c:") + f.text
                                   : "2473 " + f.reason);
  });
  return out;
}

// A mode can break several rules at once: "ur" yields the 2472 for 'u' first and then the 2473
// about its missing partner, while "w,ccs=UTF-8" yields the comma alone and then the rest as one
// text.
TEST(FopenMode, Table) {
  using V = std::vector<std::string>;
  struct Case {
    const char *mode;
    V findings;
  } cases[] = {
      {"r", {}},
      {"wb+x", {}},
      {"wx", {}},
      {"rw", {"2473 the mode character 'r' cannot be combined with 'w', 'a', or 'x'"}},
      {"wa", {"2473 the mode character 'w' cannot be combined with 'a'"}},
      {"+", {"2473 the mode character '+' must be combined with 'r', 'w', or 'a'"}},
      {"b", {"2473 the mode character 'b' must be combined with 'r', 'w', or 'a'"}},
      {"ax", {"2473 the mode character 'a' cannot be combined with 'r' or 'x'"}},
      {"x", {"2473 the mode character 'x' must be combined with 'w'"}},
      {"bw", {"2473 invalid mode order, use 'wb' instead"}},
      {"xw", {"2473 invalid mode order, use 'wx' instead"}},
      {"", {"2473 invalid mode order, use '' instead"}},
      {"rr", {"2473 duplicated character 'r'"}},
      {"wt", {"2472 c:t"}},
      {"w,ccs=UTF-8", {"2472 c:,", "2472 C:ccs=UTF-8"}},
      {"r, ", {"2472 c:,"}},
      {"uw", {"2472 c:u"}},
      {"ur", {"2472 c:u", "2473 the mode character 'u' must be combined with 'w' or 'a'"}},
      {"wu", {"2472 c:u", "2473 character 'u' must appear at beginning of mode string"}},
      {"\xff\x01", {"2472 c:\xff", "2472 c:\x01"}},
  };
  for (const Case &c : cases)
    EXPECT_EQ(modeFindings(c.mode), c.findings) << "mode '" << c.mode << "'";
  // The same "uw" gives "2472 c:u" in the table; with `allowU` set, a leading 'u' is accepted.
  EXPECT_EQ(modeFindings("uw", true), V{});
  // Without a place only non-standard characters are reported.
  EXPECT_EQ(modeFindings("rw", false, false), V{});
  // This is the counterpart of "rw" above: the 2472 for 't' survives without a place, while the
  // 2473 findings are dropped.
  EXPECT_EQ(modeFindings("wt", false, false), V{"2472 c:t"});
}

TEST(FopenMode, FlagsAndNormalForm) {
  // The callback ignores findings because this test is about the returned flags. The '+' makes an
  // 'r' mode writable as well.
  FopenModeFlags f = checkFopenMode("rb+", false, true, [](const FopenModeFinding &) {});
  EXPECT_TRUE(f.readable());
  EXPECT_TRUE(f.writable());
  // The normal form is rebuilt from the flags and not copied from the input: "rb+" comes back with
  // '+' ahead of 'b'.
  EXPECT_EQ(fopenModeString(f), "r+b");
  f = checkFopenMode("r", false, true, [](const FopenModeFinding &) {});
  EXPECT_TRUE(f.readable());
  EXPECT_FALSE(f.writable());
  // Append mode counts as writable without any 'w', and without '+' it is not readable.
  f = checkFopenMode("a", false, true, [](const FopenModeFinding &) {});
  EXPECT_FALSE(f.readable());
  EXPECT_TRUE(f.writable());
}

// ---- FILE values ---------------------------------------------------------------------------

TEST(FileValue, StatesAndTexts) {
  // A default-constructed value knows nothing: the state lists every letter as possible and ends
  // in '?', and the name prints as an unquoted `unknown`.
  FileValue f;
  EXPECT_EQ(f.stateString(), "rwuptf?");
  EXPECT_EQ(f.toString(0), "FILE {.filename = unknown, .mode = ?, .state = rwuptf?, .orientation = unknown}");
  UniversalLocation nowhere;
  // Opening replaces the unknown state by a definite one, and with it the orientation goes from
  // `unknown` to `none`, as the text below shows.
  f.setOpened(nowhere);
  f.fileName = "app.log";
  f.modeText = "r";
  EXPECT_EQ(f.toString(0), "FILE {.filename = \"app.log\", .mode = r, .state = opened, .orientation = none}");
  // The mark functions record the last operation without consulting `modeText`, which is "r" here.
  // Each mark replaces the previous state, so after the flush `isWritten` is a definite No and not
  // Possibly.
  f.markWritten(nowhere);
  EXPECT_EQ(f.stateString(), "w");
  f.markFlushed();
  EXPECT_EQ(f.stateString(), "f");
  EXPECT_EQ(f.isWritten(), TriState::No);
  f.markClosed(nowhere);
  EXPECT_EQ(f.stateString(), "closed");
  // Closed is sticky: forgetting the state does not reopen the stream.
  f.setUnknownState();
  EXPECT_EQ(f.stateString(), "closed");
}

TEST(FileValue, Merge) {
  UniversalLocation nowhere;
  FileValue read, written;
  read.setOpened(nowhere), written.setOpened(nowhere);
  read.fileName = "a", written.fileName = "b";
  read.modeText = written.modeText = "r+";
  read.markRead(nowhere), written.markWritten(nowhere);
  read.setOrientation(FileValue::Byte, nowhere), written.setOrientation(FileValue::Wide, nowhere);
  // Merging joins the values of two paths. What differs becomes uncertain: "r" and "w" give "rw?",
  // where the '?' marks the letters as possibilities, and Byte against Wide gives an unknown
  // orientation.
  FileValue m(read, written);
  EXPECT_EQ(m.stateString(), "rw?");
  EXPECT_EQ(m.isRead(), TriState::Possibly);
  EXPECT_EQ(m.fileName, "");
  // The merged mode text is "?" even though both sides hold "r+", so equal texts are not carried
  // over here.
  EXPECT_EQ(m.modeText, "?");
  EXPECT_EQ(m.orientation, FileValue::UnknownOrientation);
  FileValue closed = read;
  closed.markClosed(nowhere);
  // With one side closed and the other open, `closed` is Possibly, and the state text must not
  // claim "closed" outright.
  FileValue half(closed, read);
  EXPECT_EQ(half.closed, TriState::Possibly);
  EXPECT_NE(half.stateString(), "closed");
}

TEST(FileValuePool, MergesOnceAndKeepsStates) {
  FileValuePool pool;
  FileValue read, written;
  read.setOpened(UniversalLocation()), written.setOpened(UniversalLocation());
  read.markRead(UniversalLocation()), written.markWritten(UniversalLocation());
  uint32_t a = pool.add(read), b = pool.add(written);
  uint32_t m = pool.merge(a, b);
  EXPECT_EQ(pool[m].stateString(), "rw?");
  // Merging is independent of argument order and yields the same index again, so repeated joins of
  // the same two values do not add entries.
  EXPECT_EQ(pool.merge(b, a), m);
  EXPECT_EQ(pool.merge(a, a), a);
  // Index 0 absorbs whatever it is merged with, whereas merging an index with itself returns that
  // index.
  EXPECT_EQ(pool.merge(a, 0), 0u);
  // A copy gets an entry of its own, so closing the stream through `c` leaves the entry at `a` in
  // state "r".
  uint32_t c = pool.copy(a);
  pool[c].markClosed(UniversalLocation());
  EXPECT_EQ(pool[a].stateString(), "r");
  EXPECT_EQ(pool[c].stateString(), "closed");
}

// ---- stream operations ---------------------------------------------------------------------

std::vector<unsigned> streamNumbers(FileValue &f, uint64_t flags) {
  llvm::SmallVector<StreamFinding, 2> out;
  // `f` is changed in place, so successive calls on one value form a sequence, and each expected
  // number depends on the calls before it.
  applyStreamOperation(f, flags, UniversalLocation(), out);
  std::vector<unsigned> numbers;
  for (const StreamFinding &s : out)
    numbers.push_back(s.number);
  return numbers;
}

TEST(StreamOperations, Table) {
  using N = std::vector<unsigned>;
  const uint64_t write = Arg_stream_write | Arg_stream_byte, read = Arg_stream_read | Arg_stream_byte;
  // Readability and writability are set directly, without a mode string, which keeps these cases
  // independent of the fopen mode parser.
  auto opened = [](bool r, bool w) {
    FileValue f;
    f.setOpened(UniversalLocation());
    f.readable = r ? TriState::Yes : TriState::No;
    f.writable = w ? TriState::Yes : TriState::No;
    return f;
  };
  FileValue r = opened(true, false);
  EXPECT_EQ(streamNumbers(r, write), N{2477});
  EXPECT_EQ(r.stateString(), "opened"); // the state stays
  EXPECT_EQ(streamNumbers(r, Arg_stream_flush), N{2474});
  FileValue w = opened(false, true);
  EXPECT_EQ(streamNumbers(w, read), N{2476});
  FileValue f = opened(true, true);
  EXPECT_EQ(streamNumbers(f, write), N{});
  // Reading straight after a write is reported, yet the read still becomes the last operation,
  // which is why the next write gives 2479. This differs from an operation the mode forbids, which
  // leaves the state alone.
  EXPECT_EQ(streamNumbers(f, read), N{2478});
  EXPECT_EQ(streamNumbers(f, write), N{2479});
  // A flush is accepted after a write and clears the way for the following read; a flush after
  // that read is reported as 2475.
  EXPECT_EQ(streamNumbers(f, Arg_stream_flush), N{});
  EXPECT_EQ(streamNumbers(f, read), N{});
  EXPECT_EQ(streamNumbers(f, Arg_stream_flush), N{2475});
  EXPECT_EQ(streamNumbers(f, Arg_stream_push | Arg_stream_byte), N{});
  // The first push is accepted; a second one with no read in between is reported.
  EXPECT_EQ(streamNumbers(f, Arg_stream_push | Arg_stream_byte), N{2470});
  // The stream was byte-oriented until now. The wide write is reported and also switches the
  // orientation, so the byte write after it is reported in the other direction.
  EXPECT_EQ(streamNumbers(f, Arg_stream_write | Arg_stream_wide), N{2481});
  EXPECT_EQ(streamNumbers(f, write), N{2480});
  EXPECT_EQ(streamNumbers(f, Arg_stream_close), N{});
  EXPECT_EQ(streamNumbers(f, write), N{2471});
  EXPECT_EQ(streamNumbers(f, Arg_stream_close), N{2471});
  // A stream of unknown mode and state reports nothing.
  FileValue unknown, unknown2;
  // Two separate values are needed, because the write already gives the first one a known last
  // operation.
  EXPECT_EQ(streamNumbers(unknown, write), N{});
  EXPECT_EQ(streamNumbers(unknown2, read), N{});
  // After a write its last operation is known.
  EXPECT_EQ(streamNumbers(unknown, read), N{2478});
}

// ---- math domains and sizes ----------------------------------------------------------------

std::string domain(uint64_t flags, const DomainBounds &b) {
  // An empty result means no finding. "apparent" stands for a value wholly outside the domain,
  // "possible" for one that is partly outside: 2 is apparent for -1 to 1, while -0.5 to 1.5 is
  // possible.
  std::optional<DomainFinding> d = checkDomain(flags, b);
  return d ? std::string(d->apparent ? "apparent " : "possible ") + d->range : "";
}

llvm::APFloat dbl(double v) { return llvm::APFloat(v); }

TEST(MathDomains, Table) {
  EXPECT_EQ(domain(Arg_dom_1, domainBoundsOf(sOne(2))), "apparent between -1 and 1");
  EXPECT_EQ(domain(Arg_dom_1, domainBoundsOf(sRange(0, 1))), "");
  EXPECT_EQ(domain(Arg_dom_lt0, domainBoundsOf(sRange(-1, 4))), "possible >= 0");
  // The limit itself belongs to the domain, so exactly -1 gives nothing here, and likewise for the
  // floating-point value further down.
  EXPECT_EQ(domain(Arg_dom_ltn1, domainBoundsOf(sOne(-1))), "");
  EXPECT_EQ(domain(Arg_dom_lt1, domainBoundsOf(uOne(0))), "apparent >= 1");
  EXPECT_EQ(domain(Arg_dom_lt0, domainBoundsOf(uRange(0, 7))), "");
  EXPECT_EQ(domain(Arg_dom_lt0, domainBoundsOf(FloatInterval(dbl(-1.0)))), "apparent >= 0");
  EXPECT_EQ(domain(Arg_dom_1, domainBoundsOf(FloatInterval(dbl(2.0)))), "apparent between -1 and 1");
  EXPECT_EQ(domain(Arg_dom_1, domainBoundsOf(FloatInterval(dbl(-0.5), dbl(1.5)))),
            "possible between -1 and 1");
  EXPECT_EQ(domain(Arg_dom_ltn1, domainBoundsOf(FloatInterval(dbl(-1.0)))), "");
  // A `float` argument gives single-precision bounds, unlike `dbl`, so the comparison with the
  // limit has to cope with both formats.
  llvm::APFloat f(-2.0f);
  EXPECT_EQ(domain(Arg_dom_lt0, domainBoundsOf(FloatInterval(f))), "apparent >= 0");
  // A NaN bound, alone or beside a value outside the domain, gives nothing.
  llvm::APFloat nan = llvm::APFloat::getNaN(llvm::APFloat::IEEEdouble());
  EXPECT_EQ(domain(Arg_dom_lt0, domainBoundsOf(FloatInterval(nan))), "");
  EXPECT_EQ(domain(Arg_dom_1, domainBoundsOf(FloatInterval(dbl(-3.0), nan))), "");
  EXPECT_EQ(domain(Arg_dom_lt1, domainBoundsOf(FloatInterval(nan, dbl(0.5)))), "");
  EXPECT_EQ(FloatInterval(dbl(-1.0)).toString(), "-1");
  EXPECT_EQ(FloatInterval(dbl(2.0)).toString(), "2");
}

TEST(MathDomains, BelowZeroAsTheBoundsSayIt) {
  // Signed and unsigned, narrow and wide, single values, ranges across zero, whole ranges.
  const APSIntInterval values[] = {
      sOne(-1),          sOne(0),           sOne(5),       sRange(-3, 4),
      sRange(-9, -2),    sRange(0, 7, 8),   sOne(-128, 8), sRange(INT64_MIN, INT64_MAX, 64),
      sRange(-1, 0, 128), uOne(0),          uRange(0, 9, 16), uRange(1, UINT64_MAX, 64),
      APSIntInterval::wholeRange(32, false), APSIntInterval::wholeRange(64, true)};
  // `belowZero` and the bounds of the domain check answer the same question separately and have to
  // agree for every shape of interval; the trace names the one that fails.
  for (const APSIntInterval &v : values) {
    SCOPED_TRACE(v.toString());
    EXPECT_EQ(belowZero(v), domainBoundsOf(v).belowZero);
  }
  // Fixed answers catch the case where both computations agree on a wrong result.
  EXPECT_EQ(belowZero(sOne(-1)), TriState::Yes);
  EXPECT_EQ(belowZero(sRange(-3, 4)), TriState::Possibly);
  EXPECT_EQ(belowZero(uRange(0, 9, 16)), TriState::No);
}

TEST(BufferSizes, Table) {
  // The operands differ in width and signedness, so they must be brought to a common type before
  // comparing. 10 against 8 is certain to exceed, equal sizes fit, and 4 to 12 exceeds 8 just in
  // part.
  EXPECT_EQ(compareSizes(uOne(10, 64), sOne(8, 128)), SizeFinding::Apparent);
  EXPECT_EQ(compareSizes(uOne(8, 64), sOne(8, 128)), SizeFinding::None);
  EXPECT_EQ(compareSizes(sRange(4, 12), sOne(8, 128)), SizeFinding::Possible);
  // Identical ranges give no finding, although 100 against 0 would be one possible pairing.
  EXPECT_EQ(compareSizes(sRange(0, 100), sRange(0, 100)), SizeFinding::None);
  EXPECT_EQ(bufferChecksOf(FunctionKind_memcpy).size(), 2u);
  EXPECT_EQ(bufferChecksOf(FunctionKind_fread)[0].kind, BufferCheck::ProductAgainstBuffer);
  EXPECT_TRUE(bufferChecksOf(FunctionKind_malloc).empty());
}

// ---- recorded calls ------------------------------------------------------------------------

ValueSummary pointer(int32_t nullness) {
  ValueSummary s;
  // All fields but the nullness are fixed, so two results of this helper can differ in order or
  // equality through nullness alone.
  s.detail = ValueSummary::Detail{7, std::nullopt, nullptr, nullness};
  return s;
}

TEST(RecordedCalls, NullnessOrdersAfterKind) {
  EXPECT_TRUE(pointer(0) < pointer(1));
  EXPECT_FALSE(pointer(1) < pointer(0));
  // The first field decides before nullness: 7 sorts ahead of 8 even though the pointer has the
  // larger nullness, 2 against 0.
  ValueSummary buffer;
  buffer.detail = ValueSummary::Detail{8, std::nullopt, nullptr, 0};
  EXPECT_TRUE(pointer(2) < buffer);
}

TEST(RecordedCalls, MergeKeepsFirstPathAndLimit) {
  RecordedCallTable into, from;
  // The argument summaries identify a call and the path does not, so the entry from "b.c" below
  // counts as the same call and the path already in `into` is kept.
  into["use"].insert({{pointer(0)}, {"a.c:3:3 use(&(unknown))"}});
  from["use"].insert({{pointer(0)}, {"b.c:9:1 use(&(unknown))"}});
  from["use"].insert({{pointer(1)}, {"a.c:4:3 use(nullptr)"}});
  mergeRecordedCalls(into, from);
  ASSERT_EQ(into["use"].size(), 2u);
  EXPECT_EQ(into["use"].begin()->callPath[0], "a.c:3:3 use(&(unknown))");
  // The merge drains its source, which lets the same table be refilled for the second round.
  EXPECT_TRUE(from.empty());
  // The 300 intervals are all distinct, so no entries collapse and the limit alone cuts the count.
  // The loop must insert at least `kMaxRecordedCallsPerCallee` calls, or the final check fails.
  for (int i = 0; i < 300; ++i) {
    ValueSummary s;
    s.interval = sOne(i);
    from["many"].insert({{s}, {"x"}});
  }
  mergeRecordedCalls(into, from);
  EXPECT_EQ(into["many"].size(), kMaxRecordedCallsPerCallee);
}

} // namespace
} // namespace tarvex
