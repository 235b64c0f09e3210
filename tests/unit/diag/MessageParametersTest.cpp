/*
 * Fills one MessageParameters from a small C unit parsed in memory, clears it with
 * clearKeepingRoom, and compares its members and capacities with what is expected, twice on the
 * same object.
 */
#include "diag/MessageParameters.h"

#include "clang/AST/ASTContext.h"
#include "clang/Frontend/ASTUnit.h"
#include "clang/Tooling/Tooling.h"

#include <gtest/gtest.h>

using namespace tarvex;

// A record cleared for the next message holds nothing of the last one, whatever it held,
// and keeps the room of its lists and texts.
TEST(MessageParameters, ClearedRecordIsNewButKeepsItsRoom) {
  std::unique_ptr<clang::ASTUnit> ast = clang::tooling::buildASTFromCodeWithArgs("int v;", {"-xc"});
  ASSERT_TRUE(ast);
  clang::ASTContext &ctx = ast->getASTContext();
  const auto *v = llvm::cast<clang::NamedDecl>(*ctx.getTranslationUnitDecl()->decls_begin());
  const clang::SourceManager &sm = ctx.getSourceManager();
  MessageParameters p;
  // The second round refills a record that was already cleared, so leftovers or room lost through
  // reuse show up too; the failure output names the round.
  for (int round = 0; round < 2; ++round) {
    p.symbols.push_back(v);
    p.strings.push_back("a string longer than the small-string room");
    p.types.push_back(ctx.IntTy);
    p.location = UniversalLocation(v->getLocation(), &sm);
    p.anchor = v;
    p.subjectDecl = v;
    // Any non-null address will do here: the test only compares this pointer with null after the
    // clear and never dereferences it.
    p.subjectStmt = reinterpret_cast<const clang::Stmt *>(v);
    // These 48 characters need heap storage, so replacing the string with a fresh one would shrink
    // its capacity and fail the check below.
    p.text = "a message text longer than the small-string room";
    p.appended = "an appended text longer than the small-string room";
    // Read after filling and before clearing; symbols holds one element, so its capacity is at
    // least 1, which a newly built vector would not have.
    const size_t textRoom = p.text.capacity(), symbolRoom = p.symbols.capacity();
    p.clearKeepingRoom();
    EXPECT_TRUE(p.symbols.empty() && p.strings.empty() && p.types.empty()) << round;
    EXPECT_TRUE(p.location.isEmpty()) << round;
    EXPECT_EQ(p.anchor, nullptr) << round;
    EXPECT_EQ(p.subjectDecl, nullptr) << round;
    EXPECT_EQ(p.subjectStmt, nullptr) << round;
    EXPECT_TRUE(p.text.empty() && p.appended.empty()) << round;
    EXPECT_EQ(p.text.capacity(), textRoom) << round;
    EXPECT_EQ(p.symbols.capacity(), symbolRoom) << round;
  }
}
