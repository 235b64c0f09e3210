/*
 * Builds a JSON document piece by piece: each event returns text and leaves in jsonState what the
 * next piece must begin with. After an opening bracket a new item needs only a line break, after a
 * finished item a comma as well. The helpers open, close and keyValue keep that state current, and
 * the event methods are mostly put together from them. The header opens the outer object and the
 * report array, and the trailer closes both, so the two must frame all rows.
 */
#include "report/Escape.h"
#include "report/ReportFormat.h"

namespace tarvex::report {

namespace {

bool isJsonNumber(const std::string &v) {
  size_t i = 0;
  const size_t n = v.size();
  auto digit = [&](size_t k) { return k < n && v[k] >= '0' && v[k] <= '9'; };
  if (i < n && v[i] == '-')
    ++i;
  if (!digit(i))
    return false;
  // A leading zero ends the integer part: for 007 the index stops at 1, the final comparison with
  // the length fails, and the value gets quoted.
  if (v[i] == '0')
    ++i;
  else
    while (digit(i))
      ++i;
  if (i < n && v[i] == '.') {
    ++i;
    if (!digit(i))
      return false;
    while (digit(i))
      ++i;
  }
  if (i < n && (v[i] == 'e' || v[i] == 'E')) {
    ++i;
    if (i < n && (v[i] == '+' || v[i] == '-'))
      ++i;
    if (!digit(i))
      return false;
    while (digit(i))
      ++i;
  }
  return i == n;
}

} // namespace

std::string jsonLiteral(ReportFormat &format, const std::string &value) {
  if (value == "true" || value == "false" || value == "null" || isJsonNumber(value))
    return value;
  return format.quote(format.escape(value));
}

std::string JsonFormat::prefix() const {
  std::string text = jsonState == 2 ? "," : "";
  // State 0 means nothing has been written yet, so the first item starts without a line break.
  if (jsonState != 0)
    text += newLineIndentation();
  return text;
}

std::string JsonFormat::open(const std::string &key, const char *bracket) {
  std::string text = prefix();
  if (!key.empty())
    text += quote(key) + ": ";
  text += bracket;
  increaseDepth();
  jsonState = 1;
  return text;
}

std::string JsonFormat::close(const char *bracket) {
  // The depth drops before the indentation is computed, so the bracket lines up with the line that
  // opened it.
  decreaseDepth();
  jsonState = 2;
  return newLineIndentation() + bracket;
}

std::string JsonFormat::keyValue(const std::string &key, const std::string &value) {
  std::string text = prefix();
  if (!key.empty())
    text += quote(key) + ": ";
  jsonState = 2;
  return text + value;
}

std::string JsonFormat::formatList(const NameSet &names) {
  // Made a JSON value once, by `scalarText`.
  return joinNames(names, ",");
}

std::string JsonFormat::formatLocation(uint64_t line, const std::string &file, const Field &) {
  if (line == 0)
    return {};
  // This object survives only in a raw field; otherwise scalarText would quote it as one string.
  return "{ " + quote("line") + ": " + std::to_string(line) + ", " + quote("file") + ": " + quote(escape(file)) + " }";
}

std::string JsonFormat::escape(const std::string &text) { return escapeJson(text); }

std::string JsonFormat::scalarText(const Field &field, const std::string &value) {
  // An empty value drops its key too and leaves jsonState alone, so no stray comma follows.
  if (value.empty())
    return {};
  // For the value 123, a plain or raw field writes 123 and a nameValue field writes "123".
  std::string literal = field.raw ? value : field.nameValue ? quote(escape(value)) : jsonLiteral(*this, value);
  return keyValue(noKeys ? std::string() : field.itemName, literal);
}

std::string JsonFormat::arrayBeginText(const Field &array, const std::string &, bool) {
  std::string text = open(array.name.empty() ? array.itemName : array.name, "[");
  // An unnamed array holds bare values, as in [1, 2]; a named one holds one object per element.
  noKeys = array.name.empty();
  if (!noKeys)
    text += open("", "{");
  return text;
}

std::string JsonFormat::arrayNextText(const Field &array, const std::string &) {
  // Bare values need nothing here, because keyValue puts the comma before the next one.
  if (array.name.empty())
    return {};
  std::string text = closeObject();
  return text + open("", "{");
}

std::string JsonFormat::arrayEndText(const Field &array, const std::string &) {
  std::string text;
  if (!array.name.empty())
    text = closeObject();
  else
    noKeys = false;
  return text + close("]");
}

std::string JsonFormat::rowBeginText() {
  std::string text = jsonState == 2 ? "," : "";
  text += newLineIndentation() + "{";
  increaseDepth();
  jsonState = 1;
  return text;
}

std::string JsonFormat::headerText(const std::string &reportName) {
  std::string text = "{";
  increaseDepth();
  text += newLineIndentation() + quote("name") + ": " + quote(reportName) + ",";
  text += newLineIndentation() + quote("report") + ": [";
  increaseDepth();
  jsonState = 1;
  return text;
}

std::string JsonFormat::trailerText(const std::string &) {
  std::string text = close("]");
  decreaseDepth();
  return text + newLineIndentation() + "}\n";
}

} // namespace tarvex::report
