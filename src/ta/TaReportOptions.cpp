// -thread_report, +thread_report and -generate-thread-analysis-reports-latex.
#include "contexts/LintContextManager.h"
#include "diag/catalogue/Catalogue.h"
#include "options/OptionHandlers.h"
#include "options/OptionMessages.h"
#include "options/OptionRegistry.h"
#include "ta/TaReport.h"

namespace tarvex {

namespace {

// The sub-options are read in full first, then checked in turn. A report reaches addReport only
// when type, file, format and names have been accepted; each error ends the call and drops the
// report made so far.
void threadReportOption(OptionInvocation &invocation, OptionRegistry &registry, std::string matchedName) {
  std::string type, file, format = "text";
  bool typeGiven = false;
  std::vector<std::string> names;
  for (const SubOption &sub : parseSubOptions(registry, invocation)) {
    std::string *target = sub.name == "type" ? &type : sub.name == "format" ? &format : sub.name == "file" ? &file : nullptr;
    // A name that is not type, format or file is taken as a field or filter. It is kept for later,
    // as only the report made from the type can tell whether it exists.
    if (!target) {
      names.push_back(sub.name);
      continue;
    }
    if (sub.arguments.size() != 1) {
      reportBadOption(invocation, sub.name == "file" ? "'file' sub-option should specify exactly one output file"
                                                     : "'" + sub.name + "' sub-option should specify exactly one output format");
      return;
    }
    *target = sub.arguments.front();
    // Kept apart from the text, so that a type given as an empty text is not taken as missing.
    typeGiven = typeGiven || target == &type;
  }
  // One pair of enclosing quotes is removed; the size test keeps a lone quote from counting as
  // both ends.
  if (file.size() >= 2 && file.front() == '"' && file.back() == '"')
    file = file.substr(1, file.size() - 2);
  if (!typeGiven) {
    reportBadOption(invocation, "the 'type' sub-option is required");
    return;
  }
  std::unique_ptr<ta::TaReport> report = ta::createReport(type);
  if (!report) {
    reportBadOption(invocation, "'" + type + "' is not a valid type value");
    return;
  }
  report->outputFile = file;
  if (file.empty()) {
    reportBadOption(invocation, "the 'file' sub-option is required");
    return;
  }
  if (!report->parseReportFormat(format)) {
    reportBadOption(invocation, "'" + format + "' is not a valid format value");
    return;
  }
  report->setAllowHidden(currentContext().debugMode);
  for (const std::string &name : names)
    if (!report->selectFieldOrFilter(name)) {
      report->finishSelection();
      reportBadOption(invocation, "'" + name + "' is not a valid field or filter");
      return;
    }
  report->finishSelection();
  // Tested after the checks above, so a faulty option gets its own message even in secure mode.
  if (currentContext().secureMode) {
    reportAt(invocation.location, diag::secure_mode_violation) << file << "writing thread analysis report";
    return;
  }
  // The flag is true for +thread_report, as both spellings share this handler.
  ta::addReport(std::move(report), matchedName.front() == '+');
}

void generateReportsLatexOption(OptionInvocation &invocation, OptionRegistry &, std::string) {
  const std::string &file = invocation.arguments.front();
  if (currentContext().secureMode) {
    reportAt(invocation.location, diag::secure_mode_violation) << file << "writing thread analysis report information";
    return;
  }
  ta::writeThreadAnalysisReportsInfo(file);
}

} // namespace

void registerThreadReportsHandlers(OptionHandlerTable &table) {
  table.add("-thread_report", threadReportOption);
  table.add("+thread_report", threadReportOption);
  table.add("-generate-thread-analysis-reports-latex", generateReportsLatexOption);
}

} // namespace tarvex
