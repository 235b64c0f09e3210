// The directives of the module being linted, as the preprocessor read them: every #define
// and #undef, every directive of an active region, the names ever defined and where each
// name first met an event outside the main file. The preprocessor hooks fill it; checks on
// the syntax tree read it after preprocessing. Entries follow the translation unit's order;
// a second entry at the same place is not added.
#pragma once
#include "clang/Basic/FileEntry.h"
#include "clang/Basic/SourceLocation.h"
#include "llvm/ADT/ArrayRef.h"
#include "llvm/ADT/DenseMap.h"
#include "llvm/ADT/StringMap.h"
#include "llvm/ADT/StringRef.h"
#include "llvm/ADT/StringSet.h"

#include <string>
#include <vector>

namespace clang {
class SourceManager;
}

namespace tarvex {

/// One #define (`isDefinition`) or #undef.
struct MacroEvent {
  clang::SourceLocation location;
  bool isDefinition = false;
  /// Set by a check that has examined the event.
  bool processed = false;
  std::string name;
};

/// A directive read in an active region, by its name ("" when the directive has none).
struct DirectiveEntry {
  clang::SourceLocation location;
  std::string name;
};

/// An #include, #include_next or #import the preprocessor carried out: where its '#'
/// stands, the file it read (none when it found none) and the name as written.
struct InclusionEntry {
  clang::SourceLocation hash;
  clang::OptionalFileEntryRef file;
  std::string fileName;
};

class DirectiveLog {
public:
  /// One macro event, kept in unit order: the name joins `definedNames` for a definition.
  void recordMacroEvent(const clang::SourceManager &sm, clang::SourceLocation location,
                        bool isDefinition, llvm::StringRef name);
  /// One directive of an active region.
  void recordDirective(const clang::SourceManager &sm, clang::SourceLocation location,
                       llvm::StringRef name);
  /// A block the preprocessor skipped (an inactive conditional branch).
  void recordSkippedRange(clang::SourceRange range);
  /// Forgets everything (a new unit).
  void clear();

  /// The indices into `macroEvents` of the #define events of a name, in unit order (built
  /// on first use after the last event was recorded).
  llvm::ArrayRef<unsigned> definitionsNamed(llvm::StringRef name);
  /// The location of each name's first event outside the main file and the pseudo-files of
  /// macro options (built on first use after the last event was recorded).
  const llvm::StringMap<clang::SourceLocation> &headerMacroLocations(const clang::SourceManager &sm);
  /// The index into `macroEvents` of the first event not before the file location `at`
  /// (`after` false), or of the first event after it (`after` true). The events of the
  /// file of `at`, and the span of the point where that file was included, narrow the
  /// search by offsets; only what they leave open is ordered the long way.
  size_t eventBound(const clang::SourceManager &sm, clang::SourceLocation at, bool after);
  /// Whether the location lies in a skipped block.
  bool isInSkippedRange(const clang::SourceManager &sm, clang::SourceLocation location) const;

  /// The preprocessor whose directives the log holds, while its hooks live; null otherwise
  /// (a precompiled header being built leaves the log as it was).
  const void *preprocessor = nullptr;
  std::vector<MacroEvent> macroEvents;
  std::vector<DirectiveEntry> directives;
  llvm::StringSet<> definedNames;
  /// Skipped blocks, in the order the preprocessor met them.
  std::vector<clang::SourceRange> skippedRanges;
  /// The unit's own inclusions, in the order the preprocessor carried them out.
  std::vector<InclusionEntry> inclusions;

  /// The locations of the file that holds the last entry of a list: an entry after it in
  /// that file follows it in the unit, told without ordering the two the long way.
  struct LastFile {
    const clang::SourceManager *sm = nullptr;
    unsigned begin = 0, size = 0;
  };

private:
  struct Span {
    size_t from, to;
  };
  LastFile lastEventFile_, lastDirectiveFile_;
  Span eventSpan(const clang::SourceManager &sm, clang::SourceLocation at, bool after);
  Span inclusionSpan(const clang::SourceManager &sm, clang::FileID file);
  llvm::StringMap<std::vector<unsigned>> definitionIndex_;
  bool indexed_ = false;
  /// The events of each file, and the span of each file's point of inclusion (both built
  /// on first use after the last event was recorded).
  llvm::DenseMap<clang::FileID, std::vector<unsigned>> fileEvents_;
  llvm::DenseMap<clang::FileID, Span> inclusionSpans_;
  bool fileIndexed_ = false;
  llvm::StringMap<clang::SourceLocation> headerMacroLocations_;
  bool headerIndexed_ = false;
};

/// The log of the module the calling thread lints (each module has a thread of its own).
DirectiveLog &directiveLog();

} // namespace tarvex
