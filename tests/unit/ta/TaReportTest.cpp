// The four thread-analysis reports written from a model built by hand: rows in key order,
// arrays of accesses, calls and lock states, the mutex conditions and their filters, and
// the field and filter information of each report type.
#include "ta/GlobalImp.h"
#include "ta/TaReport.h"

#include "clang/AST/ASTContext.h"
#include "clang/Tooling/Tooling.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using namespace tarvex;
using namespace tarvex::ta;

namespace {

/// A location in "t.c" at `line`.
TaLocation at(uint32_t line) {
  // Parsed on the first call and reused by later ones; it supplies the file name "t.c" that the
  // reports print.
  static std::unique_ptr<clang::ASTUnit> ast = clang::tooling::buildASTFromCode("int x;", "t.c");
  TaLocation location =
      TaLocation::at(ast->getASTContext().getSourceManager().getLocForStartOfFile(
                         ast->getASTContext().getSourceManager().getMainFileID()),
                     ast->getSourceManager());
  // Only the line is replaced, so the model can name lines up to 20 although the parsed text has
  // just one.
  location.line = line;
  return location;
}

// The fixed parameter text is what makes "work" appear as "work(void)" in the reports.
std::unique_ptr<GlobalFunction> function(const std::string &key, const std::string &name, uint32_t line) {
  auto f = std::make_unique<GlobalFunction>();
  f->key = key;
  f->name = name;
  f->parameterText = "(void)";
  f->definedAt = at(line);
  f->defined = true;
  return f;
}

// Runs one report and returns the file it wrote. The first two words are type and format, the rest
// fields or filters: "functions csv index function" creates the functions report, writes
// report.csv and selects index and function. All words are selected before finishSelection, which
// comes before produceReport.
std::string produced(GlobalImp &model, const std::string &request) {
  std::istringstream words(request);
  std::string type, format, word;
  words >> type >> format;
  std::unique_ptr<TaReport> report = createReport(type);
  EXPECT_TRUE(report);
  // Requests of the same format share this path, so each text is read back before the next request
  // writes.
  report->outputFile = testing::TempDir() + "report." + format;
  EXPECT_TRUE(report->parseReportFormat(format));
  report->setAllowHidden(true);
  while (words >> word)
    EXPECT_TRUE(report->selectFieldOrFilter(word)) << word;
  report->finishSelection();
  EXPECT_TRUE(report->produceReport(model));
  std::ifstream in(report->outputFile);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

/// Two mutexes (one of unknown type, locked twice), a variable written under a lock and
/// read without one, a call made in two lock states.
GlobalImp &exampleModel() {
  static GlobalImp model;
  // Filled functions mark the model as built; without this check a second call would append
  // everything again.
  if (!model.functions.empty())
    return model;
  GlobalMutex plain;
  plain.key = "#mplain";
  plain.name = "plain";
  plain.recursive = plain.shared = 0;
  plain.initializedAt = {at(2)};
  plain.lockEvents = {{at(5), 0}, {at(8), 0}};
  // recursive and shared keep their defaults, printed as "?", so the 2771 filter keeps this mutex
  // and drops plain.
  GlobalMutex odd;
  odd.key = "#modd";
  odd.name = "odd";
  odd.lockEvents = {{at(6), 0}, {at(7), 0}};
  // Lock states below refer to these positions: 0 is plain, 1 is odd. The report's index column
  // follows key order instead, "#modd" before "#mplain", so there odd is 0 and plain is 1.
  model.mutexes = {plain, odd};
  model.variables.push_back({"#vjobs", "jobs", at(1), {}, true});
  model.variables.push_back({"#vidle", "idle", at(3), at(4), false});
  auto work = function("#fwork", "work", 4);
  // The subscript is a position in variables, here jobs. Kind 3 is printed as write and 1 as read;
  // the write is stored first, but the report lists the read first.
  work->accesses[0] = {{3, BitSet(), {at(9)}}, {1, BitSet(), {at(10), at(11)}}};
  BitSet held;
  held.setBit(0);
  work->accesses[0].push_back({3, held, {at(5)}});
  LockSequence none, locked;
  // Each entry pairs a mutex position with a shared flag: plain is held exclusively, odd shared.
  locked.entries = {{0, false}, {1, true}};
  // Subscript 1 is helper, which is added to functions only below, so work must be pushed before
  // it.
  work->calls[1] = {{none, {at(12)}}, {locked, {at(13)}}};
  model.functions.push_back(std::move(work));
  auto helper = function("#fhelper", "helper", 20);
  // Left out of the default rows, but it stays in the model because work's calls still print its
  // name.
  helper->inAnalysis = false;
  model.functions.push_back(std::move(helper));
  model.threads.push_back({"worker", {0}, 0, true, true});
  return model;
}

TEST(TaReports, WrittenFromTheModel) {
  GlobalImp &model = exampleModel();
  // Columns follow the report's own order, not the request's: index is named last in the second
  // request yet heads its row. A location list is one CSV cell, so it is quoted and its inner
  // quotes are doubled.
  const struct {
    const char *request;
    const char *expected;
  } cases[] = {
      // Only the mutexes of unknown type; the reference locations in one listed cell.
      {"mutexes csv 2771", "mutex,recursive,shared,init_locations,ref_locations\n"
                           "\"odd\",?,?,\"\",\"6,\"\"t.c\"\",7,\"\"t.c\"\"\"\n"},
      {"mutexes csv in_2531 in_2770 effective_shared index",
       "index,mutex,recursive,shared,effective_shared,in_2531,in_2770,init_locations,ref_locations\n"
       "0,\"odd\",?,?,0,0,0,\"\",\"6,\"\"t.c\"\",7,\"\"t.c\"\"\"\n"
       "1,\"plain\",0,0,0,0,0,\"2,\"\"t.c\"\"\",\"5,\"\"t.c\"\",8,\"\"t.c\"\"\"\n"},
      // Rows by key: helper before work; helper no longer in the analysis is left out
      // unless "all" is named, and its index stays taken.
      {"functions csv index function", "index,function\n1,\"work(void)\"\n"},
      {"functions csv all index function", "index,function\n0,\"helper(void)\"\n1,\"work(void)\"\n"},
      {"functions text",
       "Function\n"
       "work(void)\n"
       "  Definition:     4 \"t.c\"\n"
       "  Protected: no, thread_not: no, thread_unsafe: no, Addressed: no\n"
       "  Variables accessed\n"
       "    jobs\n"
       "      Access: read\n"
       "        Locations:\n"
       "             10 \"t.c\"\n"
       "             11 \"t.c\"\n"
       "      Access: write\n"
       "        Locations:\n"
       "              9 \"t.c\"\n"
       "      Access: write, Locked: plain\n"
       "        Locations:\n"
       "              5 \"t.c\"\n"
       "  Functions called\n"
       "    helper(void)\n"
       "        Locations:\n"
       "             12 \"t.c\"\n"
       "      Locked (shared): odd\n"
       "      Locked (exclusive): plain\n"
       "        Locations:\n"
       "             13 \"t.c\"\n"},
      {"variables csv", "variable,line,file\njobs,1,\"t.c\"\n"},
      {"variables csv all in_analysis", "variable,in_analysis,line,file\nidle,0,4,\"t.c\"\njobs,1,1,\"t.c\"\n"},
      {"threads csv error", "thread,mono,roots\n\"worker\",1,\"work(void),4,\"\"t.c\"\"\"\n"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(produced(model, c.request), c.expected) << c.request;
}

TEST(TaReports, StructuredFormatsOfTheFunctionsReport) {
  GlobalImp &model = exampleModel();
  const std::string json = produced(model, "functions json");
  // The fragment includes its indentation, so nesting depth is checked too; the final comma shows
  // that another access follows the read.
  EXPECT_NE(json.find("      \"variables\": [\n"
                      "        {\n"
                      "          \"name\": \"jobs\",\n"
                      "          \"accesses\": [\n"
                      "            {\n"
                      "              \"type\": \"read\",\n"
                      "              \"access_locations\": [\n"
                      "                { \"line\": 10, \"file\": \"t.c\" },\n"
                      "                { \"line\": 11, \"file\": \"t.c\" }\n"
                      "              ]\n"
                      "            },\n"),
            std::string::npos)
      << json;
  // The shared mutex comes first although the lock sequence names plain before odd.
  EXPECT_NE(json.find("              \"shared\": \"odd\",\n"
                      "              \"exclusive\": \"plain\",\n"),
            std::string::npos)
      << json;
  const std::string xml = produced(model, "functions xml");
  EXPECT_NE(xml.find("          <access type=\"write\" locked=\"plain\">\n"
                     "            <access_locations>\n"
                     "              <location line=\"5\" file=\"t.c\" />\n"
                     "            </access_locations>\n"),
            std::string::npos)
      << xml;
  EXPECT_NE(xml.find("          <state shared=\"odd\" exclusive=\"plain\">\n"), std::string::npos) << xml;
}

TEST(TaReports, InformationOfEachType) {
  const struct {
    const char *type;
    const char *firstField;
    const char *lastFilter;
  } cases[] = {
      {"functions", "%   1 function                   Dft Rqd  name of the function\n",
       "%   0 all       include all functions\n"},
      {"mutexes", "%   1 mutex                      Dft Rqd  name of the mutex\n",
       "%   3 2771      include only mutexes referenced in a 2771 message\n"},
      {"threads", "%   1 thread                     Dft Rqd  name of the thread\n",
       "%   0 error     include only threads referenced in a thread specific message\n"},
      {"variables", "%   1 variable                   Dft Rqd  name of variable\n",
       "%   0 all       include all variables\n"},
  };
  for (const auto &c : cases) {
    std::ostringstream out;
    createReport(c.type)->writeInformationHeader(out);
    const std::string text = out.str();
    // rfind with position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(text.rfind("\n\n% Generating information for '" + std::string(c.type) + "' report.\n\n% Field information:\n", 0),
              0u)
        << c.type;
    EXPECT_NE(text.find(c.firstField), std::string::npos) << text;
    // Compares the tail, so nothing may follow the last filter.
    EXPECT_EQ(text.substr(text.size() - std::string(c.lastFilter).size()), c.lastFilter) << text;
  }
  // Type names are matched with their case; an unknown one gives null.
  EXPECT_EQ(createReport("Functions"), nullptr);
  EXPECT_EQ(createReport("locks"), nullptr);
}

} // namespace
