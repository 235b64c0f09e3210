/*
 * Collects what one module contributes to thread analysis: its functions with their calls,
 * variable accesses and lock states, and the mutexes and lockers they use. The unit belongs to a
 * thread-local pointer that `installUnit` and `takeUnit` keep in step with `threadAnalysisUnit()`.
 * `beginFunction` selects the record that calls, accesses and lock states are then written to, and
 * `endFunction` closes it and drops the histories and lockers of that function. Functions,
 * variables and mutexes are numbered at first use and found again through index maps, so repeated
 * sightings add to one record.
 */
#include "ta/UnitImp.h"

#include "ast/ExpressionServices.h"
#include "ast/LintASTAnalyzer.h"
#include "core/InternalError.h"
#include "core/Lint.h"
#include "core/ThreadState.h"
#include "core/RunServices.h"
#include "diag/catalogue/Catalogue.h"
#include "options/LintContext.h"
#include "options/LintGlobalContext.h"
#include "semantics/FunctionSemantics.h"
#include "ta/TaAid.h"

#include "clang/AST/ASTContext.h"
#include "clang/AST/Decl.h"
#include "clang/AST/Expr.h"
#include "clang/Basic/SourceManager.h"
#include "clang/Lex/Lexer.h"

#include <tuple>

namespace tarvex::ta {

namespace {
thread_local std::unique_ptr<UnitImp> unit;

/// Texts of the history event codes.
const char *historyEventText(int code) {
  // A code is used as the position in this table and the `code` argument is dropped here, so the
  // entries of HistoryEvents.def must stand in code order without gaps.
  static const char *const texts[] = {
#define TRVX_HISTORY_EVENT(code, text) text,
#include "ta/HistoryEvents.def"
#undef TRVX_HISTORY_EVENT
  };
  TRVX_CHECK(code >= 0 && code < int(std::size(texts)));
  return texts[code];
}
} // namespace

UnitImp *currentUnit() { return unit.get(); }

// `unit` owns the object and `threadAnalysisUnit()` is a plain pointer to it, so both must change
// together. A null argument destroys the present unit and leaves both null.
void installUnit(std::unique_ptr<UnitImp> fresh) {
  unit = std::move(fresh);
  threadAnalysisUnit() = unit.get();
}

// The plain pointer is cleared before ownership leaves, since the caller may destroy the unit at
// any time. A second call returns null.
std::unique_ptr<UnitImp> takeUnit() {
  threadAnalysisUnit() = nullptr;
  return std::move(unit);
}

// States that lock the same mutexes share one entry, whatever lockers or undecided try-locks they
// also contain. The first location is kept in any case: one state noted at three places has one
// location without `addLocation` and three with it.
void addLockState(UnitLockStateSet &set, const TaUnitLockState &state, bool addLocation, TaLocation location) {
  TaUnitLockState key = TaUnitLockState::lockedEntriesOf(state);
  auto [it, inserted] = set.try_emplace(std::move(key));
  if (inserted || addLocation)
    it->second.push_back(location);
}

// The global mutex takes index 0, so mutexes made through `getMutexIndex` start at 1.
UnitImp::UnitImp() {
  UnitMutex global;
  global.key = global.name = "$Global_Mutex$";
  global.implicit = true;
  global.recursive = 1;
  global.shared = 0;
  mutexes_.push_back(std::move(global));
}

UnitImp::~UnitImp() = default;

bool UnitImp::isEnabled() {
  // The option is read once per unit; a later change of it does not switch a unit on or off
  // halfway.
  if (!enabledKnown_) {
    enabledKnown_ = true;
    enabled_ = currentContext().flagValues()[Flag::tc] > 0;
  }
  return enabled_;
}

// Recording is limited to pass 0 outside the wrap-up run, so that a body walked again in a later
// pass does not add its locations and events twice.
bool UnitImp::isActive() { return isEnabled() && passCounter() == 0 && !currentLint().wrapUpRun; }

bool UnitImp::isActiveOutsideFunction() const {
  // `isEnabled` may store its answer on the first call, hence the cast in a const method.
  return const_cast<UnitImp *>(this)->isActive() && !current_;
}

const clang::SourceManager &UnitImp::sourceManager() const {
  TRVX_CHECK(sourceManager_);
  return *sourceManager_;
}

// Gives an empty location while no source manager is set, where `sourceManager()` would stop with
// a failed check.
TaLocation UnitImp::location(clang::SourceLocation loc) const {
  if (!sourceManager_)
    return TaLocation();
  return TaLocation::at(loc, *sourceManager_);
}

// Until the first `beginFunction` there is no analyzer to issue through and the result is empty,
// so callers test it before adding arguments.
std::optional<LintDiagBuilder> UnitImp::report(clang::SourceLocation loc, unsigned id) const {
  if (!analyzer_)
    return std::nullopt;
  return analyzer_->diag(loc, nullptr, id);
}

void UnitImp::beginFunction(LintASTAnalyzer &analyzer, const clang::FunctionDecl *function) {
  // Set before the activity test, so that `report` and `location` work for functions that are not
  // recorded as well.
  analyzer_ = &analyzer;
  sourceManager_ = analyzer.sourceManager;
  if (!isActive())
    return;
  const clang::FunctionDecl *c = function->getCanonicalDecl();
  if (!isTrackedDecl(c))
    return;
  // The pointer survives the records that callees add during the walk, because `functions_` owns
  // each record through its own unique_ptr.
  current_ = &getOrCreateFunctionRecord(c);
  noteWalked(*current_, function);
}

void UnitImp::noteDefinition(const clang::FunctionDecl *function) {
  // Whether a declaration is tracked is a fact of its canonical one.
  const clang::FunctionDecl *c = function->getCanonicalDecl();
  if (!isActive() || !isTrackedDecl(c))
    return;
  noteWalked(getOrCreateFunctionRecord(c), function);
}

// The first definition noted wins, whether it arrives through `noteDefinition` or `beginFunction`;
// later ones leave `definedAt` alone.
void UnitImp::noteWalked(UnitFunction &record, const clang::FunctionDecl *function) {
  if (!record.walked) {
    record.walked = true;
    // A definition that is its function's first declaration was located with its record.
    record.definedAt = function == record.declaration ? record.declaredAt : location(function->getLocation());
  }
}

// `done` makes a second walk of the same function record no further calls, accesses or lock
// states. `lockers_` and `lockerIndex_` are cleared together because the index holds positions in
// the list.
void UnitImp::endFunction() {
  if (current_)
    current_->done = true;
  current_ = nullptr;
  history_.clear();
  functionMutexes_.clear();
  lockers_.clear();
  lockerIndex_.clear();
}

UnitFunction &UnitImp::getOrCreateFunctionRecord(const clang::FunctionDecl *c) {
  c = c->getCanonicalDecl();
  // The map entry already holds the number that the record is about to get, so the record must be
  // pushed before anything else can create another one.
  auto [it, inserted] = functionIndex_.try_emplace(c, functions_.size());
  if (!inserted)
    return *functions_[it->second];
  auto record = std::make_unique<UnitFunction>();
  UnitFunction &r = *record;
  functions_.push_back(std::move(record));
  r.declaration = c;
  r.key = functionKey(c, r.name);
  r.parameterText = parameterListText(*c, &parameterTypeTexts_);
  // One inline declaration is enough, wherever it stands among the redeclarations.
  for (const clang::FunctionDecl *d : c->redecls())
    r.isInline = r.isInline || d->isInlined() || d->isInlineSpecified();
  r.isTemplateInstance = c->isTemplateInstantiation();
  r.isMain = c->isMain();
  r.declaredAt = location(c->getLocation());
  const FunctionSemantics *s = semanticsOf(c);
  // Without semantics only main is marked `mono`. With them, main is `mono` unless `no_thread` is
  // set and takes nothing else but its thread name; the group, only/not and protection settings
  // are read for other functions alone.
  if (!s) {
    r.mono = r.isMain;
  } else if (r.isMain) {
    r.threadName = s->threadName;
    r.mono = !s->no_thread;
  } else {
    r.threadName = s->threadName;
    r.threadRoot = s->thread;
    r.mono = s->thread_mono;
    r.threadUnsafe = s->thread_unsafe;
    if (!s->threadUnsafeGroup.empty())
      r.groups.setBit(unsafeGroupIndex(s->threadUnsafeGroup));
    r.threadNotFlag = s->thread_not;
    r.threadOnly = s->threadOnlyNames;
    r.threadNot = s->threadNotNames;
    if (s->thread_protected) {
      // A protected function begins with an implicit mutex, named like the function, already in
      // its lock state. Being inherited, the entry is not counted by `hasOwnEntries` among the
      // locks the body takes itself.
      uint32_t index = getMutexIndex(functionMutexKey(c), r.name);
      mutexes_[index].implicit = true;
      r.lockState.resetWithInheritedLock(index, c->getLocation());
      addLockState(r.lockStates, r.lockState, false, r.declaredAt);
    }
  }
  return r;
}

const FunctionSemantics *UnitImp::semanticsOf(const clang::FunctionDecl *function) {
  if (!function)
    return nullptr;
  return semanticsLookups_.lookup(currentLint().globalContext().semanticsRegistry, *function);
}

TaUnitLockState &UnitImp::lockStateOf(const clang::FunctionDecl *function) {
  return getOrCreateFunctionRecord(function).lockState;
}

// Groups are numbered in the order of their first mention. The numbers are used as bits in each
// record's `groups`, so entries of `groups_` must not be removed or reordered.
uint32_t UnitImp::unsafeGroupIndex(const std::string &name) {
  auto it = std::find(groups_.begin(), groups_.end(), name);
  if (it != groups_.end())
    return uint32_t(it - groups_.begin());
  groups_.push_back(name);
  return uint32_t(groups_.size() - 1);
}

void UnitImp::recordCall(const clang::FunctionDecl *callee, TaUnitLockState &state, clang::SourceLocation loc) {
  if (!current_ || current_->done || !isTrackedDecl(callee))
    return;
  const clang::FunctionDecl *c = callee->getCanonicalDecl();
  // With the flag off, two calls of g that both hold {m} keep only the first location, while one
  // call holding {m} and one holding nothing keep one each.
  bool all = currentContext().flagValues()[Flag::af] > 0;
  auto [it, inserted] = current_->callIndex.try_emplace(c, current_->calls.size());
  if (inserted) {
    // The callee's record is made at its first call (a later call finds it made).
    getOrCreateFunctionRecord(c);
    current_->calls.push_back({c, {}});
  }
  // The call's location is looked up only when it is kept (a new state, or every one).
  LockStateSet &states = current_->calls[it->second].second;
  // A path that met no lock operation gives the same key every time: the empty sequence,
  // which orders before every other and so is the first when present.
  LockStateSet::iterator kept;
  bool newState;
  // A state whose entries include no locked mutex, such as a single undecided try-lock, takes the
  // other branch and builds the same empty key there, so both kinds end in one entry.
  if (state.entries().empty()) {
    newState = states.empty() || !states.begin()->first.entries.empty();
    kept = newState ? states.emplace_hint(states.begin(), LockSequence(), std::vector<TaLocation>()) : states.begin();
  } else {
    // States are told apart by their locked mutexes; a new one keeps where they were locked.
    LockSequence key;
    for (const LockEntry &e : state.entries())
      if (!e.locker && e.state == 1)
        key.entries.push_back({e.index, e.shared});
    // The lookup is made before the origins are filled in, so the order of `LockSequence` has to
    // rest on the entries alone.
    kept = states.lower_bound(key);
    newState = kept == states.end() || key < kept->first;
    if (newState) {
      // The filter must match the one that built the entries, so that each origin stands at the
      // position of its entry.
      for (const LockEntry &e : state.entries())
        if (!e.locker && e.state == 1)
          key.origins.push_back({location(e.location), e.sequence});
      kept = states.emplace_hint(kept, std::move(key), std::vector<TaLocation>());
    }
  }
  if (newState || inserted || all)
    kept->second.push_back(location(loc));
}

void UnitImp::recordVariableAccess(const clang::VarDecl *variable, TaUnitLockState &state, AccessKind kind,
                                   clang::SourceLocation loc, const BitSet *extra) {
  if (!current_ || current_->done || !isTrackedDecl(variable))
    return;
  const clang::VarDecl *c = variable->getCanonicalDecl();
  auto [vit, newVariable] = variableIndex_.try_emplace(c, variables_.size());
  if (newVariable) {
    const clang::VarDecl *definition = c->getDefinition();
    variables_.push_back({c, sharedVariableKey(c), entityName(c), location(c->getLocation()),
                          definition ? location(definition->getLocation()) : TaLocation()});
  }
  const BitSet *held = &state.heldSet(kind);
  BitSet joined;
  // The union is built in a copy, because the set returned by `heldSet` belongs to the lock state
  // and must not gain the extra mutexes.
  if (extra) {
    joined = *held;
    held = &joined.unionWith(*extra);
  }
  // Trailing unset bits are cut off so that a set's size does not count: {0} held in 1 bit and in
  // 64 bits both give the key [true], and later mutexes do not split an access in two.
  std::vector<bool> bits;
  for (uint32_t i = 0; i < held->size(); ++i)
    bits.push_back(held->testBit(i));
  while (!bits.empty() && !bits.back())
    bits.pop_back();
  // A read and a write of one variable under the same mutexes are separate accesses, since the
  // kind is part of the key. A repeated access adds its location only while `av` is positive.
  auto [it, inserted] = current_->accessIndex.try_emplace({c, uint8_t(kind), bits}, current_->accesses.size());
  if (inserted) {
    BitSet copy;
    for (uint32_t i = 0; i < bits.size(); ++i)
      if (bits[i])
        copy.setBit(i);
    current_->accesses.push_back({c, kind, std::move(copy), {location(loc)}});
  } else if (currentContext().flagValues()[Flag::av] > 0) {
    current_->accesses[it->second].locations.push_back(location(loc));
  }
}

void UnitImp::noteLockState(const TaUnitLockState &state, clang::SourceLocation loc) {
  if (current_ && !current_->done)
    addLockState(current_->lockStates, state, false, location(loc));
}

void UnitImp::noteRecursiveLock(uint32_t index) {
  if (current_)
    current_->recursiveLocks.setBit(index);
}

void UnitImp::markThreadRoot(const clang::FunctionDecl *function) {
  if (!isActive() || !isTrackedDecl(function))
    return;
  // The function may not have been met yet, so its record is made here if needed; `walked` stays
  // false until a definition is noted.
  getOrCreateFunctionRecord(function).threadRoot = true;
}

void UnitImp::noteFunctionAddressTaken(const clang::FunctionDecl *function, clang::SourceLocation loc) {
  if (!isActive() || !isTrackedDecl(function))
    return;
  getOrCreateFunctionRecord(function).addressTaken.push_back(location(loc));
}

uint32_t UnitImp::functionRecordIndex(const clang::FunctionDecl *function) const {
  // Valid only for functions that have a record. `recordCall` makes one for each callee it stores,
  // so the callees in `calls` can be looked up here.
  auto it = functionIndex_.find(function->getCanonicalDecl());
  TRVX_CHECK(it != functionIndex_.end());
  return uint32_t(it->second);
}

const UnitVariable &UnitImp::findVariable(const clang::VarDecl *variable) const {
  // `recordVariableAccess` enters the variable before it stores an access, so the variables named
  // in `accesses` are found; another one fails the check.
  auto it = variableIndex_.find(variable->getCanonicalDecl());
  TRVX_CHECK(it != variableIndex_.end());
  return variables_[it->second];
}

// --- mutexes -----------------------------------------------------------------------------

unsigned UnitImp::getMutexIndex(const std::string &key, const std::string &name) {
  auto [it, inserted] = mutexesByKey_.try_emplace(key, uint32_t(mutexes_.size()));
  if (inserted) {
    UnitMutex m;
    m.key = key;
    m.name = name;
    mutexes_.push_back(std::move(m));
  }
  return it->second;
}

unsigned UnitImp::mutexIndexOf(const clang::Decl *decl) {
  // The declaration must be a non-null ValueDecl, as the casts below do not allow for anything
  // else. The declaration map is only a shortcut: two declarations with equal keys share one
  // mutex, whose `declaration` is the one added last.
  TRVX_CHECK(decl);
  const auto *named = llvm::cast<clang::NamedDecl>(decl->getCanonicalDecl());
  auto it = mutexesByDecl_.find(named);
  if (it != mutexesByDecl_.end())
    return it->second;
  uint32_t index = getMutexIndex(mutexVariableKey(llvm::cast<clang::ValueDecl>(named)), entityName(named));
  mutexes_[index].declaration = named;
  mutexesByDecl_[named] = index;
  return index;
}

uint32_t UnitImp::mutexIndexWithInitializer(const clang::VarDecl *decl) {
  // The size tells whether the call below created the mutex; the initializer is examined only in
  // that case.
  size_t before = mutexes_.size();
  uint32_t index = mutexIndexOf(decl);
  // Set on every call, ahead of the early return, because `noteLockerUse` relies on it to refuse
  // an object that was named as a mutex first.
  mutexes_[index].mutexArgument = true;
  const clang::VarDecl *withInit = nullptr;
  for (const clang::VarDecl *d : decl->redecls())
    if (d->getInit())
      withInit = d;
  if (mutexes_.size() == before || !withInit || !sourceManager_)
    return index;
  const clang::SourceManager &sm = *sourceManager_;
  const clang::LangOptions &lang = withInit->getASTContext().getLangOpts();
  const LintThreadOptions &options = currentContext().threads;
  clang::SourceLocation loc = ignoreParenImpCasts(withInit->getInit())->getBeginLoc();
  // Goes from the innermost macro outward and stops at the first known name. If MY_INIT expands to
  // a known initializer macro, the known one is tried first and MY_INIT is never asked about.
  while (loc.isMacroID()) {
    std::string name = clang::Lexer::getImmediateMacroName(loc, sm, lang).str();
    // -1 means that no list knows the name. Shared names are tested before recursive ones, so a
    // name in both lists gives recursive 1 and shared 1.
    int recursive = -1, shared = 0;
    if (options.isPlainMutexInitializer(name))
      recursive = 0;
    else if (options.isSharedMutexInitializer(name))
      recursive = options.isRecursiveMutexInitializer(name), shared = 1;
    else if (options.isRecursiveMutexInitializer(name))
      recursive = 1;
    if (recursive >= 0) {
      // Assigned directly, not combined as in `noteMutexUse`, because this call has just made the
      // mutex and there is no earlier finding to respect.
      UnitMutex &m = mutexes_[index];
      m.recursive = uint8_t(recursive);
      m.shared = uint8_t(shared);
      m.initializedAt.push_back(location(loc));
      break;
    }
    // For a macro argument the spelling location leads to where the argument was written, so a
    // known macro passed to another macro is still met.
    loc = sm.isMacroArgExpansion(loc) ? sm.getImmediateSpellingLoc(loc)
                                      : sm.getImmediateExpansionRange(loc).getBegin();
  }
  return index;
}

void UnitImp::noteMutexUse(unsigned index, int recursive, int shared, clang::SourceLocation loc) {
  UnitMutex &m = mutexes_[index];
  // 0 is no, 1 is yes and 2 is unknown. Unknown gives way to a known value, and yes wins over no:
  // from 2, a use with 0 gives 0, and a following 1 gives 1 and marks the mutex inconsistent.
  auto combine = [&](uint8_t &state, int value) {
    if (state != 2 && value != 2 && state != value)
      m.inconsistent = true;
    state = state == 1 || value == 1 ? 1 : state == 0 || value == 0 ? 0 : 2;
  };
  combine(m.recursive, recursive);
  combine(m.shared, shared);
  m.initializedAt.push_back(location(loc));
}

void UnitImp::addMutexUse(uint32_t index, bool held, bool shared, clang::SourceLocation loc) {
  if (!isActive())
    return;
  // Bit 0 is held and bit 1 is shared, so a shared lock is stored as 3 and a shared unlock as 2.
  mutexes_[index].lockEvents.push_back({location(loc), uint8_t(held | (shared << 1))});
}

void UnitImp::addMutexArgument(LintDiagBuilder &builder, uint32_t index) const {
  // Mutexes made from a key alone, such as the global one, have no declaration and are named by
  // their quoted text.
  const UnitMutex &m = mutexes_[index];
  if (m.declaration)
    builder << m.declaration;
  else
    builder << ("'" + m.name + "'");
}

// The locker record lasts until `endFunction`, but its entry in `mutexes_` stays, so what an
// object was used as is still known in later functions.
TaLocker &UnitImp::getOrCreateLocker(const clang::VarDecl *declaration) {
  auto [it, inserted] = lockerIndex_.try_emplace(declaration, lockers_.size());
  if (inserted) {
    auto locker = std::make_unique<TaLocker>();
    locker->declaration = declaration;
    locker->index = mutexIndexOf(declaration);
    lockers_.push_back(std::move(locker));
  }
  return *lockers_[it->second];
}

bool UnitImp::noteLockerUse(TaLocker &locker, clang::SourceLocation loc) {
  // The verdict holds for the rest of the function, so the message comes at most once per locker
  // and function.
  if (locker.useTested)
    return locker.valid;
  locker.useTested = true;
  UnitMutex &m = mutexes_[locker.index];
  // An object already named as a mutex stays one.
  locker.valid = m.locker || !m.mutexArgument;
  if (locker.valid) {
    m.locker = true;
    return true;
  }
  if (auto b = report(loc, diag::object_used_as_locker_after_used_as_mutex))
    *b << static_cast<const clang::NamedDecl *>(locker.declaration);
  reportHistory(locker.index, 0);
  return false;
}

bool UnitImp::hasRecursiveMutexTypeValues() const {
  return !recursiveTypeValues_.empty() || !currentLint().recursiveMutexTypeValues.empty() ||
         !currentContext().threads.recursiveAttributeValues.empty();
}

bool UnitImp::isRecursiveMutexTypeValue(int64_t value) const {
  for (const std::vector<int64_t> *known :
       std::initializer_list<const std::vector<int64_t> *>{&recursiveTypeValues_, &currentLint().recursiveMutexTypeValues})
    if (std::find(known->begin(), known->end(), value) != known->end())
      return true;
  // Only the bits in the mask are compared: with mask 3 and value 1, the argument 5 matches
  // because 5 & 3 is 1.
  for (const MutexAttributeValue &pair : currentContext().threads.recursiveAttributeValues)
    if ((value & pair.mask) == pair.value)
      return true;
  return false;
}

// Searches only the lockers of the function being walked; an index that belongs to a plain mutex
// gives null.
TaLocker *UnitImp::lockerOfIndex(uint32_t index) {
  for (auto &l : lockers_)
    if (l->index == index)
      return l.get();
  return nullptr;
}

// --- histories ---------------------------------------------------------------------------

void UnitImp::noteMutexEvent(uint32_t index, int code, clang::SourceLocation loc) {
  if (!isActive() || !current_)
    return;
  // The third field is the object class that `reportEvent` reads back: 0 mutex attribute, 1
  // locker, 2 mutex. Mutexes are identified by index, the other two by declaration.
  history_.push_back({code, loc, 2, nullptr, int(index)});
  // created, destroyed, (share, try) locked, (share) unlocked: the function knows its state
  if (code == 2 || code == 3 || code == 6 || code == 7 || (code >= 16 && code <= 19))
    functionMutexes_.insert(index);
}

void UnitImp::noteAttributeEvent(const clang::VarDecl *attribute, int code, clang::SourceLocation loc) {
  if (isActive() && current_)
    history_.push_back({code, loc, 0, attribute, -1});
}

void UnitImp::reportAttributeHistory(const clang::VarDecl *attribute) {
  if (!isActive())
    return;
  // Runs backwards, so the latest event is reported first.
  for (auto it = history_.rbegin(); it != history_.rend(); ++it)
    if (it->objectClass == 0 && it->declaration == attribute)
      reportEvent(*it);
}

void UnitImp::noteLockerEventOfIndex(uint32_t index, int code, clang::SourceLocation loc) {
  // The index must belong to an entry with a declaration, since `reportEvent` casts it without a
  // null test.
  if (isActive() && current_)
    history_.push_back({code, loc, 1, mutexes_[index].declaration, -1});
}

// In mode 0 the flag `mi` decides: 0 or less reports nothing, 1 only the events of this object, 2
// or more every event of the current function. Other modes report the object's own events whatever
// the flag says.
void UnitImp::reportHistory(uint32_t index, int mode) {
  if (!isActive())
    return;
  bool filtered = true;
  if (mode == 0) {
    int mi = currentContext().flagValues()[Flag::mi];
    if (mi <= 0)
      return;
    filtered = mi < 2;
  }
  // Locker events carry no index, so a locker is matched by declaration and a mutex by index.
  bool locker = mutexes_[index].locker;
  const clang::Decl *decl = mutexes_[index].declaration;
  for (auto it = history_.rbegin(); it != history_.rend(); ++it) {
    const HistoryEvent &e = *it;
    if (filtered && (locker ? e.objectClass != 1 || e.declaration != decl
                            : e.objectClass != 2 || e.index != int(index)))
      continue;
    reportEvent(e);
  }
}

void UnitImp::reportEvent(const HistoryEvent &e) {
  std::string kind = e.objectClass == 0 ? "mutex attribute" : e.objectClass == 1 ? "locker" : "mutex";
  std::string name = e.objectClass == 2 ? mutexes_[e.index].name
                                        : llvm::cast<clang::NamedDecl>(e.declaration)->getNameAsString();
  // One code can read differently by class: code 2 is "created/initialized" for a mutex and
  // "initialized" for an attribute. Codes not singled out here take the table's text.
  std::string text = e.objectClass == 2 && e.code == 2 ? "created/initialized"
                     : e.objectClass == 0 && e.code <= 2
                         ? (e.code == 0 ? "referenced" : e.code == 1 ? "set" : "initialized")
                         : historyEventText(e.code);
  if (auto b = report(e.location, diag::type_object_something_here))
    *b << kind << name << text;
}

// --- hand-overs --------------------------------------------------------------------------

int64_t UnitImp::declNumber(const clang::Decl *decl) {
  // The analyzer's serial is used only if the analyzer, this unit and the declaration share one
  // syntax tree; otherwise clang's own ID is returned.
  LintASTAnalyzer *walk = currentAnalyzer();
  if (tree_ && walk && walk->astContext == tree_ && &decl->getASTContext() == tree_)
    return walk->declSerials.of(decl);
  return decl->getID();
}

bool UnitImp::isTrackedDecl(const clang::Decl *decl) const {
  // The `ta::` qualifier is needed, as the bare name would find this member and call it again.
  return decl && facts_.get(decl, DeclFacts::Tracked, [&] { return ta::isTrackedDecl(decl); });
}

bool UnitImp::isSharedVariable(const clang::VarDecl *variable) {
  return variable && facts_.get(variable, DeclFacts::SharedVariable,
                                [&] { return isSharedVariableCandidate(variable); });
}

bool UnitImp::isRecordedAccessVariable(const clang::VarDecl *variable) {
  // The question calls `isSharedVariable`, which consults `facts_` while this lookup is still
  // open, so `get` has to allow nested use.
  return variable && facts_.get(variable, DeclFacts::RecordedAccess, [&] {
    return isSharedVariable(variable) && isTrackableType(variable->getType()) && !isSynchronizedObject(variable);
  });
}

bool UnitImp::answerRecordedBodyAccess(const clang::VarDecl *variable) {
  // Unlike the queries above, this one needs a non-null variable, because its storage is asked
  // first.
  return !variable->hasLocalStorage() && isRecordedAccessVariable(variable);
}

bool UnitImp::isTrackableType(clang::QualType type) const { return ta::isTrackableType(type); }

std::string UnitImp::entityKey(const std::string &path, const clang::Decl *decl, bool linkage) {
  return ta::entityKey(path, decl, linkage);
}

void UnitImp::noteRecursiveMutexEnumerator(const clang::EnumConstantDecl *e) {
  const clang::IdentifierInfo *id = e->getIdentifier();
  if (!id)
    return;
  auto take = [&](const char *name, const char *qualified, int64_t &value, bool &seen) {
    // The short name is compared first, so the qualified one is built only for likely matches; an
    // `async` of some other enum is then passed over. The first match wins.
    if (seen || id->getName() != name || e->getQualifiedNameAsString() != qualified)
      return;
    const llvm::APSInt &v = e->getInitVal();
    // Widening follows the signedness: a signed 32-bit -1 stays -1, while an unsigned 0xFFFFFFFF
    // becomes 4294967295.
    value = v.isSigned() ? v.getSExtValue() : int64_t(v.getZExtValue());
    seen = true;
  };
  take("mtx_recursive", "mtx_recursive", mtxRecursive_, mtxRecursiveSeen_);
  take("thrd_success", "thrd_success", thrdSuccess_, thrdSuccessSeen_);
  take("async", "std::launch::async", launchAsync_, launchAsyncSeen_);
}

void UnitImp::addRecursiveMutexTypeValue(int64_t value) {
  if (std::find(recursiveTypeValues_.begin(), recursiveTypeValues_.end(), value) == recursiveTypeValues_.end())
    recursiveTypeValues_.push_back(value);
}

} // namespace tarvex::ta
