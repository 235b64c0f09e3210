// Every definition directive of every macro of the unit, oldest first in translation-unit
// order, in the option context of its own location: the translation limits of macro names
// and parameters, the characters of macro names, and the unreferenced-macro checks.
// A macro defined in the main file and never used gives 750 at once; one defined in a
// header goes into the module's header-macro record (used, or serving as the include
// guard of its header), which the wrap-up combines over the whole program for 755.
#include "checks/macros/MacroDefinitions.h"

#include "ast/GlobalData.h"
#include "ast/LintASTAnalyzer.h"
#include "ast/WalkExtensions.h"
#include "checks/macros/DefineAndIncludeDirectives.h"
#include "checks/declarations/IdentifierCharacters.h"
#include "checks/program/TranslationLimits.h"
#include "contexts/LintContextManager.h"
#include "contexts/QuietUnits.h"
#include "core/FileSpans.h"
#include "core/Lint.h"
#include "core/RunServices.h"
#include "core/ThreadState.h"
#include "diag/catalogue/Catalogue.h"
#include "options/LintContext.h"
#include "options/LintSuppressions.h"
#include "pp/DirectiveLog.h"

#include "clang/Basic/SourceManager.h"
#include "clang/Frontend/CompilerInstance.h"
#include "clang/Lex/HeaderSearch.h"
#include "clang/Lex/MacroInfo.h"
#include "clang/Lex/Preprocessor.h"
#include "llvm/ADT/DenseMap.h"
#include "llvm/ADT/SmallVector.h"
#include "llvm/ADT/StringMap.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tarvex {

namespace {

/// Where a macro defined outside the main file is first defined, and whether that is
/// library code.
struct HeaderMacroDefinition {
  clang::SourceLocation location;
  bool library = false;
};

/// The header macros of the unit walked on this thread, by name; rebuilt with each unit's
/// macro pass (a unit kept for the wrap-up keeps its table, and with it the library state
/// its first run saw, unless the wrap-up walks the unit: then the library state is read
/// again from that run's contexts, see `KeptDefinitions`). Looked up by name for each
/// definition; the wrap-up puts the few it reports in name order.
thread_local llvm::StringMap<HeaderMacroDefinition> unitHeaderMacroLocations;

/// The definitions of a unit kept for the wrap-up, as its first run met them: the wrap-up's
/// walk of the unit runs on the thread that kept it, with the preprocessor as the parse left
/// it, so the definitions and the header macros' table are the same. Only the contexts are
/// selected again, in the same order, and the library state read from them.
struct KeptDefinition {
  clang::SourceLocation location;
  /// The entry of `unitHeaderMacroLocations` this definition made (the first of its name
  /// outside the main file); null for the others.
  HeaderMacroDefinition *header;
};
struct KeptDefinitions {
  const clang::Preprocessor *preprocessor = nullptr;
  std::vector<KeptDefinition> definitions;
};
thread_local KeptDefinitions keptDefinitions;

struct MacroDefinitionEntry {
  clang::SourceLocation location;
  const clang::IdentifierInfo *name;
  const clang::MacroInfo *macro;
};

/// Whether a file was read because an option named it (a header forced in by -header is
/// included from the predefined text): its macros are the configuration's, not the code's.
class OptionFiles {
public:
  explicit OptionFiles(const clang::SourceManager &sm) : sm_(sm) {}
  bool holds(clang::FileID file) {
    auto [it, inserted] = known_.try_emplace(file, false);
    if (!inserted)
      return it->second;
    clang::SourceLocation include = sm_.getIncludeLoc(file);
    bool fromOption = false;
    if (include.isValid()) {
      clang::FileID parent = sm_.getFileID(include);
      fromOption = !sm_.getFileEntryRefForID(parent) || holds(parent);
    }
    return known_[file] = fromOption;
  }

private:
  const clang::SourceManager &sm_;
  llvm::DenseMap<clang::FileID, bool> known_;
};

/// Where a file location stands in the unit: from the outermost file in, each file with
/// the offset in it where the next one is included, the location's own offset last.
using UnitPlace = llvm::SmallVector<std::pair<clang::FileID, unsigned>, 4>;

UnitPlace unitPlaceOf(const clang::SourceManager &sm, clang::SourceLocation loc) {
  UnitPlace place;
  for (std::pair<clang::FileID, unsigned> level = sm.getDecomposedLoc(loc); level.first.isValid();
       level = sm.getDecomposedIncludedLoc(level.first))
    place.push_back(level);
  std::reverse(place.begin(), place.end());
  return place;
}

/// Whether the location placed at `a` comes before the one at `b`, when their places
/// settle it: the first level where they part is one file at two offsets. Nothing when
/// they part in two files or one place ends where the other goes on (the source manager
/// has its own answer for those).
std::optional<bool> placedBefore(const UnitPlace &a, const UnitPlace &b) {
  for (size_t k = 0; k < a.size() && k < b.size(); ++k) {
    if (a[k].first != b[k].first)
      return std::nullopt;
    if (a[k].second != b[k].second)
      return a[k].second < b[k].second;
  }
  return std::nullopt;
}

/// For each entry, its index in the unit's directive log above its own number; nothing
/// when the log is not the unit's or lacks one of the definitions.
std::optional<std::vector<uint64_t>> loggedOrderKeys(const clang::Preprocessor &pp,
                                                     const std::vector<MacroDefinitionEntry> &entries) {
  const DirectiveLog &log = directiveLog();
  if (log.preprocessor != &pp)
    return std::nullopt;
  llvm::DenseMap<clang::SourceLocation, uint32_t> logged;
  logged.reserve(log.macroEvents.size());
  for (uint32_t k = 0; k < log.macroEvents.size(); ++k)
    if (log.macroEvents[k].isDefinition)
      logged.try_emplace(log.macroEvents[k].location, k);
  std::vector<uint64_t> keys;
  keys.reserve(entries.size());
  for (uint32_t k = 0; k < entries.size(); ++k) {
    auto found = logged.find(entries[k].location);
    if (found == logged.end())
      return std::nullopt;
    keys.push_back(uint64_t(found->second) << 32 | k);
  }
  return keys;
}

/// The definitions read from files of the unit (not predefined text, option text, nor
/// headers that options force in).
std::vector<MacroDefinitionEntry> collectDefinitions(const clang::Preprocessor &pp, const clang::SourceManager &sm) {
  std::vector<MacroDefinitionEntry> entries;
  OptionFiles optionFiles(sm);
  FileSpans files; // definitions stand mostly in one file: asked of the manager once
  for (const auto &[name, state] : pp.macros(/*IncludeExternalMacros=*/false)) {
    for (const clang::MacroDirective *md = pp.getLocalMacroDirectiveHistory(name); md; md = md->getPrevious()) {
      const auto *def = llvm::dyn_cast<clang::DefMacroDirective>(md);
      const clang::MacroInfo *macro = def ? def->getInfo() : nullptr;
      if (!macro || macro->isBuiltinMacro())
        continue;
      clang::SourceLocation loc = macro->getDefinitionLoc();
      if (loc.isInvalid() || !loc.isFileID())
        continue;
      const clang::FileID file = files.fileOf(sm, loc);
      if (!sm.getFileEntryRefForID(file) || optionFiles.holds(file))
        continue;
      entries.push_back({loc, name, macro});
    }
  }
  // The directive log of the unit holds its #define directives in the unit's order, one
  // entry for each place: where it holds every definition, each is placed by its index
  // there, and the definitions at one place by name. Otherwise (a precompiled header's
  // definitions, or a log that is not this unit's) they are placed the long way: each
  // place is worked out once, and most pairs are told apart by it alone. The entries'
  // numbers are sorted, then the entries put in their order.
  std::vector<uint32_t> order(entries.size());
  if (std::optional<std::vector<uint64_t>> keys = loggedOrderKeys(pp, entries)) {
    std::sort(keys->begin(), keys->end());
    for (size_t k = 0; k < keys->size(); ++k)
      order[k] = static_cast<uint32_t>((*keys)[k]);
    for (size_t from = 0, to; from < keys->size(); from = to) {
      for (to = from + 1; to < keys->size() && (*keys)[to] >> 32 == (*keys)[from] >> 32; ++to) {
      }
      if (to - from > 1)
        std::sort(order.begin() + from, order.begin() + to, [&](uint32_t i, uint32_t j) {
          return entries[i].name->getName() < entries[j].name->getName();
        });
    }
  } else {
    std::vector<UnitPlace> places;
    places.reserve(entries.size());
    for (const MacroDefinitionEntry &entry : entries)
      places.push_back(unitPlaceOf(sm, entry.location));
    for (uint32_t k = 0; k < order.size(); ++k)
      order[k] = k;
    std::sort(order.begin(), order.end(), [&](uint32_t i, uint32_t j) {
      const MacroDefinitionEntry &a = entries[i], &b = entries[j];
      if (a.location == b.location)
        return a.name->getName() < b.name->getName();
      if (std::optional<bool> before = placedBefore(places[i], places[j]))
        return *before;
      return sm.isBeforeInTranslationUnit(a.location, b.location);
    });
  }
  std::vector<MacroDefinitionEntry> sorted;
  sorted.reserve(entries.size());
  for (uint32_t k : order)
    sorted.push_back(entries[k]);
  entries = std::move(sorted);
  // A definition appended again (a locked macro) keeps its first place.
  entries.erase(std::unique(entries.begin(), entries.end(),
                            [](const MacroDefinitionEntry &a, const MacroDefinitionEntry &b) {
                              return a.location == b.location && a.name == b.name;
                            }),
                entries.end());
  return entries;
}

/// Whether `name` guards the header that holds `loc` against a second inclusion.
bool isIncludeGuard(clang::Preprocessor &pp, const clang::SourceManager &sm, clang::SourceLocation loc,
                    const clang::IdentifierInfo *name) {
  clang::OptionalFileEntryRef file = sm.getFileEntryRefForID(sm.getFileID(loc));
  if (!file)
    return false;
  const clang::HeaderFileInfo *info = pp.getHeaderSearchInfo().getExistingFileInfo(*file);
  if (!info)
    return false;
  return const_cast<clang::HeaderFileInfo *>(info)->getControllingMacro(pp.getExternalSource()) == name;
}

/// `inMainFile`: whether the definition stands in the main file; `moduleData`: the
/// module's records on this thread.
void CheckLocalMacroNotReferenced(LintASTAnalyzer &analyzer, clang::Preprocessor &pp,
                                  const MacroDefinitionEntry &entry, bool inMainFile, bool library,
                                  LintGlobalData &moduleData) {
  const clang::SourceManager &sm = *analyzer.sourceManager;
  if (inMainFile) {
    if (!entry.macro->isUsed())
      analyzer.diagAtLocation(entry.location, diag::local_macro_not_referenced) << entry.name->getName();
    return;
  }
  bool used = entry.macro->isUsed() || isIncludeGuard(pp, sm, entry.location, entry.name);
  recordModuleMacro(moduleData, entry.name->getName(), used, currentLint().moduleNumber, library);
}

/// The messages of the checks of a definition that only report: its translation limits
/// (793), the characters of its name (9423, 9443) and those of the directive.
llvm::ArrayRef<unsigned> definitionCheckMessages() {
  static const llvm::SmallVector<unsigned, 12> numbers = [] {
    llvm::SmallVector<unsigned, 12> all = {793, 9423, 9443};
    all.append(std::begin(macroDefinitionDirectiveMessages), std::end(macroDefinitionDirectiveMessages));
    return all;
  }();
  return numbers;
}

} // namespace

void checkMacroDefinitions(LintASTAnalyzer &analyzer) {
  Lint &lint = currentLint();
  const bool firstPass = passCounter() == 0 && !lint.wrapUpRun;
  clang::Preprocessor &pp = analyzer.compilerInstance->getPreprocessor();
  const clang::SourceManager &sm = *analyzer.sourceManager;
  KeptDefinitions &kept = keptDefinitions;
  if (!firstPass && kept.preprocessor == &pp) {
    for (const KeptDefinition &definition : kept.definitions) {
      const LintContext &context = selectContextOfLocation(definition.location, sm);
      if (definition.header)
        definition.header->library = context.isLibraryRegion();
    }
    kept = KeptDefinitions();
    return;
  }
  kept = KeptDefinitions();
  const bool keep = firstPass && unitKeptForWrapUp();
  // Where none of the checks' messages can be issued in the unit (the contexts are final
  // once it is parsed), each definition costs only what acts beyond messages: the header
  // macros' records, the semantics a macro copies, a recursive mutex type's value.
  const bool reporting = firstPass && !messagesShowNothingInUnit(sm, definitionCheckMessages());
  unitHeaderMacroLocations.clear();
  LintGlobalData &moduleData = threadGlobalData();
  for (const MacroDefinitionEntry &entry : collectDefinitions(pp, sm)) {
    const LintContext &context = selectContextOfLocation(entry.location, sm);
    HeaderMacroDefinition *header = nullptr;
    const bool inMainFile = sm.isInMainFile(entry.location);
    if (!inMainFile)
      if (auto [it, inserted] = unitHeaderMacroLocations.try_emplace(
              entry.name->getName(), HeaderMacroDefinition{entry.location, context.isLibraryRegion()});
          inserted)
        header = &it->second;
    if (keep)
      kept.definitions.push_back({entry.location, header});
    if (!firstPass)
      continue;
    if (reporting) {
      CheckMacroLimits(analyzer, *entry.name, *entry.macro);
      CheckMacroNameCharacters(analyzer, *entry.name, *entry.macro);
    }
    CheckLocalMacroNotReferenced(analyzer, pp, entry, inMainFile, context.isLibraryRegion(), moduleData);
    checkMacroDefinitionDirective(analyzer, *entry.name, *entry.macro, reporting);
  }
  if (keep)
    kept.preprocessor = &pp;
  if (firstPass)
    checkIncludeDirectives(analyzer);
}

void checkGlobalMacros(LintASTAnalyzer &analyzer) {
  const unsigned module = currentLint().moduleNumber;
  GlobalDataReader hold;
  const llvm::StringMap<HeaderMacroRecord> &records = sharedGlobalData().headerMacros;
  const clang::SourceManager &sm = *analyzer.sourceManager;
  // Where no context of the unit can issue the message about library code, nor traces
  // its selections, a definition in library code is passed over without selecting its
  // context: only the selection that follows the definitions is made, as after its message.
  const bool librarySilent = libraryMessagesShowNothingInUnit(sm, {755}) &&
                             currentContext().flag(Flag::dbg_C) < 2 &&
                             currentLint().contextManager().everyContextOfUnit(
                                 sm, [](const LintContext &c) { return c.flag(Flag::dbg_C) < 2; });
  // The unit's macros that this module reports and whose context is selected, in name
  // order.
  struct Unreferenced {
    llvm::StringRef name;
    const HeaderMacroDefinition *definition;
    bool library;
  };
  llvm::SmallVector<Unreferenced, 16> unreferenced;
  bool selected = false;
  for (const auto &entry : unitHeaderMacroLocations) {
    const HeaderMacroDefinition &definition = entry.second;
    auto it = records.find(entry.getKey());
    if (it == records.end() || it->second.moduleNumber != module || it->second.used || definition.location.isInvalid())
      continue;
    selected = true;
    // The wrap-up run's contexts do not tell library code apart: the first run's verdict,
    // kept in the table (a kept unit) and in the run-wide record, decides.
    const bool library = definition.library || it->second.library;
    if (!(library && librarySilent))
      unreferenced.push_back({entry.getKey(), &definition, library});
  }
  std::sort(unreferenced.begin(), unreferenced.end(),
            [](const Unreferenced &a, const Unreferenced &b) { return a.name < b.name; });
  for (const auto &[name, definition, library] : unreferenced) {
    // The message follows the options in force at the definition, the library warning
    // level included when the definition is library code.
    LintContext &context = selectContextOfLocation(definition->location, sm);
    if (library && !context.isLibraryRegion() && context.suppressions().top().library.contains(755))
      continue;
    analyzer.diagAtLocation(definition->location, diag::global_macro_not_referenced) << name;
  }
  if (selected)
    selectContextOfLocation(sm.getLocForStartOfFile(sm.getMainFileID()), sm);
}

} // namespace tarvex
