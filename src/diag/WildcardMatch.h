// The one matcher behind every option that names things by pattern.
#pragma once

namespace tarvex {

enum WildcardResult : int { WildcardMatch = 0, WildcardMismatch = 1, WildcardTextEnded = 2 };

/// Matches `text` against `pattern`: '*' any run, '?' one character, '`' escapes the next
/// character; with `optionalGroups`, "[...]" is an optional part (groups nest). In `pathMode`
/// '/' and '\' are equal, a single trailing separator of the text is ignored, and with
/// `foldCase` letters compare case-insensitively. Answers 0 for a match.
int wildcardMatch(const char *text, const char *pattern, bool optionalGroups, bool pathMode,
                  bool foldCase = false);

} // namespace tarvex
