#include "frontend/UnchangedTexts.h"

#include <gtest/gtest.h>

#include <functional>

namespace tarvex {
namespace {

// A file served unchanged is known again only for the same text, tables and directories.
TEST(UnchangedTexts, KnownOnlyForTheSameTextTablesAndDirectories) {
  const PreprocessorWords words;
  PreprocessorWords moreWords;
  moreWords.enablePreprocessorWord("assert");
  const std::map<std::string, int32_t> sizes{{"int", 4}}, otherSizes{{"int", 8}};
  const std::vector<std::string> dirs{"inc", "."};
  auto key = [&](const char *text, const PreprocessorWords &w, const std::map<std::string, int32_t> &s,
                 std::function<void(SourceRewriteTables &)> change, std::vector<std::string> d) {
    SourceRewriteTables tables{w, s, {}};
    change(tables);
    return UnchangedTextKey(text, tables, std::move(d));
  };
  auto same = [](SourceRewriteTables &) {};
  const std::string path = "/scratch/unchanged-texts/a.h";
  rememberServedUnchanged(path, key("int a;\n", words, sizes, same, dirs));
  const struct {
    const char *name;
    std::string path;
    UnchangedTextKey key;
    bool known;
  } cases[] = {
      {"the same", path, key("int a;\n", words, sizes, same, dirs), true},
      {"another file", "/scratch/unchanged-texts/b.h", key("int a;\n", words, sizes, same, dirs), false},
      {"another text of the same size", path, key("int b;\n", words, sizes, same, dirs), false},
      {"a longer text", path, key("int a; \n", words, sizes, same, dirs), false},
      {"other directive words", path, key("int a;\n", moreWords, sizes, same, dirs), false},
      {"other sizeof values", path, key("int a;\n", words, otherSizes, same, dirs), false},
      {"a dropped word", path,
       key("int a;\n", words, sizes, [](SourceRewriteTables &t) { t.droppedWords["far"] = DropMeaning::IgnoreInit; },
           dirs),
       false},
      {"nested comments", path, key("int a;\n", words, sizes, [](SourceRewriteTables &t) { t.nestedComments = true; }, dirs),
       false},
      {"read as C", path, key("int a;\n", words, sizes, [](SourceRewriteTables &t) { t.cLanguage = true; }, dirs), false},
      {"at sign specifiers", path,
       key("int a;\n", words, sizes, [](SourceRewriteTables &t) { t.atSignSpecifier = true; }, dirs), false},
      {"type library imports", path,
       key("int a;\n", words, sizes, [](SourceRewriteTables &t) { t.typeLibraryImports = true; }, dirs), false},
      {"other directories", path, key("int a;\n", words, sizes, same, {"other", "."}), false},
  };
  for (const auto &c : cases)
    EXPECT_EQ(servedUnchangedBefore(c.path, c.key), c.known) << c.name;
  // A second set of tables for the same file is remembered beside the first.
  rememberServedUnchanged(path, key("int a;\n", words, otherSizes, same, dirs));
  EXPECT_TRUE(servedUnchangedBefore(path, key("int a;\n", words, otherSizes, same, dirs)));
  EXPECT_TRUE(servedUnchangedBefore(path, key("int a;\n", words, sizes, same, dirs)));
}

} // namespace
} // namespace tarvex
