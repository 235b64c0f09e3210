// The essential-type checks that the implicit-conversion checker calls for each converted
// value (the others run from the walk's check table).
#pragma once

namespace tarvex {

class LintASTAnalyzer;
struct ConversionContext;

/// 9034: a value assigned to a narrower or different essential type.
void CheckAssignmentEssentialType(LintASTAnalyzer &analyzer, const ConversionContext &conversion);
/// 9031: a composite expression assigned to an object of wider essential type.
void CheckCompositeAssignment(LintASTAnalyzer &analyzer, const ConversionContext &conversion);

} // namespace tarvex
