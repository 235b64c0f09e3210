// The template language of message lines, summaries, reports and progress lines:
// "%x" codes with optional widths, backslash escapes, "%(...%)" conditional groups and
// "%{...%}" repeated groups.
#pragma once
#include "llvm/ADT/ArrayRef.h"
#include "llvm/ADT/SmallVector.h"
#include "llvm/ADT/StringRef.h"

#include <string>
#include <utility>
#include <vector>

namespace tarvex {

/// The tab marker: templates write it as backslash-t; output replaces it by blanks up to
/// the next multiple of the -t tab width.
constexpr char kTabMarker = '\x11';

/// Values of the code letters of one expansion.
class FormatValues {
public:
  void set(char key, std::string value);
  const std::string *find(char key) const;
  bool has(char key) const { return find(key) != nullptr; }
  llvm::ArrayRef<std::pair<char, std::string>> entries() const { return entries_; }

private:
  llvm::SmallVector<std::pair<char, std::string>, 14> entries_;
};

/// Expands `tmpl` with `values` (which gains the entry '%' -> "%"), `rows` for repeated
/// groups and `conditional` for conditional groups. Never fails: malformed constructs print
/// as text.
std::string expandFormatTemplate(llvm::StringRef tmpl, FormatValues &values,
                                 const std::vector<FormatValues> &rows, int conditional);

/// The text with the characters 7, 8, 9, 10 and 12 written as backslash escapes and every
/// backslash doubled (the options dump of templates).
std::string escapeControlCharacters(llvm::StringRef text);

} // namespace tarvex
