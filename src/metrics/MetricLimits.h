// The +metric limits: each limit is checked against the records of its subject and every
// record that violates it gets one message (888, or the limit's own number).
#pragma once
#include <string>

namespace tarvex {

class LintContext;
struct MetricData;
struct MetricLimit;
struct MetricOptions;
struct MetricRecord;
class UniversalLocation;

void checkMetricLimit(MetricRecord &record, const MetricLimit &limit, const UniversalLocation &location);
/// Every limit against one record, in the order of the options.
void checkMetricLimits(MetricRecord &record, const UniversalLocation &location);
void checkMetricLimits(MetricRecord &record, const UniversalLocation &location, const MetricOptions &settings);
/// Every limit of `subject` (all limits for "") against every record of its subject.
void checkSubjectMetricLimits(MetricData &data, const std::string &subject);
void checkSubjectMetricLimits(MetricData &data, const std::string &subject, const MetricOptions &settings);
/// The limits of the unit being linted: its translation-unit record, then the function
/// and class records whose definitions lie in the unit, at those definitions.
void checkModuleMetricLimits();
/// Whether the wrap-up run has limits of units, functions or classes to check.
bool moduleMetricLimitsEnabled(LintContext &context);

} // namespace tarvex
