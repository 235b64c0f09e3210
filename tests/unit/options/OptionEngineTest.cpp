// The option engine over the thread's own Lint: tokenizer, lookup, dispatch, flags and
// the suppression state of the context in force.
#include "contexts/LintContextManager.h"
#include "diag/catalogue/Catalogue.h"
#include "core/Lint.h"
#include "core/ThreadState.h"
#include "options/EnvironmentReferences.h"
#include "options/MessagePatterns.h"
#include "options/OptionFiles.h"
#include "options/OptionRegistry.h"
#include "options/TextUtilities.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace tarvex;

namespace {

OptionRegistry &registry() {
  // A static local is initialised once, on the first call, so the diagnostics are set up before
  // any option is parsed through this helper.
  static bool catalogueReady = [] {
    // Messages about options are reported on the thread's option-file instance.
    initializeCatalogue();
    registerSystemDiagnostics(*currentLint().globalDiagnostics().getDiagnosticIDs());
    return true;
  }();
  (void)catalogueReady;
  // Filling only an empty registry lets every test call this freely without registering the
  // options twice.
  OptionRegistry &r = currentLint().optionRegistry();
  if (r.empty())
    registerAllOptions(r);
  return r;
}

/// Parses and dispatches one command-line word against a fresh context.
void run(const std::string &word) {
  // Works on the context currently in force, so successive calls within one test build on each
  // other; SetUp is what makes the first one start fresh.
  OptionInvocation invocation;
  // Zero would mean that no word was found. A failed ASSERT leaves only this helper, and the
  // calling test goes on.
  ASSERT_GT(parseOptionString(registry(), word, invocation, OriginCommandLine, UniversalLocation()), 0u);
  dispatchOption(registry(), invocation);
}

// Parses without dispatching and drops the consumed length; tests that need the length call
// parseOptionString themselves. The default origin is an option file, where a blank ends a word.
OptionInvocation parse(const std::string &text, uint32_t origin = OriginOptionFile) {
  OptionInvocation invocation;
  parseOptionString(registry(), text, invocation, origin, UniversalLocation());
  return invocation;
}

class OptionEngine : public ::testing::Test {
protected:
  void SetUp() override {
    (void)registry();
    // Set again for each test because one of them turns it off, and that changes which options are
    // accepted.
    threadState().isMainThread = true;
    // A new context drops the suppressions, flags and modes left by the previous test.
    currentLint().contextManager().setCurrent(LintContext());
  }
  // Looks up the current context on each call instead of keeping a reference.
  LintContext &ctx() { return currentContext(); }
};

TEST_F(OptionEngine, CatalogueRegistersEveryEntryInOrder) {
  const std::vector<OptionSpec> &specs = registry().orderedSpecs();
  // These counts and the first and last names pin the catalogue, so adding or removing an entry
  // means changing them here too.
  ASSERT_EQ(specs.size(), 272u);
  EXPECT_EQ(specs.front().getName(), "-debug");
  EXPECT_EQ(specs.back().getName(), "-vt_passes");
  EXPECT_EQ(registry().namesInRegistryOrder().size(), 270u);
  // The first registration of -u keeps the lookup; the second is hidden.
  const OptionSpec *u = registry().find("-u");
  ASSERT_NE(u, nullptr);
  EXPECT_EQ(u->getGroup(), "Preprocessor");
  EXPECT_TRUE(u->has(OptionPrefix));
  const OptionSpec *e = registry().find("-e");
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->getCategory(), "Message");
  EXPECT_EQ(e->getGroup(), "Error Inhibition");
  EXPECT_EQ(e->getUsages(), std::vector<std::string>{"-e*#*"});
  EXPECT_TRUE(e->isJoinedWithNext());
  EXPECT_EQ(registry().find("-fallthrough")->getContextMask(), 4u);
  EXPECT_EQ(registry().find("-A")->getObsoleteNote(), "use -std to specify language versions");
}

TEST_F(OptionEngine, NameOrderPutsLongerNamesFirst) {
  // Length decides first and the alphabet only breaks ties: -max_threads has 12 characters and
  // precedes -p with 2. A scan in this order meets -esym before -e. Equal names must compare
  // false, as a strict ordering requires.
  OptionNameOrder less;
  EXPECT_TRUE(less("-max_threads", "-p"));
  EXPECT_TRUE(less("-a", "-b"));
  EXPECT_FALSE(less("-a", "-a"));
}

TEST_F(OptionEngine, LookupByLongestRegisteredPrefix) {
  // The longest usable name wins: -e(714) finds the three-character name "-e(" and not "-e".
  // -dumpx falls back to -d, whereas -restore_x finds nothing, although -restore is an option,
  // because not every name accepts trailing text.
  struct Case {
    const char *word;
    const char *matched; // registered name found, "" for none
    size_t matchedLength;
  } cases[] = {
      {"-e714", "-e", 2},          {"+e714", "+e", 2},           {"-esym(714,foo)", "-esym", 5},
      {"-e(714)", "-e(", 3},       {"-dumpx", "-d", 2},          {"-restore_x", "", 0},
      {"-dump", "", 0}, // a debug-only name outside debug mode is unknown, not -d
      {"-wlib(1)", "-wlib", 5},    {"--e{1}", "--e{", 4},        {"+fxx", "+f", 2},
  };
  for (const Case &c : cases) {
    OptionInvocation inv = parse(c.word);
    OptionMatch m = findOptionSpec(registry(), inv, /*debugMode=*/false);
    // With nothing expected there is no spec to inspect, so the row ends here.
    if (!*c.matched) {
      EXPECT_FALSE(m) << c.word;
      continue;
    }
    ASSERT_TRUE(m) << c.word;
    EXPECT_EQ(m.spec->getName(), c.matched) << c.word;
    EXPECT_EQ(m.length, c.matchedLength) << c.word;
  }
  // Debug-only names are found in debug mode only.
  OptionInvocation dump = parse("-dump");
  EXPECT_EQ(findOptionSpec(registry(), dump, true).spec->getName(), "-dump");
}

TEST_F(OptionEngine, TokenizerArgumentForms) {
  // Blanks around an argument are trimmed, nested brackets protect their commas, and empty
  // brackets give one empty argument, not none. "!" separates arguments for -esym but stays part
  // of r_null! for -sem.
  struct Case {
    const char *text;
    const char *name;
    // Zero means that no argument list was opened and the whole word is the name, as with -D and
    // -i.
    char opener;
    std::vector<std::string> args;
    // Counted from the start of the text, leading blanks included: three blanks and "-w2" make 6.
    // The blank after a word is not counted, so "-esym(714, foo )" gives 16.
    size_t consumed;
  } cases[] = {
      {"-esym(714, foo ) next", "-esym", '(', {"714", "foo"}, 16},
      {"-esym[1,2]", "-esym", '[', {"1", "2"}, 10},
      {"-e{1}", "-e", '{', {"1"}, 5},
      {"-format=\"%f %l\" x", "-format", '=', {"%f %l"}, 15},
      {"-esym(1,f(a,b))", "-esym", '(', {"1", "f(a,b)"}, 15},
      {"-esym(\"a, b\",c)", "-esym", '(', {"a, b", "c"}, 15},
      {"-esym(1!2)", "-esym", '(', {"1", "2"}, 10},
      {"-sem(f, r_null!)", "-sem", '(', {"f", "r_null!"}, 16},
      {"-e()", "-e", '(', {""}, 4},
      {"-esym(1,,2)", "-esym", '(', {"1", "", "2"}, 11},
      {"-dM(a)=1", "-dM(a)", '=', {"1"}, 8},
      // -d drops the quotes of the value's quoted region; -D keeps a quoted region whole.
      {"-dT=\"long long\" x", "-dT", '=', {"long long"}, 15},
      {"-DV=\"a b\" x", "-DV=\"a b\"", 0, {}, 9},
      {"-DA=1;B=\"(x, y)\";C= z", "-DA=1;B=\"(x, y)\";C=", 0, {}, 19},
      {"-i/usr/inc(x)", "-i/usr/inc(x)", 0, {}, 13},
      {"   -w2", "-w2", 0, {}, 6},
  };
  for (const Case &c : cases) {
    OptionInvocation inv;
    size_t n = parseOptionString(registry(), c.text, inv, OriginOptionFile, UniversalLocation());
    EXPECT_FALSE(inv.malformed) << c.text;
    EXPECT_EQ(inv.nameText, c.name) << c.text;
    EXPECT_EQ(inv.opener, c.opener) << c.text;
    EXPECT_EQ(inv.arguments, c.args) << c.text;
    EXPECT_EQ(n, c.consumed) << c.text;
  }
}

TEST_F(OptionEngine, QuoteBitsOfTheFoundSpec) {
  // The same text splits differently by option. -message keeps it whole, quotes included. For
  // -esym a quote protects a comma only when it opens the argument; here it comes after "hello",
  // so the comma splits, and the final "!" leaves an empty third argument.
  const char *text = "(hello \"a, b\" world!)";
  OptionInvocation message = parse(std::string("-message") + text);
  EXPECT_EQ(message.arguments, std::vector<std::string>{"hello \"a, b\" world!"});
  OptionInvocation plain = parse(std::string("-esym") + text);
  EXPECT_EQ(plain.arguments, (std::vector<std::string>{"hello \"a", "b\" world", ""}));
}

TEST_F(OptionEngine, FileWordsAndEmptyText) {
  OptionInvocation inv = parse("mod.c -e1", OriginCommandLine);
  EXPECT_TRUE(inv.isFileName);
  EXPECT_EQ(inv.text, "mod.c -e1"); // a command-line word is never split
  // From an option file the name ends at the blank outside the quotes, and the quotes stay in the
  // text.
  OptionInvocation fromFile = parse("\"a b.c\" -e1");
  EXPECT_TRUE(fromFile.isFileName);
  EXPECT_EQ(fromFile.text, "\"a b.c\"");
  OptionInvocation none;
  // Text with nothing but blanks consumes 0 characters, which tells a caller that no word is left.
  EXPECT_EQ(parseOptionString(registry(), "  \t", none, OriginOptionFile, UniversalLocation()), 0u);
}

TEST_F(OptionEngine, TokenizerErrorsMarkTheWord) {
  // In turn: a bracket never closed, a quote never closed, text after a closing quote, text after
  // the closing bracket, and an open quote in a -D value.
  for (const char *text : {"-e(1,2", "-esym(\"abc", "-esym(\"a\"b,c)", "-esym(1)x", "-DV=\"a b"}) {
    OptionInvocation inv = parse(text);
    EXPECT_TRUE(inv.malformed) << text;
  }
}

TEST_F(OptionEngine, SuppressionOptionsChangeTheContext) {
  EXPECT_FALSE(ctx().suppressions().isSuppressed(714));
  run("-e714");
  EXPECT_TRUE(ctx().suppressions().isSuppressed(714));
  run("+e714");
  EXPECT_FALSE(ctx().suppressions().isSuppressed(714));
  // The pattern covers 830 to 839, but some numbers in that range are not reached by wild cards.
  run("-e83?");
  EXPECT_TRUE(ctx().suppressions().isSuppressed(839));
  EXPECT_FALSE(ctx().suppressions().isSuppressed(831)); // wildcard-exempt
  // 714 is still frozen after both words, so the following -e714 has no effect and the message
  // stays enabled.
  run("++efreeze(714)");
  run("-efreeze(714)");
  run("-e714");
  EXPECT_TRUE(ctx().suppressions().isFrozen(714));
  EXPECT_FALSE(ctx().suppressions().isSuppressed(714));
  // -elib records the number in a separate library set, which is why that set is checked instead
  // of isSuppressed.
  run("-elib(715)");
  EXPECT_TRUE(ctx().suppressions().top().library.contains(715));
}

TEST_F(OptionEngine, WarningLevels) {
  // The reference is used across several run calls, which relies on options altering the context
  // in place.
  LintSuppressions &s = ctx().suppressions();
  EXPECT_EQ(s.warningLevel(), 3);
  EXPECT_TRUE(s.isSuppressed(900));  // level 4
  EXPECT_FALSE(s.isSuppressed(700)); // level 3
  run("-w4");
  EXPECT_EQ(s.warningLevel(), 4);
  EXPECT_FALSE(s.isSuppressed(900));
  run("-w1");
  // At level 1, 400 is suppressed and 100 is not. Numbers outside the levels, such as 830 and
  // 7000, are not affected by lowering it.
  EXPECT_TRUE(s.isSuppressed(400));
  EXPECT_FALSE(s.isSuppressed(100));
  EXPECT_FALSE(s.isSuppressed(830)); // in no level
  EXPECT_FALSE(s.isSuppressed(7000));
  run("-w9"); // refused
  EXPECT_EQ(s.warningLevel(), 1);
}

TEST_F(OptionEngine, SaveAndRestore) {
  run("-save");
  run("-e714");
  EXPECT_TRUE(ctx().suppressions().isSuppressed(714));
  run("-restore");
  EXPECT_FALSE(ctx().suppressions().isSuppressed(714));
  // The one saved state was already used by -restore, so another restore reports false.
  EXPECT_FALSE(ctx().suppressions().restoreSuppressions());
}

TEST_F(OptionEngine, FlagOptions) {
  // The steps share one context, so their order matters. A single sign sets the value to 1 or 0,
  // while a double sign counts up or down: 0, 1, 2, 1, 0 and then -1, with no stop at zero.
  struct Step {
    const char *word;
    int32_t expected;
  } steps[] = {{"+ffb", 1}, {"-ffb", 0}, {"++ffb", 1}, {"++ffb", 2}, {"--ffb", 1}, {"--ffb", 0}, {"--ffb", -1}};
  for (const Step &s : steps) {
    run(s.word);
    EXPECT_EQ(ctx().flag(Flag::fb), s.expected) << s.word;
  }
  // Remembered so that the refused word can be shown to leave the flag unchanged, whatever its
  // initial value.
  int32_t before = ctx().flag(Flag::dbg_t);
  run("+f^t"); // debug flags need debug mode
  EXPECT_EQ(ctx().flag(Flag::dbg_t), before);
  run("-debug");
  run("+f^t");
  EXPECT_EQ(ctx().flag(Flag::dbg_t), 1);
  run("+fzz"); // unknown: nothing changes
}

TEST_F(OptionEngine, LoCannotChangeInsideAModule) {
  // Being off the main thread stands for work inside a module: +flo is refused there and accepted
  // once the flag is back.
  threadState().isMainThread = false;
  run("+flo");
  EXPECT_EQ(ctx().flag(Flag::lo), 0);
  threadState().isMainThread = true;
  run("+flo");
  EXPECT_EQ(ctx().flag(Flag::lo), 1);
}

TEST_F(OptionEngine, ContextsAreCopiedNotShared) {
  run("-e714");
  // A copy by value: lifting the suppression in the current context leaves the copy's 714
  // suppressed.
  LintContext copy = ctx();
  run("+e714");
  EXPECT_TRUE(copy.suppressions().isSuppressed(714));
  EXPECT_FALSE(ctx().suppressions().isSuppressed(714));
  // Restoring an older context keeps secure mode on.
  LintContext saved = ctx();
  run("-secure");
  ctx().restoreFrom(saved);
  EXPECT_TRUE(ctx().secureMode);
}

// The files being read belong to the code: a new -v, a copy and a restored context keep
// them; popping an empty stack does nothing.
TEST_F(OptionEngine, VerbosityFileStackFollowsTheCode) {
  LintVerbosityOptions &v = ctx().verbosity;
  v.fileStack.clear();
  pushVerbosityFile(v, "m.c", 1);
  // This saved context knows only m.c; a.h is pushed after it was taken.
  LintContext saved = ctx();
  pushVerbosityFile(ctx().verbosity, "a.h", 2);
  run("-vf#");
  EXPECT_TRUE(ctx().verbosity.fileNumbers);
  ASSERT_EQ(ctx().verbosity.fileStack.size(), 2u);
  EXPECT_EQ(currentVerbosityFile(ctx().verbosity).name, "a.h");
  EXPECT_EQ(currentVerbosityFile(ctx().verbosity).number, 2);
  ctx().restoreFrom(saved);
  EXPECT_FALSE(ctx().verbosity.fileNumbers);
  // The options went back to the saved ones, but the stack still has two files instead of the
  // saved one, so each later pop matches its push.
  ASSERT_EQ(ctx().verbosity.fileStack.size(), 2u);
  popVerbosityFile(ctx().verbosity);
  EXPECT_EQ(currentVerbosityFile(ctx().verbosity).name, "m.c");
  popVerbosityFile(ctx().verbosity);
  // The second pop already emptied the stack; this third one must be harmless.
  popVerbosityFile(ctx().verbosity);
  EXPECT_TRUE(ctx().verbosity.fileStack.empty());
}

TEST_F(OptionEngine, LintCommentOriginRefusesDangerousOptions) {
  OptionInvocation inv;
  // The same word is refused when it comes from a lint comment and accepted from the command line,
  // so the origin alone decides.
  parseOptionString(registry(), "-debug", inv, OriginLintComment, UniversalLocation());
  dispatchOption(registry(), inv);
  EXPECT_FALSE(ctx().debugMode);
  run("-debug");
  EXPECT_TRUE(ctx().debugMode);
}

TEST_F(OptionEngine, MessagePatterns) {
  // "*" stands for any run of digits, even an empty one, so "1*" includes 1 and "1*2" includes 12.
  // A bare "*" passes over 830 and 895, yet writing 830 out selects it. A five-digit number parses
  // but does not select its four-digit parts.
  struct Case {
    const char *pattern;
    std::vector<unsigned> in, out;
  } cases[] = {
      {"1*", {1, 10, 19, 100, 199, 1000, 1999}, {2, 20, 200, 2000}},
      {"1*2", {12, 102, 112, 192, 1002, 1012, 1992}, {13, 103, 1013, 122 + 1}},
      {"*", {1, 5000, 9999}, {830, 895}},
      {"12345", {}, {1234, 2345}},
  };
  for (const Case &c : cases) {
    MessageNumberSet set;
    EXPECT_TRUE(parseMessagePattern(c.pattern, set, nullptr, true)) << c.pattern;
    for (unsigned n : c.in)
      EXPECT_TRUE(set.contains(n)) << c.pattern << " " << n;
    for (unsigned n : c.out)
      EXPECT_FALSE(set.contains(n)) << c.pattern << " " << n;
  }
  MessageNumberSet single;
  parseMessagePattern("830", single, nullptr, true);
  EXPECT_TRUE(single.contains(830));
  MessageNumberSet bad;
  // A character that is neither a digit nor a wild card makes the parse fail.
  EXPECT_FALSE(parseMessagePattern("8a", bad, nullptr, true));
}

TEST_F(OptionEngine, EnvironmentReferences) {
  setenv("TRVX_TEST_HOME", "/u", 1);
  setenv("TRVX_TEST_A", "x", 1);
  setenv("TRVX_TEST_B", "y", 1);
  // The value refers to itself twice, so every further round of expansion doubles it: 1, 2, 4, and
  // about a million references after 20 rounds.
  setenv("TRVX_TEST_SELF", "%TRVX_TEST_SELF%%TRVX_TEST_SELF%", 1);
  // An unknown name stays as written, but its closing percent sign can open the next reference. In
  // %NOSUCH_TRVX%TRVX_TEST_HOME% the second sign starts TRVX_TEST_HOME, which gives
  // %NOSUCH_TRVX/u. Likewise the first sign of %%TRVX_TEST_HOME% stays and the second opens the
  // reference.
  struct Case {
    const char *in, *out;
  } cases[] = {
      {"-i%TRVX_TEST_HOME%/inc", "-i/u/inc"}, {"%NOSUCH_TRVX%", "%NOSUCH_TRVX%"}, {"%%", "%%"},
      {"50%", "50%"}, {"100% of 50%", "100% of 50%"},
      {"%NOSUCH_TRVX%TRVX_TEST_HOME%", "%NOSUCH_TRVX/u"}, {"%TRVX_TEST_A%%TRVX_TEST_B%", "xy"},
      {"%%TRVX_TEST_HOME%", "%/u"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(expandEnvironmentReferences(c.in), c.out) << c.in;
  // A value that doubles itself stops at the cap instead of exhausting memory.
  ctx().setFlag(Flag::ee, 2);
  std::string grown = expandEnvironmentReferences("%TRVX_TEST_SELF%");
  EXPECT_LE(grown.size(), kEnvironmentExpansionCap);
  ctx().setFlag(Flag::ee, 0);
  EXPECT_EQ(expandEnvironmentReferences("%TRVX_TEST_HOME%"), "%TRVX_TEST_HOME%");
  ctx().setFlag(Flag::ee, 1);
  ctx().secureMode = true;
  EXPECT_EQ(expandEnvironmentReferences("%TRVX_TEST_HOME%"), "SECURE");
}

TEST_F(OptionEngine, TextUtilities) {
  EXPECT_EQ(splitString("a;;b", ';'), (std::vector<std::string>{"a", "", "b"}));
  // Splitting empty text gives one empty piece, not an empty list.
  EXPECT_EQ(splitString("", ';'), std::vector<std::string>{""});
  EXPECT_EQ(unescapeString("a\\qb"), "a\"b");
  // A null escape ends the result, so the b after it is lost.
  EXPECT_EQ(unescapeString("a\\0b"), "a");
  EXPECT_EQ(unescapeString("\\x41"), "A");
  // The hexadecimal escape reads past two digits: 0ab is the single byte 0xAB. With one digit
  // followed by z, the next check keeps only the text before the escape.
  EXPECT_EQ(unescapeString("\\x0ab"), "\xAB");
  EXPECT_EQ(unescapeString("x\\x4z"), "x");
  EXPECT_STREQ(integerKindName(0), "<unknown>");
  EXPECT_STREQ(integerKindName(12), "unsigned long long");
  // Single stars are markup and vanish, while a doubled backquote becomes one.
  EXPECT_EQ(removeMarkup("-e*#* ``x``"), "-e# `x`");
}

TEST_F(OptionEngine, OptionFileComments) {
  std::string text = "/* block\n comment */ -e714 // line comment -e715\n  -e716";
  // The block comment spans a line break, and the position returned is that of the next word, not
  // of the blank before it.
  size_t pos = skipBlanksAndComments(text, 0);
  EXPECT_EQ(text.substr(pos, 5), "-e714");
  // The line comment hides -e715 but ends at the line break, so -e716 on the next line still takes
  // effect.
  processIndirectFile(text, "inline.lnt", OriginOptionFile);
  EXPECT_TRUE(ctx().suppressions().isSuppressed(714));
  EXPECT_FALSE(ctx().suppressions().isSuppressed(715));
  EXPECT_TRUE(ctx().suppressions().isSuppressed(716));
}

} // namespace
