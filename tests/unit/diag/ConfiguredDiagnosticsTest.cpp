#include "diag/LintDiagnosticConsumer.h"
#include "diag/catalogue/Catalogue.h"

#include "clang/Basic/Diagnostic.h"
#include "clang/Frontend/CompilerInstance.h"

#include <gtest/gtest.h>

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

} // namespace
