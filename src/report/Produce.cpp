/*
 * Drives a report from its rows to the output: the writer is opened, header, rows and trailer are
 * written, and the writer is closed. Within a row, cursor_ walks the shared field table in order,
 * jumping back at an array end to repeat the members and forward over arrays that are empty or
 * left out. The concrete report supplies values and steps through rows and elements, while the
 * format turns each step into text. The writer keeps its first error, which ends both the row loop
 * and the field loop.
 */
#include "report/Produce.h"

#include "core/InternalError.h"
#include "diag/catalogue/Catalogue.h"
#include "options/OptionMessages.h"

#include <cerrno>
#include <cstring>

namespace tarvex::report {

Writer::~Writer() {
  if (open_)
    close();
}

void Writer::fail(int error) {
  // The first error stands and is reported once; a close that fails after a failed write adds no
  // second message.
  if (error_ != 0)
    return;
  // A call can fail with errno still 0; EIO keeps good() from returning true in that case.
  error_ = error ? error : EIO;
  reportAt(UniversalLocation(), diag::cannot_open_file) << report_->outputFile << std::strerror(error_);
}

bool Writer::open() {
  TRVX_CHECK(!open_);
  open_ = true;
  if (capture_)
    return true;
  errno = 0;
  file_ = std::fopen(report_->outputFile.c_str(), "w");
  if (!file_) {
    open_ = false;
    fail(errno);
  }
  return open_;
}

void Writer::write(const std::string &text) {
  TRVX_CHECK(open_);
  if (error_ != 0)
    return;
  if (capture_) {
    *capture_ += text;
    return;
  }
  errno = 0;
  if (std::fwrite(text.data(), 1, text.size(), file_) != text.size())
    fail(errno);
}

bool Writer::close() {
  if (!open_)
    return false;
  open_ = false;
  if (file_) {
    errno = 0;
    if (std::fflush(file_) != 0)
      fail(errno);
    // Buffered text may reach the disk only now, so a full disk can first show here. The stream is
    // closed even after a failed flush, to release it.
    errno = 0;
    if (std::fclose(file_) != 0)
      fail(errno);
    file_ = nullptr;
  }
  return good();
}

ProduceBase::ProduceBase(const Report &report, std::unique_ptr<Writer> writer, int32_t formatCode,
                         const Fieldable &fieldable)
    : fieldable_(&fieldable), reportName_(report.name), writer_(std::move(writer)),
      format_(createReportFormat(formatCode)) {}

ProduceBase::~ProduceBase() = default;

std::string ProduceBase::arrayLabels(const Field &array) {
  if (!format_->wantsLabels())
    return {};
  std::string text;
  for (int32_t label : array.labels) {
    const Field &field = fieldable_->fields()[size_t(label)];
    // The value is read from the current element, so firstElement or nextElement must already have
    // moved the array.
    text += format_->labelText(field, fieldValue(field));
  }
  return text;
}

bool Produce::produceReport() {
  // A report without rows is written as well (header and trailer), so that an old file
  // of the same name never passes for this run's report.
  firstRow();
  // The rows are started again in writeReport, so firstRow must be able to restart from the
  // beginning.
  if (writer_->open()) {
    writeReport();
    writer_->close();
  }
  return writer_->good();
}

void Produce::writeReport() {
  // Must precede the header, which the text and CSV formats build from the field table.
  format_->setFieldable(fieldable_);
  writer_->write(format_->headerText(reportName_));
  for (bool row = firstRow(); row; row = writer_->good() && nextRow())
    if (!skipRow())
      writeRow();
  writer_->write(format_->trailerText(reportName_));
}

void Produce::writeRow() {
  if (fieldable_->groupRows)
    format_->pushState();
  writer_->write(format_->rowBeginText());
  const size_t count = fieldable_->fields().size();
  for (cursor_ = 0; writer_->good() && cursor_ < count;)
    writeField();
  writer_->write(format_->rowEndText());
  if (fieldable_->groupRows)
    format_->popState();
}

void Produce::writeField() {
  const std::vector<Field> &fields = fieldable_->fields();
  const Field &field = fields[cursor_];
  if (!format_->skipField(field) && fieldable_->isSelected(field)) {
    switch (field.kind) {
    case FieldKind::Scalar:
      writer_->write(format_->scalarText(field, fieldValue(field)));
      format_->afterField(field);
      break;
    case FieldKind::Array:
      if (firstElement(field)) {
        labelStack_.push_back(arrayLabels(field));
        writer_->write(format_->arrayBeginText(field, labelStack_.back(), true));
        format_->afterField(field);
      } else {
        writer_->write(format_->emptyArrayText(field));
        // With the array at index 3 and its end at 6, the increment below moves on to 7, past all
        // members.
        cursor_ = uint64_t(field.endIndex);
      }
      break;
    case FieldKind::ArrayEnd: {
      const Field &array = fields[size_t(field.arrayIndex)];
      TRVX_CHECK(!labelStack_.empty());
      if (nextElement(field)) {
        labelStack_.back() = arrayLabels(array);
        writer_->write(format_->arrayNextText(array, labelStack_.back()));
        // In the same table this sets 3 and the increment gives 4, the first member, for the next
        // element.
        cursor_ = uint64_t(field.arrayIndex);
      } else {
        // No element followed, so the labels are still those of the last one.
        writer_->write(format_->arrayEndText(array, labelStack_.back()));
        labelStack_.pop_back();
      }
      break;
    }
    default:
      TRVX_UNREACHABLE();
    }
  } else if (field.kind == FieldKind::Array) {
    cursor_ = uint64_t(field.endIndex);
  }
  ++cursor_;
}

} // namespace tarvex::report
