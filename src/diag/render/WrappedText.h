// Writing message text with word wrapping of its first line.
#pragma once
#include "llvm/ADT/StringRef.h"
#include "llvm/Support/raw_ostream.h"

#include <cstdint>

namespace tarvex {

/// The highlight toggle: each DEL in message text switches highlighting on or off.
constexpr char kHighlightToggle = '\x7f';

struct WrapSettings {
  uint64_t width = 79;  // 0: no wrapping
  uint64_t indent = 4;  // blanks in front of continuation lines
  unsigned lead = 0;    // blanks in front of the first word
  bool htmlBreaks = false;
  bool htmlMode = false;
  int tabWidth = 8;     // for tab markers
};

/// Writes `text`: tab markers expanded, "<br>" before new lines in HTML mode (with
/// htmlBreaks), and its first line wrapped at `width` with continuation lines indented.
/// Returns whether any line was wrapped.
bool writeWrappedText(llvm::raw_ostream &os, llvm::StringRef text, const WrapSettings &settings);

/// Where the wrap unit that starts at `start` ends (exposed for tests). `column` is the
/// output column the unit would start at.
size_t wrapUnitEnd(llvm::StringRef text, size_t start, size_t firstLen, uint64_t column, uint64_t width);

} // namespace tarvex
