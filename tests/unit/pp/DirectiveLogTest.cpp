#include "pp/DirectiveLog.h"

#include "clang/Basic/SourceManager.h"
#include "llvm/Support/MemoryBuffer.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace tarvex;

namespace {

/// A main file, a header it includes at its start and an option's pseudo-file.
struct Unit {
  clang::SourceManagerForFile files{"main.c", "#include \"h.h\"\n#define A 1\n#undef A\n#if 1\n#endif\n"};
  clang::SourceManager &sm = files.get();
  clang::FileID mainFile = sm.getMainFileID();
  clang::FileID header = sm.createFileID(llvm::MemoryBuffer::getMemBufferCopy("#define H 1\n#undef H\n", "h.h"),
                                         clang::SrcMgr::C_User, 0, 0, at(0));
  clang::FileID option = sm.createFileID(
      llvm::MemoryBuffer::getMemBufferCopy("#define O 1\n", "<command line option>"),
      clang::SrcMgr::C_User, 0, 0, at(0));
  clang::SourceLocation at(unsigned offset) { return sm.getLocForStartOfFile(mainFile).getLocWithOffset(offset); }
  clang::SourceLocation in(clang::FileID fid, unsigned offset) {
    return sm.getLocForStartOfFile(fid).getLocWithOffset(offset);
  }
};

std::vector<std::string> eventNames(const DirectiveLog &log) {
  std::vector<std::string> out;
  for (const MacroEvent &e : log.macroEvents)
    out.push_back((e.isDefinition ? "define " : "undef ") + e.name);
  return out;
}

} // namespace

TEST(DirectiveLog, MacroEventsInUnitOrderOncePerPlace) {
  Unit u;
  DirectiveLog log;
  // Recorded out of order on purpose: the log keeps the unit's order.
  log.recordMacroEvent(u.sm, u.at(23), true, "A");
  log.recordMacroEvent(u.sm, u.in(u.header, 8), true, "H");
  log.recordMacroEvent(u.sm, u.at(34), false, "A");
  log.recordMacroEvent(u.sm, u.in(u.header, 19), false, "H");
  log.recordMacroEvent(u.sm, u.at(23), true, "A"); // the same place again
  EXPECT_EQ(eventNames(log), (std::vector<std::string>{"define H", "undef H", "define A", "undef A"}));
  for (const MacroEvent &e : log.macroEvents)
    EXPECT_FALSE(e.processed);
  EXPECT_TRUE(log.definedNames.contains("A"));
  EXPECT_TRUE(log.definedNames.contains("H"));
  EXPECT_EQ(log.definedNames.size(), 2u);
}

TEST(DirectiveLog, HeaderLocationsSkipTheMainFileAndOptionPseudoFiles) {
  struct Case {
    const char *what;
    bool main, header, option;
    size_t remembered;
  };
  const Case cases[] = {
      {"main file only", true, false, false, 0},
      {"option pseudo-file only", false, false, true, 0},
      {"header", false, true, false, 1},
      {"all three", true, true, true, 1},
  };
  for (const Case &c : cases) {
    Unit u;
    DirectiveLog log;
    if (c.main)
      log.recordMacroEvent(u.sm, u.at(23), true, "N");
    if (c.option)
      log.recordMacroEvent(u.sm, u.in(u.option, 8), true, "N");
    if (c.header) {
      log.recordMacroEvent(u.sm, u.in(u.header, 8), true, "N");
      log.recordMacroEvent(u.sm, u.in(u.header, 19), false, "N"); // not the first: ignored
    }
    EXPECT_EQ(log.headerMacroLocations(u.sm).size(), c.remembered) << c.what;
    if (c.remembered) {
      EXPECT_EQ(log.headerMacroLocations(u.sm).lookup("N"), u.in(u.header, 8)) << c.what;
    }
  }
}

TEST(DirectiveLog, HeaderLocationsFollowEventsRecordedAfterAQuestion) {
  // The first header locations are looked up in the events on first use: an event
  // recorded after one question is seen by the next.
  Unit u;
  DirectiveLog log;
  log.recordMacroEvent(u.sm, u.in(u.header, 8), false, "U");
  EXPECT_EQ(log.headerMacroLocations(u.sm).size(), 1u);
  log.recordMacroEvent(u.sm, u.in(u.header, 19), true, "U");
  log.recordMacroEvent(u.sm, u.at(23), true, "M");
  log.recordMacroEvent(u.sm, u.in(u.header, 15), true, "V");
  EXPECT_EQ(log.headerMacroLocations(u.sm).size(), 2u);
  EXPECT_EQ(log.headerMacroLocations(u.sm).lookup("U"), u.in(u.header, 8));
  EXPECT_EQ(log.headerMacroLocations(u.sm).lookup("V"), u.in(u.header, 15));
}

TEST(DirectiveLog, DirectivesInUnitOrderAndClear) {
  Unit u;
  DirectiveLog log;
  log.recordDirective(u.sm, u.at(44), "if");
  log.recordDirective(u.sm, u.at(0), "include");
  log.recordDirective(u.sm, u.at(49), "endif");
  log.recordDirective(u.sm, u.at(44), "ifdef"); // the place is taken: kept as it was
  ASSERT_EQ(log.directives.size(), 3u);
  EXPECT_EQ(log.directives[0].name, "include");
  EXPECT_EQ(log.directives[1].name, "if");
  EXPECT_EQ(log.directives[2].name, "endif");
  log.recordMacroEvent(u.sm, u.at(23), true, "A");
  log.clear();
  EXPECT_TRUE(log.directives.empty());
  EXPECT_TRUE(log.macroEvents.empty());
  EXPECT_TRUE(log.definedNames.empty());
  EXPECT_TRUE(log.headerMacroLocations(u.sm).empty());
}

TEST(DirectiveLog, LaterPlacesOfOneFileFollowAndOthersAreOrdered) {
  // Entries in the order the preprocessor mostly gives them, with a header's (whose
  // locations come after the main file's, though its text comes first) and a place
  // taken again among them.
  Unit u;
  DirectiveLog log;
  log.recordDirective(u.sm, u.at(15), "define");
  log.recordDirective(u.sm, u.at(27), "undef");
  log.recordDirective(u.sm, u.in(u.header, 0), "define");
  log.recordDirective(u.sm, u.at(36), "if");
  log.recordDirective(u.sm, u.at(36), "ifdef");
  log.recordDirective(u.sm, u.at(42), "endif");
  log.recordDirective(u.sm, u.in(u.header, 12), "undef");
  std::vector<std::string> names;
  for (const DirectiveEntry &d : log.directives)
    names.push_back(d.name);
  EXPECT_EQ(names, (std::vector<std::string>{"define", "undef", "define", "undef", "if", "endif"}));
  EXPECT_EQ(log.directives[0].location, u.in(u.header, 0));
  EXPECT_EQ(log.directives[1].location, u.in(u.header, 12));
  EXPECT_EQ(log.directives[2].location, u.at(15));
}
