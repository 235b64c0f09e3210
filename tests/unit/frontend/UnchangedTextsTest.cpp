/*
 * Checks that a text served unchanged is recognised later only under the same path, text, rewrite
 * tables and search directories. Each test stores an answer with rememberServedUnchanged and asks
 * for it with servedUnchangedBefore, both taking a path and an UnchangedTextProbe built from the
 * other three inputs. The first test changes one input at a time and expects a miss, then stores a
 * second set of tables beside the first. The second test does the storing and asking from several
 * threads and looks up every combination after they are joined.
 */
#include "frontend/UnchangedTexts.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace tarvex {
namespace {

// A file served unchanged is known again only for the same text, tables and directories.
TEST(UnchangedTexts, KnownOnlyForTheSameTextTablesAndDirectories) {
  const PreprocessorWords words;
  PreprocessorWords moreWords;
  moreWords.enablePreprocessorWord("assert");
  const std::map<std::string, int32_t> sizes{{"int", 4}}, otherSizes{{"int", 8}};
  const std::vector<std::string> dirs{"inc", "."}, otherDirs{"other", "."};
  // Builds a fresh set of tables and applies the optional change to that copy, so a case can
  // differ from the plain tables in a single member. The default nullptr makes an empty
  // std::function, which must be tested before the call because calling it would throw.
  auto tables = [](const PreprocessorWords &w, const std::map<std::string, int32_t> &s,
                   std::function<void(SourceRewriteTables &)> change = nullptr) {
    SourceRewriteTables t{w, s, {}};
    if (change)
      change(t);
    return t;
  };
  const std::string path = "/scratch/unchanged-texts/a.h";
  const SourceRewriteTables plain = tables(words, sizes);
  rememberServedUnchanged(path, UnchangedTextProbe("int a;\n", plain, dirs));
  const struct {
    const char *name;
    std::string path;
    const char *text;
    SourceRewriteTables tables;
    // A reference, so the directory vectors above have to outlive the case table.
    const std::vector<std::string> &dirs;
    bool known;
  } cases[] = {
      {"the same", path, "int a;\n", tables(words, sizes), dirs, true},
      {"another file", "/scratch/unchanged-texts/b.h", "int a;\n", plain, dirs, false},
      {"another text of the same size", path, "int b;\n", plain, dirs, false},
      {"a longer text", path, "int a; \n", plain, dirs, false},
      {"other directive words", path, "int a;\n", tables(moreWords, sizes), dirs, false},
      {"other sizeof values", path, "int a;\n", tables(words, otherSizes), dirs, false},
      {"a dropped word", path, "int a;\n",
       tables(words, sizes, [](SourceRewriteTables &t) { t.droppedWords["far"] = DropMeaning::IgnoreInit; }), dirs,
       false},
      {"nested comments", path, "int a;\n", tables(words, sizes, [](SourceRewriteTables &t) { t.nestedComments = true; }),
       dirs, false},
      {"read as C", path, "int a;\n", tables(words, sizes, [](SourceRewriteTables &t) { t.cLanguage = true; }), dirs,
       false},
      {"at sign specifiers", path, "int a;\n",
       tables(words, sizes, [](SourceRewriteTables &t) { t.atSignSpecifier = true; }), dirs, false},
      {"type library imports", path, "int a;\n",
       tables(words, sizes, [](SourceRewriteTables &t) { t.typeLibraryImports = true; }), dirs, false},
      {"other directories", path, "int a;\n", plain, otherDirs, false},
  };
  // These lookups must come before the second remember call below: the case with sizeof int 8
  // expects a miss here, and the same tables become a hit once they are stored.
  for (const auto &c : cases)
    EXPECT_EQ(servedUnchangedBefore(c.path, UnchangedTextProbe(c.text, c.tables, c.dirs)), c.known) << c.name;
  // A second set of tables for the same file is remembered beside the first.
  const SourceRewriteTables other = tables(words, otherSizes);
  rememberServedUnchanged(path, UnchangedTextProbe("int a;\n", other, dirs));
  EXPECT_TRUE(servedUnchangedBefore(path, UnchangedTextProbe("int a;\n", other, dirs)));
  EXPECT_TRUE(servedUnchangedBefore(path, UnchangedTextProbe("int a;\n", plain, dirs)));
}

// Threads that open the same headers at once each remember a set of tables of their own and
// ask about the others' meanwhile: no set is lost, and each is known to every thread after.
TEST(UnchangedTexts, ThreadsRememberingAtOnceLoseNoSet) {
  constexpr int kThreads = 8, kFiles = 40;
  const PreprocessorWords words;
  const std::vector<std::string> dirs{"inc", "."};
  std::vector<std::map<std::string, int32_t>> sizes;
  // Thread t gets the value t + 1 for int, so the eight maps all differ. The vector is complete
  // before the first thread starts, and from then on it is only read.
  for (int t = 0; t < kThreads; ++t)
    sizes.push_back({{"int", t + 1}});
  std::vector<std::string> paths;
  for (int f = 0; f < kFiles; ++f)
    paths.push_back("/scratch/unchanged-texts/threads/h" + std::to_string(f) + ".h");
  std::vector<std::thread> threads;
  // The index is captured by value because the loop goes on changing it while threads run. The
  // rest is captured by reference, which holds because every thread is joined before those locals
  // go away.
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      const SourceRewriteTables mine{words, sizes[t], {}};
      // The neighbour's tables, wrapping round so that thread 7 asks about the set of thread 0.
      const SourceRewriteTables next{words, sizes[(t + 1) % kThreads], {}};
      for (const std::string &path : paths) {
        // The lookup after this store has no fixed answer, since the neighbour may not have
        // reached this path yet; its result is dropped and the call only adds readers among the
        // writers.
        rememberServedUnchanged(path, UnchangedTextProbe("int h;\n", mine, dirs));
        (void)servedUnchangedBefore(path, UnchangedTextProbe("int h;\n", next, dirs));
      }
    });
  for (std::thread &thread : threads)
    thread.join();
  // After the joins the answers are fixed: all 40 paths times 8 sets, 320 lookups, must hit.
  for (const std::string &path : paths)
    for (int t = 0; t < kThreads; ++t)
      EXPECT_TRUE(servedUnchangedBefore(path, UnchangedTextProbe("int h;\n", SourceRewriteTables{words, sizes[t], {}}, dirs)))
          << path << ", thread " << t;
}

} // namespace
} // namespace tarvex
