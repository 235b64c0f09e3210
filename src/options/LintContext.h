// The option record of one region of source (or of the command line): flag values,
// message state and the settings that option handlers write. Copied, never shared.
#pragma once
#include "diag/render/FormatSettings.h"
#include "diag/AppendTable.h"
#include "core/MessageNumberSet.h"
#include "core/UniversalLocation.h"
#include "frontend/SizeOptions.h"
#include "options/DeprecationTable.h"
#include "options/FlagTable.h"
#include "options/LintLibraryOptions.h"
#include "options/LintSuppressions.h"
#include "options/OptionGroups.h"
#include "options/PragmaActions.h"
#include "options/ModuleSetupOptions.h"
#include "options/PreprocessorWords.h"
#include "options/ReservedWords.h"

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

namespace tarvex {

/// One file being read, for the "Resuming file" lines and the line heartbeat: its
/// display name and its number in the run's file table (-1 for none).
struct FileStackEntry {
  std::string name;
  int64_t number = -1;
};

/// What -v and +v switch on: one switch per kind of progress line, and the files being
/// read, innermost last. A context made inside a file carries the stack as it was.
struct LintVerbosityOptions {
  bool hierarchyBrief = false;      // h-
  bool hierarchy = false;           // h
  bool attemptToOpen = false;       // a
  bool fileNumbers = false;         // #
  bool uniqueCalls = false;         // c
  bool specificWalks = false;       // w
  bool indirectFiles = false;       // i
  bool templates = false;           // t
  bool modules = true;              // m, any letters, a digit, f
  bool optionTrace = false;         // o
  bool headerFiles = false;         // f, a digit
  bool functionTemplates = false;   // e, t
  bool letterP = false;             // p
  bool alsoToStandardError = false; // the option starts with '+'
  bool userMessages = false;        // u
  bool queryMessages = false;       // q
  uint64_t lineInterval = 0;        // the first run of digits
  bool numberSeen = false, numberEnded = false;
  char previousLetter = 0;
  std::deque<FileStackEntry> fileStack;
};

/// The file stack of the progress lines: a file entered, the innermost file left (nothing
/// when none is open), the innermost file (the stack must not be empty).
void pushVerbosityFile(LintVerbosityOptions &options, std::string name, int64_t number);
void popVerbosityFile(LintVerbosityOptions &options);
const FileStackEntry &currentVerbosityFile(const LintVerbosityOptions &options);

class LintContext {
public:
  LintContext();
  LintContext(const LintContext &) = default;
  LintContext &operator=(const LintContext &) = default;
  LintContext(LintContext &&) = default;
  LintContext &operator=(LintContext &&) = default;

  /// Takes over a saved context (-env_pop, -env_restore) without ever dropping secure
  /// mode: once on, it stays on. The region keeps its library state and the files being
  /// read: they belong to the code, not to the options.
  void restoreFrom(const LintContext &saved);

  // --- flags -------------------------------------------------------------------------
  int32_t flag(Flag::Index index) const { return flags_[index]; }
  /// A flag counts as on when its value is above 0.
  bool isOn(Flag::Index index) const { return flags_[index] > 0; }
  void setFlag(Flag::Index index, int32_t value) { flags_[index] = value; }
  const std::array<int32_t, Flag::Count> &flagValues() const { return flags_; }

  // --- message state -----------------------------------------------------------------
  LintSuppressions &suppressions() { return suppressions_; }
  const LintSuppressions &suppressions() const { return suppressions_; }

  // --- region ------------------------------------------------------------------------
  UniversalLocation start;
  UniversalLocation end;
  /// Library classification: the patterns and classes, and whether this region is
  /// library code.
  LintLibraryOptions library;
  /// The region is library code: classified so, or forced by the flag `lb`.
  bool isLibraryRegion() const { return library.inLibrary() || isOn(Flag::lb); }

  // --- switches and values set by options ------------------------------------------------
  bool debugMode = false;  // -debug: debug-only options and debug flags are known
  bool secureMode = false; // -secure: nothing switches it off
  int32_t tabWidth = 8;    // -t
  LintVerbosityOptions verbosity;  // -v, +v
  bool preprocessOnly = false;  // -p
  uint32_t preprocessWidth = 0; // -p(width): 0 for no line breaks of our own
  PreprocessorWords preprocessorWords;         // +ppw, -ppw, --ppw, -ppw_asgn
  std::map<std::string, int32_t> sizeofValues; // -pp_sizeof: operand text -> value
  LintPragmaOptions pragmas;                   // +pragma, -pragma
  ReservedWords reservedWords;                 // +rw, -rw, --rw, -rw_asgn, +rw_asgn
  /// Parsing limits handed to the front end.
  uint32_t templateRecursionLimit = 1024, arrowDepthLimit = 256, constexprCallLimit = 512,
           constexprStepLimit = 1048576, bracketDepthLimit = 256;
  /// -vt_depth, -vt_passes, -passes (read from the main thread's context after each
  /// run), -specific_climit, -stop-at-walk.
  LintValueTrackingOptions valueTracking;
  LintStackOptions stack;          // -stack, +stack
  LanguageLimits languageLimits;   // -lang_limit
  LintThreadOptions threads;       // -locker_tag, -mutex_init, -mutex_attr, ±lock_state
  CompilerAdaptation compiler;     // -c, -$, -ident
  SizeThresholds sizeThresholds;   // -size
  /// Whether a size_t flag (zl, zu) or a ptrdiff_t flag (dl) was written explicitly.
  bool sizeofFlagExplicit = false, ptrdiffFlagExplicit = false;
  /// Options the dump cannot rebuild from the fields they change (+libclass, +libdir,
  /// -libdir, +libh, -libh, +libm, -libm, +ppw, -ppw, --ppw, -ppw_asgn, -pch, +pch), as
  /// "name(arg, arg)" in the order given; repeats are kept.
  std::vector<std::string> recordedOptions;
  void recordOptionText(const std::string &name, const std::vector<std::string> &arguments);
  /// The recorded texts, one a line, with no line end after the last.
  std::string printRecordedOptions() const;
  FormatSettings formatSettings; // -format family, -h, -width, +html, +xml, -limit
  /// +dump_queries, -dump_queries: whether compiled queries are dumped, and how.
  struct QueryDumpSettings {
    bool enabled = false;
    bool unicode = true, colors = true, compact = false;
  } queryDump;
  MessageNumberSet typeNameMessages;  // +typename
  MessageNumberSet paramInfoMessages; // +paraminfo
  AppendTable appendTable;            // -append
  DeprecationTable deprecations;      // -deprecate
  MisraInterpretations misra; // +misra_interpret, -misra_interpret
  int32_t locationSetting = 0; // options from command pipes carry their location when > 0

  // --- compiler set-up of the modules started under this context ------------------------
  // A module takes them from the context in force when it starts; the front end cannot
  // change them in the middle of a unit.
  SizeOptions sizes;                // -s
  AlignmentOptions alignments;      // -a; unset ones are filled from the sizes per module
  IncludeOptions includes;          // -i, --i, -incvar
  FileExtensionOptions extensions;  // +cpp, -cpp, +lnt, -lnt, +ext
  LanguageVersions language;        // -std, -A
  std::vector<std::string> headers; // -header, --header: included before each module
  std::vector<std::string> headerWarnFiles; // +headerwarn, -headerwarn: 829 when included
  /// A C++ module by its name: every module under the flag cp, else one with a C++
  /// extension (compared without case under the flag ff).
  bool isCppFileName(const std::string &name) const {
    return isOn(Flag::cp) || extensions.isCppFileName(name, isOn(Flag::ff));
  }
  /// An option file by its name's extension (compared without case under the flag ff).
  bool hasIndirectFileExtension(const std::string &name) const {
    return extensions.hasIndirectFileExtension(name, isOn(Flag::ff));
  }
  // The macro options (-d, -u) are the store's records up to `macroDefinitionHistoryLength`.

  /// Lengths of the append-only histories when this context was last brought up to date.
  uint32_t macroEventCount = 0, suppressionPatternHistoryLength = 0,
           enablePatternHistoryLength = 0, macroDefinitionHistoryLength = 0;

private:
  std::array<int32_t, Flag::Count> flags_;
  LintSuppressions suppressions_;
};

/// Every setting of a context as option text, section by section (-dump).
std::string optionsText(const LintContext &context);

} // namespace tarvex
