#include "pp/CallbackFanOut.h"

#include "PreprocessorUnit.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace tarvex;

namespace {

using Log = std::vector<std::string>;

/// Looks at definitions and expansions.
struct Macros : clang::PPCallbacks {
  Log &log;
  std::string name;
  Macros(Log &log, std::string name) : log(log), name(std::move(name)) {}
  void MacroDefined(const clang::Token &tok, const clang::MacroDirective *) override {
    log.push_back(name + " defined " + tok.getIdentifierInfo()->getName().str());
  }
  void MacroExpands(const clang::Token &tok, const clang::MacroDefinition &, clang::SourceRange,
                    const clang::MacroArgs *) override {
    log.push_back(name + " expands " + tok.getIdentifierInfo()->getName().str());
  }
};

/// Looks at conditionals (one of the overloaded events among them), missing files and the
/// end of the file.
struct Conditionals : clang::PPCallbacks {
  Log &log;
  std::string name;
  bool skipsMissing;
  Conditionals(Log &log, std::string name, bool skipsMissing)
      : log(log), name(std::move(name)), skipsMissing(skipsMissing) {}
  void Ifdef(clang::SourceLocation, const clang::Token &, const clang::MacroDefinition &) override {
    log.push_back(name + " ifdef");
  }
  void Elifdef(clang::SourceLocation, const clang::Token &, const clang::MacroDefinition &) override {
    log.push_back(name + " elifdef");
  }
  void Endif(clang::SourceLocation, clang::SourceLocation) override { log.push_back(name + " endif"); }
  bool FileNotFound(llvm::StringRef file) override {
    log.push_back(name + " not found " + file.str());
    return skipsMissing;
  }
  void EndOfMainFile() override { log.push_back(name + " end"); }
};

/// Overrides nothing.
struct Silent : clang::PPCallbacks {};

/// A derived class's overrides count as its base's.
struct DerivedMacros : Macros {
  using Macros::Macros;
};

static_assert(eventsOverriddenBy<Silent>() == 0);
static_assert(eventsOverriddenBy<Macros>() ==
              ((uint64_t(1) << PPEvent_MacroDefined) | (uint64_t(1) << PPEvent_MacroExpands)));
static_assert(eventsOverriddenBy<DerivedMacros>() == eventsOverriddenBy<Macros>());
static_assert(eventsOverriddenBy<Conditionals>() ==
              ((uint64_t(1) << PPEvent_Ifdef) | (uint64_t(1) << PPEvent_Endif) |
               (uint64_t(1) << PPEvent_FileNotFound) | (uint64_t(1) << PPEvent_EndOfMainFile)));

const char *const kSource = "#define A 1\n"
                            "#ifdef B\n"
                            "#elifdef A\n"
                            "int x = A;\n"
                            "#endif\n"
                            "#include \"missing.h\"\n";

/// A preprocessor over kSource.
struct Unit : test_support::PreprocessorUnit {
  Unit() : PreprocessorUnit(kSource) {}
};

/// Adds the same objects, in the same order, one way or the other; `foreign` goes
/// straight into the preprocessor's chain between them.
Log runWith(bool fanOut) {
  Log log;
  Unit unit;
  clang::Preprocessor &pp = unit.pp();
  auto add = [&](auto callbacks) {
    if (fanOut)
      addLintCallbacks(pp, std::move(callbacks));
    else
      pp.addPPCallbacks(std::move(callbacks));
  };
  add(std::make_unique<Macros>(log, "m1"));
  add(std::make_unique<Conditionals>(log, "c1", false));
  add(std::make_unique<Silent>());
  pp.addPPCallbacks(std::make_unique<Macros>(log, "foreign"));
  add(std::make_unique<DerivedMacros>(log, "m2"));
  add(std::make_unique<Conditionals>(log, "c2", true));
  unit.run();
  return log;
}

TEST(CallbackFanOut, CallsInTheOrderOfThePreprocessorsChain) {
  const Log expected = {"m2 defined A", "foreign defined A", "m1 defined A",
                        "c2 ifdef", "c1 ifdef", "c2 elifdef", "c1 elifdef",
                        "m2 expands A", "foreign expands A", "m1 expands A",
                        "c2 endif", "c1 endif",
                        "c2 not found missing.h", "c1 not found missing.h",
                        "c2 end", "c1 end"};
  EXPECT_EQ(runWith(false), expected);
  EXPECT_EQ(runWith(true), expected);
}

TEST(CallbackFanOut, AMissingFileIsSkippedWhenAnyObjectSaysSo) {
  for (bool skips : {false, true}) {
    Log log;
    Unit unit;
    addLintCallbacks(unit.pp(), std::make_unique<Conditionals>(log, "a", skips));
    addLintCallbacks(unit.pp(), std::make_unique<Conditionals>(log, "b", false));
    unit.run();
    EXPECT_EQ(unit.ci.getDiagnostics().hasErrorOccurred(), !skips) << skips;
    EXPECT_EQ(std::count(log.begin(), log.end(), "a not found missing.h"), 1);
    EXPECT_EQ(std::count(log.begin(), log.end(), "b not found missing.h"), 1);
  }
}

} // namespace
