/*
 * Checks that a FileSpans object splits source locations into file and offset, and finds expansion
 * lines, just as clang's source manager does. Each test puts a series of questions to one object,
 * which keeps file spans between them, so the order of the questions is part of the test. The
 * files of a manager share one space of offsets, and each takes one offset more than its length,
 * for its end. Neighbouring files and file ends are therefore where a wrong bound shows.
 */
#include "core/FileSpans.h"

#include "clang/Basic/SourceManager.h"
#include "llvm/Support/MemoryBuffer.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace tarvex;

namespace {

using Decomposed = std::pair<clang::FileID, unsigned>;

// The text is copied into a buffer that the manager then owns, so the caller's strings need not
// outlive the call. The two zeros ask for an ordinary local entry, whose offsets follow those of
// the file made before it.
clang::FileID addHeader(clang::SourceManager &sm, const std::string &name, const std::string &text,
                        clang::SourceLocation includer) {
  return sm.createFileID(llvm::MemoryBuffer::getMemBufferCopy(text, name), clang::SrcMgr::C_User, 0, 0, includer);
}

} // namespace

TEST(FileSpans, AnswersAsTheSourceManagerDecomposes) {
  clang::SourceManagerForFile files("main.c", "int a;\nint b;\nint c;\n");
  clang::SourceManager &sm = files.get();
  const clang::FileID mainFile = sm.getMainFileID();
  auto at = [&](clang::FileID fid, unsigned offset) { return sm.getLocForStartOfFile(fid).getLocWithOffset(offset); };
  // More headers than spans kept, so that the oldest are taken over; the empty one has its
  // start and end at one offset.
  std::vector<clang::FileID> headers;
  const char *texts[] = {"int h0;\n", "", "long h2;\n", "char h3[2];\n", "short h4;\n", "x\n"};
  // The includers 7 * (i % 3) are 0, 7 and 14, the starts of the three lines of main.c.
  for (unsigned i = 0; i < 6; ++i)
    headers.push_back(addHeader(sm, "h" + std::to_string(i) + ".h", texts[i], at(mainFile, 7 * (i % 3))));

  FileSpans spans;
  struct Case {
    const char *what;
    clang::FileID file;
    unsigned offset;
  };
  // Keep the order of the rows, as each finds the spans left by those before it. h0.h has 8 bytes,
  // so its end is offset 8 and the empty h1.h begins at the very next location; the last two rows
  // ask about these two neighbours.
  const Case cases[] = {
      {"the main file's start", mainFile, 0},
      {"the main file again, further on", mainFile, 9},
      {"the main file's end", mainFile, 21},
      {"a header's start", headers[0], 0},
      {"an empty header: start and end", headers[1], 0},
      {"the header after the empty one", headers[2], 0},
      {"a header's end", headers[3], 12},
      {"a fifth file takes over the oldest span", headers[4], 3},
      {"the main file once more, asked anew", mainFile, 14},
      {"the last header's end", headers[5], 2},
      {"the empty header again", headers[1], 0},
      {"the header before the empty one, at its end", headers[0], 8},
  };
  for (const Case &c : cases) {
    const clang::SourceLocation loc = at(c.file, c.offset);
    const Decomposed got = spans.decompose(sm, loc);
    EXPECT_EQ(got, sm.getDecomposedLoc(loc)) << c.what;
    // Agreement with the manager alone would not show that the row asks about the place it names;
    // the literal pair does.
    EXPECT_EQ(got, Decomposed(c.file, c.offset)) << c.what;
    EXPECT_EQ(spans.fileOf(sm, loc), c.file) << c.what;
  }
}

TEST(FileSpans, FileMadeAfterAQuestionKeepsItsOffsets) {
  clang::SourceManagerForFile files("main.c", "int a;\n");
  clang::SourceManager &sm = files.get();
  auto at = [&](clang::FileID fid, unsigned offset) { return sm.getLocForStartOfFile(fid).getLocWithOffset(offset); };
  const clang::FileID last = addHeader(sm, "last.h", "int l;\n", at(sm.getMainFileID(), 0));
  FileSpans spans;
  // Offset 7 is the end of the 7-byte "int l;\n" and the last location taken so far. If the kept
  // span reached one further, it would later claim the start of next.h as offset 8 of last.h.
  EXPECT_EQ(spans.decompose(sm, at(last, 7)), Decomposed(last, 7));
  // A file made after its predecessor's span was kept starts just past that span's end.
  const clang::FileID next = addHeader(sm, "next.h", "int n;\n", at(sm.getMainFileID(), 0));
  EXPECT_EQ(spans.decompose(sm, at(next, 0)), Decomposed(next, 0));
  EXPECT_EQ(spans.decompose(sm, at(last, 7)), Decomposed(last, 7));
  EXPECT_EQ(spans.decompose(sm, at(next, 7)), sm.getDecomposedLoc(at(next, 7)));
}

TEST(FileSpans, OtherLocationsAskTheSourceManager) {
  clang::SourceManagerForFile files("main.c", "int a;\nint b;\n");
  clang::SourceManager &sm = files.get();
  const clang::FileID mainFile = sm.getMainFileID();
  const clang::SourceLocation start = sm.getLocForStartOfFile(mainFile);
  // One character, spelled at offset 4 and expanded at offsets 8 to 9 of the main file.
  const clang::SourceLocation expansion =
      sm.createExpansionLoc(start.getLocWithOffset(4), start.getLocWithOffset(8), start.getLocWithOffset(9), 1);
  FileSpans spans;
  // Asked first, so that the main file has been looked up before the macro location spelled in it
  // comes up.
  EXPECT_EQ(spans.decompose(sm, start.getLocWithOffset(4)), Decomposed(mainFile, 4));
  // A macro location lies in its expansion entry, not in the file of its spelling.
  EXPECT_EQ(spans.decompose(sm, expansion), sm.getDecomposedLoc(expansion));
  EXPECT_NE(spans.fileOf(sm, expansion), mainFile);
  EXPECT_EQ(spans.decompose(sm, clang::SourceLocation()), sm.getDecomposedLoc(clang::SourceLocation()));
  EXPECT_FALSE(spans.fileOf(sm, clang::SourceLocation()).isValid());

  // Another source manager's locations are its own: the spans kept for the first are dropped.
  clang::SourceManagerForFile otherFiles("other.c", "long x;\n");
  clang::SourceManager &other = otherFiles.get();
  const clang::SourceLocation otherStart = other.getLocForStartOfFile(other.getMainFileID());
  // Both managers number their main file from the same start, so the raw location cannot tell
  // whose it is; the answer has to depend on the manager passed in.
  EXPECT_EQ(spans.decompose(other, otherStart.getLocWithOffset(3)), other.getDecomposedLoc(otherStart.getLocWithOffset(3)));
  EXPECT_EQ(spans.decompose(sm, start.getLocWithOffset(11)), Decomposed(mainFile, 11));
}

TEST(FileSpans, ExpansionLinesAsTheSourceManagerCounts) {
  clang::SourceManagerForFile files("main.c", "int a;\nint b;\n\nint c;\n");
  clang::SourceManager &sm = files.get();
  const clang::SourceLocation start = sm.getLocForStartOfFile(sm.getMainFileID());
  auto at = [&](unsigned offset) { return start.getLocWithOffset(offset); };
  const clang::SourceLocation expansion = sm.createExpansionLoc(at(0), at(15), at(17), 1);
  struct Case {
    const char *what;
    clang::SourceLocation loc;
    unsigned line;
  };
  const Case cases[] = {
      {"the first line", at(2), 1},
      {"a line's newline", at(13), 2},
      {"after an empty line", at(15), 4},
      {"a macro location: its expansion's line", expansion, 4},
      {"the file's end", at(22), 5},
      {"no location", clang::SourceLocation(), 0},
  };
  FileSpans spans;
  for (const Case &c : cases) {
    EXPECT_EQ(spans.expansionLine(sm, c.loc), c.line) << c.what;
    EXPECT_EQ(spans.expansionLine(sm, c.loc), sm.getExpansionLineNumber(c.loc)) << c.what;
  }
}
