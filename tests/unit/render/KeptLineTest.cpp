#include "RenderTestSupport.h"

#include "diag/render/KeptLine.h"
#include "diag/render/SourceExcerpt.h"

#include "clang/Basic/LangOptions.h"
#include "llvm/Support/raw_ostream.h"

#include <gtest/gtest.h>

using namespace tarvex;
using namespace tarvex::test;

namespace {

void expectSamePresumed(const clang::PresumedLoc &kept, const clang::PresumedLoc &asked, unsigned offset) {
  ASSERT_EQ(kept.isValid(), asked.isValid()) << offset;
  if (!asked.isValid())
    return;
  EXPECT_EQ(kept.getFilename(), asked.getFilename()) << offset;  // the same text, not a copy
  EXPECT_EQ(kept.getFileID(), asked.getFileID()) << offset;
  EXPECT_EQ(kept.getLine(), asked.getLine()) << offset;
  EXPECT_EQ(kept.getColumn(), asked.getColumn()) << offset;
  EXPECT_EQ(kept.getIncludeLoc(), asked.getIncludeLoc()) << offset;
}

// Every place of a file with each kind of line end, asked in file order, backwards and
// alternating between two lines, with line directives honoured and not: the kept line
// answers as the source manager does.
TEST(KeptLine, AnswersAsTheSourceManagerEverywhere) {
  const std::string text = "ab\n\ncd\r\nef\rg\r\n\r\nlast";
  for (bool withDirective : {false, true}) {
    SourceFixture source(text);
    clang::SourceManager &sm = source.sm();
    if (withDirective) {
      // "# 40" at the start of "ef": that line and the ones after it count from 40.
      unsigned name = sm.getLineTableFilenameID("q.c");
      sm.AddLineNote(source.at(9), 40, int(name), false, false, clang::SrcMgr::C_User);
    }
    std::vector<unsigned> order;
    for (unsigned i = 0; i <= text.size(); ++i)
      order.push_back(i);
    for (unsigned i = unsigned(text.size()) + 1; i-- > 0;)
      order.push_back(i);
    for (unsigned i = 0; i < 4; ++i)
      for (unsigned offset : {5u, 10u, 6u, 11u, 7u, 12u})
        order.push_back(offset + i % 2);
    for (bool honour : {true, false}) {
      KeptLine kept;
      for (unsigned offset : order)
        expectSamePresumed(kept.presumedAt(sm, source.at(offset), honour), sm.getPresumedLoc(source.at(offset), honour),
                           offset);
    }
  }
}

// A line directive met after a line of the file was kept: the lines asked afterwards count
// as the directive has them when directives are honoured, and as the file's own otherwise.
TEST(KeptLine, LineDirectiveMetAfterALineWasKept) {
  const std::string text = "a = 1;\nb = 2;\n#line 90\nc = 3;\nd = 4;\nlast";
  for (bool honour : {true, false}) {
    SourceFixture source(text);
    clang::SourceManager &sm = source.sm();
    KeptLine kept;
    expectSamePresumed(kept.presumedAt(sm, source.at(2), honour), sm.getPresumedLoc(source.at(2), honour), 2);
    expectSamePresumed(kept.presumedAt(sm, source.at(9), honour), sm.getPresumedLoc(source.at(9), honour), 9);
    unsigned name = sm.getLineTableFilenameID("r.c");
    sm.AddLineNote(source.at(23), 90, int(name), false, false, clang::SrcMgr::C_User);
    for (unsigned offset : {25u, 31u, 2u, 9u, 33u, 24u})
      expectSamePresumed(kept.presumedAt(sm, source.at(offset), honour), sm.getPresumedLoc(source.at(offset), honour),
                         offset);
  }
}

// The line of any place of the kept file, and of another file, as the source manager
// counts it: lines of every kind of end, an empty last line and places past the text.
TEST(KeptLine, LineNumbersAsTheSourceManagerCountsThem) {
  std::string text;
  for (unsigned i = 0; i < 40; ++i)
    text += std::string(i % 7, 'x') + (i % 3 == 0 ? "\r\n" : i % 3 == 1 ? "\n" : "\r");
  SourceFixture source(text);
  clang::SourceManager &sm = source.sm();
  clang::FileID file = sm.getMainFileID();
  clang::FileID other = sm.createFileID(llvm::MemoryBuffer::getMemBufferCopy("one\ntwo\n", "q.c"));
  KeptLine kept;
  EXPECT_EQ(kept.lineNumber(sm, other, 5), sm.getLineNumber(other, 5));
  kept.presumedAt(sm, source.at(17), false);
  for (unsigned offset = 0; offset <= text.size(); ++offset)
    EXPECT_EQ(kept.lineNumber(sm, file, offset), sm.getLineNumber(file, offset)) << offset;
  for (unsigned offset = unsigned(text.size()) + 1; offset-- > 0;)
    EXPECT_EQ(kept.lineNumber(sm, file, offset), sm.getLineNumber(file, offset)) << offset;
  for (unsigned offset = 0; offset < 8; ++offset)
    EXPECT_EQ(kept.lineNumber(sm, other, offset), sm.getLineNumber(other, offset)) << offset;
}

// The text of a file as the source manager gives it, before a line is kept, for the kept
// file after each kind of presumed answer (on the kept line, on another line of its file)
// and for another file of the same text: the same bytes, in the same place.
TEST(KeptLine, FileTextsAsTheSourceManagerGivesThem) {
  const std::string text = "one line\nanother line\nlast";
  SourceFixture source(text);
  clang::SourceManager &sm = source.sm();
  clang::FileID file = sm.getMainFileID();
  clang::FileID other = sm.createFileID(llvm::MemoryBuffer::getMemBufferCopy(text, "q.c"));
  auto expectSameText = [&](const KeptLine &kept, clang::FileID id, const char *when) {
    bool keptInvalid = true, askedInvalid = true;
    const llvm::StringRef keptText = kept.bufferData(sm, id, &keptInvalid);
    const llvm::StringRef asked = sm.getBufferData(id, &askedInvalid);
    EXPECT_EQ(keptInvalid, askedInvalid) << when;
    EXPECT_EQ(keptText.data(), asked.data()) << when;
    EXPECT_EQ(keptText.size(), asked.size()) << when;
    EXPECT_EQ(kept.bufferData(sm, id).data(), asked.data()) << when;
  };
  KeptLine kept;
  expectSameText(kept, file, "nothing kept");
  kept.presumedAt(sm, source.at(3), true);
  expectSameText(kept, file, "first line kept");
  expectSameText(kept, other, "first line kept, other file");
  kept.presumedAt(sm, source.at(12), true);
  expectSameText(kept, file, "second line kept");
  kept.presumedAt(sm, sm.getLocForStartOfFile(other).getLocWithOffset(4), true);
  expectSameText(kept, other, "other file kept");
  expectSameText(kept, file, "other file kept, first file");
}

// Two files of the same text, asked in turn at the same offsets: each place is answered for
// its own file.
TEST(KeptLine, EachFileItsOwnLine) {
  const std::string text = "one line\nanother line\n";
  SourceFixture source(text);
  clang::SourceManager &sm = source.sm();
  clang::FileID other = sm.createFileID(llvm::MemoryBuffer::getMemBufferCopy(text, "q.c"));
  clang::SourceLocation otherStart = sm.getLocForStartOfFile(other);
  KeptLine kept;
  for (unsigned offset = 0; offset < text.size(); ++offset)
    for (clang::SourceLocation loc : {source.at(offset), otherStart.getLocWithOffset(int(offset))})
      expectSamePresumed(kept.presumedAt(sm, loc, true), sm.getPresumedLoc(loc, true), offset);
}

// One record per stream, as the renderer keeps them: a message and its note alternate
// between lines (a use and a definition), on lines with tabs and carriage returns, at
// macro locations (which stand where they were expanded) and at every byte of a CR LF
// line end. At each step the presumed location is the source manager's, the record knows
// whether it stands on a line end, and the excerpt shown with its column is that of a
// record that keeps nothing.
TEST(KeptLine, MessagesAndNotesOnTheirOwnLines) {
  // Offsets: "\tint a = M;\r\n" 0-12 (CR at 11, LF at 12); "#define M\t(1 + b)\r\n" 13-31
  // (CR at 30, LF at 31); "x\ty = a;\n" 32-40; "last" 41-44.
  const std::string text = "\tint a = M;\r\n#define M\t(1 + b)\r\nx\ty = a;\nlast";
  SourceFixture source(text);
  clang::SourceManager &sm = source.sm();
  clang::LangOptions lang;
  // "M" at 9 expands to the body's tokens at 23 ("(") and 28 ("b").
  const clang::FullSourceLoc paren = source.expansion(23, 9, 9, 1), b = source.expansion(28, 9, 9, 1);
  struct Step {
    bool note;
    clang::FullSourceLoc at;
  };
  const std::vector<Step> steps = {
      {false, source.full(5)},  {true, source.full(28)}, {false, source.full(7)},  {true, source.full(23)},
      {false, paren},           {true, source.full(23)}, {false, b},               {true, source.full(28)},
      {false, source.full(11)}, {false, source.full(12)}, {true, source.full(30)}, {true, source.full(31)},
      {false, source.full(10)}, {false, source.full(12)}, {true, source.full(13)}, {false, source.full(35)},
      {true, source.full(31)},  {false, source.full(0)},  {false, source.full(1)}, {true, source.full(38)},
      {false, source.full(12)}, {true, source.full(12)},  {false, source.full(43)}, {true, source.full(5)},
  };
  for (unsigned tabStop : {8u, 3u}) {
    KeptLine messages, notes;
    for (size_t i = 0; i < steps.size(); ++i) {
      const clang::SourceLocation fileLoc = sm.getFileLoc(steps[i].at);
      KeptLine &kept = steps[i].note ? notes : messages;
      const clang::PresumedLoc presumed = kept.presumedAt(sm, fileLoc, true);
      const clang::PresumedLoc asked = sm.getPresumedLoc(fileLoc, true);
      expectSamePresumed(presumed, asked, unsigned(i));
      EXPECT_EQ(kept.decomposed(sm, fileLoc), sm.getDecomposedLoc(fileLoc)) << i;
      const char byte = text[sm.getDecomposedLoc(fileLoc).second];
      EXPECT_EQ(kept.lastAskedAtLineEnd(), byte == '\r' || byte == '\n') << i;
      ExcerptSettings s;
      s.tabStop = tabStop;
      std::string shown, alone;
      llvm::raw_string_ostream shownOs(shown), aloneOs(alone);
      const clang::FullSourceLoc at(fileLoc, sm);
      emitSourceExcerpt(shownOs, at, {}, {}, lang, s, kept, presumed.getColumn());
      KeptLine none;
      emitSourceExcerpt(aloneOs, at, {}, {}, lang, s, none, asked.getColumn());
      EXPECT_EQ(shown, alone) << i << " tab stop " << tabStop;
    }
  }
}

} // namespace
