// The subject "project": totals over the run's files and units, and the messages issued.
#include "ast/GlobalData.h"
#include "core/ThreadState.h"
#include "diag/DiagnosticHook.h"
#include "diag/catalogue/Catalogue.h"
#include "metrics/MetricBase.h"
#include "metrics/MetricData.h"
#include "metrics/MetricLimits.h"
#include "metrics/FunctionMetrics.h"
#include "core/UniversalLocation.h"
#include "metrics/MetricOptions.h"
#include "metrics/MetricRun.h"
#include "metrics/ReportWriter.h"
#include "metrics/SubjectRegistration.h"

namespace tarvex {

namespace {

// The units come from the global store, not from the argument, and the list points at the store's
// own records.
std::vector<MetricRecord *> translationUnits(const ProjectMetricRecord &) {
  std::vector<MetricRecord *> out;
  for (auto &[number, record] : metricData().translationUnits)
    out.push_back(&record);
  return out;
}
// The project record keeps keys, which are turned into records when the list is asked for.
std::vector<MetricRecord *> functions(const ProjectMetricRecord &p) { return functionRecordsOf(p.functionKeys); }
std::vector<MetricRecord *> classes(const ProjectMetricRecord &p) { return classRecordsOf(p.classKeys); }

/// The totals over the files and units, once every module has been merged.
void collectProjectMetrics(MetricData &store) {
  ProjectMetricRecord &p = store.project;
  // buildMetricReport skips a record whose `collected` is false, so without this the project would
  // have no rows.
  p.collected = true;
  p.translationUnits = uint32_t(store.translationUnits.size());
  p.distinctFiles = uint32_t(store.files.size());
  // The line totals are added to and not reset here, so this must run once per store, after the
  // files' own counts are final.
  for (const auto &[index, file] : store.files) {
    p.physicalLines += file.numLines;
    p.physicalCommentLines += file.numCommentLines;
    p.physicalCodeLines += file.numCodeLines;
    p.functionKeys.insert(file.definedFunctions.begin(), file.definedFunctions.end());
    p.classKeys.insert(file.definedClasses.begin(), file.definedClasses.end());
  }
}

/// The message totals and one metric per message number issued in the run.
void collectProjectMessageMetrics(ProjectMetricRecord &p) {
  p.messages = uint32_t(MessageCounts::issued());
  p.supplementalMessages = uint32_t(MessageCounts::supplemental());
  // The loops below add to these four, so they start from zero on each call; that is what makes
  // the second call from metricsGlobalWrapUp give fresh totals instead of doubled ones.
  p.errorMessages = p.warningMessages = p.infoMessages = p.electiveMessages = 0;
  std::map<unsigned, uint32_t> counts;
  const unsigned customNumber = messageNumberOf(diag::custom_message);
  for (const auto &[id, count] : MessageCounts::countsById()) {
    const unsigned number = messageNumberOf(id);
    // Custom messages share one catalogue id but carry their own numbers. They are counted from
    // customCounts below, so counting the shared id too would enter them twice.
    if (number == customNumber)
      continue;
    // Added, not assigned, so that ids with the same message number end up in one count.
    counts[number] += count;
    switch (messageTypeOf(id)) {
    case MessageType::Note:
      p.electiveMessages += count;
      break;
    case MessageType::Info:
      p.infoMessages += count;
      break;
    case MessageType::Warning:
      p.warningMessages += count;
      break;
    case MessageType::Error:
      p.errorMessages += count;
      break;
    // A message of another type has no total of its own here, but its number was counted above.
    default:
      break;
    }
  }
  for (const auto &[number, count] : MessageCounts::customCounts()) {
    counts[number] += count;
    // Custom numbers from 8001 to 8999 count as info messages: 8001 issued three times adds 3. A
    // custom number outside the range gets its per-number metric but enters none of the four
    // totals.
    if (number >= 8001 && number <= 8999)
      p.infoMessages += count;
  }
  MetricSubject &project = metricSubject("project");
  for (const auto &[number, count] : counts) {
    // The lambda keeps its own copy, since `counts` is gone by the time the metric is evaluated.
    // The metric therefore returns the count as it stood at this call, and needs replacing when
    // more messages have been issued.
    const uint32_t value = count;
    // A second call (the refresh before the report) updates the counts it made.
    MetricBase metric("num_message_" + std::to_string(number) + "_emitted",
                      [value](MetricRecord &) { return MetricValue::ofNumber(double(value)); }, MetricKind::Count);
    // A new number is added, for example as num_message_8001_emitted. An existing metric is
    // replaced when it is a plain count; one of another kind or with an expression keeps its
    // definition.
    auto it = project.metrics.find(metric.name);
    if (it == project.metrics.end())
      addMetric(project, metric);
    else if (it->second.kind == MetricKind::Count && !it->second.expression)
      it->second = metric;
  }
}

} // namespace

// The message totals listed here read fields that stay unset until collectProjectMessageMetrics
// runs. The metrics per message number are not in the list, because that function adds them once
// the numbers are known.
void registerProjectMetrics(MetricSubject &subject) {
  using R = ProjectMetricRecord;
  const MetricKind count = MetricKind::Count;
  buildSubject(subject, {
      {"num_translation_units", countMember<R>(&R::translationUnits), count},
      {"translation_units", listFunction<R>(translationUnits), MetricKind::Collection},
      {"num_distinct_files", countMember<R>(&R::distinctFiles), count},
      {"num_physical_lines", countMember<R>(&R::physicalLines), count},
      {"num_physical_comment_lines", countMember<R>(&R::physicalCommentLines), count},
      {"num_physical_code_lines", countMember<R>(&R::physicalCodeLines), count},
      {"num_messages_emitted", countMember<R>(&R::messages), count},
      {"num_supplemental_messages_emitted", countMember<R>(&R::supplementalMessages), count},
      {"num_error_messages_emitted", countMember<R>(&R::errorMessages), count},
      {"num_warning_messages_emitted", countMember<R>(&R::warningMessages), count},
      {"num_info_messages_emitted", countMember<R>(&R::infoMessages), count},
      {"num_elective_messages_emitted", countMember<R>(&R::electiveMessages), count},
      {"num_recursive_cycles", countMember<R>(&R::recursiveCycles), count},
      {"functions", listFunction<R>(functions), MetricKind::Collection, "defined functions"},
      {"classes", listFunction<R>(classes), MetricKind::Collection, "defined classes"},
  });
}

namespace {
/// The settings the first run froze; the global wrap-up falls back on them when no module
/// of a later run froze its own.
MetricOptions &firstRunSettings() {
  // Lives until the program ends, so it outlasts the modules whose settings it holds.
  static MetricOptions settings;
  return settings;
}
} // namespace

/// The settings that decide the wrap-up's metric work.
const MetricOptions &runMetricSettings() {
  // The fallback may itself never have been frozen, so callers still have to test `frozen` on the
  // result.
  return metricSettings().frozen ? metricSettings() : firstRunSettings();
}

bool metricsCollectedInRun() {
  const MetricOptions &settings = runMetricSettings();
  return settings.frozen && settings.enabled;
}

void completeMetricsAfterModules() {
  const MetricOptions &settings = metricSettings();
  // Stored before the test below, so that the wrap-up can also tell that metrics were disabled.
  firstRunSettings() = settings;
  if (!settings.frozen || !settings.enabled)
    return;
  MetricData &store = metricData();
  collectProjectMetrics(store);
  for (auto &[key, record] : store.classes)
    computeDerivedClassMetrics(store, record);
  for (auto &[key, record] : store.functions)
    propagateIncomingCalls(store, record);
}

void metricsGlobalWrapUp() {
  const MetricOptions &settings = runMetricSettings();
  if (!settings.frozen || !settings.enabled)
    return;
  MetricData &store = metricData();
  // The limit checks come before the report because they can issue messages, which the report has
  // to count.
  checkSubjectMetricLimits(store, "file", settings);
  // The project's limits see the message totals so far; the report sees them all.
  collectProjectMessageMetrics(store.project);
  checkMetricLimits(store.project, UniversalLocation(), settings);
  // If the project's own check issued two messages, the totals taken before it lack them; this
  // call brings the fields and the per-number metrics up to date.
  collectProjectMessageMetrics(store.project);
  produceMetricReport(store, settings);
}

} // namespace tarvex
