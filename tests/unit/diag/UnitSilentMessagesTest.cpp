// The test that drops a message unbuilt: once a unit is parsed, a number that no region of
// the unit can issue is answered with a bit; the answer is the one the region of the
// message's location gives, and follows every change of the regions and their message
// states.
#include "ast/WalkExtensions.h"
#include "contexts/LintContextManager.h"
#include "core/Lint.h"
#include "core/ThreadState.h"
#include "diag/DiagnosticHook.h"
#include "diag/MessageParameters.h"
#include "diag/ParameterSuppressions.h"
#include "diag/catalogue/Catalogue.h"
#include "options/OptionRegistry.h"

#include "../OptionRunner.h"

#include "clang/Basic/DiagnosticOptions.h"
#include "clang/Frontend/ASTUnit.h"
#include "clang/Tooling/Tooling.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace tarvex;

namespace {

// Messages without arguments: 945, 947, 971 and the supplemental 831.
constexpr unsigned kMessage = diag::use_of_plain_char;           // 971
constexpr unsigned kOther = diag::pointer_subtraction;           // 947
constexpr unsigned kThird = diag::extern_used_with_undefined_structure; // 945
constexpr unsigned kSupplemental = diag::note_name_clash;        // 831

/// Decides each reported message as the pipeline does.
struct Decider : clang::DiagnosticConsumer {
  bool issued = false;
  void HandleDiagnostic(clang::DiagnosticsEngine::Level, const clang::Diagnostic &info) override {
    MessageParameters params;
    issued = onDiagnostic(info, params);
  }
};

class UnitSilentMessages : public ::testing::Test {
protected:
  void SetUp() override {
    initializeCatalogue();
    test_support::registerOptionsOnce();
    threadState().isMainThread = true;
    currentLint().contextManager() = LintContextManager();
    currentLint().globalContext().parameterPatterns = ParameterPatterns();
    // 100 characters of one unit: regions start at 20, 40 and (later) 60.
    ast = clang::tooling::buildASTFromCodeWithArgs("int a;" + std::string(94, ' '), {"-w"}, "t.c");
    ASSERT_TRUE(ast);
    diags = std::make_unique<clang::DiagnosticsEngine>(new clang::DiagnosticIDs(), new clang::DiagnosticOptions(),
                                                       &decider, false);
    registerSystemDiagnostics(*diags->getDiagnosticIDs());
    diags->setSourceManager(&sm());
    manager().beginUnit(sm());
    ASSERT_EQ(messageNumberOf(kMessage), 971u);
    ASSERT_EQ(messageTypeOf(kSupplemental), MessageType::Supplemental);
  }
  void TearDown() override { setCurrentASTContextSlot(nullptr); }

  LintContextManager &manager() { return currentLint().contextManager(); }
  clang::SourceManager &sm() { return ast->getSourceManager(); }
  UniversalLocation at(unsigned offset) {
    return UniversalLocation(sm().getLocForStartOfFile(sm().getMainFileID()).getLocWithOffset(int(offset)), &sm());
  }
  /// A region starting at `offset` whose options are `option`.
  void region(unsigned offset, const std::string &option) {
    manager().injectContextBreak(at(offset));
    test_support::runOption(option);
  }
  bool drops(unsigned id, unsigned offset) { return dropsMessageUnbuilt(id, *diags, at(offset).location()); }
  /// Reports a message and answers whether it was issued.
  bool issues(unsigned id, unsigned offset) {
    decider.issued = false;
    diags->Report(at(offset).location(), id);
    return decider.issued;
  }

  std::unique_ptr<clang::ASTUnit> ast;
  Decider decider;
  std::unique_ptr<clang::DiagnosticsEngine> diags;
};

TEST_F(UnitSilentMessages, AnswersAsTheRegionOfTheLocationDoes) {
  test_support::runOption("-e971");
  region(20, "+e971");
  region(40, "-e971");
  struct Case {
    unsigned offset;
    bool dropped;
  } cases[] = {{5, true}, {25, false}, {45, true}, {99, true}};
  // While the unit is parsed, and once its tree is published, the answers are the same.
  for (bool parsed : {false, true}) {
    setCurrentASTContextSlot(parsed ? &ast->getASTContext() : nullptr);
    for (const Case &c : cases)
      EXPECT_EQ(drops(kMessage, c.offset), c.dropped) << c.offset << (parsed ? " parsed" : "");
  }
}

TEST_F(UnitSilentMessages, NumberOffInEveryRegionIsDroppedWithoutSelectingOne) {
  test_support::runOption("-e971");
  test_support::runOption("+e831");
  test_support::runOption("+e947");
  region(20, "-e945");
  region(40, "+e945");
  EXPECT_TRUE(drops(kMessage, 5)); // decided in its region while the unit is parsed
  setCurrentASTContextSlot(&ast->getASTContext());
  LintContext *middle = manager().findContextForLocation(at(30));
  ASSERT_NE(middle, nullptr);
  ASSERT_FALSE(middle->suppressions().potentiallyActiveValid);
  EXPECT_TRUE(drops(kMessage, 30));
  // The region's own gate was not asked: its set is still to be computed.
  EXPECT_FALSE(middle->suppressions().potentiallyActiveValid);
  // A supplemental message after the dropped one goes with it; one after an issued
  // message stays.
  EXPECT_TRUE(drops(kSupplemental, 30));
  EXPECT_TRUE(issues(kOther, 30));
  EXPECT_FALSE(drops(kSupplemental, 30));
  EXPECT_TRUE(drops(kMessage, 45));
  EXPECT_TRUE(drops(kSupplemental, 45));
  // A number on in one region is decided there.
  EXPECT_FALSE(drops(kThird, 45));
  EXPECT_TRUE(drops(kThird, 30));
}

TEST_F(UnitSilentMessages, FollowsNewRegionsAndEditedMessageStates) {
  test_support::runOption("-e971");
  region(20, "-e945");
  region(40, "-e947");
  setCurrentASTContextSlot(&ast->getASTContext());
  EXPECT_TRUE(drops(kMessage, 50));
  // A region inserted later lets the number out where it stands.
  region(60, "+e971");
  EXPECT_FALSE(drops(kMessage, 65));
  EXPECT_TRUE(drops(kMessage, 50));
  // The message state of a region edited in place.
  manager().selectContextForLocation(false, at(5));
  test_support::runOption("-e945");
  EXPECT_TRUE(drops(kThird, 5));
  manager().selectContextForLocation(false, at(25));
  test_support::runOption("+e945");
  EXPECT_FALSE(drops(kThird, 25));
  EXPECT_TRUE(drops(kThird, 5));
  manager().selectContextForLocation(false, at(65));
  test_support::runOption("-e971");
  EXPECT_TRUE(drops(kMessage, 65));
}

TEST_F(UnitSilentMessages, AnotherUnitThroughTheSameSourceManagerHasItsOwnAnswer) {
  manager().endUnit(manager().unitOf(sm()));
  test_support::runOption("+e971");
  const uint64_t unit = manager().beginUnit(sm());
  test_support::runOption("-e971");
  setCurrentASTContextSlot(&ast->getASTContext());
  EXPECT_TRUE(drops(kMessage, 5));
  // The next unit starts from the options outside units, which let 971 out.
  manager().endUnit(unit);
  manager().beginUnit(sm());
  EXPECT_FALSE(drops(kMessage, 5));
}

TEST_F(UnitSilentMessages, EnablingPatternTakesTheSlowTest) {
  test_support::runOption("-e971");
  setCurrentASTContextSlot(&ast->getASTContext());
  EXPECT_TRUE(drops(kMessage, 5));
  // A '+' parameter pattern may let the number out for some parameter: the message is
  // built and decided.
  test_support::runOption("+esym(971,foo)");
  EXPECT_FALSE(drops(kMessage, 5));
}

TEST_F(UnitSilentMessages, QuietModeDropsWithoutTakingSupplementalsAlong) {
  test_support::runOption("-e971");
  test_support::runOption("+e831");
  test_support::runOption("+e947");
  setCurrentASTContextSlot(&ast->getASTContext());
  EXPECT_TRUE(issues(kOther, 5));
  currentLint().quietMode = true;
  EXPECT_TRUE(drops(kMessage, 5));
  currentLint().quietMode = false;
  EXPECT_FALSE(drops(kSupplemental, 5));
  // Out of quiet mode the dropped message takes them along.
  EXPECT_TRUE(drops(kMessage, 5));
  EXPECT_TRUE(drops(kSupplemental, 5));
}

// Reported and decided: a supplemental message goes with a dropped message before it, and
// stays after an issued one or where supplemental messages stand alone.
TEST_F(UnitSilentMessages, ReportedSupplementalFollowsTheMessageBefore) {
  test_support::runOption("+e831");
  test_support::runOption("+e947");
  test_support::runOption("-e945");
  setCurrentASTContextSlot(&ast->getASTContext());
  EXPECT_FALSE(issues(kThird, 5));
  EXPECT_FALSE(issues(kSupplemental, 5));
  {
    StandaloneSupplementals standalone;
    EXPECT_TRUE(issues(kSupplemental, 5));
  }
  EXPECT_TRUE(issues(kOther, 5));
  EXPECT_TRUE(issues(kSupplemental, 5));
  test_support::runOption("-e831");
  EXPECT_FALSE(issues(kSupplemental, 5));
}

} // namespace
