// The report framework: field tables and their selection, filters, production and the
// four formats, on the example table of a report of objects and their users.
#include "report/Escape.h"
#include "report/Field.h"
#include "report/Produce.h"
#include "report/ReportFormat.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <sstream>

using namespace tarvex;
using namespace tarvex::report;

namespace {

struct User {
  std::string id;
  uint64_t line;
  std::string file;
};
struct Row {
  std::string name, count;
  std::vector<User> users;
};

// These values are the field tags, and the bare numbers in the expected sets below refer to them:
// 0 is name, 1 count, 2 users, 3 id and 4 where.
enum : int32_t { Name, Count, Users, Id, Where };

/// The example table: name (required), count (not a default), the array users of user
/// elements with the label id and the location where.
void defineExample(Fieldable &f) {
  // The order of the calls is the order of the table. Fields added between addArray and endArray
  // become members of that array, so moving a line across either call changes what an element
  // contains.
  f.beginDefinition();
  f.addField(Name, "name").setDocumentation("name of the object").setRequired();
  f.addField(Count, "count").setDocumentation("number of uses").setDefault(false);
  f.addArray(Users, "users").setItemName("user").setDocumentation("users of the object");
  f.addLabel(Id, "id").setDocumentation("user id");
  f.addField(Where, "where").setDocumentation("location of the use");
  // Takes the tag of the array it closes and adds an entry of its own, which is why five tags give
  // six fields.
  f.endArray(Users);
  f.endDefinition();
}

// The closing entry of an array carries the tag of the array, so the set merges the two and the
// result lists tags, not table entries.
std::set<int32_t> selectedTags(const Fieldable &f) {
  std::set<int32_t> tags;
  for (const Field &field : f.fields())
    if (f.isSelected(field))
      tags.insert(field.tag);
  return tags;
}

TEST(ReportFields, ExampleTableAndItsInformation) {
  // The table holds the definition and is shared by the Fieldable objects built on it. The first
  // complete definition fills it and later ones are ignored, so a test that defines different
  // fields needs a table of its own.
  static FieldTable table;
  Fieldable first(table);
  defineExample(first);
  const std::vector<Field> &fields = first.fields();
  ASSERT_EQ(fields.size(), 6u);
  // A label is listed twice, among the labels and among the members, while where is a member
  // alone. endIndex of the array and arrayIndex of the closing entry point at each other: 2 to 5
  // and back.
  EXPECT_EQ(fields[2].labels, std::vector<int32_t>{3});
  EXPECT_EQ(fields[2].members, (std::vector<int32_t>{3, 4}));
  EXPECT_EQ(fields[2].endIndex, 5);
  EXPECT_EQ(fields[3].itemName, "id");
  EXPECT_TRUE(fields[3].isLabel);
  EXPECT_EQ(fields[5].kind, FieldKind::ArrayEnd);
  EXPECT_EQ(fields[5].tag, 2);
  EXPECT_EQ(fields[5].itemName, "user");
  EXPECT_EQ(fields[5].arrayIndex, 2);
  // The closing entry at index 5 has no line here. The row for count has an empty Dft column
  // because of setDefault(false).
  const char *information = "\n% Field information:\n"
                            "% Tag Name               Ary Lbl Dft Rqd  Documentation\n"
                            "%   0 name                       Dft Rqd  name of the object\n"
                            "%   1 count                               number of uses\n"
                            "%   2 users              Ary     Dft      users of the object\n"
                            "%   3 id                     Lbl Dft      user id\n"
                            "%   4 where                      Dft      location of the use\n";
  std::ostringstream out;
  first.writeFieldInformation(out);
  EXPECT_EQ(out.str(), information);

  // A second object of the class builds nothing; setters on the inert field do nothing.
  Fieldable second(table);
  second.beginDefinition();
  // Once the table is filled, addField returns a field of kind None, so that the chained setters
  // still have something to work on without touching the real table.
  Field &inert = second.addField(7, "other").setDocumentation("x").setRequired();
  EXPECT_EQ(inert.kind, FieldKind::None);
  EXPECT_TRUE(inert.documentation.empty());
  second.endDefinition();
  std::ostringstream again;
  second.writeFieldInformation(again);
  EXPECT_EQ(again.str(), information);
}

TEST(ReportFields, SelectionOfTheExampleTable) {
  static FieldTable table;
  const struct {
    std::vector<std::string> named;
    // Naming a default field narrows the report: name alone leaves {0}. Naming where brings the
    // required name, the array around it and the label id. count is not a default, so naming it
    // adds to the defaults instead. Naming a field twice cancels it, and with nothing left
    // selected the defaults return.
    std::set<int32_t> selected;
  } cases[] = {
      {{}, {0, 2, 3, 4}},
      {{"count"}, {0, 1, 2, 3, 4}},
      {{"name"}, {0}},
      {{"where"}, {0, 2, 3, 4}},
      {{"users"}, {0, 2, 3, 4}},
      {{"name", "name"}, {0, 2, 3, 4}},
  };
  for (const auto &c : cases) {
    // The selection belongs to the object, not to the shared table, so a new object starts without
    // the names chosen in the previous case.
    Fieldable f(table);
    defineExample(f);
    for (const std::string &name : c.named)
      EXPECT_TRUE(f.selectField(name, false));
    // Must follow the last selectField: it turns the names chosen so far into the final set by
    // adding required fields, enclosing arrays, labels and, where they apply, the defaults.
    f.completeSelection();
    EXPECT_EQ(selectedTags(f), c.selected) << testing::PrintToString(c.named);
  }
  Fieldable f(table);
  defineExample(f);
  EXPECT_FALSE(f.selectField("", false));
  EXPECT_FALSE(f.selectField("id", false)); // a label has no name of its own
  EXPECT_FALSE(f.selectField("nothing", false));
}

TEST(ReportFields, HiddenFieldsAndDeepArrays) {
  static FieldTable table;
  auto define = [](Fieldable &f) {
    f.beginDefinition();
    f.addField(0, "index").setHidden().setRequired();
    f.addField(1, "top").setRequired();
    f.addArray(2, "outer");
    f.addArray(3, "middle");
    f.addArray(4, "inner");
    f.addField(5, "deep");
    // Nested arrays are closed from the inside out, with the tags in the reverse order of their
    // addArray calls.
    f.endArray(4);
    f.endArray(3);
    f.endArray(2);
    f.endDefinition();
  };
  Fieldable f(table);
  define(f);
  // The second argument admits hidden fields. Without it a hidden name is refused just like an
  // unknown one.
  EXPECT_FALSE(f.selectField("index", false));
  EXPECT_TRUE(f.selectField("index", true));
  std::ostringstream out;
  f.writeFieldInformation(out);
  EXPECT_EQ(out.str().find("index"), std::string::npos);
  EXPECT_FALSE(f.fields()[0].isDefault);

  // A scalar three arrays deep selects every array around it.
  Fieldable deep(table);
  define(deep);
  EXPECT_TRUE(deep.selectField("deep", false));
  // None of the tags 2, 3 and 4 was named; they are added because a value in the inner array can
  // be reached only through the arrays around it.
  deep.completeSelection();
  EXPECT_EQ(selectedTags(deep), (std::set<int32_t>{0, 1, 2, 3, 4, 5})); // required fields too
}

TEST(ReportFilters, SelectionAndInformation) {
  Formatter filters;
  // The tag doubles as the bit number in the selection, which is why choosing "all" is checked
  // through bit 0.
  filters.addFilter(0, "all").setDocumentation("include all variables");
  filters.addFilter(1, "longer_name").setDocumentation("pushes the text");
  EXPECT_TRUE(filters.selectFilter("all", false));
  EXPECT_TRUE(filters.selectFilter("all", false)); // set, not toggled
  EXPECT_TRUE(filters.filterSelection().testBit(0));
  EXPECT_FALSE(filters.selectFilter("none", true));
  std::ostringstream out;
  filters.writeFilterInformation(out);
  // Names are padded to eight characters and followed by two blanks. longer_name has eleven, so it
  // pushes its documentation to the right instead of being cut.
  EXPECT_EQ(out.str(), "\n% Filter information:\n% Tag Name      Documentation\n"
                       "%   0 all       include all variables\n"
                       "%   1 longer_name  pushes the text\n");
  Report a("r"), b("r");
  EXPECT_TRUE(a.parseReportFormat("csv"));
  for (const char *word : {"CSV", "Json", "", "yaml"})
    EXPECT_FALSE(a.parseReportFormat(word)) << word;
  // Format words are matched with their exact case, and the four refused words leave the csv
  // chosen before them in place.
  EXPECT_EQ(a.formatCode, FormatCsv);
  b.parseReportFormat("csv");
  a.outputFile = "a.csv";
  b.outputFile = "b.csv";
  // Name and format agree at this point, so the output file alone makes the two reports differ.
  EXPECT_FALSE(a == b);
  b.outputFile = "a.csv";
  EXPECT_TRUE(a == b);
}

/// A producer of the example rows.
class ExampleProduce : public IndexedProduce {
public:
  // The base is initialised before rows_, so rows.size() is read before the rows are moved away.
  // Text goes to the caller's string, which has to outlive the producer.
  ExampleProduce(const Report &report, std::string &out, const Fieldable &f, std::vector<Row> rows)
      : IndexedProduce(report, std::make_unique<Writer>(report, out), report.formatCode, f, rows.size()),
        rows_(std::move(rows)) {}
  bool hasRow() override { return rowIndex_ < rowCount_; }
  // Starts the walk over the users of the current row again. Returning false for a row without
  // users matters because fieldValue indexes users[user_] without a check.
  bool firstElement(const Field &) override {
    user_ = 0;
    return !row().users.empty();
  }
  // Steps first and tests afterwards: with two users it returns true at 1 and false at 2. After
  // false, user_ lies past the end, so no element value may be asked for until firstElement has
  // succeeded again.
  bool nextElement(const Field &) override { return ++user_ < row().users.size(); }
  // Values go through format(), so one producer serves the four formats and the escaping is left
  // to the format in use.
  std::string fieldValue(const Field &field) override {
    switch (field.tag) {
    case Name: return format().formatString(row().name);
    case Count: return format().formatString(row().count);
    case Id: return format().formatString(row().users[user_].id);
    case Where: return format().formatLocation(row().users[user_].line, row().users[user_].file, field);
    default: return format().formatString("lines");
    }
  }

private:
  const Row &row() const { return rows_[rowIndex_]; }
  std::vector<Row> rows_;
  size_t user_ = 0;
};

// The rows are taken by value, so a table of cases keeps its own copy when they are moved on into
// the producer.
std::string produce(int32_t formatCode, const Fieldable &f, std::vector<Row> rows, const char *name = "example") {
  Report report(name);
  report.formatCode = formatCode;
  std::string out;
  // The producer is a temporary and is destroyed, with its writer, at the end of this statement,
  // before out is returned.
  EXPECT_TRUE(ExampleProduce(report, out, f, std::move(rows)).produceReport());
  return out;
}

TEST(ReportFormats, WorkedExamples) {
  // Text: widths, a leading index column that indents the continuation lines.
  static FieldTable textTable;
  Fieldable text(textTable);
  text.groupRows = true;
  text.beginDefinition();
  // The tags are reused here: the name member of a row holds the index and count holds the name.
  // Width 5 plus a suffix of 2 makes 7, the same as setIndentAfter, so continuation lines begin
  // under the name column.
  text.addField(Name, "index").setTextHeader("Index").setTextWidth(5).setTextAlign(3).setTextSuffix(2).setIndentAfter(7);
  text.addField(Count, "name").setTextHeader("Name").setTextWidth(10).setTextAlign(0).setTextSuffix(2);
  // The heading "Users:" appears once before the first user, and a row without users, such as
  // beta, shows no heading at all.
  text.addArray(Users, "users").setTextNewLine().setTextIndent().setTextHeadingOnce().setTextPrefix("Users:");
  text.addLabel(Id, "id").setTextNewLine().setTextIndent().setTextPrefix("  user ");
  text.addField(Where, "where").setTextPrefix(" at ").setTextHeader("");
  text.endArray(Users);
  text.endDefinition();
  text.completeSelection();

  // CSV: a quoted name, the array one listed cell.
  static FieldTable csvTable;
  Fieldable csv(csvTable);
  csv.groupRows = true;
  csv.beginDefinition();
  csv.addField(Name, "name").setQuoted();
  csv.addField(Count, "count");
  // The users of a row share one quoted cell, so quotes inside it are doubled a second time round:
  // "x.c" becomes ""x.c"". A row without users still writes "" to keep the number of columns.
  csv.addArray(Users, "users").setListQuoted();
  csv.addLabel(Id, "id");
  csv.addField(Where, "where").setCsvHeader("");
  csv.endArray(Users);
  csv.endDefinition();
  csv.completeSelection();

  // JSON and XML: the example table, where raw (a location); XML names the row by the
  // object's name.
  static FieldTable structuredTable;
  Fieldable structured(structuredTable);
  structured.groupRows = true;
  structured.beginDefinition();
  // The item name becomes the JSON key "object" and the XML element of the row, while the
  // attribute setting moves the value into that element, as in <object name="alpha">.
  structured.addField(Name, "name").setItemName("object").setXmlAttribute("name");
  structured.addField(Count, "count");
  structured.addArray(Users, "users").setItemName("user");
  structured.addLabel(Id, "id");
  // In JSON the location is itself an object, so it has to be written raw; as quoted text it would
  // be a string. In XML it becomes an element with attributes and no content.
  structured.addField(Where, "where").setRaw().setXmlEmptyElement();
  structured.endArray(Users);
  structured.endDefinition();
  structured.completeSelection();

  // Missing values differ by format: CSV keeps empty cells because columns are positional, whereas
  // JSON and XML leave out an empty array and a location without a line.
  const struct {
    const char *what;
    int32_t format;
    const Fieldable *fields;
    std::vector<Row> rows;
    const char *expected;
  } cases[] = {
      {"text", FormatText, &text,
       {{"0", "alpha", {{"u1", 12, "x.c"}, {"u2", 7, "y.c"}}}, {"1", "beta", {}}},
       "Index  Name        \n"
       "    0  alpha       \n"
       "       Users:\n"
       "         user u1 at 12 \"x.c\"\n"
       "         user u2 at 7 \"y.c\"\n"
       "    1  beta        \n"},
      // A location without a line keeps its two cells.
      {"csv", FormatCsv, &csv,
       {{"a\"b", "3", {{"u1", 12, "x.c"}, {"u2", 0, ""}}}, {"c", "0", {}}},
       "name,count,users\n"
       "\"a\"\"b\",3,\"u1,12,\"\"x.c\"\",u2,,\"\n"
       "\"c\",0,\"\"\n"},
      {"json", FormatJson, &structured,
       {{"alpha", "3", {{"u1", 12, "x.c"}, {"u2", 0, ""}}}, {"be\"ta", "0", {}}},
       "{\n"
       "  \"name\": \"example\",\n"
       "  \"report\": [\n"
       "    {\n"
       "      \"object\": \"alpha\",\n"
       "      \"count\": 3,\n"
       "      \"users\": [\n"
       "        {\n"
       "          \"id\": \"u1\",\n"
       "          \"where\": { \"line\": 12, \"file\": \"x.c\" }\n"
       "        },\n"
       "        {\n"
       "          \"id\": \"u2\"\n"
       "        }\n"
       "      ]\n"
       "    },\n"
       "    {\n"
       "      \"object\": \"be\\\"ta\",\n"
       "      \"count\": 0\n"
       "    }\n"
       "  ]\n"
       "}\n"},
      {"xml", FormatXml, &structured,
       {{"alpha", "3", {{"u1", 12, "x.c"}, {"u2", 0, ""}}}, {"b<e", "0", {}}},
       "<report name=\"example\">\n"
       "  <object name=\"alpha\">\n"
       "    <count>3</count>\n"
       "    <users>\n"
       "      <user id=\"u1\">\n"
       "        <where line=\"12\" file=\"x.c\" />\n"
       "      </user>\n"
       "      <user id=\"u2\">\n"
       "      </user>\n"
       "    </users>\n"
       "  </object>\n"
       "  <object name=\"b&lt;e\">\n"
       "    <count>0</count>\n"
       "  </object>\n"
       "</report>\n"},
      // A report without rows is still written, with its header.
      {"empty csv", FormatCsv, &csv, {}, "name,count,users\n"},
      {"empty json", FormatJson, &structured, {}, "{\n  \"name\": \"example\",\n  \"report\": [\n  ]\n}\n"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(produce(c.format, *c.fields, c.rows), c.expected) << c.what;
}

TEST(ReportFormats, AnonymousArrays) {
  static FieldTable table;
  Fieldable f(table);
  f.groupRows = true;
  f.beginDefinition();
  f.addField(Name, "name").setItemName("object").setXmlAttribute("name");
  // The array has an item name but no name of its own to select by. Its elements are bare values:
  // JSON lists 3 and 9 directly, and XML wraps each in the element line, taken from the member
  // field.
  f.addAnonymousArray(Users).setItemName("lines");
  f.addField(Where, "line");
  f.endArray(Users);
  f.endDefinition();
  f.completeSelection();
  class Lines : public IndexedProduce {
  public:
    Lines(const Report &r, std::string &out, const Fieldable &f)
        : IndexedProduce(r, std::make_unique<Writer>(r, out), r.formatCode, f, 1) {}
    bool hasRow() override { return rowIndex_ < rowCount_; }
    // Assigns and compares in one expression: it restarts the walk and yields true, as this array
    // has two elements in its single row.
    bool firstElement(const Field &) override { return (element_ = 0) == 0; }
    bool nextElement(const Field &) override { return ++element_ < 2; }
    std::string fieldValue(const Field &field) override {
      return field.tag == Name ? "o" : format().formatUnsigned(element_ == 0 ? 3 : 9);
    }
    size_t element_ = 0;
  };
  const struct {
    int32_t format;
    const char *expected;
  } cases[] = {
      {FormatJson, "{\n  \"name\": \"n\",\n  \"report\": [\n    {\n      \"object\": \"o\",\n      \"lines\": [\n"
                   "        3,\n        9\n      ]\n    }\n  ]\n}\n"},
      {FormatXml, "<report name=\"n\">\n  <object name=\"o\">\n    <lines>\n      <line>3</line>\n"
                  "      <line>9</line>\n    </lines>\n  </object>\n</report>\n"},
  };
  for (const auto &c : cases) {
    Report r("n");
    r.formatCode = c.format;
    std::string out;
    EXPECT_TRUE(Lines(r, out, f).produceReport());
    EXPECT_EQ(out, c.expected);
  }
}

TEST(ReportFormats, ValuesAndEscapes) {
  JsonFormat json;
  // These look like numbers or plain words but are not valid JSON literals, so they must be
  // quoted. 007 fails on its leading zeros, and 1. and .5 lack digits on one side of the point.
  for (const char *text : {"007", "1.", ".5", "+1", "-", "1e", "", "yes"})
    EXPECT_EQ(jsonLiteral(json, text), "\"" + std::string(text) + "\"") << text;
  for (const char *number : {"0", "-0", "12.50", "1E+5", "true", "null"})
    EXPECT_EQ(jsonLiteral(json, number), number);
  // A name field stays text even when it reads as a number.
  Field name(0, -1, FieldKind::Scalar, "thread");
  name.setNameValue();
  EXPECT_EQ(json.scalarText(name, "42"), "\"thread\": \"42\"");
  EXPECT_EQ(json.escape(std::string("a\x1b\b/\xff\xc3\xa9", 7)), "a\\u001b\\u0008/\\u00ff\xc3\xa9");

  XmlFormat xml;
  EXPECT_EQ(xml.escape("<&>'\""), "&lt;&amp;&gt;&apos;&quot;");
  EXPECT_EQ(xml.escape(std::string("a\x01\tb\xff", 5)), "a\tb"); // bytes XML 1.0 forbids are left out
  Field label(3, 2, FieldKind::Scalar, "");
  label.setItemName("id");
  // An empty label yields no attribute at all, not an empty one. Otherwise the text starts with a
  // blank, so it can be appended straight to the element name.
  EXPECT_EQ(xml.labelText(label, ""), "");
  EXPECT_EQ(xml.labelText(label, "a\"b"), " id=\"a&quot;b\"");

  CsvFormat csv;
  Field where(4, -1, FieldKind::Scalar, "where");
  EXPECT_EQ(csv.formatLocation(3, "a\"b.c", where), "3,\"a\"\"b.c\"");
  // The comma stays although both parts are empty, so a missing location still fills two cells and
  // later columns do not shift.
  EXPECT_EQ(csv.formatLocation(0, "", where), ",");
  EXPECT_EQ(csv.formatTriState(2), "?");
  TextFormat text;
  // A value outside the known states gives question marks, one in CSV and three in text.
  EXPECT_EQ(text.formatTriState(255), "???");
  // The list comes out sorted, not in the order given.
  EXPECT_EQ(text.formatList({"b", "a"}), "a, b");
  EXPECT_EQ(text.formatReal(3.5), "3.500000");
  // Text output is meant for reading, so the inner quote is not escaped, unlike in the other three
  // formats.
  EXPECT_EQ(text.quote("a\"b"), "\"a\"b\"");

  // Alignment 0 pads on the right and 3 on the left. 1 and 2 both centre and differ in where an
  // odd blank goes: of five blanks, 1 puts two in front and 2 puts three. A value wider than the
  // field is kept whole.
  const struct {
    const char *value;
    uint32_t width;
    int32_t align;
    const char *padded;
  } pads[] = {{"abc", 8, 1, "  abc   "}, {"abc", 8, 2, "   abc  "}, {"abc", 8, 0, "abc     "},
              {"abc", 8, 3, "     abc"}, {"abcdef", 3, 3, "abcdef"},  {"abc", 0, 3, "abc"}};
  for (const auto &p : pads)
    EXPECT_EQ(padText(p.value, p.width, p.align), p.padded);

  text.depth = 2;
  text.extra = 3;
  // Two blanks per level plus the extra: 2 * 2 + 3 = 7.
  EXPECT_EQ(text.indentation(), std::string(7, ' '));

  EXPECT_EQ(csvCell("a,b"), "\"a,b\"");
  EXPECT_EQ(csvCell("plain"), "plain");
  // The second argument replaces a character XML forbids, whereas XmlFormat::escape above drops
  // it.
  EXPECT_EQ(escapeXml("\x01", "?"), "?");
}

TEST(ReportProduction, UnselectedArrayIsPassedOver) {
  static FieldTable table;
  Fieldable f(table);
  defineExample(f);
  // name is a default field, so naming it narrows the selection to itself. The count "1" therefore
  // disappears from the output along with the users.
  EXPECT_TRUE(f.selectField("name", false));
  f.completeSelection(); // only name: the array is passed over, its elements never asked for
  EXPECT_EQ(produce(FormatCsv, f, {{"a", "1", {{"u", 1, "f"}}}}), "name\na\n");
}

} // namespace
