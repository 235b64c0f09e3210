#include "contexts/QuietUnits.h"

#include "contexts/LintContextManager.h"
#include "core/Lint.h"
#include "core/MessageNumberSet.h"
#include "core/ThreadState.h"
#include "diag/ParameterSuppressions.h"
#include "hooks/LintHookManager.h"
#include "options/LintContext.h"
#include "options/LintSuppressions.h"
#include "options/SteppingRequests.h"

#include "llvm/ADT/STLExtras.h"
#include "llvm/ADT/SmallVector.h"

namespace tarvex {

namespace {

/// The numbers of warning levels `first` to 4.
MessageNumberSet messagesFromLevel(int first) {
  MessageNumberSet s;
  for (int level = first; level <= 4; ++level)
    addWarningLevelMessages(s, level);
  return s;
}

/// The numbers of warning levels 1 to 4, built once per thread as the level sets are.
const MessageNumberSet &leveledMessages() {
  thread_local MessageNumberSet set = messagesFromLevel(1);
  return set;
}

/// Whether a '+' parameter pattern was ever given: the history then holds an entry
/// (environment records alone enable nothing).
bool anyEnablingPattern() {
  const auto &history = currentLint().globalContext().parameterPatterns.enablePatternHistory;
  for (size_t i = 0; i < history.size(); ++i)
    if (history[i].type == HistoryEntry || history[i].type == HistoryAlways)
      return true;
  return false;
}

/// The settings under which a walk prints what it does, messages aside.
bool walkPrintedIn(const LintContext &c) {
  return c.isOn(Flag::vd) || c.isOn(Flag::dbg_H) || c.isOn(Flag::dbg_v) || c.isOn(Flag::dbg_u) ||
         c.isOn(Flag::dbg_k) || c.valueTracking.stopAtWalk != 0 || c.valueTracking.passes > 1 ||
         c.verbosity.specificWalks;
}

/// The settings under which a value-tracking walk prints or hands on what it does, messages
/// aside: thread analysis takes its lock states from the walk.
bool walkTracedIn(const LintContext &c) { return c.flagValues()[Flag::tc] > 0 || walkPrintedIn(c); }

/// The numbers of warning levels 2 to 4.
const MessageNumberSet &levelTwoToFourMessages() {
  thread_local MessageNumberSet set = messagesFromLevel(2);
  return set;
}

} // namespace

bool contextIssuesNoLeveledMessage(const LintContext &context) {
  if (anyEnablingPattern())
    return false;
  return leveledMessages().isSubsetOf(context.suppressions().top().suppressed);
}

bool valueTrackingShowsNothingInUnit(const clang::SourceManager &sm) {
  if (hookManager().hasActions() || steppingInLintComments())
    return false;
  return currentLint().contextManager().everyContextOfUnit(sm, [](const LintContext &c) {
    return !walkTracedIn(c) && contextIssuesNoLeveledMessage(c);
  });
}

namespace {

/// Whether something other than the contexts' suppressions may let a message out or act on
/// one: a hook action, stepping in lint comments, a '+' parameter pattern.
bool beyondSuppressions() { return hookManager().hasActions() || steppingInLintComments() || anyEnablingPattern(); }

/// Whether each of `numbers` is in `off`: what the set of them being a subset of `off`
/// answers, without that set (a few numbers in a bitmap of their own made every comparison
/// a pass over two bitmaps). Number 0 is never a member of a set.
bool allIn(llvm::ArrayRef<unsigned> numbers, const MessageNumberSet &off) {
  return llvm::all_of(numbers, [&](unsigned n) { return n == 0 || off.contains(n); });
}

/// Whether no number `silentIn` asks about can be issued anywhere in the unit read through
/// `sm` (about library code alone, `libraryCode`), and nothing traces the walk, its gate or
/// its decisions.
bool unitIssuesNoneOf(const clang::SourceManager &sm, llvm::function_ref<bool(const MessageNumberSet &)> silentIn,
                      bool libraryCode = false) {
  if (beyondSuppressions())
    return false;
  return currentLint().contextManager().everyContextOfUnit(sm, [&](const LintContext &c) {
    // Thread analysis reads nothing the syntax-tree checks record, so +ftc alone keeps
    // none of them in.
    if (walkPrintedIn(c) || c.isOn(Flag::dbg_G) || c.flag(Flag::dbg_g) > 0)
      return false;
    const SuppressionState &top = c.suppressions().top();
    return silentIn(libraryCode || c.isLibraryRegion() ? top.library : top.suppressed);
  });
}

} // namespace

bool walkChecksShowNothingInUnit(const clang::SourceManager &sm) {
  const MessageNumberSet &levels = levelTwoToFourMessages();
  return unitIssuesNoneOf(sm, [&](const MessageNumberSet &off) { return levels.isSubsetOf(off); });
}

bool messagesShowNothingInUnit(const clang::SourceManager &sm, llvm::ArrayRef<unsigned> numbers) {
  return unitIssuesNoneOf(sm, [&](const MessageNumberSet &off) { return allIn(numbers, off); });
}

bool libraryMessagesShowNothingInUnit(const clang::SourceManager &sm, llvm::ArrayRef<unsigned> numbers) {
  return unitIssuesNoneOf(sm, [&](const MessageNumberSet &off) { return allIn(numbers, off); },
                          /*libraryCode=*/true);
}

bool messagesShowNothingInUnitOrItsCopies(const clang::SourceManager &sm, llvm::ArrayRef<unsigned> numbers) {
  if (beyondSuppressions())
    return false;
  return currentLint().contextManager().everyContextOfUnit(sm, [&](const LintContext &c) {
    const SuppressionState &top = c.suppressions().top();
    return allIn(numbers, top.suppressed) && allIn(numbers, top.library);
  });
}

MessageNumberSet numbersSilentInEveryContextOfUnit(const clang::SourceManager &sm) {
  if (beyondSuppressions())
    return {};
  MessageNumberSet silent;
  // Regions mostly hold one of a few sets (a library file entered or left): each set is
  // taken in once.
  llvm::SmallVector<const MessageNumberSet *, 4> taken;
  const bool every = currentLint().contextManager().everyRegionOfUnit(sm, [&](const LintContext &c) {
    if (c.isOn(Flag::dbg_G) || c.flag(Flag::dbg_C) >= 2)
      return false;
    const SuppressionState &top = c.suppressions().top();
    const MessageNumberSet &off = c.isLibraryRegion() ? top.library : top.suppressed;
    if (llvm::any_of(taken, [&](const MessageNumberSet *set) { return *set == off; }))
      return true;
    if (taken.empty())
      silent = off;
    else
      silent.eraseAll(off.complement());
    taken.push_back(&off);
    return !silent.empty(); // nothing left to find
  });
  return every ? silent : MessageNumberSet();
}

} // namespace tarvex
