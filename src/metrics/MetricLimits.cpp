/*
 * Tests metric records against the configured limits and reports each limit whose expression comes
 * out true. One record can be checked directly, all records of a subject can be walked in the
 * store, or the current module's unit, functions and classes can be looked up; all these paths end
 * in checkMetricLimit. The checks over whole sets of limits do nothing until metrics are enabled
 * and the settings are frozen.
 */
#include "metrics/MetricLimits.h"

#include "ast/GlobalData.h"
#include "core/InternalError.h"
#include "core/Lint.h"
#include "core/RunConfig.h"
#include "core/RunServices.h"
#include "core/ThreadState.h"
#include "core/UniversalLocation.h"
#include "diag/LintDiagBuilder.h"
#include "diag/catalogue/Catalogue.h"
#include "metrics/MetricData.h"
#include "metrics/MetricExpr.h"
#include "metrics/MetricOptions.h"
#include "options/LintContext.h"

#include <cmath>

namespace tarvex {

namespace {

// Calls the action on each stored record of the named subject, by reference and without copying.
// "project" has a single record; an unknown name does nothing.
template <class Action> void forEachRecordOfSubject(MetricData &data, const std::string &name, Action action) {
  if (name == "file") {
    for (auto &[index, r] : data.files)
      action(r);
  } else if (name == "translation_unit") {
    for (auto &[number, r] : data.translationUnits)
      action(r);
  } else if (name == "function") {
    for (auto &[key, r] : data.functions)
      action(r);
  } else if (name == "class") {
    for (auto &[key, r] : data.classes)
      action(r);
  } else if (name == "project") {
    action(data.project);
  }
}

// Both a missing subject and "", which stands for several, fail the check, so callers can compare
// the result with one record's subject.
std::string limitSubject(const MetricLimit &limit) {
  std::optional<std::string> subject = limit.expression->subject();
  // +metric refuses a limit without one subject.
  TRVX_CHECK(subject && !subject->empty());
  return *subject;
}

} // namespace

void checkMetricLimit(MetricRecord &record, const MetricLimit &limit, const UniversalLocation &location) {
  if (record.isLibrary && !currentContext().isOn(Flag::ml))
    return;
  // A limit on another subject is skipped before evaluation, as its names would not refer to this
  // record.
  if (!record.collected || limitSubject(limit) != record.subject->name)
    return;
  const MetricValue value = limit.expression->evaluate(record);
  // The expression states the violation: for "x.y > 10" a value of 12 gives 1 and is reported, 10
  // gives 0 and is not. NaN is reported too; a result that is no number, such as Empty for missing
  // data, is not.
  if (!value.isNumber() || (value.number == 0 && !std::isnan(value.number)))
    return;
  std::string text = limit.expression->describe(record);
  if (!limit.appendText.empty())
    text += " " + limit.appendText;
  unsigned id = diag::metric_user_limit_violation;
  // A limit with its own message number is reported under the shared custom id, so the number is
  // stored in the global context before the report is made.
  if (limit.messageNumber != 0) {
    currentLint().globalContext().customMessageNumber = unsigned(limit.messageNumber);
    id = diag::custom_message;
  }
  if (!location.isEmpty())
    location.report(id) << text;
  else
    reportGlobal(id) << text;
}

void checkMetricLimits(MetricRecord &record, const UniversalLocation &location) {
  checkMetricLimits(record, location, metricSettings());
}

void checkMetricLimits(MetricRecord &record, const UniversalLocation &location, const MetricOptions &settings) {
  if (!metricsEnabled(settings) || !settings.frozen)
    return;
  for (const MetricLimit &limit : settings.limits)
    checkMetricLimit(record, limit, location);
}

void checkSubjectMetricLimits(MetricData &data, const std::string &subject) {
  checkSubjectMetricLimits(data, subject, metricSettings());
}

void checkSubjectMetricLimits(MetricData &data, const std::string &subject, const MetricOptions &settings) {
  if (!metricsEnabled(settings) || !settings.frozen)
    return;
  for (const MetricLimit &limit : settings.limits) {
    // An empty `subject` selects the limits of all subjects. Each limit then visits just the
    // records of its own subject.
    const std::string s = limitSubject(limit);
    if (!subject.empty() && s != subject)
      continue;
    forEachRecordOfSubject(data, s, [&](MetricRecord &r) { checkMetricLimit(r, limit, UniversalLocation()); });
  }
}

bool moduleMetricLimitsEnabled(LintContext &) {
  const MetricOptions &settings = metricSettings();
  return settings.frozen && settings.enabled && !settings.limits.empty();
}

void checkModuleMetricLimits() {
  const MetricOptions &settings = metricSettings();
  if (!metricsEnabled(settings) || !settings.frozen || settings.limits.empty())
    return;
  // Records are only looked up: the wrap-up run's workers share the run's store, which
  // they read under the shared hold of the run's data.
  GlobalDataReader hold;
  MetricData &data = metricData();
  // find() and not operator[], which would insert a record for an unknown module while only a
  // shared hold is taken.
  auto unit = data.translationUnits.find(currentLint().moduleNumber);
  if (unit != data.translationUnits.end())
    checkMetricLimits(unit->second, UniversalLocation());
  // The unit's own definitions, in key order: functions, then classes. A definition in a
  // header that several units include is checked once, in the first unit that measured it
  // (under unit checkout every unit stands alone).
  const uint32_t module = currentLint().moduleNumber;
  const bool alone = runConfig().unitCheck;
  const std::map<std::string, const clang::Decl *> &decls = metricEntityDecls();
  // The map is walked twice so that all functions come before the classes. Each pass skips null
  // declarations and keys that have no record of its kind.
  for (const auto &[key, decl] : decls)
    if (FunctionMetricRecord *r = decl ? findFunctionMetricRecord(data, key) : nullptr)
      if (alone || r->firstModule == module)
        checkMetricLimits(*r, UniversalLocation(decl));
  for (const auto &[key, decl] : decls)
    if (ClassMetricRecord *r = decl ? findClassMetricRecord(data, key) : nullptr)
      if (alone || r->firstModule == module)
        checkMetricLimits(*r, UniversalLocation(decl));
}

} // namespace tarvex
