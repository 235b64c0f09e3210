/*
 * Checks that the linter's options reach the clang instance it sets up, mostly by compiling tiny
 * sources whose success depends on one setting. A fixture case changes the current context, writes
 * a file into a scratch directory, then builds a new compiler instance and runs the module action
 * on it. Options have to be in place before the instance is created, and they stay in force
 * between runs until they are reset. The last two tests need neither files nor the fixture: they
 * call the functions that derive language defaults and interface file names directly.
 */
#include "contexts/LintContextManager.h"
#include "diag/catalogue/Catalogue.h"
#include "core/Lint.h"
#include "core/RunConfig.h"
#include "core/ThreadState.h"
#include "frontend/CompilerSetup.h"
#include "frontend/LintFrontendAction.h"
#include "frontend/ModuleBuildCoordinator.h"
#include "../ScratchFiles.h"

#include "clang/Frontend/CompilerInstance.h"
#include "llvm/ADT/SmallString.h"
#include "llvm/Support/FileSystem.h"
#include "llvm/Support/Path.h"
#include "llvm/Support/raw_ostream.h"

#include <gtest/gtest.h>

using namespace tarvex;

namespace {

/// Fresh options: a default context in force and no macro options.
void resetOptions() {
  runConfig() = RunConfig();
  currentLint().contextManager() = LintContextManager();
  currentLint().globalContext().macroDefinitions = LintMacroDefinitionStore();
}

// Gives each test default options and a directory of its own. Both are restored or removed
// afterwards, because the options and the output override outlive the fixture object.
class CompilerSetup : public ::testing::Test {
protected:
  void SetUp() override {
    initializeCatalogue();
    resetOptions();
    // The call returns an error code that is true on failure, hence the negated assertion; a
    // failure here keeps the test body from running.
    ASSERT_FALSE(llvm::sys::fs::createUniqueDirectory("trvx-frontend", dir_));
    // Diagnostics of the cases go to a string, not to the test's output.
    threadState().outputOverride = &sink_;
  }
  void TearDown() override {
    // Cleared because the override points at a member of this fixture and would dangle once the
    // object is destroyed.
    threadState().outputOverride = nullptr;
    resetOptions();
    llvm::sys::fs::remove_directories(dir_);
  }
  std::string write(const std::string &name, const std::string &text) {
    return test_support::writeScratchFile(dir_, name, text);
  }
  /// Lints `file` with the thread's settings; true when clang reported no error.
  bool lintsCleanly(const std::string &file) {
    // A new instance for each call, so that the options of the moment apply and errors of an
    // earlier run are not counted. The action is expected to return true even for sources with
    // errors; only the diagnostics engine tells the two apart.
    std::unique_ptr<LintCompilerInstance> ci = createCompilerInstance(file);
    applyIncludeDirectories(*ci, currentContext());
    EXPECT_TRUE(runModuleAction(*ci, ""));
    return !ci->getDiagnostics().hasErrorOccurred();
  }

  llvm::SmallString<128> dir_;
  // Declared before the stream, which holds a reference to it.
  std::string output_;
  llvm::raw_string_ostream sink_{output_};
};

// An array of size -1 is a compile error, so each assertion is decided by clang itself. With
// default options "sizeof(int) == 2" yields check[-1] and an error; with si = 2 it yields check[1]
// and compiles.
TEST_F(CompilerSetup, SizeOptionsReachTheTarget) {
  struct Case {
    const char *assertion;
    void (*configure)(LintContext &);
    bool holds;
  } cases[] = {
      {"sizeof(int) == 4 && sizeof(long) == 4 && sizeof(void *) == 4", [](LintContext &) {}, true},
      {"sizeof(int) == 2", [](LintContext &) {}, false},
      {"sizeof(int) == 2", [](LintContext &c) { c.sizes.si = 2; }, true},
      {"sizeof(long) == 8 && sizeof(void *) == 8",
       [](LintContext &c) { c.sizes.sl = 8; c.sizes.sp = 8; }, true},
      {"sizeof(long double) == 16", [](LintContext &c) { c.sizes.sld = 16; }, true},
      {"_Alignof(double) == 4", [](LintContext &c) { c.alignments.ad = 4; }, true},
      {"sizeof(sizeof(int)) == 8",
       [](LintContext &c) { c.sizes.sll = 8; c.setFlag(Flag::zl, 2); }, true},
      {"(__typeof(sizeof(int)))-1 < 0", [](LintContext &c) { c.setFlag(Flag::zu, 0); }, true},
      {"sizeof(L'x') == 2", [](LintContext &) {}, true},
  };
  int n = 0;
  for (const Case &c : cases) {
    // Without this, a size set by one case, such as si = 2, would carry over into the next.
    resetOptions();
    c.configure(currentContext());
    std::string file = write("s" + std::to_string(n++) + ".c",
                             std::string("typedef char check[(") + c.assertion + ") ? 1 : -1];\n");
    EXPECT_EQ(lintsCleanly(file), c.holds) << c.assertion;
  }
}

TEST_F(CompilerSetup, IncludeDirectoriesAndMacroOptions) {
  std::string incDir = std::string(dir_.str()) + "/inc";
  write("inc/h.h", "#define FROM_HEADER 7\n");
  // A header that is not found selects the branch with the negative array size, so a failed lookup
  // shows up as an error.
  std::string file = write("m.c", "#if !__has_include(<h.h>)\ntypedef char missing[-1];\n#else\n#include <h.h>\n"
                                "typedef char check[FROM_HEADER == 7 ? 1 : -1];\n#endif\n");
  EXPECT_FALSE(lintsCleanly(file)); // clang's own directories are never searched
  currentContext().includes.includeDirectories.push_back(incDir);
  EXPECT_TRUE(lintsCleanly(file));
  // Drops the directory added above, so the late list alone has to lead to the header.
  resetOptions();
  currentContext().includes.lateIncludeDirectories.push_back(incDir);
  EXPECT_TRUE(lintsCleanly(file));

  resetOptions();
  // Clean only when FOO is 3 and GONE is undefined. At first FOO is undefined and counts as 0 in
  // the condition, so the typedef fails.
  std::string macros = write("d.c", "#if FOO != 3 || defined(GONE)\ntypedef char check[-1];\n#endif\n");
  EXPECT_FALSE(lintsCleanly(macros));
  LintMacroDefinition d;
  parseMacroDefinition(d, "FOO=3", MacroDefine);
  currentLint().contextManager().addMacroDefinition(d);
  parseMacroDefinition(d, "GONE", MacroDefine);
  currentLint().contextManager().addMacroDefinition(d);
  // FOO is now 3, but GONE is still defined, so the second half of the condition keeps the error.
  EXPECT_FALSE(lintsCleanly(macros));
  // Added after the define of the same name, so this also checks that the later option wins.
  parseMacroDefinition(d, "GONE", MacroUndefine);
  currentLint().contextManager().addMacroDefinition(d);
  EXPECT_TRUE(lintsCleanly(macros));
}

TEST_F(CompilerSetup, AutoIncludedHeadersAndLanguage) {
  write("auto.h", "#define AUTO 1\n");
  currentContext().headers.push_back(std::string(dir_.str()) + "/auto.h");
  // The source includes nothing itself; AUTO is known only if the listed header was read first.
  std::string file = write("a.c", "typedef char check[AUTO ? 1 : -1];\n");
  EXPECT_TRUE(lintsCleanly(file));

  resetOptions();
  std::string cpp = write("x.cpp", "auto f() { return 1; }\nint g = f();\n");
  EXPECT_TRUE(lintsCleanly(cpp)); // C++17 by default: deduced return types
  currentContext().language.cpp = 2;  // C++11
  EXPECT_FALSE(lintsCleanly(cpp));
}

TEST_F(CompilerSetup, ModuleLeftUnparsedKeepsOnlyItsProgressLine) {
  std::string file = write("bad.c", "int broken = ;\n");
  const std::string moduleLine = "\n--- Module:   " + file + " (C)\n";
  for (bool parse : {true, false}) {
    // Both rounds write to the same string, so the first round's text must go before the exact
    // comparison in the second.
    output_.clear();
    std::unique_ptr<LintCompilerInstance> ci = createCompilerInstance(file);
    applyIncludeDirectories(*ci, currentContext());
    EXPECT_TRUE(runModuleAction(*ci, "", parse));
    // The syntax error is reported only when the file is parsed, so the expected result equals the
    // flag.
    EXPECT_EQ(ci->getDiagnostics().hasErrorOccurred(), parse) << parse;
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test; a parsed module may print more after the line.
    EXPECT_EQ(output_.rfind(moduleLine, 0), 0u) << output_;
    if (!parse) {
      EXPECT_EQ(output_, moduleLine);
    }
  }
}

TEST(LanguageDefaults, AsClangsDriverDerivesThemForTheStandard) {
  // A fixed triple keeps the expected values independent of the machine running the test.
  const std::string triple = "x86_64-pc-linux-gnu";
  struct Case {
    bool isCpp;
    int version;
    bool sizedDeallocation, alignedAllocation, cxx20, modules, lineComment;
  } cases[] = {
      {true, 2, false, false, false, false, true}, // C++11
      {true, 3, true, false, false, false, true},  // C++14
      {true, 4, true, true, false, false, true},   // C++17
      {true, 5, true, true, true, true, true},     // C++20: clang's own module syntax
      {false, 0, false, false, false, false, true}, // gnu89 has // comments
      {false, 3, false, false, false, false, true},
  };
  for (const Case &c : cases) {
    LanguageVersions versions;
    (c.isCpp ? versions.cpp : versions.c) = c.version;
    // Bound by reference, since the address is compared below with that of a second call.
    const clang::LangOptions &lang = languageDefaults(c.isCpp, versions, triple);
    SCOPED_TRACE(std::string(c.isCpp ? "C++ " : "C ") + std::to_string(c.version));
    EXPECT_EQ(bool(lang.CPlusPlus), c.isCpp);
    EXPECT_EQ(bool(lang.SizedDeallocation), c.sizedDeallocation);
    EXPECT_EQ(bool(lang.AlignedAllocation), c.alignedAllocation);
    EXPECT_EQ(bool(lang.CPlusPlus20), c.cxx20);
    EXPECT_EQ(bool(lang.CPlusPlusModules), c.modules);
    EXPECT_EQ(bool(lang.LineComment), c.lineComment);
    EXPECT_TRUE(lang.GNUMode);
    EXPECT_EQ(bool(lang.CXXExceptions), c.isCpp);
    // Derived once: the same record answers again.
    EXPECT_EQ(&languageDefaults(c.isCpp, versions, triple), &lang);
  }
}

TEST(ModuleInterfaceAction, OutputName) {
  // The directory comes from the source path and the stem from the module name, with the colon
  // turned into a dash.
  EXPECT_EQ(LintModuleInterfaceAction::interfaceOutputName("src/a.cppm", "a:b"), "src/a-b.pcm");
  EXPECT_EQ(LintModuleInterfaceAction::interfaceOutputName("a.cppm", "a:b"), "a-b.pcm");
}

} // namespace
