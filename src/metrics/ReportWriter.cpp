/*
 * Turns the metric store into report text and delivers it. produceMetricReport picks a writer for
 * the format, buildMetricReport sends it one object of five fields per reported value, and the
 * text goes to a file or the error stream. The writers append to a shared `text` and differ in how
 * they separate and nest: XML indents by `level`, CSV relies on `separator`, and JSON keeps a
 * stack of flags for its commas. Begin and end calls must therefore be paired.
 */
#include "metrics/ReportWriter.h"

#include "contexts/LintContextManager.h"
#include "core/InternalError.h"
#include "core/ThreadState.h"
#include "diag/LintDiagBuilder.h"
#include "diag/catalogue/Catalogue.h"
#include "metrics/MetricBase.h"
#include "metrics/MetricData.h"
#include "metrics/MetricOptions.h"
#include "options/OptionMessages.h"
#include "report/Escape.h"

#include "llvm/ADT/StringRef.h"
#include "llvm/Support/raw_ostream.h"

#include <memory>

namespace tarvex {

// Numbers reach writeField as text, so a writer cannot tell them from strings, and the JSON report
// puts them in quotes.
void ReportWriter::writeReal(const std::string &name, double value) { writeField(name, formatMetricValue(value)); }
void ReportWriter::writeInteger(const std::string &name, uint32_t value) { writeField(name, std::to_string(value)); }

void ReportWriter::line(const std::string &content) {
  text.append(size_t(level) * 4, ' ');
  text += content;
  text += '\n';
}

void XmlReportWriter::beginObject(const std::string &name) {
  line("<" + escape(name) + ">");
  ++level;
}

void XmlReportWriter::endObject(const std::string &name) {
  // `level` is unsigned and would wrap to a huge indent if it went below zero. Lowering it first
  // lines the closing tag up with its opening one.
  if (level > 0)
    --level;
  line("</" + escape(name) + ">");
}

void XmlReportWriter::writeField(const std::string &name, const std::string &value) {
  line("<" + escape(name) + ">" + escape(value) + "</" + escape(name) + ">");
}

// A byte that begins no valid UTF-8 sequence, and a control character that XML does not
// allow, become U+FFFD, so that the report stays well-formed.
std::string XmlReportWriter::escape(const std::string &in) const { return report::escapeXml(in, "\xEF\xBF\xBD"); }

// The name is dropped, so a column is known by its position alone, which is the order of the
// writeField calls in buildMetricReport. beginObject empties `separator`, so the first cell has no
// comma before it.
void CsvReportWriter::writeField(const std::string &, const std::string &value) {
  text += separator;
  text += escape(value);
  separator = ",";
}

std::string CsvReportWriter::escape(const std::string &in) const { return report::csvCell(in); }

// A member is written without a line end; the next one supplies the comma and newline, so no comma
// trails the last.
std::string JsonReportWriter::prefix() const { return hasMember.back() ? ",\n" : ""; }

void JsonReportWriter::begin(char bracket) {
  TRVX_CHECK(!hasMember.empty());
  text += prefix();
  text.append(size_t(level) * 4, ' ');
  text += bracket;
  text += '\n';
  ++level;
  // The new bracket has no members yet. The bottom entry of `hasMember` stands for the top level
  // and is there from construction.
  hasMember.push_back(false);
}

void JsonReportWriter::end(char bracket) {
  hasMember.pop_back();
  TRVX_CHECK(!hasMember.empty());
  // The closed bracket is itself a member of its parent, so a following sibling gets a comma.
  hasMember.back() = true;
  if (level > 0)
    --level;
  text += '\n';
  text.append(size_t(level) * 4, ' ');
  text += bracket;
}

void JsonReportWriter::writeField(const std::string &name, const std::string &value) {
  TRVX_CHECK(!hasMember.empty());
  text += prefix();
  text.append(size_t(level) * 4, ' ');
  text += "\"" + escape(name) + "\": \"" + escape(value) + "\"";
  hasMember.back() = true;
}

// Every byte that begins no valid UTF-8 sequence, and every control byte, is written as a
// \u00XX escape, so that the report stays valid JSON.
std::string JsonReportWriter::escape(const std::string &in) const { return report::escapeJson(in); }

void DebugMessageReportWriter::endObject(const std::string &) {
  // The row goes out without the newline that the CSV writer would add, and clearing `text` keeps
  // the next row from repeating it.
  reportGlobal(diag::metric_dbg_value_alert) << text;
  text.clear();
}

std::string buildMetricReport(MetricData &data, const MetricOptions &settings, ReportWriter &writer) {
  writer.text.clear();
  writer.beginList("metrics");
  std::vector<MetricRecord *> records;
  records.reserve(1 + data.translationUnits.size() + data.files.size() + data.functions.size() +
                  data.classes.size());
  // The order of the pushes is the order of the rows: project, units, files, functions, classes.
  records.push_back(&data.project);
  for (auto &[number, r] : data.translationUnits)
    records.push_back(&r);
  for (auto &[index, r] : data.files)
    records.push_back(&r);
  for (auto &[key, r] : data.functions)
    records.push_back(&r);
  for (auto &[key, r] : data.classes)
    records.push_back(&r);
  const LintContext &context = currentContext();
  const bool library = context.isOn(Flag::ml);
  const bool debug = context.debugMode;
  for (MetricRecord *record : records) {
    // Library entities are reported only with Flag::ml on.
    if ((record->isLibrary && !library) || !record->collected)
      continue;
    const MetricSubject &subject = *record->subject;
    for (const auto &[name, metric] : subject.metrics) {
      // Metrics whose names start with two underscores appear in debug mode only.
      if (!debug && llvm::StringRef(name).starts_with("__"))
        continue;
      if (!isMetricReported(settings, subject.name, name))
        continue;
      MetricValue value = evaluateMetric(metric, *record);
      // Collections have no single number to print. The test comes before beginObject, so a
      // skipped metric leaves no empty row.
      if (!value.isNumber())
        continue;
      writer.beginObject("metric");
      writer.writeField("subject", subject.name);
      writer.writeField("entity_name", record->name);
      writer.writeField("id", name);
      writer.writeReal("value", value.number);
      writer.writeField("location", record->location);
      writer.endObject("metric");
    }
  }
  writer.endList("metrics");
  return writer.text;
}

void produceMetricReport(MetricData &data, const MetricOptions &settings) {
  if (!settings.frozen || !settings.enabled || !settings.reportRequested)
    return;
  std::unique_ptr<ReportWriter> writer;
  switch (settings.reportFormat) {
  case MetricReportFormat::Xml:
    writer = std::make_unique<XmlReportWriter>();
    break;
  case MetricReportFormat::Csv:
    writer = std::make_unique<CsvReportWriter>();
    break;
  case MetricReportFormat::Json:
    writer = std::make_unique<JsonReportWriter>();
    break;
  case MetricReportFormat::DebugMessage:
    writer = std::make_unique<DebugMessageReportWriter>();
    break;
  }
  // Stays null if the format is none of the listed values.
  if (!writer)
    return;
  const std::string report = buildMetricReport(data, settings, *writer);
  // Without a file name the report goes to the thread's error stream. For the DebugMessage format
  // the text is empty by now, its rows having gone out as messages.
  if (settings.reportFile.empty()) {
    llvm::raw_ostream &errs = threadErrs();
    errs << report;
    errs.flush();
    return;
  }
  writeOutputFile(settings.reportFile, report, /*append=*/false, /*binary=*/true, UniversalLocation());
}

} // namespace tarvex
