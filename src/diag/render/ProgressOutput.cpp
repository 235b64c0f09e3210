// Progress lines ("verbosity"): which kinds the -v/+v setting in force shows, and how a
// line is shaped and written.
#include "core/FileNames.h"

#include "contexts/LintContextManager.h"
#include "core/Lint.h"
#include "core/ThreadState.h"
#include "core/Timekeeper.h"
#include "diag/render/FormatTemplate.h"
#include "diag/render/TextServices.h"
#include "diag/render/WrappedText.h"
#include "hooks/HookRaisers.h"
#include "options/LintContext.h"
#include "options/LintGlobalContext.h"

#include "llvm/Support/raw_ostream.h"

#include <algorithm>

namespace tarvex {

namespace {

// Some kinds follow a -v setting of their own, and the last five named are shown whatever the
// settings say. A value that no case names falls out of the switch and is not shown.
bool shownBySettings(ProgressKind kind, const LintVerbosityOptions &v) {
  switch (kind) {
  case ProgressKind::UniqueCall: return v.uniqueCalls;
  case ProgressKind::AttemptToOpen: return v.attemptToOpen;
  case ProgressKind::StrongTypeHierarchy: return v.hierarchy;
  case ProgressKind::IndirectFile: return v.indirectFiles;
  case ProgressKind::Option: return v.optionTrace;
  case ProgressKind::TemplateInstantiation: return v.templates;
  case ProgressKind::FunctionTemplate: return v.functionTemplates;
  case ProgressKind::SpecificWalk: return v.specificWalks;
  case ProgressKind::Module: return v.modules;
  case ProgressKind::Header: return v.headerFiles;
  // The interval is a number rather than a switch, and 0 means off. Resuming lines are reported
  // under this kind too, so an interval of 0 hides them as well.
  case ProgressKind::LineHeartbeat: return v.lineInterval != 0;
  case ProgressKind::UserMessage: return v.userMessages;
  case ProgressKind::QueryMessage: return v.queryMessages;
  case ProgressKind::SGMLData:
  case ProgressKind::StartOfPass:
  case ProgressKind::PragmaMessage:
  case ProgressKind::MessageSummary:
  case ProgressKind::ParameterInfo: return true;
  }
  return false;
}

/// Under -p progress text is written as a comment of the preprocessed output.
std::string wrapAsComment(const std::string &text) {
  // A text that is empty or only a line end goes out bare, since there is nothing to put inside a
  // comment.
  if (text.empty() || text == "\n" || text == "\r\n")
    return text;
  llvm::StringRef body(text), lead, trail;
  for (llvm::StringRef end : {"\r\n", "\n"})
    if (lead.empty() && body.starts_with(end)) {
      lead = body.take_front(end.size());
      body = body.drop_front(end.size());
    }
  for (llvm::StringRef end : {"\r\n", "\n"})
    if (trail.empty() && body.ends_with(end)) {
      trail = body.take_back(end.size());
      body = body.drop_back(end.size());
    }
  return (lead + "/* " + body + " */" + trail).str();
}

void writeProgressLine(llvm::raw_ostream &os, llvm::StringRef line, int indentation, bool html,
                       const LintContext &context) {
  // A leading line end stays in front of the indentation.
  if (line.starts_with("\n")) {
    os << '\n';
    line = line.drop_front();
  }
  WrapSettings ws;
  ws.width = context.formatSettings.width.messageWidth;
  ws.indent = context.formatSettings.width.messageIndent;
  // The cast needs an indentation of 0 or more, as a negative one would turn into a huge lead.
  ws.lead = unsigned(indentation);
  ws.htmlMode = html;
  ws.tabWidth = context.tabWidth;
  writeWrappedText(os, line, ws);
}

} // namespace

// Quiet mode hides every kind but Module, unless -p is in force. Whatever passes that test must
// still be enabled by its own setting.
bool isProgressShown(ProgressKind kind) {
  const LintContext &context = currentContext();
  if (currentLint().quietMode && kind != ProgressKind::Module && !context.preprocessOnly)
    return false;
  return shownBySettings(kind, context.verbosity);
}

namespace {
thread_local OutputLineBreaker lineBreaker = nullptr;
thread_local void *lineBreakerTarget = nullptr;
} // namespace

// Applies to the calling thread alone, and a null breaker turns the call off. `target` is kept as
// a bare pointer, so it must stay valid until it is replaced.
void setOutputLineBreaker(OutputLineBreaker breaker, void *target) {
  lineBreaker = breaker;
  lineBreakerTarget = target;
}

void reportRunProgress(const std::string &text, int indentation, ProgressKind kind) {
  if (!isProgressShown(kind))
    return;
  // A hook action on verb_msg may keep the line from being printed.
  if (raiseProgressEvent(text, int(kind)))
    return;
  // Called only once the line is certain to be written, so a line hidden by the settings or taken
  // by a hook does not trigger it.
  if (lineBreaker)
    lineBreaker(lineBreakerTarget);
  const LintContext &context = currentContext();
  const LintFormatOptions &format = context.formatSettings.format;
  // SGMLData text skips both the escaping and the verbosity template and goes to the writer as it
  // came, apart from the -p comment.
  const bool escape = kind != ProgressKind::SGMLData;
  std::string line = context.preprocessOnly ? wrapAsComment(text) : text;
  const bool html = escape && format.htmlOutput && !context.preprocessOnly;
  if (html)
    line = escapeHtml(line, /*escapeBlanks=*/false);
  // The text was escaped before it is put into the template, so markup in the template itself
  // survives while that in the text does not.
  if (escape) {
    FormatValues values;
    values.set('m', line);
    values.set('h', elapsedTimeText());
    line = expandFormatTemplate(format.formatVerbosity, values, {}, 0);
  }
  writeProgressLine(threadOuts(), line, indentation, html, context);
  if (context.verbosity.alsoToStandardError)
    writeProgressLine(threadErrs(), line, indentation, /*html=*/false, context);
  // Module lines are pushed out at once on both streams instead of waiting in a buffer.
  if (kind == ProgressKind::Module) {
    threadOuts().flush();
    threadErrs().flush();
  }
}

namespace {
/// Include-tree and resuming lines are indented 4 blanks per level of inclusion; the
/// thread's nesting depth counts the module itself as the first level.
int includeIndentation() {
  // Depth 1 gives 0 blanks and depth 3 gives 8. The lower bound keeps a depth of 0 from yielding
  // -4.
  return 4 * std::max(0, currentLint().globalContext().nestingDepth - 1);
}
} // namespace

void reportIncludingFile(bool library) {
  const LintContext &context = currentContext();
  const LintVerbosityOptions &v = context.verbosity;
  // The stack is tested before its current entry is asked for. Asking for the kind here saves
  // building a text that reportRunProgress would drop.
  if (v.fileStack.empty() || !isProgressShown(ProgressKind::Header))
    return;
  const FileStackEntry &file = currentVerbosityFile(v);
  if (file.number == -1)
    return; // a buffer the front end has no file for
  std::string text = "Including file ";
  if (v.fileNumbers)
    text += "#" + std::to_string(file.number) + " ";
  text += file.name + (library ? " (library)\n" : " (hdr)\n");
  reportRunProgress(text, includeIndentation(), ProgressKind::Header);
}

// Needs two entries on the stack. Unlike an including line, a file numbered -1 is still reported,
// just without its number.
void reportResumingFile() {
  const LintContext &context = currentContext();
  const LintVerbosityOptions &v = context.verbosity;
  if (v.fileStack.size() < 2 || !isProgressShown(ProgressKind::LineHeartbeat))
    return;
  const FileStackEntry &file = currentVerbosityFile(v);
  std::string text = "Resuming file";
  if (v.fileNumbers && file.number != -1)
    text += " #" + std::to_string(file.number);
  // The library mark comes from the region in force at this moment, so the context must already be
  // that of the resumed file.
  text += " " + file.name + (context.isLibraryRegion() ? " (library)\n" : " (hdr)\n");
  reportRunProgress(text, includeIndentation(), ProgressKind::LineHeartbeat);
}

} // namespace tarvex
