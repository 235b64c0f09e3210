#include "RenderTestSupport.h"

#include "diag/render/KeptLine.h"
#include "diag/render/SourceExcerpt.h"
#include "core/FileNames.h"

#include <gtest/gtest.h>

#include <functional>

using namespace tarvex;
using namespace tarvex::test;
using Level = clang::DiagnosticsEngine::Level;

namespace {

const char *const kSource = "int f(int a) { return (a + 1; }\n";
constexpr unsigned kSemicolon = 28, kOpenParen = 22;

class RendererTest : public ::testing::Test {
protected:
  SourceFixture source{kSource};
  TestRenderEnvironment env;
  clang::LangOptions lang;
  llvm::IntrusiveRefCntPtr<clang::DiagnosticOptions> diagOpts{new clang::DiagnosticOptions()};
  std::string out;
  llvm::raw_string_ostream os{out};
  LintDiagnosticRenderer renderer{os, lang, diagOpts.get(), env};

  void emit(clang::FullSourceLoc loc, unsigned number, unsigned type, llvm::StringRef text,
            llvm::ArrayRef<clang::CharSourceRange> ranges = {}, llvm::StringRef appended = {}) {
    ++env.count;
    Level level = type == 1 || type == 2 ? Level::Note : type >= 5 ? Level::Error : Level::Warning;
    renderer.emitDiagnostic(loc, level, number, type, text, ranges, {}, nullptr, nullptr, appended);
  }
  void emitPair() {
    emit(source.full(kSemicolon), 10, 5, "expecting ')'");
    emit(source.full(kOpenParen), 891, 2, "to match this '('");
  }
  LintFormatOptions &format() { return env.settingsValue.format; }
};

TEST_F(RendererTest, DefaultHeightShowsSourceAndIndicator) {
  emitPair();
  EXPECT_EQ(out, "p.c  1  error 10: expecting ')'\n"
                 "int f(int a) { return (a + 1; }\n"
                 "                            ^\n"
                 "p.c  1  supplemental 891: to match this '('\n"
                 "int f(int a) { return (a + 1; }\n"
                 "                      ^\n");
}

TEST_F(RendererTest, HeightOneIsTheMessageLineOnly) {
  format().messageHeight = 1;
  emitPair();
  EXPECT_EQ(out, "p.c  1  error 10: expecting ')'\n"
                 "p.c  1  supplemental 891: to match this '('\n");
}

TEST_F(RendererTest, HeightTwoPutsTheIndicatorIntoTheLine) {
  format().messageHeight = 2;
  format().setFormatString(">>");
  emit(source.full(kSemicolon), 10, 5, "expecting ')'");
  EXPECT_EQ(out, "p.c  1  error 10: expecting ')'\n"
                 "int f(int a) { return (a + 1>>; }\n");
}

TEST_F(RendererTest, SourceBeforeMessageAndIndicatorAbove) {
  format().set(SourceBeforeMessage, true);
  format().set(IndicatorAbove, true);
  emit(source.full(kOpenParen), 891, 2, "to match this '('");
  EXPECT_EQ(out, "                      ^\n"
                 "int f(int a) { return (a + 1; }\n"
                 "p.c  1  supplemental 891: to match this '('\n");
}

TEST_F(RendererTest, RangesAreUnderlined) {
  // "(a + 1" as a token range from '(' to '1'.
  clang::CharSourceRange range = clang::CharSourceRange::getTokenRange(source.at(22), source.at(27));
  emit(source.full(kSemicolon), 10, 5, "expecting ')'", {range});
  EXPECT_NE(out.find("\n                      ~~~~~~^\n"), std::string::npos) << out;
  format().fillCharacter = '=';
  out.clear();
  emit(source.full(kSemicolon), 10, 5, "expecting ')'", {range});
  EXPECT_NE(out.find("\n                      ======^\n"), std::string::npos) << out;
}

TEST_F(RendererTest, RepeatedLocationFollowsTheRepeatSetting) {
  format().set(RepeatSourceLine, false);
  emit(source.full(kSemicolon), 10, 5, "first");
  emit(source.full(kSemicolon), 11, 5, "second");
  EXPECT_EQ(out, "p.c  1  error 10: first\n"
                 "int f(int a) { return (a + 1; }\n"
                 "                            ^\n"
                 "p.c  1  error 11: second\n");
}

TEST_F(RendererTest, MessageWithoutLocationDropsTheConditionalSection) {
  emit(clang::FullSourceLoc(), 72, 5, "bad option '-x': detail");
  EXPECT_EQ(out, "error 72: bad option '-x': detail\n");
}

TEST_F(RendererTest, LimitReplacesTheMessageAndEndsTheRun) {
  env.settingsValue.limit.messageLimit = 1;
  emitPair();
  EXPECT_EQ(out, "p.c  1  error 10: expecting ')'\n"
                 "int f(int a) { return (a + 1; }\n"
                 "                            ^\n"
                 "error 315: artificial message limit exceeded (see -limit)\n");
  EXPECT_EQ(env.fatalNumbers, std::vector<unsigned>{315});
  EXPECT_EQ(env.endRunCalls, 1);
}

TEST_F(RendererTest, FatalMessagesEndTheRunUnlessContinued) {
  emit(clang::FullSourceLoc(), 309, 6, "#error x");
  EXPECT_EQ(env.endRunCalls, 1);
  env.flagsValue.continueOnErrorDirective = 2;
  emit(clang::FullSourceLoc(), 309, 6, "#error x");
  EXPECT_EQ(env.endRunCalls, 1);
  env.flagsValue.continueOnErrorDirective = 1;
  emit(clang::FullSourceLoc(), 309, 6, "#error x");
  EXPECT_EQ(env.endRunCalls, 2);
}

TEST_F(RendererTest, CategoriesTextsAndAppendedText) {
  format().messageHeight = 1;
  env.flagsValue.capitalizeCategories = 1;
  format().categoryTemplates[int(MessageCategory::Warning)] = "[%c]";
  emit(source.full(0), 534, 4, "a  b   c", {}, "x  y");
  emit(source.full(0), 865, 3, "a  b");
  EXPECT_EQ(out, "p.c  1  [Warning] 534: a b c x  y\n"
                 "p.c  1  Info 865: a  b\n");
}

// The file name of each message follows its own file and the file-name flag in force,
// messages of two source managers and both flags taking turns.
TEST_F(RendererTest, FileNamesFollowTheFileAndTheFlag) {
  format().messageHeight = 1;
  SourceFixture other("int g;\n", "./dir/q.c");
  emit(other.full(0), 1, 4, "a");
  emit(other.full(4), 2, 4, "b");
  env.flagsValue.fullFileNames = -1;
  emit(other.full(4), 3, 4, "c");
  emit(source.full(0), 4, 4, "d");
  env.flagsValue.fullFileNames = 0;
  emit(source.full(0), 5, 4, "e");
  emit(other.full(0), 6, 4, "f");
  env.flagsValue.fullFileNames = 1;
  emit(other.full(0), 7, 4, "g");
  EXPECT_EQ(out, "dir/q.c  1  warning 1: a\n"
                 "dir/q.c  1  warning 2: b\n"
                 "q.c  1  warning 3: c\n"
                 "p.c  1  warning 4: d\n"
                 "p.c  1  warning 5: e\n"
                 "dir/q.c  1  warning 6: f\n" +
                     normalizePath("dir/q.c") + "  1  warning 7: g\n");
}

// The usual template is written out directly; a template that expands to the same text by
// the template language (an empty group at its end) gives the same lines for messages with
// and without a location, category templates, appended texts, wrapping and markup.
TEST_F(RendererTest, UsualTemplateWrittenDirectlyMatchesTheTemplateLanguage) {
  auto render = [&](const std::string &tmpl, int variant) {
    out.clear();
    env.settingsValue = FormatSettings();
    format().messageHeight = 1;
    format().format = tmpl;
    if (variant == 1) {
      format().categoryTemplates[int(MessageCategory::Warning)] = "[%c]";
      env.flagsValue.capitalizeCategories = 1;
    } else if (variant == 2) {
      format().xmlOutput = format().escapeMarkup = true;
    } else if (variant == 3) {
      env.settingsValue.width.messageWidth = 24;
    }
    emit(source.full(kSemicolon), 534, 4, "a  <b>   c", {}, "x  & y");
    emit(clang::FullSourceLoc(), 900, 3, "no  location");
    emit(source.full(kOpenParen), 865, 2, "kept  blanks");
    env.flagsValue = RenderFlags();
    return out;
  };
  for (int variant = 0; variant < 4; ++variant) {
    std::string direct = render(kDefaultMessageFormat, variant);
    EXPECT_EQ(direct, render(std::string(kDefaultMessageFormat) + "%(%)", variant)) << variant;
    if (variant == 0) {
      EXPECT_EQ(direct, "p.c  1  warning 534: a <b> c x  & y\n"
                        "info 900: no location\n"
                        "p.c  1  supplemental 865: kept  blanks\n");
    }
  }
}

/// A stream that gathers what it is given in a small buffer before it reaches the text, as
/// the standard output does (a string stream takes each piece at once).
class GatheringStream : public llvm::raw_ostream {
public:
  explicit GatheringStream(std::string &out) : out_(out) { SetBufferSize(16); }
  ~GatheringStream() override { flush(); }

private:
  void write_impl(const char *p, size_t n) override { out_.append(p, n); }
  uint64_t current_pos() const override { return out_.size(); }
  std::string &out_;
};

// The usual template's lines written to a stream that gathers them (in pieces, across its
// small buffer) are the lines a string stream gets whole: plain texts, texts with a tab
// marker or highlight toggles, a category template and a file name holding a toggle, a
// message without a location, a wrapped line and markup.
TEST_F(RendererTest, UsualLinesGatheredAsWrittenWhole) {
  SourceFixture marked("int a;\n", "p\x7fq.c");
  auto render = [&](llvm::raw_ostream &to, int variant) {
    env.settingsValue = FormatSettings();
    format().messageHeight = 1;
    env.settingsValue.width.messageWidth = 0; // nothing wraps
    if (variant == 1)
      format().categoryTemplates[int(MessageCategory::Warning)] = "\x7f%c\x7f";
    else if (variant == 2)
      env.settingsValue.width.messageWidth = 24;
    else if (variant == 3)
      format().xmlOutput = format().escapeMarkup = true;
    LintDiagnosticRenderer r(to, lang, diagOpts.get(), env);
    auto emitTo = [&](clang::FullSourceLoc loc, unsigned number, unsigned type, llvm::StringRef text) {
      ++env.count;
      r.emitDiagnostic(loc, type >= 5 ? Level::Error : Level::Warning, number, type, text, {}, {}, nullptr, nullptr);
    };
    emitTo(source.full(kSemicolon), 534, 4, "plain text of a message");
    emitTo(source.full(kOpenParen), 534, 4, "a\x11tab marker");
    emitTo(source.full(kSemicolon), 10, 5, "a \x7fhighlighted\x7f word");
    emitTo(clang::FullSourceLoc(), 900, 3, "no location");
    emitTo(marked.full(4), 534, 4, "in a file whose name holds a toggle");
    emitTo(source.full(kSemicolon), 534, 4, "plain again, after the marked name");
    to.flush();
  };
  for (int variant = 0; variant < 4; ++variant) {
    std::string whole, gathered;
    {
      llvm::raw_string_ostream wholeOs(whole);
      render(wholeOs, variant);
    }
    {
      GatheringStream gatheredOs(gathered);
      render(gatheredOs, variant);
    }
    EXPECT_EQ(gathered, whole) << variant;
    if (variant == 0) {
      EXPECT_EQ(whole, "p.c  1  warning 534: plain text of a message\n"
                       "p.c  1  warning 534: a  tab marker\n"
                       "p.c  1  error 10: a highlighted word\n"
                       "info 900: no location\n"
                       "pq.c  1  warning 534: in a file whose name holds a toggle\n"
                       "p.c  1  warning 534: plain again, after the marked name\n");
    }
  }
}

// Messages on one line, on others of the file and without a location, with their numbers
// repeated and changed: each message line shows its own line and number, as the template
// language writes them.
TEST_F(RendererTest, UsualTemplateShowsEachMessagesLineAndNumber) {
  std::string text;
  for (unsigned i = 1; i <= 12; ++i)
    text += "int v" + std::to_string(i) + ";\n";
  SourceFixture lines(text);
  auto at = [&](unsigned line, unsigned column) {
    return lines.full(unsigned(text.find("int v" + std::to_string(line) + ";")) + column);
  };
  auto lineStart = [&](unsigned line) { return at(line, 0); };
  auto render = [&](const std::string &tmpl) {
    out.clear();
    format().messageHeight = 1;
    format().format = tmpl;
    emit(lineStart(1), 10, 4, "a");
    emit(at(1, 4), 10, 4, "b");
    emit(lineStart(3), 10, 4, "c");
    emit(clang::FullSourceLoc(), 7, 3, "d");
    emit(lineStart(12), 123456, 4, "e");
    emit(lineStart(3), 0, 4, "f");
    emit(lineStart(10), 0, 4, "g");
    return out;
  };
  const std::string direct = render(kDefaultMessageFormat);
  EXPECT_EQ(direct, "p.c  1  warning 10: a\n"
                    "p.c  1  warning 10: b\n"
                    "p.c  3  warning 10: c\n"
                    "info 7: d\n"
                    "p.c  12  warning 123456: e\n"
                    "p.c  3  warning 0: f\n"
                    "p.c  10  warning 0: g\n");
  EXPECT_EQ(direct, render(std::string(kDefaultMessageFormat) + "%(%)"));
}

// A renderer that has written messages without a location holds what a fresh one holds: each
// message of a run of them, under each look (the usual line, gathered or written whole, height
// four, an intro, category and message templates, markup, wrapping, a blank line after, the
// limit, fatal messages), written by one renderer, each time to another stream, is what a
// fresh renderer writes, with the same reports to the environment.
TEST_F(RendererTest, RendererOfMessagesWithoutLocationWritesAsAFreshOne) {
  struct Unlocated {
    unsigned number, type;
    const char *text, *appended;
  };
  const Unlocated messages[] = {{900, 3, "no  location", ""},          {534, 4, "a  <b>   c", "x  & y"},
                                {865, 2, "kept  blanks", ""},          {10, 5, "a \x7fhighlighted\x7f word", ""},
                                {72, 5, "a\x11tab marker", ""},        {900, 3, "no  location", ""},
                                {123456, 4, "a longer text that wraps past the width", ""},
                                {309, 6, "#error x", ""},              {891, 2, "function 'f' calls 'g'", ""}};
  const std::function<void(TestRenderEnvironment &)> looks[] = {
      [](TestRenderEnvironment &) {},
      [](TestRenderEnvironment &e) { e.settingsValue.format.messageHeight = 1; },
      [](TestRenderEnvironment &e) { e.settingsValue.format.messageHeight = 4; },
      [](TestRenderEnvironment &e) {
        e.settingsValue.format.formatIntro = "--- %n\\n";
        e.settingsValue.format.set(BlankLineAfterMessage, true);
      },
      [](TestRenderEnvironment &e) {
        e.settingsValue.format.categoryTemplates[int(MessageCategory::Warning)] = "[%c]";
        e.flagsValue.capitalizeCategories = 1;
        e.flagsValue.supplementalAsInfo = true;
      },
      [](TestRenderEnvironment &e) { e.settingsValue.format.format = "%t%n %m (%f)"; },
      [](TestRenderEnvironment &e) { e.settingsValue.format.xmlOutput = e.settingsValue.format.escapeMarkup = true; },
      [](TestRenderEnvironment &e) {
        e.settingsValue.width.messageWidth = 24;
        e.settingsValue.width.messageIndent = 4;
      },
      [](TestRenderEnvironment &e) { e.settingsValue.limit.messageLimit = 5; },
      [](TestRenderEnvironment &e) { e.flagsValue.continueOnErrorDirective = 2; },
  };
  for (size_t look = 0; look < std::size(looks); ++look) {
    TestRenderEnvironment keptEnv, freshEnv;
    looks[look](keptEnv);
    looks[look](freshEnv);
    std::string first;
    llvm::raw_string_ostream firstOs(first);
    LintDiagnosticRenderer kept(firstOs, lang, diagOpts.get(), keptEnv);
    for (size_t i = 0; i < std::size(messages); ++i) {
      const Unlocated &m = messages[i];
      const Level level = m.type == 1 || m.type == 2 ? Level::Note : m.type >= 5 ? Level::Error : Level::Warning;
      std::string keptText, freshText;
      {
        // Every other message to a stream that gathers its text in a small buffer.
        std::string gathered;
        llvm::raw_string_ostream whole(keptText);
        GatheringStream gathering(gathered);
        llvm::raw_ostream &to = i % 2 ? static_cast<llvm::raw_ostream &>(gathering) : whole;
        kept.retarget(to);
        ++keptEnv.count;
        kept.emitDiagnostic(clang::FullSourceLoc(), level, m.number, m.type, m.text, {}, {}, nullptr, nullptr,
                            m.appended);
        to.flush();
        keptText += gathered;
      }
      {
        llvm::raw_string_ostream freshOs(freshText);
        LintDiagnosticRenderer fresh(freshOs, lang, diagOpts.get(), freshEnv);
        ++freshEnv.count;
        fresh.emitDiagnostic(clang::FullSourceLoc(), level, m.number, m.type, m.text, {}, {}, nullptr, nullptr,
                             m.appended);
      }
      EXPECT_EQ(keptText, freshText) << "look " << look << ", message " << i;
    }
    EXPECT_TRUE(first.empty()) << look;
    EXPECT_EQ(keptEnv.fatalNumbers, freshEnv.fatalNumbers) << look;
    EXPECT_EQ(keptEnv.endRunCalls, freshEnv.endRunCalls) << look;
  }
}

TEST_F(RendererTest, FormatLettersAndColumns) {
  format().messageHeight = 1;
  format().format = "%f(%l,%c/%C) %t%n %m";
  emit(source.full(kSemicolon), 10, 5, "x");
  EXPECT_EQ(out, "p.c(1,28/29) error10 x\n");
}

TEST_F(RendererTest, HtmlEscapesAndFramesTheExcerpt) {
  format().htmlOutput = format().escapeMarkup = true;
  emit(source.full(kOpenParen), 891, 2, "to match this '('");
  EXPECT_EQ(out, " p.c  1  supplemental 891: to match this &apos;(&apos;<br>\n"
                 "<tt>int&nbsp;f(int&nbsp;a)&nbsp;{&nbsp;return&nbsp;(a&nbsp;+&nbsp;1;&nbsp;}</tt><br>\n"
                 "<tt>" + [] {
                   std::string s;
                   for (int i = 0; i < 22; ++i)
                     s += "&nbsp;";
                   return s;
                 }() + "^</tt><br>\n");
}

TEST_F(RendererTest, XmlEscapesWithLeadBlank) {
  format().xmlOutput = format().escapeMarkup = true;
  format().messageHeight = 1;
  emit(source.full(0), 1, 4, "a < b & c");
  EXPECT_EQ(out, " p.c  1  warning 1: a &lt; b &amp; c\n");
}

TEST_F(RendererTest, WidthWrapsTheMessageLine) {
  format().messageHeight = 1;
  env.settingsValue.width.messageWidth = 30;
  env.settingsValue.width.messageIndent = 4;
  emit(source.full(0), 1, 4, "one two three four five six");
  EXPECT_EQ(out, "p.c  1  warning 1: one two \n    three four five six\n");
}

TEST_F(RendererTest, HeightFourHeaderAndTrailer) {
  format().messageHeight = 4;
  emit(source.full(kOpenParen), 891, 2, "to match this '('");
  EXPECT_EQ(out, "File p.c, Line 1\n"
                 "int f(int a) { return (a + 1; }\n"
                 "                      ^\n"
                 "    supplemental 891: to match this '('\n");
}

TEST_F(RendererTest, IntroAndBlankLine) {
  format().messageHeight = 1;
  format().formatIntro = "--- %f\\n";
  format().set(BlankLineAfterMessage, true);
  emitPair();
  EXPECT_EQ(out, "--- p.c\np.c  1  error 10: expecting ')'\n\n"
                 "p.c  1  supplemental 891: to match this '('\n\n");
}

TEST_F(RendererTest, SpecificWalkNotesInnermostFirst) {
  format().messageHeight = 1;
  env.frames = {{nullptr, UniversalLocation(source.at(0), &source.sm()), "outer"},
                {nullptr, UniversalLocation(), "inner"}};
  emit(source.full(kSemicolon), 415, 4, "x");
  // A frame without a call location (a call recorded in an earlier pass) is shown at the
  // message's own place.
  EXPECT_EQ(out, "p.c  1  warning 415: x\n"
                 "p.c  1  supplemental 894: during specific walk inner\n"
                 "p.c  1  supplemental 894: during specific walk outer\n");
  out.clear();
  env.flagsValue.inhibitSupplemental = true;
  emit(source.full(kSemicolon), 415, 4, "x");
  EXPECT_EQ(out, "p.c  1  warning 415: x\n");
}


TEST(MacroNotes, ExpansionNoteAtTheDefinition) {
  // "#define M 1+\n" : the '1' of line 1 expanded at the "M" of line 2.
  SourceFixture source("#define M (1\nint x = M;\n");
  TestRenderEnvironment env;
  clang::LangOptions lang;
  llvm::IntrusiveRefCntPtr<clang::DiagnosticOptions> diagOpts(new clang::DiagnosticOptions());
  std::string out;
  llvm::raw_string_ostream os(out);
  LintDiagnosticRenderer renderer(os, lang, diagOpts.get(), env);
  env.settingsValue.format.messageHeight = 3;
  clang::FullSourceLoc loc = source.expansion(10, 21, 21, 1);
  renderer.emitDiagnostic(loc, Level::Warning, 1, 4, "m", {}, {}, nullptr, nullptr);
  EXPECT_EQ(out, "p.c  2  warning 1: m\n"
                 "int x = M;\n"
                 "        ^\n"
                 "p.c  1  supplemental 893: expanded from macro 'M'\n"
                 "#define M (1\n"
                 "          ^\n");
  EXPECT_EQ(env.notesAsked, std::vector<unsigned>{893});

  out.clear();
  env.issueNotes = false;
  renderer.emitDiagnostic(loc, Level::Warning, 1, 4, "m", {}, {}, nullptr, nullptr);
  EXPECT_EQ(out.find("893"), std::string::npos);
  out.clear();
  env.issueNotes = true;
  env.settingsValue.format.set(MacroExpansionNotes, false);
  renderer.emitDiagnostic(loc, Level::Warning, 1, 4, "m", {}, {}, nullptr, nullptr);
  EXPECT_EQ(out.find("893"), std::string::npos);
}

/// The message lines and notes of one renderer, at height 1, for messages at `locs`.
std::string messageLinesAt(std::initializer_list<clang::FullSourceLoc> locs) {
  TestRenderEnvironment env;
  env.settingsValue.format.messageHeight = 1;
  clang::LangOptions lang;
  std::string out;
  llvm::raw_string_ostream os(out);
  LintDiagnosticRenderer renderer(os, lang, nullptr, env);
  for (clang::FullSourceLoc loc : locs)
    renderer.emitDiagnostic(loc, Level::Warning, 1, 4, "m", {}, {}, nullptr, nullptr);
  return out;
}

// The macro names of the notes are kept per expansion level of one source manager: the
// same level again gives the same name, and another unit's level at the same location
// its own.
TEST(MacroNotes, NamesOfEachSourceManager) {
  SourceFixture first("#define M (1\nint x = M;\n");
  SourceFixture second("#define N (1\nint x = N;\n");
  clang::FullSourceLoc inFirst = first.expansion(10, 21, 21, 1), inSecond = second.expansion(10, 21, 21, 1);
  ASSERT_EQ(inFirst.getRawEncoding(), inSecond.getRawEncoding());
  EXPECT_EQ(messageLinesAt({inFirst, inFirst, inSecond, inFirst}),
            "p.c  2  warning 1: m\np.c  1  supplemental 893: expanded from macro 'M'\n"
            "p.c  2  warning 1: m\np.c  1  supplemental 893: expanded from macro 'M'\n"
            "p.c  2  warning 1: m\np.c  1  supplemental 893: expanded from macro 'N'\n"
            "p.c  2  warning 1: m\np.c  1  supplemental 893: expanded from macro 'M'\n");
}

// Every location of one expansion names the same macro, whichever token of it a message
// is at; another expansion of the same definition at another place names its own.
TEST(MacroNotes, NamesOfEachExpansionEntry) {
  SourceFixture source("#define M (1 + x\n#define N (1 + x\nint y = M; int z = N;\n");
  clang::FullSourceLoc m = source.expansion(10, 42, 42, 6), n = source.expansion(27, 53, 53, 6);
  EXPECT_EQ(messageLinesAt({m, clang::FullSourceLoc(m.getLocWithOffset(3), source.sm()), n,
                            clang::FullSourceLoc(n.getLocWithOffset(5), source.sm()), m}),
            "p.c  3  warning 1: m\np.c  1  supplemental 893: expanded from macro 'M'\n"
            "p.c  3  warning 1: m\np.c  1  supplemental 893: expanded from macro 'M'\n"
            "p.c  3  warning 1: m\np.c  2  supplemental 893: expanded from macro 'N'\n"
            "p.c  3  warning 1: m\np.c  2  supplemental 893: expanded from macro 'N'\n"
            "p.c  3  warning 1: m\np.c  1  supplemental 893: expanded from macro 'M'\n");
}

// The expansion levels of the last message and its ranges in each definition are used
// again by the next message only at the same location with the same ranges; the notes'
// excerpts keep their own line, so a message and its note, each on its own line, both
// show their lines as a renderer that shows only them would.
TEST(MacroNotes, LastChainAndNoteLineHoldOnlyWhileTheyApply) {
  const std::string text = "#define M (1 + x\nint y = M; int z = M;\n";
  SourceFixture source(text);
  clang::LangOptions lang;
  llvm::IntrusiveRefCntPtr<clang::DiagnosticOptions> diagOpts(new clang::DiagnosticOptions());
  clang::FullSourceLoc first = source.expansion(10, 25, 25, 6), second = source.expansion(10, 36, 36, 6);
  auto in = [&](clang::FullSourceLoc e, unsigned k) { return clang::FullSourceLoc(e.getLocWithOffset(k), source.sm()); };
  const clang::CharSourceRange whole = clang::CharSourceRange::getTokenRange(in(first, 1), in(first, 5));
  const clang::CharSourceRange plus = clang::CharSourceRange::getTokenRange(in(first, 3), in(first, 3));
  struct Case {
    clang::FullSourceLoc loc;
    std::vector<clang::CharSourceRange> ranges;
    const char *expected;
  } cases[] = {
      {in(first, 1), {}, "p.c  2  warning 1: m\nint y = M; int z = M;\n        ^\n"
                         "p.c  1  supplemental 893: expanded from macro 'M'\n#define M (1 + x\n           ^\n"},
      {in(first, 1), {whole}, "p.c  2  warning 1: m\nint y = M; int z = M;\n        ^\n"
                              "p.c  1  supplemental 893: expanded from macro 'M'\n#define M (1 + x\n           ^~~~~\n"},
      {in(first, 1), {plus}, "p.c  2  warning 1: m\nint y = M; int z = M;\n        ^\n"
                             "p.c  1  supplemental 893: expanded from macro 'M'\n#define M (1 + x\n           ^ ~\n"},
      {in(first, 3), {plus}, "p.c  2  warning 1: m\nint y = M; int z = M;\n        ^\n"
                             "p.c  1  supplemental 893: expanded from macro 'M'\n#define M (1 + x\n             ^\n"},
      {in(second, 5), {}, "p.c  2  warning 1: m\nint y = M; int z = M;\n                   ^\n"
                          "p.c  1  supplemental 893: expanded from macro 'M'\n#define M (1 + x\n               ^\n"},
  };
  TestRenderEnvironment env;
  std::string out;
  llvm::raw_string_ostream os(out);
  LintDiagnosticRenderer renderer(os, lang, diagOpts.get(), env);
  for (const Case &c : cases) {
    out.clear();
    renderer.emitDiagnostic(c.loc, Level::Warning, 1, 4, "m", c.ranges, {}, nullptr, nullptr);
    EXPECT_EQ(out, c.expected) << &c - cases;
    TestRenderEnvironment freshEnv;
    std::string alone;
    llvm::raw_string_ostream aloneOs(alone);
    LintDiagnosticRenderer fresh(aloneOs, lang, diagOpts.get(), freshEnv);
    fresh.emitDiagnostic(c.loc, Level::Warning, 1, 4, "m", c.ranges, {}, nullptr, nullptr);
    EXPECT_EQ(out, alone) << &c - cases;
  }
}

// A message's ranges are shown where their macro locations were expanded, each location's
// expansion read once per source manager: the same location of another unit has its own
// expansion, and a location asked for as a range's begin, then as its end, gives the
// expansion's end and token flag there.
TEST_F(RendererTest, ExpansionRangesOfEachSourceManager) {
  const std::string text = "#define M (1\nint x = M + M(2);\n";
  SourceFixture first(text), second(text);
  // "M" of line 2 in the first unit; "M(2)" in the second, at the same encoding.
  const clang::SourceLocation m = first.expansion(10, 21, 21, 1), call = second.expansion(10, 25, 28, 1);
  ASSERT_EQ(m.getRawEncoding(), call.getRawEncoding());
  // "M(2" of the first unit, as a character range.
  const clang::SourceLocation chars = first.sm().createExpansionLoc(first.at(10), first.at(25), first.at(28), 1, false);
  auto range = [](clang::SourceLocation b, clang::SourceLocation e) { return clang::CharSourceRange::getTokenRange(b, e); };
  struct Case {
    SourceFixture *source;
    clang::CharSourceRange range;
    const char *excerpt;
  } cases[] = {
      {&first, range(m, m), "int x = M + M(2);\n^       ~\n"},
      {&second, range(call, call), "int x = M + M(2);\n^           ~~~~\n"},
      {&first, range(m, chars), "int x = M + M(2);\n^       ~~~~~~~\n"},
      {&first, range(chars, chars), "int x = M + M(2);\n^           ~~~\n"},
      {&first, range(m, m), "int x = M + M(2);\n^       ~\n"},
      {&second, range(call, call), "int x = M + M(2);\n^           ~~~~\n"},
  };
  for (const Case &c : cases) {
    out.clear();
    emit(c.source->full(13), 1, 4, "m", c.range);
    EXPECT_EQ(out, std::string("p.c  2  warning 1: m\n") + c.excerpt) << &c - cases;
  }
}

// A note printed again prints the text kept for it only while everything it depends on
// is the same: the repeated-location rule (a note at the location of the message before,
// without ranges, shows no excerpt unless asked), the look (settings changed between
// messages, as a lint comment does), another unit's source manager.
TEST(MacroNotes, KeptNoteTextsHoldOnlyWhileTheyApply) {
  SourceFixture source("#define M (1 + x\nint y = M; int z = M;\n");
  SourceFixture other("#define M (1 - x\nint y = M; int z = M;\n");
  clang::LangOptions lang;
  llvm::IntrusiveRefCntPtr<clang::DiagnosticOptions> diagOpts(new clang::DiagnosticOptions());
  TestRenderEnvironment env;
  std::string out;
  llvm::raw_string_ostream os(out);
  LintDiagnosticRenderer renderer(os, lang, diagOpts.get(), env);
  env.settingsValue.format.set(RepeatSourceLine, false);
  // "(1 + x" expanded at the two "M"s of line 2, and that of the other unit at its second.
  const clang::FullSourceLoc e1 = source.expansion(10, 25, 25, 6), e2 = source.expansion(10, 36, 36, 6);
  const clang::FullSourceLoc e3 = other.expansion(10, 36, 36, 6);
  auto in = [](clang::FullSourceLoc e, unsigned k) {
    return clang::FullSourceLoc(e.getLocWithOffset(int(k)), e.getManager());
  };
  const clang::FullSourceLoc first = in(e1, 1), second = in(e2, 1), elsewhere = in(e3, 1);
  auto plusOf = [&](clang::FullSourceLoc e) { return clang::CharSourceRange::getTokenRange(in(e, 3), in(e, 3)); };
  const char *const message1 = "p.c  2  warning 1: m\nint y = M; int z = M;\n        ^\n";
  const char *const message2 = "p.c  2  warning 1: m\nint y = M; int z = M;\n                   ^\n";
  const char *const note = "p.c  1  supplemental 893: expanded from macro 'M'\n#define M (1 + x\n           ^\n";
  struct Case {
    std::function<void()> before;
    clang::FullSourceLoc loc;
    std::vector<clang::CharSourceRange> ranges;
    std::string expected;
  } cases[] = {
      {[] {}, first, {}, std::string(message1) + note},
      {[] {}, second, {}, std::string(message2) + note},
      // The message stands where its note does: the note repeats the location.
      {[] {}, source.full(11), {}, "p.c  1  warning 1: m\n#define M (1 + x\n           ^\n"},
      {[] {}, first, {}, std::string(message1) + "p.c  1  supplemental 893: expanded from macro 'M'\n"},
      {[] {}, second, {}, std::string(message2) + note},
      {[] {}, first, {plusOf(e1)}, std::string(message1) +
                                 "p.c  1  supplemental 893: expanded from macro 'M'\n#define M (1 + x\n           ^ ~\n"},
      {[&] { env.settingsValue.format.fillCharacter = '='; }, second, {plusOf(e2)},
       std::string(message2) + "p.c  1  supplemental 893: expanded from macro 'M'\n#define M (1 + x\n           ^ =\n"},
      {[&] { env.settingsValue.format.set(IndicatorAbove, true); }, first, {},
       "p.c  2  warning 1: m\n        ^\nint y = M; int z = M;\n"
       "p.c  1  supplemental 893: expanded from macro 'M'\n           ^\n#define M (1 + x\n"},
      {[&] { env.settingsValue.format.set(IndicatorAbove, false); }, second, {}, std::string(message2) + note},
      {[&] { env.flagsValue.supplementalAsInfo = true; }, first, {},
       std::string(message1) + "p.c  1  info 893: expanded from macro 'M'\n#define M (1 + x\n           ^\n"},
      {[] {}, elsewhere, {},
       std::string(message2) + "p.c  1  info 893: expanded from macro 'M'\n#define M (1 - x\n           ^\n"},
      {[&] { env.flagsValue.supplementalAsInfo = false; }, first, {}, std::string(message1) + note},
  };
  for (const Case &c : cases) {
    c.before();
    out.clear();
    renderer.emitDiagnostic(c.loc, Level::Warning, 1, 4, "m", c.ranges, {}, nullptr, nullptr);
    EXPECT_EQ(out, c.expected) << &c - cases;
  }
}

std::string excerpt(const std::string &text, unsigned offset, ExcerptSettings s,
                    llvm::ArrayRef<clang::CharSourceRange> ranges = {}) {
  SourceFixture source(text);
  clang::LangOptions lang;
  std::string out;
  llvm::raw_string_ostream os(out);
  KeptLine last;
  emitSourceExcerpt(os, source.full(offset), ranges, {}, lang, s, last);
  return out;
}

// The line of the previous excerpt is read again only where it may differ: another line,
// another tab stop, or a location before the one it was read for (the line ends at the
// first line end from the location on, so a null byte before that one ends it sooner).
// The column of the presumed location given by the caller shows the same excerpt.
TEST(SourceExcerpt, TheLastLineIsKeptWhileItHolds) {
  SourceFixture source(std::string("\tab;\n\tcd\0ef;\n", 13));
  clang::LangOptions lang;
  struct Case {
    unsigned offset, tabStop;
    const char *expected;
  } cases[] = {
      {2, 8, "        ab;\n         ^\n"},
      {1, 8, "        ab;\n        ^\n"},
      {2, 4, "    ab;\n     ^\n"},
      {10, 4, "    cd<U+0000>ef;\n               ^\n"},
      {11, 4, "    cd<U+0000>ef;\n                ^\n"},
      {8, 4, "    cd\n      ^\n"},
      {10, 4, "    cd<U+0000>ef;\n               ^\n"},
      {1, 4, "    ab;\n    ^\n"},
  };
  KeptLine last;
  for (const Case &c : cases) {
    ExcerptSettings s;
    s.printableSourceText = true;
    s.tabStop = c.tabStop;
    std::string kept, fresh;
    llvm::raw_string_ostream keptOs(kept);
    emitSourceExcerpt(keptOs, source.full(c.offset), {}, {}, lang, s, last);
    EXPECT_EQ(kept, c.expected) << c.offset << " " << c.tabStop;
    KeptLine none;
    llvm::raw_string_ostream freshOs(fresh);
    emitSourceExcerpt(freshOs, source.full(c.offset), {}, {}, lang, s, none);
    EXPECT_EQ(kept, fresh) << c.offset << " " << c.tabStop;
    // Given the column of the presumed location, the excerpt is the same.
    std::string given;
    KeptLine alone;
    llvm::raw_string_ostream givenOs(given);
    unsigned column = source.sm().getPresumedLoc(source.at(c.offset)).getColumn();
    emitSourceExcerpt(givenOs, source.full(c.offset), {}, {}, lang, s, alone, column);
    EXPECT_EQ(given, fresh) << c.offset << " " << c.tabStop;
  }
}

// The length of the token an underlined range ends at is measured once per location of
// one source manager: the same location in another unit's file measures its own token.
TEST(SourceExcerpt, TokenLengthsOfEachSourceManager) {
  SourceFixture first("x = alpha + beta;\n");
  SourceFixture second("x = a + b;\n");
  ASSERT_EQ(first.at(4).getRawEncoding(), second.at(4).getRawEncoding());
  clang::LangOptions lang;
  ExcerptSettings s;
  KeptLine last;
  struct Case {
    SourceFixture *source;
    unsigned begin, end;
    const char *expected;
  } cases[] = {
      {&first, 4, 4, "x = alpha + beta;\n^   ~~~~~\n"},
      {&first, 4, 12, "x = alpha + beta;\n^   ~~~~~~~~~~~~\n"},
      {&second, 4, 4, "x = a + b;\n^   ~\n"},
      {&second, 4, 8, "x = a + b;\n^   ~~~~~\n"},
      {&first, 4, 4, "x = alpha + beta;\n^   ~~~~~\n"},
  };
  for (const Case &c : cases) {
    std::string out;
    llvm::raw_string_ostream os(out);
    clang::CharSourceRange range =
        clang::CharSourceRange::getTokenRange(c.source->at(c.begin), c.source->at(c.end));
    emitSourceExcerpt(os, c.source->full(0), range, {}, lang, s, last);
    EXPECT_EQ(out, c.expected) << &c - cases;
  }
}

// The indicator line ends at its last mark, however many blanks of the source line follow
// it (the blanks are dropped eight at a time, then one at a time).
TEST(SourceExcerpt, IndicatorLineEndsAtItsLastMark) {
  ExcerptSettings s;
  for (unsigned after : {0u, 1u, 7u, 8u, 9u, 16u, 17u, 40u}) {
    const std::string line = "ab c" + std::string(after, 'x');
    const std::string expected = line + "\n  ^\n";
    EXPECT_EQ(excerpt(line + "\n", 2, s), expected) << after;
    SourceFixture source(line + "\n");
    clang::LangOptions lang;
    std::string out;
    llvm::raw_string_ostream os(out);
    KeptLine last;
    emitSourceExcerpt(os, source.full(0), clang::CharSourceRange::getCharRange(source.at(1), source.at(3)), {}, lang,
                      s, last);
    EXPECT_EQ(out, line + "\n^~~\n") << after;
  }
}

// Range ends on the excerpt's line are placed by their offsets from the line's start, ends
// elsewhere by the source manager: every char range of a file whose lines end in LF, CRLF
// and CR (one holding a null byte before the indicator) underlines from its begin's column
// on the line, or the line's start, to its end's column, or the line's end.
TEST(SourceExcerpt, RangeEndsOnAndOffTheLine) {
  const std::string text("ab\0cd ef\r\ngh ij\nkl\rmn op\n", 27);
  SourceFixture source(text);
  clang::SourceManager &sm = source.sm();
  clang::LangOptions lang;
  ExcerptSettings s;
  s.printableSourceText = true;
  for (unsigned at : {4u, 11u, 19u, 22u}) {
    const unsigned line = sm.getLineNumber(sm.getMainFileID(), at);
    const unsigned lineStart = at - (sm.getColumnNumber(sm.getMainFileID(), at) - 1);
    KeptLine last;
    std::string bare;
    llvm::raw_string_ostream bareOs(bare);
    emitSourceExcerpt(bareOs, source.full(at), {}, {}, lang, s, last);
    const std::string sourceLine = bare.substr(0, bare.find('\n') + 1);
    for (unsigned b = 0; b < text.size(); ++b)
      for (unsigned e = b; e < text.size(); ++e) {
        const unsigned bLine = sm.getLineNumber(sm.getMainFileID(), b), eLine = sm.getLineNumber(sm.getMainFileID(), e);
        // The printable line shows the null byte as "<U+0000>": columns past it move on.
        auto column = [&](unsigned offset) {
          unsigned c = offset - lineStart;
          return text.compare(lineStart, 2, "ab") == 0 && c > 2 ? c + 7 : c;
        };
        std::string caret(sourceLine.size() + 1, ' ');
        if (bLine <= line && eLine >= line) {
          // The source manager gives the line feed of a CR LF pair the column of its carriage
          // return when it was asked for that line last, else column 1.
          const bool feedAfterReturn = text[b] == '\n' && b > lineStart && text[b - 1] == '\r';
          size_t from = bLine != line ? 0 : !feedAfterReturn ? column(b) : eLine == line ? column(b - 1) : 0;
          // The line feed of a CR LF pair has the column of its carriage return.
          const unsigned last = text[e] == '\n' && e > lineStart && text[e - 1] == '\r' ? e - 1 : e;
          size_t to = eLine == line ? column(last) : sourceLine.size() - 1;
          for (size_t c = from; c < to; ++c)
            caret[c] = '~';
        }
        caret[column(at)] = '^';
        while (caret.back() == ' ')
          caret.pop_back();
        std::string out;
        llvm::raw_string_ostream os(out);
        emitSourceExcerpt(os, source.full(at), clang::CharSourceRange::getCharRange(source.at(b), source.at(e)), {},
                          lang, s, last);
        EXPECT_EQ(out, sourceLine + caret + "\n") << at << " " << b << " " << e;
      }
  }
}

TEST(SourceExcerpt, TabsPlaceTheIndicatorByExpandedColumn) {
  ExcerptSettings s;
  EXPECT_EQ(excerpt("\tx = 1;\n", 1, s), "\tx = 1;\n        ^\n");
  s.printableSourceText = true;
  s.tabStop = 4;
  EXPECT_EQ(excerpt("\tx = 1;\n", 1, s), "    x = 1;\n    ^\n");
}

TEST(SourceExcerpt, NonPrintableBytesUnderPrintableText) {
  ExcerptSettings s;
  s.printableSourceText = true;
  EXPECT_EQ(excerpt("a\xff" "b\n", 2, s), "a<FF>b\n     ^\n");
  EXPECT_EQ(excerpt("a\x01" "b\n", 2, s), "a<U+0001>b\n         ^\n");
}

TEST(SourceExcerpt, EmptyLineAndFarColumns) {
  ExcerptSettings s;
  EXPECT_EQ(excerpt("\n", 0, s), "^\n");
  std::string wide(5000, 'x');
  EXPECT_EQ(excerpt(wide + "\n", 4999, s), "");
}

TEST(SourceExcerpt, LongLinesAreCut) {
  ExcerptSettings s;
  s.messageLength = 40;
  std::string line;
  for (int i = 0; i < 20; ++i)
    line += "word" + std::to_string(i) + " ";
  std::string out = excerpt(line + "\n", unsigned(line.find("word10")), s);
  size_t newline = out.find('\n');
  std::string source = out.substr(0, newline), caret = out.substr(newline + 1);
  EXPECT_EQ(source.rfind("  ...", 0), 0u) << out;
  EXPECT_EQ(source.substr(source.size() - 3), "...") << out;
  EXPECT_LE(source.size(), 50u) << out;
  // The indicator still stands under the start of word10.
  EXPECT_EQ(source.substr(caret.find('^'), 6), "word10") << out;
}

TEST(ColumnMap, WideAndMultiByteCharacters) {
  ColumnMap map("a\t\xc3\xa9x", 4);
  EXPECT_EQ(map.byteToColumn(0), 0);
  EXPECT_EQ(map.byteToColumn(1), 1);
  EXPECT_EQ(map.byteToColumn(2), 4);
  EXPECT_EQ(map.byteToColumn(3), -1);
  EXPECT_EQ(map.containingColumn(3), 4);
  EXPECT_EQ(map.byteToColumn(4), 5);
  EXPECT_EQ(map.columns(), 6);
  EXPECT_EQ(map.columnToByte(2), -1);
  EXPECT_EQ(map.startOfNextColumn(2), 4u);
  EXPECT_EQ(map.startOfPreviousColumn(4), 2u);
}

// A line of printable ASCII characters maps each byte to its own column, and answers as
// the same line followed by a character that needs the full tables.
TEST(ColumnMap, PrintableAsciiLineIsTheIdentity) {
  const std::string ascii = "int x = a[1];";
  ColumnMap plain(ascii, 8);
  ColumnMap tabled(ascii + "\xc3\xa9", 8);
  EXPECT_EQ(plain.bytes(), ascii.size());
  EXPECT_EQ(plain.columns(), int(ascii.size()));
  for (size_t i = 0; i <= ascii.size(); ++i) {
    EXPECT_EQ(plain.byteToColumn(i), int(i));
    EXPECT_EQ(plain.columnToByte(i), int(i));
    EXPECT_EQ(plain.byteToColumn(i), tabled.byteToColumn(i)) << i;
    EXPECT_EQ(plain.containingColumn(i), tabled.containingColumn(i)) << i;
    EXPECT_EQ(plain.startOfPreviousColumn(i), tabled.startOfPreviousColumn(i)) << i;
    if (i < ascii.size()) {
      EXPECT_EQ(plain.startOfNextColumn(i), tabled.startOfNextColumn(i)) << i;
    }
  }
  EXPECT_EQ(plain.startOfNextColumn(ascii.size()), ascii.size());
  EXPECT_EQ(plain.containingColumn(ascii.size() + 5), int(ascii.size()));
  ColumnMap empty("", 8);
  EXPECT_EQ(empty.columns(), 0);
  EXPECT_EQ(empty.startOfPreviousColumn(0), 0u);
}

// Each byte value at each place of lines of several lengths (within and across words of
// eight bytes, and in the bytes after the last whole word), the rest of the line letters:
// only a printable ASCII character leaves the line its identity map; any other byte widens
// its column (a tab is put where it is wider than one column), and the line's other bytes
// keep their columns before it.
TEST(ColumnMap, EachByteValueAtEachPlace) {
  for (size_t length : {1u, 7u, 8u, 9u, 16u, 21u}) {
    for (size_t place = 0; place < length; ++place) {
      for (unsigned value = 0; value < 256; ++value) {
        if (value == '\t' && place % 8 == 7)
          continue;
        std::string line(length, 'a');
        line[place] = char(value);
        ColumnMap map(line, 8);
        const bool printable = value >= 0x20 && value < 0x7F;
        EXPECT_EQ(map.columns() == int(length), printable) << length << " " << place << " " << value;
        for (size_t i = 0; i <= place; ++i)
          EXPECT_EQ(map.byteToColumn(i), int(i)) << length << " " << place << " " << value;
      }
    }
  }
}

} // namespace
