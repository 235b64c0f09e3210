#include "core/CommentText.h"

#include "diag/catalogue/Catalogue.h"

#include "clang/Basic/DiagnosticLex.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using namespace tarvex;

namespace {

using Findings = std::vector<std::pair<size_t, unsigned>>;

/// Where a block comment whose opener ends at 2 ends, and what its text reports.
std::pair<size_t, Findings> block(llvm::StringRef text, BlockCommentReading reading, bool trigraphs = false,
                                  bool *closed = nullptr) {
  Findings found;
  TextReader reader{text, trigraphs};
  size_t end = scanBlockComment(reader, 2, reading, [&](size_t at, unsigned id) { found.push_back({at, id}); },
                                closed);
  return {end, found};
}

} // namespace

TEST(CommentText, BlockCommentEnds) {
  const std::pair<const char *, size_t> cases[] = {
      {"/* a */ x", 7},       {"/**/x", 4},          {"/*/ a */", 8},
      {"/* a *\\\n/ x", 9},   {"/* a *\\  \r\n/", 12}, {"/* a * / */", 11},
  };
  for (const auto &[text, end] : cases)
    EXPECT_EQ(block(text, {}).first, end) << text;
  bool closed = true;
  EXPECT_EQ(block("/* open", {}, false, &closed).first, 7u);
  EXPECT_FALSE(closed);
  // "??/" is a backslash only with trigraphs on.
  EXPECT_EQ(block("/* *?\?/\n/ */", {}, true).first, 9u);
  EXPECT_EQ(block("/* *?\?/\n/ */", {}, false).first, 12u);
}

TEST(CommentText, NestedBlockComments) {
  auto [end, found] = block("/* a /* b */ c */ d", {true, true});
  EXPECT_EQ(end, 17u);
  EXPECT_EQ(found, (Findings{{5, unsigned(diag::entering_nested_comment)}}));
  auto [flatEnd, flatFound] = block("/* a /* b */ c */ d", {false, true});
  EXPECT_EQ(flatEnd, 12u);
  EXPECT_EQ(flatFound, (Findings{{5, unsigned(clang::diag::warn_nested_block_comment)}}));
  // Openers are the lexer's to report unless asked for; "/*/" opens nothing.
  EXPECT_TRUE(block("/* a /* b */", {}).second.empty());
  EXPECT_EQ(block("/* a /*/ b */ c */", {true, true}).first, 8u);
}

TEST(CommentText, BlockCommentText) {
  auto found = block("/* a ?\?= b // c http://d */", {}).second;
  EXPECT_EQ(found, (Findings{{6, unsigned(diag::trigraph_in_comment)},
                             {11, unsigned(diag::cplusplus_comment_in_c_comment)},
                             {20, unsigned(diag::url_in_c_comment)}}));
  // Three '?' before a trigraph character: once, at the second of the last three.
  EXPECT_EQ(block("/* ?\?\?= */", {}).second, (Findings{{5, unsigned(diag::trigraph_in_comment)}}));
  EXPECT_TRUE(block("/*// x */", {}).second.empty());
}

TEST(CommentText, LineComments) {
  Findings found;
  auto report = [&](size_t at, unsigned id) { found.push_back({at, id}); };
  llvm::StringRef text = "// a ?\?= b /* c\nx";
  EXPECT_EQ(scanLineComment({text, false}, 2, report), 15u);
  EXPECT_EQ(found, (Findings{{5, unsigned(diag::trigraph_in_comment)},
                             {11, unsigned(diag::c_comment_in_cplusplus_comment)}}));
  // A line that ends in a splice goes on; the end of the text ends it too.
  EXPECT_EQ(scanLineComment({"// a \\\nb\nc", false}, 2), 8u);
  EXPECT_EQ(scanLineComment({"// a \\ \r\nb\nc", false}, 2), 10u);
  EXPECT_EQ(scanLineComment({"// a ?\?/\nb\nc", true}, 2), 10u);
  EXPECT_EQ(scanLineComment({"// a ?\?/\nb\nc", false}, 2), 8u);
  EXPECT_EQ(scanLineComment({"// end", false}, 2), 6u);
}

TEST(CommentText, TextReaderDecodes) {
  TextReader reader{"<\\\n: ?\?( \\u00C0 \\x", true};
  EXPECT_EQ(reader.decode(1).c, ':');
  EXPECT_EQ(reader.decode(1).next, 4u);
  EXPECT_EQ(reader.decode(5).c, '[');
  EXPECT_TRUE(reader.beginsUniversalCharacterName(9));
  EXPECT_FALSE(reader.beginsUniversalCharacterName(16));
}
