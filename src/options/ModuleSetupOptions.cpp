/*
 * Fills the late include directories from an environment variable and tests file names against
 * extension lists. loadIncludeVariable sets includeVariableRead, after which setIncludeVariable
 * refuses a new name and a further load returns at once. The two extension tests share extensionOf
 * and containsExtension and differ only in the list they search.
 */
#include "options/ModuleSetupOptions.h"

#include "core/FilePatterns.h"
#include "core/InternalError.h"

#include "llvm/ADT/StringRef.h"
#include "llvm/ADT/SmallVector.h"

#include <algorithm>

namespace tarvex {

bool IncludeOptions::setIncludeVariable(const std::string &name) {
  if (includeVariableRead)
    return false;
  includeVariable = name;
  return true;
}

void IncludeOptions::loadIncludeVariable() {
  if (includeVariableRead)
    return;
  std::string value;
  if (getEnvironmentVariable(includeVariable, value)) {
    llvm::SmallVector<llvm::StringRef, 8> parts;
    llvm::StringRef(value).split(parts, ';');
    for (llvm::StringRef part : parts) {
      std::string dir = trim(part.str());
      if (!dir.empty())
        lateIncludeDirectories.push_back(dir);
    }
  }
  // Set even when the variable does not exist, so a later load does not look again.
  includeVariableRead = true;
}

namespace {
/// The extension of the last path component, without its '.'; empty when none.
std::string extensionOf(const std::string &name) {
  // Dots in directory names must not count: "lib.v2/main" has no extension, while
  // "lib.v2/main.cpp" gives "cpp".
  size_t slash = name.find_last_of("/\\");
  std::string last = slash == std::string::npos ? name : name.substr(slash + 1);
  size_t dot = last.find_last_of('.');
  if (dot == std::string::npos || last == "." || last == "..")
    return std::string();
  return last.substr(dot + 1);
}

bool containsExtension(const std::vector<std::string> &list, const std::string &ext, bool foldCase) {
  if (!foldCase)
    return std::find(list.begin(), list.end(), ext) != list.end();
  std::string lower = toLowerCopy(ext);
  for (const std::string &e : list)
    if (toLowerCopy(e) == lower)
      return true;
  return false;
}
} // namespace

bool FileExtensionOptions::isCppFileName(const std::string &name, bool foldCase) const {
  std::string ext = extensionOf(name);
  // An empty extension fails before the search, so neither "name" nor "name." can match.
  return !ext.empty() && containsExtension(cppExtensions, ext, foldCase);
}

bool FileExtensionOptions::hasIndirectFileExtension(const std::string &name, bool foldCase) const {
  std::string ext = extensionOf(name);
  return !ext.empty() && containsExtension(lntExtensions, ext, foldCase);
}

} // namespace tarvex
