#include "RenderTestSupport.h"

#include "diag/render/KeptPresumedLine.h"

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
TEST(KeptPresumedLine, AnswersAsTheSourceManagerEverywhere) {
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
      KeptPresumedLine kept;
      for (unsigned offset : order)
        expectSamePresumed(kept.at(sm, source.at(offset), honour), sm.getPresumedLoc(source.at(offset), honour),
                           offset);
    }
  }
}

// Two files of the same text, asked in turn at the same offsets: each place is answered for
// its own file.
TEST(KeptPresumedLine, EachFileItsOwnLine) {
  const std::string text = "one line\nanother line\n";
  SourceFixture source(text);
  clang::SourceManager &sm = source.sm();
  clang::FileID other = sm.createFileID(llvm::MemoryBuffer::getMemBufferCopy(text, "q.c"));
  clang::SourceLocation otherStart = sm.getLocForStartOfFile(other);
  KeptPresumedLine kept;
  for (unsigned offset = 0; offset < text.size(); ++offset)
    for (clang::SourceLocation loc : {source.at(offset), otherStart.getLocWithOffset(int(offset))})
      expectSamePresumed(kept.at(sm, loc, true), sm.getPresumedLoc(loc, true), offset);
}

} // namespace
