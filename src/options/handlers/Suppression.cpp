// Message suppression options: -e/+e, the library family, the freeze family, -w,
// -wlib, +group/-group, -save/-restore.
#include "contexts/LintContextManager.h"
#include "core/Lint.h"
#include "core/ThreadState.h"
#include "options/MessagePatterns.h"
#include "options/OptionHandlers.h"
#include "options/OptionMessages.h"
#include "options/OptionRegistry.h"

#include <cerrno>
#include <cstdlib>
#include <optional>

namespace tarvex {

namespace {

// Turns the suppression options into edits of the current context's LintSuppressions and of the
// message groups in the global context. Most handlers parse text patterns into a MessageNumberSet,
// apply nothing from a pattern that fails to parse, and let the sign or spelling of the option
// decide which way the set is applied. The warning levels set a number instead, with per-thread
// counters to tell a repeated option from a first one. -save and -restore act on the same
// suppressions object as the edits between them.
constexpr const char *kMeaninglessOutputWarning =
    "this option is likely to cause meaningless output; receiving a syntax error in a library "
    "file means something is probably wrong with your Lint configuration";
constexpr const char *kNoEffect = "option has no effect due to zero length zone of transition";

// Per-thread counts of the -w and -wlib options handled.
thread_local int warningLevelOptionCount = 0;
thread_local int libraryWarningLevelOptionCount = 0;

// Looked up afresh at each use, so an edit lands in the context that is current at that moment.
LintSuppressions &suppressions() { return currentContext().suppressions(); }

std::optional<int> parseWarningLevel(const std::string &text, const OptionInvocation &invocation) {
  if (!text.empty()) {
    errno = 0;
    char *end = nullptr;
    long value = std::strtol(text.c_str(), &end, 10);
    // Overflow shows in errno, and the end pointer must have moved and stand at the terminator. So
    // 3 passes, while 3x and 5 are reported below; callers that get an empty result need no
    // message of their own.
    if (errno == 0 && end && *end == '\0' && end != text.c_str() && value >= 0 && value <= 4)
      return int(value);
  }
  reportBadOption(invocation, "'" + text + "' is not a valid warning level");
  return std::nullopt;
}

void suppressOrEnable(OptionInvocation &invocation, OptionRegistry &, std::string matchedName) {
  // The pattern is to be glued to the name, as in -e714, so an opening bracket is refused: a name
  // of just two characters gets the message about the bracket, a longer one that about the
  // suppression type.
  if (invocation.opener) {
    if (invocation.nameText.size() == 2)
      reportBadOption(invocation, "'" + invocation.nameText + "' cannot use '" +
                                      std::string(1, invocation.opener) +
                                      "' to create an argument list");
    else
      reportBadOption(invocation.location, invocation.nameText, "invalid suppression type");
    return;
  }
  // For -e714 the matched name is -e, which leaves 714 as the pattern.
  std::string pattern = invocation.arguments.empty()
                            ? invocation.nameText.substr(matchedName.size())
                            : invocation.arguments.front();
  MessageNumberSet set;
  if (!parseMessagePattern(pattern, set, &invocation, /*exemptWildcards=*/true))
    return;
  if (invocation.nameText[0] == '+')
    suppressions().enableMessages(set);
  else
    suppressions().suppressMessages(set);
}

/// Removes obsolete braces or parentheses around a pattern (-elibmacro({714})).
void stripPatternBrackets(std::string &pattern, const OptionInvocation &invocation) {
  // Each pass removes one matching pair and trims the inside, so ({ 714 }) takes two passes to
  // become 714, with one obsolete-option message for each. A bare {} turns empty and is reported
  // as missing on the next pass.
  while (true) {
    if (pattern.empty()) {
      reportBadOption(invocation, "message number pattern is missing");
      return;
    }
    bool openBrace = pattern.front() == '{', closeBrace = pattern.back() == '}';
    bool openParen = pattern.front() == '(', closeParen = pattern.back() == ')';
    if (openBrace != closeBrace) {
      reportBadOption(invocation, "extraneous curly brace in message number pattern");
      return;
    }
    if (openParen != closeParen) {
      reportBadOption(invocation, "extraneous parenthesis in message number pattern");
      return;
    }
    if (openBrace && pattern.size() >= 2) {
      reportObsoleteOption(invocation, "{} are no longer needed around message number patterns");
    } else if (openParen && pattern.size() >= 2) {
      reportObsoleteOption(invocation, "() are no longer needed around message number patterns");
    } else {
      return;
    }
    pattern = pattern.substr(1, pattern.size() - 2);
    size_t b = pattern.find_first_not_of(" \t\r\n\f\v");
    size_t e = pattern.find_last_not_of(" \t\r\n\f\v");
    pattern = b == std::string::npos ? std::string() : pattern.substr(b, e - b + 1);
  }
}

void libraryFamily(OptionInvocation &invocation, OptionRegistry &, std::string matchedName) {
  const bool minus = matchedName[0] == '-';
  const bool isMacro = matchedName.ends_with("libmacro");
  const bool isSymbol = matchedName.ends_with("libsym");
  // Taken by value because stripPatternBrackets edits it in place. Each pattern is applied at
  // once, so a bad one does not hold back the others.
  for (std::string argument : invocation.arguments) {
    if (argument == "*" && minus)
      reportSuspiciousOption(invocation, kMeaninglessOutputWarning);
    if (isMacro)
      stripPatternBrackets(argument, invocation);
    MessageNumberSet set;
    if (!parseMessagePattern(argument, set, &invocation, /*exemptWildcards=*/true))
      continue;
    LintSuppressions &s = suppressions();
    if (isMacro)
      minus ? s.suppressLibraryMacroMessages(set) : s.enableLibraryMacroMessages(set);
    else if (isSymbol)
      minus ? s.suppressLibrarySymbolMessages(set) : s.enableLibrarySymbolMessages(set);
    else
      minus ? s.suppressLibraryMessages(set) : s.enableLibraryMessages(set);
  }
}

void freezeFamily(OptionInvocation &invocation, OptionRegistry &, std::string matchedName) {
  MessageNumberSet set;
  // No arguments means the numbers 1 to 9999. Otherwise the arguments are gathered into one set
  // and applied together at the end; w2, for instance, adds what addWarningLevelMessages gives for
  // level 2.
  if (invocation.arguments.empty()) {
    for (unsigned n = 1; n <= 9999; ++n)
      set.insert(n);
  }
  for (const std::string &argument : invocation.arguments) {
    if (!argument.empty() && argument[0] == 'w') {
      if (std::optional<int> level = parseWarningLevel(argument.substr(1), invocation))
        addWarningLevelMessages(set, *level);
      continue;
    }
    MessageNumberSet patternSet;
    if (parseMessagePattern(argument, patternSet, &invocation, /*exemptWildcards=*/true))
      set.insertAll(patternSet);
  }
  // Here the minus form unfreezes; +efreeze and ++efreeze both freeze, the latter with solid set.
  if (matchedName == "-efreeze")
    suppressions().unfreezeMessages(set);
  else
    suppressions().freezeMessages(set, /*solid=*/matchedName == "++efreeze");
}

void warningLevel(OptionInvocation &invocation, OptionRegistry &, std::string matchedName) {
  std::optional<int> level = parseWarningLevel(invocation.nameText.substr(matchedName.size()), invocation);
  if (!level)
    return;
  if (*level == 0)
    reportSuspiciousOption(invocation, kMeaninglessOutputWarning);
  // Repeating the level in force is quiet only when it is the first -w counted on this thread: at
  // level 3, a first -w3 passes and a second is reported. The option is counted either way.
  if (*level != suppressions().warningLevel()) {
    suppressions().setWarningLevel(*level);
    ++warningLevelOptionCount;
    return;
  }
  if (warningLevelOptionCount++ == 0)
    return;
  reportSuspiciousOption(invocation, kNoEffect);
}

void libraryWarningLevel(OptionInvocation &invocation, OptionRegistry &, std::string) {
  std::optional<int> level = parseWarningLevel(invocation.arguments.front(), invocation);
  if (!level)
    return;
  if (*level == 0)
    reportSuspiciousOption(invocation, kMeaninglessOutputWarning);
  // Unlike -w, a first -wlib is passed on even when it equals the level in force, and the counter
  // moves only when a level is set.
  if (libraryWarningLevelOptionCount > 0 && *level == suppressions().libraryWarningLevel()) {
    reportSuspiciousOption(invocation, kNoEffect);
    return;
  }
  suppressions().setLibraryWarningLevel(*level);
  ++libraryWarningLevelOptionCount;
}

void messageGroup(OptionInvocation &invocation, OptionRegistry &, std::string matchedName) {
  const std::string &name = invocation.arguments.front();
  if (name.empty()) {
    reportBadOption(invocation, "no group name provided");
    return;
  }
  // The cast matters because isalpha is undefined for negative values, which a plain char can
  // hold.
  if (!std::isalpha(static_cast<unsigned char>(name[0]))) {
    reportBadOption(invocation, "'" + name + "' is not a valid user-defined group name");
    return;
  }
  static constexpr std::string_view allowed =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz1234567890_.-";
  for (char c : name) {
    if (allowed.find(c) == std::string_view::npos) {
      reportBadOption(invocation, "'" + std::string(1, c) + "' cannot be used in group name");
      return;
    }
  }
  auto &groups = currentLint().globalContext().messageGroups;
  const bool remove = matchedName == "-group";
  // The name alone deletes the group; with patterns, only their numbers are taken out and the
  // group itself stays, even if empty.
  if (remove && invocation.arguments.size() == 1) {
    groups.erase(name);
    return;
  }
  // Tested before groups[name] below, which would otherwise create the group that is to be
  // reduced. For +group that creation is wanted: without patterns it leaves a new group empty.
  if (remove && !groups.count(name)) {
    reportBadOption(invocation, "group '" + name + "' does not exist");
    return;
  }
  MessageNumberSet &group = groups[name];
  for (size_t i = 1; i < invocation.arguments.size(); ++i) {
    MessageNumberSet set;
    if (!parseMessagePattern(invocation.arguments[i], set, &invocation, /*exemptWildcards=*/true))
      continue;
    if (remove)
      group.eraseAll(set);
    else
      group.insertAll(set);
  }
}

void saveState(OptionInvocation &, OptionRegistry &, std::string) { suppressions().saveSuppressions(); }

void restoreState(OptionInvocation &invocation, OptionRegistry &, std::string) {
  if (!suppressions().restoreSuppressions())
    reportBadOption(invocation, "no previous -save in effect to restore");
}

} // namespace

void registerSuppressionHandlers(OptionHandlerTable &table) {
  table.add("-e", suppressOrEnable);
  table.add("+e", suppressOrEnable);
  for (const char *name : {"-elib", "+elib", "-elibmacro", "+elibmacro", "-elibsym", "+elibsym"})
    table.add(name, libraryFamily);
  for (const char *name : {"+efreeze", "-efreeze", "++efreeze"})
    table.add(name, freezeFamily);
  table.add("-w", warningLevel);
  table.add("-wlib", libraryWarningLevel);
  table.add("+group", messageGroup);
  table.add("-group", messageGroup);
  table.add("-save", saveState);
  table.add("-restore", restoreState);
  table.add("-restore_", restoreState);
}

} // namespace tarvex
