// The messages the option engine issues, and where they are reported.
#pragma once
#include "diag/LintDiagBuilder.h"
#include "diag/catalogue/Catalogue.h"
#include "options/OptionSpec.h"

namespace tarvex {

/// Opens a diagnostic at the option's location, or without location when it has none.
LintDiagBuilder reportAt(const UniversalLocation &location, unsigned diagID);

/// Message 72: "bad option '<option>': <detail>".
void reportBadOption(const UniversalLocation &location, llvm::StringRef option,
                     llvm::StringRef detail);
inline void reportBadOption(const OptionInvocation &invocation, llvm::StringRef detail) {
  reportBadOption(invocation.location, invocation.text, detail);
}
/// Message 686: "option '<option>' is suspicious: <detail>".
void reportSuspiciousOption(const OptionInvocation &invocation, llvm::StringRef detail);
/// Message 654: "option '<option>' is obsolete; <detail>".
void reportObsoleteOption(const OptionInvocation &invocation, llvm::StringRef detail);

/// Writes `text` to `file` (created or truncated, or appended to); a failed open, write
/// or close is message 76 with the system's reason (at `at`, or without a location when
/// it is empty). Answers whether all went well.
bool writeOutputFile(const std::string &file, const std::string &text, bool append, bool binary,
                     const UniversalLocation &at);
/// A custom message number 8001..8999 read from `text`; otherwise message 72 and 0.
unsigned parseCustomMessageNumber(const std::string &text, OptionInvocation &invocation);

} // namespace tarvex
