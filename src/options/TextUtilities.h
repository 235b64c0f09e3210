// Small text operations shared by option handlers, help texts and message dumps.
#pragma once
#include <cstdint>
#include "core/UniversalLocation.h"
#include "options/OptionSpec.h"

#include <string>
#include <vector>

namespace tarvex {

/// The pieces between delimiters; always one more piece than delimiters.
std::vector<std::string> splitString(const std::string &text, char delimiter);
/// The character a backslash escape stands for; `cursor` points just past the backslash
/// and is advanced past the escape. Stops at the terminating zero byte.
unsigned char decodeEscape(const char *&cursor);
/// Copies `text`, decoding backslash escapes; an escape worth 0 ends the result.
std::string unescapeString(const char *text);
/// The name of an integer kind 1..12; "<unknown>" otherwise.
const char *integerKindName(int kind);
/// Message 72 for an error inside the argument list of an option.
void reportSubOptionError(const std::string &subject, const std::string &option,
                          const std::string &subOption, const std::string &detail,
                          const UniversalLocation &location);
/// Help text without markup: a single '*' or '`' is dropped, a doubled one printed once.
std::string removeMarkup(const std::string &text);

/// A number as the C library reads it in base 10: blanks, a sign and the digits that
/// follow, the rest ignored; 0 when there are none; saturated to the 32-bit range.
int32_t leadingDecimalValue(const std::string &text);

/// An option's argument without surrounding blanks; empty when there is no such argument.
std::string trimmedArgument(const OptionInvocation &invocation, size_t index);

} // namespace tarvex
