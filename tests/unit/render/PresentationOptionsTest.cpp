// The presentation options as the dispatcher runs them, checked on the option context.
#include "contexts/LintContextManager.h"
#include "core/Lint.h"
#include "core/ThreadState.h"
#include "options/LintContext.h"
#include "options/OptionRegistry.h"
#include "../OptionRunner.h"

#include <gtest/gtest.h>

using namespace tarvex;

namespace {

// Runs option words through the dispatcher and reads the result from the current context. That
// context is shared between tests, so SetUp replaces it with a fresh one before each.
class PresentationOptions : public ::testing::Test {
protected:
  void SetUp() override {
    test_support::registerOptionsOnce();
    currentContext() = LintContext();
  }
  void run(const std::string &word) { test_support::runOption(word); }
  LintFormatOptions &format() { return currentContext().formatSettings.format; }
};

// The digit in each word is the expected height, and the letters before it switch single settings:
// "-hmn3" turns macro notes off, "-hmr4" leaves them on and repeats the source line, and "-hhx3"
// takes x as the fill character.
TEST_F(PresentationOptions, HeightLettersAndIndicator) {
  struct Case {
    const char *word;
    unsigned height;
    const char *indicator;
    bool above, sourceFirst, repeat, macros;
    char fill;
  } cases[] = {
      {"-h3", 3, "^", false, true, false, true, '~'},
      {"-h2", 2, "", false, true, false, true, '~'},
      {"-h^2", 2, "^", false, true, false, true, '~'},
      {"-hb>>3", 3, ">>", false, true, false, true, '~'},
      {"-ha3", 3, "^", true, true, false, true, '~'},
      {"-hBr1", 1, "^", false, false, true, true, '~'},
      {"-hhx3", 3, "^", false, true, false, true, 'x'},
      {"-hmn3", 3, "^", false, true, false, false, '~'},
      {"-hmr4", 4, "^", false, true, true, true, '~'},
  };
  for (const Case &c : cases) {
    // Options change only what they name, so without a fresh context a row could inherit the fill
    // character or a flag from the row before it.
    currentContext() = LintContext();
    run(c.word);
    EXPECT_EQ(format().messageHeight, c.height) << c.word;
    EXPECT_EQ(format().formatPositionIndicator, c.indicator) << c.word;
    EXPECT_EQ(format().has(IndicatorAbove), c.above) << c.word;
    EXPECT_EQ(format().has(SourceBeforeMessage), c.sourceFirst) << c.word;
    EXPECT_EQ(format().has(RepeatSourceLine), c.repeat) << c.word;
    EXPECT_EQ(format().has(MacroExpansionNotes), c.macros) << c.word;
    EXPECT_EQ(format().fillCharacter, c.fill) << c.word;
  }
}

// A single S is expected to set both flags, not just the one that carries its letter.
TEST_F(PresentationOptions, BlankLineLetters) {
  run("-hS3");
  EXPECT_TRUE(format().has(BlankLineAfterMessage));
  EXPECT_TRUE(format().has(BlankLineAfterMessageS));
}

// The first number is the width and the second the indent. A negative width is expected to become
// 0 instead of wrapping to a huge unsigned value, and quotes around a format are removed.
TEST_F(PresentationOptions, WidthAndFormats) {
  run("-width(100,8)");
  EXPECT_EQ(currentContext().formatSettings.width.messageWidth, 100u);
  EXPECT_EQ(currentContext().formatSettings.width.messageIndent, 8u);
  run("-width(-5)");
  EXPECT_EQ(currentContext().formatSettings.width.messageWidth, 0u);
  run("-format=%f %m");
  EXPECT_EQ(format().format, "%f %m");
  run("-format4b=\"x y\"");
  EXPECT_EQ(format().format4b, "x y");
  run("-format_category(all,<%c>)");
  for (const std::string &t : format().categoryTemplates)
    EXPECT_EQ(t, "<%c>");
}

// The lock has to come first. The three words after it ask for height 1, width 10 and format "x",
// and none of these may show in the result.
TEST_F(PresentationOptions, LockedFormatIsLeftAlone) {
  run("+flm");
  run("-h1");
  run("-width(10)");
  run("-format=x");
  EXPECT_EQ(format().messageHeight, 3u);
  EXPECT_EQ(currentContext().formatSettings.width.messageWidth, 79u);
  EXPECT_EQ(format().format, "%(%f  %l  %)%t %n: %m");
}

TEST_F(PresentationOptions, MessageLimit) {
  EXPECT_EQ(currentContext().formatSettings.limit.messageLimit, -1);
  run("-limit(10)");
  run("++limit(50)");
  EXPECT_EQ(currentContext().formatSettings.limit.messageLimit, 50);
  EXPECT_TRUE(currentContext().formatSettings.limit.limitLocked);
  // Cleared by hand so that the last word is tried on an unlocked limit. Its argument is not a
  // number and is expected to read as 0, which differs from both the earlier 50 and the initial
  // -1.
  currentContext().formatSettings.limit.limitLocked = false;
  run("-limit(x)");
  EXPECT_EQ(currentContext().formatSettings.limit.messageLimit, 0);
}

} // namespace
