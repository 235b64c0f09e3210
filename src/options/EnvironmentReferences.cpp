/*
 * Replaces names between percent signs in option text by their values.
 * `expandEnvironmentReferences` runs `expandDelimitedNames` once or repeatedly, depending on the
 * flag `ee`, with `environmentReferenceValue` as the lookup. A lookup that gives `nullopt` leaves
 * the reference in the text, while an empty string removes it.
 */
#include "options/EnvironmentReferences.h"

#include "contexts/LintContextManager.h"
#include "core/InternalError.h"
#include "core/Lint.h"
#include "core/ThreadState.h"

#include "llvm/ADT/SmallString.h"
#include "llvm/Support/FileSystem.h"
#include "llvm/Support/Path.h"

#include <mutex>

namespace tarvex {

namespace {
// Parentheses are allowed because Windows has variables such as `ProgramFiles(x86)`.
bool isNameCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '(' || c == ')';
}
/// Whether format characters (digits, '-', '.') and a '[' follow at `pos`.
bool startsFieldReference(std::string_view text, size_t pos) {
  while (pos < text.size() && ((text[pos] >= '0' && text[pos] <= '9') || text[pos] == '-' || text[pos] == '.'))
    ++pos;
  return pos < text.size() && text[pos] == '[';
}
} // namespace

std::string expandDelimitedNames(std::string_view text, char delimiter,
                                 const std::function<std::optional<std::string>(const std::string &)> &lookup) {
  std::string output;
  std::string pending;
  // True once a delimiter has opened a reference; characters then collect in `pending` instead of
  // `output`.
  bool open = false;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c != delimiter) {
      (open ? pending : output).push_back(c);
      continue;
    }
    if (!open && delimiter == '%' && startsFieldReference(text, i + 1)) {
      // %[name], %-6[line]: a field reference of a hook request, no environment name.
      output.push_back(c);
      continue;
    }
    if (!open) {
      open = true;
      pending.clear();
      continue;
    }
    // In "50% of %HOME%" the lookup of " of " fails, so "% of " is written out and the second
    // percent sign opens HOME.
    if (std::optional<std::string> value = lookup(pending)) {
      output += *value;
      open = false;
    } else {
      // The delimiter and name stay; this delimiter opens the next reference.
      output.push_back(delimiter);
      output += pending;
    }
    pending.clear();
    // Stops a runaway expansion early. The cut result is longer than the cap, which is how the
    // caller recognises it.
    if (output.size() > kEnvironmentExpansionCap)
      break;
  }
  // A reference that was never closed goes back into the text unchanged.
  if (open) {
    output.push_back(delimiter);
    output += pending;
  }
  return output;
}

std::string realDirectoryName(const std::string &path) {
  llvm::SmallString<256> real;
  if (llvm::sys::fs::real_path(path, real, /*expand_tilde=*/true))
    return std::string();
  llvm::StringRef dir = llvm::sys::path::parent_path(real);
  return dir.str();
}

std::optional<std::string> environmentReferenceValue(const std::string &name) {
  // Comes first, so in secure mode no name reaches the environment or the file system.
  if (currentContext().secureMode)
    return std::string("SECURE");
  if (name == "ENCLOSING_DIRECTORY") {
    // The last entry is the innermost option file being read; without one the working directory is
    // used.
    const std::vector<std::string> &open = currentLint().globalContext().openOptionFiles;
    if (!open.empty() && !open.back().empty())
      return realDirectoryName(open.back());
    std::lock_guard<std::mutex> lock(environmentMutex());
    llvm::SmallString<256> cwd;
    if (llvm::sys::fs::current_path(cwd))
      return std::string();
    return cwd.str().str();
  }
  if (name.empty())
    return std::nullopt;
  // Keeps ordinary text that happens to stand between two percent signs from being looked up.
  for (char c : name)
    if (!isNameCharacter(c))
      return std::nullopt;
  std::string value;
  if (!getEnvironmentVariable(name, value))
    return std::nullopt;
  return value;
}

std::string expandEnvironmentReferences(std::string_view text) {
  const int32_t level = currentContext().flag(Flag::ee);
  if (level <= 0)
    return std::string(text);
  std::string result = expandDelimitedNames(text, '%', environmentReferenceValue);
  // The result may have been cut short, so the original text is returned whole.
  if (result.size() > kEnvironmentExpansionCap)
    return std::string(text);
  if (level < 2)
    return result;
  // The pass above counts as the first, so level 2 allows 200 in all. The limit ends values that
  // refer to each other in turn, which would change on every pass without growing.
  const long long maxPasses = 100LL * level;
  for (long long pass = 1; pass < maxPasses; ++pass) {
    std::string next = expandDelimitedNames(result, '%', environmentReferenceValue);
    // A pass that would grow the text past the cap is dropped: the last result within
    // the cap stands.
    if (next.size() > kEnvironmentExpansionCap || next == result)
      break;
    result = std::move(next);
  }
  return result;
}

} // namespace tarvex
