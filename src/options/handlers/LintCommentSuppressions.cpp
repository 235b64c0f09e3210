// Suppressions that reach one piece of source next to the lint comment that holds them:
// "!eN" its line, -e( the next expression, --e( the enclosing one, -e{ the next
// statement or declaration, --e{ the enclosing braced region, -fallthrough the case it
// stands before. The handler fills the context manager's pending special suppression;
// the lint comment files it with the comment's position.
#include "contexts/LintContextManager.h"
#include "diag/catalogue/Catalogue.h"
#include "core/Lint.h"
#include "core/ThreadState.h"
#include "options/MessagePatterns.h"
#include "options/OptionHandlers.h"
#include "options/OptionMessages.h"

namespace tarvex {

namespace {

/// A message number written after "!e": digits only, no leading zero, 1..9999.
bool parseLineSuppressionNumber(const std::string &text, unsigned &number) {
  if (text.empty() || text.size() > 4 || text[0] == '0')
    return false;
  number = 0;
  for (char c : text) {
    if (c < '0' || c > '9')
      return false;
    number = number * 10 + unsigned(c - '0');
  }
  return number >= 1 && number <= 9999;
}

/// Message numbers that the front end reports itself (built once).
bool isCompilerMessageNumber(unsigned number) {
  static const MessageNumberSet numbers = [] {
    MessageNumberSet set;
    for (unsigned id = 1; id < diagnosticIdLimit(); ++id)
      if (isCompilerDiagnostic(id))
        if (unsigned n = messageNumberOf(id))
          set.insert(n);
    return set;
  }();
  return numbers.contains(number);
}

bool isFrontEndMessageNumber(const std::string &argument) {
  if (argument.empty() || argument.size() > 4)
    return false;
  for (char c : argument)
    if (c < '0' || c > '9')
      return false;
  return isCompilerMessageNumber(unsigned(std::stoul(argument)));
}

void specialSuppression(OptionInvocation &invocation, OptionRegistry &, std::string) {
  if (invocation.origin != OriginLintComment) {
    reportBadOption(invocation, "this option is only appropriate inside of a lint comment");
    return;
  }
  MessageNumberSet set;
  int32_t kind;
  const std::string &text = invocation.text;
  if (text.rfind("!e", 0) == 0) {
    unsigned number = 0;
    if (!parseLineSuppressionNumber(text.substr(2), number)) {
      reportBadOption(invocation, "invalid message number for !e");
      return;
    }
    set.insert(number);
    kind = LineSuppression;
  } else {
    for (const std::string &argument : invocation.arguments) {
      if (!parseMessagePattern(argument, set, &invocation, /*exemptWildcards=*/true))
        continue;
      if (isFrontEndMessageNumber(argument))
        reportBadOption(invocation, "message " + argument +
                                        " cannot be suppressed with this option, use '!e" + argument +
                                        "', '-efunc(" + argument + ",...)', or '-save -e" + argument +
                                        " ... -restore' instead");
    }
    if (text.rfind("-fallthrough", 0) == 0) {
      set.insert(616);
      set.insert(825);
      kind = FallThrough;
    } else if (text.rfind("-e(", 0) == 0) {
      kind = NextExpression;
    } else if (text.rfind("-e{", 0) == 0) {
      kind = NextDeclaration;
    } else if (text.rfind("--e(", 0) == 0) {
      kind = EnclosingExpression;
    } else {
      kind = EnclosingDeclaration;
    }
  }
  LintContextManager &manager = currentLint().contextManager();
  set.eraseAll(manager.current().suppressions().frozenMessages());
  SpecialSuppression &pending = manager.pendingSuppression;
  pending = SpecialSuppression();
  pending.kind = kind;
  pending.messages = std::move(set);
  pending.rangeStart = pending.rangeEnd = invocation.location;
  manager.pendingSpecial = true;
}

} // namespace

void registerLintCommentSuppressionsHandlers(OptionHandlerTable &table) {
  for (const char *name : {"!e", "-e(", "--e(", "-e{", "--e{", "-fallthrough"})
    table.add(name, specialSuppression);
}

} // namespace tarvex
