// Source files served to the front end with a rewritten text (directive words, sizeof in
// #if). The text keeps the length and line breaks of the file, so that offsets into the
// served text are offsets into the original: excerpts and re-scans read the original
// through these records.
#pragma once
#include "llvm/ADT/StringRef.h"
#include "llvm/Support/MemoryBuffer.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tarvex {

/// One sizeof(...) of an #if or #elif line that the served text replaced by its value.
struct SizeofUse {
  uint32_t offset = 0; // of the word sizeof
  std::string operand; // the text between the parentheses, trimmed
  bool known = false;  // -pp_sizeof gave the value
};

/// A place where the served text took out syntax that the front end does not accept, with
/// the message that reports it there.
struct ServedNotice {
  uint32_t offset = 0;  // of the token reported
  uint32_t diagID = 0;  // the message to report at it
};

struct ServedSource {
  /// The file's own text as it was read (no copy of it), kept while the front end reads the
  /// unit (the scans of its tokens read it then) and freed once it has read it all
  /// (`releaseOriginalText`).
  std::unique_ptr<llvm::MemoryBuffer> original;
  /// The bytes the served text changed, by offset, each with the file's own byte there:
  /// they give the file's text back from the served one once `original` is freed.
  std::vector<std::pair<uint32_t, char>> changes;
  /// In text order.
  std::vector<ServedNotice> notices;
  std::vector<SizeofUse> sizeofUses; // in text order
  /// Offsets of the words whose meaning "_ignore_init" skips the next function body.
  std::vector<uint32_t> ignoredBodyWords;
};

/// Records the source served from the buffer that starts at `served` while that buffer
/// lives (the buffer's owner unregisters it).
void registerServedSource(const char *served, std::shared_ptr<ServedSource> source);
void unregisterServedSource(const char *served);
/// The record of a served buffer, by its start; null for a buffer served unchanged.
std::shared_ptr<const ServedSource> servedSource(const char *served);

/// The original text of a buffer (the buffer itself when it was served unchanged), while
/// the front end reads the unit that holds it.
llvm::StringRef originalSourceText(llvm::StringRef buffer);

/// Frees the original text of a served buffer: the front end has read all of
/// its unit. `originalSourceLine` still gives its lines.
void releaseOriginalText(llvm::StringRef buffer);

/// The original text of the line of `buffer` that begins at `lineStart` and holds
/// `offset`: up to the first line feed, carriage return or null byte from `offset` on (or
/// the end of the buffer). None when it is longer than `maxLength` bytes.
std::optional<std::string> originalSourceLine(llvm::StringRef buffer, size_t lineStart, size_t offset,
                                              size_t maxLength);
/// The same line written over what `out` held (false, and `out` unspecified, for none).
bool originalSourceLine(llvm::StringRef buffer, size_t lineStart, size_t offset, size_t maxLength,
                        std::string &out);

/// The end of the logical line (backslash-newline joins lines) that holds `offset`: the
/// offset of its line feed, or the size of the text.
size_t logicalLineEnd(llvm::StringRef text, size_t offset);

} // namespace tarvex
