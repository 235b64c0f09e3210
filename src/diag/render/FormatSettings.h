// Message presentation settings of one option context: format templates, message height and
// its display letters, HTML/XML output, line width and the message limit.
#pragma once
#include <algorithm>
#include <cstdint>
#include <string>

namespace tarvex {

/// The widest field, indent or tab stop a message is laid out with: larger widths in
/// format templates, -t and -width are taken as this many columns.
constexpr uint64_t kMaxColumns = 4096;

/// Display letters of `-h`, one bit each.
enum PresentationFlag : uint16_t {
  BlankLineAfterMessage = 0x01,   // s
  BlankLineAfterMessageS = 0x02,  // S
  PresentationF = 0x04,           // F
  Presentationf = 0x08,           // f
  IndicatorAbove = 0x10,          // a
  RepeatSourceLine = 0x20,        // r
  MacroExpansionNotes = 0x40,     // m
  SourceBeforeMessage = 0x80,     // A
  SummaryRequested = 0x100,
};

/// Message categories whose label can be formatted with `-format_category`.
enum class MessageCategory : uint8_t { Error, Warning, Info, Note, Supplemental };
constexpr unsigned kMessageCategoryCount = 5;

/// The message-line template in force unless -format gives another.
constexpr const char *kDefaultMessageFormat = "%(%f  %l  %)%t %n: %m";

struct LintFormatOptions {
  std::string format = kDefaultMessageFormat;
  std::string format4a = "%(File %f, Line %l%)\\n";
  std::string format4b = "%(    %)%t %n: %m";
  std::string formatSpecific = "\\nDuring Specific Walk:\\n%{  File %f line %l: %i\\n%}";
  std::string formatStack = "function: %f, type: %t, auto usage: %a, total usage: %n, callee: %c %e";
  std::string formatSummary = "%c\\t%t\\t%n\\t%m";
  std::string formatTemplate = "\\n%{  While instantiating %i at File %f line %l\\n%}";
  std::string formatVerbosity = "%m";
  std::string formatMacroDisplayPrefix = "#... ";
  std::string formatPositionIndicator = "^";
  std::string categoryTemplates[kMessageCategoryCount] = {"%c", "%c", "%c", "%c", "%c"};
  std::string summaryText;
  std::string formatIntro;
  unsigned messageHeight = 3;
  /// Characters of the position indicator that belong to terminal escape sequences.
  unsigned positionIndicatorEscapeWidth = 0;
  uint16_t presentationFlags = Presentationf | RepeatSourceLine | MacroExpansionNotes;
  char fillCharacter = '~';

  bool htmlOutput = false;
  bool xmlOutput = false;
  /// Set by both HTML and XML output: texts are escaped for markup.
  bool escapeMarkup = false;
  std::string xmlTag;

  bool has(PresentationFlag f) const { return (presentationFlags & f) != 0; }
  void set(PresentationFlag f, bool on) {
    presentationFlags = on ? (presentationFlags | f) : (presentationFlags & ~f);
  }
  /// Stores the position indicator and measures its escape sequences.
  void setFormatString(std::string text);
  /// The options dump of these settings.
  std::string printFormatOptions() const;
};

struct LintWidthOptions {
  uint64_t messageWidth = 79;
  uint64_t messageIndent = 4;
  /// Negative values are stored as 0.
  void setMessageWidth(int64_t w) { messageWidth = w < 0 ? 0 : uint64_t(w); }
  void setMessageIndent(int64_t i) { messageIndent = i < 0 ? 0 : std::min(uint64_t(i), kMaxColumns); }
};

struct LintMessageLimitOptions {
  /// -1: no limit (compared as unsigned, so it is the largest count).
  int64_t messageLimit = -1;
  bool limitLocked = false;
};

/// The presentation settings that one option context holds.
struct FormatSettings {
  LintFormatOptions format;
  LintWidthOptions width;
  LintMessageLimitOptions limit;
};

/// Number of characters of `text` that belong to ESC '[' ... letter sequences.
unsigned countEscapeSequenceCharacters(const std::string &text);

} // namespace tarvex
