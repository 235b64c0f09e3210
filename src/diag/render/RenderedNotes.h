// The text of the notes a message attaches ("expanded from macro ..."), kept as it was
// printed: the messages of many expansions of one macro print the same note at its
// definition. A note's text is a function of its location, number, text and ranges, of
// whether its excerpt is shown, and of the presentation settings it was printed under
// (its look); under another look nothing kept holds. The renderer keeps only what that
// function covers: the usual message template, no colours, no module build stack, and no
// location on a line end (where the source manager's column depends on what it was asked
// before).
#pragma once
#include "diag/render/FormatSettings.h"
#include "diag/render/RenderEnvironment.h"

#include "clang/Basic/DiagnosticOptions.h"
#include "clang/Basic/SourceLocation.h"
#include "clang/Basic/SourceManager.h"
#include "llvm/ADT/ArrayRef.h"
#include "llvm/ADT/SmallString.h"
#include "llvm/ADT/StringMap.h"
#include "llvm/ADT/StringRef.h"

#include <string>

namespace tarvex {

/// The presentation settings a note's text depends on.
struct NoteLook {
  std::string categoryTemplate;
  std::string positionIndicator;
  unsigned messageHeight = 0;
  unsigned positionIndicatorEscapeWidth = 0;
  uint16_t presentationFlags = 0;
  char fillCharacter = 0;
  bool escapeMarkup = false, htmlOutput = false;
  uint64_t messageWidth = 0, messageIndent = 0;
  RenderFlags flags;
  bool showCarets = false, showFixits = false, showSourceRanges = false;
  unsigned tabStop = 0, messageLength = 0;

  /// Whether the look of `format`, `width`, `flags` and `options` is this one.
  bool matches(const LintFormatOptions &format, const LintWidthOptions &width, const RenderFlags &flags,
               const clang::DiagnosticOptions &options) const;
  void take(const LintFormatOptions &format, const LintWidthOptions &width, const RenderFlags &flags,
            const clang::DiagnosticOptions &options);
};

/// Which note: its source manager and location, number, text, ranges and whether its
/// excerpt is shown.
struct NoteKey {
  const clang::SourceManager *sourceManager = nullptr;
  clang::SourceLocation loc;
  unsigned number = 0;
  llvm::StringRef text;
  llvm::ArrayRef<clang::CharSourceRange> ranges;
  bool excerptShown = false;
};

class RenderedNotes {
public:
  /// Starts reading or keeping notes under a look: what was kept under another is dropped.
  void useLook(const LintFormatOptions &format, const LintWidthOptions &width, const RenderFlags &flags,
               const clang::DiagnosticOptions &options);
  /// The text printed for the note, or null.
  const std::string *find(const NoteKey &key);
  /// Room for the text of the note (the key looked up last is the one kept).
  std::string &keep();

private:
  void buildKey(const NoteKey &key);

  bool hasLook_ = false;
  NoteLook look_;
  llvm::SmallString<96> key_;
  llvm::StringMap<std::string> texts_;
};

} // namespace tarvex
