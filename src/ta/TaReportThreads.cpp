// The threads report: one row per thread with its single-instance mark, whether a
// whole-program message named it, and its roots with their definitions.
#include "core/InternalError.h"
#include "ta/GlobalImp.h"
#include "ta/TaReport.h"

namespace tarvex::ta {

namespace {

using report::Field;

// Roots is the one array here; Root and Definition are its two fields, and the rest are read from
// the thread itself or its row.
enum ThreadField : int32_t { Index, Thread, Mono, InError, Roots, Root, Definition };

class ReportThreads final : public TaReportOf<ReportThreads> {
public:
  ReportThreads() : TaReportOf("threads") {}

  void defineFields() {
    addField(Index, "index").setDocumentation("index of the thread").setHidden().setXmlAttribute("index")
        .setTextHeader("Index").setTextWidth(5).setTextAlign(3).setTextSuffix(2).setIndentAfter(7);
    addField(Thread, "thread").setDocumentation("name of the thread").setRequired().setQuoted().setNameValue()
        .setXmlAttribute("name").setTextHeader("Thread").setTextAlign(0);
    addField(Mono, "mono").setDocumentation("thread has thread_mono semantic").setTextHeader("").setTextNewLine()
        .setTextIndent().setTextPrefix("  Mono: ");
    addField(InError, "in_error").setDocumentation("is the thread referenced in a thread specific message")
        .setDefault(false).setTextHeader("").setTextNewLine().setTextIndent().setTextPrefix("  Error: ");
    // An element of this array is one root function, written as its name followed by the place of
    // its definition; both are read through root_.
    addArray(Roots, "roots").setItemName("function").setDocumentation("root function(s) of the thread")
        .setListQuoted().setTextHeader("");
    addLabel(Root, "root").setDocumentation("name of the root function").setNameValue().setCsvHeader("")
        .setTextHeader("").setTextNewLine().setTextIndent().setTextPrefix("  Root: ");
    addField(Definition, "definition").setDocumentation("location where the root function is defined")
        .setCsvHeader("").setRaw().setXmlEmptyElement().setTextHeader("").setTextNewLine().setTextIndent()
        .setTextPrefix("    Definition: ");
    endArray(Roots);
  }
  // Bit 0 of the filter selection, read once into error_. This filter narrows the report, so
  // without it all threads are shown.
  void defineFilters() { addFilter(0, "error").setDocumentation("include only threads referenced in a thread specific message"); }

  bool produce(GlobalImp &model) override;
};

class ProduceThreads final : public report::IndexedProduce {
public:
  ProduceThreads(ReportThreads &report, GlobalImp &model)
      : IndexedProduce(report, std::make_unique<report::Writer>(report), report.formatCode, report, model.threads.size()),
        model_(model), order_(threadOrder(model)), error_(report.filterSelection().testBit(0)) {}

  // Points thread_ at the thread of this row, which the other callbacks read without a test; past
  // the last row it is left as it was.
  bool hasRow() override {
    if (rowIndex_ >= rowCount_)
      return false;
    thread_ = &model_.threads[order_[rowIndex_]];
    return true;
  }
  bool skipRow() override { return error_ && !thread_->referenced; }
  // The field is not looked at, because the report has a single array. A thread without roots
  // gives false at once, and root_ is then not used as an index.
  bool firstElement(const Field &) override {
    root_ = 0;
    return root_ < thread_->roots.size();
  }
  bool nextElement(const Field &) override { return ++root_ < thread_->roots.size(); }

  std::string fieldValue(const Field &field) override {
    report::ReportFormat &f = format();
    switch (field.tag) {
    // Counts places in the order given by threadOrder, skipped threads included, so with the
    // filter on the numbers may have gaps.
    case Index: return f.formatUnsigned(rowIndex_);
    case Thread: return f.formatString(thread_->name);
    case Mono: return f.formatBool(thread_->singleInstance);
    case InError: return f.formatBool(thread_->referenced);
    case Root: return f.formatString(rootFunction().displayName());
    case Definition: return formatTaLocation(f, rootFunction().definedAt, rootFunction().declaredAt, field);
    default: TRVX_UNREACHABLE();
    }
  }

private:
  // roots holds indexes into model_.functions, not pointers. Call it only after firstElement or
  // nextElement has returned true, since root_ is not checked here.
  const GlobalFunction &rootFunction() const { return *model_.functions[thread_->roots[root_]]; }

  GlobalImp &model_;
  // Kept by reference, so the vector from threadOrder must outlive this object.
  const std::vector<uint32_t> &order_;
  bool error_;
  const GlobalThread *thread_ = nullptr;
  size_t root_ = 0;
};

bool ReportThreads::produce(GlobalImp &model) { return ProduceThreads(*this, model).produceReport(); }

} // namespace

std::unique_ptr<TaReport> makeThreadsReport() { return std::make_unique<ReportThreads>(); }

} // namespace tarvex::ta
