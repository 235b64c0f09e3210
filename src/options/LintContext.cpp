/*
 * Gives a context its default flag values, puts region-bound state back after a restore, tracks
 * the files being read and renders the settings as text. The dump reads most sections from current
 * values; options it cannot rebuild that way appear only if `recordOptionText` stored them
 * earlier.
 */
#include "options/LintContext.h"
#include "strong/StrongTypes.h"

#include "frontend/SizeOptions.h"

#include <cassert>

namespace tarvex {

// `flags_` has no initializer of its own, so this loop must reach every index below `Flag::Count`.
LintContext::LintContext() {
  FlagTable table;
  for (uint16_t i = 0; i < Flag::Count; ++i)
    flags_[i] = table.findFlag(i).defaultValue;
}

void LintContext::restoreFrom(const LintContext &saved) {
  // These three values are taken out first because the assignment below overwrites the whole
  // context.
  bool secure = secureMode;
  bool inLibrary = library.inLibrary();
  std::deque<FileStackEntry> files = std::move(verbosity.fileStack);
  *this = saved;
  verbosity.fileStack = std::move(files);
  // Secure mode survives from either side: on now and off in `saved` still gives on.
  secureMode = secureMode || secure;
  library.setInLibrary(inLibrary);
}

void LintContext::recordOptionText(const std::string &name, const std::vector<std::string> &arguments) {
  // Name "libh" with arguments "a.h" and "b.h" gives "libh(a.h, b.h)"; no arguments give "libh()".
  std::string text = name + "(";
  for (size_t i = 0; i < arguments.size(); ++i)
    text += (i ? ", " : "") + arguments[i];
  recordedOptions.push_back(text + ")");
}

std::string LintContext::printRecordedOptions() const {
  std::string out;
  for (size_t i = 0; i < recordedOptions.size(); ++i)
    out += (i ? "\n" : "") + recordedOptions[i];
  return out;
}

void pushVerbosityFile(LintVerbosityOptions &options, std::string name, int64_t number) {
  options.fileStack.push_back({std::move(name), number});
}

void popVerbosityFile(LintVerbosityOptions &options) {
  if (!options.fileStack.empty())
    options.fileStack.pop_back();
}

const FileStackEntry &currentVerbosityFile(const LintVerbosityOptions &options) {
  // The returned reference points into the deque: later pushes leave it valid, popping that entry
  // ends it.
  assert(!options.fileStack.empty() && "no file is being read");
  return options.fileStack.back();
}

namespace {

/// Flags as the options that set them: "+fxx" on (with its value when above 1), "-fxx" off.
std::string printFlagOptions(const LintContext &context) {
  std::string out = "/* Flag Options */\n";
  FlagTable table;
  for (const FlagEntry &flag : table.rows()) {
    // Compares addresses, not contents, so both rows must come from this same `table` object.
    if (&table.findFlag(flag.index) != &flag)
      continue; // alias rows share the first row's value
    const int32_t value = context.flag(Flag::Index(flag.index));
    out += (value > 0 ? "+f" : "-f") + std::string(flag.name);
    if (value > 1)
      out += "  /* " + std::to_string(value) + " */";
    out += "\n";
  }
  return out;
}

std::string printSuppressionOptions(const LintContext &context) {
  const SuppressionState &state = context.suppressions().top();
  std::string out = "/* Suppression Options */\n";
  // Each title opens a block comment that the loop below closes after the numbers.
  const std::pair<const char *, const MessageNumberSet *> sets[] = {
      {"/* Suppressed messages:", &state.suppressed},
      {"/* Frozen messages:", &state.frozen},
      {"/* Frozen solid messages:", &state.frozenSolid},
      {"/* Suppressed library messages:", &state.library},
  };
  for (const auto &[title, set] : sets)
    out += std::string(title) + "\n" + set->toString() + " */\n";
  return out;
}

} // namespace

std::string optionsText(const LintContext &context) {
  std::string out;
  // Sections that already end in a line break get a blank line after them; the recorded options
  // rely on the one added here.
  for (const std::string &section :
       {printFlagOptions(context), context.formatSettings.format.printFormatOptions(),
        printSizeOptions(context.sizes), printAlignmentOptions(context.alignments),
        context.reservedWords.print(),
        context.appendTable.print(), printSuppressionOptions(context),
        context.valueTracking.print(), printStrongOptions(),
        std::string(context.isLibraryRegion() ? "// in a library\n" : "// not in a library\n"),
        context.printRecordedOptions()})
    out += section + "\n";
  return out;
}

} // namespace tarvex
