/*
 * The three message functions open their diagnostic through reportAt, which chooses between a
 * located and a global report by the location alone. They then stream the option's text before the
 * detail, the order the message texts show them in.
 */
#include "options/OptionMessages.h"

namespace tarvex {

LintDiagBuilder reportAt(const UniversalLocation &location, unsigned diagID) {
  if (location.isEmpty())
    return reportGlobal(diagID);
  return location.report(diagID);
}

void reportBadOption(const UniversalLocation &location, llvm::StringRef option,
                     llvm::StringRef detail) {
  reportAt(location, diag::bad_option) << option << detail;
}

void reportSuspiciousOption(const OptionInvocation &invocation, llvm::StringRef detail) {
  reportAt(invocation.location, diag::suspicious_option) << invocation.text << detail;
}

void reportObsoleteOption(const OptionInvocation &invocation, llvm::StringRef detail) {
  reportAt(invocation.location, diag::obsolete_option) << invocation.text << detail;
}

} // namespace tarvex
