/*
 * Holds the registries of the five subjects and turns a metric descriptor plus an entity record
 * into a value, and a value into text. The registries are built together on the first lookup, and
 * user metrics join them later through `addUserMetric`. Evaluation by name goes from the record's
 * subject to its descriptor and runs the getter; a name the registry lacks is tried as a builtin
 * query function on the entity's declaration. The registries are shared by the threads and nothing
 * here locks them, so adding a metric must not overlap with lookups elsewhere. The guard against
 * self-referring user metrics is kept per thread.
 */
#include "metrics/MetricBase.h"

#include "metrics/MetricData.h"
#include "metrics/MetricExpr.h"
#include "metrics/SubjectRegistration.h"
#include "core/RunServices.h"
#include "queries/BuiltinFunctions.h"
#include "queries/QueryEvaluator.h"

#include "clang/AST/Decl.h"

#include "llvm/Support/raw_ostream.h"

#include <cmath>
#include <cstdio>
#include <set>
#include <utility>

namespace tarvex {

const char *metricKindWord(MetricKind kind) {
  switch (kind) {
  case MetricKind::Count:
    return "count";
  case MetricKind::Measure:
    return "measure";
  case MetricKind::Collection:
    return "collection";
  case MetricKind::Entity:
    return "entity";
  case MetricKind::User:
    return "user";
  }
  return "???";
}

MetricBase::MetricBase(std::string name, MetricGetter getter, MetricKind kind, std::string description)
    : name(std::move(name)), description(std::move(description)), getter(std::move(getter)), kind(kind) {
  // The parameters hide the members of the same name and have been moved from by now, so `this->`
  // is needed to read the stored strings.
  if (this->description.empty())
    this->description = describeMetricName(this->name);
}

namespace {

// `ordered` points at the sibling members, so it must be declared after them and the table must
// stay where it was built. The registration functions get their subject as an argument: looking it
// up by name from there would re-enter the initialisation of the static table.
struct SubjectTable {
  MetricSubject project{"project", {}}, translationUnit{"translation_unit", {}}, file{"file", {}},
      function{"function", {}}, klass{"class", {}};
  std::vector<MetricSubject *> ordered{&project, &translationUnit, &file, &function, &klass};

  SubjectTable() {
    registerProjectMetrics(project);
    registerTranslationUnitMetrics(translationUnit);
    registerFileMetrics(file);
    registerFunctionMetrics(function);
    registerClassMetrics(klass);
  }
};

/// Built on first use, before any option is processed (the option handlers look here).
SubjectTable &subjectTable() {
  static SubjectTable table;
  return table;
}

/// The user metrics being evaluated by this thread, by record and name.
std::set<std::pair<const MetricRecord *, std::string>> &evaluationsInProgress() {
  // The record is part of the key, so a metric may be evaluated for a second record while the same
  // metric is still running for the first.
  static thread_local std::set<std::pair<const MetricRecord *, std::string>> inProgress;
  return inProgress;
}

} // namespace


MetricSubject *findMetricSubject(const std::string &name) {
  for (MetricSubject *s : subjectTable().ordered)
    if (s->name == name)
      return s;
  return nullptr;
}

const std::vector<MetricSubject *> &metricSubjectsInOrder() { return subjectTable().ordered; }

// Aborts on an unknown name. The record constructors call this, so creating the first record can
// be what builds the table.
MetricSubject &metricSubject(const char *name) {
  MetricSubject *s = findMetricSubject(name);
  if (!s)
    std::abort();
  return *s;
}

void buildSubject(MetricSubject &subject, std::vector<MetricBase> metrics) {
  for (MetricBase &m : metrics) {
    // The key needs its own copy, because the descriptor keeps its name when it is moved into the
    // map.
    std::string name = m.name;
    subject.metrics.try_emplace(std::move(name), std::move(m));
  }
}

// The map does not relocate its nodes, so the pointer stays valid when further metrics are added.
const MetricBase *findMetric(const MetricSubject &subject, const std::string &name) {
  auto it = subject.metrics.find(name);
  return it == subject.metrics.end() ? nullptr : &it->second;
}

void addUserMetric(MetricSubject &subject, const std::string &name,
                   std::shared_ptr<const MetricExprNode> expression, const std::string &optionText) {
  if (subject.metrics.count(name))
    return;
  MetricBase m;
  m.name = name;
  m.description = describeMetricName(name);
  m.expression = expression;
  m.optionText = optionText;
  m.kind = MetricKind::User;
  // The getter captures the shared pointer, so the expression lives as long as any copy of the
  // descriptor does.
  m.getter = [expression](MetricRecord &r) { return expression->evaluate(r); };
  subject.metrics.emplace(name, std::move(m));
}

void addMetric(MetricSubject &subject, const MetricBase &metric) {
  subject.metrics.try_emplace(metric.name, metric);
}

MetricValue evaluateMetric(const MetricBase &metric, MetricRecord &record) {
  if (metric.kind != MetricKind::User)
    return metric.getter(record);
  auto &inProgress = evaluationsInProgress();
  auto key = std::make_pair(static_cast<const MetricRecord *>(&record), metric.name);
  // If a refers to b and b to a, evaluating a enters a, then b, and the second request for a stops
  // here as Empty, which b then computes with.
  if (!inProgress.insert(key).second)
    return MetricValue::empty();
  MetricValue v = metric.getter(record);
  // Without the erase, the next evaluation for this record on this thread would be taken for a
  // self-reference and give Empty.
  inProgress.erase(key);
  return v;
}

MetricValue evaluateMetricByName(MetricRecord &record, const std::string &name) {
  // The registry comes first, so a metric hides a builtin function of the same name.
  if (const MetricBase *m = findMetric(*record.subject, name))
    return evaluateMetric(*m, record);
  // A builtin query function of the entity's declaration: known only to the thread that
  // lints the unit declaring the entity, while it checks that unit's limits.
  if (record.key.empty())
    return MetricValue::empty();
  const std::map<std::string, const clang::Decl *> &decls = metricEntityDecls();
  auto it = decls.find(record.key);
  if (it == decls.end() || !it->second || !isBuiltinFunctionName(name))
    return MetricValue::empty();
  const MetricQueryResult result = evaluateMetricQuery(name, it->second, currentCompilerInstance(), nullptr);
  switch (result.kind) {
  case MetricQueryResult::Number:
    return MetricValue::ofNumber(result.number);
  case MetricQueryResult::Entity:
    // An entity that is no function is looked up as a class. Where the store makes no new records,
    // a missing one comes back null and `ofEntity` turns it into Empty.
    if (llvm::isa<clang::FunctionDecl>(result.entity))
      return MetricValue::ofEntity(getFunctionMetricRecord(metricData(), result.entity));
    return MetricValue::ofEntity(getClassMetricRecord(metricData(), result.entity));
  default:
    return MetricValue::empty();
  }
}

std::string describeMetricName(const std::string &name) {
  static const std::pair<const char *, const char *> words[] = {
      {"num", "number of"}, {"non", "non-"},         {"max", "maximum"},       {"avg", "average"},
      {"def", "definition"}, {"args", "arguments"},  {"expr", "expression"},   {"vars", "variables"},
      {"stmts", "statements"}, {"params", "parameters"}, {"halstead", "Halstead"}};
  std::string out;
  std::string previous;
  size_t start = 0;
  bool first = true;
  for (;;) {
    size_t end = name.find('_', start);
    std::string piece = name.substr(start, end == std::string::npos ? std::string::npos : end - start);
    // `previous` holds the piece as written, not its replacement, so the test is against "non" and
    // the hyphen joins directly to the next word.
    if (!first && previous != "non")
      out += ' ';
    std::string text = piece;
    // Only whole pieces are replaced: "num_args" becomes "number of arguments", while "number"
    // would stay as it is.
    for (const auto &[word, replacement] : words)
      if (piece == word)
        text = replacement;
    out += text;
    previous = piece;
    first = false;
    if (end == std::string::npos)
      break;
    start = end + 1;
  }
  return out;
}

std::string formatMetricValue(double x) {
  if (std::isnan(x))
    return "nan";
  if (std::isinf(x))
    return x < 0 ? "-inf" : "inf";
  int decimals = 3;
  // Zero is tested apart because `isnormal` is false for it. Whole numbers print without decimals,
  // others with three, so 0.0004 gives "0.000".
  if (x == 0 || (std::isnormal(x) && std::trunc(x) == x))
    decimals = 0;
  // The largest double has 309 digits before the point and, being whole, gets no decimals, so sign
  // and terminator fit too.
  char buffer[400];
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, x);
  return buffer;
}

std::string metricValueText(const MetricValue &value) {
  switch (value.kind) {
  case MetricValueKind::Empty:
    return "empty";
  case MetricValueKind::Number:
    return formatMetricValue(value.number);
  case MetricValueKind::List:
    return "[" + std::to_string(value.list.size()) + "]";
  case MetricValueKind::Entity:
    // A record without a name is shown by its subject's name, unquoted, such as "project".
    if (!value.entity->name.empty())
      return "'" + value.entity->name + "'";
    return value.entity->subject->name;
  }
  return "invalid";
}

} // namespace tarvex
