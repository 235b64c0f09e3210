// Macro definitions compared across modules (message 767 with 891 at the other one).
// Each definition is kept as a copy of its tokens, so that an entry outlives the compiler
// instance that read it; the table is shared by the module threads under a lock.
#pragma once
#include "llvm/ADT/StringRef.h"

namespace clang {
class MacroInfo;
class Preprocessor;
class SourceLocation;
class SourceManager;
} // namespace clang

namespace tarvex {

/// Records the definition `mi` of `name` at `at` made by the unit numbered `unit`, after
/// comparing it with the last definition of the name that another unit recorded:
/// reports 767 (and 891 at the other definition) when they differ.
/// A module thread's definitions wait for its turn: they are handed in when its parse ends
/// (`compareModuleMacroDefinitions`) and compared once every module started before it has
/// handed in its own, so that the messages do not depend on how the threads interleave.
void compareCrossModuleMacro(clang::Preprocessor &pp, const clang::MacroInfo &mi, llvm::StringRef name,
                             clang::SourceLocation at, unsigned long long unit);

/// The comparison turn of the next module started (main thread, in start order).
unsigned takeMacroComparisonTurn();
/// Gives the module thread its turn. A module of a run after the first (the wrap-up run,
/// the extra passes) compares nothing (`compares` false): those runs are quiet, so their
/// comparisons would report nothing, and no run after them reports one either.
/// With `mayWaitForWalk`, a module whose turn has not come when its parse ends reports
/// after its walk instead (`finishModuleMacroComparisons`), its messages moved back to the
/// place in its captured text where the parse ended.
void beginMacroComparisonTurn(unsigned turn, bool compares = true, bool mayWaitForWalk = false);
/// Hands in the definitions the thread's module made so far, waits for its turn and
/// reports what they found through `sm` when they were read with it (none: a module whose
/// parse ended early reports nothing); later definitions are compared as they come.
/// Every module thread calls it, or `endModuleMacroComparisons`, at its end.
void compareModuleMacroDefinitions(clang::SourceManager *sm);
/// After the walk of the unit whose report `compareModuleMacroDefinitions` put off: waits
/// for the turn and reports.
void finishModuleMacroComparisons();
/// A fatal message in the calling module thread stopped the run: the modules started after
/// it no longer wait for their turns (its definitions never come).
void abandonMacroComparisonTurns();
/// At the end of a module thread: hands in what is still waiting, to be entered in its
/// turn without a report; the thread does not wait for the modules started before it.
void endModuleMacroComparisons();

} // namespace tarvex
