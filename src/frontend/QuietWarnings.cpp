#include "frontend/QuietWarnings.h"

#include "core/Lint.h"
#include "core/MessageNumberSet.h"
#include "core/ThreadState.h"
#include "diag/DiagnosticHook.h"
#include "diag/ParameterSuppressions.h"
#include "diag/catalogue/Catalogue.h"
#include "frontend/BodyEndScanner.h"
#include "frontend/DiagnosticRewriter.h"
#include "hooks/LintHookManager.h"
#include "options/LintContext.h"
#include "options/LintGlobalContext.h"
#include "pp/CallbackFanOut.h"
#include "pp/TokenWatchers.h"

#include "clang/Basic/DiagnosticSema.h"
#include "clang/Frontend/CompilerInstance.h"
#include "clang/Lex/Preprocessor.h"
#include "clang/Lex/PreprocessorOptions.h"
#include "clang/Sema/Scope.h"
#include "clang/Sema/ScopeInfo.h"
#include "clang/Sema/Sema.h"

#include <algorithm>
#include <iterator>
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

/// The warnings for a missing return. The front end looks for one only where they are on
/// at the function's name, and builds the function's control-flow graph to look.
constexpr unsigned kMissingReturn[] = {clang::diag::warn_maybe_falloff_nonvoid_function,
                                       clang::diag::warn_falloff_nonvoid_function};
constexpr size_t kMissingReturnCount = std::size(kMissingReturn);

/// The mapping that stands for them while a function that cannot reach its closing brace is
/// finished: marked, so that it is told from any mapping an option or a pragma sets.
const clang::DiagnosticMapping kSpared = [] {
  clang::DiagnosticMapping mapping =
      clang::DiagnosticMapping::Make(clang::diag::Severity::Ignored, /*IsUser=*/true, /*IsPragma=*/false);
  mapping.setNoErrorAsFatal(true);
  return mapping;
}();

struct SparedGraphs;

/// The braces outside the bodies the scanner reads: a brace at file scope may open one.
struct OutsideBodies {
  SparedGraphs *spared = nullptr;
  uint32_t depth = 0; // the braces open at file scope
};

/// One unit's record of the missing-return warnings mapped off for the function being
/// finished: from the token after the function's closing brace (the front end finishes the
/// function right after reading it) to the next token handed on. Kept with the unit's token
/// watchers.
///
/// The scanner reads only the bodies of functions that return a value and are not declared
/// not to return: no other closing brace can end a function that would be spared (a brace
/// at file scope, of a structure or an initializer, ends none; one in another body ends a
/// function that returns nothing or never returns, or a block inside one). Outside those
/// bodies its watcher is paused and the one of `outside` counts the braces alone. The
/// scanner's answer for a body does not depend on the tokens before it: each body begins
/// with a fresh level of its own.
struct SparedGraphs {
  clang::CompilerInstance *instance = nullptr;
  clang::DiagnosticsEngine *diags = nullptr;
  BodyEndScanner scanner;
  DiagState *state = nullptr; // where they are off; null while none is
  bool off[kMissingReturnCount] = {};
  clang::DiagnosticMapping before[kMissingReturnCount];
  size_t statesThen = 0; // how many states the engine had then
  bool open = true;      // the unit is being parsed
  TokenRound *round = nullptr;
  uint64_t handedAtLast = 0; // the count of tokens handed on at the scanner's last token
  /// Not the first member: its address tells its watcher from the scanner's.
  OutsideBodies outside;
};

/// The record of the unit the thread is parsing.
thread_local SparedGraphs *openSpared = nullptr;

/// Maps the warnings on again where they were off and in every state a pragma read since
/// made from that one, except where the pragma set them itself.
void mapBackSpared(SparedGraphs &spared) {
  if (!spared.state)
    return;
  auto back = [&](DiagState &state) {
    for (size_t i = 0; i < kMissingReturnCount; ++i)
      if (spared.off[i] && state.lookupMapping(kMissingReturn[i]) == kSpared)
        state.setMapping(kMissingReturn[i], spared.before[i]);
  };
  back(*spared.state);
  auto &states = statesOf(*spared.diags);
  if (states.size() != spared.statesThen)
    for (DiagState &state : states)
      back(state);
  spared.state = nullptr;
}

/// The function whose body the brace just read closed, when the front end is about to
/// finish it and would look for a missing return: one that returns a value and is not
/// declared not to return.
const clang::FunctionDecl *functionEndingHere(clang::Sema &sema) {
  const clang::FunctionDecl *function = functionFinishedAfterBrace(sema);
  if (!function || function->getReturnType()->isVoidType() || function->isNoReturn())
    return nullptr;
  return function;
}

/// The diagnostic state the engine reads for a warning at `loc`.
DiagState *stateAt(clang::DiagnosticsEngine &diags, clang::SourceLocation loc) {
  auto &map = diags.*stateMapMember(StateMapTag{});
  return diags.hasSourceManager() ? map.lookup(diags.getSourceManager(), loc) : map.getCurDiagState();
}

/// The token after the one whose closing brace mapped the warnings off.
void spareUntilNextToken(void *object, const clang::Token &) { mapBackSpared(*static_cast<SparedGraphs *>(object)); }

void spareAfterClosingBrace(void *object, const clang::Token &token) {
  auto *spared = static_cast<SparedGraphs *>(object);
  mapBackSpared(*spared);
  clang::CompilerInstance &ci = *spared->instance;
  // At the end of the unit the front end finishes more than the last function.
  if (!spared->open || token.is(clang::tok::eof) || !spared->scanner.closedUnreachable() || !ci.hasSema())
    return;
  const clang::FunctionDecl *function = functionEndingHere(ci.getSema());
  if (!function)
    return;
  const clang::SourceLocation at = function->getLocation();
  DiagState *state = nullptr;
  for (size_t i = 0; i < kMissingReturnCount; ++i) {
    spared->off[i] = !spared->diags->isIgnored(kMissingReturn[i], at);
    if (!spared->off[i])
      continue;
    if (!state)
      state = stateAt(*spared->diags, at);
    clang::DiagnosticMapping &mapping = state->getOrAddMapping(kMissingReturn[i]);
    spared->before[i] = mapping;
    mapping = kSpared;
  }
  if (!state)
    return;
  spared->state = state;
  spared->statesThen = statesOf(*spared->diags).size();
  callAtNextToken(*spared->round, TokenWatcher{spared, spareUntilNextToken});
}

/// Clang asks, for each warning that is on where it stands and is not shown in system
/// headers, whether its location lies in one (when its diagnostic state suppresses warnings
/// there): a walk to the location's file for every such query. While no file of the unit
/// but the front end's own predefined text is a system header the answer is no for all the
/// unit's text, so the states need not ask: from the end of the predefined text (where the
/// unit's text begins) they stop suppressing warnings in system headers, until the first
/// file becomes one (entered as one, or made one by a pragma or a line marker), and then
/// suppress them again, before any of its text is read. The predefined text (standard
/// macros the front end defines itself, in a region marked as a system header) is read
/// with them suppressed. Every other reader of that switch tests a location in a system
/// header with it, but for C before C11, whose typedef redefinitions read the switch
/// alone: units of that language keep it.
class SystemHeaderTests : public clang::PPCallbacks {
public:
  SystemHeaderTests(clang::Preprocessor &pp, clang::DiagnosticsEngine &diags) : pp_(pp), diags_(diags) {}

  void FileChanged(clang::SourceLocation loc, FileChangeReason reason, clang::SrcMgr::CharacteristicKind kind,
                   clang::FileID left) override {
    if (done_) [[likely]]
      return;
    if (clang::SrcMgr::isSystem(kind)) {
      // A system header before the unit's text (one the predefined text includes) leaves
      // the tests as they are for the whole unit.
      if (paused_ || pp_.getSourceManager().getFileID(loc) != pp_.getPredefinesFileID())
        resume();
      return;
    }
    if (!paused_ && reason == ExitFile && left.isValid() && left == pp_.getPredefinesFileID())
      pause();
  }

  /// Suppresses warnings in system headers again in every state, when they were paused (the
  /// states made since are copies of those that suppressed them); the tests stay on.
  void resume() {
    done_ = true;
    if (!paused_)
      return;
    for (DiagState &state : statesOf(diags_))
      state.SuppressSystemWarnings = true;
    paused_ = false;
  }

private:
  /// Stops the tests when every diagnostic state suppresses warnings in system headers.
  void pause() {
    auto &states = statesOf(diags_);
    if (std::any_of(states.begin(), states.end(), [](const DiagState &s) { return !s.SuppressSystemWarnings; })) {
      done_ = true;
      return;
    }
    for (DiagState &state : states)
      state.SuppressSystemWarnings = false;
    paused_ = true;
  }

  clang::Preprocessor &pp_;
  clang::DiagnosticsEngine &diags_;
  bool paused_ = false;
  bool done_ = false; // resumed, or never to be paused
};

/// The tests of the unit the thread is parsing.
thread_local SystemHeaderTests *openSystemTests = nullptr;

/// The scanner is handed the tokens of its structure's kinds; it learns of those of other
/// kinds between them from the count of tokens handed on. The brace that closes the body
/// hands the braces back to `outside`.
void spareOnToken(void *object, const clang::Token &token) {
  auto *spared = static_cast<SparedGraphs *>(object);
  const uint64_t handed = tokensHandedOn(*spared->round);
  const uint64_t others = handed - spared->handedAtLast - 1;
  spared->handedAtLast = handed;
  spared->scanner.onStructureTokenAfter(others, token.getKind());
  if (token.is(clang::tok::r_brace) && spared->scanner.outsideBraces()) {
    pauseTokenWatcher(*spared->round, spared, true);
    pauseTokenWatcher(*spared->round, &spared->outside, false);
  }
}

/// At the token after a brace opened at file scope: the scanner reads what follows when the
/// brace opened the body of a function that may be spared. The front end has begun the
/// function before it reads that token.
void readBodyIfSpareable(void *object, const clang::Token &) {
  auto *spared = static_cast<SparedGraphs *>(object);
  clang::CompilerInstance &ci = *spared->instance;
  if (!spared->open || !ci.hasSema())
    return;
  const clang::FunctionDecl *function = functionEndingHere(ci.getSema());
  if (!function)
    return;
  // The brace, handed on just before this token, opens the body's level.
  spared->scanner.onStructureToken(clang::tok::l_brace);
  spared->handedAtLast = tokensHandedOn(*spared->round) - 1;
  spared->outside.depth = 0;
  pauseTokenWatcher(*spared->round, &spared->outside, true);
  pauseTokenWatcher(*spared->round, spared, false);
}

/// The braces outside the bodies the scanner reads. A closing brace there ends no function
/// that may be spared: the scanner, outside braces, takes it as one that closes nothing,
/// which clears its answer.
void onBraceOutsideBodies(void *object, const clang::Token &token) {
  auto &outside = *static_cast<OutsideBodies *>(object);
  SparedGraphs &spared = *outside.spared;
  if (token.is(clang::tok::r_brace)) {
    spared.scanner.onStructureToken(clang::tok::r_brace);
    if (outside.depth != 0)
      --outside.depth;
    return;
  }
  if (outside.depth++ == 0)
    callAtNextToken(*spared.round, TokenWatcher{&spared, readBodyIfSpareable});
}

const TokenKinds &braceKinds() {
  static const TokenKinds kinds = TokenKinds().set(clang::tok::l_brace).set(clang::tok::r_brace);
  return kinds;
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
    // A diagnostic pragma that maps the warning reads two things of the mapping it
    // replaces: whether that one gives an error (the mapping off does not, nor the one it
    // stands for, which gives a warning) and the flag that keeps the warning from
    // becoming an error, which it carries over. The mapping off does not carry that flag,
    // so a warning that has it stays on.
    if (mapping.hasNoWarningAsError())
      continue;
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

void spareFinalReturnGraphs(clang::CompilerInstance &ci) {
  openSpared = nullptr;
  // C++ finishes functions between two tokens handed on: the members of a class after the
  // class, template instances (at once when they are constant expressions) and others.
  if (!ci.hasDiagnostics() || !ci.hasPreprocessor() || ci.hasSema() || ci.getLangOpts().CPlusPlus ||
      readsSerializedStates(ci))
    return;
  clang::DiagnosticsEngine &diags = ci.getDiagnostics();
  if (std::all_of(std::begin(kMissingReturn), std::end(kMissingReturn),
                  [&](unsigned id) { return diags.isIgnored(id, clang::SourceLocation()); }))
    return;
  auto spared = std::make_shared<SparedGraphs>();
  spared->instance = &ci;
  spared->diags = &diags;
  openSpared = spared.get();
  clang::Preprocessor &pp = ci.getPreprocessor();
  spared->round = &tokenRoundOf(pp);
  addClosingBraceWatcher(pp, TokenWatcher{spared.get(), spareAfterClosingBrace});
  spared->handedAtLast = tokensHandedOn(*spared->round);
  spared->outside.spared = spared.get();
  // The unit begins at file scope: the scanner's watcher waits for a body.
  addTokenWatcher(pp, TokenWatcher{spared.get(), spareOnToken, nullptr, nullptr, &BodyEndScanner::structureKinds()});
  pauseTokenWatcher(*spared->round, spared.get(), true);
  addTokenWatcher(pp, TokenWatcher{&spared->outside, onBraceOutsideBodies, nullptr, nullptr, &braceKinds()});
  keepWithWatchers(pp, std::move(spared));
}

void pauseSystemHeaderTests(clang::CompilerInstance &ci) {
  openSystemTests = nullptr;
  if (!ci.hasDiagnostics() || !ci.hasPreprocessor() || ci.hasSema() || readsSerializedStates(ci))
    return;
  const clang::LangOptions &lang = ci.getLangOpts();
  if (!lang.CPlusPlus && !lang.C11)
    return;
  auto tests = std::make_unique<SystemHeaderTests>(ci.getPreprocessor(), ci.getDiagnostics());
  openSystemTests = tests.get();
  addLintCallbacks(ci.getPreprocessor(), std::move(tests));
}

const clang::FunctionDecl *functionFinishedAfterBrace(clang::Sema &sema) {
  if (sema.FunctionScopes.size() != 1)
    return nullptr;
  const clang::sema::FunctionScopeInfo *scope = sema.FunctionScopes.front();
  if (llvm::isa<clang::sema::CapturingScopeInfo>(scope) || scope->isCoroutine())
    return nullptr;
  const clang::Scope *parsed = sema.getCurScope();
  if (!parsed || !parsed->isFunctionScope() || (parsed->getFlags() & clang::Scope::BlockScope))
    return nullptr;
  return sema.getCurFunctionDecl();
}

// As the engine decides: a state's own mapping or the warning's default, raised to a
// warning under -Weverything unless an option or a pragma set it; all warnings are off in
// a state that ignores them all.
bool offInEveryState(clang::DiagnosticsEngine &diags, unsigned id) {
  for (const DiagState &state : statesOf(diags)) {
    if (state.IgnoreAllWarnings)
      continue;
    clang::DiagnosticMapping mapping = state.lookupMapping(id);
    if (mapping.getSeverity() == clang::diag::Severity())
      mapping = clang::DiagnosticIDs::getDefaultMapping(id);
    if (mapping.getSeverity() != clang::diag::Severity::Ignored || (state.EnableAllWarnings && !mapping.isUser()))
      return false;
  }
  return true;
}

void endQuietWarnings() {
  restoreQuietWarnings();
  if (openSystemTests)
    openSystemTests->resume();
  openSystemTests = nullptr;
  if (openSpared) {
    mapBackSpared(*openSpared);
    openSpared->open = false;
  }
  openSpared = nullptr;
}

} // namespace tarvex
