/*
 * Returns the pieces of a report as XML text, indented by a shared depth counter. A row gets no
 * element until its first non-empty scalar, whose field then becomes the row's element; rowField
 * and rowStart carry that state from rowBeginText through scalarText to rowEndText. Begin and end
 * calls must be paired, for the header and trailer as for arrays, or the lines after them are
 * indented wrongly.
 */
#include "report/Escape.h"
#include "report/ReportFormat.h"

namespace tarvex::report {

namespace {

std::string openTag(const std::string &name) { return "<" + name + ">"; }
std::string closeTag(const std::string &name) { return "</" + name + ">"; }

} // namespace

std::string XmlFormat::labelText(const Field &label, const std::string &value) {
  if (value.empty())
    return {};
  return " " + label.itemName + "=" + quote(escape(value));
}

// The bytes that XML 1.0 does not allow in a document are left out.
std::string XmlFormat::escape(const std::string &text) { return escapeXml(text, ""); }

std::string XmlFormat::formatList(const NameSet &names) { return joinNames(names, ","); }

std::string XmlFormat::formatLocation(uint64_t line, const std::string &file, const Field &) {
  if (line == 0)
    return {};
  return " line=" + quote(std::to_string(line)) + " file=" + quote(escape(file));
}

std::string XmlFormat::rowBeginText() {
  rowField = nullptr;
  rowStart = true;
  return {};
}

std::string XmlFormat::rowEndText() {
  // No scalar opened an element for this row, so there is no tag to close and no depth to take
  // back.
  if (!rowField)
    return {};
  decreaseDepth();
  return indentation() + closeTag(rowField->itemName) + "\n";
}

std::string XmlFormat::scalarText(const Field &field, const std::string &value) {
  // Returns before rowStart is cleared, so an empty first field leaves the next non-empty one to
  // open the row.
  if (value.empty())
    return {};
  bool opensRow = false;
  if (rowStart) {
    rowStart = false;
    if (!rowField) {
      // Keeps the address, not a copy: the Field must outlive the row, because rowEndText reads
      // its itemName.
      rowField = &field;
      opensRow = true;
    }
  }
  const std::string written = field.raw ? value : escape(value);
  const std::string attribute = field.xmlAttribute.empty() ? "" : " " + field.xmlAttribute + "=";
  if (opensRow) {
    std::string text = indentation() + "<" + field.itemName + attribute + quote(written) + ">\n";
    increaseDepth();
    return text;
  }
  if (field.xmlEmptyElement)
    return indentation() + "<" + field.itemName + attribute + written + " />\n";
  return indentation() + openTag(field.itemName) + written + closeTag(field.itemName) + "\n";
}

std::string XmlFormat::arrayBeginText(const Field &array, const std::string &labels, bool) {
  // Keeps scalars inside the array from becoming the row's element when the array comes first.
  rowStart = false;
  std::string text;
  if (!array.name.empty()) {
    text += indentation() + openTag(array.name) + "\n";
    increaseDepth();
  }
  if (!array.itemName.empty()) {
    text += indentation() + "<" + array.itemName + labels + ">\n";
    increaseDepth();
  }
  return text;
}

std::string XmlFormat::arrayNextText(const Field &array, const std::string &labels) {
  if (array.name.empty() || array.itemName.empty())
    return {};
  // The closing tag and the next opening tag sit one level above the item's content.
  decreaseDepth();
  std::string text = indentation() + closeTag(array.itemName) + newLineIndentation() + "<" + array.itemName + labels + ">\n";
  increaseDepth();
  return text;
}

std::string XmlFormat::arrayEndText(const Field &array, const std::string &) {
  std::string text;
  // Closes in the reverse order of arrayBeginText, under the same two tests, so that the depth
  // balances.
  if (!array.itemName.empty()) {
    decreaseDepth();
    text += indentation() + closeTag(array.itemName) + "\n";
  }
  if (!array.name.empty()) {
    decreaseDepth();
    text += indentation() + closeTag(array.name) + "\n";
  }
  return text;
}

std::string XmlFormat::headerText(const std::string &reportName) {
  increaseDepth();
  return "<report name=" + quote(reportName) + ">\n";
}

std::string XmlFormat::trailerText(const std::string &) {
  decreaseDepth();
  return "</report>\n";
}

} // namespace tarvex::report
