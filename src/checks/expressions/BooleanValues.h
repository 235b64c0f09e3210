// Values that are neither literals nor Boolean where a bool is expected (977): the one
// judgement that the assignment, initializer, return and argument checks share.
#pragma once
#include "clang/Basic/SourceLocation.h"

namespace clang {
class Expr;
} // namespace clang

namespace tarvex {

class LintASTAnalyzer;

/// Reports 977 at `loc` with `word` ("assignment", "return value", ...) unless the value,
/// without parentheses and implicit conversions, is dependent, of type bool, an integer
/// constant expression, or, in C, effectively Boolean (a comparison, a logical operator).
void reportNonLiteralNonBoolean(LintASTAnalyzer &analyzer, const clang::Expr *value, const char *word,
                                clang::SourceLocation loc);

} // namespace tarvex
