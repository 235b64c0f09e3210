/*
 * Writes progress lines to the calling thread's output stream and converts file names for display,
 * comparison and tracing. One filter mask, shared by all threads, decides which kinds of progress
 * are shown. The name functions work on the text of the path and do not need the file to exist.
 */
#include "driver/FileNames.h"

#include "driver/InternalError.h"
#include "driver/ThreadState.h"

#include "clang/Basic/FileEntry.h"
#include "llvm/ADT/SmallString.h"
#include "llvm/Support/FileSystem.h"
#include "llvm/Support/Path.h"
#include "llvm/Support/raw_ostream.h"

#include <atomic>
#include <cstdio>

namespace tarvex {

namespace {
// One bit per kind, all set at the start except AttemptToOpen.
std::atomic<unsigned> shownKinds{~(1u << unsigned(ProgressKind::AttemptToOpen))};
}

void setRunProgressShown(ProgressKind kind, bool shown) {
  unsigned bit = 1u << unsigned(kind);
  if (shown)
    shownKinds.fetch_or(bit);
  else
    shownKinds.fetch_and(~bit);
}

void reportRunProgress(const std::string &text, int indentation, ProgressKind kind) {
  // Always and StartOfPass ignore the mask, so hiding them has no effect.
  if (kind != ProgressKind::Always && kind != ProgressKind::StartOfPass &&
      !(shownKinds.load() & (1u << unsigned(kind))))
    return;
  llvm::raw_ostream &os = threadOuts();
  // A leading line end stays in front of the indentation.
  size_t start = 0;
  if (!text.empty() && text[0] == '\n') {
    os << '\n';
    start = 1;
  }
  os.indent(indentation) << llvm::StringRef(text).substr(start);
  if (kind == ProgressKind::Module) {
    os.flush();
    threadErrs().flush();
  }
}

std::string displayFileName(const std::string &input) {
  std::string name = input;
  // Strips repeated prefixes: ".//./src/a.c" becomes "src/a.c". "../a.c" stays, as does a bare
  // "./".
  while (name.size() >= 3 && name[0] == '.' && llvm::sys::path::is_separator(name[1])) {
    size_t i = 1;
    // Takes the whole run of separators, or ".//a.c" would turn into the absolute "/a.c".
    while (i < name.size() && llvm::sys::path::is_separator(name[i]))
      ++i;
    name.erase(0, i);
  }
  return name;
}

std::string displayFileName(std::optional<clang::FileEntryRef> entry) {
  if (!entry)
    return "<unknown>";
  return displayFileName(entry->getName().str());
}

std::string normalizePath(const std::string &path) {
  llvm::SmallString<256> out(path);
  // Made absolute first, so that leading ".." parts resolve against the current directory.
  // Symbolic links are not followed.
  llvm::sys::fs::make_absolute(out);
  llvm::sys::path::remove_dots(out, /*remove_dot_dot=*/true);
  return std::string(out.str());
}

std::string pathFileName(const std::string &path) {
  return llvm::sys::path::filename(path).str();
}

void traceFileOpen(const std::string &name) {
  // The text brings its own line end, as reportRunProgress adds none.
  reportRunProgress("Attempt to open file: " + name + ", mode: r\n", 0, ProgressKind::AttemptToOpen);
}

} // namespace tarvex
