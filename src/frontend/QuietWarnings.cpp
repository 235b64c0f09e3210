#include "frontend/QuietWarnings.h"

#include "core/Lint.h"
#include "core/MessageNumberSet.h"
#include "core/ThreadState.h"
#include "diag/DiagnosticHook.h"
#include "diag/ParameterSuppressions.h"
#include "diag/catalogue/Catalogue.h"
#include "frontend/DiagnosticRewriter.h"
#include "hooks/LintHookManager.h"
#include "options/LintContext.h"
#include "options/LintGlobalContext.h"
#include "pp/TokenWatchers.h"

#include "clang/Basic/DiagnosticSema.h"
#include "clang/Frontend/CompilerInstance.h"
#include "clang/Lex/Preprocessor.h"
#include "clang/Lex/PreprocessorOptions.h"
#include "clang/Sema/ScopeInfo.h"
#include "clang/Sema/Sema.h"

#include <list>
#include <memory>
#include <vector>

namespace tarvex {

namespace {

// The engine keeps its diagnostic states, one per point where a pragma changed a mapping,
// out of reach: the explicit instantiations below name the members (the types stay
// unnamed, so that the private state class is never spelled).
struct StatesTag {
  friend auto statesMember(StatesTag);
};
struct StateMapTag {
  friend auto stateMapMember(StateMapTag);
};
template <auto Member> struct StatesAccess {
  friend auto statesMember(StatesTag) { return Member; }
};
template <auto Member> struct StateMapAccess {
  friend auto stateMapMember(StateMapTag) { return Member; }
};
template struct StatesAccess<&clang::DiagnosticsEngine::DiagStates>;
template struct StateMapAccess<&clang::DiagnosticsEngine::DiagStatesByLoc>;

auto &statesOf(clang::DiagnosticsEngine &diags) { return diags.*statesMember(StatesTag{}); }
auto *currentStateOf(clang::DiagnosticsEngine &diags) {
  return (diags.*stateMapMember(StateMapTag{})).getCurDiagState();
}
using DiagState = std::remove_reference_t<decltype(*currentStateOf(std::declval<clang::DiagnosticsEngine &>()))>;

/// Warnings the semantic analysis reads once, when it is created, to decide which of its
/// analyses it runs for the whole unit: never mapped off, so that the decision it makes is
/// the one it makes without this.
constexpr unsigned kReadAtSemaCreation[] = {
    clang::diag::warn_unreachable,        clang::diag::warn_unreachable_break,
    clang::diag::warn_unreachable_return, clang::diag::warn_unreachable_loop_increment,
    clang::diag::warn_double_lock,        clang::diag::warn_use_in_invalid_state,
};

/// A warning that may be mapped off and the message numbers it may be issued under (0:
/// none): its own, and the one of the record the rewriter issues in its place.
struct Candidate {
  unsigned id;
  unsigned number;
  unsigned rewrittenNumber;
};

/// The front end's warnings that may be mapped off: every built-in warning or extension
/// that is not an error by default, not unsuppressible, not read when the semantic analysis
/// is created, and either not handed to the diagnostic rewriter or rewritten into one
/// record only (other rewritings may issue messages of their own). Fixed by the catalogue.
const std::vector<Candidate> &candidateWarnings() {
  static const std::vector<Candidate> candidates = [] {
    std::vector<Candidate> list;
    for (unsigned id = 1; id < clang::diag::DIAG_UPPER_LIMIT; ++id) {
      if (!clang::DiagnosticIDs::isBuiltinWarningOrExtension(id) ||
          clang::DiagnosticIDs::isDefaultMappingAsError(id) || isUnsuppressible(id))
        continue;
      if (std::find(std::begin(kReadAtSemaCreation), std::end(kReadAtSemaCreation), id) !=
          std::end(kReadAtSemaCreation))
        continue;
      unsigned rewritten = 0;
      if (rewritesDiagnostic(id)) {
        const unsigned record = soleRewrittenRecord(id);
        if (record == 0 || isUnsuppressible(record))
          continue;
        rewritten = messageNumberOf(record);
      }
      list.push_back({id, messageNumberOf(id), rewritten});
    }
    return list;
  }();
  return candidates;
}

const clang::DiagnosticMapping kOff =
    clang::DiagnosticMapping::Make(clang::diag::Severity::Ignored, /*IsUser=*/true, /*IsPragma=*/false);

/// The warnings a function queued to be given at its end if their statements are
/// reachable, taken out of its queue while they are off: clang builds the function's
/// control-flow graph for a queue that is not empty, though it then drops what is off.
struct HeldReachabilityWarnings {
  const clang::sema::FunctionScopeInfo *scope = nullptr;
  const clang::DeclContext *function = nullptr;
  /// All the function queued, in the order queued (its queue keeps those that are on).
  std::vector<clang::sema::PossiblyUnreachableDiag> all;
  /// The length of the queue after the last look: what follows was queued since.
  size_t looked = 0;
};

/// The warnings mapped off in one unit's engine and the mappings they had.
struct QuietRecord {
  clang::DiagnosticsEngine *diags = nullptr;
  DiagState *mappedIn = nullptr;              // the state current when they were mapped off
  std::vector<const DiagState *> untouched;   // the other states that existed then
  std::vector<unsigned> ids;
  std::vector<clang::DiagnosticMapping> before;
  clang::Sema *sema = nullptr;
  HeldReachabilityWarnings held;
};

thread_local std::unique_ptr<QuietRecord> openRecord;

/// Whether the function of `held` is still being parsed: its scope is the outermost one
/// and the context being parsed lies in it.
bool stillParsed(const clang::Sema &sema, const HeldReachabilityWarnings &held) {
  if (!held.scope || sema.FunctionScopes.empty() || sema.FunctionScopes.front() != held.scope)
    return false;
  for (const clang::DeclContext *dc = sema.CurContext; dc; dc = dc->getParent())
    if (dc == held.function)
      return true;
  return false;
}

/// Moves what the function queued since the last look into `held.all`, leaving in its
/// queue the warnings that are on where they stand. Clang gives the queue when the
/// function ends; the mappings cannot change before then while the record is open, and a
/// change maps everything on and gives the queue back whole (`giveBackHeld`).
void holdQueuedWarningsThatAreOff(QuietRecord &record) {
  clang::Sema &sema = *record.sema;
  // Only a function's own scope: a lambda's or block's ends inside an expression.
  if (sema.FunctionScopes.size() != 1)
    return;
  clang::sema::FunctionScopeInfo *scope = sema.FunctionScopes.back();
  HeldReachabilityWarnings &held = record.held;
  const clang::DeclContext *function = sema.getFunctionLevelDeclContext();
  if (held.scope != scope || held.function != function) {
    held = HeldReachabilityWarnings();
    held.scope = scope;
    held.function = function;
  }
  auto &queue = scope->PossiblyUnreachableDiags;
  size_t kept = held.looked;
  for (size_t i = held.looked; i < queue.size(); ++i) {
    held.all.push_back(queue[i]);
    if (!record.diags->isIgnored(queue[i].PD.getDiagID(), queue[i].Loc)) {
      if (kept != i)
        queue[kept] = std::move(queue[i]);
      ++kept;
    }
  }
  queue.erase(queue.begin() + kept, queue.end());
  held.looked = kept;
}

/// Puts back what was held out of the queue of a function still being parsed, in the
/// order it was queued.
void giveBackHeld(QuietRecord &record) {
  HeldReachabilityWarnings &held = record.held;
  if (record.sema && stillParsed(*record.sema, held)) {
    auto &queue = record.sema->FunctionScopes.front()->PossiblyUnreachableDiags;
    for (size_t i = held.looked; i < queue.size(); ++i)
      held.all.push_back(std::move(queue[i]));
    queue.clear();
    for (clang::sema::PossiblyUnreachableDiag &d : held.all)
      queue.push_back(std::move(d));
  }
  held = HeldReachabilityWarnings();
}

/// Looks at the queue of the function being parsed at the token after each closing
/// brace: clang gives the queue right after reading the token that follows the brace
/// that ends the function's body.
void lookAfterClosingBrace(void *instance, const clang::Token &) {
  auto &ci = *static_cast<clang::CompilerInstance *>(instance);
  QuietRecord *record = openRecord.get();
  if (!record || !ci.hasSema())
    return;
  record->sema = &ci.getSema();
  holdQueuedWarningsThatAreOff(*record);
}

} // namespace

// A module found on the search path is imported in the text, where the unit's
// preprocessor callbacks map the warnings on again.
bool readsSerializedStates(clang::CompilerInstance &ci) {
  const clang::HeaderSearchOptions &search = ci.getHeaderSearchOpts();
  return !ci.getPreprocessorOpts().ImplicitPCHInclude.empty() || ci.getLangOpts().Modules ||
         !ci.getFrontendOpts().ModuleFiles.empty() || !search.PrebuiltModuleFiles.empty() ||
         threadBuildsModuleInterface();
}

void quietUnissuableWarnings(clang::CompilerInstance &ci) {
  openRecord.reset();
  if (!ci.hasDiagnostics() || !ci.hasPreprocessor() || ci.hasSema())
    return;
  const LintContext &context = currentContext();
  // The value-tracking debugger shows supplemental messages of its own, which pass only
  // when the last message before them did: a warning dropped before one must still be given.
  if (hookManager().hasActions() || context.isOn(Flag::dbg_G) || context.isOn(Flag::vd) ||
      readsSerializedStates(ci))
    return;
  clang::DiagnosticsEngine &diags = ci.getDiagnostics();
  DiagState *state = currentStateOf(diags);
  if (!state)
    return;

  // A number may pass where the unit begins when it is not suppressed or a '+' pattern
  // names it: a library region issues only what passes both there and its own set.
  const SuppressionState &s = context.suppressions().top();
  MessageNumberSet enabled;
  for (const ParameterSuppression &r : currentLint().globalContext().parameterPatterns.enabling())
    enabled.insertAll(r.numbers);
  auto mayIssue = [&](unsigned number) { return !s.suppressed.contains(number) || enabled.contains(number); };

  auto record = std::make_unique<QuietRecord>();
  for (const auto &[id, number, rewrittenNumber] : candidateWarnings()) {
    if ((number != 0 && mayIssue(number)) || (rewrittenNumber != 0 && mayIssue(rewrittenNumber)))
      continue;
    if (diags.getDiagnosticLevel(id, clang::SourceLocation()) != clang::DiagnosticsEngine::Warning)
      continue;
    clang::DiagnosticMapping &mapping = state->getOrAddMapping(id);
    record->ids.push_back(id);
    record->before.push_back(mapping);
    mapping = kOff;
  }
  if (record->ids.empty())
    return;
  record->diags = &diags;
  record->mappedIn = state;
  for (const DiagState &other : statesOf(diags))
    if (&other != state)
      record->untouched.push_back(&other);
  openRecord = std::move(record);
  addClosingBraceWatcher(ci.getPreprocessor(), TokenWatcher{&ci, lookAfterClosingBrace});
}

void restoreQuietWarnings() {
  if (!openRecord)
    return;
  std::unique_ptr<QuietRecord> record = std::move(openRecord);
  giveBackHeld(*record);
  for (DiagState &state : statesOf(*record->diags)) {
    if (std::find(record->untouched.begin(), record->untouched.end(), &state) != record->untouched.end())
      continue;
    for (size_t i = 0; i < record->ids.size(); ++i)
      if (state.lookupMapping(record->ids[i]) == kOff)
        state.setMapping(record->ids[i], record->before[i]);
  }
}

void endQuietWarnings() { restoreQuietWarnings(); }

} // namespace tarvex
