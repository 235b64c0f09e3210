#include "contexts/LintContextManager.h"
#include "frontend/QuietWarnings.h"

#include "ast/WalkExtensions.h"
#include "diag/LintDiagBuilder.h"
#include "diag/catalogue/Catalogue.h"
#include "core/InternalError.h"
#include "core/Lint.h"
#include "core/ThreadState.h"
#include "options/EnvironmentReferences.h"
#include "options/OptionFiles.h"
#include "options/OptionRegistry.h"

#include "clang/AST/ASTContext.h"
#include "clang/Basic/SourceManager.h"

#include <algorithm>
#include <atomic>

namespace tarvex {

namespace {
std::atomic<uint64_t> nextUnitId{1};

constexpr const char *kWhiteSpace = " \t\n\v\f\r";

/// The end of the region that starts at `at`: the end of its file, or of the macro
/// expansion that holds it.
UniversalLocation regionEndFor(const UniversalLocation &at) {
  const clang::SourceManager &sm = at.sourceManager();
  clang::SourceLocation loc = at.location();
  if (loc.isInvalid())
    return at;
  clang::FileID file = sm.getFileID(loc);
  unsigned size = sm.getFileIDSize(file);
  unsigned offset = sm.getDecomposedLoc(loc).second;
  uint64_t end = uint64_t(sm.getSLocEntry(file).getOffset()) + size;
  TRVX_CHECK(end < (uint64_t(1) << 31) && offset <= size);
  return UniversalLocation(loc.getLocWithOffset(int(size - offset)), &sm);
}

} // namespace

LintContextManager::LintContextManager()
    : base_(std::make_unique<LintContext>()), current_(base_.get()) {}

// A copy starts in a copy of the other's context in force, with no units, and takes its
// environments; the context is copied once, not made and then replaced.
LintContextManager::LintContextManager(const LintContextManager &other)
    : base_(std::make_unique<LintContext>(*other.current_)), current_(base_.get()),
      environmentStack_(other.environmentStack_), savedEnvironments_(other.savedEnvironments_) {}

LintContextManager &LintContextManager::operator=(const LintContextManager &other) {
  if (this != &other)
    copyFrom(other);
  return *this;
}

LintContextManager::~LintContextManager() = default;

void LintContextManager::copyFrom(const LintContextManager &other) {
  pendingSpecial = false;
  pendingSuppression = SpecialSuppression();
  units_.clear();
  layoutChanged();
  base_ = std::make_unique<LintContext>(*other.current_);
  current_ = base_.get();
  currentUnit_ = nullptr;
  currentIndex_ = -1;
  environmentStack_ = other.environmentStack_;
  savedEnvironments_ = other.savedEnvironments_;
}

void LintContextManager::setCurrent(const LintContext &context) {
  LintContext &c = current();
  UniversalLocation start = c.start, end = c.end;
  c = context;
  c.start = start;
  c.end = end;
}

// --- units -----------------------------------------------------------------------------

uint64_t LintContextManager::beginUnit(const clang::SourceManager &sm) {
  // A unit still registered under this source manager belongs to a front end that is
  // gone or starts over: its regions are no longer meaningful.
  while (Unit *stale = findUnit(sm))
    endUnit(stale->id);
  auto unit = std::make_unique<Unit>();
  layoutChanged();
  unit->id = nextUnitId.fetch_add(1);
  unit->sourceManager = &sm;
  recordHistoryLengths(current());
  unit->initial = std::make_unique<LintContext>(current());
  unit->initial->start = UniversalLocation();
  unit->initial->end = UniversalLocation();
  Unit *raw = unit.get();
  units_.push_back(std::move(unit));
  makeCurrent(raw, -1, *raw->initial);
  return raw->id;
}

void LintContextManager::endUnit(uint64_t unitId) {
  auto it = std::find_if(units_.begin(), units_.end(),
                         [&](const std::unique_ptr<Unit> &u) { return u->id == unitId; });
  if (it == units_.end())
    return;
  layoutChanged();
  if (currentUnit_ == it->get()) {
    current_ = base_.get();
    currentUnit_ = nullptr;
    currentIndex_ = -1;
    replaySuppressionHistories(*base_);
  }
  units_.erase(it);
}

LintContextManager::Unit *LintContextManager::findUnit(const clang::SourceManager &sm) const {
  for (const std::unique_ptr<Unit> &u : units_)
    if (u->sourceManager == &sm)
      return u.get();
  return nullptr;
}

LintContextManager::Unit *LintContextManager::findUnitById(uint64_t id) const {
  for (const std::unique_ptr<Unit> &u : units_)
    if (u->id == id)
      return u.get();
  return nullptr;
}

uint64_t LintContextManager::unitOf(const clang::SourceManager &sm) const {
  Unit *u = findUnit(sm);
  return u ? u->id : 0;
}

size_t LintContextManager::regionCount(uint64_t unitId) const {
  Unit *u = findUnitById(unitId);
  return u ? u->regions.size() : 0;
}

bool LintContextManager::everyContextOfUnit(const clang::SourceManager &sm,
                                            llvm::function_ref<bool(const LintContext &)> holds) const {
  const Unit *u = findUnit(sm);
  return u && u->specialSuppressions.pending.empty() && u->specialSuppressions.suppressions.empty() &&
         everyRegionOfUnit(sm, holds);
}

bool LintContextManager::everyRegionOfUnit(const clang::SourceManager &sm,
                                           llvm::function_ref<bool(const LintContext &)> holds) const {
  const Unit *u = findUnit(sm);
  if (!u || !holds(*u->initial))
    return false;
  for (const Region &r : u->regions)
    if (!holds(*r.context))
      return false;
  return true;
}

void LintContextManager::selectUnitStart(uint64_t unitId) {
  if (Unit *u = findUnitById(unitId))
    makeCurrent(u, -1, *u->initial);
}

// --- regions ---------------------------------------------------------------------------

namespace {
/// The offset in `file` from which its locations no longer come before `start`, a file
/// location: its own offset when it lies in `file`; one past the point of inclusion when it
/// lies in a file `file` includes, directly or not; otherwise none or all of `file` comes
/// before it.
unsigned firstOffsetNotBefore(const clang::SourceManager &sm, FileSpans &spans, clang::FileID file,
                              clang::SourceLocation start) {
  std::pair<clang::FileID, unsigned> at = spans.decompose(sm, start);
  bool included = false;
  while (at.first != file) {
    clang::SourceLocation includer = sm.getIncludeLoc(at.first);
    if (includer.isInvalid()) {
      bool fileFirst = sm.isBeforeInTranslationUnit(sm.getLocForStartOfFile(file), start);
      return fileFirst ? ~0u : 0u;
    }
    at = includer.isFileID() ? spans.decompose(sm, includer) : sm.getDecomposedExpansionLoc(includer);
    included = true;
  }
  return included ? at.second + 1 : at.second;
}

} // namespace

/// Whether `at` comes before the start of `region`. The tokens of a macro expansion stand
/// where the macro was expanded: against a start that is a file location, the expansion
/// location orders as `at` does, without the source manager's walk up the expansions. Each
/// region remembers its bound in the file it was last compared against, so the walk through
/// one file compares offsets only.
bool LintContextManager::isBeforeStart(Unit &unit, const UniversalLocation &at,
                                       const UniversalLocation &expansion, Region &region) {
  const UniversalLocation &start = region.start;
  if (!start.location().isFileID() || start.isEmpty() || expansion.isEmpty() ||
      &start.sourceManager() != &expansion.sourceManager())
    return (start.location().isFileID() ? expansion : at).isBefore(start);
  const clang::SourceManager &sm = expansion.sourceManager();
  std::pair<clang::FileID, unsigned> where = unit.fileSpans.decompose(sm, expansion.location());
  if (where.first.isInvalid())
    return expansion.isBefore(start);
  return where.second < firstOffsetNotBefore(sm, unit.fileSpans, where.first, region);
}

unsigned LintContextManager::firstOffsetNotBefore(const clang::SourceManager &sm, FileSpans &spans,
                                                  clang::FileID file, Region &region) {
  Region::Bound *bounds = region.bounds;
  if (bounds[0].file == file)
    return bounds[0].firstOffsetNotBefore;
  // The walk goes back and forth between a header and its includer: the bound in the file
  // compared against before the last is kept too.
  std::swap(bounds[0], bounds[1]);
  if (bounds[0].file != file)
    bounds[0] = {file, tarvex::firstOffsetNotBefore(sm, spans, file, region.start.location())};
  return bounds[0].firstOffsetNotBefore;
}

void LintContextManager::rememberSpan(Unit &unit, long index, const UniversalLocation &expansion) {
  OffsetSpan &span = spanOf(unit, index);
  span = OffsetSpan();
  const clang::SourceManager &sm = *unit.sourceManager;
  if (&expansion.sourceManager() != &sm)
    return;
  const size_t next = size_t(index + 1);
  auto boundedInFile = [&](const Region &r) {
    return r.start.location().isFileID() && &r.start.sourceManager() == &sm;
  };
  if ((index >= 0 && !boundedInFile(unit.regions[size_t(index)])) ||
      (next < unit.regions.size() && !boundedInFile(unit.regions[next])))
    return;
  const clang::FileID file = unit.fileSpans.fileOf(sm, expansion.location());
  if (file.isInvalid())
    return;
  // The file's locations: offsets 0 to its size, the last one its end.
  const unsigned locations = sm.getFileIDSize(file) + 1;
  const unsigned from = index >= 0 ? firstOffsetNotBefore(sm, unit.fileSpans, file, unit.regions[size_t(index)]) : 0;
  const unsigned to =
      next < unit.regions.size() ? firstOffsetNotBefore(sm, unit.fileSpans, file, unit.regions[next]) : ~0u;
  const unsigned base = sm.getLocForStartOfFile(file).getRawEncoding();
  span.low = base + std::min(from, locations);
  span.high = base + std::min(to, locations);
}

bool LintContextManager::regionInForceHolds(clang::SourceLocation loc, const clang::SourceManager &sm) {
  Unit *unit = static_cast<Unit *>(currentUnit_);
  if (!unit || unit->sourceManager != &sm)
    return false;
  if (unit->regions.empty())
    return true; // the unit's only region holds all of it
  unsigned raw = loc.getRawEncoding();
  if (loc.isMacroID()) {
    if (macroLayout_ == layout_ && macroManager_ == &sm && macroEntries_[macroLast_].span.holds(raw))
      raw = macroEntries_[macroLast_].expansion;
    else if (!macroExpansionOf(loc, sm, raw))
      return false;
  }
  return spanOf(*unit, currentIndex_).holds(raw);
}

bool LintContextManager::macroExpansionOf(clang::SourceLocation loc, const clang::SourceManager &sm,
                                          unsigned &expansion) {
  if (macroLayout_ != layout_ || macroManager_ != &sm) {
    std::fill(std::begin(macroEntries_), std::end(macroEntries_), MacroEntry());
    macroManager_ = &sm;
    macroLayout_ = layout_;
  }
  // The expansion location of a macro location is that of the start of its entry's
  // expansion: the way out goes from entry to entry until a kept one or a file location.
  // The innermost entries met are kept, with the answer they share.
  OffsetSpan met[kMacroEntries];
  size_t metCount = 0;
  for (;;) {
    const unsigned raw = loc.getRawEncoding();
    const MacroEntry *found = std::find_if(std::begin(macroEntries_), std::end(macroEntries_),
                                           [&](const MacroEntry &e) { return e.span.holds(raw); });
    if (found != std::end(macroEntries_)) {
      expansion = found->expansion;
      macroLast_ = size_t(found - macroEntries_);
      break;
    }
    const clang::FileID entry = sm.getFileID(loc);
    if (entry.isInvalid())
      return false;
    const clang::SrcMgr::SLocEntry &slot = sm.getSLocEntry(entry);
    const unsigned base = unsigned(slot.getOffset()) | (raw & (1u << 31));
    if (metCount < kMacroEntries)
      met[metCount++] = OffsetSpan{base, base + sm.getFileIDSize(entry) + 1};
    loc = slot.getExpansion().getExpansionLocStart();
    if (loc.isFileID()) {
      expansion = loc.getRawEncoding();
      break;
    }
  }
  // From the outermost in, so that the entry of the location asked answers next.
  while (metCount > 0) {
    macroLast_ = macroNext_;
    macroEntries_[macroNext_] = MacroEntry{met[--metCount], expansion};
    macroNext_ = (macroNext_ + 1) % kMacroEntries;
  }
  return true;
}

bool LintContextManager::regionHolds(Unit &unit, long index, const UniversalLocation &at,
                                     const UniversalLocation &expansion) const {
  if (index >= 0 && isBeforeStart(unit, at, expansion, unit.regions[size_t(index)]))
    return false;
  size_t next = size_t(index + 1);
  return next >= unit.regions.size() || isBeforeStart(unit, at, expansion, unit.regions[next]);
}

long LintContextManager::regionIndexFor(Unit &unit, const UniversalLocation &at,
                                        const UniversalLocation &expansion) const {
  auto it = std::partition_point(unit.regions.begin(), unit.regions.end(), [&](Region &r) {
    return !isBeforeStart(unit, at, expansion, r);
  });
  return long(it - unit.regions.begin()) - 1;
}

LintContext *LintContextManager::findContextForLocation(const UniversalLocation &at) {
  if (at.isEmpty() || !at.isValid())
    return nullptr;
  Unit *unit = findUnit(at.sourceManager());
  if (!unit)
    return nullptr;
  return &contextAt(*unit, regionIndexFor(*unit, at));
}

void LintContextManager::layoutChanged() {
  ++layout_;
  noteDecisionStateEdit();
}

void LintContextManager::makeCurrent(Unit *unit, long index, LintContext &context) {
  if (&context != current_)
    replaySuppressionHistories(context);
  current_ = &context;
  currentUnit_ = unit;
  currentIndex_ = index;
}

bool LintContextManager::selectContextForLocation(bool, const UniversalLocation &at) {
  const bool trace = current().flag(Flag::dbg_C) >= 2;
  if (!trace && !at.isEmpty() && regionInForceHolds(at.location(), at.sourceManager()))
    return false;
  llvm::raw_ostream &os = threadErrs();
  if (trace) {
    os << "\t# selecting context for ";
    at.dump();
    os << " with current context from ";
    current_->start.dump();
    os << " to ";
    current_->end.dump();
    os << "\n";
  }
  if (at.isEmpty() || !at.isValid())
    return false;
  const clang::SourceManager &sm = at.sourceManager();
  if (!trace && lastSelected_.layout == layout_ && lastSelected_.manager == &sm &&
      lastSelected_.raw == at.location().getRawEncoding()) {
    LintContext &found = contextAt(*lastSelected_.unit, lastSelected_.index);
    if (&found == current_) {
      currentUnit_ = lastSelected_.unit;
      currentIndex_ = lastSelected_.index;
      return false;
    }
    makeCurrent(lastSelected_.unit, lastSelected_.index, found);
    return true;
  }
  const UniversalLocation expansion =
      at.location().isMacroID() ? UniversalLocation(sm.getExpansionLoc(at.location()), &sm) : at;
  Unit *unit = static_cast<Unit *>(currentUnit_);
  long index;
  if (unit && unit->sourceManager == &sm && regionHolds(*unit, currentIndex_, at, expansion)) {
    rememberSpan(*unit, currentIndex_, expansion);
    lastSelected_ = {layout_, &sm, at.location().getRawEncoding(), unit, currentIndex_};
    if (trace)
      os << "\t\t# skipping context switch\n";
    return false;
  }
  if (unit && unit->sourceManager == &at.sourceManager() &&
      size_t(currentIndex_ + 1) < unit->regions.size() &&
      regionHolds(*unit, currentIndex_ + 1, at, expansion)) {
    index = currentIndex_ + 1; // the next region: the usual step of a forward walk
  } else {
    unit = findUnit(at.sourceManager());
    if (!unit) {
      if (trace)
        os << "\t\t# failed to find a context\n";
      return false;
    }
    index = regionIndexFor(*unit, at, expansion);
  }
  rememberSpan(*unit, index, expansion);
  lastSelected_ = {layout_, &sm, at.location().getRawEncoding(), unit, index};
  LintContext &found = contextAt(*unit, index);
  if (&found == current_) {
    currentUnit_ = unit;
    currentIndex_ = index;
    if (trace)
      os << "\t\t# selected current context\n";
    return false;
  }
  makeCurrent(unit, index, found);
  if (trace) {
    os << (current_->isOn(Flag::lb) ? "\t\t# (library)\n" : "\t\t# (non-library)\n");
    if (!current_->start.isEmpty()) {
      os << "\t\t# selected context starts at ";
      current_->start.dump();
      os << "\n";
    }
  }
  return true;
}

LintContext &LintContextManager::selectContextOfLocation(clang::SourceLocation loc,
                                                         const clang::SourceManager &sm) {
  if (loc.isValid() && (current().flag(Flag::dbg_C) >= 2 || !regionInForceHolds(loc, sm)))
    selectContextForLocation(true, UniversalLocation(loc, &sm));
  return current();
}

bool LintContextManager::regionInForceHoldsBetween(clang::SourceLocation begin, clang::SourceLocation end,
                                                   const clang::SourceManager &sm) {
  // Both ends in the span of one file that the region holds: every location in between,
  // in an included file too, comes after the region's start and before the next one's.
  return begin.isValid() && end.isValid() && regionInForceHolds(begin, sm) && regionInForceHolds(end, sm);
}

void LintContextManager::switchToPosition(const Position &saved) {
  if (saved.context == current_)
    return;
  makeCurrent(static_cast<Unit *>(saved.unit), saved.index, *saved.context);
}

void LintContextManager::injectContextBreak(const UniversalLocation &at) {
  TRVX_CHECK(current_ != nullptr && !at.isEmpty());
  if (current_->flag(Flag::dbg_C) >= 2) {
    llvm::raw_ostream &os = threadErrs();
    os << "## CURRENT CONTEXT: ";
    current_->start.dump();
    os << " to ";
    current_->end.dump();
    os << "\n # injecting context break\n\t# selected context end will change from ";
    current_->end.dump();
    os << " to ";
    at.dump();
    os << "\n\t# new context will start at ";
    at.dump();
    os << "\n";
  }
  Unit *unit = findUnit(at.sourceManager());
  if (!unit) {
    beginUnit(at.sourceManager());
    unit = findUnit(at.sourceManager());
  }
  current_->end = at;
  recordHistoryLengths(*current_);
  auto context = std::make_unique<LintContext>(*current_);
  context->start = at;
  context->end = regionEndFor(at);
  context->suppressions().invalidatePotentiallyActiveSet();
  LintContext *raw = context.get();
  long index = regionIndexFor(*unit, at) + 1;
  unit->regions.insert(unit->regions.begin() + index, Region{at, std::move(context), {}, OffsetSpan()});
  layoutChanged();
  // The regions around the new one hold less than they did.
  unit->initialSpan = OffsetSpan();
  for (Region &r : unit->regions)
    r.span = OffsetSpan();
  current_ = raw; // a copy of the context in force: no history to replay
  currentUnit_ = unit;
  currentIndex_ = index;
}

void LintContextManager::clearInjectedContexts() {
  if (current().flag(Flag::dbg_C) >= 2)
    threadErrs() << " # clearing injected contexts\n";
  units_.clear();
  layoutChanged();
  current_ = base_.get();
  currentUnit_ = nullptr;
  currentIndex_ = -1;
}

// --- library state of files ------------------------------------------------------------

void LintContextManager::noteFileLibraryState(const clang::SourceManager &sm, unsigned fileIndex,
                                              bool library) {
  Unit *unit = findUnit(sm);
  if (!unit || fileIndex >= (1u << 30)) // files loaded from a precompiled form: not recorded
    return;
  if (unit->libraryFiles.size() <= fileIndex)
    unit->libraryFiles.resize(fileIndex + 1, false);
  unit->libraryFiles[fileIndex] = library;
}

bool LintContextManager::fileLibraryState(const clang::SourceManager &sm, unsigned fileIndex) const {
  Unit *unit = static_cast<Unit *>(currentUnit_);
  if (!unit || unit->sourceManager != &sm)
    unit = findUnit(sm);
  return unit && fileIndex < unit->libraryFiles.size() && unit->libraryFiles[fileIndex];
}

// --- option histories ------------------------------------------------------------------

void LintContextManager::recordHistoryLengths(LintContext &context) {
  const LintGlobalContext &g = currentLint().globalContext();
  context.suppressionPatternHistoryLength = uint32_t(g.parameterPatterns.suppressHistoryLength());
  context.enablePatternHistoryLength = uint32_t(g.parameterPatterns.enableHistoryLength());
  context.macroDefinitionHistoryLength = uint32_t(g.macroDefinitions.definitionHistory.size());
}

void LintContextManager::replaySuppressionHistories(const LintContext &context) {
  ParameterPatterns &p = currentLint().globalContext().parameterPatterns;
  // A context made before anything was recorded in it has lengths of zero, which is
  // also the state of a fresh history.
  p.replay(std::min<size_t>(context.suppressionPatternHistoryLength, p.suppressHistoryLength()),
           std::min<size_t>(context.enablePatternHistoryLength, p.enableHistoryLength()));
}

std::atomic<MacroEnvironmentHook> macroEnvironmentHook{nullptr};

void dumpMacroHistories() {
  if (currentContext().flag(Flag::dbg_A) <= 0)
    return;
  const LintGlobalContext &g = currentLint().globalContext();
  threadErrs() << macroEventHistoryDump(g.macroEvents)
               << netDefineHistoryDump(g.macroDefinitions.definitionHistory);
}

void LintContextManager::addMacroDefinition(const LintMacroDefinition &definition) {
  LintMacroDefinitionStore &store = currentLint().globalContext().macroDefinitions;
  store.addDefinition(definition, std::min<size_t>(current().macroDefinitionHistoryLength,
                                                   store.definitionHistory.size()));
  recordHistoryLengths(current());
  dumpMacroHistories();
}

std::vector<LintMacroDefinition> LintContextManager::macroDefinitionsInForce(const LintContext &context) const {
  const LintMacroDefinitionStore &store = currentLint().globalContext().macroDefinitions;
  return store.definitionsInForce(std::min<size_t>(context.macroDefinitionHistoryLength,
                                                   store.definitionHistory.size()));
}

// --- option environments ---------------------------------------------------------------
// An environment is a copy of the context in force; what the histories hold for it comes
// back through the operation's records, which every history receives, so that a later
// rebuild to any length (a later region, a later lint comment) gives the same state.

void LintContextManager::bringUpToDate() { recordHistoryLengths(current()); }

void LintContextManager::appendEnvironmentRecords(HistoryRecordType type, const std::string &name) {
  LintGlobalContext &g = currentLint().globalContext();
  g.parameterPatterns.appendEnvironmentRecord(type, name);
  g.macroDefinitions.definitionHistory.appendEnvironmentRecord(type, name);
  g.macroEvents.appendEnvironmentRecord(type, name);
  dumpMacroHistories();
}

void LintContextManager::takeOverEnvironment(const LintContext &saved, HistoryRecordType type,
                                             const std::string &name) {
  LintContext &c = current();
  UniversalLocation start = c.start, end = c.end;
  c.restoreFrom(saved);
  c.start = start;
  c.end = end;
  c.suppressions().invalidatePotentiallyActiveSet();
  appendEnvironmentRecords(type, name);
  recordHistoryLengths(c);
  replaySuppressionHistories(c);
  if (MacroEnvironmentHook hook = macroEnvironmentHook.load())
    hook();
}

void LintContextManager::pushOptionEnvironment() {
  bringUpToDate();
  environmentStack_.push_back(current());
  appendEnvironmentRecords(HistoryPush, std::string());
}

bool LintContextManager::popOptionEnvironment() {
  if (environmentStack_.empty())
    return false;
  bringUpToDate();
  LintContext saved = std::move(environmentStack_.back());
  environmentStack_.pop_back();
  takeOverEnvironment(saved, HistoryPop, std::string());
  return true;
}

void LintContextManager::saveOptionEnvironment(const std::string &name) {
  bringUpToDate();
  savedEnvironments_[name] = current();
  appendEnvironmentRecords(HistorySave, name);
}

bool LintContextManager::restoreOptionEnvironment(const std::string &name) {
  auto it = savedEnvironments_.find(name);
  if (it == savedEnvironments_.end())
    return false;
  bringUpToDate();
  takeOverEnvironment(it->second, HistoryRestore, name);
  return true;
}

// --- lint comments ---------------------------------------------------------------------

void LintContextManager::processLintComment(std::string_view optionText,
                                            const clang::SourceManager &sm,
                                            clang::SourceRange commentRange) {
  // The comment may let through warnings of the front end that were mapped off.
  restoreQuietWarnings();
  const UniversalLocation at(commentRange.getBegin(), &sm);
  injectContextBreak(at);

  const size_t lead = std::min(optionText.find_first_not_of(kWhiteSpace), optionText.size());
  std::string_view rest = optionText.substr(lead);
  // Environment references are expanded once for the whole comment, as in option files:
  // a value that names itself cannot make the text grow without end.
  std::string text = expandEnvironmentReferences(rest);
  // While the text is as written, each option is located where it stands in the comment
  // ("/*lint" or "//lint", one blank, the leading white space). A comment acted on where
  // its macro is expanded (a range of one point) locates its options at the expansion.
  const bool asWritten = text == rest && commentRange.getBegin() != commentRange.getEnd();
  const size_t firstOffset = 7 + lead;

  OptionRegistry &registry = currentLint().optionRegistry();
  if (registry.empty()) // a module thread's driver registers its options on first need
    registerAllOptions(registry);
  bool first = true, seenNormal = false;
  // Comments between the options are skipped, as in option files. Where the text stands
  // as written they get the messages about their text; a comment acted on where its
  // macro is expanded (a range of one point) gets none.
  auto reportAt = [&](size_t offset, unsigned id) {
    UniversalLocation(commentRange.getBegin().getLocWithOffset(int(firstOffset + offset)), &sm).report(id);
  };
  CommentReport report;
  if (asWritten)
    report = reportAt;
  size_t offset = skipBlanksAndComments(text, 0, nullptr, report);
  while (offset < text.size()) {
    UniversalLocation optionAt = at;
    if (asWritten)
      optionAt = UniversalLocation(commentRange.getBegin().getLocWithOffset(int(firstOffset + offset)), &sm);
    OptionInvocation invocation;
    size_t consumed = parseOptionString(registry, std::string_view(text).substr(offset), invocation,
                                        OriginLintComment, optionAt);
    // The tokenizer reported a malformed option; the rest of the comment is not run.
    if (consumed == 0 || invocation.malformed)
      break;
    if (!invocation.isFileName && invocation.nameText.rfind("!e", 0) == 0) {
      if (seenNormal)
        at.report(diag::single_line_suppression_after_normal_option);
    } else {
      seenNormal = true;
    }
    TRVX_CHECK(!pendingSpecial);
    dispatchOption(registry, invocation);
    if (pendingSpecial) {
      pendingSuppression.location = at;
      pendingSuppression.rangeStart = at;
      pendingSuppression.rangeEnd = UniversalLocation(commentRange.getEnd(), &sm);
      if (current().flag(Flag::dbg_c) > 0) {
        llvm::raw_ostream &os = threadErrs();
        os << "lint comment: '" << std::string_view(text).substr(offset) << "'\nstart: ";
        pendingSuppression.rangeStart.dump();
        os << "\nend: ";
        pendingSuppression.rangeEnd.dump();
        os << "\n\n";
      }
      specialSuppressionsForFile(sm).pending.push_back(std::move(pendingSuppression));
      pendingSuppression = SpecialSuppression();
      pendingSpecial = false;
    }
    offset = skipBlanksAndComments(text, offset + consumed, nullptr, report);
    first = false;
  }
  // Nothing but comments, or a first option that could not be parsed.
  if (first)
    at.report(diag::empty_lint_comment);
}

// --- special suppressions --------------------------------------------------------------

SpecialSuppressionTable &LintContextManager::specialSuppressionsForFile(const clang::SourceManager &sm) {
  Unit *unit = findUnit(sm);
  if (!unit) {
    Position saved = position();
    beginUnit(sm);
    switchToPosition(saved);
    unit = findUnit(sm);
  }
  return unit->specialSuppressions;
}

const SpecialSuppressionTable *
LintContextManager::resolvedSpecialSuppressions(const clang::SourceManager &sm) {
  Unit *unit = findUnit(sm);
  if (!unit)
    return nullptr;
  SpecialSuppressionTable &table = unit->specialSuppressions;
  if (!table.resolved && !table.pending.empty()) {
    // The syntax-tree walk publishes the unit's tree once parsing is complete; from then
    // on the suppressions can be resolved, whoever asks first.
    clang::ASTContext *context = currentASTContextSlot();
    if (context && &context->getSourceManager() == &sm)
      resolveSpecialSuppressions(*context);
  }
  return table.resolved ? &table : nullptr;
}

bool LintContextManager::pendingSpecialSuppressionCovers(const clang::SourceManager &sm, unsigned number,
                                                         clang::SourceLocation at) {
  Unit *unit = findUnit(sm);
  if (!unit || unit->specialSuppressions.resolved)
    return false;
  return tarvex::pendingSpecialSuppressionCovers(unit->specialSuppressions, number, sm, at);
}

void LintContextManager::resolveSpecialSuppressions(clang::ASTContext &context) {
  SpecialSuppressionTable &table = specialSuppressionsForFile(context.getSourceManager());
  if (table.resolved)
    return;
  Position saved = position();
  resolveSpecialSuppressionTable(table, context);
  switchToPosition(saved);
}

LintContextManager &detail::createCurrentContexts() { return currentLint().contextManager(); }

} // namespace tarvex
