// The thread-analysis reports (functions, mutexes, threads, variables): their common
// base, the requests made with -thread_report and +thread_report, their production in
// the whole-program phase and the description of their fields and filters.
#pragma once
#include "report/Field.h"
#include "report/Produce.h"
#include "report/ReportFormat.h"

#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace tarvex::ta {

class GlobalImp;
struct TaLocation;

class TaReport : public report::Report {
public:
  explicit TaReport(std::string name) : Report(std::move(name)) {}
  virtual bool selectField(const std::string &name) { return false; }
  virtual void completeSelection() {}
  virtual bool selectFilter(const std::string &name) { return false; }
  /// Writes the report from the model; false when its file could not be written.
  virtual bool produce(GlobalImp &model) = 0;
  virtual void writeFieldInformation(std::ostream &out) const {}
  virtual void writeFilterInformation(std::ostream &out) const {}

  /// A filter of that name first, else a field.
  bool selectFieldOrFilter(const std::string &name) { return selectFilter(name) || selectField(name); }
  void finishSelection() { completeSelection(); }
  void setAllowHidden(bool allow) { allowHidden_ = allow; }
  bool produceReport(GlobalImp &model) { return produce(model); }
  void writeInformationHeader(std::ostream &out) const;

protected:
  bool allowHidden_ = false;
};

/// What every report class does alike: its fields and filters answer the selection and
/// write their information. `Derived::defineFields` and `Derived::defineFilters` fill the
/// tables.
template <typename Derived>
class TaReportOf : public TaReport, public report::Fieldable, public report::Formatter {
public:
  explicit TaReportOf(const char *name) : TaReport(name), Fieldable(table()) {
    groupRows = true;
    beginDefinition();
    static_cast<Derived *>(this)->defineFields();
    endDefinition();
    clearFilters();
    static_cast<Derived *>(this)->defineFilters();
  }
  bool selectField(const std::string &name) override { return Fieldable::selectField(name, allowHidden_); }
  void completeSelection() override { Fieldable::completeSelection(); }
  bool selectFilter(const std::string &name) override { return Formatter::selectFilter(name, allowHidden_); }
  void writeFieldInformation(std::ostream &out) const override { Fieldable::writeFieldInformation(out); }
  void writeFilterInformation(std::ostream &out) const override { Formatter::writeFilterInformation(out); }

private:
  static report::FieldTable &table() {
    static report::FieldTable shared;
    return shared;
  }
};

/// A report of the type ("functions", "mutexes", "threads", "variables"), or null.
std::unique_ptr<TaReport> createReport(const std::string &type);
/// Keeps the request for the phase: before the whole-program checks when `early`. A
/// request equal to one already in the same list is dropped.
void addReport(std::unique_ptr<TaReport> report, bool early);
/// A report of the type is to be written after the whole-program checks (it shows their
/// marks).
bool isLateReportRequested(const std::string &type);
/// Writes the requested reports of one list, in the order of the requests.
void produceRequestedReports(GlobalImp &model, bool early);
/// Writes the field and filter information of the four report types; message 76 when
/// the file cannot be written.
void writeThreadAnalysisReportsInfo(const std::string &file);

/// The model's functions, mutexes and variables by key, its threads by name: indexes,
/// sorted once when first asked for.
const std::vector<uint32_t> &functionOrder(GlobalImp &model);
const std::vector<uint32_t> &mutexOrder(GlobalImp &model);
const std::vector<uint32_t> &threadOrder(GlobalImp &model);
const std::vector<uint32_t> &variableOrder(GlobalImp &model);

/// `format`'s location value: the line and file name of `at`, or of `fallback` when `at`
/// has no line.
std::string formatTaLocation(report::ReportFormat &format, const TaLocation &at, const TaLocation &fallback,
                             const report::Field &field);

std::unique_ptr<TaReport> makeFunctionsReport();
std::unique_ptr<TaReport> makeMutexesReport();
std::unique_ptr<TaReport> makeThreadsReport();
std::unique_ptr<TaReport> makeVariablesReport();

} // namespace tarvex::ta
