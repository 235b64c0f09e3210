// File names as messages and traces print them, and the file-open trace.
#pragma once
#include <optional>
#include <string>

namespace clang {
class FileEntryRef;
}

namespace tarvex {

/// Kinds of progress lines (verbosity contexts), each shown by its -v letter; the last
/// five are always shown.
enum class ProgressKind {
  UniqueCall, AttemptToOpen, StrongTypeHierarchy, IndirectFile, Option, TemplateInstantiation,
  FunctionTemplate, SpecificWalk, Module, Header, LineHeartbeat, UserMessage, QueryMessage,
  SGMLData, StartOfPass, PragmaMessage, MessageSummary, ParameterInfo
};

/// Whether the -v/+v setting in force shows lines of this kind. In the wrap-up run and
/// later passes only module lines are shown, unless -p is in force.
bool isProgressShown(ProgressKind kind);

/// Writes one progress line of the given kind when the -v/+v setting in force shows it,
/// indented by `indentation` blanks: shaped by -format_verbosity (markup framing, kind
/// SGMLData, is written as it is), wrapped at the -width, to standard output and, after a
/// +v, to standard error as well. Module lines flush both streams.
void reportRunProgress(const std::string &text, int indentation, ProgressKind kind);

/// While a module's preprocessed text is written: called before a progress line goes to
/// the same output, so that the line starts on a line of its own and the text after it
/// is placed by a line marker again. None by default.
using OutputLineBreaker = void (*)(void *target);
void setOutputLineBreaker(OutputLineBreaker breaker, void *target);

/// After an included file ends: "Resuming file NAME (hdr)" (or "(library)") for the file
/// read again, as a heartbeat line; nothing when that is the module itself.
void reportResumingFile();

/// When a header is entered, after its library classification: "Including file NAME (hdr)"
/// (or "(library)"), with "#N " before the name under the letter '#', for the file on top of
/// the verbosity file stack, indented 4 blanks per nesting level.
void reportIncludingFile(bool library);

/// The name to print for a file: leading "./" prefixes removed; "<unknown>" for none.
std::string displayFileName(std::optional<clang::FileEntryRef> entry);
std::string displayFileName(const std::string &name);
/// The absolute path without "." and ".." components.
std::string normalizePath(const std::string &path);
/// The last component of a path.
std::string pathFileName(const std::string &path);
/// The header that an #import of a type library stands for: the last component of the
/// path with its extension replaced by "tlh" ("lib/x.tlb" gives "x.tlh"; "x" gives "x.tlh").
std::string typeLibraryHeaderPath(const std::string &path);
/// A file's display name as the file-name flag `fn` asks: above 0 the normalized full
/// path, below 0 the last component, 0 the name as it is.
std::string applyFileNameFlag(const std::string &displayName, int fn);

/// "Attempt to open file: NAME, mode: r" as a progress line of kind AttemptToOpen.
void traceFileOpen(const std::string &name);

} // namespace tarvex
