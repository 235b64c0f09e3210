// The library classification of one included file and of a module, by the group of
// library options alone.
#include "options/LintLibraryOptions.h"

#include <gtest/gtest.h>

using namespace tarvex;

namespace {

// One include and its expected classification. angled tells the <> form from the quoted form, and
// cplusplus gives the language of the including code, which matters for names such as cstdio.
struct FileCase {
  const char *name;
  const char *directory;
  bool angled;
  bool cplusplus;
  bool library;
};

// Checks each row against the same options. forced applies to the whole list, and the last
// argument of isLibraryFile stays false throughout.
void expectCases(const LintLibraryOptions &options, std::initializer_list<FileCase> cases,
                 bool forced = false) {
  for (const FileCase &c : cases) {
    // The directory comes first here, whereas FileCase starts with the name.
    IncludedFileFacts facts{c.directory, c.name, c.angled, c.cplusplus};
    EXPECT_EQ(options.isLibraryFile(facts, forced, false), c.library)
        << c.name << " in '" << c.directory << "'" << (c.angled ? " <>" : " \"\"")
        << (c.cplusplus ? " C++" : " C");
  }
}

TEST(LibraryOptions, DefaultClassesAngleAndForeign) {
  LintLibraryOptions options;
  EXPECT_EQ(options.libraryClasses(), LintLibraryOptions::ClassAngle | LintLibraryOptions::ClassForeign);
  // The angle form is enough even with an empty directory. A quoted file counts through its
  // directory instead: "inc" is foreign although it is relative, while "", "." and "./" all mean
  // the current directory and are not.
  expectCases(options, {{"h.h", "/usr/include", true, false, true},
                        {"h.h", "", true, false, true},
                        {"h.h", "/usr/include", false, false, true},
                        {"h.h", "inc", false, false, true},
                        {"h.h", ".", false, false, false},
                        {"h.h", "./", false, false, false},
                        {"h.h", "", false, false, false}});
}

TEST(LibraryOptions, AnsiClassAlone) {
  LintLibraryOptions options;
  // The default classes must go first, or the last row, an angled file from /usr/include, would
  // still count as library.
  options.clearLibraryClasses();
  ASSERT_TRUE(options.setLibraryClass("ansi"));
  // This class goes by name alone, so neither the quoted form nor an empty directory matters.
  // cstdio is known only in C++, and the comparison respects case, so STDIO.H is not recognised.
  expectCases(options, {{"stdio.h", "", false, false, true},
                        {"stdio.h", "", false, true, true},
                        {"cstdio", "", false, true, true},
                        {"cstdio.h", "", false, true, true},
                        {"cstdio", "", false, false, false},
                        {"vector.h", "", false, false, false},
                        {"STDIO.H", "", false, false, false},
                        {"h.h", "/usr/include", true, false, false}});
}

TEST(LibraryOptions, ClassWords) {
  LintLibraryOptions options;
  options.clearLibraryClasses();
  // Class words are matched with case, and a refused word leaves the set unchanged, here still 0.
  EXPECT_FALSE(options.setLibraryClass("bogus"));
  EXPECT_FALSE(options.setLibraryClass("Angle"));
  EXPECT_EQ(options.libraryClasses(), 0);
  expectCases(options, {{"h.h", "/usr/include", true, false, false}});
  EXPECT_TRUE(options.setLibraryClass("all"));
  // With every class on, even a quoted file without a directory is library.
  expectCases(options, {{"h.h", "", false, false, true}});
}

TEST(LibraryOptions, PatternPrecedence) {
  LintLibraryOptions options;
  options.headers.add({"*"}, false);
  options.headers.add({"lib.h"}, true);
  options.directories.add({"/opt/*"}, true);
  options.directories.add({"/usr/include/"}, false);
  // Header patterns are consulted before directory patterns, and within the headers the library
  // side comes first. lib.h matches both "*" and "lib.h", so the library pattern decides.
  expectCases(options, {{"lib.h", ".", false, false, true},   // +libh before -libh
                        {"own.h", "/usr/include", true, false, false},
                        {"own.h", "/opt/x", false, false, false}}); // -libh(*) before +libdir
  LintLibraryOptions dirs;
  dirs.directories.add({"/usr/include/"}, false);
  dirs.directories.add({"/opt/*"}, true);
  // The pattern's final slash is optional in the directory it is compared with. /usr/local/include
  // matches neither pattern, so the classes decide and the angle form makes it library.
  expectCases(dirs, {{"h.h", "/usr/include", true, false, false},
                     {"h.h", "/usr/include/", true, false, false},
                     {"h.h", "/opt/x", false, false, true},
                     {"h.h", "/usr/local/include", true, false, true}});
}

TEST(LibraryOptions, LaterOfPairWins) {
  LibraryPatternPair pair;
  // Adding a name to one side removes it from the other, and a repeated name is kept once. After
  // the first call library holds a.h and b.h; the second moves a.h across, leaving b.h.
  pair.add({"a.h", "b.h", "a.h"}, true);
  pair.add({"a.h", "c.h"}, false);
  EXPECT_EQ(pair.library, (std::vector<std::string>{"b.h"}));
  EXPECT_EQ(pair.nonLibrary, (std::vector<std::string>{"a.h", "c.h"}));
  pair.add({"c.h"}, true);
  EXPECT_EQ(pair.library, (std::vector<std::string>{"b.h", "c.h"}));
  EXPECT_EQ(pair.nonLibrary, (std::vector<std::string>{"a.h"}));
}

TEST(LibraryOptions, InLibraryAndForcedDecideFirst) {
  LintLibraryOptions options;
  options.headers.add({"*"}, false);
  options.clearLibraryClasses();
  // Forcing outranks both the "*" non-library pattern and the empty class set; setInLibrary below
  // does the same without the forced argument.
  expectCases(options, {{"h.h", "", false, false, true}}, /*forced=*/true);
  options.setInLibrary(true);
  expectCases(options, {{"h.h", "", false, false, true}});
}

TEST(LibraryOptions, Modules) {
  LintLibraryOptions options;
  EXPECT_FALSE(options.isLibraryModule("m.c", false));
  // Module patterns treat a backslash like a slash. The second argument of isLibraryModule ignores
  // case when true, so LIB/m.c matches only then.
  options.modules.add({"lib/*.c"}, true);
  EXPECT_TRUE(options.isLibraryModule("lib/m.c", false));
  EXPECT_TRUE(options.isLibraryModule("lib\\m.c", false));
  EXPECT_FALSE(options.isLibraryModule("LIB/m.c", false));
  EXPECT_TRUE(options.isLibraryModule("LIB/m.c", true));
  // Adding the same pattern to the other side takes it out of the library list, so lib/m.c is no
  // longer a library module.
  options.modules.add({"lib/*.c"}, false);
  EXPECT_FALSE(options.isLibraryModule("lib/m.c", false));
  // m.c matches none of the patterns, so the flag alone makes it library.
  options.moduleIsLibrary = true;
  EXPECT_TRUE(options.isLibraryModule("m.c", false));
}

TEST(LibraryOptions, MatchesAnyPattern) {
  EXPECT_FALSE(matchesAnyPattern({}, "x", false));
  EXPECT_TRUE(matchesAnyPattern({"[x]"}, "[x]", false)); // equal before any wild card
  // A later pattern may match when the first does not, and "?" stands for exactly one character:
  // xy fits "x?", xyz does not.
  EXPECT_TRUE(matchesAnyPattern({"a", "x?"}, "xy", false));
  EXPECT_FALSE(matchesAnyPattern({"a", "x?"}, "xyz", false));
}

} // namespace
