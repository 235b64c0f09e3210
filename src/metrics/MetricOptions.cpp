/*
 * Reads the metric options into the shared settings and decides, once, whether metrics are
 * collected. An expression option is parsed and then sent one of three ways by the shape of its
 * tree: a lone designator nominates a metric, an assignment defines a user metric, and a
 * comparison adds a limit. The report option fills in scope, format and file name. Handlers write
 * to the settings until finalizeMetricOptions freezes them, and that step also checks the stored
 * expressions, since they may name metrics that were defined by later options.
 */
#include "metrics/MetricOptions.h"

#include "contexts/LintContextManager.h"
#include "core/FilePatterns.h"
#include "core/InternalError.h"
#include "core/Lint.h"
#include "core/ThreadState.h"
#include "diag/LintDiagBuilder.h"
#include "metrics/MetricBase.h"
#include "metrics/MetricExpr.h"
#include "options/OptionGroups.h"
#include "options/OptionHandlers.h"
#include "options/OptionMessages.h"
#include "options/OptionRegistry.h"
#include "options/TextUtilities.h"

#include "llvm/ADT/StringExtras.h"

namespace tarvex {

MetricOptions &metricSettings() { return currentLint().globalContext().metricOptions; }

// Before the freeze, `enabled` is still false because nothing has been decided, so the answer is
// true until then; afterwards the flag itself counts.
bool metricsEnabled(const MetricOptions &settings) { return !settings.frozen || settings.enabled; }

namespace {

/// Every problem of the user metrics and limits, reported once the catalogue is complete
/// for this run.
void validateUserMetrics(const MetricOptions &settings) {
  // Pairs the text of the option with one problem. An expression with two errors gives two
  // entries, both quoting the same option; problems of user metrics come before those of limits.
  std::vector<std::pair<std::string, std::string>> problems;
  for (const MetricSubject *subject : metricSubjectsInOrder())
    for (const auto &[name, metric] : subject->metrics) {
      // Built-in metrics have no option text to quote, and a metric without an expression has
      // nothing to check.
      if (metric.kind != MetricKind::User || !metric.expression)
        continue;
      std::vector<std::string> errors;
      metric.expression->check(errors);
      for (std::string &e : errors)
        problems.emplace_back(metric.optionText, std::move(e));
    }
  for (const MetricLimit &limit : settings.limits) {
    std::vector<std::string> errors;
    limit.expression->check(errors);
    for (std::string &e : errors)
      problems.emplace_back(limit.optionText, std::move(e));
  }
  for (const auto &[option, problem] : problems)
    reportGlobal(diag::bad_option) << option << problem;
}

} // namespace

// Must run exactly once, on the main thread: a second call fails the check on `frozen`.
void finalizeMetricOptions(MetricOptions &settings) {
  TRVX_CHECK(threadState().isMainThread);
  TRVX_CHECK(!settings.frozen);
  // Set before the early returns below, so that a run without metrics is frozen too.
  // metricsEnabled would otherwise keep answering true for it.
  settings.frozen = true;
  settings.enabled = false;
  const LintContext &context = currentContext();
  if (!context.isOn(Flag::me) || context.preprocessOnly)
    return;
  // Nominations and user metrics do not switch collection on by themselves; it takes a report
  // request or at least one limit.
  if (!settings.reportRequested && settings.limits.empty())
    return;
  settings.enabled = true;
  validateUserMetrics(settings);
}

bool isMetricReported(const MetricOptions &settings, const std::string &subject, const std::string &metric) {
  if (settings.reportScope == MetricReportScope::All)
    return true;
  // With no scope given, the nominations decide: none means everything is reported, while a single
  // one restricts the report to the nominated set. An explicit Nominated scope with an empty set
  // reports nothing.
  if (settings.reportScope == MetricReportScope::Unset && settings.nominated.empty())
    return true;
  return settings.nominated.count(subject + "." + metric) != 0;
}

namespace {

/// Metric options are read by the main thread before the first module only.
bool placementAllowed(const OptionInvocation &invocation) {
  // The thread is tested first, so an option met on a module's thread gets the message about
  // modules and not the one about order.
  if (!threadState().isMainThread) {
    reportBadOption(invocation, "metric options cannot appear within a module");
    return false;
  }
  if (currentLint().moduleThreadCount > 0) {
    reportBadOption(invocation, "metric options must appear before the first module");
    return false;
  }
  return true;
}

// Parses one argument as an option of its own, giving a name and a list of arguments. The text is
// trimmed before parsing and the parts again afterwards, so callers can compare names and values
// directly.
SubOption splitSubOption(OptionRegistry &registry, const OptionInvocation &invocation, const std::string &argument) {
  OptionInvocation sub;
  parseOptionString(registry, trim(argument), sub, OriginSubOption, invocation.location);
  for (std::string &a : sub.arguments)
    a = trim(a);
  return {trim(sub.nameText), std::move(sub.arguments)};
}

const MetricIdentifierNode *identifierOperand(const MetricExprNode &node) {
  return node.kind == MetricExprKind::Identifier ? static_cast<const MetricIdentifierNode *>(&node) : nullptr;
}

// Takes ownership of an assignment tree whose left side names the metric and whose right side
// computes it. The caller must have tested it with isMetricAssignment, because the cast below is
// unchecked.
void defineMetric(OptionInvocation &invocation, OptionRegistry &registry, MetricExprPtr tree) {
  MetricOptions &settings = metricSettings();
  bool nominate = false;
  // Argument 0 is the expression itself, so the sub-options start at 1.
  for (size_t i = 1; i < invocation.arguments.size(); ++i) {
    SubOption sub = splitSubOption(registry, invocation, invocation.arguments[i]);
    if (!sub.arguments.empty())
      return reportBadOption(invocation, "sub-option does not take arguments");
    if (sub.name != "nominate")
      return reportBadOption(invocation, "invalid sub-option '" + sub.name + "'");
    nominate = true;
  }
  auto &assignment = static_cast<MetricBinaryNode &>(*tree);
  const MetricBinaryNode *target = asMetricDesignator(*assignment.left);
  if (!target)
    return reportBadOption(invocation, "target of assignment must be a metric designator");
  // Both sides of the designator must be plain identifiers; a nested designator on either side
  // gives null here and is rejected.
  const MetricIdentifierNode *subjectName = identifierOperand(*target->left);
  const MetricIdentifierNode *metricName = identifierOperand(*target->right);
  if (!subjectName || !metricName)
    return reportBadOption(invocation, "metric designator for assignment must consist of one subject and one metric name");
  // These references point into the left operand, which `tree` keeps alive until the function
  // returns. Moving the right operand out at the end does not disturb them.
  const std::string &s = subjectName->name, &m = metricName->name;
  if (llvm::StringRef(m).starts_with("__") || (s == "project" && llvm::StringRef(m).starts_with("num_message_")))
    return reportBadOption(invocation, "custom metric name '" + m + "' is reserved");
  MetricSubject *subject = findMetricSubject(s);
  if (!subject)
    return reportBadOption(invocation, "unknown metric subject '" + s + "'");
  if (nominate)
    settings.nominated.insert(s + "." + m);
  if (const MetricBase *existing = findMetric(*subject, m)) {
    if (existing->kind == MetricKind::User)
      return reportBadOption(invocation, "custom metric '" + s + "." + m + "' was previously defined");
    return reportBadOption(invocation, "cannot replace built-in metric '" + s + "." + m + "'");
  }
  // Only the right side is kept, as a shared immutable expression. It has not been checked yet;
  // that waits for validateUserMetrics.
  addUserMetric(*subject, m, std::shared_ptr<const MetricExprNode>(std::move(assignment.right)), invocation.text);
}

// Builds the limit in a local object and appends it last, so a rejected sub-option leaves no
// partial limit behind. The whole comparison tree becomes the limit's expression.
void addLimit(OptionInvocation &invocation, OptionRegistry &registry, MetricExprPtr tree) {
  MetricLimit limit;
  limit.expression = std::shared_ptr<const MetricExprNode>(std::move(tree));
  limit.optionText = invocation.text;
  for (size_t i = 1; i < invocation.arguments.size(); ++i) {
    SubOption sub = splitSubOption(registry, invocation, invocation.arguments[i]);
    if (sub.arguments.size() != 1)
      return reportBadOption(invocation, "sub-option requires exactly one argument");
    if (sub.name == "msgno") {
      // Zero means that no usable number was obtained, and the limit is dropped. It cannot be
      // stored as a number, since 0 in messageNumber stands for "none".
      unsigned number = parseCustomMessageNumber(sub.arguments[0], invocation);
      if (number == 0)
        return;
      limit.messageNumber = int32_t(number);
    } else if (sub.name == "append") {
      limit.appendText = llvm::StringRef(sub.arguments[0]).trim(" \t\n\v\f\r").str();
    } else {
      return reportBadOption(invocation, "invalid sub-option '" + sub.name + "'");
    }
  }
  metricSettings().limits.push_back(std::move(limit));
}

void metricOption(OptionInvocation &invocation, OptionRegistry &registry, std::string) {
  if (!placementAllowed(invocation))
    return;
  MetricExprPtr tree = parseMetricExpr(invocation.arguments[0], invocation.location);
  if (!tree)
    return;
  // An expression that mixes subjects, or that has none at all, such as one made of constants,
  // cannot be tied to a kind of record.
  std::optional<std::string> subject = tree->subject();
  if (!subject || subject->empty())
    return reportBadOption(invocation, "metric expression must have a single consistent subject");
  // Adds the same "subject.metric" key that the nominate sub-option produces and isMetricReported
  // looks up. The metric need not exist yet.
  if (const MetricBinaryNode *designator = asMetricDesignator(*tree)) {
    const MetricIdentifierNode *s = identifierOperand(*designator->left);
    const MetricIdentifierNode *m = identifierOperand(*designator->right);
    if (!s || !m)
      return reportBadOption(invocation, "cannot nominate a nested metric");
    metricSettings().nominated.insert(s->name + "." + m->name);
    return;
  }
  if (isMetricAssignment(*tree))
    return defineMetric(invocation, registry, std::move(tree));
  if (isMetricLimitExpr(*tree))
    return addLimit(invocation, registry, std::move(tree));
  reportBadOption(invocation, "top-level metric expression must be assignment, comparison, or a single metric designator");
}

void metricReportOption(OptionInvocation &invocation, OptionRegistry &registry, std::string) {
  if (!placementAllowed(invocation))
    return;
  MetricOptions &settings = metricSettings();
  // With no arguments the loop does nothing and the defaults from MetricOptions stay in force.
  for (const std::string &argument : invocation.arguments) {
    SubOption sub = splitSubOption(registry, invocation, argument);
    if (sub.arguments.size() != 1)
      return reportBadOption(invocation, "sub-option requires exactly one argument");
    const std::string &value = sub.arguments[0];
    if (sub.name == "scope") {
      if (value == "all")
        settings.reportScope = MetricReportScope::All;
      else if (value == "nominated")
        settings.reportScope = MetricReportScope::Nominated;
      else
        return reportBadOption(invocation,
                               "eligiblity critera for metric report must be 'all' or 'nominated' if specified");
    } else if (sub.name == "format") {
      // Format words are matched without regard to case, so "JSON" selects Json, whereas the scope
      // words above must be in lower case.
      static const std::pair<const char *, MetricReportFormat> formats[] = {
          {"xml", MetricReportFormat::Xml}, {"csv", MetricReportFormat::Csv},
          {"json", MetricReportFormat::Json}, {"debug_msg", MetricReportFormat::DebugMessage}};
      bool known = false;
      for (const auto &[word, format] : formats)
        if (llvm::StringRef(value).equals_insensitive(word)) {
          settings.reportFormat = format;
          known = true;
        }
      if (!known)
        return reportBadOption(invocation, "unknown metric report format '" + value + "'");
    } else if (sub.name == "filename") {
      if (currentContext().secureMode) {
        reportAt(invocation.location, diag::secure_mode_violation) << value << "metric report output";
        return;
      }
      settings.reportFile = value;
    } else {
      return reportBadOption(invocation, "invalid sub-option '" + sub.name + "'");
    }
  }
  // Reached after every sub-option was accepted; each error path returns earlier and so does not
  // request a report.
  settings.reportRequested = true;
}

} // namespace

void registerMetricListingHandlers(OptionHandlerTable &table);

void registerMetricsHandlers(OptionHandlerTable &table) {
  table.add("+metric", metricOption);
  table.add("+metric_report", metricReportOption);
  registerMetricListingHandlers(table);
}

} // namespace tarvex
