// The filter table of a report and the output formats: text, CSV, JSON and XML. A format
// turns single values into text and supplies the text of every output event of the
// producer (header, row, field, array, trailer).
#pragma once
#include "metrics/BitSet.h"
#include "report/Field.h"

#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace tarvex::report {

// One named row filter. Its tag is the number of its bit in the selection, so two filters with the
// same tag could not be told apart there.
struct Filter {
  std::string name, documentation;
  int32_t tag = 0;
  // Returns the filter itself, so the text can be chained directly onto addFilter while that
  // reference still holds.
  Filter &setDocumentation(const std::string &text) {
    documentation = text;
    return *this;
  }
};

/// The named row filters of a report.
class Formatter {
public:
  virtual ~Formatter() = default;
  Filter &addFilter(int32_t tag, const std::string &name);
  const Filter *findFilter(const std::string &name) const;
  /// Sets (never toggles) the filter's bit; false for an unknown name.
  bool selectFilter(const std::string &name, bool allowHidden);
  void writeFilterInformation(std::ostream &out) const;
  // Indexed by filter tag, not by position in the table.
  const BitSet &filterSelection() const { return filterSelection_; }
  // Empties the table only; bits already set in the selection stay set.
  void clearFilters() { filters_.clear(); }

private:
  std::vector<Filter> filters_;
  BitSet filterSelection_;
};

using NameSet = std::set<std::string>;

// The interface between producer and output. The value functions turn a single value into text;
// the event functions return the piece to be written at that point and may change the format's
// state, so each must be called once per event and in output order. Most events default to no
// text, and a format overrides those it needs; lists, locations and the header have no default.
class ReportFormat {
public:
  virtual ~ReportFormat() = default;
  // True leaves the field out of the row even when it is selected; for an array, its members are
  // passed over too.
  virtual bool skipField(const Field &field) { return false; }
  virtual std::string formatBool(bool value) { return value ? "1" : "0"; }
  virtual std::string formatReal(double value);
  virtual std::string formatList(const NameSet &names) = 0;
  virtual std::string formatInteger(int64_t value) { return std::to_string(value); }
  virtual std::string formatLocation(uint64_t line, const std::string &file, const Field &field) = 0;
  // Applied by joinNames to each name of a list, so an override changes list entries as well.
  virtual std::string formatString(const std::string &value) { return value; }
  // Any value other than 0 and 1 counts as unknown.
  virtual std::string formatTriState(uint8_t value) { return value == 0 ? "0" : value == 1 ? "1" : "?"; }
  virtual std::string formatUnsigned(uint64_t value) { return std::to_string(value); }
  virtual std::string scalarText(const Field &field, const std::string &value) { return value; }
  virtual std::string placeholderText(const Field &field) { return {}; }
  virtual std::string listSeparator(const Field &field) { return ","; }
  // Called once the field's text is written, so a change of indentation made here affects only
  // what follows.
  virtual void afterField(const Field &field) {}
  // Called between two elements, when the next one is already current; the labels belong to that
  // new element.
  virtual std::string arrayNextText(const Field &array, const std::string &labels) { return {}; }
  // Stands in for the begin, members and end of an array without elements, so it must supply
  // everything the row still needs for it.
  virtual std::string emptyArrayText(const Field &array) { return {}; }
  virtual std::string labelText(const Field &label, const std::string &value) { return {}; }
  // The producer passes true for `first`; TextFormat passes false when it repeats the heading for
  // a later element.
  virtual std::string arrayBeginText(const Field &array, const std::string &labels, bool first) { return {}; }
  virtual std::string arrayEndText(const Field &array, const std::string &labels) { return {}; }
  // While this is false the producer neither fetches label values nor calls labelText, and the
  // array events receive empty labels.
  virtual bool wantsLabels() { return false; }
  virtual std::string rowBeginText() { return {}; }
  virtual std::string rowEndText() { return {}; }
  virtual std::string headerText(const std::string &reportName) = 0;
  virtual std::string trailerText(const std::string &reportName) { return {}; }
  virtual std::string escape(const std::string &text) { return text; }
  // Adds the quotes only; text that may contain quotes must go through escape first.
  virtual std::string quote(const std::string &text) { return "\"" + text + "\""; }

  // Depth 2 with unit 2 and extra 3 gives 7 blanks. The sum must not be negative, since it is
  // converted to an unsigned length.
  std::string indentation() const { return std::string(size_t(depth * indentUnit + extra), ' '); }
  std::string newLineIndentation() const { return "\n" + indentation(); }
  void increaseDepth() { ++depth; }
  void decreaseDepth();
  // Lasts until removeExtra takes it back or popState restores an earlier value.
  void addExtra(int32_t amount) { extra += amount; }
  void removeExtra(int32_t amount);
  // Each call needs a matching popState; the saved values nest.
  void pushState() { states_.emplace_back(depth, extra); }
  void popState();
  // Keeps the pointer without owning it, so the object must outlive its use by this format.
  void setFieldable(const Fieldable *fieldable) { fieldable_ = fieldable; }
  const Fieldable &fieldable() const;
  /// The names in the set's order, each through `formatString`, joined by `separator`.
  std::string joinNames(const NameSet &names, const char *separator);

  // Depth counts nesting levels, each indentUnit blanks wide, while extra counts single blanks on
  // top.
  int32_t depth = 0, extra = 0, indentUnit = 2;

private:
  // Saved depth first, then extra.
  std::vector<std::pair<int32_t, int32_t>> states_;
  const Fieldable *fieldable_ = nullptr;
};

/// The format of a format code (csv, json, text, xml).
std::unique_ptr<ReportFormat> createReportFormat(int32_t formatCode);

/// `value` widened to `width` bytes: 0 left, 1 centred (odd blank right), 2 centred (odd
/// blank left), anything else right.
std::string padText(const std::string &value, uint32_t width, int32_t align);

// Readable columns. Arrays have no closing text and an empty array leaves no trace, because those
// events keep the empty default.
class TextFormat : public ReportFormat {
public:
  std::string formatBool(bool value) override { return value ? "yes" : "no"; }
  std::string formatList(const NameSet &names) override;
  std::string formatLocation(uint64_t line, const std::string &file, const Field &field) override;
  std::string formatTriState(uint8_t value) override { return value == 0 ? "no" : value == 1 ? "yes" : "???"; }
  std::string listSeparator(const Field &) override { return ", "; }
  std::string scalarText(const Field &field, const std::string &value) override;
  // The added indentation adds up from field to field; with groupRows the producer restores the
  // old value after the row.
  void afterField(const Field &field) override { addExtra(field.indentAfter); }
  std::string arrayBeginText(const Field &array, const std::string &labels, bool first) override;
  std::string arrayNextText(const Field &array, const std::string &labels) override;
  std::string rowEndText() override { return "\n"; }
  std::string headerText(const std::string &reportName) override;
};

class CsvFormat : public ReportFormat {
public:
  std::string formatList(const NameSet &names) override;
  std::string formatLocation(uint64_t line, const std::string &file, const Field &field) override;
  std::string escape(const std::string &text) override;
  std::string scalarText(const Field &field, const std::string &value) override;
  std::string arrayBeginText(const Field &array, const std::string &labels, bool first) override;
  std::string arrayNextText(const Field &array, const std::string &labels) override;
  std::string arrayEndText(const Field &array, const std::string &labels) override;
  std::string emptyArrayText(const Field &array) override;
  std::string rowBeginText() override;
  std::string rowEndText() override { return "\n"; }
  std::string headerText(const std::string &reportName) override;

  // The number of listed arrays now open; scalarText escapes a cell once more for each.
  int32_t quoteDepth = 0;
  // Whether a cell has already been written that the next one must be separated from; cleared at
  // the start of a row.
  bool needSeparator = false;
};

/// `value` when it is true, false, null or a JSON number; otherwise a quoted, escaped
/// JSON string.
std::string jsonLiteral(ReportFormat &format, const std::string &value);

// Nested objects and arrays with line breaks and indentation. Values arrive as plain text and
// become JSON literals in scalarText, so the value functions, apart from formatLocation, add no
// quotes.
class JsonFormat : public ReportFormat {
public:
  std::string formatBool(bool value) override { return value ? "true" : "false"; }
  std::string formatList(const NameSet &names) override;
  std::string formatLocation(uint64_t line, const std::string &file, const Field &field) override;
  std::string escape(const std::string &text) override;
  std::string scalarText(const Field &field, const std::string &value) override;
  std::string arrayBeginText(const Field &array, const std::string &labels, bool first) override;
  std::string arrayNextText(const Field &array, const std::string &labels) override;
  std::string arrayEndText(const Field &array, const std::string &labels) override;
  std::string rowBeginText() override;
  // Closes the brace opened by rowBeginText and leaves the state that gives the next row its
  // comma.
  std::string rowEndText() override { return closeObject(); }
  std::string headerText(const std::string &reportName) override;
  std::string trailerText(const std::string &reportName) override;

  // 0 before any output, 1 right after an opening bracket, 2 after a complete item. Code that
  // writes an item without the helpers must set it too.
  int32_t jsonState = 0;
  // Set inside an unnamed array, where scalars are written without their itemName.
  bool noKeys = false;

private:
  // Only reads the state; the caller must set the new one after using the text.
  std::string prefix() const;
  std::string open(const std::string &key, const char *bracket);
  std::string close(const char *bracket);
  std::string closeObject() { return close("}"); }
  std::string keyValue(const std::string &key, const std::string &value);
};

// Label fields are skipped as row fields and travel with their array instead: the producer joins
// their labelText results and hands them to the array events.
class XmlFormat : public ReportFormat {
public:
  bool skipField(const Field &field) override { return field.isLabel; }
  bool wantsLabels() override { return true; }
  std::string labelText(const Field &label, const std::string &value) override;
  std::string escape(const std::string &text) override;
  std::string formatList(const NameSet &names) override;
  std::string formatLocation(uint64_t line, const std::string &file, const Field &field) override;
  std::string rowBeginText() override;
  std::string rowEndText() override;
  std::string scalarText(const Field &field, const std::string &value) override;
  std::string arrayBeginText(const Field &array, const std::string &labels, bool first) override;
  std::string arrayNextText(const Field &array, const std::string &labels) override;
  std::string arrayEndText(const Field &array, const std::string &labels) override;
  std::string headerText(const std::string &reportName) override;
  std::string trailerText(const std::string &reportName) override;

  const Field *rowField = nullptr;
  bool rowStart = true;
};

} // namespace tarvex::report
