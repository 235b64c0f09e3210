// The macro pass that runs before a unit's declarations are walked, and the whole-program
// check of header macros never used anywhere (755).
#pragma once

namespace tarvex {

class LintASTAnalyzer;

/// The wrap-up over the unit's header macros: 755 for each macro that no module used and
/// that the lowest-numbered defining module is this one.
void checkGlobalMacros(LintASTAnalyzer &analyzer);

} // namespace tarvex
