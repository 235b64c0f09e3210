#include "contexts/LintContextManager.h"
#include "core/Lint.h"
#include "core/RunConfig.h"
#include "core/ThreadState.h"
#include "frontend/IncludedLintOptions.h"
#include "../ScratchFiles.h"

#include "llvm/ADT/SmallString.h"
#include "llvm/Support/FileSystem.h"
#include "llvm/Support/Path.h"
#include "llvm/Support/raw_ostream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <utility>
#include <vector>

using namespace tarvex;

namespace {

std::vector<std::pair<std::string, bool>> includeNames(llvm::StringRef text) {
  std::vector<std::pair<std::string, bool>> names;
  forEachIncludeName(text, [&](llvm::StringRef name, bool angled) { names.emplace_back(name.str(), angled); });
  return names;
}

TEST(IncludeNames, EveryNameTheRewriterMayFollow) {
  using Names = std::vector<std::pair<std::string, bool>>;
  const struct {
    const char *name;
    const char *text;
    Names names;
  } cases[] = {
      {"quoted and angled", "#include \"a.h\"\n#  include_next <b/c.h>\n", {{"a.h", false}, {"b/c.h", true}}},
      {"any word: an assigned one may include", "#inc \"d.h\"\n#import <e.h>\n", {{"d.h", false}, {"e.h", true}}},
      {"not at a line start, in comments and false branches", "x # include \"f.h\"\n/*\n#include <g.h>\n*/\n#if 0\n#include \"h.h\"\n#endif\n",
       {{"f.h", false}, {"g.h", true}, {"h.h", false}}},
      {"a continuation before the name (the rewriter does not follow it either)", "#include \\\n  \"i.h\"\n", {}},
      {"no name", "#include MACRO\n#define S(a) #a\n#1 \"j.h\"\n#include \"k.h\n\"\n#", {}},
  };
  for (const auto &c : cases)
    EXPECT_EQ(includeNames(c.text), c.names) << c.name;
}

TEST(LintCommentSearch, EveryPlaceOfEveryBlock) {
  // A filler of the slashes a header holds (comments, a slash before an 'l' that begins no
  // lint comment, a lint comment cut short), with one lint comment placed at each offset
  // from the text's start to its end: found wherever it stands, in a block of 64 bytes,
  // across two, or in the bytes after the last whole block; never found in the filler.
  const std::string filler = "// a\n/* b */ x / l / lint /lint /*\tlint //lin";
  for (const size_t size : {0u, 5u, 63u, 64u, 65u, 66u, 67u, 130u, 200u, 333u}) {
    std::string text;
    while (text.size() < size)
      text += filler;
    text.resize(size);
    if (size >= 4)
      text.replace(size - 4, 4, "//li");
    EXPECT_FALSE(holdsLintComment(text)) << size;
    for (const char *comment : {"/*lint", "//lint", "///lint"})
      for (size_t at = 0; at + std::strlen(comment) <= size; ++at) {
        std::string with = text;
        with.replace(at, std::strlen(comment), comment);
        EXPECT_TRUE(holdsLintComment(with)) << size << " " << comment << " at " << at;
      }
  }
}

class IncludedLintOptions : public ::testing::Test {
protected:
  void SetUp() override {
    runConfig() = RunConfig();
    currentLint().contextManager() = LintContextManager();
    ASSERT_FALSE(llvm::sys::fs::createUniqueDirectory("trvx-included", dir_));
    llvm::SmallString<128> inc(dir_);
    llvm::sys::path::append(inc, "inc");
    currentContext().includes.includeDirectories.push_back(std::string(inc));
  }
  void TearDown() override {
    currentLint().contextManager() = LintContextManager();
    llvm::sys::fs::remove_directories(dir_);
  }
  std::string write(const std::string &name, const std::string &text) {
    return test_support::writeScratchFile(dir_, name, text);
  }
  llvm::SmallString<128> dir_;
};

TEST_F(IncludedLintOptions, LintCommentsFoundThroughIncludes) {
  // Each case writes its headers into a directory of its own under inc/; `top` is asked.
  const struct {
    const char *name;
    std::vector<std::pair<const char *, const char *>> files;
    bool holds;
  } cases[] = {
      {"no lint anywhere", {{"top.h", "#include \"a.h\"\n#include <sub/b.h>\n"}, {"a.h", "int a;\n"}, {"sub/b.h", "int b;\n"}}, false},
      {"lint two levels down", {{"top.h", "#include \"a.h\"\n"}, {"a.h", "#include \"b.h\"\n"}, {"b.h", "/*lint -ppw(x) */\n"}}, true},
      {"lint behind a false branch", {{"top.h", "#if 0\n#include \"a.h\"\n#endif\n"}, {"a.h", "//lint +rw(w)\n"}}, true},
      {"a cycle without lint", {{"top.h", "#include \"a.h\"\n"}, {"a.h", "#include \"b.h\"\n"}, {"b.h", "#include \"a.h\"\n#include \"top.h\"\n"}}, false},
      {"a cycle with lint at its far end",
       {{"top.h", "#include \"a.h\"\n"}, {"a.h", "#include \"b.h\"\n#include \"c.h\"\n"}, {"b.h", "#include \"a.h\"\n"}, {"c.h", "/*lint */\n"}},
       true},
      {"the word alone is no lint comment", {{"top.h", "#include \"vlintrin.h\"\n/* lint */ int lint;\n"}, {"vlintrin.h", "// splint\n"}}, false},
      {"a missing header", {{"top.h", "#include \"none.h\"\n#include <none.h>\n"}}, false},
  };
  int k = 0;
  for (const auto &c : cases) {
    std::string sub = "inc/case" + std::to_string(k++) + "/";
    std::string top;
    for (const auto &[name, text] : c.files) {
      std::string path = write(sub + name, text);
      if (std::string(name) == "top.h")
        top = path;
    }
    EXPECT_EQ(headerMayHoldLintComments(top), c.holds) << c.name;
    // Asked again, from the kept answers, and for a header met inside the first walk.
    EXPECT_EQ(headerMayHoldLintComments(top), c.holds) << c.name;
  }
}

TEST_F(IncludedLintOptions, AnswersOfACycleAreSharedByItsHeaders) {
  // b.h waits for a.h while a.h is still being read; the answer of a.h settles it.
  write("inc/x/a.h", "#include \"b.h\"\n#include \"c.h\"\n");
  std::string b = write("inc/x/b.h", "#include \"a.h\"\n");
  write("inc/x/c.h", "/*lint -ppw(q) */\n");
  std::string d = write("inc/x/d.h", "#include \"e.h\"\n");
  std::string e = write("inc/x/e.h", "#include \"d.h\"\n");
  EXPECT_TRUE(headerMayHoldLintComments(std::string(dir_) + "/inc/x/a.h"));
  EXPECT_TRUE(headerMayHoldLintComments(b));
  EXPECT_FALSE(headerMayHoldLintComments(e));
  EXPECT_FALSE(headerMayHoldLintComments(d));
}

TEST_F(IncludedLintOptions, AnswersDependOnTheDirectoriesAndTheIncluder) {
  // <x.h> leads to inc/x.h or to other/x.h as the directories say; "a.h" leads to the one
  // beside the header that names it. The answers are shared, so each is asked twice.
  write("inc/x.h", "/*lint -ppw(q) */\n");
  write("other/x.h", "int x;\n");
  std::string top = write("top/top.h", "#include <x.h>\n");
  std::string p = write("p/top.h", "#include \"a.h\"\n");
  std::string q = write("q/top.h", "#include \"a.h\"\n");
  write("p/a.h", "//lint +rw(w)\n");
  write("q/a.h", "int a;\n");
  std::vector<std::string> &dirs = currentContext().includes.includeDirectories;
  const std::vector<std::string> withLint = dirs;
  for (int round = 0; round < 2; ++round) {
    dirs = withLint;
    EXPECT_TRUE(headerMayHoldLintComments(top)) << round;
    EXPECT_TRUE(headerMayHoldLintComments(p)) << round;
    EXPECT_FALSE(headerMayHoldLintComments(q)) << round;
    dirs = {std::string(dir_) + "/other"};
    EXPECT_FALSE(headerMayHoldLintComments(top)) << round;
    EXPECT_TRUE(headerMayHoldLintComments(p)) << round;
    EXPECT_FALSE(headerMayHoldLintComments(q)) << round;
  }
}

TEST_F(IncludedLintOptions, HeadersAreFoundAsTheFrontEndFindsThem) {
  // Each case has directories of its own, c<k>/d1 to c<k>/d4 in this order (d1 is never
  // made), and asks about c<k>/t/top.h. Which header a name leads to shows in the answer:
  // only one of the candidates holds a lint comment. A file name ending in '@' names a
  // symbolic link to the rest of its text (relative to the link's directory).
  const struct {
    const char *name;
    std::vector<std::pair<const char *, const char *>> files;
    bool holds;
  } cases[] = {
      {"the first directory that holds the name, past those without its subdirectory or the file",
       {{"t/top.h", "#include <sub/x.h>\n"}, {"d2/sub/other.h", "int o;\n"}, {"d3/sub/x.h", "//lint +rw(w)\n"},
        {"d4/sub/x.h", "int x;\n"}},
       true},
      {"a later directory's copy is never read", {{"t/top.h", "#include <sub/x.h>\n"}, {"d3/sub/x.h", "int x;\n"}, {"d4/sub/x.h", "/*lint */\n"}}, false},
      {"a quoted name missing beside the includer is looked for in the directories",
       {{"t/top.h", "#include \"q.h\"\n"}, {"d3/q.h", "/*lint -ppw(q) */\n"}}, true},
      {"a quoted name beside the includer comes first", {{"t/top.h", "#include \"q.h\"\n"}, {"t/q.h", "int q;\n"}, {"d2/q.h", "/*lint */\n"}}, false},
      {"an angled name is not looked for beside the includer", {{"t/top.h", "#include <q.h>\n"}, {"t/q.h", "/*lint */\n"}}, false},
      {"a directory of the header's name is no header", {{"t/top.h", "#include <x.h>\n"}, {"d2/x.h/inner.h", "int i;\n"}, {"d3/x.h", "/*lint */\n"}}, true},
      {"a link that leads nowhere is no header", {{"t/top.h", "#include <x.h>\n"}, {"d2/x.h@", "none.h"}, {"d3/x.h", "/*lint */\n"}}, true},
      {"a linked header's quoted names are found beside its target",
       {{"t/top.h", "#include <l.h>\n"}, {"d2/l.h@", "../real/l.h"}, {"real/l.h", "#include \"near.h\"\n"}, {"real/near.h", "/*lint */\n"}},
       true},
      {"a header found through a linked directory, and the name it quotes beside it",
       {{"t/top.h", "#include <dl/m.h>\n"}, {"d2/dl@", "../real"}, {"real/m.h", "#include \"near.h\"\n"}, {"real/near.h", "//lint\n"},
        {"d2/near.h", "int n;\n"}},
       true},
  };
  int k = 0;
  for (const auto &c : cases) {
    std::string sub = "c" + std::to_string(k++);
    std::vector<std::string> &dirs = currentContext().includes.includeDirectories;
    dirs.clear();
    for (const char *d : {"d1", "d2", "d3", "d4"})
      dirs.push_back(std::string(dir_) + "/" + sub + "/" + d);
    for (const auto &[name, text] : c.files) {
      llvm::StringRef file(name);
      if (!file.consume_back("@")) {
        write(sub + "/" + name, text);
        continue;
      }
      std::string link = std::string(dir_) + "/" + sub + "/" + file.str();
      llvm::sys::fs::create_directories(llvm::sys::path::parent_path(link));
      ASSERT_FALSE(llvm::sys::fs::create_link(text, link)) << c.name;
    }
    const std::string top = std::string(dir_) + "/" + sub + "/t/top.h";
    EXPECT_EQ(headerMayHoldLintComments(top), c.holds) << c.name;
    EXPECT_EQ(headerMayHoldLintComments(top), c.holds) << c.name;
  }
}

TEST_F(IncludedLintOptions, ThreadsShareTheAnswers) {
  // Module threads ask about the same headers at once, each with its own cache, and get
  // the answers one thread alone gets.
  std::vector<std::string> tops;
  for (int k = 0; k < 6; ++k) {
    std::string sub = "inc/t" + std::to_string(k) + "/";
    write(sub + "a.h", "#include \"b.h\"\n#include <t" + std::to_string((k + 1) % 6) + "/a.h>\n");
    write(sub + "b.h", k == 3 ? "/*lint -ppw(x) */\n" : "#include \"a.h\"\n");
    tops.push_back(write(sub + "top.h", "#include \"b.h\"\n"));
  }
  std::string alone = write("inc/alone/top.h", "#include \"b.h\"\n");
  write("inc/alone/b.h", "int b;\n");
  tops.push_back(alone);
  const std::vector<std::string> dirs = currentContext().includes.includeDirectories;
  std::vector<std::vector<bool>> answers(4);
  std::vector<std::thread> threads;
  for (std::vector<bool> &mine : answers)
    threads.emplace_back([&dirs, &tops, &mine] {
      currentContext().includes.includeDirectories = dirs;
      for (const std::string &top : tops)
        mine.push_back(headerMayHoldLintComments(top));
      destroyCurrentLint();
    });
  for (std::thread &t : threads)
    t.join();
  const std::vector<bool> expected = {true, true, true, true, true, true, false};
  for (const std::vector<bool> &mine : answers)
    EXPECT_EQ(mine, expected);
}

TEST_F(IncludedLintOptions, ThreadsShareTheReadingOfManyHeaders) {
  // Eight threads walk 120 chains of headers at once, each from another chain onwards, so
  // that they meet headers another thread is reading. They share what each header holds,
  // whatever their directories; the answers still follow each thread's directories: half the
  // threads look in shadow/ first, whose copies of the chains' last headers hold no lint.
  const int chains = 120;
  std::vector<std::string> tops;
  std::vector<bool> withLint, shadowed;
  for (int k = 0; k < chains; ++k) {
    std::string sub = "s" + std::to_string(k) + "/";
    tops.push_back(write("inc/" + sub + "top.h", "#include \"a.h\"\n#include <common.h>\n"));
    write("inc/" + sub + "a.h", "#include <" + sub + "b.h>\n");
    write("inc/" + sub + "b.h", k % 3 == 0 ? "//lint -ppw(x)\n" : "int b;\n");
    write("shadow/" + sub + "b.h", "int b;\n");
    withLint.push_back(k % 3 == 0);
    shadowed.push_back(false);
  }
  write("inc/common.h", "#include <stddef.h>\n");
  const std::vector<std::string> plain = currentContext().includes.includeDirectories;
  std::vector<std::string> shadowFirst = plain;
  shadowFirst.insert(shadowFirst.begin(), std::string(dir_) + "/shadow");
  std::vector<std::vector<bool>> answers(8);
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&, t] {
      currentContext().includes.includeDirectories = t % 2 ? shadowFirst : plain;
      std::vector<bool> &mine = answers[t];
      mine.assign(chains, false);
      for (int k = 0; k < chains; ++k) {
        int chain = (k + t * chains / 8) % chains;
        mine[chain] = headerMayHoldLintComments(tops[chain]);
      }
      destroyCurrentLint();
    });
  for (std::thread &t : threads)
    t.join();
  for (int t = 0; t < 8; ++t)
    EXPECT_EQ(answers[t], t % 2 ? shadowed : withLint) << t;
}

} // namespace
