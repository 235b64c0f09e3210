/*
 * Turns file names into the forms that messages and traces print. The work is on the text of the
 * path; the only thing taken from the system is the current directory, when a relative path is
 * made absolute. applyFileNameFlag chooses between the full path, the last component and the
 * unchanged name.
 */
#include "core/FileNames.h"

#include "contexts/LintContextManager.h"
#include "core/InternalError.h"
#include "core/Lint.h"
#include "core/ThreadState.h"

#include "clang/Basic/FileEntry.h"
#include "llvm/ADT/SmallString.h"
#include "llvm/Support/FileSystem.h"
#include "llvm/Support/Path.h"
#include "llvm/Support/raw_ostream.h"

#include <cstdio>

namespace tarvex {

namespace {
/// The name without its leading "./" parts.
llvm::StringRef withoutLeadingDotSlashes(llvm::StringRef name) {
  // Repeated separators go with their dot, so ".//./a.c" becomes "./a.c" and then "a.c". A bare
  // "./" is too short to be cut, and "../a.c" is kept because its second character is no
  // separator.
  while (name.size() >= 3 && name[0] == '.' && llvm::sys::path::is_separator(name[1])) {
    size_t i = 1;
    while (i < name.size() && llvm::sys::path::is_separator(name[i]))
      ++i;
    name = name.drop_front(i);
  }
  return name;
}
} // namespace

std::string displayFileName(const std::string &input) { return withoutLeadingDotSlashes(input).str(); }

std::string displayFileName(std::optional<clang::FileEntryRef> entry) {
  if (!entry)
    return "<unknown>";
  return withoutLeadingDotSlashes(entry->getName()).str();
}

std::string normalizePath(const std::string &path) {
  llvm::SmallString<256> out(path);
  // Must come before the dots are removed: a leading ".." can only be resolved against a directory
  // in front of it. The removal is textual and does not follow symbolic links.
  llvm::sys::fs::make_absolute(out);
  llvm::sys::path::remove_dots(out, /*remove_dot_dot=*/true);
  return std::string(out.str());
}

std::string pathFileName(const std::string &path) {
  return llvm::sys::path::filename(path).str();
}

std::string typeLibraryHeaderPath(const std::string &path) {
  std::string name = pathFileName(path);
  // Only the last extension is replaced: "a.b.tlb" gives "a.b.tlh".
  size_t dot = name.rfind('.');
  return (dot == std::string::npos ? name : name.substr(0, dot)) + ".tlh";
}

std::string applyFileNameFlag(const std::string &displayName, int fn) {
  if (fn > 0)
    return normalizePath(displayName);
  if (fn < 0)
    return pathFileName(displayName);
  return displayName;
}

void traceFileOpen(const std::string &name) {
  reportRunProgress("Attempt to open file: " + name + ", mode: r\n", 0, ProgressKind::AttemptToOpen);
}

} // namespace tarvex
