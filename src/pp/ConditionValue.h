// The value of an #if or #elif condition. The front end tells only whether a condition
// held; the checks that need its value work it out again from the condition's text, with
// the macros in force where the directive stands.
#pragma once
#include <cstdint>
#include <optional>

namespace clang {
class Preprocessor;
class SourceRange;
} // namespace clang

namespace tarvex {

/// The condition's value in the preprocessor's arithmetic (intmax_t or uintmax_t, kept
/// here as its 64 bits); none where the text holds something this evaluation does not
/// follow (a `__has_...` query, '#' or '##' in a macro it expands, division by zero, a
/// malformed expression).
std::optional<uint64_t> evaluateConditionText(clang::Preprocessor &pp, clang::SourceRange condition);

} // namespace tarvex
