// Options that write files or debugging text: -write_file, the message dumps and lists,
// the options dump and the pattern and template testers of debug mode.
#include "contexts/LintContextManager.h"
#include "core/FilePatterns.h"
#include "core/Lint.h"
#include "options/SteppingRequests.h"
#include "core/RunServices.h"
#include "core/ThreadState.h"
#include "diag/WildcardMatch.h"
#include "diag/catalogue/Catalogue.h"
#include "diag/render/FormatTemplate.h"
#include "diag/render/TextServices.h"
#include "options/DocumentationLatex.h"
#include "options/OptionHandlers.h"
#include "options/OptionMessages.h"
#include "options/OptionRegistry.h"
#include "options/TextUtilities.h"
#include "queries/BuiltinFunctions.h"
#include "queries/QueryValue.h"
#include "tools/BuiltinFunctionList.h"

#include "llvm/Support/raw_ostream.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace tarvex {

namespace {

void reportSecureModeViolation(const OptionInvocation &invocation, const std::string &file,
                               const char *purpose) {
  reportAt(invocation.location, diag::secure_mode_violation) << file << purpose;
}

/// A true/false sub-option value: none or "true" is true.
bool switchValue(const SubOption &sub, bool &value) {
  const std::string text = sub.arguments.empty() ? std::string() : sub.arguments.front();
  if (text.empty() || text == "true")
    value = true;
  else if (text == "false")
    value = false;
  else
    return false;
  return true;
}

void writeFileOption(OptionInvocation &invocation, OptionRegistry &registry, std::string) {
  const std::string text = unescapeString(invocation.arguments[0].c_str());
  const std::string file = trim(invocation.arguments[1]);
  bool append = false, binary = false;
  OptionInvocation rest = invocation;
  rest.arguments.erase(rest.arguments.begin(), rest.arguments.begin() + 2);
  for (const SubOption &sub : parseSubOptions(registry, rest)) {
    if (sub.name != "append" && sub.name != "binary") {
      reportBadOption(invocation, "invalid sub-option '" + sub.name + "'");
      return;
    }
    if (!switchValue(sub, sub.name == "append" ? append : binary)) {
      reportBadOption(invocation, "invalid value for '" + sub.name + "' sub-option");
      return;
    }
  }
  if (currentContext().secureMode) {
    reportSecureModeViolation(invocation, file, "write_file");
    return;
  }
  std::lock_guard<std::mutex> lock(outputMutex());
  writeOutputFile(file, text, append, binary, invocation.location);
}

// --- message dumps ---------------------------------------------------------------------------

std::string jsonString(const std::string &text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    switch (c) {
    case '"': out += "\\\""; break;
    case '\\': out += "\\\\"; break;
    case '\n': out += "\\n"; break;
    case '\t': out += "\\t"; break;
    case '\r': out += "\\r"; break;
    default:
      if (c < 0x20) {
        char buffer[8];
        std::snprintf(buffer, sizeof buffer, "\\u%04x", c);
        out += buffer;
      } else {
        out += char(c);
      }
    }
  }
  return out + "\"";
}

std::string csvField(const std::string &text) {
  std::string out = "\"";
  for (char c : text)
    out += c == '"' ? std::string("\"\"") : std::string(1, c);
  return out + "\"";
}

std::string xmlText(const std::string &text) { return escapeHtml(text, /*escapeBlanks=*/false); }

std::string yamlString(const std::string &text) {
  std::string out = "'";
  for (char c : text)
    out += c == '\'' ? std::string("''") : std::string(1, c);
  return out + "'";
}

/// The catalogue in one of the dump formats, sorted by number.
std::string messageDumpText(const std::string &format, bool frontEndMessages, bool commentary) {
  std::string out;
  const std::vector<MessageListEntry> entries = buildMessageList(frontEndMessages);
  if (format == "json")
    out += "[\n";
  else if (format == "xml")
    out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<messages>\n";
  else if (format == "csv")
    out += commentary ? "number,category,text,commentary\n" : "number,category,text\n";
  for (size_t i = 0; i < entries.size(); ++i) {
    const MessageListEntry &e = entries[i];
    const std::string number = std::to_string(e.number);
    if (format == "json") {
      out += "  {\"number\": " + number + ", \"category\": " + jsonString(e.category) +
             ", \"text\": " + jsonString(e.text);
      if (commentary)
        out += ", \"commentary\": " + jsonString(e.commentary);
      out += i + 1 < entries.size() ? "},\n" : "}\n";
    } else if (format == "yaml") {
      out += "- number: " + number + "\n  category: " + yamlString(e.category) +
             "\n  text: " + yamlString(e.text) + "\n";
      if (commentary)
        out += "  commentary: " + yamlString(e.commentary) + "\n";
    } else if (format == "csv") {
      out += number + "," + csvField(e.category) + "," + csvField(e.text);
      out += commentary ? "," + csvField(e.commentary) + "\n" : "\n";
    } else if (format == "xml") {
      out += "  <message number=\"" + number + "\" category=\"" + xmlText(e.category) + "\">\n" +
             "    <text>" + xmlText(e.text) + "</text>\n";
      if (commentary)
        out += "    <commentary>" + xmlText(e.commentary) + "</commentary>\n";
      out += "  </message>\n";
    } else if (format == "list" || format == "tsv") {
      out += number + "\t" + e.category + "\t" + e.text;
      out += commentary ? "\t" + jsonString(e.commentary) + "\n" : "\n";
    } else { // plain, text
      out += number + " " + e.category + ": " + e.text + "\n";
      if (commentary && !e.commentary.empty())
        out += "\n" + e.commentary + "\n\n";
    }
  }
  if (format == "json")
    out += "]\n";
  else if (format == "xml")
    out += "</messages>\n";
  return out;
}

void dumpMessagesOption(OptionInvocation &invocation, OptionRegistry &registry, std::string) {
  bool frontEndMessages = false, commentary = true;
  std::string file, format = "plain";
  for (const SubOption &sub : parseSubOptions(registry, invocation)) {
    std::string detail;
    if (sub.name == "include_clang_errors" || sub.name == "include_commentary") {
      if (sub.arguments.size() > 1)
        detail = "too many arguments for '" + sub.name + "' sub-option";
      else if (!switchValue(sub, sub.name == "include_clang_errors" ? frontEndMessages : commentary))
        detail = "'" + sub.arguments.front() + "' is not a valid value for '" + sub.name + "' sub-option";
    } else if (sub.name == "file") {
      if (sub.arguments.size() != 1)
        detail = "'file' sub-option should specify exactly one output file";
      else
        file = sub.arguments.front();
      if (file.size() >= 2 && file.front() == '"' && file.back() == '"')
        file = file.substr(1, file.size() - 2);
    } else if (sub.name == "format") {
      static const char *const kFormats[] = {"plain", "text", "list", "tsv", "json", "yaml", "csv", "xml"};
      if (sub.arguments.size() != 1)
        detail = "'format' sub-option should specify exactly one output format";
      else if (std::find(std::begin(kFormats), std::end(kFormats), sub.arguments.front()) == std::end(kFormats))
        detail = "'" + sub.arguments.front() + "' is not a value format value";
      else
        format = sub.arguments.front();
    } else {
      detail = "'" + sub.name + "' is not a valid sub-option for -dump_messages";
    }
    if (!detail.empty()) {
      reportBadOption(invocation, detail);
      return;
    }
  }
  if (file.empty()) {
    reportBadOption(invocation, "must specify an outout file for -dump_messages");
    return;
  }
  if (currentContext().secureMode) {
    reportSecureModeViolation(invocation, file, "writing message list");
    return;
  }
  writeOutputFile(file, messageDumpText(format, frontEndMessages, commentary), false, false,
                  invocation.location);
}

/// The tab-separated list by number; with duplicates every record of a number.
std::string messageListText(bool frontEndMessages, bool duplicates) {
  std::string out;
  unsigned previous = 0;
  for (const auto &[number, diagID] : numberedDiagnostics()) {
    if (!frontEndMessages && number >= 4000 && number <= 6999)
      continue;
    if (!duplicates && number == previous)
      continue;
    previous = number;
    out += std::to_string(number) + "\t" + defaultCategoryWord(messageTypeOf(diagID)).str() + "\t" +
           convertMessageMarkup(diagnosticTextOf(diagID), /*latex=*/false) + "\n";
  }
  return out;
}

void dumpMessageListOption(OptionInvocation &invocation, OptionRegistry &, std::string) {
  const std::string file = trim(invocation.arguments[0]);
  if (currentContext().secureMode) {
    reportSecureModeViolation(invocation, file, "writing message list");
    return;
  }
  bool frontEndMessages = false, duplicates = false;
  for (size_t i = 1; i < invocation.arguments.size(); ++i) {
    const std::string argument = trim(invocation.arguments[i]);
    if (argument == "include-clang-errors")
      frontEndMessages = true;
    else if (argument == "include-dups")
      duplicates = true;
    else
      reportBadOption(invocation, "'" + argument + "' is not a valid sub-option");
  }
  writeOutputFile(file, messageListText(frontEndMessages, duplicates), false, false,
                  invocation.location);
}

// --- debugging aids ----------------------------------------------------------------------------

void dumpOption(OptionInvocation &, OptionRegistry &, std::string) {
  threadErrs() << optionsText(currentContext());
  threadErrs().flush();
}

void matchOption(OptionInvocation &invocation, OptionRegistry &, std::string) {
  if (invocation.arguments.size() != 2) {
    reportBadOption(invocation, "expected two arguments");
    return;
  }
  const std::string subject = trim(invocation.arguments[0]);
  const std::string pattern = trim(invocation.arguments[1]);
  llvm::raw_ostream &err = threadErrs();
  err << subject << "\n";
  switch (wildcardMatch(subject.c_str(), pattern.c_str(), /*optionalGroups=*/true, /*pathMode=*/false)) {
  case WildcardMatch:
    err << "'" << subject << "' MATCHES pattern '" << pattern << "'\n";
    break;
  case WildcardMismatch:
    err << "'" << subject << "' DOES NOT match pattern '" << pattern << "'\n";
    break;
  default:
    err << "Invalid pattern: '" << pattern << "\n";
    break;
  }
  err.flush();
}

void testUserFormat(const OptionInvocation &invocation, const std::string &tmpl) {
  reportAt(invocation.location, diag::random_message) << "Test string: " + tmpl;
  FormatValues values;
  values.set('a', "ALPHA");
  values.set('b', "BETA");
  values.set('c', "GAMMA");
  values.set('{', "");
  values.set('(', "");
  std::vector<FormatValues> rows(3);
  const char *const numbers[] = {"ONE", "TWO", "THREE"};
  for (size_t i = 0; i < rows.size(); ++i)
    rows[i].set('n', numbers[i]);
  reportAt(invocation.location, diag::random_message) << expandFormatTemplate(tmpl, values, rows, 1);
}

void testUserFormatOption(OptionInvocation &invocation, OptionRegistry &, std::string) {
  if (!invocation.arguments.empty()) {
    testUserFormat(invocation, invocation.arguments.front());
    return;
  }
  static const char *const kTemplates[] = {
      "\\n%a%b%c:\\n%{%10n!\\n%}", "\\n%a%b%c:\\n%{%-10n!\\n%}", "\"\\n%(%a|%b|%c%)\"",
      "\"\\n~%(~\"", "x%{y%(z%}w%)m"};
  for (const char *tmpl : kTemplates)
    testUserFormat(invocation, tmpl);
}

/// -generate-query-astnode-hierarchy-graph(depth, file1, file2): the query node classes up
/// to the depth (leading digits; none read as 0) and the deeper ones, as two graphs.
void hierarchyGraphOption(OptionInvocation &invocation, OptionRegistry &, std::string) {
  const std::string &first = invocation.arguments[1], &second = invocation.arguments[2];
  if (currentContext().secureMode) {
    reportSecureModeViolation(invocation, first, "writing astnode graph");
    return;
  }
  unsigned depth = 0;
  for (char c : invocation.arguments[0]) {
    if (c < '0' || c > '9')
      break;
    depth = depth > 100000 ? depth : depth * 10 + unsigned(c - '0');
  }
  std::string firstText, secondText;
  writeAstNodeHierarchyGraph(depth, firstText, secondText);
  std::lock_guard<std::mutex> lock(outputMutex());
  writeOutputFile(first, firstText, false, false, invocation.location);
  writeOutputFile(second, secondText, false, false, invocation.location);
}

/// Writes a listing of the builtin query functions to the option's file, unless in
/// secure mode (333, with what was to be written).
void writeQueryFunctionListing(OptionInvocation &invocation, const char *purpose, std::string (*listing)()) {
  const std::string file = trim(invocation.arguments[0]);
  if (currentContext().secureMode) {
    reportSecureModeViolation(invocation, file, purpose);
    return;
  }
  std::lock_guard<std::mutex> lock(outputMutex());
  writeOutputFile(file, listing(), false, false, invocation.location);
}

/// -dump_query_functions=file: the builtin query function listing.
void dumpQueryFunctionsOption(OptionInvocation &invocation, OptionRegistry &, std::string) {
  writeQueryFunctionListing(invocation, "writing builtin query function list", dumpBuiltinFunctionList);
}

/// -generate-query-builtin-function-reference-latex(file): the builtins' LaTeX reference.
void queryFunctionReferenceLatexOption(OptionInvocation &invocation, OptionRegistry &, std::string) {
  writeQueryFunctionListing(invocation, "writing builtin query function reference", [] {
    return "% Builtin query functions: generated by Tarvex, do not edit.\n" + writeBuiltinFunctionReferenceLatex();
  });
}

/// -generate-builtin-function-list(arch, filename): the list is written after each module
/// of the first pass; secure mode writes no file.
void builtinFunctionListOption(OptionInvocation &invocation, OptionRegistry &, std::string) {
  const std::string arch = invocation.arguments[0], file = invocation.arguments[1];
  if (currentContext().secureMode) {
    reportSecureModeViolation(invocation, file, "builtin function list");
    return;
  }
  requestBuiltinFunctionList(arch, file);
}

/// The -generate-...-latex options of the manual: each writes the text of its writer to
/// the option's file, unless in secure mode.
template <std::string (*Writer)(const OptionRegistry &)>
void documentationLatexOption(OptionInvocation &invocation, OptionRegistry &registry, std::string) {
  const std::string file = invocation.arguments[0];
  if (currentContext().secureMode) {
    reportSecureModeViolation(invocation, file, "writing LaTeX documentation");
    return;
  }
  const std::string text = Writer(registry);
  std::lock_guard<std::mutex> lock(outputMutex());
  writeOutputFile(file, text, false, false, invocation.location);
}

/// In a lint comment: the value-tracking step debugger starts stepping from here on.
void valueTrackingBreakpointOption(OptionInvocation &, OptionRegistry &, std::string) {
  currentContext().setFlag(Flag::vd, 1);
  noteSteppingInLintComment();
}

} // namespace

void registerFileOutputHandlers(OptionHandlerTable &table) {
  table.add("-write_file", writeFileOption);
  table.add("-dump_messages", dumpMessagesOption);
  table.add("-dump_message_list", dumpMessageListOption);
  table.add("-dump", dumpOption);
  table.add("-match", matchOption);
  table.add("-test-uf", testUserFormatOption);
  table.add("!vt_breakpoint", valueTrackingBreakpointOption);
  table.add("-generate-query-astnode-hierarchy-graph", hierarchyGraphOption);
  table.add("-dump_query_functions", dumpQueryFunctionsOption);
  table.add("-generate-query-builtin-function-reference-latex", queryFunctionReferenceLatexOption);
  table.add("-generate-builtin-function-list", builtinFunctionListOption);
  table.add("-generate-options-latex", documentationLatexOption<generateOptionsHelpLatex>);
  table.add("-generate-option-reference-latex", documentationLatexOption<generateOptionReferenceLatex>);
  table.add("-generate-flags-latex", documentationLatexOption<generateFlagHelpLatex>);
  table.add("-generate-flag-reference-latex", documentationLatexOption<generateFlagReferenceLatex>);
  table.add("-generate-messages-latex", documentationLatexOption<generateMessageHelpLatex>);
  table.add("-generate-version-latex", documentationLatexOption<generateVersionLatex>);
}

bool writeOutputFile(const std::string &file, const std::string &text, bool append, bool binary,
                     const UniversalLocation &at) {
  std::string mode = append ? "a" : "w";
  if (binary)
    mode += "b";
  errno = 0;
  std::FILE *f = std::fopen(file.c_str(), mode.c_str());
  int error = f ? 0 : errno;
  if (f) {
    if (std::fwrite(text.data(), 1, text.size(), f) != text.size() || std::fflush(f) != 0)
      error = errno ? errno : EIO;
    if (std::fclose(f) != 0 && error == 0)
      error = errno ? errno : EIO;
  }
  if (error == 0)
    return true;
  reportAt(at, diag::cannot_open_file) << file << std::strerror(error);
  return false;
}

} // namespace tarvex
