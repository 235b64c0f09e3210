// The merge of the modules' units into the run-wide model. A finished module's unit is
// turned into a summary that names everything by key (the module's front end is about to
// go); the summaries are merged in module order, so that no result depends on which
// module finished first.
#include "ta/GlobalImp.h"

#include "ast/LintASTAnalyzer.h"
#include "core/InternalError.h"
#include "core/Lint.h"
#include "core/ThreadState.h"
#include "diag/catalogue/Catalogue.h"
#include "ta/TaAid.h"
#include "ta/UnitImp.h"
#include "options/LintContext.h"

#include "clang/AST/ASTContext.h"

#include "clang/AST/Decl.h"
#include "clang/AST/DeclCXX.h"

namespace tarvex::ta {

namespace {

// Entries that belong to a locker, or whose state is not 1, are dropped. The indexes stay the
// unit's own; merge maps them to the model's through translate. Entries and origins are pushed in
// pairs, so originOf(i) describes entries[i].
LockSequence sequenceOf(const TaUnitLockState &state, const UnitImp &unit) {
  LockSequence s;
  for (const LockEntry &e : state.entries())
    if (!e.locker && e.state == 1) {
      s.entries.push_back({e.index, e.shared});
      s.origins.push_back({unit.location(e.location), e.sequence});
    }
  return s;
}

/// Adds the locations to the set's entry for the state (the first state of its kind keeps
/// its origins); a new entry takes them over.
void addToStateSet(LockStateSet &set, LockSequence state, std::vector<TaLocation> &&locations) {
  // Keys compare by mutexes and modes, so a state locked elsewhere finds the entry already there.
  // The new entry starts with an empty location list, which is why the locations are filled in
  // afterwards.
  auto [it, inserted] = set.try_emplace(std::move(state));
  if (inserted)
    it->second = std::move(locations);
  else
    it->second.insert(it->second.end(), locations.begin(), locations.end());
}

/// The set in the model's terms; the unit's locations are taken over.
LockStateSet stateSetOf(UnitLockStateSet &set, const UnitImp &unit) {
  // Unit states that differ just in what sequenceOf drops become one here: mutex 3 held with a
  // locker entry beside it and mutex 3 held alone both give {3}, with their locations joined.
  LockStateSet result;
  for (auto &[state, locations] : set)
    addToStateSet(result, sequenceOf(state, unit), std::move(locations));
  return result;
}

// The table gives the model index for each unit index and is read without a bounds check, so it
// must cover each index in the sequence. Lock order is kept: entries 1, 0 with table {4, 0} become
// 0, 4. Origins hold positions, not indexes, and are copied unchanged.
LockSequence translate(const LockSequence &s, const std::vector<uint32_t> &table) {
  LockSequence result;
  for (auto [index, shared] : s.entries)
    result.entries.push_back({table[index], shared});
  result.origins = s.origins;
  return result;
}

/// The set in other mutex indexes; its locations are taken over.
LockStateSet translate(LockStateSet &set, const std::vector<uint32_t> &table) {
  // The set is rebuilt because new indexes can change the order of its keys, and two unit indexes
  // mapped to one model index can make states equal; addToStateSet then joins their locations.
  LockStateSet result;
  for (auto &[s, locations] : set)
    addToStateSet(result, translate(s, table), std::move(locations));
  return result;
}

/// Whether the table maps every index to itself (a first module without lockers).
bool isIdentity(const std::vector<uint32_t> &table) {
  // An empty table counts as the identity.
  for (uint32_t i = 0; i < table.size(); ++i)
    if (table[i] != i)
      return false;
  return true;
}

/// `translate` of a set the summary gives up: taken over whole when the table changes no
/// index (the states stay distinct and in the same order).
LockStateSet takeTranslated(LockStateSet &set, const std::vector<uint32_t> &table, bool identity) {
  // The flag must be the result of isIdentity for this same table; the caller works it out once
  // per module rather than once per set.
  return identity ? std::move(set) : translate(set, table);
}

// Bits at or beyond the end of the table are left out, unlike the sequence version above, which
// indexes the table directly.
BitSet translate(const BitSet &set, const std::vector<uint32_t> &table) {
  BitSet result;
  for (uint32_t i = 0; i < set.size() && i < table.size(); ++i)
    if (set.testBit(i))
      result.setBit(table[i]);
  return result;
}

} // namespace

// Both differences are needed: {1} without {1, 2} is empty although the sets differ.
bool sameBits(const BitSet &a, const BitSet &b) {
  return a.setDifference(b).isEmpty() && b.setDifference(a).isEmpty();
}

// Order and repetition are lost: a mutex with two entries in the sequence sets one bit.
BitSet LockSequence::held() const {
  BitSet s;
  for (auto [index, shared] : entries)
    s.setBit(index);
  return s;
}

// A mutex with both a shared and a non-shared entry counts as exclusive, since one non-shared
// entry is enough to set its bit.
BitSet LockSequence::exclusive() const {
  BitSet s;
  for (auto [index, shared] : entries)
    if (!shared)
      s.setBit(index);
  return s;
}

bool GlobalMutex::usedWith(uint8_t bit) const {
  for (const auto &[at, kind] : lockEvents)
    if (kind & bit)
      return true;
  return false;
}

// Marks just the first event at that location and does nothing when there is none. The other use
// bit is kept, so kind 2 becomes 3.
void GlobalMutex::markRecursiveUse(const TaLocation &at) {
  for (auto &[where, kind] : lockEvents)
    if (where == at) {
      kind |= 1;
      break;
    }
}

/// A module's unit, named by keys.
struct ModuleSummary {
  struct Access {
    std::string variableKey;
    uint8_t kind;
    // Bits are places in the summary's mutexes until merge translates them.
    BitSet held;
    std::vector<TaLocation> locations;
  };
  struct Function {
    std::string key, parameterText, name, threadName;
    std::vector<Access> accesses;
    /// By the callee's place in `functions`.
    std::vector<std::pair<uint32_t, LockStateSet>> calls;
    std::set<std::string> threadOnly, threadNot;
    // The bits of groups are places in the summary's groups, those of relocked places in its
    // mutexes; each goes through its own table in merge.
    BitSet groups, relocked;
    LockSequence lockState;
    LockStateSet lockStates;
    std::vector<TaLocation> addressTaken;
    TaLocation declaredAt, definedAt;
    // These have no initial values, so submitUnit has to set each of them.
    bool isInline, isMain, isTemplateInstance, threadRoot, mono, threadNotFlag, threadUnsafe, walked;
  };
  // Kept in the order of the unit's records, because calls refer to callees by place.
  std::vector<Function> functions;
  // Lockers stay in the list too, so that the places still match the unit's mutex indexes.
  std::vector<UnitMutex> mutexes;
  std::vector<GlobalVariable> variables;
  std::vector<std::string> groups;
  uint32_t moduleNumber = 0;
};

// Defined here, with the destructor, because pending_ owns ModuleSummary objects and the type is
// complete only from this point on.
GlobalImp::GlobalImp() = default;
GlobalImp::~GlobalImp() = default;

GlobalImp &globalModel() {
  static GlobalImp model;
  // Registered once, by whichever module thread builds the model first.
  static const bool registered = [] {
    globalThreadAnalysis() = &model;
    return true;
  }();
  (void)registered;
  return model;
}

// The summary is built without the lock; mutex_ is taken just to file it, so module threads hold
// each other up only briefly.
void GlobalImp::submitUnit(UnitImp &unit, uint32_t moduleNumber) {
  auto summary = std::make_unique<ModuleSummary>();
  summary->moduleNumber = moduleNumber;
  summary->groups = unit.groups();
  summary->mutexes.reserve(unit.mutexes().size());
  for (const UnitMutex &m : unit.mutexes()) {
    UnitMutex copy = m;
    // The declaration belongs to the module's syntax tree, which does not outlive the module; from
    // here on the key identifies the mutex.
    copy.declaration = nullptr;
    summary->mutexes.push_back(std::move(copy));
  }
  summary->variables.reserve(unit.variables().size());
  for (const UnitVariable &v : unit.variables())
    summary->variables.push_back({v.key, v.name, v.declaredAt, v.definedAt, true});
  // The unit is discarded once submitted: what its records hold is moved into the summary.
  // Calls name their callees by the place of the callee's record, which the summary keeps.
  summary->functions.reserve(unit.functions().size());
  for (const auto &record : unit.functions()) {
    UnitFunction &r = *record;
    ModuleSummary::Function f;
    f.key = std::move(r.key);
    f.parameterText = std::move(r.parameterText);
    f.name = std::move(r.name);
    f.threadName = std::move(r.threadName);
    f.accesses.reserve(r.accesses.size());
    for (UnitAccess &a : r.accesses)
      f.accesses.push_back(
          {unit.findVariable(a.variable).key, uint8_t(a.kind), std::move(a.held), std::move(a.locations)});
    f.calls.reserve(r.calls.size());
    // One summary function is pushed per record in the same order, so the record's index is also
    // the callee's place in the summary. A callee's record may already have given up its strings,
    // so the lookup cannot depend on them.
    for (auto &[callee, states] : r.calls)
      f.calls.push_back({unit.functionRecordIndex(callee), std::move(states)});
    f.threadOnly = std::move(r.threadOnly);
    f.threadNot = std::move(r.threadNot);
    f.groups = std::move(r.groups);
    f.relocked = std::move(r.recursiveLocks);
    f.lockState = sequenceOf(r.lockState, unit);
    f.lockStates = stateSetOf(r.lockStates, unit);
    f.addressTaken = std::move(r.addressTaken);
    f.declaredAt = r.declaredAt;
    f.definedAt = r.definedAt;
    f.isInline = r.isInline;
    f.isMain = r.isMain;
    f.isTemplateInstance = r.isTemplateInstance;
    f.threadRoot = r.threadRoot;
    f.mono = r.mono;
    f.threadNotFlag = r.threadNotFlag;
    f.threadUnsafe = r.threadUnsafe;
    f.walked = r.walked;
    summary->functions.push_back(std::move(f));
  }
  std::lock_guard<std::mutex> guard(mutex_);
  // The map is ordered by module number, which gives mergeAll its order whatever the order of
  // arrival.
  pending_[moduleNumber] = std::move(summary);
}

// Module order holds among the units pending at the time of the call: a unit submitted later is
// merged after them even if its number is lower. Clearing pending_ keeps a repeated call from
// merging a summary twice. merge runs with mutex_ held and must not lock it again.
void GlobalImp::mergeAll() {
  std::lock_guard<std::mutex> guard(mutex_);
  for (auto &[module, summary] : pending_)
    merge(*summary);
  pending_.clear();
  merged_ = true;
}

bool GlobalImp::hasDefinitionConflicts() {
  // mergeAll must release mutex_ before it is locked here, as a std::mutex cannot be locked twice
  // by one thread.
  mergeAll();
  std::lock_guard<std::mutex> guard(mutex_);
  return !multipleDefinitions_.empty() || !semanticMismatches_.empty();
}

// The index handed out is the size before the push, so it is the function's place in the vector. A
// new function has just its key; merge fills in the rest.
uint32_t GlobalImp::functionIndexOf(const std::string &key) {
  auto [it, inserted] = functionKeys_.try_emplace(key, uint32_t(functions.size()));
  if (inserted) {
    auto f = std::make_unique<GlobalFunction>();
    f->key = key;
    functions.push_back(std::move(f));
  }
  return it->second;
}

// Variables, groups and mutexes come first, because the functions are translated through their
// tables. Each table has one entry per item of the summary, in the same order, holding the model's
// index for it.
void GlobalImp::merge(ModuleSummary &m) {
  std::vector<uint32_t> variableTable, groupTable, mutexTable;
  for (const GlobalVariable &v : m.variables) {
    auto [it, inserted] = variableKeys_.try_emplace(v.key, uint32_t(variables.size()));
    if (inserted)
      variables.push_back(v);
    variableTable.push_back(it->second);
  }
  for (const std::string &g : m.groups) {
    auto [it, inserted] = groupKeys_.try_emplace(g, uint32_t(groupNames.size()));
    if (inserted)
      groupNames.push_back(g);
    groupTable.push_back(it->second);
  }
  for (const UnitMutex &u : m.mutexes) {
    if (u.locker) {
      // A placeholder that keeps the table aligned with the unit's indexes; sequenceOf has already
      // left locker entries out of the sequences.
      mutexTable.push_back(0);
      continue;
    }
    auto [it, inserted] = mutexKeys_.try_emplace(u.key, uint32_t(mutexes.size()));
    if (inserted) {
      GlobalMutex g;
      g.key = u.key;
      g.name = u.name;
      g.recursive = u.recursive;
      g.shared = u.shared;
      g.implicit = u.implicit;
      g.inconsistent = u.inconsistent;
      mutexes.push_back(std::move(g));
    } else {
      GlobalMutex &g = mutexes[it->second];
      // 2 means unknown and gives way to a known value; two different known values mark the mutex
      // inconsistent, and 1 wins. So 2 then 0 gives 0, while 0 then 1 gives 1 with the mark.
      auto combine = [&](uint8_t &state, uint8_t value) {
        if (state != 2 && value != 2 && state != value)
          g.inconsistent = true;
        state = state == 1 || value == 1 ? 1 : state == 0 || value == 0 ? 0 : 2;
      };
      combine(g.recursive, u.recursive);
      combine(g.shared, u.shared);
      g.inconsistent = g.inconsistent || u.inconsistent;
    }
    // Looked up again for both branches: the push_back above may have moved the vector's elements.
    GlobalMutex &g = mutexes[it->second];
    g.initializedAt.insert(g.initializedAt.end(), u.initializedAt.begin(), u.initializedAt.end());
    g.lockEvents.insert(g.lockEvents.end(), u.lockEvents.begin(), u.lockEvents.end());
    mutexTable.push_back(it->second);
  }
  const bool sameMutexes = isIdentity(mutexTable);
  // Files the function under the module being merged and under the one that holds the earlier
  // definition, so that each can report it in its own wrap-up. With f defined in modules 1 and 3,
  // merging 3 adds f to the entries of both.
  auto noteConflict = [&](auto &conflicts, const GlobalFunction &g, uint32_t index) {
    conflicts[m.moduleNumber].try_emplace(g.key, index);
    TaLocation other = g.definedAt.isNull() ? g.declaredAt : g.definedAt;
    if (other.moduleNumber != 0)
      conflicts[other.moduleNumber].try_emplace(g.key, index);
  };
  // Declarations and semantics. The summary is discarded once merged: a new function takes
  // over what the walked bodies' pass below does not read. Every callee has a record of the
  // summary's: the model's index of each record serves the calls below.
  std::vector<uint32_t> functionTable;
  functionTable.reserve(m.functions.size());
  for (ModuleSummary::Function &f : m.functions) {
    // Must be asked before functionIndexOf, which registers the key.
    bool fresh = !functionKeys_.count(f.key);
    uint32_t index = functionIndexOf(f.key);
    functionTable.push_back(index);
    GlobalFunction &g = *functions[index];
    BitSet groups = translate(f.groups, groupTable);
    if (fresh) {
      g.parameterText = std::move(f.parameterText);
      g.name = std::move(f.name);
      g.addressTaken = std::move(f.addressTaken);
      g.isInline = f.isInline;
      g.isMain = f.isMain;
      g.isTemplateInstance = f.isTemplateInstance;
      g.threadNot = f.threadNotFlag;
      g.threadUnsafe = f.threadUnsafe;
      g.groups = std::move(groups);
      // Read before the next line moves the list away; rootKind below likewise needs threadName
      // before its move.
      g.hasAllowedList = !f.threadOnly.empty();
      g.allowedNames = std::move(f.threadOnly);
      g.blockedNames = std::move(f.threadNot);
      g.recordLockState = translate(f.lockState, mutexTable);
      g.rootKind = f.mono ? 1 : f.threadRoot || !f.threadName.empty() ? 2 : 0;
      g.threadName = std::move(f.threadName);
      continue;
    }
    if (g.name.empty()) {
      g.parameterText = f.parameterText;
      g.name = f.name;
    }
    g.addressTaken.insert(g.addressTaken.end(), f.addressTaken.begin(), f.addressTaken.end());
    g.isMain = g.isMain || f.isMain;
    g.threadNot = g.threadNot || f.threadNotFlag;
    g.threadUnsafe = g.threadUnsafe || f.threadUnsafe;
    bool mismatch = false;
    // A thread name given on one side only is no mismatch; two different names are, and the first
    // is kept.
    if (!f.threadName.empty()) {
      if (g.threadName.empty())
        g.threadName = f.threadName;
      else
        mismatch = g.threadName != f.threadName;
    }
    // A single instance stated by a later module overrides an earlier 2, and 1 is never raised to
    // 2 afterwards.
    if (f.mono)
      g.rootKind = 1;
    else if (g.rootKind == 0 && (f.threadRoot || !f.threadName.empty()))
      g.rootKind = 2;
    g.groups.unionWith(groups);
    // The first list found is taken as it stands and a later list narrows it: {a, b} followed by
    // {b, c} leaves {b}. Blocked names, by contrast, add up.
    if (!g.hasAllowedList) {
      g.allowedNames = f.threadOnly;
      g.hasAllowedList = !f.threadOnly.empty();
    } else {
      for (auto it = g.allowedNames.begin(); it != g.allowedNames.end();)
        it = f.threadOnly.count(*it) ? std::next(it) : g.allowedNames.erase(it);
    }
    g.blockedNames.insert(f.threadNot.begin(), f.threadNot.end());
    // The states can be compared only once both use the model's indexes. Where the mutexes were
    // locked plays no part in the comparison.
    LockSequence state = translate(f.lockState, mutexTable);
    mismatch = mismatch || !(state == g.recordLockState);
    if (mismatch)
      noteConflict(semanticMismatches_, g, index);
  }
  // Walked bodies: the first definition is kept.
  for (size_t record = 0; record < m.functions.size(); ++record) {
    ModuleSummary::Function &f = m.functions[record];
    if (!f.walked)
      continue;
    uint32_t index = functionTable[record];
    GlobalFunction &g = *functions[index];
    // Inline functions and template instances may be defined in several modules without conflict.
    // In either case the later body's accesses and calls are not merged.
    if (g.defined) {
      if (!g.isInline && !g.isTemplateInstance)
        noteConflict(multipleDefinitions_, g, index);
      continue;
    }
    g.defined = true;
    g.relocked = translate(f.relocked, mutexTable);
    g.declaredAt = f.declaredAt;
    g.definedAt = f.definedAt;
    g.bodyLockStates = takeTranslated(f.lockStates, mutexTable, sameMutexes);
    for (ModuleSummary::Access &a : f.accesses) {
      // The key must be among the summary's variables, which were registered at the start of this
      // merge.
      uint32_t variable = variableKeys_.at(a.variableKey);
      BitSet held = translate(a.held, mutexTable);
      std::vector<AccessEntry> &entries = g.accesses[variable];
      // Accesses are grouped by kind and held mutexes, compared after translation; a match just
      // gains locations.
      auto it = std::find_if(entries.begin(), entries.end(),
                             [&](const AccessEntry &e) { return e.kind == a.kind && sameBits(e.held, held); });
      if (it == entries.end())
        entries.push_back({a.kind, std::move(held), std::move(a.locations)});
      else
        it->locations.insert(it->locations.end(), a.locations.begin(), a.locations.end());
    }
    for (auto &[callee, states] : f.calls)
      g.calls.try_emplace(functionTable[callee], takeTranslated(states, mutexTable, sameMutexes));
  }
}

void GlobalImp::checkFunctionDefinition(const clang::FunctionDecl *function) {
  if (!merged_)
    mergeAll();
  uint32_t module = currentLint().moduleNumber;
  auto multiple = multipleDefinitions_.find(module);
  auto mismatch = semanticMismatches_.find(module);
  // Leaves before the key is built, since most lookups are pointless in a module without
  // conflicts.
  if (multiple == multipleDefinitions_.end() && mismatch == semanticMismatches_.end())
    return;
  std::string key = functionKey(function);
  auto report = [&](unsigned id) {
    {
      // Guards the flag alone and is released before the message is given. The flag is set even
      // when no analyzer is there to report.
      std::lock_guard<std::mutex> guard(mutex_);
      definitionsInconsistent = true;
    }
    if (LintASTAnalyzer *analyzer = wrapUpAnalyzer())
      analyzer->diag(function->getLocation(), function, id) << static_cast<const clang::NamedDecl *>(function);
  };
  if (multiple != multipleDefinitions_.end())
    if (auto it = multiple->second.find(key); it != multiple->second.end()) {
      // The conflict entry holds the function's place in the model. Both messages can be given for
      // one function.
      const GlobalFunction &g = *functions[it->second];
      if (g.defined && !g.isInline && !g.isTemplateInstance)
        report(diag::multiple_function_definitions);
    }
  if (mismatch != semanticMismatches_.end() && mismatch->second.count(key))
    report(diag::function_semantic_mismatch);
}

namespace {
// The function test comes first because a FunctionDecl is also a DeclContext, and bodies are not
// to be entered. Classes are not entered either; members defined outside their class are met in
// the enclosing namespace or file scope. A body the parser skipped still counts as a definition.
void checkDefinitionsIn(const clang::DeclContext *context) {
  for (const clang::Decl *d : context->decls()) {
    if (const auto *f = llvm::dyn_cast<clang::FunctionDecl>(d)) {
      if (!f->isDependentContext() && (f->isThisDeclarationADefinition() || f->hasSkippedBody()))
        globalModel().checkFunctionDefinition(f);
    } else if (const auto *inner = llvm::dyn_cast<clang::DeclContext>(d)) {
      if (llvm::isa<clang::NamespaceDecl, clang::LinkageSpecDecl, clang::ExportDecl>(d))
        checkDefinitionsIn(inner);
    }
  }
}
} // namespace

// Returned by reference so that checkThreadDefinitions can set it; being thread-local, it lets
// modules wrap up on different threads without sharing an analyzer.
LintASTAnalyzer *&wrapUpAnalyzer() {
  static thread_local LintASTAnalyzer *analyzer = nullptr;
  return analyzer;
}

void checkThreadDefinitions(LintASTAnalyzer &analyzer) {
  // The flag is tested first, so nothing is merged here when it is off. The second test merges
  // what is pending, so the other modules' units should have been submitted by then.
  if (currentContext().flagValues()[Flag::tc] <= 0 || !globalModel().hasDefinitionConflicts())
    return;
  wrapUpAnalyzer() = &analyzer;
  checkDefinitionsIn(analyzer.astContext->getTranslationUnitDecl());
  // Cleared so that no later call on this thread reports through an analyzer that may be gone.
  wrapUpAnalyzer() = nullptr;
}

} // namespace tarvex::ta
