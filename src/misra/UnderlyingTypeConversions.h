// The underlying-type checks that the implicit-conversion checker calls for each converted
// value (the operand and implicit-conversion forms run from the walk's check table).
#pragma once

namespace tarvex {

class LintASTAnalyzer;
struct ConversionContext;

/// 9114, 9116: a cvalue expression converted to a type other than its underlying type (C++).
void CheckMisraCppRule5_0_3(LintASTAnalyzer &analyzer, const ConversionContext &conversion);
/// 9117: a conversion that changes the signedness of the underlying type (C++).
void CheckImplicitSignChange(LintASTAnalyzer &analyzer, const ConversionContext &conversion);

} // namespace tarvex
