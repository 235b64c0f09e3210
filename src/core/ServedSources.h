// Source files served to the front end with a rewritten text (directive words, sizeof in
// #if). The text keeps the length and line breaks of the file, so that offsets into the
// served text are offsets into the original: excerpts and re-scans read the original
// through these records.
#pragma once
#include "llvm/ADT/StringRef.h"

#include <cstdint>
#include <memory>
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
  std::string original;
  /// In text order.
  std::vector<ServedNotice> notices;
  std::vector<SizeofUse> sizeofUses; // in text order
  /// Offsets of the words whose meaning "_ignore_init" skips the next function body.
  std::vector<uint32_t> ignoredBodyWords;
};

/// Records the source served from the buffer that starts at `served` while that buffer
/// lives (the buffer's owner unregisters it).
void registerServedSource(const char *served, std::shared_ptr<const ServedSource> source);
void unregisterServedSource(const char *served);
/// The record of a served buffer, by its start; null for a buffer served unchanged.
std::shared_ptr<const ServedSource> servedSource(const char *served);

/// The original text of a buffer (the buffer itself when it was served unchanged).
llvm::StringRef originalSourceText(llvm::StringRef buffer);

/// The end of the logical line (backslash-newline joins lines) that holds `offset`: the
/// offset of its line feed, or the size of the text.
size_t logicalLineEnd(llvm::StringRef text, size_t offset);

} // namespace tarvex
