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

#include "llvm/ADT/StringRef.h"
#include "llvm/Support/ConvertUTF.h"
#include "llvm/Support/raw_ostream.h"

#include <memory>

namespace tarvex {

namespace {

/// Copies the valid UTF-8 sequence at `in[i]` to `out` and moves `i` past it; false
/// (nothing copied) when the byte begins none.
bool copyUtf8Sequence(const std::string &in, size_t &i, std::string &out) {
  const auto *u = reinterpret_cast<const llvm::UTF8 *>(in.data() + i);
  unsigned length = llvm::getNumBytesForUTF8(*u);
  if (length == 0 || length > in.size() - i || !llvm::isLegalUTF8Sequence(u, u + length))
    return false;
  out.append(in, i, length);
  i += length;
  return true;
}

const char *hexDigits = "0123456789abcdef";

} // namespace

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
  if (level > 0)
    --level;
  line("</" + escape(name) + ">");
}

void XmlReportWriter::writeField(const std::string &name, const std::string &value) {
  line("<" + escape(name) + ">" + escape(value) + "</" + escape(name) + ">");
}

// Valid UTF-8 is copied; a byte that begins no valid sequence, and a control character
// that XML does not allow, become U+FFFD, so that the report stays well-formed.
std::string XmlReportWriter::escape(const std::string &in) const {
  std::string out;
  out.reserve(in.size());
  for (size_t i = 0; i < in.size();) {
    const unsigned char c = static_cast<unsigned char>(in[i]);
    if (c >= 0x80) {
      if (!copyUtf8Sequence(in, i, out)) {
        out += "\xEF\xBF\xBD";
        ++i;
      }
      continue;
    }
    switch (c) {
    case '"':
      out += "&quot;";
      break;
    case '&':
      out += "&amp;";
      break;
    case '\'':
      out += "&apos;";
      break;
    case '<':
      out += "&lt;";
      break;
    case '>':
      out += "&gt;";
      break;
    default:
      if (c < 0x20 && c != '\t' && c != '\n' && c != '\r')
        out += "\xEF\xBF\xBD";
      else
        out += char(c);
    }
    ++i;
  }
  return out;
}

void CsvReportWriter::writeField(const std::string &, const std::string &value) {
  text += separator;
  text += escape(value);
  separator = ",";
}

std::string CsvReportWriter::escape(const std::string &in) const {
  if (in.find_first_of("\n\",\r") == std::string::npos)
    return in;
  std::string out = "\"";
  for (char c : in) {
    if (c == '"')
      out += '"';
    out += c;
  }
  return out + "\"";
}

std::string JsonReportWriter::prefix() const { return hasMember.back() ? ",\n" : ""; }

void JsonReportWriter::begin(char bracket) {
  TRVX_CHECK(!hasMember.empty());
  text += prefix();
  text.append(size_t(level) * 4, ' ');
  text += bracket;
  text += '\n';
  ++level;
  hasMember.push_back(false);
}

void JsonReportWriter::end(char bracket) {
  hasMember.pop_back();
  TRVX_CHECK(!hasMember.empty());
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

// Valid UTF-8 is copied; every other byte at or above 0x80, and every control byte, is
// written as a \u00XX escape, so that the report stays valid JSON.
std::string JsonReportWriter::escape(const std::string &in) const {
  std::string out;
  out.reserve(in.size());
  auto hex = [&](unsigned char c) {
    out += "\\u00";
    out += hexDigits[c >> 4];
    out += hexDigits[c & 15];
  };
  for (size_t i = 0; i < in.size();) {
    const unsigned char c = static_cast<unsigned char>(in[i]);
    if (c >= 0x80) {
      if (!copyUtf8Sequence(in, i, out)) {
        hex(c);
        ++i;
      }
      continue;
    }
    switch (c) {
    case '\t':
      out += "\\t";
      break;
    case '\n':
      out += "\\n";
      break;
    case '\f':
      out += "\\f";
      break;
    case '\r':
      out += "\\r";
      break;
    case '"':
      out += "\\\"";
      break;
    case '\\':
      out += "\\\\";
      break;
    default:
      if (c < 0x20)
        hex(c);
      else
        out += char(c);
    }
    ++i;
  }
  return out;
}

void DebugMessageReportWriter::endObject(const std::string &) {
  reportGlobal(diag::metric_dbg_value_alert) << text;
  text.clear();
}

std::string buildMetricReport(MetricData &data, const MetricOptions &settings, ReportWriter &writer) {
  writer.text.clear();
  writer.beginList("metrics");
  std::vector<MetricRecord *> records;
  records.reserve(1 + data.translationUnits.size() + data.files.size() + data.functions.size() +
                  data.classes.size());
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
    if ((record->isLibrary && !library) || !record->collected)
      continue;
    const MetricSubject &subject = *record->subject;
    for (const auto &[name, metric] : subject.metrics) {
      if (!debug && llvm::StringRef(name).starts_with("__"))
        continue;
      if (!isMetricReported(settings, subject.name, name))
        continue;
      MetricValue value = evaluateMetric(metric, *record);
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
  if (!writer)
    return;
  const std::string report = buildMetricReport(data, settings, *writer);
  if (settings.reportFile.empty()) {
    llvm::raw_ostream &errs = threadErrs();
    errs << report;
    errs.flush();
    return;
  }
  writeOutputFile(settings.reportFile, report, /*append=*/false, /*binary=*/true, UniversalLocation());
}

} // namespace tarvex
