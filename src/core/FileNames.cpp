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

/// Whether the -v/+v setting in force shows lines of this kind.
bool progressShown(ProgressKind kind, const VerbositySettings &v, bool quiet) {
  if (kind == ProgressKind::Always || kind == ProgressKind::StartOfPass)
    return true;
  if (quiet && kind != ProgressKind::Module)
    return false;
  const std::string &letters = v.specification;
  bool all = letters.find('*') != std::string::npos;
  switch (kind) {
  case ProgressKind::Module:
    // Every -v/+v with letters shows module lines; "-v" alone shows none.
    return v.sign == 0 || !letters.empty() || v.sign == '+';
  case ProgressKind::Header:
    return all || letters.find_first_of("f0123456789") != std::string::npos;
  case ProgressKind::AttemptToOpen:
    return all || letters.find('a') != std::string::npos;
  default:
    return true;
  }
}

} // namespace

void reportRunProgress(const std::string &text, int indentation, ProgressKind kind) {
  Lint &lint = currentLint();
  const VerbositySettings &v = currentContext().verbosity;
  if (!progressShown(kind, v, lint.quietMode))
    return;
  llvm::raw_ostream &os = threadOuts();
  // A leading line end stays in front of the indentation.
  llvm::StringRef body(text);
  if (body.starts_with("\n")) {
    os << '\n';
    body = body.drop_front();
  }
  os.indent(indentation) << body;
  if (v.sign == '+') {
    threadErrs().indent(indentation) << body;
  }
  if (kind == ProgressKind::Module) {
    os.flush();
    threadErrs().flush();
  }
}

std::string displayFileName(const std::string &input) {
  std::string name = input;
  while (name.size() >= 3 && name[0] == '.' && llvm::sys::path::is_separator(name[1])) {
    size_t i = 1;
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
  llvm::sys::fs::make_absolute(out);
  llvm::sys::path::remove_dots(out, /*remove_dot_dot=*/true);
  return std::string(out.str());
}

std::string pathFileName(const std::string &path) {
  return llvm::sys::path::filename(path).str();
}

void traceFileOpen(const std::string &name) {
  reportRunProgress("Attempt to open file: " + name + ", mode: r\n", 0, ProgressKind::AttemptToOpen);
}

} // namespace tarvex
