// Tabular reports: a named report, its columns (fields, arrays of fields and their
// labels) in a table shared by every report object of one class, and the user's choice of
// columns.
#pragma once
#include "metrics/BitSet.h"

#include <cstdint>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

namespace tarvex::report {

enum ReportFormatCode : int32_t { FormatNone = 0, FormatCsv = 1, FormatJson = 2, FormatText = 3, FormatXml = 4 };

/// A named report with its output format and file.
class Report {
public:
  explicit Report(std::string name) : name(std::move(name)) {}
  virtual ~Report() = default;
  /// "csv", "json", "text" or "xml" (exactly) sets the format; false for any other word.
  bool parseReportFormat(const std::string &word);
  /// The same request: name, format and output file alike.
  bool operator==(const Report &other) const {
    return name == other.name && formatCode == other.formatCode && outputFile == other.outputFile;
  }

  int32_t formatCode = FormatNone;
  std::string outputFile;
  std::string name;
};

enum class FieldKind : int32_t { None = 0, Scalar = 1, Array = 2, ArrayEnd = 3 };

/// One column of a report, or an array (a repeated group of columns) and its end.
struct Field {
  /// The inert field: every setter leaves it as it is.
  Field() : tag(-1), isDefault(false) {}
  Field(int32_t tag, int32_t arrayIndex, FieldKind kind, const std::string &name);

  Field &setDocumentation(const std::string &text) { return set(documentation, text); }
  Field &setItemName(const std::string &text) { return set(itemName, text); }
  Field &setCsvHeader(const std::string &text) { return set(csvHeader, text); }
  Field &setTextHeader(const std::string &text) { return set(textHeader, text); }
  Field &setTextPrefix(const std::string &text) { return set(textPrefix, text); }
  Field &setTextPrefix(unsigned blanks) { return set(textPrefix, std::string(blanks, ' ')); }
  Field &setTextSuffix(const std::string &text) { return set(textSuffix, text); }
  Field &setTextSuffix(unsigned blanks) { return set(textSuffix, std::string(blanks, ' ')); }
  Field &setXmlAttribute(const std::string &text) { return set(xmlAttribute, text); }
  Field &setTextWidth(uint32_t value) { return set(textWidth, value); }
  Field &setTextAlign(int32_t value) { return set(textAlign, value); }
  Field &setIndentAfter(int32_t value) { return set(indentAfter, value); }
  Field &setListQuoted(bool value = true) { return set(listQuoted, value); }
  Field &setQuoted(bool value = true) { return set(quoted, value); }
  Field &setRaw(bool value = true) { return set(raw, value); }
  Field &setRequired(bool value = true) { return set(required, value); }
  Field &setDefault(bool value) { return set(isDefault, value); }
  Field &setTextIndent(bool value = true) { return set(textIndent, value); }
  Field &setTextNewLine(bool value = true) { return set(textNewLine, value); }
  Field &setTextHeadingOnce(bool value = true) { return set(textHeadingOnce, value); }
  Field &setXmlEmptyElement(bool value = true) { return set(xmlEmptyElement, value); }
  /// A name or a list of names: the structured formats write it as text even when it
  /// reads as a number.
  Field &setNameValue(bool value = true) { return set(nameValue, value); }
  Field &setHidden(bool value = true);

  FieldKind kind = FieldKind::None;
  std::string name;
  int32_t tag;
  int32_t arrayIndex = -1;
  std::vector<int32_t> labels, members;
  std::string itemName, documentation, csvHeader, textHeader, textPrefix, textSuffix, xmlAttribute;
  int32_t endIndex = -1;
  int32_t indentAfter = 0;
  uint32_t textWidth = 0;
  int32_t textAlign = 0;
  bool listQuoted = false, quoted = false, hidden = false, isLabel = false, raw = false, required = false;
  bool textIndent = false, textNewLine = false, textHeadingOnce = false, xmlEmptyElement = false;
  bool nameValue = false;
  bool isDefault = true;

private:
  template <typename T, typename V> Field &set(T &member, const V &value) {
    if (kind != FieldKind::None)
      member = value;
    return *this;
  }
};

/// The field table of one report class: built by its first object, read by all.
struct FieldTable {
  std::vector<Field> fields;
  /// Held from the start to the end of a definition, so that one object builds the table
  /// while any other waits and then finds it built.
  std::mutex building;
};

enum class DefinitionState : int32_t { Fresh = 0, Defining = 1, Defined = 2, Complete = 3 };

/// The field table and the field selection of one report object.
class Fieldable {
public:
  explicit Fieldable(FieldTable &table) : table_(&table) {}
  virtual ~Fieldable() = default;

  void beginDefinition();
  Field &addField(int32_t tag, const std::string &name);
  Field &addArray(int32_t tag, const std::string &name);
  Field &addAnonymousArray(int32_t tag);
  Field &addLabel(int32_t tag, const std::string &name);
  void endArray(int32_t tag);
  void endDefinition();

  /// The first scalar or array field of that name, or null.
  const Field *findField(const std::string &name) const;
  /// Toggles the named field (an array with all its members); false for an unknown name
  /// and for a hidden field unless `allowHidden`.
  bool selectField(const std::string &name, bool allowHidden);
  /// Adds the default or required fields and what encloses and labels the selected ones.
  void completeSelection();
  void writeFieldInformation(std::ostream &out) const;

  const std::vector<Field> &fields() const { return table_->fields; }
  const BitSet &selection() const { return selection_; }
  bool isSelected(const Field &field) const { return field.tag >= 0 && selection_.testBit(uint32_t(field.tag)); }

  int32_t indentUnit = 2;
  bool groupRows = false;

private:
  Field &addScalar(int32_t tag, const std::string &name);
  Field &addArrayField(int32_t tag, const std::string &name);

  Field inert_;
  FieldTable *table_;
  BitSet selection_;
  int32_t currentArray_ = -1;
  DefinitionState state_ = DefinitionState::Fresh;
  std::unique_lock<std::mutex> building_;
};

} // namespace tarvex::report
