// The variables report: one row per shared variable with whether the analysis needs it
// and where it is defined.
#include "core/InternalError.h"
#include "ta/GlobalImp.h"
#include "ta/TaReport.h"

namespace tarvex::ta {

namespace {

using report::Field;

enum VariableField : int32_t { Index, Variable, InAnalysis, Definition };

class ReportVariables final : public TaReportOf<ReportVariables> {
public:
  ReportVariables() : TaReportOf("variables") {}

  void defineFields() {
    addField(Index, "index").setDocumentation("index of variable").setHidden().setXmlAttribute("index")
        .setTextHeader("Index").setTextWidth(5).setTextAlign(3).setTextSuffix(2);
    addField(Variable, "variable").setDocumentation("name of variable").setRequired().setNameValue()
        .setXmlAttribute("name").setTextHeader("Variable").setTextWidth(32).setTextAlign(0).setTextSuffix(2);
    addField(InAnalysis, "in_analysis").setDocumentation("variable included in thread analysis").setDefault(false)
        .setTextHeader("Analysis").setTextWidth(8).setTextAlign(2).setTextSuffix(2);
    // One field fills two CSV columns here, the line and the file, which is why the header is
    // given by hand.
    addField(Definition, "definition").setDocumentation("location where variable was defined")
        .setCsvHeader("line,file").setRaw().setXmlEmptyElement().setTextHeader("Definition").setTextWidth(5)
        .setTextAlign(3);
  }
  // Widens the report: selection bit 0 turns off the inAnalysis test in skipRow.
  void defineFilters() { addFilter(0, "all").setDocumentation("include all variables"); }

  bool produce(GlobalImp &model) override;
};

// A variable gives at most one row and the layout has no arrays, so there are no element
// callbacks: hasRow picks the variable, skipRow filters it, and fieldValue reads its fields.
class ProduceVariables final : public report::IndexedProduce {
public:
  ProduceVariables(ReportVariables &report, GlobalImp &model)
      : IndexedProduce(report, std::make_unique<report::Writer>(report), report.formatCode, report,
                       model.variables.size()),
        model_(model), order_(variableOrder(model)), all_(report.filterSelection().testBit(0)) {}

  // rowCount_ is the number of variables, so with none the first call returns false and variable_
  // stays null.
  bool hasRow() override {
    if (rowIndex_ >= rowCount_)
      return false;
    variable_ = &model_.variables[order_[rowIndex_]];
    return true;
  }
  // With the filter off, a variable outside the analysis is passed over, and in_analysis could
  // then only be shown as true; the column tells something only together with the all filter.
  bool skipRow() override { return !all_ && !variable_->inAnalysis; }

  std::string fieldValue(const Field &field) override {
    report::ReportFormat &f = format();
    switch (field.tag) {
    // Numbered by place in order_ with skipped variables counted: if only places 1 and 3 are in
    // the analysis, the indexes are 1 and 3.
    case Index: return f.formatUnsigned(rowIndex_);
    case Variable: return f.formatString(variable_->name);
    case InAnalysis: return f.formatBool(variable_->inAnalysis);
    case Definition: return formatTaLocation(f, variable_->definedAt, variable_->declaredAt, field);
    default: TRVX_UNREACHABLE();
    }
  }

private:
  GlobalImp &model_;
  const std::vector<uint32_t> &order_;
  bool all_;
  const GlobalVariable *variable_ = nullptr;
};

bool ReportVariables::produce(GlobalImp &model) { return ProduceVariables(*this, model).produceReport(); }

} // namespace

std::unique_ptr<TaReport> makeVariablesReport() { return std::make_unique<ReportVariables>(); }

} // namespace tarvex::ta
