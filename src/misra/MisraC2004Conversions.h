// The C:2004 conversion check that the implicit-conversion checker calls for each converted
// value (the others run from the walk's check table).
#pragma once

namespace tarvex {

class LintASTAnalyzer;
struct ConversionContext;

/// 9225, 9226: an integral value converted implicitly to a type that is not wider with the
/// same signedness, or as a function argument, return expression or complex expression.
void CheckMisraC2Rule10_1(LintASTAnalyzer &analyzer, const ConversionContext &conversion);

} // namespace tarvex
