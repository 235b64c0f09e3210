// Production of a report: the rows a concrete report offers, the selected fields of each
// row in table order, every piece handed to the output format and written to the file.
#pragma once
#include "report/Field.h"
#include "report/ReportFormat.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace tarvex::report {

/// The output file of one report. A failed open, write or close is message 76 with the
/// system's reason; the writer then stays failed and writes nothing more.
class Writer {
public:
  explicit Writer(const Report &report) : report_(&report) {}
  /// Collects the text in `capture` instead of a file.
  Writer(const Report &report, std::string &capture) : report_(&report), capture_(&capture) {}
  virtual ~Writer();
  bool open();
  void write(const std::string &text);
  bool close();
  bool good() const { return error_ == 0; }

private:
  void fail(int error);

  const Report *report_;
  std::string *capture_ = nullptr;
  std::FILE *file_ = nullptr;
  bool open_ = false;
  int error_ = 0;
};

class ProduceBase {
public:
  ProduceBase(const Report &report, std::unique_ptr<Writer> writer, int32_t formatCode, const Fieldable &fieldable);
  /// Moves the array of the given array end to its next element; false when none is left.
  virtual bool nextElement(const Field &arrayEnd) { return false; }
  /// Moves the array to its first element of the current row; false when it has none.
  virtual bool firstElement(const Field &array) { return false; }
  /// The text of a scalar field for the current row and elements.
  virtual std::string fieldValue(const Field &field) = 0;
  virtual ~ProduceBase();

  std::string arrayLabels(const Field &array);
  ReportFormat &format() { return *format_; }

protected:
  const Fieldable *fieldable_;
  std::string reportName_;
  std::unique_ptr<Writer> writer_;
  std::unique_ptr<ReportFormat> format_;
  uint64_t cursor_ = 0;
  std::vector<std::string> labelStack_;
};

class Produce : public ProduceBase {
public:
  using ProduceBase::ProduceBase;
  virtual bool firstRow() = 0;
  virtual bool nextRow() = 0;
  virtual bool skipRow() { return false; }

  /// Writes the whole report; false when the file cannot be opened or written.
  bool produceReport();
  void writeReport();
  void writeRow();
  void writeField();
};

class IndexedProduce : public Produce {
public:
  IndexedProduce(const Report &report, std::unique_ptr<Writer> writer, int32_t formatCode, const Fieldable &fieldable,
                 uint64_t rowCount)
      : Produce(report, std::move(writer), formatCode, fieldable), rowCount_(rowCount) {}
  bool firstRow() override {
    rowIndex_ = 0;
    return hasRow();
  }
  bool nextRow() override {
    ++rowIndex_;
    return hasRow();
  }
  /// Whether the row index denotes a row; makes it the current row.
  virtual bool hasRow() = 0;

protected:
  uint64_t rowCount_;
  uint64_t rowIndex_ = 0;
};

} // namespace tarvex::report
