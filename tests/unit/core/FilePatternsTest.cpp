/*
 * Checks wildcard matching on bare strings first, then the expansion of file arguments against
 * real files. The file tests share a fixture that makes a fresh directory and moves the process
 * into it, so a relative argument such as "*.c" sees just what the test created. The current
 * directory belongs to the whole process, so these tests must not run on threads beside others
 * that use relative paths.
 */
#include "core/FilePatterns.h"

#include "llvm/ADT/SmallString.h"
#include "llvm/Support/FileSystem.h"
#include "llvm/Support/Path.h"
#include "llvm/Support/raw_ostream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <unistd.h>

using namespace tarvex;

namespace {

// A star does not cross a slash, but it may stand for nothing, where '?' needs a character.
// "abcabd" against "*abd" takes a second try: the first "ab" is followed by 'c', so the star has
// to grow to cover "abc".
TEST(WildCardMatch, Table) {
  struct Case {
    const char *name, *pattern;
    bool match;
  } cases[] = {
      {"foo.c", "*.c", true},      {"foo.h", "*.c", false},     {"foo.c", "f?o.c", true},
      {"foo.c", "*", true},        {"a/b.c", "*.c", false},     {"*.c", "`*.c", true},
      {"x.c", "`*.c", false},      {"abcabd", "*abd", true},    {"", "*", true},
      {"foo.c", "foo.c*", true},   {"foo", "foo?", false},      {"ab", "a*b*", true},
  };
  for (const Case &c : cases)
    EXPECT_EQ(matchWildCard(c.name, c.pattern, true), c.match) << c.name << " ~ " << c.pattern;
}

TEST(WildCardMatch, BacktickEscapeIsNoWildCard) {
  EXPECT_TRUE(hasWildCard("src/*.c"));
  EXPECT_TRUE(hasWildCard("a?.c"));
  EXPECT_FALSE(hasWildCard("a`*.c"));
  EXPECT_FALSE(hasWildCard("plain.c"));
}

TEST(TextHelpers, TrimAndLower) {
  EXPECT_EQ(trim("  a b \t\n"), "a b");
  EXPECT_EQ(trim(" \t "), "");
  EXPECT_EQ(toLowerCopy("Foo.C"), "foo.c");
}

/// A scratch directory that is the current directory while the test runs.
class ScratchDir : public ::testing::Test {
protected:
  void SetUp() override {
    char *cwd = getcwd(nullptr, 0);
    // getcwd allocated this buffer itself, so the path is copied before the buffer is freed.
    old_ = cwd;
    free(cwd);
    // An error code converts to true on failure, so ASSERT_FALSE demands success.
    ASSERT_FALSE(llvm::sys::fs::createUniqueDirectory("trvx-patterns", dir_));
    ASSERT_EQ(chdir(dir_.c_str()), 0);
  }
  void TearDown() override {
    // Leave the directory before removing it; otherwise the process would stand in a deleted one
    // and the next SetUp could not read its path.
    ASSERT_EQ(chdir(old_.c_str()), 0);
    llvm::sys::fs::remove_directories(dir_);
  }
  // A failed assertion returns from this function only, and the calling test goes on without the
  // file.
  static void touch(const std::string &path) {
    std::error_code ec;
    llvm::raw_fd_ostream os(path, ec);
    ASSERT_FALSE(ec);
    os << "int x;\n";
  }
  // Directory entries come in no fixed order, so lists of several files are sorted before they are
  // compared.
  static std::vector<std::string> sorted(std::vector<std::string> v) {
    std::sort(v.begin(), v.end());
    return v;
  }
  std::string old_;
  llvm::SmallString<128> dir_;
};

TEST_F(ScratchDir, ExpandsLastComponentIgnoringCase) {
  touch("Foo.C");
  touch("foo.h");
  ASSERT_FALSE(llvm::sys::fs::create_directory("lib"));
  touch("lib/x.c");
  // The match ignores case, yet the file's own spelling comes back. "lib/x.c" is missing because
  // subdirectories are not entered.
  EXPECT_EQ(expandFileArgument("*.c", {}), std::vector<std::string>{"Foo.C"});
  EXPECT_EQ(sorted(expandFileArgument("*.*", {})), (std::vector<std::string>{"Foo.C", "foo.h"}));
  EXPECT_TRUE(expandFileArgument("l*", {}).empty()); // directories never match
  EXPECT_EQ(expandFileArgument("lib/*.c", {}), std::vector<std::string>{"lib/x.c"});
  // A backslash separates directories too, and comes back as a slash.
  EXPECT_EQ(expandFileArgument("lib\\x.c", {}), std::vector<std::string>{"lib/x.c"});
}

TEST_F(ScratchDir, StarListsFilesAndLinksToFilesOnly) {
  touch("a.c");
  ASSERT_FALSE(llvm::sys::fs::create_directory("sub"));
  ASSERT_EQ(symlink("a.c", "to-file"), 0);
  ASSERT_EQ(symlink("sub", "to-dir"), 0);
  ASSERT_EQ(symlink("missing", "dangling"), 0);
  // Neither "." nor ".." nor a directory, nor a link to one; a link whose target cannot
  // be read is listed, as a file the module's open then reports.
  EXPECT_EQ(sorted(expandFileArgument("*", {})), (std::vector<std::string>{"a.c", "dangling", "to-file"}));
  // The directory part is handed back as written, with "sub/.." not shortened.
  EXPECT_EQ(sorted(expandFileArgument("sub/../*", {})), (std::vector<std::string>{"sub/../a.c", "sub/../dangling", "sub/../to-file"}));
  EXPECT_TRUE(expandFileArgument(".*", {}).empty());
}

TEST_F(ScratchDir, SearchesIncludeDirectoriesForPlainNamesOnly) {
  ASSERT_FALSE(llvm::sys::fs::create_directory("one"));
  ASSERT_FALSE(llvm::sys::fs::create_directory("two"));
  touch("two/only.c");
  std::vector<std::string> dirs{"one", "two"};
  EXPECT_EQ(expandFileArgument("only.c", dirs), std::vector<std::string>{"two/only.c"});
  // "onl*.c" would match two/only.c, so the empty result shows that a wildcard is not tried in the
  // include directories.
  EXPECT_TRUE(expandFileArgument("onl*.c", dirs).empty());
  EXPECT_TRUE(expandFileArgument("missing.c", dirs).empty());
}

TEST_F(ScratchDir, AbsoluteWordUsesTheFilesOwnSpelling) {
  touch("foo.c");
  std::string word = std::string(dir_.str()) + "/FOO.c";
  std::vector<std::string> got = expandFileArgument(word, {});
  // Stops the test on a wrong count, since got[0] below must not be read from an empty list.
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(llvm::sys::path::filename(got[0]), "foo.c");
  EXPECT_TRUE(expandFileArgument(std::string(dir_.str()) + "/none*.c", {}).empty());
}

} // namespace
