// The option contexts of one driver instance. Options are not global: every lint comment
// starts a new region of source with its own option record (`LintContext`), and the
// options in force at a location are those of the region that holds it. The manager
// keeps, per translation unit, the regions in source order, the context in force (the
// one every option handler changes and every check reads), the option environments of
// -env_push / -env_save, and the special suppressions of each unit.
//
// Units are known by a number given when their preprocessor is set up and are dropped
// when it is destroyed, so a later unit whose source manager happens to get the same
// address never sees them.
#pragma once
#include "contexts/SpecialSuppressions.h"
#include "core/FileSpans.h"
#include "core/InternalError.h"
#include "core/ThreadState.h"
#include "frontend/MacroOptions.h"
#include "options/LintContext.h"
#include "llvm/ADT/STLFunctionalExtras.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace clang {
class ASTContext;
class CompilerInstance;
class SourceManager;
class Preprocessor;
class SourceRange;
} // namespace clang

namespace tarvex {

/// Called after an option environment is popped or restored, when the macro options in
/// force may have changed: the preprocessor hooks bring the module's macros in line.
using MacroEnvironmentHook = void (*)();
extern std::atomic<MacroEnvironmentHook> macroEnvironmentHook;

/// Under the debug flag ^A: the macro-event history and the macro-definition history as
/// they now stand, on the thread's error stream.
void dumpMacroHistories();

class LintContextManager {
public:
  LintContextManager();
  /// A worker thread's copy: no regions and no units; the base is a copy of the
  /// source's context in force; the environments are copied.
  LintContextManager(const LintContextManager &other);
  LintContextManager &operator=(const LintContextManager &other);
  /// Takes the other's contexts, units and environments; the other is only destroyed.
  LintContextManager(LintContextManager &&other) = default;
  ~LintContextManager();

  /// The context in force (asked at most nodes of the walk, so defined here).
  LintContext &current() {
    TRVX_CHECK(current_ != nullptr);
    return *current_;
  }
  const LintContext &current() const { return const_cast<LintContextManager *>(this)->current(); }
  /// Gives the context in force the options of `context` (its region stays).
  void setCurrent(const LintContext &context);

  // --- units --------------------------------------------------------------------------
  /// Starts a translation unit read through `sm`: its first region, in force before
  /// any lint comment of the unit, is a copy of the context in force. Answers its number.
  uint64_t beginUnit(const clang::SourceManager &sm);
  /// Drops the regions and special suppressions of a unit; the context in force before
  /// the unit began becomes current again if one of its regions was current.
  void endUnit(uint64_t unitId);
  /// The unit read through `sm` (0 when none is open).
  uint64_t unitOf(const clang::SourceManager &sm) const;
  /// Makes the unit's first region current (the options in force where the unit begins).
  void selectUnitStart(uint64_t unitId);

  // --- regions ------------------------------------------------------------------------
  /// The context of the region that holds `at`: null when no unit is open for its source
  /// manager. A location before the unit's first lint comment has the unit's first region.
  LintContext *findContextForLocation(const UniversalLocation &at);
  /// Makes the context of `at` current; true when the context in force changed. On the
  /// walk's forward path this costs O(1): the region in force and the one after it are
  /// tried before any search. (Compiler-instance settings follow the module, never a
  /// region, so `runCallbacks` only documents the caller.)
  bool selectContextForLocation(bool runCallbacks, const UniversalLocation &at);
  /// The same for the syntax-tree walk: selects and answers the context in force.
  LintContext &selectContextOfLocation(clang::SourceLocation loc, const clang::SourceManager &sm);
  /// Whether the region in force holds every location of `sm` whose expansion comes, in
  /// translation-unit order, between the expansions of `begin` and `end`: then none of
  /// them selects another region while the layout stays as it is. Answers from what the
  /// selections remembered (false when that does not tell).
  bool regionInForceHoldsBetween(clang::SourceLocation begin, clang::SourceLocation end,
                                 const clang::SourceManager &sm);
  /// The units and their regions as they stand: another layout after every unit begun or
  /// ended and every region inserted or dropped.
  uint64_t layout() const { return layout_; }
  /// Starts a new region at `at`, a copy of the context in force, and makes it current.
  void injectContextBreak(const UniversalLocation &at);
  /// Drops every region of every unit; the base context becomes current.
  void clearInjectedContexts();
  /// Number of regions of a unit (for tests and the debug dumps).
  size_t regionCount(uint64_t unitId) const;
  /// Whether `holds` answers true for every context of the unit read through `sm` (the
  /// one before its first region and those of its regions) and the unit files no special
  /// suppression; false when no unit is open for `sm`.
  bool everyContextOfUnit(const clang::SourceManager &sm,
                          llvm::function_ref<bool(const LintContext &)> holds) const;
  /// Whether `holds` answers true for every context of the unit read through `sm`, its
  /// special suppressions aside; false when no unit is open for `sm`.
  bool everyRegionOfUnit(const clang::SourceManager &sm,
                         llvm::function_ref<bool(const LintContext &)> holds) const;

  /// Where the manager stands: saved before a temporary selection and restored after it
  /// (the diagnostic hook decides every message in the context of its own location).
  struct Position {
    LintContext *context = nullptr;
    void *unit = nullptr;
    long index = -1;
  };
  Position position() const { return {current_, currentUnit_, currentIndex_}; }
  /// Makes a saved position current again, replaying the histories when it differs.
  void switchToPosition(const Position &saved);

  // --- library state of files ---------------------------------------------------------
  /// Records how a file of the unit read through `sm` was classified when the front end
  /// entered it (`fileIndex`: the file's identifier within the source manager).
  void noteFileLibraryState(const clang::SourceManager &sm, unsigned fileIndex, bool library);
  /// That record; false for a file not recorded. Constant time for the unit in force.
  bool fileLibraryState(const clang::SourceManager &sm, unsigned fileIndex) const;

  // --- option histories ---------------------------------------------------------------
  /// Stores the current lengths of the pattern histories and of the macro-definition
  /// history in `context`.
  void recordHistoryLengths(LintContext &context);
  void recordCurrentHistoryLengths() { recordHistoryLengths(current()); }
  /// Rebuilds the pattern lists to the lengths stored in `context`. (The macro definitions
  /// in force are read from their history when a module starts.)
  void replaySuppressionHistories(const LintContext &context);
  /// Records a macro option given outside modules for the modules to come: an entry of
  /// the macro-definition history, in force from the context in force on.
  void addMacroDefinition(const LintMacroDefinition &definition);
  /// The macro definitions in force for `context`, in the order given.
  std::vector<LintMacroDefinition> macroDefinitionsInForce(const LintContext &context) const;

  // --- option environments ------------------------------------------------------------
  void pushOptionEnvironment();
  /// False when nothing was pushed (nothing changes).
  bool popOptionEnvironment();
  void saveOptionEnvironment(const std::string &name);
  /// False when nothing was saved under `name` (nothing changes).
  bool restoreOptionEnvironment(const std::string &name);

  // --- lint comments and special suppressions -----------------------------------------
  /// Runs the option text of a lint comment that starts at `commentRange`'s begin in the
  /// unit read through `sm`: a region starts at the comment, then its options run.
  void processLintComment(std::string_view optionText, const clang::SourceManager &sm,
                          clang::SourceRange commentRange);
  /// The special suppression being built by the option of a lint comment being run.
  bool pendingSpecial = false;
  SpecialSuppression pendingSuppression;
  /// The special suppressions of the unit read through `sm` (created with the unit).
  SpecialSuppressionTable &specialSuppressionsForFile(const clang::SourceManager &sm);
  /// The table of `sm` ready for lookups, or null (no open unit, or not resolved yet).
  /// When the unit's syntax tree is complete and nobody resolved the table, it is
  /// resolved here.
  const SpecialSuppressionTable *resolvedSpecialSuppressions(const clang::SourceManager &sm);
  /// While the unit of `sm` is parsed (its table not resolved): whether an expression or
  /// declaration suppression of one of its lint comments covers message `number` at `at`.
  bool pendingSpecialSuppressionCovers(const clang::SourceManager &sm, unsigned number,
                                       clang::SourceLocation at);
  /// Resolves the special suppressions of the unit of `context` (once, after parsing).
  void resolveSpecialSuppressions(clang::ASTContext &context);

private:
  /// Raw encodings of file locations known to lie in a region: `low` <= raw < `high`
  /// (empty when `high` <= `low`), all of one file entry of the unit's source manager.
  struct OffsetSpan {
    unsigned low = 0, high = 0;
    bool holds(unsigned raw) const { return raw - low < high - low; }
  };
  struct Region {
    UniversalLocation start;
    std::unique_ptr<LintContext> context;
    // For a start in a file: the two files last compared against, the latest first, each
    // with the offset in it from which its locations no longer come before the start
    // (0: none do; ~0u: all do).
    struct Bound {
      clang::FileID file;
      unsigned firstOffsetNotBefore = 0;
    } bounds[2];
    OffsetSpan span; // where the region was last selected
  };
  struct Unit {
    uint64_t id = 0;
    const clang::SourceManager *sourceManager = nullptr;
    std::unique_ptr<LintContext> initial; // in force before the unit's first region
    OffsetSpan initialSpan;               // where it was last selected
    std::vector<Region> regions;          // by start; later insertions after equal starts
    SpecialSuppressionTable specialSuppressions;
    std::vector<bool> libraryFiles; // by file index: classified as library when entered
    FileSpans fileSpans;            // the files the unit's region questions met last
  };

  Unit *findUnit(const clang::SourceManager &sm) const;
  Unit *findUnitById(uint64_t id) const;
  LintContext &contextAt(Unit &unit, long index) {
    return index < 0 ? *unit.initial : *unit.regions[size_t(index)].context;
  }
  /// Index of the region holding `at` in `unit` (-1: the initial one).
  /// The region of `unit` that holds `at`; `expansion` is `at`'s expansion location
  /// (`at` itself for a file location), which orders alike against region starts that
  /// are file locations, at less cost.
  long regionIndexFor(Unit &unit, const UniversalLocation &at,
                      const UniversalLocation &expansion) const;
  long regionIndexFor(Unit &unit, const UniversalLocation &at) const {
    return regionIndexFor(unit, at, at);
  }
  static bool isBeforeStart(Unit &unit, const UniversalLocation &at, const UniversalLocation &expansion,
                            Region &region);
  /// The offset in `file` from which its locations no longer come before the start of
  /// `region`, a file location (remembered by the region for the last file asked).
  static unsigned firstOffsetNotBefore(const clang::SourceManager &sm, FileSpans &spans, clang::FileID file,
                                       Region &region);
  OffsetSpan &spanOf(Unit &unit, long index) {
    return index < 0 ? unit.initialSpan : unit.regions[size_t(index)].span;
  }
  /// The walk's common case at the cost of a few compares: whether `loc` of `sm` lies
  /// where the region in force was selected before (the unit's only region, the span
  /// of offsets remembered, the expansions of the macro entries looked through lately).
  bool regionInForceHolds(clang::SourceLocation loc, const clang::SourceManager &sm);
  /// After the region `index` of `unit` was found to hold `expansion`, a file location:
  /// remembers the offsets of its file that the region holds, when regions bounded by
  /// file locations make that a matter of offsets.
  void rememberSpan(Unit &unit, long index, const UniversalLocation &expansion);
  bool regionHolds(Unit &unit, long index, const UniversalLocation &at,
                   const UniversalLocation &expansion) const;
  void makeCurrent(Unit *unit, long index, LintContext &context);
  void bringUpToDate();
  /// Records an environment operation in every option history.
  void appendEnvironmentRecords(HistoryRecordType type, const std::string &name);
  /// Gives the context in force the options of `saved`, keeping its region, and rebuilds
  /// the histories' state for it (after the operation's records).
  void takeOverEnvironment(const LintContext &saved, HistoryRecordType type, const std::string &name);
  void copyFrom(const LintContextManager &other);

  std::unique_ptr<LintContext> base_;
  LintContext *current_ = nullptr;
  void *currentUnit_ = nullptr; // the Unit that holds current_, null for base_
  long currentIndex_ = -1;
  // The units and their regions as they stand: every unit begun or ended and every region
  // inserted or dropped makes a new layout. What the manager remembers of a location holds
  // only in the layout it was found in (a source manager of an ended unit may come back
  // at the same address).
  uint64_t layout_ = 1;
  void layoutChanged();
  // The macro expansion entries looked through lately (raw encodings `low` <= raw < `high`
  // of `macroManager_`), each with the raw encoding of its expansion location. The walk
  // goes from an expansion into the macros its body expands and into their arguments:
  // their way out to the file passes through the entries of the expansion, so the entries
  // met on the way are kept too. A new one takes the place of the one kept longest.
  struct MacroEntry {
    OffsetSpan span;
    unsigned expansion = 0;
  };
  static constexpr size_t kMacroEntries = 8;
  uint64_t macroLayout_ = 0;
  const clang::SourceManager *macroManager_ = nullptr;
  MacroEntry macroEntries_[kMacroEntries];
  size_t macroLast_ = 0; // the entry that answered last
  size_t macroNext_ = 0; // where the next entry met is kept
  /// The raw encoding of the expansion location of `loc`, a macro location of `sm`, through
  /// the entries kept; false when the source manager does not know `loc`'s entry.
  bool macroExpansionOf(clang::SourceLocation loc, const clang::SourceManager &sm, unsigned &expansion);
  // The region last selected for a location (raw encoding `raw` of `manager`): a message's
  // location is selected once for the test that may drop it unbuilt and again for its
  // decision.
  struct Selected {
    uint64_t layout = 0;
    const clang::SourceManager *manager = nullptr;
    unsigned raw = 0;
    Unit *unit = nullptr;
    long index = -1;
  };
  Selected lastSelected_;
  std::vector<std::unique_ptr<Unit>> units_;
  std::deque<LintContext> environmentStack_;
  std::unordered_map<std::string, LintContext> savedEnvironments_;
};

namespace detail {
/// The option contexts of the thread's Lint, which this creates (the first use on a thread).
LintContextManager &createCurrentContexts();
} // namespace detail

/// The context in force on the calling thread (of the thread's Lint). Asked at most nodes
/// of the walk and by every check that reads an option, so defined here.
inline LintContext &currentContext() {
  LintContextManager *contexts = threadState().currentContexts;
  return (contexts ? *contexts : detail::createCurrentContexts()).current();
}

} // namespace tarvex
