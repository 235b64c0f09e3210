/*
 * Checks the text side of message output against literal expected strings: template expansion, the
 * settings that feed it, small text helpers and the wrapping of message text. A template test
 * fills a FormatValues under one-character keys, adds rows where a repeated group needs them, and
 * compares the expanded string. Most wrapping tests go through wrap, which collects what the given
 * WrapSettings produce; the colour test writes to its own stream instead, because its result
 * depends on what the stream reports about itself. The tests share no mutable state.
 */
#include "diag/render/FormatSettings.h"
#include "diag/render/FormatTemplate.h"
#include "diag/render/TextServices.h"
#include "diag/render/WrappedText.h"

#include <gtest/gtest.h>

using namespace tarvex;

namespace {

// The empty entries for '{' and '(' switch the group syntax on: without them %{ and %( are copied
// as plain text, as GroupLettersNeedTheirEntries checks. The entry for n is what %n yields outside
// a row group.
FormatValues selfTestValues() {
  FormatValues v;
  v.set('a', "ALPHA");
  v.set('b', "BETA");
  v.set('c', "GAMMA");
  v.set('{', "");
  v.set('(', "");
  v.set('n', "ONE");
  return v;
}

std::vector<FormatValues> threeRows() {
  std::vector<FormatValues> rows(3);
  rows[0].set('n', "ONE");
  rows[1].set('n', "TWO");
  rows[2].set('n', "THREE");
  return rows;
}

// conditional is handed on as the last argument of the expansion: 1 keeps the text between %( and
// %), 0 drops it.
struct TemplateCase {
  const char *tmpl;
  int conditional;
  bool withRows;
  const char *expected;
};

TEST(FormatTemplate, Expansions) {
  // A width pads but does not cut: %10n puts seven blanks before ONE, while %2n still gives ONE.
  // An unknown letter loses its width (%5z gives %z), and a width with no letter after it
  // vanishes. In the last case the row group ends at %}, so its body is y%(z, written three times;
  // the %( inside finds no partner there and stays literal, as does the later %).
  const TemplateCase cases[] = {
      {"%%", 1, false, "%"},
      {"abc%", 1, false, "abc%"},
      {"abc\\", 1, false, "abc\\"},
      {"%10n|", 1, false, "       ONE|"},
      {"%-10n|", 1, false, "ONE       |"},
      {"%2n", 1, false, "ONE"},
      {"%z", 1, false, "%z"},
      {"%5z", 1, false, "%z"},
      {"%-x", 1, false, "%-x"},
      {"abc%12", 1, false, "abc"},
      {"\\q\\x\\s\\\\", 1, false, "\"\\x \\"},
      {"\\t\\T\\n", 1, false, "\x11\t\n"},
      {"%(%a|%b|%c%)", 1, false, "ALPHA|BETA|GAMMA"},
      {"%(%a|%b|%c%)", 0, false, ""},
      {"~%(~", 1, false, "~%(~"},
      {"%)", 1, false, "%)"},
      {"%{%10n!\\n%}", 1, true, "       ONE!\n       TWO!\n     THREE!\n"},
      {"%{%n%}%{%n%}", 1, true, "ONETWOTHREE"},
      {"x%{y%(z%}w%)m", 1, true, "xy%(zy%(zy%(zw%)m"},
  };
  for (const TemplateCase &c : cases) {
    // The expansion adds an entry to the values it is given, so each case starts from a fresh set.
    FormatValues v = selfTestValues();
    std::vector<FormatValues> rows = c.withRows ? threeRows() : std::vector<FormatValues>();
    EXPECT_EQ(expandFormatTemplate(c.tmpl, v, rows, c.conditional), c.expected) << c.tmpl;
  }
}

TEST(FormatTemplate, GroupLettersNeedTheirEntries) {
  FormatValues v;
  v.set('n', "1");
  EXPECT_EQ(expandFormatTemplate("%{n%}%(n%)", v, {}, 1), "%{n%}%(n%)");
  EXPECT_TRUE(v.has('%')) << "the expansion binds %% itself";
}

TEST(FormatTemplate, DefaultMessageLine) {
  FormatSettings s;
  FormatValues v;
  v.set('f', "a.c");
  v.set('l', "12");
  v.set('t', "warning");
  v.set('n', "534");
  v.set('m', "text");
  v.set('(', "");
  // The location and the blanks after it sit in the conditional part, so with 0 the line starts
  // directly at the message type.
  EXPECT_EQ(expandFormatTemplate(s.format.format, v, {}, 1), "a.c  12  warning 534: text");
  EXPECT_EQ(expandFormatTemplate(s.format.format, v, {}, 0), "warning 534: text");
}

TEST(FormatTemplate, EscapeControlCharacters) {
  // The marker \x11 passes through unchanged, although the tab, the new line and the backslash
  // around it are escaped.
  EXPECT_EQ(escapeControlCharacters("a\tb\n\\\x11"), "a\\tb\\n\\\\\x11");
}

TEST(FormatSettings, PositionIndicatorEscapeWidth) {
  LintFormatOptions f;
  f.setFormatString("\x1b[1m^\x1b[0m");
  // Both escape sequences count, four characters each: ESC [ 1 m and ESC [ 0 m. In the second
  // string ESC is not followed by a bracket, so nothing counts, and the earlier 8 is replaced
  // rather than added to.
  EXPECT_EQ(f.positionIndicatorEscapeWidth, 8u);
  f.setFormatString("\x1bx^");
  EXPECT_EQ(f.positionIndicatorEscapeWidth, 0u);
}

TEST(FormatSettings, OptionsDump) {
  LintFormatOptions f;
  f.format = "a\tb";
  f.format4a = "c\td";
  std::string dump = f.printFormatOptions();
  // rfind with position 0 tests for a prefix. format is dumped quoted and escaped, whereas
  // format4a keeps its raw tab and has no quotes.
  EXPECT_EQ(dump.rfind("/* Format Options */\n-format=\"a\\tb\"\n-format4a=c\td\n", 0), 0u) << dump;
  EXPECT_NE(dump.find("-format_position_indicator=^\n"), std::string::npos);
  EXPECT_EQ(dump.find("-summary="), std::string::npos);
  f.set(SummaryRequested, true);
  EXPECT_NE(f.printFormatOptions().find("\n\n-summary=\n"), std::string::npos);
}

TEST(TextServices, EscapeHtml) {
  EXPECT_EQ(escapeHtml("a \"<b>\" & 'c'", false), "a &quot;&lt;b&gt;&quot; &amp; &apos;c&apos;");
  EXPECT_EQ(escapeHtml("a \"", true), "a&nbsp;&quot;");
}

TEST(TextServices, CategoryNames) {
  // The last argument picks the letter case: 1 capitalises, 2 gives upper case, 0 and -1 leave
  // lower case. The flag turns category 2 from supplemental into info, and 7 lies outside the
  // known names.
  EXPECT_EQ(messageCategoryName(7, false, 0), "???");
  EXPECT_EQ(messageCategoryName(6, false, 0), "error");
  EXPECT_EQ(messageCategoryName(2, false, 0), "supplemental");
  EXPECT_EQ(messageCategoryName(2, true, 1), "Info");
  EXPECT_EQ(messageCategoryName(4, false, 2), "WARNING");
  EXPECT_EQ(messageCategoryName(1, false, -1), "note");
}

TEST(TextServices, TabMarkers) {
  // A marker fills up to the next multiple of the tab width: after ab, column 2, it takes two
  // blanks, and at column 0 the full four. With width 0 it becomes one blank. The literal is split
  // because c would otherwise be read as part of the hex escape.
  EXPECT_EQ(expandTabMarkers("ab\x11" "c", 4), "ab  c");
  EXPECT_EQ(expandTabMarkers("\x11x", 4), "    x");
  EXPECT_EQ(expandTabMarkers("a\x11\x11", 0), "a  ");
  EXPECT_EQ(expandTabMarkers("x\ny\x11", 3), "x\ny  ");
  EXPECT_EQ(expandTabMarkers("no marker\there", 4), "no marker\there");
}

TEST(TextServices, CharacterPairs) {
  struct Case {
    const char *text;
    char first, second;
    size_t from, expected;
  } cases[] = {
      {"a $(b)$ c", '$', '(', 0, 2},   {"a $(b)$ c", ')', '$', 4, 5},  {"$$(", '$', '(', 0, 1},
      {"ab  cd  ", ' ', ' ', 0, 2},     {"ab  cd  ", ' ', ' ', 3, 6},   {"a b c", ' ', ' ', 0, llvm::StringRef::npos},
      {"x$", '$', '(', 0, llvm::StringRef::npos}, {"", '$', '(', 0, llvm::StringRef::npos},
      {"$(", '$', '(', 1, llvm::StringRef::npos}, {"$(", '$', '(', 9, llvm::StringRef::npos},
  };
  // The search for two blanks from index 3 skips the blank there, since c follows it, and finds
  // the pair at 6. A start at or past the end gives npos instead of reading outside the text.
  for (const Case &c : cases)
    EXPECT_EQ(findCharacterPair(c.text, c.first, c.second, c.from), c.expected) << c.text << " from " << c.from;
}

std::string wrap(llvm::StringRef text, WrapSettings s) {
  std::string out;
  llvm::raw_string_ostream os(out);
  writeWrappedText(os, text, s);
  return out;
}

// Every place of a run of two blanks, and of single blanks, in texts of every length
// around the eight characters read at a time, against a plain scan.
TEST(TextServices, BlankRuns) {
  auto plain = [](const std::string &t) {
    // Starting at 1 keeps t[i - 1] inside the text and lets empty and one-character texts fall
    // through to false.
    for (size_t i = 1; i < t.size(); ++i)
      if (t[i] == ' ' && t[i - 1] == ' ')
        return true;
    return false;
  };
  size_t runs = 0;
  for (size_t size = 0; size <= 26; ++size)
    for (size_t a = 0; a <= size; ++a)
      for (size_t b = a; b <= size; ++b) {
        // Blanks at a and b (where they fall inside the text), other characters that
        // differ from a blank in one bit, or in the high bit only.
        std::string t(size, 'x');
        // 0x21 differs from a blank in the lowest bit, the kind of byte that a subtraction
        // borrowing across a word can mistake for a match.
        for (size_t i = 0; i < size; ++i)
          t[i] = i % 3 == 0 ? '\xA0' : (i % 3 == 1 ? '\x21' : '0');
        // An index equal to size places no blank, so the loops also cover texts with one blank or
        // none; a == b gives a single blank as well.
        if (a < size)
          t[a] = ' ';
        if (b < size)
          t[b] = ' ';
        EXPECT_EQ(hasBlankRun(t), plain(t)) << size << " " << a << " " << b;
        runs += plain(t);
      }
  // Guards against a comparison that passes because no text held a run. A size n gives n - 1
  // adjacent pairs, so sizes up to 26 add up to 325.
  EXPECT_GT(runs, 300u);
  EXPECT_FALSE(hasBlankRun(""));
  EXPECT_TRUE(hasBlankRun("a very long message text with  two blanks far in"));
  EXPECT_FALSE(hasBlankRun("a very long message text with one blank between each word"));
}

TEST(TextServices, DecimalDigitsAppended) {
  // Zero must still give one digit, and UINT64_MAX needs the full twenty.
  for (uint64_t v : {uint64_t(0), uint64_t(7), uint64_t(10), uint64_t(4294967295u), UINT64_MAX}) {
    std::string out = "n=";
    appendDecimal(out, v);
    EXPECT_EQ(out, "n=" + std::to_string(v));
  }
}

TEST(WrappedText, WrapsFirstLineOnly) {
  WrapSettings s;
  s.width = 20;
  s.indent = 4;
  // "alpha beta gamma" ends in column 16 and delta would reach 22, past the width of 20. The blank
  // before the break stays on the upper line. The second line has 25 characters and is still
  // copied as it is.
  EXPECT_EQ(wrap("alpha beta gamma delta epsilon\nrest of text that is long\n", s),
            "alpha beta gamma \n    delta epsilon\nrest of text that is long\n");
  s.htmlBreaks = s.htmlMode = true;
  EXPECT_EQ(wrap("alpha beta gamma delta\n", s), "alpha beta gamma <br>\n    delta<br>\n");
  s.width = 0;
  s.htmlBreaks = s.htmlMode = false;
  EXPECT_EQ(wrap("alpha beta gamma delta epsilon\n", s), "alpha beta gamma delta epsilon\n");
}

TEST(WrappedText, LeadAndLongFirstWord) {
  WrapSettings s;
  s.width = 10;
  s.lead = 1;
  // The first word alone exceeds the width. It is written whole and the break comes after it, so
  // no word is split.
  EXPECT_EQ(wrap("abcdefghijkl mn\n", s), " abcdefghijkl \n    mn\n");
}

TEST(WrappedText, PunctuatedGroups) {
  WrapSettings s;
  s.width = 30;
  // In the second text the group has 29 characters and would not fit in 30 even on its own line
  // after the indent of 2. There "five" ends exactly in column 30; the blank after it does not
  // count against the width.
  s.indent = 2;
  // A short quoted group moves to the next line whole.
  EXPECT_EQ(wrap("a fairly long text lines here 'x y'\n", s), "a fairly long text lines here \n  'x y'\n");
  // A long group that does not fit is broken after its opening character.
  EXPECT_EQ(wrap("begin (one two three four five six)\n", s),
            "begin (one two three four five \n  six)\n");
}

TEST(WrappedText, UnclosedGroupAtTheEndKeepsOneNewLine) {
  // A text that ends in an opening quote or bracket: the group runs to the end of the
  // first line, and the new line after it is written once.
  struct Case {
    uint64_t width;
    const char *text;
    // Differs from text just for widths 6 and 3, where the quoted bracket moves to an indented
    // line. The text without a new line does not gain one.
    const char *expected;
  } cases[] = {
      {0, "supplemental 891: to match this '('\n", "supplemental 891: to match this '('\n"},
      {0, "to match this '['\n", "to match this '['\n"},
      {0, "open \"(\n", "open \"(\n"},
      {0, "open `{ two\nsecond line (\n", "open `{ two\nsecond line (\n"},
      {0, "(\n", "(\n"},
      {0, "'(", "'("},
      {79, "supplemental 891: to match this '('\n", "supplemental 891: to match this '('\n"},
      // Narrow widths still wrap, and still end with one new line.
      {6, "match '('\n", "match \n    '('\n"},
      {3, "ab '('\n", "ab \n    '('\n"},
  };
  for (const Case &c : cases) {
    WrapSettings s;
    s.width = c.width;
    EXPECT_EQ(wrap(c.text, s), c.expected) << c.width << " " << c.text;
  }
}

TEST(WrappedText, FirstLinesThatFitKeepTheirBlanksAndTheLead) {
  struct Case {
    uint64_t width;
    // The lead is added to the blanks the text already has. "  abc def ghi" has 13 characters, so
    // with a lead of 2 it needs a width of 15.
    unsigned lead;
    const char *text;
    const char *expected;
  } cases[] = {
      {0, 2, "  two  blanks \tkept\nnext  line\n", "    two  blanks \tkept\nnext  line\n"},
      {15, 2, "  abc def ghi\n", "    abc def ghi\n"},       // exactly as wide as allowed
      {14, 2, "  abc def ghi\n", "    abc def \n    ghi\n"}, // one more and it wraps
      {10, 3, "   \nrest\n", "   \nrest\n"},               // no word: no lead
      {0, 1, "", ""},
  };
  for (const Case &c : cases) {
    WrapSettings s;
    s.width = c.width;
    s.lead = c.lead;
    EXPECT_EQ(wrap(c.text, s), c.expected) << c.width << " " << c.text;
  }
}

TEST(WrappedText, HighlightTogglesAreDropped) {
  WrapSettings s;
  EXPECT_EQ(wrap("a \x7f" "b\x7f c\n", s), "a b c\n");
}

/// A string stream that claims a terminal, with colours switched on.
class ColourStream : public llvm::raw_string_ostream {
public:
  // Colours are enabled in both variants, which leaves the answers of the two overrides as the
  // sole difference between them.
  ColourStream(std::string &s, bool terminal) : llvm::raw_string_ostream(s), terminal_(terminal) {
    enable_colors(true);
  }
  bool has_colors() const override { return terminal_; }
  bool is_displayed() const override { return terminal_; }

private:
  bool terminal_;
};

TEST(WrappedText, HighlightColoursOnlyWhereTheStreamShowsThem) {
  WrapSettings s;
  for (bool terminal : {false, true}) {
    std::string out;
    {
      // The inner block destroys the stream before out is compared, so no text can still be
      // waiting in it.
      ColourStream os(out, terminal);
      writeWrappedText(os, "a \x7f" "b\x7f c\n", s);
    }
    if (terminal) {
      EXPECT_EQ(out, "a \x1b[0;1;36mb\x1b[0m c\n");
    } else {
      EXPECT_EQ(out, "a b c\n");
    }
  }
}

} // namespace
