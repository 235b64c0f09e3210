// Custom messages (-message, +message, -fatal_error, +fatal_error), appended texts
// (-append), the tab width (-t) and the exit-status options (-zero, +zero_err, -zero_err,
// -exitcode).
#include "contexts/LintContextManager.h"
#include "diag/LintDiagBuilder.h"
#include "diag/catalogue/Catalogue.h"
#include "core/Lint.h"
#include "core/ThreadState.h"
#include "hooks/LintHookManager.h"
#include "options/LintSuppressions.h"
#include "options/MessagePatterns.h"
#include "options/OptionHandlers.h"
#include "options/OptionMessages.h"
#include "options/OptionRegistry.h"

#include "llvm/ADT/StringRef.h"

#include <cctype>

namespace tarvex {

namespace {

/// Every white-space character a blank, every run of blanks one blank.
std::string normalizeBlanks(llvm::StringRef text) {
  std::string out;
  for (char c : text) {
    // The cast matters because isspace is undefined for negative values, which a plain char can
    // hold for bytes above 127.
    bool blank = std::isspace(static_cast<unsigned char>(c)) != 0;
    // The test looks at the output, not the input, so a tab after a blank counts as the same run.
    // A leading run keeps one blank: two blanks, "a", a tab, a newline and "b" become " a b".
    if (blank && !out.empty() && out.back() == ' ')
      continue;
    out.push_back(blank ? ' ' : c);
  }
  return out;
}

/// The leading decimal number of `text` (0 without digits); saturates instead of overflowing.
uint64_t leadingNumber(llvm::StringRef text) {
  uint64_t n = 0;
  for (char c : text) {
    if (c < '0' || c > '9')
      break;
    // The bound leaves room for one more digit: at or below it, n * 10 + 9 still fits in 64 bits.
    // Once n is UINT64_MAX, further digits keep it there, so callers can clamp the result with
    // std::min.
    n = n > (UINT64_MAX - 9) / 10 ? UINT64_MAX : n * 10 + uint64_t(c - '0');
  }
  return n;
}

// Common end of message() and fatalError(): it tidies the text and picks the place. With no usable
// location the message is reported globally rather than dropped.
void issueOptionMessage(unsigned diagID, const OptionInvocation &invocation, llvm::StringRef text) {
  std::string normalized = normalizeBlanks(text);
  // A hook action's message appears at its event (or where the action chose).
  UniversalLocation at = (invocation.origin & OriginHookAction)
                             ? hookEventLocation(hookManager(), invocation.location)
                             : invocation.location;
  if (at.isEmpty())
    reportGlobal(diagID) << normalized;
  else
    at.report(diagID) << normalized;
}


void message(OptionInvocation &invocation, OptionRegistry &, std::string) {
  // Only the '+' form with exactly two arguments takes a number. Otherwise the last argument is
  // the text, and a number before it is ignored without a check.
  if (invocation.arguments.size() == 2 && invocation.nameText[0] == '+') {
    unsigned number = parseCustomMessageNumber(invocation.arguments[0], invocation);
    // Zero means that parseCustomMessageNumber has already reported the bad number, so nothing
    // more is said here.
    if (number == 0)
      return;
    // The number has to be stored before the message is issued, because the call below passes on
    // only the text.
    currentLint().globalContext().customMessageNumber = number;
    issueOptionMessage(diag::custom_message, invocation, invocation.arguments[1]);
    return;
  }
  issueOptionMessage(diag::random_message, invocation, invocation.arguments.back());
}

void fatalError(OptionInvocation &invocation, OptionRegistry &, std::string) {
  issueOptionMessage(invocation.nameText[0] == '+' ? diag::fatal_error_option_unsuppressible
                                                   : diag::fatal_error_option_suppressible,
                     invocation, invocation.arguments.front());
}

void append(OptionInvocation &invocation, OptionRegistry &registry, std::string) {
  // The first argument is itself option text: the number, then an optional qualifier.
  OptionInvocation first;
  // The nested parse splits the first argument: its name part supplies the number and its own
  // first argument, if there is one, the qualifier. OriginSubOption marks it as option text inside
  // another option.
  parseOptionString(registry, invocation.arguments[0], first, OriginSubOption, invocation.location);
  AppendEntry entry;
  entry.text = normalizeBlanks(invocation.arguments[1]);
  if (!first.arguments.empty())
    entry.qualifier = first.arguments.front();
  // Clamping before the cast prevents wrap-around: 4294967296 becomes 4294967295 and not 0.
  unsigned number = unsigned(std::min<uint64_t>(leadingNumber(first.nameText), 0xFFFFFFFFu));
  currentContext().appendTable.add(number, std::move(entry));
}

void tabWidth(OptionInvocation &invocation, OptionRegistry &, std::string) {
  llvm::StringRef rest = llvm::StringRef(invocation.nameText).drop_front(2);
  // A minus sign needs its own test, since leadingNumber would stop at it and return 0 instead of
  // failing. For "-t8" the rest is "8".
  if (rest.starts_with("-")) {
    reportBadOption(invocation, "expected a positive integer for the tab width");
    return;
  }
  // The clamp to kMaxColumns comes before the narrowing to int32_t, so a huge number cannot turn
  // into a negative width.
  currentContext().tabWidth = int32_t(std::min<uint64_t>(leadingNumber(rest), kMaxColumns));
}

void zero(OptionInvocation &invocation, OptionRegistry &, std::string) {
  ExitCodeSettings &settings = currentLint().globalContext().exitCodeSettings;
  // The bare option sets a flag for the run; with an argument, only the number that starts it is
  // handed to the settings.
  if (invocation.arguments.empty())
    settings.zeroExit = true;
  else
    settings.addZeroMessages(leadingNumber(invocation.arguments.front()));
}

// Both signs edit one set, '+' adding to it and '-' removing from it, so a later -zero_err takes
// back part of an earlier +zero_err. A bad word is skipped while the words around it still take
// effect.
void zeroErr(OptionInvocation &invocation, OptionRegistry &, std::string) {
  ExitCodeSettings &settings = currentLint().globalContext().exitCodeSettings;
  const bool notCounted = invocation.nameText[0] == '+';
  for (llvm::StringRef rest = invocation.arguments.front(); !rest.empty();) {
    auto [word, tail] = rest.split(' ');
    rest = tail;
    // Two blanks in a row give an empty word, which is no error.
    if (word.empty())
      continue;
    MessageNumberSet set;
    if (word[0] == 'w') {
      llvm::StringRef level = word.drop_front();
      unsigned value = 0;
      // getAsInteger returns true on failure. As value is unsigned, "w-1" fails there, while "w5"
      // parses and is caught by the upper limit.
      if (level.empty() || level.getAsInteger(10, value) || value > 4) {
        reportBadOption(invocation, "'" + word.str() + "' is not a valid warning level");
        continue;
      }
      addWarningLevelMessages(set, int(value));
    } else if (!parseMessagePattern(word.str(), set, &invocation, /*exemptWildcards=*/false)) {
      continue;
    }
    if (notCounted)
      settings.notCountedMessages.insertAll(set);
    else
      settings.notCountedMessages.eraseAll(set);
  }
}

void exitCode(OptionInvocation &invocation, OptionRegistry &, std::string) {
  ExitCodeSettings &settings = currentLint().globalContext().exitCodeSettings;
  // Without an argument the option withdraws an earlier exit code. The old number stays in
  // explicitStatus, but the flag says that it is not set.
  if (invocation.arguments.empty()) {
    settings.explicitStatusSet = false;
    return;
  }
  // A process status has eight bits: a value outside them would be taken modulo 256 and
  // could turn a failing run into a clean one.
  unsigned value = 0;
  if (llvm::StringRef(invocation.arguments.front()).trim().getAsInteger(10, value) || value > 255) {
    reportBadOption(invocation, "expected an exit code from 0 to 255");
    return;
  }
  settings.explicitStatus = int32_t(value);
  settings.explicitStatusSet = true;
}

} // namespace

void registerMessageOptionsHandlers(OptionHandlerTable &table) {
  // Both signs share one handler, which tells them apart by the first character of nameText.
  table.add("-message", message);
  table.add("+message", message);
  table.add("-fatal_error", fatalError);
  table.add("+fatal_error", fatalError);
  table.add("-append", append);
  table.add("-t", tabWidth);
  table.add("-zero", zero);
  table.add("+zero_err", zeroErr);
  table.add("-zero_err", zeroErr);
  table.add("-exitcode", exitCode);
}

unsigned parseCustomMessageNumber(const std::string &text, OptionInvocation &invocation) {
  uint64_t n = leadingNumber(text);
  // Zero lies outside the accepted range 8001 to 8999, so it can stand for failure without being
  // confused with a number. A saturated value is refused by the same test.
  if (n >= 8001 && n <= 8999)
    return unsigned(n);
  reportBadOption(invocation, "invalid custom message number '" + text + "'");
  return 0;
}

} // namespace tarvex
