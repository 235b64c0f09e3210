/*
 * Checks that presumedFileName gives the same name as clang's presumed location, which follows
 * line directives and places a macro where it is expanded. The table is asked first, starting with
 * a main file whose text is still unread, and the closing checks repeat the question once the text
 * is loaded.
 */
#include "core/TextServices.h"

#include "clang/Basic/SourceManager.h"
#include "llvm/Support/MemoryBuffer.h"

#include <gtest/gtest.h>

#include <string>

using namespace tarvex;

namespace {

/// What the front end's presumed location names ("" when it is invalid).
std::string frontEndName(const clang::SourceManager &sm, clang::SourceLocation loc) {
  // An invalid presumed location has no file name to ask for, so validity is tested first.
  clang::PresumedLoc p = sm.getPresumedLoc(loc);
  return p.isValid() ? p.getFilename() : "";
}

} // namespace

TEST(PresumedFileName, AsThePresumedLocationNamesIt) {
  clang::SourceManagerForFile files("main.c", "int a;\nint b;\nint c;\n");
  clang::SourceManager &sm = files.get();
  const clang::FileID mainFile = sm.getMainFileID();
  auto at = [&](clang::FileID fid, unsigned offset) { return sm.getLocForStartOfFile(fid).getLocWithOffset(offset); };
  // A buffer of no file, and a header whose second line a line directive renames.
  const clang::FileID buffer = sm.createFileID(llvm::MemoryBuffer::getMemBufferCopy("int o;\n", "<command line option>"),
                                               clang::SrcMgr::C_User, 0, 0, at(mainFile, 0));
  const clang::FileID renamed = sm.createFileID(llvm::MemoryBuffer::getMemBufferCopy("int h;\nint i;\n", "h.h"),
                                                clang::SrcMgr::C_User, 0, 0, at(mainFile, 7));
  // "int h;\n" is 7 bytes, so the note sits at the start of the second line: offset 2 still
  // belongs to "h.h", offset 9 to "other.h". The two false flags say that the note neither enters
  // nor leaves an include.
  sm.AddLineNote(at(renamed, 7), 20, sm.getLineTableFilenameID("other.h"), false, false, clang::SrcMgr::C_User);
  // Spelled in h.h but expanded in main.c, so the two possible answers differ.
  const clang::SourceLocation expansion = sm.createExpansionLoc(at(renamed, 0), at(mainFile, 14), at(mainFile, 15), 3);

  struct Case {
    const char *what;
    clang::SourceLocation loc;
    const char *name;
  };
  const Case before[] = {
      {"the main file, its text not yet read", at(mainFile, 4), "main.c"},
      {"a buffer of no file", at(buffer, 2), "<command line option>"},
      {"before the line directive", at(renamed, 2), "h.h"},
      {"after the line directive", at(renamed, 9), "other.h"},
      {"a macro location: its expansion's file", expansion, "main.c"},
      {"no location", clang::SourceLocation(), ""},
  };
  for (const Case &c : before) {
    // This call has to come before the front end's: clang works out a line number as well and
    // reads the file's text for it, after which the first row would no longer test an unread file.
    EXPECT_EQ(presumedFileName(sm, c.loc).str(), c.name) << c.what;
    EXPECT_EQ(presumedFileName(sm, c.loc).str(), frontEndName(sm, c.loc)) << c.what;
  }
  // Once the file's text is read, its name comes without a line number.
  ASSERT_FALSE(sm.getBufferData(mainFile).empty());
  // Offset 16 lies on the third line, a place not asked about before.
  EXPECT_EQ(presumedFileName(sm, at(mainFile, 16)).str(), "main.c");
  EXPECT_EQ(presumedFileName(sm, at(mainFile, 16)).str(), frontEndName(sm, at(mainFile, 16)));
}
