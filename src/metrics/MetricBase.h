// The metric catalogue: the value of one metric for one entity, the descriptor of a
// metric, and the five process-wide registries ("file", "translation_unit", "function",
// "class", "project") that hold the descriptors by name.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tarvex {

struct MetricRecord;
class MetricExprNode;
struct MetricSubject;

/// The number a value carries when it is no number.
constexpr double kNoMetricNumber = -123456.0;

enum class MetricValueKind : int32_t { Empty = 0, Number = 1, List = 2, Entity = 3 };

struct MetricValue {
  MetricValueKind kind = MetricValueKind::Empty;
  double number = kNoMetricNumber;
  std::vector<MetricRecord *> list;
  MetricRecord *entity = nullptr;

  static MetricValue empty() { return MetricValue(); }
  static MetricValue ofNumber(double x) {
    MetricValue v;
    v.kind = MetricValueKind::Number;
    v.number = x;
    return v;
  }
  static MetricValue ofList(std::vector<MetricRecord *> records) {
    MetricValue v;
    v.kind = MetricValueKind::List;
    v.list = std::move(records);
    return v;
  }
  /// An entity value; Empty for a null record.
  static MetricValue ofEntity(MetricRecord *record) {
    MetricValue v;
    if (record) {
      v.kind = MetricValueKind::Entity;
      v.entity = record;
    }
    return v;
  }
  bool isNumber() const { return kind == MetricValueKind::Number; }
};

enum class MetricKind : int32_t { Count = 0, Measure = 1, Collection = 2, Entity = 3, User = 4 };

/// The word the listings print for a kind.
const char *metricKindWord(MetricKind kind);

using MetricGetter = std::function<MetricValue(MetricRecord &)>;

/// The descriptor of one metric. Copies share the expression of a user metric.
struct MetricBase {
  std::string name;
  std::string description;
  MetricGetter getter;
  std::shared_ptr<const MetricExprNode> expression;
  std::string optionText;
  MetricKind kind = MetricKind::Count;

  /// A built-in metric; an empty description is built from the name.
  MetricBase(std::string name, MetricGetter getter, MetricKind kind, std::string description = {});
  MetricBase() = default;
};

/// Builders of the getters of built-in metrics, reading the subject's own record type.
template <class Record> MetricGetter countMember(uint32_t Record::*member) {
  return [member](MetricRecord &r) { return MetricValue::ofNumber(double(static_cast<Record &>(r).*member)); };
}
template <class Record> MetricGetter numberFunction(double (*f)(const Record &)) {
  return [f](MetricRecord &r) { return MetricValue::ofNumber(f(static_cast<Record &>(r))); };
}
template <class Record> MetricGetter listFunction(std::vector<MetricRecord *> (*f)(const Record &)) {
  return [f](MetricRecord &r) { return MetricValue::ofList(f(static_cast<Record &>(r))); };
}
template <class Record> MetricGetter entityFunction(MetricRecord *(*f)(const Record &)) {
  return [f](MetricRecord &r) { return MetricValue::ofEntity(f(static_cast<Record &>(r))); };
}

/// The registry of one subject: its metrics in byte-wise name order.
struct MetricSubject {
  std::string name;
  std::map<std::string, MetricBase> metrics;
};

/// The registry of a subject name, or null. Case matters.
MetricSubject *findMetricSubject(const std::string &name);
/// The five subjects in the order project, translation_unit, file, function, class.
const std::vector<MetricSubject *> &metricSubjectsInOrder();
/// The registry of a subject; the subject must exist.
MetricSubject &metricSubject(const char *name);

/// Adds descriptors under their names; of two with one name the first stays. The
/// subject Parts call it once each, from their static registration.
void buildSubject(MetricSubject &subject, std::vector<MetricBase> metrics);

/// The descriptor of `name` in `subject`, or null (a reference into the registry).
const MetricBase *findMetric(const MetricSubject &subject, const std::string &name);
/// Defines a user metric evaluating `expression`; an existing name is kept.
void addUserMetric(MetricSubject &subject, const std::string &name,
                   std::shared_ptr<const MetricExprNode> expression, const std::string &optionText);
/// Adds a copy of `metric` unless the name exists.
void addMetric(MetricSubject &subject, const MetricBase &metric);

/// The value of `metric` for `record`; a user metric met again while it is evaluated for
/// the same record (it refers to itself) is Empty.
MetricValue evaluateMetric(const MetricBase &metric, MetricRecord &record);
/// The value of the metric of that name of the record's subject; Empty when there is none.
MetricValue evaluateMetricByName(MetricRecord &record, const std::string &name);

/// "num_non_static_local_vars" -> "number of non-static local variables".
std::string describeMetricName(const std::string &name);
/// 42 -> "42", 0.5 -> "0.500"; nan, inf, -inf.
std::string formatMetricValue(double x);
/// "empty", a number, "[n]" for a list, an entity's quoted name.
std::string metricValueText(const MetricValue &value);

} // namespace tarvex
