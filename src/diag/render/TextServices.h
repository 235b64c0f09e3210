// Text shaping shared by the message output: markup escaping, category words, tab
// markers and the search of two-character sequences.
#pragma once
#include "llvm/ADT/StringRef.h"

#include <cstdint>
#include <string>

namespace tarvex {

/// HTML-escapes quotes, '&', '<', '>' (and blanks as "&nbsp;" when `escapeBlanks`).
std::string escapeHtml(llvm::StringRef text, bool escapeBlanks);

/// The printed word of a message type (1 note .. 6 fatal error, "???" otherwise).
/// `supplementalAsInfo` is flag `in`; `capitalize` is flag `cc` (1: first letter, 2+: all).
llvm::StringRef messageCategoryWord(unsigned messageType, bool supplementalAsInfo, int capitalize);
inline std::string messageCategoryName(unsigned messageType, bool supplementalAsInfo, int capitalize) {
  return std::string(messageCategoryWord(messageType, supplementalAsInfo, capitalize));
}

/// Replaces each tab marker (0x11) by blanks up to the next multiple of `tabWidth`
/// (taken as 1 when 0 or below); tabs and new lines restart the column count.
std::string expandTabMarkers(llvm::StringRef text, int tabWidth);

/// The position of the first `first` followed by `second` in `text` at or after `from`
/// (npos when there is none): a two-character search by its first character.
size_t findCharacterPair(llvm::StringRef text, char first, char second, size_t from = 0);

/// Whether `text` holds two blanks in a row (read eight characters at a time).
bool hasBlankRun(llvm::StringRef text);

/// Appends the decimal digits of `value` to `out`.
void appendDecimal(std::string &out, uint64_t value);

} // namespace tarvex
