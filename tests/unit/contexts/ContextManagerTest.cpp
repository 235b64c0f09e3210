// Option regions, their selection, option environments, lint-comment recognition and
// the special-suppression lookup, over an in-memory source file.
#include "contexts/LibraryRegions.h"
#include "contexts/LintCommentHandler.h"
#include "contexts/LintContextManager.h"
#include "contexts/QuietUnits.h"
#include "diag/catalogue/Catalogue.h"
#include "core/Lint.h"
#include "core/ThreadState.h"
#include "frontend/MacroOptions.h"
#include "options/OptionRegistry.h"

#include "clang/Basic/Diagnostic.h"
#include "clang/Basic/DiagnosticOptions.h"
#include "clang/Basic/FileManager.h"
#include "clang/Basic/LangOptions.h"
#include "clang/Basic/SourceManager.h"
#include "llvm/Support/MemoryBuffer.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

using namespace tarvex;

namespace {

void ensureCatalogue() {
  static bool ready = [] {
    initializeCatalogue();
    registerSystemDiagnostics(*currentLint().globalDiagnostics().getDiagnosticIDs());
    return true;
  }();
  (void)ready;
}

/// One in-memory file with its own source manager and a diagnostics engine that knows
/// the system's messages and keeps what is reported.
struct SourceFixture {
  explicit SourceFixture(const std::string &text)
      : files(clang::FileSystemOptions()),
        diags(new clang::DiagnosticIDs(), new clang::DiagnosticOptions(), &consumer, false),
        sm(diags, files) {
    ensureCatalogue();
    registerSystemDiagnostics(*diags.getDiagnosticIDs());
    file = sm.createFileID(llvm::MemoryBuffer::getMemBufferCopy(text, "t.c"));
    sm.setMainFileID(file);
  }
  UniversalLocation at(unsigned offset) const {
    return UniversalLocation(sm.getLocForStartOfFile(file).getLocWithOffset(int(offset)), &sm);
  }
  clang::SourceRange range(unsigned begin, unsigned end) const {
    return {at(begin).location(), at(end).location()};
  }
  unsigned count(unsigned number) const {
    unsigned n = 0;
    for (unsigned id : consumer.ids)
      n += messageNumberOf(id) == number;
    return n;
  }

  struct Recorder : clang::DiagnosticConsumer {
    std::vector<unsigned> ids;
    void HandleDiagnostic(clang::DiagnosticsEngine::Level, const clang::Diagnostic &info) override {
      ids.push_back(info.getID());
    }
  } consumer;
  clang::FileManager files;
  clang::DiagnosticsEngine diags;
  clang::SourceManager sm;
  clang::FileID file;
};

class Contexts : public ::testing::Test {
protected:
  void SetUp() override {
    ensureCatalogue();
    if (currentLint().optionRegistry().empty())
      registerAllOptions(currentLint().optionRegistry());
    threadState().isMainThread = true;
    currentLint().contextManager() = LintContextManager();
    currentLint().globalContext().parameterPatterns = ParameterPatterns();
    currentLint().globalContext().macroDefinitions = LintMacroDefinitionStore();
  }
  LintContextManager &manager() { return currentLint().contextManager(); }
  /// Begins a unit of `src` in the options of `start`; `regionOption`, unless null, is run
  /// in a region that starts at offset 20.
  uint64_t beginUnitWithRegion(const SourceFixture &src, const LintContext &start, const char *regionOption) {
    manager().setCurrent(start);
    const uint64_t unit = manager().beginUnit(src.sm);
    if (regionOption) {
      manager().injectContextBreak(src.at(20));
      run(regionOption);
    }
    return unit;
  }
  /// Begins a unit of `src` with regions starting at offsets 20 and 60; `widths` are the
  /// tab widths of the unit's start and of the two regions.
  uint64_t beginUnitWithWidths(const SourceFixture &src, std::initializer_list<int32_t> widths) {
    const uint64_t unit = manager().beginUnit(src.sm);
    const int32_t *width = widths.begin();
    manager().current().tabWidth = *width++;
    for (unsigned start : {20u, 60u}) {
      manager().injectContextBreak(src.at(start));
      manager().current().tabWidth = *width++;
    }
    return unit;
  }
  /// Runs one option as given on the command line.
  static void run(const char *word) {
    OptionRegistry &registry = currentLint().optionRegistry();
    OptionInvocation invocation;
    ASSERT_GT(parseOptionString(registry, word, invocation, OriginCommandLine, UniversalLocation()), 0u);
    dispatchOption(registry, invocation);
  }
};

TEST(LintCommentText, RecognisesOnlyLintOpeners) {
  struct Case {
    const char *comment;
    std::optional<std::string_view> options;
  } cases[] = {
      {"//lint", ""},
      {"/*lint*/", ""},
      {"/*lint -e529 */", "-e529 "},
      {"//lint\t-e1 -e2", "-e1 -e2"},
      {"/*lint\n-e1*/", "-e1"},
      {"/* lint -e529 */", std::nullopt},
      {"// lint -e529", std::nullopt},
      {"//lint-e1", std::nullopt},
      {"//lintx", std::nullopt},
      {"//LINT -e1", std::nullopt},
      {"/*lin*/", std::nullopt},
      {"/", std::nullopt},
  };
  for (const Case &c : cases)
    EXPECT_EQ(lintCommentOptionText(c.comment), c.options) << c.comment;
}

TEST(LintCommentText, QuickTestPassesEveryLintCommentAndFewOthers) {
  // Each comment alone in its buffer, so that the last one ends where the buffer does.
  struct Case {
    const char *comment;
    bool mayBe;
  } cases[] = {
      {"//lint -e1", true}, {"/*lint*/", true}, {"//lint", true},  {"/*lintx */", true},
      {"/* lint */", false}, {"// x", false},   {"/**/", false},   {"//", false},
      {"//l", false},       {"/*lin", false},   {"//LINT", false},
  };
  for (const Case &c : cases) {
    SourceFixture src(c.comment);
    const std::string_view text(c.comment);
    EXPECT_EQ(LintCommentSieve().mayBeLintComment(src.sm, src.range(0, unsigned(text.size()))), c.mayBe)
        << c.comment;
    if (lintCommentOptionText(text)) {
      EXPECT_TRUE(c.mayBe) << c.comment;
    }
  }
}

TEST(LintCommentText, SieveKeepsNoStaleTextAcrossFiles) {
  // Two files whose comments are asked about in turns: the text kept for the last file
  // read must not answer for a location of the other one, nor for one past its end.
  SourceFixture src("/* a */ //lint -e1\n");
  const clang::FileID second = src.sm.createFileID(llvm::MemoryBuffer::getMemBufferCopy("//lint\n/* b */", "u.c"));
  const clang::SourceLocation secondStart = src.sm.getLocForStartOfFile(second);
  auto inSecond = [&](unsigned begin, unsigned end) {
    return clang::SourceRange(secondStart.getLocWithOffset(int(begin)), secondStart.getLocWithOffset(int(end)));
  };
  LintCommentSieve sieve;
  struct Step {
    bool second;
    unsigned begin, end;
    bool mayBe;
  } steps[] = {
      {false, 0, 7, false}, {false, 8, 18, true}, {true, 0, 6, true},  {true, 7, 14, false},
      {false, 8, 18, true}, {false, 0, 7, false}, {true, 7, 14, false}, {true, 0, 6, true},
  };
  for (const Step &step : steps) {
    const clang::SourceRange range = step.second ? inSecond(step.begin, step.end) : src.range(step.begin, step.end);
    EXPECT_EQ(sieve.mayBeLintComment(src.sm, range), step.mayBe) << step.second << " at " << step.begin;
  }
}

TEST(LintCommentText, IncludeLineIsFoundByLexingTheLine) {
  SourceFixture src("#include \"e.h\" //lint -e1\n  # include <x> /*lint -e2 */\nint a; //lint -e3\n"
                    "#define X 1 //lint -e4\n");
  clang::LangOptions lang;
  auto commentAt = [&](const char *needle) {
    bool invalid = false;
    llvm::StringRef buffer = src.sm.getBufferData(src.file, &invalid);
    return src.at(unsigned(buffer.find(needle))).location();
  };
  EXPECT_TRUE(followsIncludeDirective(src.sm, lang, commentAt("//lint -e1")));
  EXPECT_TRUE(followsIncludeDirective(src.sm, lang, commentAt("/*lint -e2")));
  EXPECT_FALSE(followsIncludeDirective(src.sm, lang, commentAt("//lint -e3")));
  EXPECT_FALSE(followsIncludeDirective(src.sm, lang, commentAt("//lint -e4")));
}

TEST_F(Contexts, RegionsAreFoundByTheirStart) {
  SourceFixture src(std::string(100, ' '));
  uint64_t unit = manager().beginUnit(src.sm);
  manager().current().tabWidth = 1;
  manager().injectContextBreak(src.at(10));
  manager().current().tabWidth = 2;
  manager().injectContextBreak(src.at(30));
  manager().current().tabWidth = 3;
  manager().injectContextBreak(src.at(30)); // a second region at the same start
  manager().current().tabWidth = 4;
  ASSERT_EQ(manager().regionCount(unit), 3u);

  struct Case {
    unsigned offset;
    int32_t tabWidth;
  } cases[] = {{0, 1}, {9, 1}, {10, 2}, {29, 2}, {30, 4}, {99, 4}};
  for (const Case &c : cases) {
    LintContext *found = manager().findContextForLocation(src.at(c.offset));
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->tabWidth, c.tabWidth) << c.offset;
  }
  // Selection walks forward through the regions and says when the context changed.
  EXPECT_TRUE(manager().selectContextForLocation(true, src.at(0)));
  EXPECT_EQ(manager().current().tabWidth, 1);
  EXPECT_FALSE(manager().selectContextForLocation(true, src.at(5)));
  EXPECT_TRUE(manager().selectContextForLocation(true, src.at(12)));
  EXPECT_EQ(manager().current().tabWidth, 2);
  EXPECT_TRUE(manager().selectContextForLocation(true, src.at(50)));
  EXPECT_EQ(manager().current().tabWidth, 4);
  EXPECT_TRUE(manager().selectContextForLocation(true, src.at(11)));
  EXPECT_EQ(manager().current().tabWidth, 2);

  // A saved position comes back as it was.
  LintContextManager::Position saved = manager().position();
  manager().selectContextForLocation(false, src.at(70));
  manager().switchToPosition(saved);
  EXPECT_EQ(manager().current().tabWidth, 2);
  EXPECT_FALSE(manager().selectContextForLocation(true, src.at(20)));
}

// A location selected again, after the context in force moved away (a message's
// decision after the test that may drop it unbuilt), gets the region it got before; once
// a region is inserted before it, or its unit ends and another begins, the new one.
TEST_F(Contexts, SameLocationAgainAfterTheRegionsChange) {
  SourceFixture src(std::string(100, ' '));
  manager().beginUnit(src.sm);
  manager().current().tabWidth = 1;
  manager().injectContextBreak(src.at(40));
  manager().current().tabWidth = 2;
  EXPECT_FALSE(manager().selectContextForLocation(false, src.at(50))); // the new region is in force
  EXPECT_EQ(manager().current().tabWidth, 2);
  LintContextManager::Position saved = manager().position();
  EXPECT_TRUE(manager().selectContextForLocation(false, src.at(5)));
  EXPECT_TRUE(manager().selectContextForLocation(false, src.at(50)));
  EXPECT_EQ(manager().current().tabWidth, 2);
  EXPECT_FALSE(manager().selectContextForLocation(false, src.at(50)));
  manager().switchToPosition(saved);

  // A region now starts between the unit's first one and the location.
  manager().injectContextBreak(src.at(45));
  manager().current().tabWidth = 3;
  manager().switchToPosition(saved);
  EXPECT_TRUE(manager().selectContextForLocation(false, src.at(50)));
  EXPECT_EQ(manager().current().tabWidth, 3);
  EXPECT_TRUE(manager().selectContextForLocation(false, src.at(5)));
  EXPECT_EQ(manager().current().tabWidth, 1);

  // Another unit read through the same source manager has no regions of the first.
  manager().beginUnit(src.sm);
  manager().current().tabWidth = 7;
  manager().selectContextForLocation(false, src.at(50));
  EXPECT_EQ(manager().current().tabWidth, 7);
}

TEST_F(Contexts, RepeatedSelectionsAnswerAsTheSearchDoes) {
  SourceFixture src(std::string(100, ' '));
  manager().beginUnit(src.sm);
  manager().current().tabWidth = 1;
  manager().injectContextBreak(src.at(20));
  manager().current().tabWidth = 2;
  manager().injectContextBreak(src.at(60));
  manager().current().tabWidth = 3;
  // Tokens spelled at 70..79, expanded at 50: they stand where they were expanded.
  const clang::SourceLocation expansion =
      src.sm.createExpansionLoc(src.at(70).location(), src.at(50).location(), src.at(52).location(), 10);
  const UniversalLocation macroAt(expansion.getLocWithOffset(3), &src.sm);
  const UniversalLocation macroLater(expansion.getLocWithOffset(7), &src.sm);

  struct Step {
    UniversalLocation at;
    int32_t tabWidth;
  };
  auto walk = [&](std::initializer_list<Step> steps) {
    for (const Step &step : steps) {
      manager().selectContextForLocation(true, step.at);
      EXPECT_EQ(manager().current().tabWidth, step.tabWidth) << step.at.location().getRawEncoding();
    }
  };
  walk({{src.at(25), 2}, {src.at(45), 2}, {macroAt, 2}, {macroLater, 2}, {src.at(59), 2}, {src.at(60), 3},
        {macroLater, 2}, {src.at(100), 3}, {src.at(0), 1}, {src.at(19), 1}, {src.at(20), 2}, {src.at(25), 2}});

  // A region started inside what the selections above went through takes its part.
  manager().injectContextBreak(src.at(40));
  manager().current().tabWidth = 5;
  walk({{src.at(30), 2}, {src.at(39), 2}, {src.at(45), 5}, {macroAt, 5}, {src.at(59), 5}, {src.at(61), 3},
        {src.at(55), 5}, {macroLater, 5}, {src.at(35), 2}});
}

TEST_F(Contexts, RegionInForceHoldsWhatLiesBetweenTwoOfItsLocations) {
  SourceFixture src(std::string(100, ' '));
  manager().beginUnit(src.sm);
  auto between = [&](unsigned from, unsigned to) {
    return manager().regionInForceHoldsBetween(src.at(from).location(), src.at(to).location(), src.sm);
  };
  EXPECT_TRUE(between(0, 100)) << "a unit without regions";
  manager().injectContextBreak(src.at(20));
  manager().injectContextBreak(src.at(60));
  manager().selectContextForLocation(true, src.at(25));
  const uint64_t layout = manager().layout();
  EXPECT_TRUE(between(20, 59));
  EXPECT_FALSE(between(25, 60));
  EXPECT_FALSE(between(19, 25));
  // Tokens spelled at 70..79 and expanded at 50 stand where they were expanded.
  const clang::SourceLocation expansion =
      src.sm.createExpansionLoc(src.at(70).location(), src.at(50).location(), src.at(52).location(), 10);
  EXPECT_TRUE(manager().regionInForceHoldsBetween(src.at(30).location(), expansion.getLocWithOffset(4), src.sm));

  // A region started in between: the region in force no longer holds it all.
  manager().injectContextBreak(src.at(40));
  EXPECT_NE(manager().layout(), layout);
  manager().selectContextForLocation(true, src.at(25));
  EXPECT_TRUE(between(25, 39));
  EXPECT_FALSE(between(25, 45));
}

// The walk through macros goes back and forth between the entries of a macro's body and
// of its arguments, more of them than the selection keeps: every answer is the search's,
// whatever entries were kept, and a source manager made again where an ended one stood,
// its entries expanded elsewhere, is answered from its own.
TEST_F(Contexts, MacroLocationsAnswerAsTheSearchDoes) {
  std::optional<SourceFixture> src;
  src.emplace(std::string(100, ' '));
  uint64_t unit = beginUnitWithWidths(*src, {1, 2, 3});
  // Six macro bodies spelled at 90..99 and expanded at `expandedAt`, each with an argument
  // spelled at 0..9 and used at the body's third token.
  std::vector<clang::SourceLocation> locations;
  auto expansions = [&](std::initializer_list<unsigned> expandedAt) {
    locations.clear();
    for (unsigned at : expandedAt) {
      const clang::SourceLocation body = src->sm.createExpansionLoc(src->at(90).location(), src->at(at).location(),
                                                                    src->at(at + 2).location(), 10);
      const clang::SourceLocation argument =
          src->sm.createMacroArgExpansionLoc(src->at(0).location(), body.getLocWithOffset(3), 5);
      locations.push_back(body.getLocWithOffset(1));
      locations.push_back(argument.getLocWithOffset(2));
    }
  };
  auto walk = [&](std::initializer_list<unsigned> order) {
    for (unsigned i : order) {
      const clang::SourceLocation loc = i < locations.size() ? locations[i] : src->at(i - 100).location();
      const int32_t selected = manager().selectContextOfLocation(loc, src->sm).tabWidth;
      // The tokens of a macro stand where it was expanded.
      const UniversalLocation expanded(src->sm.getExpansionLoc(loc), &src->sm);
      EXPECT_EQ(selected, manager().findContextForLocation(expanded)->tabWidth) << i;
    }
  };
  expansions({10, 30, 50, 65, 80, 15});
  walk({102, 0, 1, 0, 1, 2, 3, 2, 125, 3, 4, 5, 6, 7, 4, 5, 8, 9, 10, 11, 0, 2, 4, 6, 8, 10, 1, 3, 11, 9, 7, 5});
  manager().endUnit(unit);

  src.emplace(std::string(100, ' '));
  unit = beginUnitWithWidths(*src, {4, 5, 6});
  // The entry asked last above is made again, now expanded in the last region.
  expansions({10, 45, 70, 90, 25, 5});
  walk({130, 5, 102, 0, 1, 0, 1, 2, 3, 2, 125, 3, 4, 5, 6, 7, 4, 5, 8, 9, 10, 11, 0, 2, 4, 6, 8, 10, 1, 3, 11, 9, 7, 5});
  EXPECT_EQ(manager().selectContextOfLocation(locations[4], src->sm).tabWidth, 6);
  // A region started between two asks of a kept entry.
  manager().injectContextBreak(src->at(72));
  manager().current().tabWidth = 7;
  walk({0, 2, 4, 0, 5, 1, 150, 4});
  EXPECT_EQ(manager().selectContextOfLocation(locations[5], src->sm).tabWidth, 6);
  manager().endUnit(unit);
}

// Macros expanded in the bodies of others, and their arguments, reach the file through
// the entries of the expansions around them: every answer is the search's, in whatever
// order the walk meets them, more of them than the selection keeps, and also for a source
// manager made again where an ended one stood, its entries expanded elsewhere.
TEST_F(Contexts, NestedMacroLocationsAnswerAsTheSearchDoes) {
  std::optional<SourceFixture> src;
  std::vector<clang::SourceLocation> locations;
  // Per expansion at `expandedAt`: a body, a macro expanded in it, that macro's argument and
  // a macro in its body, and a second macro of the outer body.
  auto expansions = [&](std::initializer_list<unsigned> expandedAt) {
    locations.clear();
    clang::SourceManager &sm = src->sm;
    for (unsigned at : expandedAt) {
      const clang::SourceLocation outer =
          sm.createExpansionLoc(src->at(90).location(), src->at(at).location(), src->at(at + 2).location(), 10);
      const clang::SourceLocation inner =
          sm.createExpansionLoc(src->at(80).location(), outer.getLocWithOffset(4), outer.getLocWithOffset(5), 8);
      const clang::SourceLocation argument =
          sm.createMacroArgExpansionLoc(src->at(0).location(), inner.getLocWithOffset(3), 4);
      const clang::SourceLocation innermost =
          sm.createExpansionLoc(src->at(85).location(), inner.getLocWithOffset(5), inner.getLocWithOffset(6), 4);
      const clang::SourceLocation sibling =
          sm.createExpansionLoc(src->at(70).location(), outer.getLocWithOffset(7), outer.getLocWithOffset(7), 6);
      for (clang::SourceLocation loc : {inner.getLocWithOffset(2), argument.getLocWithOffset(1),
                                        innermost.getLocWithOffset(1), sibling.getLocWithOffset(5),
                                        outer.getLocWithOffset(1)})
        locations.push_back(loc);
    }
  };
  // First the file at `lead`, so that its region's span is remembered.
  auto walk = [&](unsigned lead) {
    manager().selectContextOfLocation(src->at(lead).location(), src->sm);
    const size_t n = locations.size();
    std::vector<size_t> order;
    for (size_t i = 0; i < n; ++i) // forward, then by a stride across the expansions, then back
      order.push_back(i);
    for (size_t i = 0; i < n; ++i)
      order.push_back(i * 7 % n);
    for (size_t i = n; i-- > 0;)
      order.push_back(i);
    for (size_t i : order) {
      const int32_t selected = manager().selectContextOfLocation(locations[i], src->sm).tabWidth;
      const UniversalLocation expanded(src->sm.getExpansionLoc(locations[i]), &src->sm);
      EXPECT_EQ(selected, manager().findContextForLocation(expanded)->tabWidth) << i;
    }
  };
  src.emplace(std::string(100, ' '));
  uint64_t unit = beginUnitWithWidths(*src, {1, 2, 3});
  expansions({10, 30, 50, 65, 80, 15});
  walk(40);
  manager().endUnit(unit);

  // Each expansion now stands in another region than the one made first at its place; the
  // walk above ended in the first one, expanded at 10.
  src.emplace(std::string(100, ' '));
  unit = beginUnitWithWidths(*src, {4, 5, 6});
  expansions({70, 5, 25, 45, 10, 90});
  walk(10);
  manager().endUnit(unit);
}

TEST_F(Contexts, OtherSourceManagersAndEndedUnitsFindNothing) {
  SourceFixture a(std::string(40, ' ')), b(std::string(40, ' '));
  manager().current().tabWidth = 7;
  uint64_t unit = manager().beginUnit(a.sm);
  manager().injectContextBreak(a.at(5));
  manager().current().tabWidth = 9;
  EXPECT_EQ(manager().findContextForLocation(b.at(5)), nullptr);
  EXPECT_FALSE(manager().selectContextForLocation(true, b.at(5)));
  EXPECT_EQ(manager().current().tabWidth, 9);

  manager().endUnit(unit);
  EXPECT_EQ(manager().current().tabWidth, 7); // the context in force before the unit
  EXPECT_EQ(manager().findContextForLocation(a.at(5)), nullptr);
  EXPECT_EQ(manager().unitOf(a.sm), 0u);

  // A unit begun again on the same source manager starts without the old regions.
  uint64_t again = manager().beginUnit(a.sm);
  EXPECT_NE(again, unit);
  EXPECT_EQ(manager().regionCount(again), 0u);
  EXPECT_EQ(manager().findContextForLocation(a.at(30))->tabWidth, 7);
}

TEST_F(Contexts, WorkerCopyStartsFromTheContextInForce) {
  SourceFixture src(std::string(40, ' '));
  manager().pushOptionEnvironment();
  manager().beginUnit(src.sm);
  manager().injectContextBreak(src.at(3));
  manager().current().tabWidth = 5;
  LintContextManager copy(manager());
  EXPECT_EQ(copy.current().tabWidth, 5);
  EXPECT_EQ(copy.findContextForLocation(src.at(3)), nullptr); // no region is inherited
  EXPECT_TRUE(copy.popOptionEnvironment());                   // the stack is
  EXPECT_EQ(copy.current().tabWidth, 8);
}

TEST_F(Contexts, EnvironmentsKeepRegionBoundsAndSecureMode) {
  SourceFixture src(std::string(40, ' '));
  manager().beginUnit(src.sm);
  EXPECT_FALSE(manager().popOptionEnvironment());
  EXPECT_FALSE(manager().restoreOptionEnvironment("A"));

  MessageNumberSet set529;
  set529.insert(529);
  manager().current().suppressions().suppressMessages(set529);
  manager().pushOptionEnvironment();
  manager().saveOptionEnvironment("A");
  manager().injectContextBreak(src.at(20));
  manager().current().suppressions().enableMessage(529);
  manager().current().secureMode = true;
  ASSERT_TRUE(manager().popOptionEnvironment());
  EXPECT_TRUE(manager().current().suppressions().isSuppressed(529));
  EXPECT_TRUE(manager().current().secureMode); // never switched off by a restore
  EXPECT_FALSE(manager().current().start.isBefore(src.at(20)));
  EXPECT_FALSE(manager().popOptionEnvironment());

  for (int round = 0; round < 2; ++round) {
    manager().current().suppressions().enableMessage(529);
    ASSERT_TRUE(manager().restoreOptionEnvironment("A"));
    EXPECT_TRUE(manager().current().suppressions().isSuppressed(529)) << round;
  }
  // The region before the break kept its own options.
  EXPECT_TRUE(manager().findContextForLocation(src.at(1))->suppressions().isSuppressed(529));
}

namespace {
std::string joined(const std::vector<std::string> &list) {
  std::string out;
  for (const std::string &s : list)
    out += s + ";";
  return out;
}
std::string patternsInForce(const std::vector<ParameterSuppression> &list) {
  std::string out;
  for (const ParameterSuppression &p : list)
    out += p.pattern + "/" + p.numbers.toString() + ";";
  return out;
}
} // namespace

// An environment brings back every option group exactly, and a later lint comment (a new
// region, whose history lengths are taken afresh) keeps what the pop or restore gave.
TEST_F(Contexts, EnvironmentsRestoreEveryOptionGroupAcrossLaterLintComments) {
  struct Group {
    const char *name;
    const char *first;   // options of the first lint comment
    const char *changes; // options given after the push or the save
    std::string (*probe)(const LintContext &);
  } groups[] = {
      {"macros", "-dA=1 -uB", "-dA=2 -dC",
       [](const LintContext &c) {
         std::string out;
         for (const LintMacroDefinition &d : currentLint().contextManager().macroDefinitionsInForce(c))
           out += macroDirectiveText(d);
         return out;
       }},
      {"standard", "-std=c99 -std=c++14", "-std=c89 -std=c++20",
       [](const LintContext &c) { return std::to_string(c.language.c) + "/" + std::to_string(c.language.cpp); }},
      {"sizes", "-sl8 -ai2", "-sl4 -si2 -ai4",
       [](const LintContext &c) {
         return std::to_string(c.sizes.sl) + "/" + std::to_string(c.sizes.si) + "/" + std::to_string(c.alignments.ai);
       }},
      {"extensions", "+cpp(cc) +lnt(opt)", "+cpp(c) -lnt(lnt) +ext(h,c)",
       [](const LintContext &c) {
         return joined(c.extensions.cppExtensions) + "|" + joined(c.extensions.lntExtensions) + "|" +
                joined(c.extensions.searchExtensions);
       }},
      {"include directories", "-i/tmp", "-i/ --i/usr",
       [](const LintContext &c) {
         return joined(c.includes.includeDirectories) + "|" + joined(c.includes.lateIncludeDirectories);
       }},
      {"headers", "-header(a.h)", "--header(b.h) -header(c.h)",
       [](const LintContext &c) { return joined(c.headers); }},
      {"message patterns", "-esym(714,f*) +esym(529,k)", "-esym(715,g) +esym(530,m) -ecall(716,h)",
       [](const LintContext &) {
         const ParameterPatterns &p = currentLint().globalContext().parameterPatterns;
         return patternsInForce(p.suppressing()) + "|" + patternsInForce(p.enabling());
       }},
      {"message numbers", "-e714", "+e714 -e715",
       [](const LintContext &c) {
         return std::to_string(c.suppressions().isSuppressed(714)) + std::to_string(c.suppressions().isSuppressed(715));
       }},
  };
  struct Operation {
    const char *keep, *bringBack;
  } operations[] = {{"-env_push", "-env_pop"}, {"-env_save(S)", "-env_restore(S)"}};

  for (const Group &g : groups) {
    for (const Operation &op : operations) {
      SetUp();
      SourceFixture src(std::string(500, ' '));
      manager().beginUnit(src.sm);
      const std::string comments[] = {g.first, std::string(op.keep) + " " + g.changes, op.bringBack,
                                      "-t4", "-e999"};
      std::vector<std::string> seen;
      for (size_t i = 0; i < std::size(comments); ++i) {
        unsigned at = unsigned(100 * i);
        manager().processLintComment(" " + comments[i] + " ", src.sm, src.range(at, at + 10));
        seen.push_back(g.probe(manager().current()));
      }
      const std::string where = std::string(g.name) + " with " + op.keep;
      EXPECT_NE(seen[0], seen[1]) << where;
      for (size_t i : {2, 3, 4})
        EXPECT_EQ(seen[i], seen[0]) << where << ", comment " << i;
      // Selecting the regions again, out of order, rebuilds each one's state.
      for (size_t i : {4, 1, 0, 3, 1, 2}) {
        manager().selectContextForLocation(true, src.at(unsigned(100 * i + 50)));
        EXPECT_EQ(g.probe(manager().current()), seen[i]) << where << ", region " << i;
      }
    }
  }
}

TEST_F(Contexts, LintCommentStartsARegionAndFilesSpecialSuppressions) {
  std::string text = "int a; /*lint -e529 !e550 -e(714,715) */ int b; /*lint !e0613 */ //lint\n";
  SourceFixture src(text);
  manager().beginUnit(src.sm);
  unsigned first = unsigned(text.find("/*lint -e529"));
  manager().processLintComment(" -e529 !e550 -e(714,715) ", src.sm, src.range(first, first + 35));
  EXPECT_TRUE(manager().current().suppressions().isSuppressed(529));
  EXPECT_FALSE(manager().findContextForLocation(src.at(0))->suppressions().isSuppressed(529));
  EXPECT_EQ(src.count(791), 1u); // !e after an ordinary option

  unsigned second = unsigned(text.find("/*lint !e0613"));
  manager().processLintComment(" !e0613 ", src.sm, src.range(second, second + 15));
  EXPECT_EQ(src.count(72), 1u); // invalid message number for !e: nothing filed
  unsigned third = unsigned(text.find("//lint"));
  manager().processLintComment("", src.sm, src.range(third, third + 6));
  EXPECT_EQ(src.count(2439), 1u);

  const SpecialSuppressionTable &table = manager().specialSuppressionsForFile(src.sm);
  ASSERT_EQ(table.pending.size(), 2u);
  EXPECT_EQ(table.pending[0].kind, LineSuppression);
  EXPECT_TRUE(table.pending[0].messages.contains(550));
  EXPECT_EQ(table.pending[1].kind, NextExpression);
  EXPECT_TRUE(table.pending[1].messages.contains(714) && table.pending[1].messages.contains(715));
  EXPECT_FALSE(table.pending[1].location.isBefore(src.at(first)));
  EXPECT_FALSE(manager().pendingSpecial);
}

TEST_F(Contexts, SpecialSuppressionsOutsideLintCommentsAreRefused) {
  for (const char *word : {"-e(613)", "--e{613}", "-e{1}"}) {
    run(word);
    EXPECT_FALSE(manager().pendingSpecial) << word;
  }
}

// A unit leaves its value-tracking walks nothing to show only while every one of its
// contexts does: one region that lets a leveled message through, traces a walk or files
// a special suppression, or a '+' pattern anywhere, is enough to say no.
TEST_F(Contexts, QuietUnitsNeedEveryContextQuiet) {
  run("-w0");
  run("-debug");
  const LintContext quiet = manager().current();
  EXPECT_TRUE(contextIssuesNoLeveledMessage(quiet));
  SourceFixture other("int a;");
  EXPECT_FALSE(valueTrackingShowsNothingInUnit(other.sm)); // no unit open for it

  struct Case {
    const char *regionOption; // run in a region of the unit; null: no region
    bool nothing;
  } cases[] = {{nullptr, true}, {"-w0", true},   {"-e123", true}, {"+e613", false},
               {"-w2", false},  {"+ftc", false}, {"+fvd", false}, {"-vm", true},
               {"-vw", false},  {"+f^v", false}, {"-passes(2)", false}};
  for (const Case &c : cases) {
    SourceFixture src(std::string(40, ' '));
    const uint64_t unit = beginUnitWithRegion(src, quiet, c.regionOption);
    EXPECT_EQ(valueTrackingShowsNothingInUnit(src.sm), c.nothing) << (c.regionOption ? c.regionOption : "");
    manager().endUnit(unit);
  }

  // A special suppression of a lint comment: it may count a message in.
  std::string text = "int a; /*lint !e550 */\n";
  SourceFixture commented(text);
  manager().setCurrent(quiet);
  uint64_t unit = manager().beginUnit(commented.sm);
  EXPECT_TRUE(valueTrackingShowsNothingInUnit(commented.sm));
  unsigned at = unsigned(text.find("/*lint"));
  manager().processLintComment(" !e550 ", commented.sm, commented.range(at, at + 15));
  EXPECT_FALSE(valueTrackingShowsNothingInUnit(commented.sm));
  manager().endUnit(unit);

  // A '+' parameter pattern, given anywhere, may let any of its messages through.
  SourceFixture patterned("int a;");
  manager().setCurrent(quiet);
  unit = manager().beginUnit(patterned.sm);
  run("+esym(613,p)");
  run("-w0");
  EXPECT_FALSE(contextIssuesNoLeveledMessage(manager().current()));
  EXPECT_FALSE(valueTrackingShowsNothingInUnit(patterned.sm));
  manager().endUnit(unit);
}

// A list of numbers is silent in a unit when each of them is, in every context: the
// first, the last and one between are let out in turn by a region's option.
TEST_F(Contexts, QuietUnitsAskEveryNumberOfAList) {
  run("-w0");
  const LintContext quiet = manager().current();
  const std::vector<unsigned> three = {9158, 9159, 9167}, outer = {9158, 9167}, inner = {9159};
  struct Case {
    const char *regionOption; // run in a region of the unit; null: no region
    bool threeSilent, outerSilent, innerSilent, threeSilentInLibrary;
  } cases[] = {{nullptr, true, true, true, true},      {"+e9158", false, false, true, true},
               {"+e9159", false, true, false, true},   {"+e9167", false, false, true, true},
               {"+elib(9167)", true, true, true, false}, {"-elib(9167)", true, true, true, true}};
  for (const Case &c : cases) {
    SourceFixture src(std::string(40, ' '));
    const uint64_t unit = beginUnitWithRegion(src, quiet, c.regionOption);
    const char *label = c.regionOption ? c.regionOption : "";
    EXPECT_EQ(messagesShowNothingInUnit(src.sm, three), c.threeSilent) << label;
    EXPECT_EQ(messagesShowNothingInUnit(src.sm, outer), c.outerSilent) << label;
    EXPECT_EQ(messagesShowNothingInUnit(src.sm, inner), c.innerSilent) << label;
    EXPECT_EQ(libraryMessagesShowNothingInUnit(src.sm, three), c.threeSilentInLibrary) << label;
    EXPECT_EQ(messagesShowNothingInUnitOrItsCopies(src.sm, three), c.threeSilent && c.threeSilentInLibrary)
        << label;
    manager().endUnit(unit);
  }
}

TEST(SpecialSuppressionLookup, CoversBothEndsOfEachRange) {
  SourceFixture src(std::string(100, ' '));
  SpecialSuppressionTable table;
  auto add = [&](int32_t kind, unsigned from, unsigned to, unsigned number) {
    SpecialSuppression r;
    r.kind = kind;
    r.rangeStart = src.at(from);
    r.rangeEnd = src.at(to);
    r.messages.insert(number);
    r.resolved = true;
    table.suppressions.push_back(r);
  };
  add(LineSuppression, 10, 20, 1);
  add(NextDeclaration, 15, 40, 1);
  add(FunctionBodySuppress, 0, 90, 2);
  add(FunctionBodyEnable, 30, 50, 2);
  for (uint32_t i = 0; i < table.suppressions.size(); ++i) {
    table.byStart.push_back(i);
    table.byEnd.push_back(i);
  }
  auto &s = table.suppressions;
  std::sort(table.byStart.begin(), table.byStart.end(),
            [&](uint32_t a, uint32_t b) { return s[a].rangeStart.isBefore(s[b].rangeStart); });
  std::sort(table.byEnd.begin(), table.byEnd.end(),
            [&](uint32_t a, uint32_t b) { return s[a].rangeEnd.isBefore(s[b].rangeEnd); });
  table.resolved = true;

  struct Case {
    unsigned offset;
    std::vector<uint32_t> active;
  } cases[] = {{5, {2}}, {10, {0, 2}}, {15, {0, 1, 2}}, {20, {0, 1, 2}}, {21, {1, 2}},
               {40, {1, 2, 3}}, {50, {2, 3}}, {95, {}}};
  for (const Case &c : cases)
    EXPECT_EQ(activeSpecialSuppressions(table, src.at(c.offset)), c.active) << c.offset;

  bool suppressed = false;
  EXPECT_EQ(specialSuppressionCount(table, 2, src.at(45), suppressed), 0); // -1 and +1
  EXPECT_FALSE(suppressed);
  EXPECT_EQ(specialSuppressionCount(table, 2, src.at(60), suppressed), -1);
  EXPECT_EQ(specialSuppressionCount(table, 1, src.at(12), suppressed), 0);
  EXPECT_TRUE(suppressed);
  SpecialSuppressionTable empty;
  empty.resolved = true;
  EXPECT_TRUE(activeSpecialSuppressions(empty, src.at(3)).empty());
}

} // namespace

namespace {

// The library-state stack applies each change to the context in force; its bottom entry
// stays.
TEST(LibraryStates, StackAppliesToContextInForce) {
  currentLint().globalContext().libraryStates = {false};
  LintContext &context = currentLint().contextManager().current();
  EXPECT_TRUE(topLibraryStateIs(false));
  EXPECT_FALSE(libraryStateChanged());
  pushLibraryState(true);
  EXPECT_TRUE(context.library.inLibrary());
  EXPECT_TRUE(context.isLibraryRegion());
  EXPECT_TRUE(libraryStateChanged());
  pushLibraryState(true);
  EXPECT_FALSE(libraryStateChanged());
  popLibraryState();
  popLibraryState();
  EXPECT_FALSE(context.library.inLibrary());
  popLibraryState(); // the bottom entry stays
  EXPECT_EQ(currentLint().globalContext().libraryStates.size(), 1u);
  setLibraryState(true);
  EXPECT_TRUE(topLibraryStateIs(true));
  EXPECT_TRUE(libraryStateChanged()); // a lone entry that is library
  EXPECT_TRUE(context.library.inLibrary());
  setLibraryState(false);
  currentLint().globalContext().libraryStates.clear();
  EXPECT_TRUE(topLibraryStateIs(false));
  EXPECT_FALSE(topLibraryStateIs(true));
  EXPECT_FALSE(libraryStateChanged());
  currentLint().globalContext().libraryStates = {false};
}

} // namespace
