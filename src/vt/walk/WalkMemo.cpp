// Kept walks of called bodies: when a walk may be kept, keeping it, and taking it again.
#include "vt/walk/FunctionWalk.h"

#include "ast/ExpressionServices.h"
#include "hooks/HookRaisers.h"

#include <algorithm>

namespace tarvex::vt::walk {

namespace {
// Width and signedness come before the bounds, so `==` is reached only for intervals of the same
// integer form; 0..5 in 8 bits and 0..5 in 32 bits differ. Two empty optionals are equal, an empty
// and a full one are not.
bool sameOptionalInterval(const std::optional<APSIntInterval> &a, const std::optional<APSIntInterval> &b) {
  if (!a || !b)
    return !a && !b;
  return a->getBitWidth() == b->getBitWidth() && a->isUnsigned() == b->isUnsigned() && *a == *b;
}

bool sameOptionalBuffer(const std::optional<Buffer> &a, const std::optional<Buffer> &b) {
  if (!a || !b)
    return !a && !b;
  return a->size == b->size && a->elementSize == b->elementSize && a->single == b->single &&
         a->nul == b->nul && a->offset == b->offset;
}

// Keeps the order of first insertion and searches linearly, which suits the short lists a
// recording gathers.
template <typename T, unsigned N> void addOnce(llvm::SmallVector<T, N> &to, T item) {
  if (std::find(to.begin(), to.end(), item) == to.end())
    to.push_back(item);
}

template <typename T, unsigned N, unsigned M>
void addAllOnce(llvm::SmallVector<T, N> &to, const llvm::SmallVector<T, M> &from) {
  for (T item : from)
    addOnce(to, item);
}

} // namespace

// Histories 5 and 9 match because records link to an argument by its position, and `takeKeptWalk`
// puts in the later call's own id. Histories 0 and 5 do not match: a missing history is kept as
// link 0, which could not be turned back into the history the later argument has.
bool sameArgument(const ExprValue &a, const ExprValue &b) {
  return a.kind == b.kind && sameOptionalInterval(a.interval, b.interval) &&
         sameOptionalBuffer(a.buffer, b.buffer) && a.pointee == b.pointee &&
         a.staticPointee == b.staticPointee && a.allocation == b.allocation &&
         a.allocator == b.allocator && a.otherAllocator == b.otherAllocator &&
         (a.history != 0) == (b.history != 0) && a.vague == b.vague &&
         a.zeroTested == b.zeroTested && a.custody == b.custody && a.life == b.life &&
         a.deallocation == b.deallocation && a.fixedStorage == b.fixedStorage &&
         a.file == b.file && a.real == b.real && a.member == b.member;
}

bool sameKey(const MemoKey &a, const MemoKey &b) {
  if (a.context != b.context || a.pass != b.pass || a.resultType != b.resultType ||
      a.glvalue != b.glvalue || a.branchDepth != b.branchDepth || a.scopeDepth != b.scopeDepth ||
      a.level != b.level || a.depthLimit != b.depthLimit || a.instantiated != b.instantiated ||
      a.reportingOff != b.reportingOff || a.insideTry != b.insideTry ||
      a.history != b.history ||
      a.arguments.size() != b.arguments.size())
    return false;
  // The sizes were found equal above, so `i` is in range for both lists.
  for (size_t i = 0; i < a.arguments.size(); ++i)
    if (!sameArgument(a.arguments[i], b.arguments[i]))
      return false;
  return true;
}

namespace {
// One cache per thread, so its lookups and changes need no lock.
thread_local MemoCache threadMemoCache;
} // namespace

MemoCache &MemoCache::forThread(unsigned generation) {
  MemoCache &cache = threadMemoCache;
  // The map's keys and the entries hold pointers into one syntax tree, so nothing may outlive a
  // change of generation.
  if (cache.generation_ != generation) {
    cache.clear();
    cache.generation_ = generation;
  }
  return cache;
}

// Assigning an empty map gives back the bucket storage too, which `clear` may hold on to. The
// counts and the `given` marks go with it, so a definition given up before is kept again if the
// thread walks on.
void MemoCache::releaseForThread() { threadMemoCache.definitions_ = {}; }

// The pointer leads into the map: keeping a walk of another definition may move it. It is null for
// a definition without a record, and leads to an empty list for one just given up.
const std::vector<std::unique_ptr<MemoEntry>> *MemoCache::entries(const clang::FunctionDecl *definition) const {
  auto it = definitions_.find(definition);
  return it == definitions_.end() ? nullptr : &it->second.entries;
}

void MemoCache::keep(const clang::FunctionDecl *definition, std::unique_ptr<MemoEntry> entry) {
  Definition &d = definitions_[definition];
  // Entries stand oldest first, so the front one makes room; `takeKeptWalk` reads the list from
  // the other end.
  if (d.entries.size() >= kPerDefinition)
    d.entries.erase(d.entries.begin());
  d.entries.push_back(std::move(entry));
  // The counts run over the cache's whole life for this tree. At the 8th kept walk one taken walk
  // gives 4 < 8 and the definition is given up; two give 8 < 8, which is false, and it stays. At
  // the 16th, four are needed.
  if (++d.kept % kJudgedAfter == 0 && d.taken * kTakenEvery < d.kept) {
    d.given = true;
    // Only the entries go. The record itself stays with `given` set, which is what makes `keeps`
    // answer no from now on.
    d.entries.clear();
  }
}

void MemoCache::taken(const clang::FunctionDecl *definition) { ++definitions_[definition].taken; }

bool MemoCache::keeps(const clang::FunctionDecl *definition) const {
  auto it = definitions_.find(definition);
  return it == definitions_.end() || !it->second.given;
}

// The reference leads into a `DenseMap`, so it holds only until a call for another function
// inserts there; use it up before asking again. A function without a body gives an empty list.
const llvm::SmallVector<const clang::VarDecl *, 8> &FunctionWalk::globalsNamedIn(const clang::FunctionDecl *f) const {
  // Kept for the unit's syntax tree, as the sizes of bodies are.
  static thread_local unsigned generation = 0;
  static thread_local llvm::DenseMap<const clang::FunctionDecl *, llvm::SmallVector<const clang::VarDecl *, 8>> named;
  if (const unsigned current = unitGeneration(ast_); current != generation) {
    named.clear();
    generation = current;
  }
  auto [it, inserted] = named.try_emplace(f);
  if (!inserted)
    return it->second;
  llvm::SmallVector<const clang::VarDecl *, 8> found;
  llvm::SmallPtrSet<const clang::VarDecl *, 8> seen;
  llvm::SmallVector<const clang::Stmt *, 64> stack{f->getBody()};
  while (!stack.empty()) {
    const clang::Stmt *s = stack.pop_back_val();
    // Clang gives null children for absent parts, such as the missing initializer of a `for`.
    if (!s)
      continue;
    // Static storage takes in static locals and static data members as well as variables at
    // namespace scope. `seen` keeps a variable named twice from being listed twice.
    if (const auto *ref = llvm::dyn_cast<clang::DeclRefExpr>(s))
      if (const auto *v = llvm::dyn_cast<clang::VarDecl>(ref->getDecl());
          v && v->hasGlobalStorage() && seen.insert(v).second)
        found.push_back(v);
    for (const clang::Stmt *child : s->children())
      stack.push_back(child);
  }
  // The map may have grown since `it` was found.
  return named[f] = std::move(found);
}

// The key says nothing of the values of globals. A body that names a global for which this walk
// has a cell could read or change that cell, so its result would hold for this caller only. Asked
// both before a walk is kept and before it is taken.
bool FunctionWalk::namesCelledGlobal(llvm::ArrayRef<const clang::FunctionDecl *> walked) const {
  if (!globalCells_)
    return false;
  for (const clang::FunctionDecl *f : walked)
    for (const clang::VarDecl *g : globalsNamedIn(f))
      if (cellOf_.count(g))
        return true;
  return false;
}

// Decides before the walk and fills `key` only once every refusal is passed; on false the key is
// untouched. A yes is provisional: `endWalkOfBody` still drops the walk if it did something that
// cannot be repeated.
bool FunctionWalk::memoEligible(const clang::FunctionDecl *definition, const clang::Expr *call,
                                unsigned skip, const std::vector<ExprValue> &values, bool ownThis,
                                const clang::Decl *object, MemoKey &key) const {
  // What the walk shows or hands to others as it goes, and the walks of an object's
  // members, are not kept.
  if (verbose_ || traceInferences_ || threads_ || calleeWritesOwned_ || !staticInits_.empty() ||
      ownThis || object || replay_)
    return false;
  // Taking a kept walk passes over the body's steps, so there would be nothing to stop at, rewind
  // or show.
  if (debugger_ && (debugger_->mayStop() || debugger_->rewinding()))
    return false;
  if (isProgressShown(ProgressKind::SpecificWalk) || valueTrackingStepsObserved())
    return false;
  if (call == conditionCall_ && definition->getReturnType()->isBooleanType())
    return false;
  if (!MemoCache::forThread(unitGeneration(ast_)).keeps(definition))
    return false;
  // `endWalkOfBody` drops a walk that ends abandoned, dead or with early array ends, so starting
  // from such a state could not lead to a kept result.
  if (abandoned_ || state_.dead || state_.earlyEnds || !state_.arrayEnds.empty() ||
      state_.cells.size() != declOf_.size())
    return false;
  // A reference parameter names an object of the caller, which the body can read and write; the
  // argument values in the key do not pin that down.
  for (const clang::ParmVarDecl *p : definition->parameters())
    if (p->getType()->isReferenceType())
      return false;
  const size_t mark = state_.cells.size();
  // Products of cells past the caller's would name the walk's own cells.
  for (const std::array<int, 3> &p : products_)
    for (int id : p)
      if (size_t(id) >= mark)
        return false;
  // Streams, floating values and member pointers are numbered per walk.
  for (size_t i = skip; i < values.size(); ++i)
    if (values[i].file || values[i].real || values[i].member)
      return false;
  key.context = &currentContext();
  key.pass = passCounter();
  // The canonical type lets calls match whose result types differ only in the typedef they are
  // spelled with.
  key.resultType = call->getType().getCanonicalType().getAsOpaquePtr();
  key.glvalue = call->isGLValue();
  // The depths of branches and scopes the walk notes are compared with each other, and
  // with the depths of the caller's local variables an argument points to; without those,
  // only whether the call is outside every branch counts.
  bool pointees = false;
  for (size_t i = skip; i < values.size(); ++i)
    pointees = pointees || values[i].pointee;
  // Without pointees, depth 0 gives 0 and depth 3 gives 1; with them, 0 gives 2 and 3 gives 5.
  // Adding 2 keeps the exact depths apart from the plain yes or no.
  key.branchDepth = pointees ? branchDepth + 2 : branchDepth != 0;
  key.scopeDepth = pointees ? scopeDepth_ : 0;
  key.level = static_cast<unsigned>(frames_.size() + replayPath_.size());
  key.depthLimit = depthLimit_;
  key.instantiated = instantiated_ || definition->getTemplateInstantiationPattern() != nullptr;
  key.reportingOff = reportingOff_ != 0;
  key.insideTry = insideTry_ != 0;
  // A walk made without history has no records to hand to a call that wants them.
  key.history = history_.enabled;
  // Position i here is `values[skip + i]`, the numbering `kArgumentLink` uses, so recording and
  // taking must agree on `skip`.
  key.arguments.assign(values.begin() + skip, values.end());
  return true;
}

bool FunctionWalk::sweepsLeaveAlone(const MemoEntry &e) const {
  // The sweep's own reads.
  CellSweep sweep(0);
  // What the sweeps that forget escaped cells do is done again (`forgetAsKept`); the others
  // must find nothing to change. A cell forgotten later in the walk may have met another
  // sweep before: it is judged as it is now.
  const size_t mark = state_.cells.size();
  for (size_t i = 0; i < mark; ++i) {
    const Cell &c = state_.cells[i];
    // The same test as `quietChunk`: a cell tested for zero is refused whatever its depth, because
    // a merge would rewrite `zeroDepth` to the depth it happens at. If `sameCellMergeChanges`
    // learns of another field, this test has to follow.
    if ((e.sweeps & Sweep::Merge) &&
        (c.zeroTested || ((c.kind == CellKind::Uninitialized ||
                           c.kind == CellKind::PossiblyUninitialized) && c.interval)))
      return false;
    if ((e.sweeps & Sweep::ClearPending) && c.pendingAssignment)
      return false;
    if ((e.sweeps & Sweep::MaybeNullEnded) && c.kind == CellKind::MaybeNull)
      return false;
    if ((e.sweeps & Sweep::EarlyEnds) && c.buffer && c.buffer->endsEarly())
      return false;
    // An allocation is known by its expression, so a caller may already hold a pointer from an
    // earlier run of the same body. Pointers to allocations the walk did not release do not stand
    // in the way.
    if ((e.sweeps & Sweep::Deallocated) && c.allocation && isPointerKind(c.kind) &&
        std::find(e.released.begin(), e.released.end(), c.allocation) != e.released.end())
      return false;
  }
  return true;
}

// Asks what the key cannot tell, as it depends on where the later call stands. The scan over the
// caller's cells comes last because it costs the most.
bool FunctionWalk::mayTake(const MemoEntry &e) const {
  // The first test keeps the subtraction from going below zero. With a budget of 1000 and 900
  // nodes counted, a walk that needs 150 is refused and walked afresh.
  if (nodes_ > budget_ || budget_ - nodes_ < e.budgetNeed)
    return false;
  if (depth_ + e.depthNeed + kDepthReserve > kMaxDepth)
    return false;
  // The function being walked has no frame in `frames_`, so it is compared on its own. Canonical
  // declarations make redeclarations of one function equal.
  const clang::FunctionDecl *self = function_->getCanonicalDecl();
  for (const clang::FunctionDecl *d : e.recursionAsked) {
    if (d == self)
      return false;
    for (const std::unique_ptr<CallFrame> &f : frames_)
      if (f->callee->getCanonicalDecl() == d)
        return false;
  }
  if (namesCelledGlobal(e.walked))
    return false;
  return !e.sweeps || sweepsLeaveAlone(e);
}

// `ForgetAll` is the stronger of the two: it also forgets the escaped cells that `keptStatics_`
// spares, and the cells noted as references by the frames.
void FunctionWalk::forgetAsKept(uint32_t sweeps) {
  const bool all = sweeps & Sweep::ForgetAll;
  if (!all && !(sweeps & Sweep::ForgetEscaped))
    return;
  CellSweep sweep(sweeps & (Sweep::ForgetEscaped | Sweep::ForgetAll));
  // The caller's part of `forgetEscaped` and `forgetAll`.
  for (size_t i = 0; i < state_.cells.size(); ++i)
    if (std::as_const(state_.cells)[i].escaped && (all || !keptStatics_.contains(static_cast<int>(i))))
      forget(static_cast<int>(i));
  if (all)
    for (const std::unique_ptr<CallFrame> &f : frames_)
      for (int id : f->referenceCells)
        if (id < static_cast<int>(state_.cells.size()))
          forget(id);
}

// Returns nothing, with the walk's state unchanged, if no entry fits. Otherwise it leaves behind
// what walking the body would have: nodes, depth, sweeps, history records and the last subscript,
// write target and condition history.
std::optional<ExprValue> FunctionWalk::takeKeptWalk(const clang::FunctionDecl *definition, const MemoKey &key,
                                                    const clang::Expr *call,
                                                    llvm::ArrayRef<const clang::Expr *> args,
                                                    unsigned skip, const std::vector<ExprValue> &values) {
  const std::vector<std::unique_ptr<MemoEntry>> *list =
      MemoCache::forThread(unitGeneration(ast_)).entries(definition);
  if (!list)
    return std::nullopt;
  const MemoEntry *found = nullptr;
  // Newest first. Several entries may share a key, since a walk refused by `mayTake` is made again
  // and kept beside the old one.
  for (auto it = list->rbegin(); it != list->rend() && !found; ++it)
    if (sameKey((*it)->key, key) && mayTake(**it))
      found = it->get();
  if (!found)
    return std::nullopt;
  // The definition has a record already, so this inserts nothing and `list` and `found` stay good.
  MemoCache::forThread(unitGeneration(ast_)).taken(definition);
  const MemoEntry &e = *found;
  conditionCall_ = nullptr;
  // A kept walk inside one being recorded stands for the walk it replaces.
  CellWatch::sweeps |= e.sweeps;
  maxDepthSeen_ = std::max(maxDepthSeen_, depth_ + e.depthNeed);
  if (!memoRecordings_.empty()) {
    MemoRecording &outer = memoRecordings_.back();
    // Must come before `nodes_` grows below, as `budgetNeed` counts from the start of the walk.
    // With 500 nodes counted and a need of 120 the reach is 620; an outer walk begun at 400 then
    // needs 220.
    outer.reach = std::max(outer.reach, nodes_ + e.budgetNeed);
    addAllOnce(outer.asked, e.recursionAsked);
    addAllOnce(outer.released, e.released);
    addAllOnce(outer.walked, e.walked);
  }
  nodes_ += e.nodes;
  forgetAsKept(e.sweeps);
  const uint32_t base = history_.size();
  // Undoes the coding of `endWalkOfBody`. Ids start at 1, so with 40 records present code 3
  // becomes 43, while `kArgumentLink | 1` becomes the history of the second argument. The flag has
  // to be looked at before the base is added.
  auto relink = [&](uint32_t code) -> uint32_t {
    if (!code)
      return 0;
    if (code & MemoEntry::kArgumentLink)
      return values[skip + (code & ~MemoEntry::kArgumentLink)].history;
    return base + code;
  };
  for (const History::Record &kept : e.records) {
    History::Record r = kept;
    for (uint32_t &link : r.links)
      link = relink(link);
    // Records that name the recorded call or one of its arguments are turned to the expressions of
    // this call; nodes inside the body are the same for both and stay.
    if (r.node == e.call)
      r.node = call;
    else
      for (size_t i = 0; i < e.argumentExprs.size() && i < args.size(); ++i)
        if (r.node == e.argumentExprs[i]) {
          r.node = args[i];
          break;
        }
    history_.append(r);
  }
  if (e.setsSubscript)
    lastSubscript_ = e.lastSubscript, lastIndex_ = e.lastIndex;
  if (e.setsWriteTarget)
    writeTarget_ = e.writeTarget, writeAfterEnd_ = e.writeAfterEnd;
  if (e.setsConditionHistory)
    conditionHistory_ = relink(e.conditionHistory);
  ExprValue result = e.result;
  result.history = relink(e.result.history);
  // Moves a cell of the walk to where this call's cells would begin: recorded at mark 10, source
  // 12 becomes 27 when the caller has 25 cells. `endWalkOfBody` keeps no source below the mark, so
  // the difference is not negative.
  if (result.source >= 0)
    result.source = static_cast<int>(state_.cells.size() + (size_t(result.source) - e.mark));
  return result;
}

// True means a recording was opened, and `endWalkOfBody` must then be called for it once,
// innermost first. A body walked without a key is still noted on the recording around it, which
// has to know every body whose globals matter.
bool FunctionWalk::beginWalkOfBody(const clang::FunctionDecl *definition, std::optional<MemoKey> key,
                                   size_t mark, const clang::Expr *call,
                                   llvm::ArrayRef<const clang::Expr *> args, unsigned) {
  if (!memoRecordings_.empty())
    addOnce(memoRecordings_.back().walked, definition);
  if (!key)
    return false;
  MemoRecording r;
  r.entry = std::make_unique<MemoEntry>();
  r.entry->key = std::move(*key);
  r.entry->call = call;
  r.entry->argumentExprs.assign(args.begin(), args.end());
  r.mark = mark;
  r.entryNodes = nodes_;
  r.entryDepth = depth_;
  r.frameIndex = frames_.size();
  r.walked.push_back(definition);
  r.readBelow = CellWatch::readBelow;
  r.writeBelow = CellWatch::writeBelow;
  r.lowest = CellWatch::lowest;
  r.sweeps = CellWatch::sweeps;
  r.maxDepth = maxDepthSeen_;
  r.historyBase = history_.size();
  r.files = files_.size();
  r.memberLocators = memberLocators_.size();
  r.nestedKeys = nestedKeys_.size();
  r.trackedPointers = trackedPointers_;
  r.exitCustody = exitCustody_.size();
  r.products = products_;
  r.conditionStates = conditionCallStates_.has_value();
  r.lastSubscript = lastSubscript_;
  r.lastIndex = lastIndex_;
  r.writeTarget = writeTarget_;
  r.writeAfterEnd = writeAfterEnd_;
  r.conditionHistory = conditionHistory_;
  memoRecordings_.push_back(std::move(r));
  // From here the watch is this walk's own: the caller's cells are those below `mark`, and the
  // largest value of `lowest` stands for none touched. The values saved above come back at the
  // end.
  CellWatch::readBelow = CellWatch::writeBelow = mark;
  CellWatch::lowest = std::numeric_limits<size_t>::max();
  CellWatch::sweeps = 0;
  // Starting again from the present depth measures this walk alone; begun at 4 and reaching 7, it
  // needs 3.
  maxDepthSeen_ = depth_;
  return true;
}

// Closes the innermost recording, so one must be open. The watch is restored and the findings go
// to the outer recording before anything can drop this one, because the outer walk contains this
// walk whether or not it is kept.
void FunctionWalk::endWalkOfBody(const clang::FunctionDecl *definition, const ExprValue &result,
                                 const std::vector<ExprValue> &values, unsigned skip) {
  MemoRecording r = std::move(memoRecordings_.back());
  memoRecordings_.pop_back();
  const size_t lowest = CellWatch::lowest;
  const uint32_t sweeps = CellWatch::sweeps;
  const unsigned deepest = maxDepthSeen_;
  CellWatch::readBelow = r.readBelow;
  CellWatch::writeBelow = r.writeBelow;
  // The lower of the two counts for the outer walk. A read of cell 15 inside an inner walk with
  // mark 20 drops the inner one, but not an outer one with mark 10, for which cell 15 is its own.
  CellWatch::lowest = std::min(r.lowest, lowest);
  CellWatch::sweeps = r.sweeps | sweeps;
  maxDepthSeen_ = std::max(r.maxDepth, deepest);
  if (!memoRecordings_.empty()) {
    MemoRecording &outer = memoRecordings_.back();
    outer.reach = std::max(outer.reach, r.reach);
    addAllOnce(outer.asked, r.asked);
    addAllOnce(outer.released, r.released);
    addAllOnce(outer.walked, r.walked);
  }
  // Each of these is an effect a later call could not repeat from the entry, or a touch of the
  // caller's cells.
  if (r.spoilt || lowest < r.mark || abandoned_ || state_.dead || state_.earlyEnds ||
      !state_.arrayEnds.empty() || products_ != r.products ||
      memberLocators_.size() != r.memberLocators || nestedKeys_.size() != r.nestedKeys ||
      trackedPointers_ != r.trackedPointers || exitCustody_.size() != r.exitCustody ||
      conditionCallStates_.has_value() != r.conditionStates)
    return;
  // The result names no stream, floating value or member pointer of this walk, and no
  // cell of the caller.
  if (result.file || result.real || result.member ||
      (result.source >= 0 && size_t(result.source) < r.mark))
    return;
  if (namesCelledGlobal(r.walked))
    return;
  MemoEntry &e = *r.entry;
  const uint32_t base = r.historyBase;
  bool linked = true;
  // With base 40, id 43 becomes 3. Id 7, older than the walk, becomes `kArgumentLink | 1` if only
  // the second argument has it. If two arguments share it, or none has it, the link is ambiguous:
  // a later call may give those arguments different histories, so the walk is not kept.
  auto code = [&](uint32_t id) -> uint32_t {
    if (!id)
      return 0;
    if (id > base)
      return id - base;
    // An older record is the history of exactly one argument.
    uint32_t found = 0;
    unsigned count = 0;
    for (size_t i = skip; i < values.size(); ++i)
      if (values[i].history == id)
        found = MemoEntry::kArgumentLink | static_cast<uint32_t>(i - skip), ++count;
    if (count != 1)
      linked = false;
    return found;
  };
  for (uint32_t id = base + 1; id <= history_.size(); ++id) {
    // A copy, since only the kept record gets coded links; the history itself goes on being used.
    History::Record rec = history_[id];
    for (uint32_t &link : rec.links)
      link = code(link);
    e.records.push_back(std::move(rec));
  }
  e.result = result;
  e.result.history = code(result.history);
  if (conditionHistory_ != r.conditionHistory) {
    e.setsConditionHistory = true;
    e.conditionHistory = code(conditionHistory_);
  }
  // Asked only after the records, the result and the condition history are coded, as any of them
  // can clear `linked`.
  if (!linked)
    return;
  // Noted only on a change; otherwise a later call would have its own last subscript overwritten
  // by an old one.
  if (lastSubscript_ != r.lastSubscript || !sameOptionalInterval(lastIndex_, r.lastIndex)) {
    e.setsSubscript = true;
    e.lastSubscript = lastSubscript_;
    e.lastIndex = lastIndex_;
  }
  if (writeTarget_ != r.writeTarget || writeAfterEnd_ != r.writeAfterEnd) {
    e.setsWriteTarget = true;
    e.writeTarget = writeTarget_;
    e.writeAfterEnd = writeAfterEnd_;
  }
  e.nodes = nodes_ - r.entryNodes;
  // `reach` stays 0 when no body was walked inside, and the need is then 0 instead of a wrapped
  // difference.
  e.budgetNeed = r.reach > r.entryNodes ? r.reach - r.entryNodes : 0;
  e.depthNeed = deepest - r.entryDepth;
  e.recursionAsked = std::move(r.asked);
  e.walked = std::move(r.walked);
  e.sweeps = sweeps;
  e.released = std::move(r.released);
  e.mark = r.mark;
  // Has to be the last step: `keep` may judge the definition and free the entry at once, after
  // which `e` refers to nothing.
  MemoCache::forThread(unitGeneration(ast_)).keep(definition, std::move(r.entry));
}

// Needs an open recording and a canonical declaration. The question is noted on the innermost
// recording only; `endWalkOfBody` passes it outwards.
void FunctionWalk::noteRecursionAsked(const clang::FunctionDecl *canonical) const {
  addOnce(memoRecordings_.back().asked, canonical);
  // A walk around the recorded one answers: the answer depends on where the call is.
  const bool self = canonical == function_->getCanonicalDecl();
  // Each recording is judged by the frames around it. With frames A, B, C and recordings of B and
  // C, asking about B spoils the one of C, which has B around it, but not the one of B, which has
  // only A. Asking about A spoils both.
  for (MemoRecording &r : memoRecordings_) {
    bool outer = self;
    for (size_t k = 0; k < r.frameIndex && k < frames_.size() && !outer; ++k)
      outer = frames_[k]->callee->getCanonicalDecl() == canonical;
    if (outer)
      r.spoilt = true;
  }
}

// Outside a recording there is nothing to note. Inside one the innermost gets the allocation, and
// the outer ones receive it as the inner ones close.
void FunctionWalk::noteReleased(const clang::Expr *allocation) {
  if (!memoRecordings_.empty())
    addOnce(memoRecordings_.back().released, allocation);
}

} // namespace tarvex::vt::walk
