// The metrics report: every reported numeric value of every measured entity as rows of
// subject, entity name, metric, value and location, in XML, CSV, JSON or as messages.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace tarvex {

struct MetricData;
struct MetricOptions;

class ReportWriter {
public:
  virtual ~ReportWriter() = default;
  virtual void beginObject(const std::string &name) = 0;
  virtual void endObject(const std::string &name) = 0;
  virtual void beginList(const std::string &name) = 0;
  virtual void endList(const std::string &name) = 0;
  virtual void writeField(const std::string &name, const std::string &value) = 0;
  void writeReal(const std::string &name, double value);
  void writeInteger(const std::string &name, uint32_t value);
  virtual std::string escape(const std::string &text) const = 0;

  std::string text;
  uint32_t level = 0;

protected:
  void line(const std::string &content);
};

class XmlReportWriter : public ReportWriter {
public:
  void beginObject(const std::string &name) override;
  void endObject(const std::string &name) override;
  void beginList(const std::string &name) override { beginObject(name); }
  void endList(const std::string &name) override { endObject(name); }
  void writeField(const std::string &name, const std::string &value) override;
  std::string escape(const std::string &text) const override;
};

class CsvReportWriter : public ReportWriter {
public:
  void beginObject(const std::string &) override { separator.clear(); }
  void endObject(const std::string &) override { text += '\n'; }
  void beginList(const std::string &) override {}
  void endList(const std::string &) override {}
  void writeField(const std::string &name, const std::string &value) override;
  std::string escape(const std::string &text) const override;
  std::string separator;
};

class JsonReportWriter : public ReportWriter {
public:
  void beginObject(const std::string &) override { begin('{'); }
  void endObject(const std::string &) override { end('}'); }
  void beginList(const std::string &) override { begin('['); }
  void endList(const std::string &) override { end(']'); }
  void writeField(const std::string &name, const std::string &value) override;
  std::string escape(const std::string &text) const override;

private:
  void begin(char bracket);
  void end(char bracket);
  std::string prefix() const;
  std::vector<bool> hasMember{false};
};

/// Each row becomes message 9907; the report text stays empty.
class DebugMessageReportWriter : public CsvReportWriter {
public:
  void endObject(const std::string &) override;
};

/// The report text of the store's records, through `writer`.
std::string buildMetricReport(MetricData &data, const MetricOptions &settings, ReportWriter &writer);
/// Writes the report when one was requested and metrics were collected.
void produceMetricReport(MetricData &data, const MetricOptions &settings);

} // namespace tarvex
