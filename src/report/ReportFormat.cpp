/*
 * Holds the filter table, the helpers common to the output formats, and the text and CSV formats.
 * The text format is driven by the layout settings of each field, and its header repeats the same
 * prefix, width and suffix so that titles stand over their columns. The CSV format flattens a row
 * into cells and remembers between calls whether the next cell needs a comma and how many quoted
 * arrays are open. Both read the field table for their header, so setFieldable has to come before
 * headerText.
 */
#include "report/ReportFormat.h"

#include "core/InternalError.h"
#include "report/Escape.h"

#include <cstdio>

namespace tarvex::report {

Filter &Formatter::addFilter(int32_t tag, const std::string &name) {
  filters_.push_back({name, "", tag});
  // The reference points into the vector and is good only until the next addFilter or
  // clearFilters.
  return filters_.back();
}

const Filter *Formatter::findFilter(const std::string &name) const {
  // With duplicate names the first one added is found; a later one cannot be selected by name.
  for (const Filter &filter : filters_)
    if (filter.name == name)
      return &filter;
  return nullptr;
}

bool Formatter::selectFilter(const std::string &name, bool) {
  const Filter *filter = findFilter(name);
  if (!filter)
    return false;
  // The tag serves as a bit number, so it must not be negative: -1 would become 4294967295.
  filterSelection_.setBit(uint32_t(filter->tag));
  return true;
}

void Formatter::writeFilterInformation(std::ostream &out) const {
  out << "\n% Filter information:\n% Tag Name      Documentation\n";
  for (const Filter &filter : filters_) {
    char tag[16];
    std::snprintf(tag, sizeof tag, "%4d", int(filter.tag));
    std::string name = filter.name;
    // Short names are padded to line up with the heading; longer ones are kept whole and push the
    // documentation right.
    if (name.size() < 8)
      name.resize(8, ' ');
    out << "%" << tag << " " << name << "  " << filter.documentation << "\n";
  }
}

std::string ReportFormat::formatReal(double value) {
  char text[64];
  // Fixed notation with six decimals: 1.5 becomes 1.500000.
  std::snprintf(text, sizeof text, "%f", value);
  return text;
}

void ReportFormat::decreaseDepth() {
  // A close without a matching open stops here instead of letting the indentation go negative.
  TRVX_CHECK(depth > 0);
  --depth;
}

void ReportFormat::removeExtra(int32_t amount) {
  TRVX_CHECK(amount <= extra);
  extra -= amount;
}

void ReportFormat::popState() {
  TRVX_CHECK(!states_.empty());
  depth = states_.back().first;
  extra = states_.back().second;
  states_.pop_back();
}

const Fieldable &ReportFormat::fieldable() const {
  TRVX_CHECK(fieldable_ != nullptr);
  return *fieldable_;
}

std::unique_ptr<ReportFormat> createReportFormat(int32_t formatCode) {
  switch (formatCode) {
  case FormatCsv: return std::make_unique<CsvFormat>();
  case FormatJson: return std::make_unique<JsonFormat>();
  case FormatText: return std::make_unique<TextFormat>();
  case FormatXml: return std::make_unique<XmlFormat>();
  // FormatNone ends here as well, so a format must be chosen before a producer is built.
  default: TRVX_UNREACHABLE();
  }
}

std::string padText(const std::string &value, uint32_t width, int32_t align) {
  // Too long a value is never cut. The test also keeps the unsigned subtraction below from
  // wrapping.
  if (width == 0 || value.size() >= width)
    return value;
  const size_t d = width - value.size();
  // For "ab" in width 7 there are 5 blanks: alignment 1 puts 2 before and 3 after, alignment 2
  // puts 3 before and 2 after.
  switch (align) {
  case 0: return value + std::string(d, ' ');
  case 1: return std::string(d / 2, ' ') + value + std::string(d - d / 2, ' ');
  case 2: return std::string(d - d / 2, ' ') + value + std::string(d / 2, ' ');
  default: return std::string(d, ' ') + value;
  }
}

std::string ReportFormat::joinNames(const NameSet &names, const char *separator) {
  std::string text;
  bool first = true;
  for (const std::string &name : names) {
    // A flag rather than a test for empty text, because the first name may itself be empty: "" and
    // "a" give ",a".
    if (!first)
      text += separator;
    first = false;
    text += formatString(name);
  }
  return text;
}

// Text: aligned columns, continuation lines for arrays.

std::string TextFormat::formatList(const NameSet &names) { return joinNames(names, ", "); }

std::string TextFormat::formatLocation(uint64_t line, const std::string &file, const Field &field) {
  if (line == 0)
    return {};
  // Only the number is padded. The result is then longer than the width, so scalarText adds no
  // further blanks for the same field.
  return padText(std::to_string(line), field.textWidth, field.textAlign) + " " + quote(file);
}

std::string TextFormat::scalarText(const Field &field, const std::string &value) {
  // An empty value takes its prefix, padding and suffix with it, so the fields after it move left.
  if (value.empty())
    return {};
  std::string text;
  if (field.textNewLine)
    text += "\n";
  if (field.textIndent)
    text += indentation();
  return text + field.textPrefix + padText(value, field.textWidth, field.textAlign) + field.textSuffix;
}

std::string TextFormat::arrayBeginText(const Field &array, const std::string &, bool first) {
  // With textHeadingOnce the prefix and suffix appear before the first element only.
  if (array.textHeadingOnce && !first)
    return {};
  std::string text;
  if (array.textNewLine)
    text += "\n";
  if (array.textIndent)
    text += indentation();
  return text + array.textPrefix + array.textSuffix;
}

std::string TextFormat::arrayNextText(const Field &array, const std::string &labels) {
  if (array.name.empty())
    return {};
  return arrayEndText(array, labels) + arrayBeginText(array, labels, false);
}

std::string TextFormat::headerText(const std::string &) {
  std::string text;
  for (const Field &field : fieldable().fields())
    if (field.kind == FieldKind::Scalar && fieldable().isSelected(field) && !field.textHeader.empty())
      text += std::string(field.textPrefix.size(), ' ') + padText(field.textHeader, field.textWidth, field.textAlign) +
              std::string(field.textSuffix.size(), ' ');
  return text.empty() ? text : text + "\n";
}

// CSV: one line per row, arrays flattened, a listed array one quoted cell.

std::string CsvFormat::formatList(const NameSet &names) { return joinNames(names, ","); }

std::string CsvFormat::formatLocation(uint64_t line, const std::string &file, const Field &) {
  // A location fills two cells, also when there is none.
  if (line == 0)
    return ",";
  return std::to_string(line) + "," + quote(escape(file));
}

std::string CsvFormat::escape(const std::string &text) { return doubleCsvQuotes(text); }

std::string CsvFormat::scalarText(const Field &field, const std::string &value) {
  // Unlike in the text format, an empty value still makes a cell, which keeps later cells under
  // their headings.
  std::string text;
  if (needSeparator)
    text = ",";
  needSeparator = true;
  // An unquoted value goes out as it stands, so the comma from formatLocation really separates two
  // cells.
  std::string cell = field.quoted ? quote(escape(value)) : value;
  // Inside one listed array a quoted value is escaped twice: first its text, then the result with
  // its quotes on.
  for (int32_t i = 0; i < quoteDepth; ++i)
    cell = escape(cell);
  return text + cell;
}

std::string CsvFormat::arrayBeginText(const Field &array, const std::string &, bool) {
  std::string text;
  if (needSeparator)
    text = ",";
  // The array's own comma is already out, so the first member must not add another. Elements 1 and
  // 2 after a cell x give x,"1,2".
  needSeparator = false;
  if (array.listQuoted) {
    text += "\"";
    ++quoteDepth;
  }
  return text;
}

std::string CsvFormat::arrayNextText(const Field &, const std::string &) {
  // The comma returned here stands before the next element, whose first member therefore adds
  // none.
  needSeparator = false;
  return ",";
}

std::string CsvFormat::arrayEndText(const Field &array, const std::string &) {
  needSeparator = true;
  if (!array.listQuoted)
    return {};
  --quoteDepth;
  return "\"";
}

std::string CsvFormat::emptyArrayText(const Field &array) {
  std::string text;
  if (needSeparator)
    text = ",";
  if (array.listQuoted)
    text += "\"\"";
  // The array counts as one empty cell. If it comes first in the row and is not listed, nothing is
  // written and the next cell's comma marks it.
  needSeparator = true;
  return text;
}

std::string CsvFormat::rowBeginText() {
  needSeparator = false;
  return {};
}

std::string CsvFormat::headerText(const std::string &) {
  std::string text;
  // Arrays may carry a heading too, so the kind is not tested here as it is in the text header.
  for (const Field &field : fieldable().fields())
    if (fieldable().isSelected(field) && !field.csvHeader.empty())
      text += (text.empty() ? "" : ",") + field.csvHeader;
  return text.empty() ? text : text + "\n";
}

} // namespace tarvex::report
