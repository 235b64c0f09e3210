// Expansion of file words (names and wild-card patterns) into existing files.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace tarvex {

/// Copy with every ASCII capital replaced by its small letter.
std::string toLowerCopy(std::string_view text);
/// Copy without leading and trailing characters of `set`.
std::string trim(std::string_view text, std::string_view set = " \t\r\n\f\v");
/// True when the text holds a '*' or '?' not escaped by a backtick.
bool hasWildCard(std::string_view text);
/// Matches a name against a pattern of '*', '?' and backtick escapes. With `pathMode`
/// a wild card never matches a '/'.
bool matchWildCard(std::string_view name, std::string_view pattern, bool pathMode);

/// The files a file word names: the last path component is a pattern compared without
/// regard to letter case; relative words are searched in ".", then (without wild card)
/// in `includeDirectories`, and last tried as a plain file. Order is the listing order.
std::vector<std::string> expandFileArgument(const std::string &word,
                                            const std::vector<std::string> &includeDirectories,
                                            bool binaryOpenMode = false);

/// The platform's path separator as text.
const std::string &directorySeparator();

} // namespace tarvex
