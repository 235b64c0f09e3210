// Options of the preprocessor checks: -idlen (significant identifier lengths).
#include "core/Lint.h"
#include "core/RunConfig.h"
#include "core/ThreadState.h"
#include "options/OptionHandlers.h"
#include "options/OptionMessages.h"
#include "core/FilePatterns.h"

#include <cctype>

namespace tarvex {

namespace {

/// -idlen(count [,letters]): without letters all three categories get the count; each
/// letter P (preprocessor), X (external) or C (internal) sets its category, upper case
/// ignoring case, lower case respecting it.
void idlenOption(OptionInvocation &invocation, OptionRegistry &, std::string) {
  if (runConfig().insideModule) {
    reportSuspiciousOption(invocation, "-idlen has no effect when used inside a module");
    return;
  }
  // A missing count becomes an empty text, which is then refused like any other malformed number.
  std::string countText = invocation.arguments.empty() ? std::string() : trim(invocation.arguments[0]);
  uint64_t count = 0;
  bool valid = !countText.empty();
  for (char c : countText) {
    // Tested before the multiplication: a count of at most (UINT64_MAX - 9) / 10 can take any
    // further digit without wrapping. Signs are not digits, so "-1" and "+5" are refused as well.
    if (!std::isdigit(static_cast<unsigned char>(c)) || count > (UINT64_MAX - 9) / 10) {
      valid = false;
      break;
    }
    count = count * 10 + uint64_t(c - '0');
  }
  if (!valid) {
    reportBadOption(invocation, "'count' must be a non-negative integer");
    return;
  }
  // Changes go into a copy that is stored back only at the end. With letters "XQ" the X is applied
  // to the copy, then Q is reported and the return drops it, so the run keeps its old settings.
  IdentifierClashSettings settings = currentLint().globalContext().identifierClash;
  std::string letters = invocation.arguments.size() > 1 ? trim(invocation.arguments[1]) : std::string();
  if (letters.empty()) {
    // The case settings keep their earlier values here.
    settings.macroLength = settings.externalLength = settings.internalLength = count;
  } else {
    // Letters apply from left to right and the last one wins for its category: "Pp" leaves macro
    // names compared with case respected.
    for (char c : letters) {
      bool caseSensitive = std::islower(static_cast<unsigned char>(c));
      switch (std::toupper(static_cast<unsigned char>(c))) {
      case 'P':
        settings.macroLength = count;
        settings.macroCaseSensitive = caseSensitive;
        break;
      case 'X':
        settings.externalLength = count;
        settings.externalCaseSensitive = caseSensitive;
        break;
      case 'C':
        settings.internalLength = count;
        settings.internalCaseSensitive = caseSensitive;
        break;
      default:
        reportBadOption(invocation, "'" + std::string(1, c) + "' is not a valid category");
        return;
      }
    }
  }
  currentLint().globalContext().identifierClash = settings;
}

} // namespace

void registerPreprocessorChecksHandlers(OptionHandlerTable &table) { table.add("-idlen", idlenOption); }

} // namespace tarvex
