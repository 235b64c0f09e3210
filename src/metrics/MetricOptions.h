// The metric settings of a run: limits, nominations and the report request of +metric
// and +metric_report, frozen when the first module starts.
#pragma once
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace tarvex {

class MetricExprNode;

enum class MetricReportScope : int32_t { Unset = 0, Nominated = 1, All = 2 };
enum class MetricReportFormat : int32_t { Xml = 0, Csv = 1, Json = 2, DebugMessage = 3 };

struct MetricLimit {
  std::shared_ptr<const MetricExprNode> expression;
  int32_t messageNumber = 0; // 8001..8999 from msgno, 0 for none
  std::string appendText;
  std::string optionText;
};

struct MetricOptions {
  std::vector<MetricLimit> limits;
  std::set<std::string> nominated; // "subject.metric"
  MetricReportScope reportScope = MetricReportScope::Unset;
  bool reportRequested = false;
  bool enabled = false;
  bool frozen = false;
  MetricReportFormat reportFormat = MetricReportFormat::Csv;
  std::string reportFile; // empty: the error stream
};

/// The settings of the calling thread's driver instance.
MetricOptions &metricSettings();
/// True until the settings are frozen, then whether metrics are collected.
bool metricsEnabled(const MetricOptions &settings);
/// Freezes the settings (main thread, before the first module's thread starts) and
/// decides whether metrics are collected: flag me, no -p, a report or a limit.
void finalizeMetricOptions(MetricOptions &settings);
bool isMetricReported(const MetricOptions &settings, const std::string &subject, const std::string &metric);

/// After the modules of the first run: the project totals.
void completeMetricsAfterModules();
/// At the global wrap-up: the message counts and the report.
void metricsGlobalWrapUp();

} // namespace tarvex
