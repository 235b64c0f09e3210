#include "diag/DiagnosticFormatter.h"
#include "diag/LintDiagBuilder.h"
#include "diag/MessageParameters.h"

#include "clang/AST/ASTContext.h"
#include "clang/AST/Decl.h"
#include "clang/Basic/Diagnostic.h"
#include "clang/Basic/DiagnosticOptions.h"
#include "clang/Frontend/ASTUnit.h"
#include "clang/Tooling/Tooling.h"

#include <gtest/gtest.h>

#include <functional>

using namespace tarvex;

namespace {

/// Formats one diagnostic with `description`, its arguments streamed by `fill`.
class FormatProbe : public clang::DiagnosticConsumer {
public:
  std::string text;
  MessageParameters params;
  std::string description;
  bool withTypes = false;
  void HandleDiagnostic(clang::DiagnosticsEngine::Level, const clang::Diagnostic &info) override {
    llvm::SmallString<128> out;
    formatDiagnostic(info, description, withTypes, &params, out);
    text = out.str().str();
  }
};

std::string formatWith(clang::DiagnosticsEngine &diags, FormatProbe &probe, const std::string &description,
                       const std::function<void(LintDiagBuilder &)> &fill) {
  probe.description = description;
  probe.params = MessageParameters();
  unsigned id = diags.getDiagnosticIDs()->getCustomDiagID(clang::DiagnosticIDs::Warning, "probe");
  {
    LintDiagBuilder b(diags, clang::SourceLocation(), nullptr, id);
    fill(b);
  }
  return probe.text;
}

struct Engine {
  FormatProbe probe;
  clang::DiagnosticsEngine diags{new clang::DiagnosticIDs(), new clang::DiagnosticOptions(), &probe, false};
};

} // namespace

TEST(Formatter, AnnotationsRemovedAndArgumentsPlaced) {
  Engine e;
  struct Case {
    const char *description;
    std::function<void(LintDiagBuilder &)> fill;
    const char *expected;
  } cases[] = {
      {"identifier clash (%0 $(string)$): %1 $(string)$ '%2 $(string)$' clashes with %3 $(string)$",
       [](LintDiagBuilder &b) { b << "a" << "b" << "c" << "d"; }, "identifier clash (a): b 'c' clashes with d"},
      {"'%0$()$%1$(string)$'", [](LintDiagBuilder &b) { b << "x" << "y"; }, "'xy'"},
      {"mixing narrow and %select{wide|Unicode}0 $(wide/Unicode)$ string literals in concatenation",
       [](LintDiagBuilder &b) { b << 1; }, "mixing narrow and Unicode string literals in concatenation"},
      {"%0 item%s0, %ordinal1 try, %plural{1:one|[2,4]:few|:many}2", [](LintDiagBuilder &b) { b << 3 << 22 << 3; },
       "3 items, 22nd try, few"},
      // An unterminated annotation is skipped up to the last character, which is kept.
      {"100%% sure $(unterminated", [](LintDiagBuilder &) {}, "100% sured"},
      {"%0", [](LintDiagBuilder &b) { b << "only $(kept)$"; }, "only $(kept)$"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(formatWith(e.diags, e.probe, c.description, c.fill), c.expected) << c.description;
}

TEST(Formatter, SelectRecordsChosenAlternative) {
  Engine e;
  formatWith(e.diags, e.probe, "width of%select{ anonymous|}0 $( [anonymous])$ bit-field%select{| %1 $(symbol)$}0",
             [](LintDiagBuilder &b) { b << 0; });
  EXPECT_EQ(e.probe.text, "width of anonymous bit-field");
  ASSERT_EQ(e.probe.params.strings.size(), 2u);
  EXPECT_EQ(e.probe.params.strings[0], " anonymous");
  EXPECT_EQ(e.probe.params.strings[1], "");
  EXPECT_TRUE(e.probe.params.symbols.empty());
}

TEST(Formatter, LongDescriptionIsCut) {
  Engine e;
  std::string longText(3000, 'x');
  EXPECT_EQ(formatWith(e.diags, e.probe, longText, [](LintDiagBuilder &) {}).size(), kMaxDescriptionLength);
}

TEST(Formatter, NamedDeclarationsAndTypes) {
  std::unique_ptr<clang::ASTUnit> ast = clang::tooling::buildASTFromCodeWithArgs(
      "struct B { void f(int); }; int *p; void g(void); void h(int, ...);", {"-xc++", "-std=c++17"});
  ASSERT_TRUE(ast);
  clang::ASTContext &ctx = ast->getASTContext();
  auto lookup = [&](const char *name) -> const clang::NamedDecl * {
    for (const clang::Decl *d : ctx.getTranslationUnitDecl()->decls()) {
      if (const auto *nd = llvm::dyn_cast<clang::NamedDecl>(d)) {
        if (nd->getName() == name)
          return nd;
        if (const auto *rd = llvm::dyn_cast<clang::CXXRecordDecl>(nd))
          for (const clang::Decl *m : rd->decls())
            if (const auto *mn = llvm::dyn_cast<clang::NamedDecl>(m); mn && mn->getName() == name)
              return mn;
      }
    }
    return nullptr;
  };
  Engine e;
  const clang::NamedDecl *f = lookup("f"), *p = lookup("p"), *g = lookup("g"), *h = lookup("h");
  ASSERT_TRUE(f && p && g && h);
  EXPECT_EQ(formatWith(e.diags, e.probe, "member function %p0 $(symbol)$ and '%Q0'", [&](LintDiagBuilder &b) { b << f; }),
            "member function B::f(int) and 'f'");
  EXPECT_EQ(formatWith(e.diags, e.probe, "%p0 %p1", [&](LintDiagBuilder &b) { b << g << h; }), "g(void) h(int, ...)");
  ASSERT_EQ(e.probe.params.symbols.size(), 2u);
  e.probe.withTypes = true;
  EXPECT_EQ(formatWith(e.diags, e.probe, "likely use of null pointer %0 $(symbol)$", [&](LintDiagBuilder &b) { b << p; }),
            "likely use of null pointer p of type 'int *' ");
}
