/*
 * Checks the metrics code from names and raw text up to the finished report. One group covers the
 * catalogue, where a subject such as file or project holds named metrics that are evaluated on a
 * record. Another feeds short texts to the line, include and Halstead counters. The expression
 * tests parse a text with parseMetricExpr and then dump, evaluate, describe or check the tree,
 * with records supplying the values. The last tests compare the escaping and layout of the CSV,
 * JSON and XML writers.
 */
#include "metrics/FileMetrics.h"
#include "metrics/HalsteadScanner.h"
#include "metrics/MetricBase.h"
#include "metrics/MetricData.h"
#include "metrics/MetricExpr.h"
#include "metrics/ReportWriter.h"
#include "semantics/TreePrinter.h"

#include "llvm/Support/raw_ostream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

using namespace tarvex;

namespace {

// A name is translated word by word: num becomes "number of", avg "average", and an underscore
// becomes a space. After non a hyphen is written, even if nothing follows. Words are matched with
// their case, so Num stays, and a double underscore leaves two spaces.
TEST(MetricNames, Descriptions) {
  struct Case {
    const char *name, *text;
  } cases[] = {
      {"num_non_static_local_vars", "number of non-static local variables"},
      {"max_scope_nesting_depth", "maximum scope nesting depth"},
      {"", ""},
      {"halstead_non", "Halstead non-"},
      {"a__b", "a  b"},
      {"Num_lines", "Num lines"},
      {"avg_def_args_expr_stmts_params", "average definition arguments expression statements parameters"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(describeMetricName(c.name), c.text) << c.name;
}

// A whole number has no decimals and others are rounded to three. Negative zero counts as whole
// and keeps its sign.
TEST(MetricNames, NumberTexts) {
  struct Case {
    double value;
    const char *text;
  } cases[] = {
      {42.0, "42"}, {0.5, "0.500"}, {3.14159, "3.142"}, {-0.0, "-0"}, {7.25, "7.250"},
      {1e-320, "0.000"}, {std::numeric_limits<double>::quiet_NaN(), "nan"},
      {std::numeric_limits<double>::infinity(), "inf"}, {-std::numeric_limits<double>::infinity(), "-inf"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(formatMetricValue(c.value), c.text) << c.value;
}

TEST(MetricCatalogue, SubjectsAndLookups) {
  for (const char *name : {"file", "translation_unit", "function", "class", "project"})
    EXPECT_NE(findMetricSubject(name), nullptr) << name;
  EXPECT_EQ(findMetricSubject("File"), nullptr);
  MetricSubject &file = metricSubject("file");
  // Pins the number of metrics per subject, so adding or removing a built-in metric means changing
  // it here.
  EXPECT_EQ(file.metrics.size(), 19u);
  EXPECT_EQ(metricSubject("project").metrics.size(), 15u);
  EXPECT_EQ(metricSubject("translation_unit").metrics.size(), 6u);
  const MetricBase *functions = findMetric(file, "functions");
  // Stops the test on null, since the next line reads through the pointer.
  ASSERT_NE(functions, nullptr);
  EXPECT_EQ(functions->description, "defined functions");
  EXPECT_EQ(findMetric(file, "num_empty_lines")->description, "number of empty lines");
  // The first of two descriptors of one name stays.
  MetricSubject scratch{"scratch", {}};
  // The two getters ignore their record and return 1 and 2, so the value alone shows which
  // descriptor was kept, and any record will do for the evaluation.
  buildSubject(scratch, {{"x", [](MetricRecord &) { return MetricValue::ofNumber(1); }, MetricKind::Count},
                         {"x", [](MetricRecord &) { return MetricValue::ofNumber(2); }, MetricKind::Count}});
  FileMetricRecord record;
  EXPECT_EQ(evaluateMetric(scratch.metrics.at("x"), record).number, 1);
}

// A list shows its number of elements and an entity its quoted name. The project record shows the
// bare word project, and a null entity turns into an empty value.
TEST(MetricValues, Texts) {
  FileMetricRecord named;
  named.name = "a.c";
  ProjectMetricRecord project;
  EXPECT_EQ(metricValueText(MetricValue::empty()), "empty");
  EXPECT_EQ(metricValueText(MetricValue::ofNumber(2.5)), "2.500");
  EXPECT_EQ(metricValueText(MetricValue::ofList({&named, &named})), "[2]");
  EXPECT_EQ(metricValueText(MetricValue::ofEntity(&named)), "'a.c'");
  EXPECT_EQ(metricValueText(MetricValue::ofEntity(&project)), "project");
  EXPECT_EQ(MetricValue::ofEntity(nullptr).kind, MetricValueKind::Empty);
}

struct LineCase {
  const char *text;
  // The values are total, comment, code and blank. A line with both code and a comment counts in
  // both, so the parts may add up to more than the total.
  LineCounts expected;
};

TEST(LineCounting, Cases) {
  LineCase cases[] = {
      {"", {0, 0, 0, 0}},
      {"a;\nb;\n", {2, 0, 2, 0}},
      {"a;\nb;", {2, 0, 2, 0}},
      {"a;\n\n", {2, 0, 1, 1}},
      {"a;\n   ", {1, 0, 1, 0}},
      {"x = 1; // note\n", {1, 1, 1, 0}},
      {"/* open\n\n*/\n", {3, 3, 0, 0}},
      {"a;\n/* open\n", {3, 2, 1, 0}},
      {"// comment \\\nint x;\n", {2, 1, 1, 0}},
      {"/*/ still comment\n*/ x;\n", {2, 2, 1, 0}},
      {"a;\r\nb;\r\n", {2, 0, 2, 0}},
      {"a;\rb;\r", {1, 0, 1, 0}},
      // Comment marks inside literals are no comments.
      {"s = \"/*\";\nx;\n", {2, 0, 2, 0}},
      {"c = '/'; d = \"//\";\n", {1, 0, 1, 0}},
      {"s = \"a\\\"/*\";\n", {1, 0, 1, 0}},
      // A literal left open ends at the line end.
      {"s = \"open\nx; // c\n", {2, 1, 2, 0}},
      {"\x80\n", {1, 0, 1, 0}},
  };
  for (const LineCase &c : cases) {
    LineCounts l = countTextLines(c.text, std::strlen(c.text));
    EXPECT_EQ(l.total, c.expected.total) << c.text;
    EXPECT_EQ(l.comment, c.expected.comment) << c.text;
    EXPECT_EQ(l.code, c.expected.code) << c.text;
    EXPECT_EQ(l.blank, c.expected.blank) << c.text;
  }
}

// The count goes by the text of each line: # must come first after spaces, then the exact word
// include, then something to include. Comments and conditions are not followed, so a directive
// inside a block comment or under #if 0 still counts.
TEST(IncludeCounting, Cases) {
  struct Case {
    const char *text;
    uint32_t count;
  } cases[] = {
      {"#include <a.h>\n#include \"b.h\"\n  #  include <c.h>\n", 3},
      {"#include_next <a.h>\n#import <b.h>\n", 0},
      {"// #include <a.h>\n", 0},
      {"/*\n#include <a.h>\n*/\n", 1},
      {"#if 0\n#include <a.h>\n#endif\n", 1},
      {"x;#include <a.h>\n", 0},
      {"#include\n#include <b.h>\n", 1},
      {"\n\n\n#include <a.h>", 1},
      {"#define X\n#include", 0},
      {"#includes <a.h>\n", 0},
      {"", 0},
  };
  for (const auto &c : cases)
    EXPECT_EQ(countIncludeDirectives(c.text, std::strlen(c.text)), c.count) << c.text;
}

// No time is measured, but a scan that started over at each of the 300000 blank lines would take
// some 10^10 steps and be noticed as a hang. The long run of trailing spaces tests the same at the
// end of the text.
TEST(IncludeCounting, LinearInBlankLines) {
  std::string text(300000, '\n');
  text += "#include <a.h>\nint x;\n";
  text += std::string(300000, ' ');
  EXPECT_EQ(countIncludeDirectives(text.data(), text.size()), 1u);
}

// Scans into a new record, because the scanner adds to whatever counts it is given.
HalsteadCounts scan(const std::string &text, bool cplusplus) {
  HalsteadCounts c;
  scanHalsteadTokens(c, text.data(), text.size(), cplusplus, false);
  return c;
}

TEST(Halstead, TokenCases) {
  struct Case {
    const char *text;
    bool cplusplus;
    // Distinct operators and operands first, then their totals.
    uint32_t n1, n2, N1, N2;
  } cases[] = {
      {"x = a < b;", true, 1, 3, 1, 3},
      {"x = a < b;", false, 2, 3, 2, 3},
      {"double ", true, 1, 0, 1, 0},
      {"dot interval format constexpr", true, 0, 4, 0, 4},
      {"static_cast static_assert static", true, 3, 0, 3, 0},
      {"a / b", false, 0, 2, 0, 2},
      {"a /= b", false, 1, 2, 1, 2},
      {"s = \"//\" \"/*\";", false, 1, 3, 1, 3},
      {"L\"wide\" u8R\"d(raw)\"x)d\" '\\''", true, 0, 3, 0, 3},
      {"", false, 0, 0, 0, 0},
      {"  // only a comment\n /* and this */ ", false, 0, 0, 0, 0},
      {"1e+5 1+2", false, 0, 2, 0, 2},
      {"#include <x.h>", false, 4, 3, 4, 3},
      {"a\\u00e9b", false, 0, 1, 0, 1},
      {"\x80\x81", false, 0, 0, 0, 0},
      {"x = \"unterminated", false, 1, 2, 1, 2},
      {"'abc def", false, 0, 2, 0, 2},
      {"R\"x(no end", true, 1, 4, 1, 4},
      {"true false nullptr this", true, 0, 4, 0, 4},
      {"restrict class", false, 1, 1, 1, 1},
  };
  for (const auto &c : cases) {
    HalsteadCounts h = scan(c.text, c.cplusplus);
    EXPECT_EQ(h.distinctOperators, c.n1) << c.text;
    EXPECT_EQ(h.distinctOperands, c.n2) << c.text;
    EXPECT_EQ(h.totalOperators, c.N1) << c.text;
    EXPECT_EQ(h.totalOperands, c.N2) << c.text;
  }
}

// One scan finds 6 operators and 6 operands, of which 5 and 4 are distinct: length 12, vocabulary
// 9 and volume 12 * log2(9) = 38.039. A second scan into the same record doubles the totals, while
// the distinct counts stay, since its tokens have been seen before.
TEST(Halstead, RepeatedScanAndMeasures) {
  HalsteadCounts c;
  const std::string text = "int dot, interval;\nvoid g(void) { dot = interval / 2; }";
  scanHalsteadTokens(c, text.data(), text.size(), false, false);
  EXPECT_EQ(halsteadLength(c), 12);
  EXPECT_EQ(halsteadVocabulary(c), 9);
  EXPECT_EQ(formatMetricValue(halsteadVolume(c)), "38.039");
  scanHalsteadTokens(c, text.data(), text.size(), false, false);
  EXPECT_EQ(c.totalOperators, 12u);
  EXPECT_EQ(c.totalOperands, 12u);
  EXPECT_EQ(c.distinctOperators, 5u);
  EXPECT_EQ(c.distinctOperands, 4u);
  // With no tokens the formulas would divide by zero or take the logarithm of zero, so the
  // measures have to return 0 for this case.
  HalsteadCounts zero;
  EXPECT_EQ(halsteadLevel(zero), 0);
  EXPECT_EQ(halsteadDifficulty(zero), 0);
  EXPECT_EQ(halsteadVolume(zero), 0);
  HalsteadCounts one{1, 0, 3, 0};
  EXPECT_EQ(halsteadVolume(one), 0);
}

TEST(Halstead, LinearOnUnclosedQuotes) {
  // Every quote after the first is escaped: each quote opens a literal that never closes,
  // and the search for its end is not repeated.
  std::string text = "\"";
  // With 200000 escaped quotes, searching again from each one would take some 10^10 steps.
  for (int i = 0; i < 200000; ++i)
    text += "\\\"";
  HalsteadCounts c = scan(text, false);
  EXPECT_EQ(c.totalOperands, 0u);
  EXPECT_EQ(c.totalOperators, 0u);
}

// Returns the printed tree, so two spellings can be compared by structure. A text that does not
// parse gives a fixed marker instead of a null dereference.
std::string dump(const std::string &text) {
  MetricExprPtr tree = parseMetricExpr(text, UniversalLocation());
  if (!tree)
    return "<none>";
  std::string out;
  llvm::raw_string_ostream os(out);
  TreePrinter printer(false, os);
  tree->dump(printer, false);
  return os.str();
}

TEST(MetricExprSyntax, Trees) {
  // The only full layout for a binary tree: |- marks a child with a sibling after it and +- the
  // last child. The dot binds tighter than the comparison and so becomes its left operand.
  EXPECT_EQ(dump("function.x > 3"), "=- BINARY '>'\n"
                                    "   |  \n"
                                    "   |- BINARY '.'\n"
                                    "   |  |  \n"
                                    "   |  |- IDENTIFIER 'function'\n"
                                    "   |  |  \n"
                                    "   |  +- IDENTIFIER 'x'\n"
                                    "   |  \n"
                                    "   +- NUMBER '3.000000'\n");
  EXPECT_EQ(dump("((a))"), dump("a"));
  // Unlike in C, || and && have the same rank and group from the left. Assignment and ?: group
  // from the right, comparisons from the left.
  EXPECT_EQ(dump("a || b && c"), dump("(a || b) && c"));
  EXPECT_EQ(dump("a = b = c"), dump("a = (b = c)"));
  EXPECT_EQ(dump("a ? b : c ? d : e"), dump("a ? b : (c ? d : e)"));
  EXPECT_EQ(dump("1 < 2 < 3"), dump("(1 < 2) < 3"));
  // The unary operators take a whole dotted name as their operand, but bind tighter than * and >.
  EXPECT_EQ(dump("-function.x * 2"), dump("(-(function.x)) * 2"));
  EXPECT_EQ(dump("!a.b > 3"), dump("(!(a.b)) > 3"));
  EXPECT_EQ(dump("a.count(c)"), dump("a.(count(c))"));
  // Needed beside the line above, which would also pass if neither spelling parsed and both gave
  // the marker.
  EXPECT_NE(dump("a.count(c)"), "<none>");
  EXPECT_EQ(dump("a.b.c"), dump("(a.b).c"));
  EXPECT_EQ(dump("- - a"), "=- UNARY '-'\n   |  \n   +- UNARY '-'\n      |  \n      +- IDENTIFIER 'a'\n");
}

TEST(MetricExprSyntax, Subjects) {
  auto subject = [](const char *text) -> std::string {
    MetricExprPtr tree = parseMetricExpr(text, UniversalLocation());
    // There are three outcomes: no value if no subject is named, an empty string if two different
    // ones meet, and otherwise the name. For a function such as max the list in the first argument
    // decides, so function in the second argument does not clash with project.
    std::optional<std::string> s = tree->subject();
    return s ? "[" + *s + "]" : "none";
  };
  EXPECT_EQ(subject("function.a > class.b"), "[]");
  EXPECT_EQ(subject("3 > 2"), "none");
  EXPECT_EQ(subject("function.a + 1 > 2"), "[function]");
  EXPECT_EQ(subject("x ? function.a : function.b"), "[function]");
  EXPECT_EQ(subject("max(project.functions, function.cyclomatic_complexity)"), "[project]");
}

MetricValue evaluateOn(const char *text, MetricRecord &record) {
  MetricExprPtr tree = parseMetricExpr(text, UniversalLocation());
  // An ASSERT macro cannot be used in a function that returns a value, so a failed parse is
  // recorded here and an empty value stands in for the result.
  EXPECT_TRUE(tree) << text;
  return tree ? tree->evaluate(record) : MetricValue::empty();
}

// Comparisons allow a difference of about 0.001: 1.0004 equals 1 and 1.001 is not greater, but
// 1.002 is. The record has no functions, so a sum gives 0, an average 0 / 0, a median nothing, and
// min returns its starting value, the largest double written out in full. A metric of another
// subject, such as file.num_lines on a project, is empty, and empty carries through arithmetic.
TEST(MetricExprEvaluation, Numbers) {
  ProjectMetricRecord p;
  struct Case {
    const char *text;
    const char *value;
  } cases[] = {
      {"1 / 0", "inf"},          {"0 / 0", "nan"},        {"1.0004 == 1", "1"},   {"1.0004 > 1", "0"},
      {"1.002 > 1", "1"},        {"1.001 > 1", "0"},      {"0.0009 <= 0", "1"},   {"!0", "1"},
      {"!5", "0"},               {"-0", "-0"},            {"ln(0)", "-inf"},      {"abs(0 - 2)", "2"},
      {"exp(0)", "1"},           {"2 * 3 + 4", "10"},     {"1 ? 2 : 3", "2"},     {"project ? 1 : 2", "2"},
      {"foo + 1", "empty"},      {"project.num_translation_units + 1", "1"},
      {"project.functions > 3", "empty"},            {"count(project.functions) > 3", "0"},
      {"project.functions || 0", "1"},               {"project.functions && 1", "0"},
      {"project.nothing && 1", "0"},                 {"0 || 2", "1"},
      {"sum(project.functions, 1)", "0"},            {"average(project.functions, 1)", "nan"},
      {"median(project.functions, 1)", "empty"},     {"min(project.functions, 1)", "179769313486231570814527423731704356798070567525844996598917476803157260780028538760589558632766878171540458953514382464234321326889464182768467546703537516986049910576551282076245490090389328944075868508455133942304583236903222948165808559332123348274797826204144723168738177180919299881250404026184124858368"},
      {"exp(project.functions)", "empty"},           {"file.num_lines", "empty"},
      {"+project.functions", "[0]"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(metricValueText(evaluateOn(c.text, p)), c.value) << c.text;
  EXPECT_EQ(evaluateOn("max_item(project.functions, 1)", p).kind, MetricValueKind::Empty);
}

TEST(MetricExprEvaluation, ListsOfUnits) {
  MetricData data;
  for (uint32_t i = 1; i <= 4; ++i) {
    TranslationUnitMetricRecord &tu = data.translationUnits[i];
    tu.name = "u" + std::to_string(i);
    // Chosen so that the results differ: sum 16, average 4, maximum 10, and a median of (2 + 3) /
    // 2 = 2.5 that needs both middle values.
    static const uint32_t depths[] = {1, 3, 2, 10};
    tu.maxIncludeDepth = depths[i - 1];
    // Makes ties on purpose, 5 for u1 and u2 and 7 for u3 and u4. Below, max_item picks u4 and
    // min_item picks u1.
    tu.physicalLines = i <= 2 ? 5 : 7;
  }
  // The list metrics read the store in effect, which outside a module is the shared one;
  // the functions here evaluate the list elements directly.
  std::vector<MetricRecord *> units;
  // Stores addresses of the records inside data, so data must outlive the list and must not lose
  // entries while it is in use.
  for (auto &[n, tu] : data.translationUnits)
    units.push_back(&tu);
  MetricSubject scratch{"scratch", {}};
  // The getter captures units by reference and reads it at each evaluation, so scratch may be
  // evaluated only while units exists.
  buildSubject(scratch, {{"units", [&](MetricRecord &) { return MetricValue::ofList(units); }, MetricKind::Collection}});
  // Ties a record to the scratch subject, so that scratch.units can be resolved on it.
  struct ScratchRecord : MetricRecord {
    explicit ScratchRecord(MetricSubject *s) : MetricRecord(s) {}
  } r(&scratch);
  auto text = [&](const char *e) { return metricValueText(evaluateOn(e, r)); };
  EXPECT_EQ(text("median(scratch.units, translation_unit.max_include_depth)"), "2.500");
  EXPECT_EQ(text("sum(scratch.units, translation_unit.max_include_depth)"), "16");
  EXPECT_EQ(text("average(scratch.units, translation_unit.max_include_depth)"), "4");
  EXPECT_EQ(text("max(scratch.units, translation_unit.max_include_depth)"), "10");
  EXPECT_EQ(text("count(filter(scratch.units, translation_unit.max_include_depth > 2))"), "2");
  EXPECT_EQ(text("max_item(scratch.units, translation_unit.num_physical_lines)"), "'u4'");
  EXPECT_EQ(text("min_item(scratch.units, translation_unit.num_physical_lines)"), "'u1'");
  // A subject name alone gives no number for an element, so the sum is empty, not 0.
  EXPECT_EQ(text("sum(scratch.units, translation_unit)"), "empty");
}

TEST(MetricExprEvaluation, DescriptionsAndChecks) {
  FileMetricRecord f;
  f.name = "a.c";
  f.numLines = 25;
  MetricExprPtr limit = parseMetricExpr("file.num_lines > 20", UniversalLocation());
  // The value appears twice: the metric prints its own after its description, and the comparison
  // prints that of its whole left side.
  EXPECT_EQ(limit->describe(f), "number of lines (25) in file 'a.c' (25) is greater than 20");
  MetricExprPtr either = parseMetricExpr("file.num_lines > 30 || file.num_lines < 26", UniversalLocation());
  // Of an || only the side that holds is described: 25 > 30 fails and 25 < 26 is true.
  EXPECT_EQ(either->describe(f), "number of lines (25) in file 'a.c' (25) is less than 26");
  EXPECT_EQ(parseMetricExpr("-file.num_lines * 2", UniversalLocation())->describe(f),
            "inverse of number of lines (25) in file 'a.c' multiplied by 2");
  // The record is a file and not a function, so there is no value to show and only the names are
  // used.
  EXPECT_EQ(parseMetricExpr("function.x", UniversalLocation())->describe(f), "x in function");
  // Joins the messages with a semicolon after each, so one comparison covers their number, order
  // and wording.
  auto check = [](const char *text) {
    std::vector<std::string> errors;
    parseMetricExpr(text, UniversalLocation())->check(errors);
    std::string all;
    for (const std::string &e : errors)
      all += e + ";";
    return all;
  };
  EXPECT_EQ(check("file.num_lines"), "");
  EXPECT_EQ(check("fil.num_lines"), "unrecognized subject 'fil';");
  EXPECT_EQ(check("file.nonsense"), "unrecognized metric 'nonsense' for subject 'file';");
  // The left side of the outer dot is itself a dotted expression and not a plain subject name, and
  // no error is reported for it.
  EXPECT_EQ(check("a.b.c"), "");
}

// The metric is defined through itself, so evaluating it must notice the loop and return an empty
// value instead of recursing without end.
TEST(MetricExprEvaluation, SelfReferenceIsEmpty) {
  // Taken by reference, so the metric is added to this very subject and not to a copy.
  MetricSubject &tu = metricSubject("translation_unit");
  addUserMetric(tu, "self_test_loop",
                std::shared_ptr<const MetricExprNode>(parseMetricExpr("translation_unit.self_test_loop + 1", UniversalLocation())),
                "+metric(...)");
  TranslationUnitMetricRecord r;
  EXPECT_EQ(evaluateMetricByName(r, "self_test_loop").kind, MetricValueKind::Empty);
}

TEST(ReportWriters, Escapes) {
  CsvReportWriter csv;
  EXPECT_EQ(csv.escape("plain"), "plain");
  EXPECT_EQ(csv.escape("a,b"), "\"a,b\"");
  EXPECT_EQ(csv.escape("say \"hi\""), "\"say \"\"hi\"\"\"");
  EXPECT_EQ(csv.escape("line\nbreak"), "\"line\nbreak\"");
  EXPECT_EQ(csv.escape("cr\r"), "\"cr\r\"");
  JsonReportWriter json;
  EXPECT_EQ(json.escape("\x01\t\"\\"), "\\u0001\\t\\\"\\\\");
  EXPECT_EQ(json.escape("caf\xC3\xA9"), "caf\xC3\xA9");
  EXPECT_EQ(json.escape("bad\xFF\xC3"), "bad\\u00ff\\u00c3");
  XmlReportWriter xml;
  EXPECT_EQ(xml.escape("<a & 'b'>\""), "&lt;a &amp; &apos;b&apos;&gt;&quot;");
  EXPECT_EQ(xml.escape("caf\xC3\xA9\xFF\x01"), "caf\xC3\xA9\xEF\xBF\xBD\xEF\xBF\xBD");
}

TEST(ReportWriters, EmptyReports) {
  XmlReportWriter xml;
  xml.beginList("metrics");
  xml.endList("metrics");
  EXPECT_EQ(xml.text, "<metrics>\n</metrics>\n");
  JsonReportWriter json;
  json.beginList("metrics");
  json.endList("metrics");
  // The opening writes a line break after the bracket and the closing writes one before it, which
  // leaves an empty line when there are no elements.
  EXPECT_EQ(json.text, "[\n\n]");
  JsonReportWriter two;
  two.beginList("metrics");
  // Two objects are needed to see the separator: a comma stands between them and between the
  // fields, but not after the last. Reals come out as quoted text with the three decimals of
  // formatMetricValue.
  for (const char *id : {"a", "b"}) {
    two.beginObject("metric");
    two.writeField("id", id);
    two.writeReal("value", 2.5);
    two.endObject("metric");
  }
  two.endList("metrics");
  EXPECT_EQ(two.text, "[\n    {\n        \"id\": \"a\",\n        \"value\": \"2.500\"\n    },\n"
                      "    {\n        \"id\": \"b\",\n        \"value\": \"2.500\"\n    }\n]");
}

} // namespace
