/*
 * Measures the terminal escape sequences inside a position indicator and prints the presentation
 * settings as option lines. setFormatString keeps the indicator and its escape width in step, so a
 * direct write to the indicator field would leave the width stale.
 */
#include "diag/render/FormatSettings.h"

#include "diag/render/FormatTemplate.h"

#include <cctype>

namespace tarvex {

unsigned countEscapeSequenceCharacters(const std::string &text) {
  unsigned count = 0;
  bool inSequence = false;
  char previous = 0;
  for (char c : text) {
    if (inSequence) {
      ++count;
      if (std::isalpha(static_cast<unsigned char>(c)))
        inSequence = false;
    } else if (c == '[' && previous == '\x1b') {
      // The 2 stands for the ESC just before and this bracket: ESC followed by "[31m^" counts 2 +
      // 3 = 5, and the caret is left out.
      count += 2;
      inSequence = true;
    }
    previous = c;
  }
  return count;
}

void LintFormatOptions::setFormatString(std::string text) {
  // Measured first, because the next line moves the text away.
  positionIndicatorEscapeWidth = countEscapeSequenceCharacters(text);
  formatPositionIndicator = std::move(text);
}

std::string LintFormatOptions::printFormatOptions() const {
  std::string out = "/* Format Options */\n";
  out += "-format=\"" + escapeControlCharacters(format) + "\"\n";
  const std::pair<const char *, const std::string *> rest[] = {
      {"-format4a=", &format4a},
      {"-format4b=", &format4b},
      {"-format_specific=", &formatSpecific},
      {"-format_stack=", &formatStack},
      {"-format_summary=", &formatSummary},
      {"-format_template=", &formatTemplate},
      {"-format_verbosity=", &formatVerbosity},
      {"-format_macro_display_prefix=", &formatMacroDisplayPrefix},
      {"-format_position_indicator=", &formatPositionIndicator},
  };
  for (const auto &[name, value] : rest)
    out += std::string(name) + *value + "\n";
  if (has(SummaryRequested))
    out += "\n-summary=" + summaryText + "\n";
  return out;
}

} // namespace tarvex
