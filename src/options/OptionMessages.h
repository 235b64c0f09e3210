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

} // namespace tarvex
