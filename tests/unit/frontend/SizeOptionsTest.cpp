/*
 * Checks the readers of size, alignment and macro options and the records they fill.
 * applyScalarOption stores numbers in two structures; defaultAlignmentsFromSizes then fills in
 * alignments from the sizes, and checkSizeConsistency reports the first conflict among the sizes.
 * parseMacroDefinition splits an option into name and value, which macroDirectiveText turns back
 * into a directive line. MacroEventHistory keeps events in order, with places that can be reserved
 * first and filled later.
 */
#include "frontend/MacroOptions.h"
#include "frontend/SizeOptions.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace tarvex;

namespace {

// The order of the checks shows in the messages. "-sp0" breaks both the power-of-2 rule and the
// range but gets the pointer message, while "-sp32" passes the first check and fails the range.
TEST(SizeOptions, WordsAreCheckedAndStored) {
  struct Case {
    const char *word;
    const char *error;
  } cases[] = {
      {"-si2", ""},
      {"-sp8", ""},
      {"-spFD4", ""},
      {"-sb16", ""},
      {"-sb32", ""},
      {"-si4x", ""}, // the text after the number is ignored
      {"-sb7", "size of byte must be 8, 16, or 32 bits"},
      {"-sb12", "size of byte must be 8, 16, or 32 bits"},
      {"-sb64", "size of byte must be 8, 16, or 32 bits"},
      {"-si17", "size must be between 1 and 16"},
      {"-si0", "size must be between 1 and 16"},
      {"-sp6", "size of pointer must be a power of 2"},
      {"-sp0", "size of pointer must be a power of 2"},
      {"-smpNP3", "size of pointer must be a power of 2"},
      {"-sp32", "size must be between 1 and 16"},
      {"-s", "no valid size provided"},
      {"-sx", "no valid size provided"},
      {"-s4", "unrecognized size option"},
      {"-sq4", "unrecognized size option"},
      {"-sq99", "size must be between 1 and 16"}, // the range comes before the code
      {"-ai0", "alignment may not be 0"},
      {"-ai2", ""},
      {"-ap3", ""}, // any non-zero alignment
      {"-ab4", "unrecognized align option"},
      {"-aq0", "alignment may not be 0"},
      {"-a", "no valid alignment provided"},
  };
  for (const Case &c : cases) {
    SizeOptions sizes;
    AlignmentOptions alignments;
    const SizeOptions freshSizes = sizes;
    EXPECT_EQ(applyScalarOption(c.word, sizes, alignments), c.error) << c.word;
    if (*c.error) { // a refused word changes nothing
      // Comparing the whole object catches a change to whichever field a refused word might touch.
      EXPECT_EQ(0, memcmp(&sizes, &freshSizes, sizeof sizes)) << c.word;
    }
  }
  // One pair of structures now takes several words in turn, to check the stored numbers and not
  // just the messages.
  SizeOptions sizes;
  AlignmentOptions alignments;
  applyScalarOption("-spFD4", sizes, alignments);
  EXPECT_EQ(sizes.spFD, 4);
  EXPECT_EQ(sizes.sp, 4);
  applyScalarOption("-si4x", sizes, alignments);
  EXPECT_EQ(sizes.si, 4);
  applyScalarOption("-ai2", sizes, alignments);
  EXPECT_EQ(alignments.ai, 2);
  applyScalarOption("-ap3", sizes, alignments);
  EXPECT_EQ(alignments.ap, 3);
}

// An alignment that was not given comes from the lowest set bit of its size: 6 is 110 in binary,
// which gives 2, and 8 gives 8. An explicit one has to be set before the defaults are filled in,
// as here.
TEST(SizeOptions, DefaultAlignmentsFromLowestSetBit) {
  SizeOptions sizes;
  AlignmentOptions alignments;
  alignments.ai = 2;
  defaultAlignmentsFromSizes(alignments, sizes);
  EXPECT_EQ(alignments.ai, 2); // set explicitly, kept
  EXPECT_EQ(alignments.apF, 2); // 6 gives 2
  EXPECT_EQ(alignments.ad, 8);
  EXPECT_EQ(alignments.as, 2);
}

// The integer limit and the pointer rule report bits, the ordering rules bytes. With 16-bit bytes
// an int of 8 is 128 bits, over the limit of 64; a short of 4 over an int of 2 is reported as 4
// and 2.
TEST(SizeOptions, ConsistencyFirstRuleWins) {
  struct Case {
    std::vector<const char *> words;
    const char *first;
    int64_t firstSize;
    const char *second;
    int64_t secondSize;
  } cases[] = {
      {{}, "", 0, "", 0},
      {{"-sb16", "-si8"}, "int", 128, "INT_MAX_BITS", 64},
      {{"-sp8", "-sll4", "-sl4", "-si4", "-ss2"}, "pointer", 64, "no integer", 64},
      {{"-sp8", "-sl4", "-sll8"}, "", 0, "", 0},
      {{"-ss4", "-si2", "-sp2"}, "short", 4, "int", 2},
      {{"-sll4", "-sl8", "-sp4"}, "long", 8, "longLong", 4},
  };
  for (const Case &c : cases) {
    SizeOptions sizes;
    AlignmentOptions alignments;
    for (const char *w : c.words)
      ASSERT_EQ(applyScalarOption(w, sizes, alignments), "") << w;
    // A consistent set gives empty names and zero sizes, so an empty first name in the row stands
    // for nothing found.
    SizeInconsistency r = checkSizeConsistency(sizes);
    EXPECT_EQ(r.found, *c.first != 0);
    EXPECT_EQ(r.firstType, c.first);
    EXPECT_EQ(r.firstSize, c.firstSize);
    EXPECT_EQ(r.secondType, c.second);
    EXPECT_EQ(r.secondSize, c.secondSize);
  }
}

// The first '=' splits the text, so "A=B=C" gives the value "B=C". Without '=' the value is "1",
// unless the name has a parameter list, as in "F(x)", where it is empty.
TEST(MacroOptions, ParseAndDirectiveText) {
  struct Case {
    const char *text;
    const char *name, *value;
  } cases[] = {
      {"NDEBUG", "NDEBUG", "1"}, {"SIZE=10", "SIZE", "10"}, {"EMPTY=", "EMPTY", ""},
      {"F(x)", "F(x)", ""},      {"F(x)=x+1", "F(x)", "x+1"}, {"A=B=C", "A", "B=C"},
      {"", "", "1"},             {"=", "", ""},               {"A=f(1)", "A", "f(1)"},
  };
  for (const Case &c : cases) {
    LintMacroDefinition d;
    parseMacroDefinition(d, c.text, MacroDefine);
    EXPECT_EQ(d.name, c.name) << c.text;
    EXPECT_EQ(d.value, c.value) << c.text;
  }
  LintMacroDefinition d;
  parseMacroDefinition(d, "EMPTY=", MacroDefine);
  EXPECT_EQ(macroDirectiveText(d), "#define EMPTY \n");
  // The same object is parsed into again: an #undef line must carry no value.
  parseMacroDefinition(d, "FOO", MacroUndefine);
  EXPECT_EQ(macroDirectiveText(d), "#undef FOO\n");
  EXPECT_EQ(macroDefinitionKind("--u"), MacroUndefineAll);
  EXPECT_EQ(macroDefinitionKind("+D"), MacroDefineLocked);
  EXPECT_EQ(macroDefinitionKind("-x"), 0);
}

TEST(MacroOptions, MacroEventHistorySlotsAndDump) {
  MacroEventHistory history;
  EXPECT_EQ(macroEventHistoryDump(history), "Dumping the macro historical record\n");
  history.appendPlaceHolder();
  history.appendPlaceHolder();
  history.appendEnvironmentRecord(HistoryPush, "");
  history.appendApplied("__LINE__");
  EXPECT_TRUE(history.hasPlaceHolder());
  // The options' directives take the reserved slots in order; a refused one closes its
  // slot; with no slot left an option's directive comes at the end.
  history.fillSlot(HistoryEntry, "A");
  // The refused directive still uses up the second slot, which the dump shows as "No-op" without
  // its text; "C" then finds no slot and lands behind "__LINE__".
  history.fillSlot(HistoryInactive, "B");
  EXPECT_FALSE(history.hasPlaceHolder());
  history.fillSlot(HistoryEntry, "C");
  history.appendEnvironmentRecord(HistorySave, "s");
  history.appendEnvironmentRecord(HistoryPop, "");
  EXPECT_EQ(macroEventHistoryDump(history), "Dumping the macro historical record\n"
                                            "Conditional (A)\n"
                                            "No-op\n"
                                            "Push\n"
                                            "Always (__LINE__)\n"
                                            "Conditional (C)\n"
                                            "Save\n"
                                            "Pop\n");
}

} // namespace
