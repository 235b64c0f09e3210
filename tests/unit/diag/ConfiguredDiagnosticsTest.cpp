#include "diag/LintDiagnosticConsumer.h"
#include "diag/catalogue/Catalogue.h"

#include "clang/Basic/Diagnostic.h"
#include "clang/Frontend/CompilerInstance.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace tarvex;

namespace {

/// An engine made the front end's way, with a table of its own, then configured.
void createReferenceDiagnostics(clang::CompilerInstance &ci) {
  ci.createDiagnostics(new clang::IgnoringDiagConsumer(), /*ShouldOwnClient=*/true);
  configureDiagnostics(ci.getDiagnostics());
}

/// Every record has the same ID, text and level in both engines, and so has every clang
/// diagnostic with a message number.
void expectSameDiagnostics(clang::DiagnosticsEngine &a, clang::DiagnosticsEngine &b) {
  for (unsigned id = diag::kFirstSystemDiagnostic; id < diag::kEndSystemDiagnostics; ++id) {
    ASSERT_EQ(a.getDiagnosticIDs()->getDescription(id), b.getDiagnosticIDs()->getDescription(id)) << id;
    ASSERT_EQ(a.getDiagnosticLevel(id, clang::SourceLocation()), b.getDiagnosticLevel(id, clang::SourceLocation()))
        << id;
  }
  for (const auto &[number, id] : numberedDiagnostics())
    if (id < clang::diag::DIAG_UPPER_LIMIT) {
      ASSERT_EQ(a.getDiagnosticLevel(id, clang::SourceLocation()), b.getDiagnosticLevel(id, clang::SourceLocation()))
          << number;
    }
}

TEST(ConfiguredDiagnostics, EnginesOfOneThreadShareOneTable) {
  clang::CompilerInstance first, second, reference;
  createConfiguredDiagnostics(first, new clang::IgnoringDiagConsumer());
  createConfiguredDiagnostics(second, new clang::IgnoringDiagConsumer());
  createReferenceDiagnostics(reference);
  EXPECT_EQ(first.getDiagnostics().getDiagnosticIDs(), second.getDiagnostics().getDiagnosticIDs());
  EXPECT_NE(first.getDiagnostics().getDiagnosticIDs(), reference.getDiagnostics().getDiagnosticIDs());
  expectSameDiagnostics(first.getDiagnostics(), reference.getDiagnostics());
  expectSameDiagnostics(second.getDiagnostics(), reference.getDiagnostics());
}

TEST(ConfiguredDiagnostics, AnEngineOutlivesTheTableOfItsThread) {
  // An engine made on a module thread keeps the thread's table after the thread ended.
  clang::CompilerInstance made, reference;
  std::thread([&made] { createConfiguredDiagnostics(made, new clang::IgnoringDiagConsumer()); }).join();
  clang::CompilerInstance here;
  createConfiguredDiagnostics(here, new clang::IgnoringDiagConsumer());
  EXPECT_NE(made.getDiagnostics().getDiagnosticIDs(), here.getDiagnostics().getDiagnosticIDs());
  createReferenceDiagnostics(reference);
  expectSameDiagnostics(made.getDiagnostics(), reference.getDiagnostics());
}

TEST(ConfiguredDiagnostics, EachEngineKeepsItsOwnMappings) {
  // The table is shared; what an engine maps is its own.
  clang::CompilerInstance first, second;
  createConfiguredDiagnostics(first, new clang::IgnoringDiagConsumer());
  createConfiguredDiagnostics(second, new clang::IgnoringDiagConsumer());
  unsigned id = 0;
  for (const auto &[number, diagID] : numberedDiagnostics())
    if (diagID < clang::diag::DIAG_UPPER_LIMIT && clang::DiagnosticIDs::isBuiltinWarningOrExtension(diagID) &&
        first.getDiagnostics().getDiagnosticLevel(diagID, clang::SourceLocation()) == clang::DiagnosticsEngine::Warning) {
      id = diagID;
      break;
    }
  ASSERT_NE(id, 0u);
  ASSERT_NE(first.getDiagnostics().getDiagnosticLevel(id, clang::SourceLocation()), clang::DiagnosticsEngine::Ignored);
  first.getDiagnostics().setSeverity(id, clang::diag::Severity::Ignored, clang::SourceLocation());
  EXPECT_EQ(first.getDiagnostics().getDiagnosticLevel(id, clang::SourceLocation()), clang::DiagnosticsEngine::Ignored);
  EXPECT_NE(second.getDiagnostics().getDiagnosticLevel(id, clang::SourceLocation()), clang::DiagnosticsEngine::Ignored);
}

TEST(ConfiguredDiagnostics, AThreadThatEndsHandsItsTableToAThreadStartedAfterIt) {
  auto tableOfNewThread = [](llvm::IntrusiveRefCntPtr<clang::DiagnosticIDs> *keep = nullptr) {
    const clang::DiagnosticIDs *table = nullptr;
    std::thread([&] {
      table = threadDiagnosticIDs().get();
      if (keep)
        *keep = threadDiagnosticIDs(); // held past the thread's end
    }).join();
    return table;
  };
  // The second thread finds what the first one registered: the same table, not a new one
  // (whose first registration would take the first ID past the records).
  const clang::DiagnosticIDs *first = nullptr;
  unsigned one = 0, two = 0, again = 0;
  std::thread([&] {
    first = threadDiagnosticIDs().get();
    one = threadDiagnosticIDs()->getCustomDiagID(clang::DiagnosticIDs::Warning, "handed-on 1");
    two = threadDiagnosticIDs()->getCustomDiagID(clang::DiagnosticIDs::Warning, "handed-on 2");
  }).join();
  std::thread([&] {
    EXPECT_EQ(threadDiagnosticIDs().get(), first);
    again = threadDiagnosticIDs()->getCustomDiagID(clang::DiagnosticIDs::Warning, "handed-on 2");
  }).join();
  EXPECT_GE(one, unsigned(diag::kEndSystemDiagnostics));
  EXPECT_EQ(two, one + 1);
  EXPECT_EQ(again, two);
  // Two threads at once have a table each; both go back for later threads.
  const clang::DiagnosticIDs *a = nullptr, *b = nullptr;
  std::atomic<int> started{0};
  auto hold = [&](const clang::DiagnosticIDs **table) {
    *table = threadDiagnosticIDs().get();
    ++started;
    while (started.load() < 2)
      std::this_thread::yield();
  };
  std::thread ta(hold, &a), tb(hold, &b);
  ta.join();
  tb.join();
  EXPECT_NE(a, b);
  EXPECT_TRUE(a == first || b == first);
  // A table still held when its thread ends is not handed on; the one before it is.
  llvm::IntrusiveRefCntPtr<clang::DiagnosticIDs> kept;
  const clang::DiagnosticIDs *held = tableOfNewThread(&kept);
  EXPECT_EQ(kept.get(), held);
  EXPECT_EQ(kept->UseCount(), 1u);
  const clang::DiagnosticIDs *next = tableOfNewThread();
  EXPECT_NE(next, held);
  // A handed-on table serves a thread's engines as a new one does.
  clang::CompilerInstance made, reference;
  std::thread([&] {
    EXPECT_EQ(threadDiagnosticIDs().get(), next);
    createConfiguredDiagnostics(made, new clang::IgnoringDiagConsumer());
  }).join();
  createReferenceDiagnostics(reference);
  expectSameDiagnostics(made.getDiagnostics(), reference.getDiagnostics());
}

} // namespace
