// Text shaping shared by the message output: markup escaping, category words and tab
// markers.
#pragma once
#include "llvm/ADT/StringRef.h"

#include <string>

namespace tarvex {

/// HTML-escapes quotes, '&', '<', '>' (and blanks as "&nbsp;" when `escapeBlanks`).
std::string escapeHtml(llvm::StringRef text, bool escapeBlanks);

/// The printed word of a message type (1 note .. 6 fatal error, "???" otherwise).
/// `supplementalAsInfo` is flag `in`; `capitalize` is flag `cc` (1: first letter, 2+: all).
std::string messageCategoryName(unsigned messageType, bool supplementalAsInfo, int capitalize);

/// Replaces each tab marker (0x11) by blanks up to the next multiple of `tabWidth`
/// (taken as 1 when 0 or below); tabs and new lines restart the column count.
std::string expandTabMarkers(llvm::StringRef text, int tabWidth);

} // namespace tarvex
