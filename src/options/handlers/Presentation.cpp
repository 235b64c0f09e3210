// How messages look and where they go: the -format family, -format_category, -h, -width,
// HTML and XML output, +typename/+paraminfo, the message limit and output redirection.
#include "contexts/LintContextManager.h"
#include "diag/render/FormatSettings.h"
#include "core/FileNames.h"
#include "core/FilePatterns.h"
#include "core/Lint.h"
#include "core/RunServices.h"
#include "core/ThreadState.h"
#include "options/LintContext.h"
#include "options/MessagePatterns.h"
#include "options/OptionHandlers.h"
#include "options/OptionMessages.h"
#include "options/OptionRegistry.h"

#include "clang/Frontend/CompilerInstance.h"
#include "llvm/Support/MemoryBuffer.h"
#include "llvm/Support/raw_ostream.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace tarvex {

namespace {

// Applies the options that shape messages and choose their destination. Most handlers edit the
// format settings of the current context, reached through settingsInForce, so a change holds for
// whatever reads those settings afterwards. The HTML and XML handlers also write their opening
// markup at once through writeMarkup, and redirectOption acts on the descriptors of the process
// itself. While flag lm is on, formatOption, heightOption and widthOption return without a
// message, and redirectOption refuses standard output only.
FormatSettings &settingsInForce() { return currentContext().formatSettings; }
/// While flag lm is on, the message format options change nothing.
bool formatLocked() { return currentContext().isOn(Flag::lm); }

constexpr const char *kHeightDetail = "the final argument to -h should be an integer from 1 to 4";

/// Writes markup framing (HTML and XML prologues) as progress output that is always shown.
void writeMarkup(const std::string &text) { reportRunProgress(text, 0, ProgressKind::SGMLData); }

/// Writes every line of every file that the file word `head` names (wild cards allowed);
/// false when it names none. A named file that cannot be read writes nothing.
bool writeHtmlHeadFile(const std::string &head) {
  std::vector<std::string> files = expandFileArgument(head, currentContext().includes.includeDirectories);
  for (const std::string &file : files) {
    auto buffer = llvm::MemoryBuffer::getFile(file, /*IsText=*/true);
    if (!buffer)
      continue;
    // Each line is written with its own newline, so a last line without one gains it. Blank lines
    // inside the file are kept, and a final newline adds no extra line because nothing remains
    // after it.
    llvm::StringRef rest = (*buffer)->getBuffer();
    while (!rest.empty()) {
      auto [line, after] = rest.split('\n');
      writeMarkup(line.str() + "\n");
      rest = after;
    }
  }
  return !files.empty();
}

// Maps an option name to the setting it fills, which lets one handler serve the whole family. The
// names keep their '-' since they are compared with the complete matchedName. The pointer returned
// aims into `f` and is valid only as long as `f` is; an unlisted name gives null.
std::string *formatTemplate(LintFormatOptions &f, std::string_view name) {
  const std::pair<std::string_view, std::string LintFormatOptions::*> templates[] = {
      {"-format", &LintFormatOptions::format},
      {"-format4a", &LintFormatOptions::format4a},
      {"-format4b", &LintFormatOptions::format4b},
      {"-format_intro", &LintFormatOptions::formatIntro},
      {"-format_specific", &LintFormatOptions::formatSpecific},
      {"-format_stack", &LintFormatOptions::formatStack},
      {"-format_summary", &LintFormatOptions::formatSummary},
      {"-format_template", &LintFormatOptions::formatTemplate},
      {"-format_verbosity", &LintFormatOptions::formatVerbosity},
  };
  for (const auto &[templateName, member] : templates)
    if (templateName == name)
      return &(f.*member);
  return nullptr;
}

void formatOption(OptionInvocation &invocation, OptionRegistry &, std::string matchedName) {
  if (formatLocked())
    return;
  // The target lies inside the current context's settings, so assigning to it is all that is
  // needed. An option without an argument empties the template.
  std::string *target = formatTemplate(settingsInForce().format, matchedName);
  if (!target) {
    reportBadOption(invocation, "unrecognized format option");
    return;
  }
  *target = invocation.arguments.empty() ? std::string() : invocation.arguments[0];
}

void formatCategoryOption(OptionInvocation &invocation, OptionRegistry &, std::string) {
  // The position of a name is its index in categoryTemplates, so this order must stay that of the
  // message categories.
  static constexpr std::string_view kNames[kMessageCategoryCount] = {"error", "warning", "info", "note",
                                                                     "supplemental"};
  const std::string &category = invocation.arguments[0];
  const std::string &text = invocation.arguments[1];
  LintFormatOptions &f = settingsInForce().format;
  bool known = false;
  // The loop has no early exit because "all" has to match on every pass and fill each template.
  for (unsigned i = 0; i < kMessageCategoryCount; ++i)
    if (category == "all" || category == kNames[i]) {
      f.categoryTemplates[i] = text;
      known = true;
    }
  if (!known)
    reportBadOption(invocation, "unrecognized message category");
}

// Reads the text glued to -h one character at a time: letters set flags, digits 1 to 4 set the
// height, and the first other character starts the position indicator. Settings take effect as
// they are read, so those before a reported error remain.
void heightOption(OptionInvocation &invocation, OptionRegistry &, std::string matchedName) {
  if (formatLocked())
    return;
  const std::string text = invocation.text.substr(matchedName.size());
  if (text.empty()) {
    reportBadOption(invocation, kHeightDetail);
    return;
  }
  LintFormatOptions &f = settingsInForce().format;
  // Only these two flags go back to a fixed value with each -h; the others keep what an earlier
  // option gave them unless a letter changes them.
  f.set(SourceBeforeMessage, true);
  f.set(RepeatSourceLine, false);
  bool indicatorGiven = false;
  bool lastWasHeight = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c >= '1' && c <= '4') {
      f.messageHeight = unsigned(c - '0');
      // Height 2 clears the indicator unless this same option supplied one: "-h2" empties it,
      // while "-h^2" keeps "^".
      if (c == '2' && !indicatorGiven)
        f.setFormatString(std::string());
      lastWasHeight = true;
      continue;
    }
    lastWasHeight = false;
    switch (c) {
    case 'A': f.set(SourceBeforeMessage, true); break;
    case 'B': f.set(SourceBeforeMessage, false); break;
    case 'a': f.set(IndicatorAbove, true); break;
    case 'b': f.set(IndicatorAbove, false); break;
    case 'F': f.set(PresentationF, true); break;
    case 'f': f.set(Presentationf, true); break;
    case 's': f.set(BlankLineAfterMessage, true); break;
    case 'S':
      f.set(BlankLineAfterMessageS, true);
      f.set(BlankLineAfterMessage, true);
      break;
    case 'r': f.set(RepeatSourceLine, true); break;
    // The next character is consumed as the fill character whatever it is. In "-hh3" the 3 is
    // therefore no height, and the missing height is reported at the end.
    case 'h':
      if (i + 1 < text.size())
        f.fillCharacter = text[++i];
      break;
    case 'm': {
      if (i + 1 == text.size()) {
        f.set(MacroExpansionNotes, true);
        break;
      }
      const char next = text[i + 1];
      if (next == 'e') {
        reportObsoleteOption(invocation, "macro expansion display has changed in Tarvex");
        ++i;
      } else if (next == 'n') {
        f.set(MacroExpansionNotes, false);
        ++i;
      } else if (next == '/') {
        reportObsoleteOption(invocation, "macro expansion display has changed in Tarvex");
        // The obsolete text up to the last slash is skipped: in "m/M/3" reading resumes at the 3.
        // If the slash after the m is the only one, the construct has no end and the option stops
        // here.
        const size_t lastSlash = text.rfind('/');
        if (lastSlash == i + 1) {
          reportBadOption(invocation, "the obsolete m/M/ construct was not properly delimited");
          return;
        }
        i = lastSlash;
      } else {
        // The next character is not consumed, so in "mb3" the b is still read as a letter of its
        // own.
        f.set(MacroExpansionNotes, true);
      }
      break;
    }
    default:
      // An unknown character in last place leaves no room for the height that must follow an
      // indicator.
      if (i + 1 == text.size()) {
        reportBadOption(invocation, kHeightDetail);
        return;
      }
      // Everything up to the final character is the position indicator.
      f.setFormatString(text.substr(i, text.size() - 1 - i));
      indicatorGiven = true;
      // The loop's own increment then lands on the final character. For "a^r3" the indicator is
      // "^r", its r is not taken as a flag, and the 3 is read next as the height.
      i = text.size() - 2;
      break;
    }
  }
  // The last character must be a height: "3s" sets height 3 and the blank line, yet is still
  // reported.
  if (!lastWasHeight)
    reportBadOption(invocation, kHeightDetail);
}

/// Carries the message height into the diagnostic options of a new compiler instance.
void applyMessageHeight(clang::CompilerInstance &instance) {
  // Height 1 turns the compiler's carets off; 2 to 4 turn them on.
  instance.getDiagnosticOpts().ShowCarets = settingsInForce().format.messageHeight > 1;
}

void widthOption(OptionInvocation &invocation, OptionRegistry &, std::string) {
  if (formatLocked())
    return;
  // Numbers are read from the start of the text, so "100x" is 100 and text without digits gives 0.
  // Without a second argument the indent stays as it was.
  LintWidthOptions &w = settingsInForce().width;
  w.setMessageWidth(std::strtoll(invocation.arguments[0].c_str(), nullptr, 10));
  if (invocation.arguments.size() > 1)
    w.setMessageIndent(std::strtoll(invocation.arguments[1].c_str(), nullptr, 10));
}

// Each argument is parsed as a small option of its own, version(...) or head(...). Others are
// reported and skipped, and HTML output is switched on regardless.
void htmlOption(OptionInvocation &invocation, OptionRegistry &registry, std::string) {
  std::string version, head;
  for (const std::string &argument : invocation.arguments) {
    OptionInvocation sub;
    parseOptionString(registry, argument, sub, OriginSubOption, invocation.location);
    if (sub.nameText == "version" && sub.arguments.size() == 1)
      version = sub.arguments[0];
    else if (sub.nameText == "head" && sub.arguments.size() == 1)
      head = sub.arguments[0];
    else
      reportBadOption(invocation, "'" + sub.nameText + "' is not a valid sub-option for " + invocation.nameText);
  }
  LintFormatOptions &f = settingsInForce().format;
  f.htmlOutput = true;
  f.escapeMarkup = true;
  // The order of writing forms the document: the version tag, <html>, the head file, then <body>.
  // The head file is copied as it stands, so it has to bring its own head tags.
  if (!version.empty())
    writeMarkup("<" + version + ">\n");
  writeMarkup("<html>\n");
  if (!head.empty() && !writeHtmlHeadFile(head))
    reportBadOption(invocation, "could not open file '" + head + "'");
  writeMarkup("<body>\n");
}

void xmlOption(OptionInvocation &invocation, OptionRegistry &, std::string) {
  LintFormatOptions &f = settingsInForce().format;
  f.xmlOutput = true;
  f.escapeMarkup = true;
  // Without an argument no tag is written and xmlTag keeps its earlier value.
  if (!invocation.arguments.empty()) {
    f.xmlTag = invocation.arguments[0];
    writeMarkup("<" + f.xmlTag + ">\n");
  }
}

void messageSetOption(OptionInvocation &invocation, OptionRegistry &, std::string matchedName) {
  LintContext &context = currentContext();
  MessageNumberSet &target =
      matchedName.find("typename") != std::string::npos ? context.typeNameMessages : context.paramInfoMessages;
  for (const std::string &argument : invocation.arguments) {
    // A fresh set for each argument keeps a refused pattern away from the target; the remaining
    // arguments are still applied.
    MessageNumberSet numbers;
    if (!parseMessagePattern(argument, numbers, &invocation, true))
      continue;
    if (matchedName[0] == '+')
      target.insertAll(numbers);
    else
      target.eraseAll(numbers);
  }
}

void limitOption(OptionInvocation &invocation, OptionRegistry &, std::string matchedName) {
  LintMessageLimitOptions &limit = settingsInForce().limit;
  // Tested before anything is assigned, so once ++limit has locked these settings neither a later
  // -limit nor another ++limit changes the number.
  if (limit.limitLocked) {
    reportBadOption(invocation, "message limit locked");
    return;
  }
  // Read as a 32-bit number and sign-extended.
  limit.messageLimit = int32_t(std::strtol(invocation.arguments[0].c_str(), nullptr, 10));
  if (matchedName[0] == '+')
    limit.limitLocked = true;
}

void redirectOption(OptionInvocation &invocation, OptionRegistry &, std::string matchedName) {
  // The third character tells the streams apart: "-os" is standard output, "-oe" standard error.
  const bool standardOutput = matchedName.size() > 2 && matchedName[2] == 's';
  const bool append = matchedName[0] == '+';
  const std::string &file = invocation.arguments[0];
  LintContext &context = currentContext();
  if (context.secureMode) {
    reportAt(invocation.location, diag::secure_mode_violation) << file << "stream redirection";
    return;
  }
  // These reports are warnings only; the redirection goes on.
  if (!threadState().isMainThread)
    reportSuspiciousOption(invocation,
                           "output redirection within a module will not function deterministically with multiple threads");
  else if (currentLint().moduleThreadCount > 0)
    reportSuspiciousOption(invocation, "output redirection after analysis of a module has begun will not function "
                                       "deterministically with multiple threads");
  if (standardOutput && context.isOn(Flag::lm))
    return;
  // Text still buffered belongs to the old destination. Left unflushed, it would come out in the
  // new file once the descriptor has been switched.
  threadOuts().flush();
  threadErrs().flush();
  llvm::outs().flush();
  llvm::errs().flush();
  std::fflush(standardOutput ? stdout : stderr);
  // The new file is opened before the stream is touched: when it cannot be opened, the
  // message and everything after it still go to the old stream.
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | (append ? O_APPEND : O_TRUNC), 0666);
  if (fd < 0) {
    // Saved first because the reporting calls may themselves change errno.
    const int error = errno;
    reportAt(invocation.location, diag::cannot_open_file) << file << std::strerror(error);
    return;
  }
  // Runs once the new file is open but before dup2, while the descriptor still refers to the old
  // stream. Afterwards the duplicate keeps the file open, so `fd` can be closed; the duplicate
  // does not inherit O_CLOEXEC, so child processes get the redirected stream.
  keepStreamsOfPlacesTaken();
  ::dup2(fd, standardOutput ? STDOUT_FILENO : STDERR_FILENO);
  ::close(fd);
}

} // namespace

void registerPresentationHandlers(OptionHandlerTable &table) {
  // A name added here also needs an entry in formatTemplate, or formatOption reports it as
  // unrecognized.
  for (const char *name : {"-format", "-format4a", "-format4b", "-format_intro", "-format_specific", "-format_stack",
                           "-format_summary", "-format_template", "-format_verbosity"})
    table.add(name, formatOption);
  table.add("-format_category", formatCategoryOption);
  table.add("-h", heightOption);
  table.addCallback("applyMessageHeight", applyMessageHeight);
  table.add("-width", widthOption);
  table.add("-html", htmlOption);
  table.add("+html", htmlOption);
  table.add("-xml", xmlOption);
  table.add("+xml", xmlOption);
  for (const char *name : {"+typename", "-typename", "+paraminfo", "-paraminfo"})
    table.add(name, messageSetOption);
  table.add("-limit", limitOption);
  // The leading '+' is what limitOption tests to set the lock.
  table.add("++limit", limitOption);
  for (const char *name : {"-os", "+os", "-oe", "+oe"})
    table.add(name, redirectOption);
}

} // namespace tarvex
