#include "diag/IssueDecision.h"

#include "ast/WalkExtensions.h"
#include "contexts/LibraryRegions.h"
#include "contexts/LintContextManager.h"
#include "diag/MessageParameters.h"
#include "diag/ParameterSuppressions.h"
#include "diag/WildcardMatch.h"
#include "core/InternalError.h"
#include "core/Lint.h"
#include "core/RunConfig.h"
#include "core/ThreadState.h"
#include "options/LintContext.h"

#include "clang/AST/Decl.h"
#include "clang/Basic/LangOptions.h"
#include "clang/Basic/SourceManager.h"
#include "clang/Lex/Lexer.h"
#include "clang/Sema/Sema.h"

namespace tarvex {

namespace {
thread_local clang::Sema *activeSema = nullptr;

const ParameterPatterns &patterns() { return currentLint().globalContext().parameterPatterns; }

bool patternHit(const ParameterSuppression &r, unsigned number, ParameterPatternKind kind,
                const std::string &name) {
  return r.kind == kind && r.numbers.contains(number) &&
         wildcardMatch(name.c_str(), r.pattern.c_str(), true, false) == WildcardMatch;
}

/// The '+' hits minus the '-' hits of `kind` for one name.
int countNamePatterns(unsigned number, ParameterPatternKind kind, const std::string &name) {
  int count = 0;
  for (const ParameterSuppression &r : patterns().suppressing())
    count -= patternHit(r, number, kind, name);
  for (const ParameterSuppression &r : patterns().enabling())
    count += patternHit(r, number, kind, name);
  return count;
}

/// Whether a pattern of `kind` is in force at all: without one, no name needs to be built.
bool hasNamePatterns(ParameterPatternKind kind) { return patterns().hasKind(kind); }

/// Where the text of the macro expanded at `level` is written (a file location).
clang::SourceLocation macroTextPlace(const clang::SourceManager &sm, clang::SourceLocation level) {
  clang::SourceLocation place = level;
  if (sm.isMacroArgExpansion(place))
    place = sm.getImmediateExpansionRange(place).getBegin();
  if (place.isMacroID())
    place = sm.getSpellingLoc(place);
  if (sm.getBufferName(place) == "<scratch space>")
    place = sm.getSpellingLoc(sm.getImmediateMacroCallerLoc(level));
  return place;
}

/// The '+' hits minus the '-' hits of the macro patterns over the macro levels of the
/// location, less one when a macro written in library code takes part and `libraryMacro`.
int countMacroLevels(unsigned number, const MessageParameters &params, bool libraryMacro) {
  // The levels count only for a macro pattern or the library-macro test.
  const bool macroPatterns = hasNamePatterns(ParameterPatternKind::Macro);
  if (!macroPatterns && !libraryMacro)
    return 0;
  const clang::SourceManager &sm = params.location.sourceManager();
  clang::SourceLocation loc = params.location.location();
  llvm::SmallVector<clang::SourceLocation, 4> levels;
  while (loc.isMacroID()) {
    clang::SourceLocation level = sm.isMacroArgExpansion(loc)
                                      ? sm.getImmediateExpansionRange(loc).getBegin()
                                      : loc;
    levels.push_back(level);
    clang::SourceLocation caller = sm.getImmediateMacroCallerLoc(loc);
    if (caller.isFileID() && level.isMacroID())
      caller = sm.getImmediateMacroCallerLoc(level);
    if (caller == loc)
      break;
    loc = caller;
  }
  // Default language options name the macros; they are built once, not per message.
  static const clang::LangOptions langOpts;
  int count = 0;
  bool libraryHit = false;
  for (clang::SourceLocation level : levels) {
    if (!level.isMacroID())
      continue;
    if (macroPatterns) {
      std::string name = clang::Lexer::getImmediateMacroNameForDiagnostics(level, sm, langOpts).str();
      count += countNamePatterns(number, ParameterPatternKind::Macro, name);
    }
    if (libraryMacro && !libraryHit) {
      clang::SourceLocation place = macroTextPlace(sm, level);
      TRVX_CHECK(place.isValid());
      libraryHit = isLibraryFile(sm, sm.getFileID(place));
    }
  }
  return count - (libraryHit ? 1 : 0);
}

} // namespace

bool dropsForSymbolAlone(LintContext &context, unsigned number, const MessageParameters &params,
                         bool loaded, bool *decided) {
  // Only a '-' pattern or the library-symbol test can drop a message for its symbol.
  if (!patterns().suppressingNumbers().contains(number) &&
      !context.suppressions().top().librarySymbol.contains(number))
    return false;
  auto decidedWithoutText = [number](const std::vector<ParameterSuppression> &list) {
    return std::none_of(list.begin(), list.end(), [number](const ParameterSuppression &r) {
      return r.numbers.contains(number) &&
             (r.kind == ParameterPatternKind::Grep || r.kind == ParameterPatternKind::Query);
    });
  };
  if (!decidedWithoutText(patterns().suppressing()) || !decidedWithoutText(patterns().enabling()))
    return false;
  if (decided)
    *decided = true;
  return !shouldIssueMessage(context, number, params, loaded);
}

void setActiveSema(clang::Sema *sema) { activeSema = sema; }
clang::Sema *currentSema() { return activeSema; }

namespace {

bool anyPotentiallyActive(const LintSuppressions &s, const unsigned *numbers, size_t count) {
  for (size_t i = 0; i < count; ++i)
    if (s.potentiallyActive.contains(numbers[i]))
      return true;
  return false;
}

/// The gate when the numbers the context can issue anywhere are not known: they are found
/// once for each change of its suppressions. Kept out of the gate, which is asked far more
/// often and then calls nothing.
[[gnu::noinline]] bool findPotentiallyActiveAndAsk(LintContext &context, const unsigned *numbers, size_t count) {
  LintSuppressions &s = context.suppressions();
  if (context.isOn(Flag::dbg_G)) {
    llvm::raw_ostream &os = threadErrs();
    os << " # calculating potentially active set for context\n\t# context starting at ";
    context.start.dump();
    os << " and ending at ";
    context.end.dump();
    os << "\n";
  }
  const MessageNumberSet &base = context.isLibraryRegion() ? s.top().library : s.top().suppressed;
  MessageNumberSet active = base.complement();
  for (const ParameterSuppression &r : patterns().enabling())
    active.insertAll(r.numbers);
  s.potentiallyActive = std::move(active);
  s.potentiallyActiveValid = true;
  return anyPotentiallyActive(s, numbers, count);
}

} // namespace

bool canIssueAnyMessage(LintContext &context, const unsigned *numbers, size_t count) {
  const LintSuppressions &s = context.suppressions();
  if (!s.potentiallyActiveValid)
    return findPotentiallyActiveAndAsk(context, numbers, count);
  return anyPotentiallyActive(s, numbers, count);
}

bool shouldIssueMessage(LintContext &context, unsigned number, const MessageParameters &params,
                        bool loaded) {
  const SuppressionState &state = context.suppressions().top();
  int count = state.suppressed.contains(number) ? 0 : 1;
  bool located = !params.location.isEmpty() && params.location.isValid();

  // Lint comments that suppress for a function body, a line, an expression or a
  // declaration: one covering the location suppresses at once, except the function-body
  // ones from -efunc / +efunc patterns, which count.
  if (located) {
    if (const SpecialSuppressionTable *table = currentLint().contextManager().resolvedSpecialSuppressions(
            params.location.sourceManager())) {
      bool suppressed = false;
      count += specialSuppressionCount(*table, number, params.location, suppressed);
      if (suppressed)
        return false;
    }
  }

  if (activeSema && hasNamePatterns(ParameterPatternKind::Function)) {
    if (const clang::FunctionDecl *fn = activeSema->getCurFunctionDecl(/*AllowLambda=*/false))
      count += countNamePatterns(number, ParameterPatternKind::Function, fn->getQualifiedNameAsString());
  }
  // The library tests are off while the global wrap-up reports on a declaration's behalf.
  const bool libraryTestsOff = runConfig().wrapUpNonLibrary;
  if (located && params.location.location().isMacroID())
    count += countMacroLevels(number, params, !libraryTestsOff && state.libraryMacro.contains(number));

  ParameterMatchEnvironment env;
  env.stringsAsSymbols = context.flag(Flag::sn) != 0;
  env.honorLineDirectives = context.isOn(Flag::ln);
  env.foldFileNameCase = context.isOn(Flag::ff);
  if (patterns().enablingNumbers().contains(number))
    count += countParameterSuppressions(number, patterns().enabling(), params, env);
  if (patterns().suppressingNumbers().contains(number))
    count -= countParameterSuppressions(number, patterns().suppressing(), params, env);

  if (!libraryTestsOff && state.librarySymbol.contains(number))
    for (const clang::NamedDecl *symbol : params.symbols)
      count -= symbol && isLibraryDecl(symbol) ? 1 : 0;

  if (count < 1)
    return false;
  return libraryTestsOff || !state.library.contains(number) || (!loaded && !context.isLibraryRegion());
}

} // namespace tarvex
