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

#include "clang/Basic/DiagnosticSema.h"
#include "clang/Frontend/CompilerInstance.h"
#include "clang/Lex/PPCallbacks.h"
#include "clang/Lex/Preprocessor.h"
#include "clang/Lex/PreprocessorOptions.h"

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

/// The front end's warnings that may be mapped off: every built-in warning or extension
/// that is not an error by default, not handed to the diagnostic rewriter (which may issue
/// other messages for it), not unsuppressible and not read when the semantic analysis is
/// created; with the message number each is issued under (0: none). Fixed by the catalogue.
const std::vector<std::pair<unsigned, unsigned>> &candidateWarnings() {
  static const std::vector<std::pair<unsigned, unsigned>> candidates = [] {
    std::vector<std::pair<unsigned, unsigned>> list;
    for (unsigned id = 1; id < clang::diag::DIAG_UPPER_LIMIT; ++id) {
      if (!clang::DiagnosticIDs::isBuiltinWarningOrExtension(id) ||
          clang::DiagnosticIDs::isDefaultMappingAsError(id) || rewritesDiagnostic(id) || isUnsuppressible(id))
        continue;
      if (std::find(std::begin(kReadAtSemaCreation), std::end(kReadAtSemaCreation), id) !=
          std::end(kReadAtSemaCreation))
        continue;
      list.emplace_back(id, messageNumberOf(id));
    }
    return list;
  }();
  return candidates;
}

const clang::DiagnosticMapping kOff =
    clang::DiagnosticMapping::Make(clang::diag::Severity::Ignored, /*IsUser=*/true, /*IsPragma=*/false);

/// The warnings mapped off in one unit's engine and the mappings they had.
struct QuietRecord {
  clang::DiagnosticsEngine *diags = nullptr;
  DiagState *mappedIn = nullptr;              // the state current when they were mapped off
  std::vector<const DiagState *> untouched;   // the other states that existed then
  std::vector<unsigned> ids;
  std::vector<clang::DiagnosticMapping> before;
};

thread_local std::unique_ptr<QuietRecord> openRecord;

/// A diagnostic pragma may make the text after it differ from the text before: the
/// warnings are mapped on again at the first one.
class PragmaWatch final : public clang::PPCallbacks {
public:
  void PragmaDiagnosticPush(clang::SourceLocation, llvm::StringRef) override { restoreQuietWarnings(); }
  void PragmaDiagnosticPop(clang::SourceLocation, llvm::StringRef) override { restoreQuietWarnings(); }
  void PragmaDiagnostic(clang::SourceLocation, llvm::StringRef, clang::diag::Severity, llvm::StringRef) override {
    restoreQuietWarnings();
  }
};

/// Whether the unit reads serialized diagnostic states (a precompiled header, modules).
bool readsSerializedStates(clang::CompilerInstance &ci) {
  const clang::LangOptions &lang = ci.getLangOpts();
  const clang::HeaderSearchOptions &search = ci.getHeaderSearchOpts();
  return !ci.getPreprocessorOpts().ImplicitPCHInclude.empty() || lang.Modules ||
         !ci.getFrontendOpts().ModuleFiles.empty() || !search.PrebuiltModuleFiles.empty() ||
         !search.PrebuiltModulePaths.empty() || threadBuildsModuleInterface();
}

} // namespace

void quietUnissuableWarnings(clang::CompilerInstance &ci) {
  openRecord.reset();
  if (!ci.hasDiagnostics() || !ci.hasPreprocessor() || ci.hasSema())
    return;
  const LintContext &context = currentContext();
  if (hookManager().hasActions() || context.isOn(Flag::dbg_G) || readsSerializedStates(ci))
    return;
  clang::DiagnosticsEngine &diags = ci.getDiagnostics();
  DiagState *state = currentStateOf(diags);
  if (!state)
    return;

  // A number passes where the unit begins when it is not suppressed outside library
  // regions, or not inside them, or a '+' pattern names it.
  const SuppressionState &s = context.suppressions().top();
  MessageNumberSet enabled;
  for (const ParameterSuppression &r : currentLint().globalContext().parameterPatterns.enabling())
    enabled.insertAll(r.numbers);
  auto mayIssue = [&](unsigned number) {
    return !s.suppressed.contains(number) || !s.library.contains(number) || enabled.contains(number);
  };

  auto record = std::make_unique<QuietRecord>();
  for (const auto &[id, number] : candidateWarnings()) {
    if (number != 0 && mayIssue(number))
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
  ci.getPreprocessor().addPPCallbacks(std::make_unique<PragmaWatch>());
}

void restoreQuietWarnings() {
  if (!openRecord)
    return;
  std::unique_ptr<QuietRecord> record = std::move(openRecord);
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
