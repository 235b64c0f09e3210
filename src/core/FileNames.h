// File names as messages and traces print them, and the file-open trace.
#pragma once
#include <optional>
#include <string>

namespace clang {
class FileEntryRef;
}

namespace tarvex {

/// Kinds of progress lines.
enum class ProgressKind { AttemptToOpen, Module, Header, StartOfPass, Always };

/// Writes one progress line of the given kind when the -v/+v setting in force shows it,
/// indented by `indentation` blanks. Module lines flush both streams.
void reportRunProgress(const std::string &text, int indentation, ProgressKind kind);

/// The name to print for a file: leading "./" prefixes removed; "<unknown>" for none.
std::string displayFileName(std::optional<clang::FileEntryRef> entry);
std::string displayFileName(const std::string &name);
/// The absolute path without "." and ".." components.
std::string normalizePath(const std::string &path);
/// The last component of a path.
std::string pathFileName(const std::string &path);

/// "Attempt to open file: NAME, mode: r" as a progress line of kind AttemptToOpen.
void traceFileOpen(const std::string &name);

} // namespace tarvex
