// The walk object: running the walk of a function, the cells of variables and record
// members, looking up the cell of an expression, forgetting values, and reporting.
#include "vt/walk/FunctionWalk.h"
#include "vt/walk/StaticWrites.h"
#include "vt/walk/UnitCache.h"

#include "ast/ExpressionServices.h"
#include "contexts/QuietUnits.h"
#include "core/RunConfig.h"
#include "diag/LintDiagnosticConsumer.h"
#include "hooks/HookRaisers.h"
#include "options/SteppingRequests.h"

#include <clang/Basic/SourceManager.h>

#include <chrono>

namespace tarvex::vt::walk {

thread_local History *currentHistory = nullptr;
thread_local FileValuePool *currentFiles = nullptr;
thread_local FloatPool *currentFloats = nullptr;
constinit thread_local unsigned branchDepth = 0;
constinit thread_local uint32_t branchSerial = 0;
thread_local bool traceWalk = false;
thread_local bool pathLocksFollowed = true;

std::vector<APSIntInterval> &wideCellIntervals() {
  static thread_local std::vector<APSIntInterval> intervals;
  return intervals;
}

namespace {

/// The storage of the history records (and their pointer facts) of the thread's last walk,
/// kept for the next one up to a bound, so that a large walk does not hold on to much memory.
thread_local std::vector<History::Record> spareRecords;
thread_local std::vector<History::PointerFacts> sparePointers;
constexpr size_t kKeptRecords = size_t(1) << 14;

/// Empties `used` and keeps its storage as the spare one where it is larger, within the bound.
template <typename T> void keepStorage(std::vector<T> &used, std::vector<T> &spare) {
  used.clear();
  if (used.capacity() <= kKeptRecords && used.capacity() > spare.capacity())
    used.swap(spare);
}

} // namespace

History::History() {
  records_.swap(spareRecords);
  pointers_.swap(sparePointers);
}

History::~History() {
  keepStorage(records_, spareRecords);
  keepStorage(pointers_, sparePointers);
}

int32_t &walkCounter() {
  static thread_local int32_t counter = 0;
  return counter;
}

void FunctionWalk::run() {
  static const unsigned historyMessage[] = {831};
  history_.enabled = canIssueAnyMessage(currentContext(), historyMessage, 1);
  currentHistory = &history_;
  currentFiles = &files_;
  currentFloats = &floats_;
  struct SourceGuard {
    SpecificWalkSource *previous = threadSpecificWalkSource();
    ~SourceGuard() { threadSpecificWalkSource() = previous; }
  } sourceGuard;
  threadSpecificWalkSource() = this;
  const LintContext &context = currentContext();
  depthLimit_ = context.valueTracking.depth;
  budget_ = kBudgetPerNode * bodySize(function_) + kBudgetBase;
  verbose_ = context.isOn(Flag::dbg_v);
  debuggerStops_ = debugger_ && debugger_->mayStop();
  stepEvents_ = debuggerStops_ || !valueTrackingStepsIdle();
  traceWalk = verbose_;
  if (verbose_)
    threadErrs() << "starting general walk of '" << function_->getNameAsString() << "' (walk "
                 << walkCounter() << ")\n";
  initializedByCalls_ = context.isOn(Flag::ai);
  advancedInference_ = context.isOn(Flag::zi);
  calleeWritesOwned_ = context.isOn(Flag::cw);
  inferencesOff_ = context.isOn(Flag::ii);
  traceInferences_ = context.flag(Flag::dbg_v) >= 2;
  zeroIsWrite_ = context.isOn(Flag::iz);
  initializationIsWrite_ = context.isOn(Flag::iw);
  integerNullness_ = context.isOn(Flag::nz);
  callsReachStaticLocals_ = context.isOn(Flag::ls);
  nullableResults_ = context.isOn(Flag::nr);
  custodyToCallees_ = context.isOn(Flag::fc);
  uninitializedUnknownAfterReport_ = context.isOn(Flag::uu);
  nullAfterReport_ = context.flag(Flag::up);
  openScopes_.assign(1, OpenScope{nullptr, function_, 1, state_.cells.size()});
  // Room for the cells of most walks (parameters, locals, statics, the called bodies'),
  // so that the vectors that describe them do not grow step by step from empty (a walk
  // mostly takes them, already that large, from the thread's last walk: no-ops then).
  constexpr size_t kCellsExpected = 64;
  declOf_.reserve(kCellsExpected);
  ownerOf_.reserve(kCellsExpected);
  integerOf_.reserve(kCellsExpected);
  memberKey_.reserve(kCellsExpected);
  // The blocks open at once, the called bodies' included: room made once (by the thread's
  // first walk) rather than grown, and its blocks moved, step by step.
  constexpr size_t kBlocksExpected = 16;
  blocks_.reserve(kBlocksExpected);
  for (const clang::ParmVarDecl *p : function_->parameters()) {
    // Parameters live as long as the function's outermost block.
    localScopes_[p] = {1, 0};
    int id = addCell(p);
    if (id < 0) {
      // A parameter of class type: its members are unknown.
      addMemberCells(p, true);
      continue;
    }
    if (unreadWriteMatters(p->getType()))
      endingParameters_.push_back({p, id});
    setUnknown(id);
    // Flag pn: a pointer parameter may be null.
    if (context.isOn(Flag::pn) && p->getType()->isPointerType())
      state_.cells.write(id).kind = CellKind::MaybeNull;
  }
  if (replay_) {
    replayPath_ = replay_->callPath;
    installReplayArguments();
  }
  ownObject_ = ownObjectRole();
  if (ownObject_ != OwnObject::None) {
    addOwnMemberCells(llvm::cast<clang::CXXMethodDecl>(function_)->getParent());
    if (const auto *constructor = llvm::dyn_cast<clang::CXXConstructorDecl>(function_))
      walkConstructorInitializers(constructor);
  }
  threads_ = ta::FunctionThreads::begin(analyzer_, function_);
  // Until here every path holds the locks of no lock taken; after the walk nothing reads them.
  struct LocksGuard {
    bool previous = pathLocksFollowed;
    ~LocksGuard() { pathLocksFollowed = previous; }
  } locksGuard;
  pathLocksFollowed = threads_ != nullptr;
  if (threads_) {
    state_.locks.current() = threads_->entryState();
    threads_->setPointeeQuery([this](const clang::Expr *e) { return heldStaticPointee(e); });
  }
  addStaticCells(function_->getBody());
  walkStmt(function_->getBody());
  if (verbose_)
    traceParametersEnd(function_);
  if (ta::FunctionThreads *t = threadsHere())
    t->atReturn(function_->getBody()->getEndLoc(), state_.locks);
  threads_.reset();
  if (!ownMemberCells_.empty() && !rewinding())
    checkOwnMembers();
}

bool FunctionWalk::trackedType(clang::QualType t) { return walkTracksType(t); }

int FunctionWalk::addCell(const clang::VarDecl *v) {
  return v && trackedType(v->getType()) && v->hasLocalStorage() ? newVariableCell(v) : -1;
}

int FunctionWalk::addCell(const clang::VarDecl *v, bool localStorage) {
  return localStorage && trackedType(v->getType()) ? newVariableCell(v) : -1;
}

int FunctionWalk::newVariableCell(const clang::VarDecl *v) {
  return newVariableCell(v, integerTypeOf(v->getType()));
}

int FunctionWalk::newVariableCell(const clang::VarDecl *v, IntegerType integer) {
  int id = newCell(v, v, integer);
  cellOf_[v] = id;
  return id;
}

void FunctionWalk::addStaticCells(const clang::Stmt *body) {
  const StaticWrites &gathered = staticWritesOf(body, generation_);
  for (const StaticWrites::Write &w : gathered.writes) {
    const clang::VarDecl *v = w.var;
    if (cellOf_.count(v))
      continue;
    int id = newCell(v, v);
    cellOf_[v] = id;
    forget(id);
    state_.cells.write(id).escaped = true;
    if (v->isStaticLocal() && !callsReachStaticLocals_ && !w.referred)
      keptStatics_.insert(id);
    if (verbose_)
      threadErrs() << "synthesizing static '" << v->getName() << "'\n'" << v->getName()
                   << "' was allocated with tag " << id + 1 << "\n";
  }
}

int FunctionWalk::newCell(const clang::ValueDecl *d, const clang::VarDecl *owner) {
  return newCell(d, owner, d ? integerTypeOf(d->getType()) : IntegerType{});
}

int FunctionWalk::newCell(const clang::ValueDecl *d, const clang::VarDecl *owner, IntegerType integer) {
  int id = static_cast<int>(declOf_.size());
  declOf_.push_back(d);
  ownerOf_.push_back(owner);
  integerOf_.push_back(integer);
  memberKey_.push_back(nullptr);
  if (state_.cells.size() == size_t(id)) {
    state_.cells.appendWritten();
  } else {
    state_.cells.resize(declOf_.size());
    state_.cells.write(id) = Cell();
  }
  return id;
}

int FunctionWalk::heapCell(const clang::Expr *allocation, clang::QualType type) {
  // Storage of unknown size that malloc and its kin return is one object of type void.
  if (type.isNull() || (!type->isVoidType() && !trackedType(type)))
    return -1;
  if (int id = allocationCell(allocation); id >= 0)
    return id;
  int id = newCell(nullptr, nullptr);
  integerOf_[id] = integerTypeOf(type);
  heapObjectOf_.resize(id + 1);
  heapObjectOf_[id] = {allocation, type};
  heapCellOf_[allocation] = id;
  return id;
}

int FunctionWalk::allocateStorage(const clang::Expr *allocation, const ExprValue &pointer,
                                  clang::QualType pointee) {
  bool buffer = pointer.buffer && !pointer.buffer->single;
  int id = heapCell(allocation, buffer ? ast_.CharTy : pointee);
  if (id < 0)
    return id;
  // Fresh, or the storage a walk of the expression allocated before: what it held is gone.
  Cell &c = state_.cells.write(id);
  setUnknown(c, IntegerType{});
  c.vague = false;
  c.escaped = true;
  // A buffer's storage as a whole is unknown, also once forgotten.
  if (buffer)
    integerOf_[id] = IntegerType{};
  else
    c.kind = CellKind::Uninitialized;
  return id;
}

int FunctionWalk::literalCell(const clang::StringLiteral *literal) {
  if (int id = allocationCell(literal); id >= 0)
    return id;
  const clang::ArrayType *array = ast_.getAsArrayType(literal->getType());
  int id = array ? heapCell(literal, array->getElementType()) : -1;
  if (id < 0)
    return id;
  integerOf_[id] = IntegerType{};
  Cell &c = state_.cells.write(id);
  setUnknown(c, IntegerType{});
  c.escaped = true;
  return id;
}

int FunctionWalk::allocationCell(const clang::Expr *allocation) const {
  auto it = heapCellOf_.find(allocation);
  if (it == heapCellOf_.end() || size_t(it->second) >= heapObjectOf_.size() ||
      heapObjectOf_[it->second].allocation != allocation ||
      size_t(it->second) >= state_.cells.size())
    return -1;
  return it->second;
}

int FunctionWalk::liveHeapCell(const clang::Expr *allocation) const {
  int id = allocationCell(allocation);
  return id >= 0 && state_.cells[id].escaped ? id : -1;
}

uint16_t FunctionWalk::newObjectAt(const clang::Expr *allocation) {
  auto [run, first] = allocationsRun_.try_emplace(allocation, 0);
  if (first)
    return 0;
  if (run->second != ObjectSerial::Unknown)
    ++run->second;
  allocationsRerun_.push_back(allocation);
  for (size_t i = 0; i < state_.cells.size(); ++i)
    if (const Cell &c = std::as_const(state_.cells)[i];
        c.allocation == allocation && c.older != ObjectAge::OneOfSeveral)
      state_.cells.write(i).older = ObjectAge::aged(c.older);
  return run->second;
}

bool FunctionWalk::designatesAllocationStart(const Cell &c) {
  // The heap cell of an allocation holds its newest object.
  return (c.kind == CellKind::NonNull || c.kind == CellKind::MaybeNull) && c.allocation &&
         c.older == ObjectAge::Newest && c.life == Life::Alive && c.fixedStorage == FixedStorage::None && !c.pointee &&
         (!c.buffer || (c.buffer->single && c.buffer->offset.isZero() == TriState::Yes));
}

int FunctionWalk::heapCellOf(const Cell &c) const {
  return designatesAllocationStart(c) ? liveHeapCell(c.allocation) : -1;
}

Tag FunctionWalk::storageTagOf(const Cell &c) const {
  if ((c.kind != CellKind::NonNull && c.kind != CellKind::MaybeNull) || c.life != Life::Alive ||
      !c.buffer || c.buffer->single)
    return 0;
  if (c.buffer->literal)
    return Tag(allocationCell(c.buffer->literal) + 1);
  if (c.pointee)
    if (auto it = arrayCellOf_.find(c.pointee); it != arrayCellOf_.end() &&
                                                size_t(it->second) < state_.cells.size() &&
                                                declOf_[it->second] == c.pointee)
      return Tag(it->second + 1);
  return c.allocation && c.older == ObjectAge::Newest ? Tag(liveHeapCell(c.allocation) + 1) : 0;
}

void FunctionWalk::addArrayCell(const clang::VarDecl *v) {
  if (!v->hasLocalStorage() || v->getType()->isDependentType())
    return;
  const clang::ConstantArrayType *array = ast_.getAsConstantArrayType(v->getType());
  std::optional<Buffer> buffer =
      array ? arrayBuffer(v->getType(), ast_.getPointerType(array->getElementType())) : std::nullopt;
  if (!buffer)
    return;
  int id = newCell(v, v);
  arrayCellOf_[v] = id;
  Cell &c = state_.cells.write(id);
  c.kind = CellKind::NonNull;
  c.buffer = buffer;
  c.pointee = v;
}

int FunctionWalk::variableCell(const clang::VarDecl *v) const {
  auto own = cellOf_.find(v);
  if (own != cellOf_.end())
    return own->second;
  auto array = arrayCellOf_.find(v);
  return array != arrayCellOf_.end() && size_t(array->second) < declOf_.size() &&
                 declOf_[array->second] == v
             ? array->second
             : -1;
}

clang::QualType FunctionWalk::cellType(int id) const {
  if (declOf_[id])
    return declOf_[id]->getType();
  return heapObjectOf_[id].type;
}

void FunctionWalk::addMemberCells(const clang::VarDecl *v, bool initialized) {
  if (v->hasLocalStorage())
    addObjectMemberCells(v, v->getType(), v, initialized);
}

bool FunctionWalk::addObjectMemberCells(const void *v, clang::QualType t, const clang::VarDecl *owner,
                                        bool initialized) {
  const std::vector<MemberEntry> *members = trackedMembers(t);
  if (!members)
    return false;
  // The map grows while the nested records get their keys below: each key's list is
  // gathered here and stored once the map holds every key (the keys enter it in the same
  // order as before, each emptied).
  memberCellsOf_[v].clear();
  llvm::SmallVector<const void *, 8> keys(members->size(), nullptr);
  // The cells of the object, then those of each nested record member, by index.
  llvm::SmallVector<int, 16> own;
  llvm::SmallVector<llvm::SmallVector<int, 4>, 4> nested;
  llvm::SmallVector<unsigned, 8> nestedAt(members->size(), 0);
  for (size_t i = 0; i < members->size(); ++i) {
    const MemberEntry &m = (*members)[i];
    const void *key = m.parent < 0 ? v : keys[m.parent];
    if (m.kind == MemberEntry::Reference) {
      memberCellOf_.erase({key, m.field});
      continue;
    }
    if (m.kind == MemberEntry::Record) {
      nestedKeys_.emplace_back();
      keys[i] = &nestedKeys_.back();
      nestedObjectOf_[{key, m.field}] = keys[i];
      memberCellsOf_[keys[i]].clear();
      nestedAt[i] = nested.size();
      nested.emplace_back();
      continue;
    }
    int id = newCell(m.field, owner);
    memberKey_[id] = key;
    memberCellOf_[{key, m.field}] = id;
    own.push_back(id);
    // The cell belongs to every nested record that contains it.
    for (int p = m.parent; p >= 0; p = (*members)[p].parent)
      nested[nestedAt[p]].push_back(id);
    if (initialized || m.field->getParent()->isUnion())
      forget(id);
    else
      state_.cells.write(id).kind = CellKind::Uninitialized;
  }
  memberCellsOf_.find(v)->second.assign(own.begin(), own.end());
  for (size_t i = 0; i < members->size(); ++i)
    if ((*members)[i].kind == MemberEntry::Record)
      if (const llvm::SmallVector<int, 4> &cells = nested[nestedAt[i]]; !cells.empty())
        memberCellsOf_.find(keys[i])->second.assign(cells.begin(), cells.end());
  return true;
}

void FunctionWalk::addHeapMemberCells(const clang::CXXNewExpr *n) {
  if (state_.dead || n->isArray() || n->getNumPlacementArgs() != 0)
    return;
  const auto *rt = n->getAllocatedType()->getAs<clang::RecordType>();
  const clang::RecordDecl *r = rt ? rt->getDecl()->getDefinition() : nullptr;
  const auto *construct = llvm::dyn_cast_or_null<clang::CXXConstructExpr>(n->getInitializer());
  const auto *list = llvm::dyn_cast_or_null<clang::InitListExpr>(n->getInitializer());
  if (!r || (construct && (!construct->getConstructor()->isTrivial() ||
                           !construct->getConstructor()->isDefaultConstructor() ||
                           construct->getNumArgs() != 0)) ||
      (!construct && !list) || n->getInitializer()->containsErrors())
    return;
  if (memberCellsOf_.count(n)) {
    // Made again: which of the objects a pointer designates is not known.
    forgetCellsOf(n);
    return;
  }
  const bool zeroed = construct && construct->requiresZeroInitialization();
  if (!addObjectMemberCells(n, n->getAllocatedType(), nullptr, list || zeroed))
    return;
  if (zeroed)
    zeroMembers(n, r);
  else if (list)
    initializeMembers(n, r, list);
  for (int id : memberCellsOf_[n]) {
    state_.cells.write(id).escaped = true;
    heapMemberSite_[id] = n;
  }
}

const void *FunctionWalk::heapObjectKey(const clang::Expr *e) const {
  const auto *ref = llvm::dyn_cast<clang::DeclRefExpr>(ignoreParenImpCasts(e));
  auto it = ref ? cellOf_.find(ref->getDecl()) : cellOf_.end();
  if (it == cellOf_.end() || it->second >= static_cast<int>(state_.cells.size()))
    return nullptr;
  const Cell &c = state_.cells[it->second];
  if (!designatesAllocationStart(c) || !llvm::isa<clang::CXXNewExpr>(c.allocation))
    return nullptr;
  return c.allocation;
}

const clang::Expr *FunctionWalk::startDesignator(const clang::Expr *e) {
  if (const auto *u = llvm::dyn_cast<clang::UnaryOperator>(e); u && u->getOpcode() == clang::UO_Deref)
    return u->getSubExpr();
  const auto *a = llvm::dyn_cast<clang::ArraySubscriptExpr>(e);
  const auto *index = a ? llvm::dyn_cast<clang::IntegerLiteral>(ignoreParenImpCasts(a->getIdx())) : nullptr;
  return index && index->getValue().isZero() ? a->getBase() : nullptr;
}

void FunctionWalk::noteStorageAllocated(int id) {
  // A member's storage is allocated with its structure variable, or by the new-expression
  // that made its object.
  if (auto it = ownerOf_[id] ? heapMemberSite_.end() : heapMemberSite_.find(id);
      it != heapMemberSite_.end())
    report(it->second->getBeginLoc(), it->second, diag::note_allocated_here);
  else
    report(storageOf(id)->getLocation(), storageOf(id), diag::note_allocated_here);
}

const void *FunctionWalk::objectKey(const clang::Expr *e) const {
  e = ignoreParens(e);
  if (const auto *ref = llvm::dyn_cast<clang::DeclRefExpr>(e))
    return ref->getDecl();
  const auto *m = llvm::dyn_cast<clang::MemberExpr>(e);
  if (!m) {
    const clang::Expr *pointer = heapMemberSite_.empty() ? nullptr : startDesignator(e);
    return pointer ? heapObjectKey(pointer) : nullptr;
  }
  const auto *field = llvm::dyn_cast<clang::FieldDecl>(m->getMemberDecl());
  if (!field || nestedObjectOf_.empty())
    return nullptr;
  const void *outer = nullptr;
  if (!m->isArrow())
    outer = objectKey(m->getBase()->IgnoreParenBaseCasts());
  else if (isThis(m->getBase()))
    outer = thisObject();
  else if (!heapMemberSite_.empty())
    outer = heapObjectKey(m->getBase());
  if (!outer)
    return nullptr;
  auto it = nestedObjectOf_.find({outer, field});
  return it == nestedObjectOf_.end() ? nullptr : it->second;
}

void FunctionWalk::writeUnionMember(int id) {
  const auto *field = llvm::dyn_cast_or_null<clang::FieldDecl>(declOf_[id]);
  const void *key = memberKey_[id];
  if (!key || !field || !field->getParent()->isUnion())
    return;
  for (const clang::FieldDecl *other : field->getParent()->fields()) {
    if (other == field)
      continue;
    if (auto it = memberCellOf_.find({key, other}); it != memberCellOf_.end() &&
                                                   it->second < static_cast<int>(state_.cells.size()))
      forget(it->second);
    if (auto it = nestedObjectOf_.find({key, other}); it != nestedObjectOf_.end())
      forgetCellsOf(it->second);
  }
}

const std::vector<int> *FunctionWalk::memberCells(const clang::Expr *e) const {
  if (memberCellsOf_.empty())
    return nullptr;
  const void *key = objectKey(ignoreParenImpCasts(e));
  if (!key)
    return nullptr;
  auto it = memberCellsOf_.find(key);
  return it == memberCellsOf_.end() ? nullptr : &it->second;
}

int FunctionWalk::parenthesizedCell(const clang::Expr *e) const {
  // What the parentheses hold is asked as such; nothing else here is a variable named.
  if (const clang::Expr *inner = ignoreParens(e); inner != e)
    return cellIndex(inner);
  return designatedCell(e);
}

int FunctionWalk::designatedCell(const clang::Expr *e) const {
  int id = -1;
  if (const auto *m = llvm::dyn_cast<clang::MemberExpr>(e)) {
    // One look at the kind of member access; C has no `this` to stand for an object.
    if (m->isArrow() && ast_.getLangOpts().CPlusPlus && isThis(m->getBase())) {
      // A member of the object `this` stands for: the walked function's own object, or
      // in a called member function the local object it was called on.
      const auto *field = llvm::dyn_cast<clang::FieldDecl>(m->getMemberDecl());
      if (!field)
        return -1;
      if (const void *object = thisObject()) {
        auto it = memberCellOf_.find({object, field});
        if (it != memberCellOf_.end())
          id = it->second;
      } else if (!thisCellOf_.empty() && thisIsOwn()) {
        auto it = thisCellOf_.find(field);
        if (it != thisCellOf_.end())
          id = it->second;
      }
    } else if (m->isArrow()) {
      if (heapMemberSite_.empty())
        return -1;
      // A member of an object on the heap whose members have cells.
      const auto *field = llvm::dyn_cast<clang::FieldDecl>(m->getMemberDecl());
      if (const void *object = field ? heapObjectKey(m->getBase()) : nullptr) {
        auto it = memberCellOf_.find({object, field});
        if (it != memberCellOf_.end())
          id = it->second;
      }
    } else {
      // A member of a local structure variable (`s.m`), one of a base class's included,
      // or of a nested record member (`s.inner.m`); none while no member has a cell.
      if (memberCellOf_.empty())
        return -1;
      const auto *field = llvm::dyn_cast<clang::FieldDecl>(m->getMemberDecl());
      const void *object = field ? objectKey(m->getBase()->IgnoreParenBaseCasts()) : nullptr;
      if (object) {
        auto it = memberCellOf_.find({object, field});
        if (it != memberCellOf_.end())
          id = it->second;
      }
    }
  } else if (const auto *u = llvm::dyn_cast<clang::UnaryOperator>(e);
             u && u->getOpcode() == clang::UO_Deref) {
    id = pointeeCell(u->getSubExpr());
  } else if (const auto *a = llvm::dyn_cast<clang::ArraySubscriptExpr>(e)) {
    // Element 0 of a pointer to a single variable is the variable.
    const auto *index = llvm::dyn_cast<clang::IntegerLiteral>(ignoreParenImpCasts(a->getIdx()));
    if (index && index->getValue().isZero())
      id = pointeeCell(a->getBase());
  } else if (const auto *b = llvm::dyn_cast<clang::BinaryOperator>(e);
             b && b->getOpcode() == clang::BO_PtrMemD) {
    id = memberPointerCell(b);
  }
  return id < static_cast<int>(state_.cells.size()) ? id : -1;
}

int FunctionWalk::pointeeCell(const clang::Expr *pointer) const {
  const auto *read = llvm::dyn_cast<clang::ImplicitCastExpr>(ignoreParens(pointer));
  if (!read || read->getCastKind() != clang::CK_LValueToRValue)
    return -1;
  const auto *ref = llvm::dyn_cast<clang::DeclRefExpr>(ignoreParens(read->getSubExpr()));
  auto it = ref ? cellOf_.find(ref->getDecl()) : cellOf_.end();
  if (it == cellOf_.end() || it->second >= static_cast<int>(state_.cells.size()))
    return -1;
  return cellOfPointee(state_.cells[it->second]);
}

int FunctionWalk::cellOfPointee(const Cell &c, bool orNull) const {
  // Storage that ended designates no cell: a use through the pointer is checked as such.
  if ((c.kind != CellKind::NonNull && !(orNull && c.kind == CellKind::MaybeNull)) || !c.pointee || !c.buffer || !c.buffer->single ||
      c.life != Life::Alive ||
      c.buffer->offset.isZero() != TriState::Yes)
    return -1;
  auto it = cellOf_.find(c.pointee);
  if (it == cellOf_.end() || it->second >= static_cast<int>(state_.cells.size()))
    return -1;
  return it->second;
}

int FunctionWalk::pointedCell(const Cell &c) const {
  int id = cellOfPointee(c, true);
  return id >= 0 ? id : heapCellOf(c);
}

std::optional<ExprValue> FunctionWalk::pointedValue(const ExprValue &v) const {
  // Only a pointer that may be non-null designates a cell: a variable's (it names the
  // variable) or an allocation's (it names the allocation).
  if ((v.kind != CellKind::NonNull && v.kind != CellKind::MaybeNull) || (!v.pointee && !v.allocation))
    return std::nullopt;
  if (int id = pointedCell(pointerCell(v)); id >= 0)
    return valueOf(state_.cells[id]);
  return std::nullopt;
}

Cell FunctionWalk::pointerCell(const ExprValue &v) {
  Cell c;
  c.kind = v.kind, c.pointee = v.pointee, c.buffer = v.buffer, c.allocation = v.allocation;
  c.older = v.older, c.serial = v.serial, c.allocator = v.allocator, c.life = v.life, c.fixedStorage = v.fixedStorage;
  return c;
}

const clang::Decl *FunctionWalk::storageOf(int id) const {
  return ownerOf_[id] ? static_cast<const clang::Decl *>(ownerOf_[id]) : declOf_[id];
}

void FunctionWalk::setUnknown(Cell &c, IntegerType integer) {
  // `isForgotten` tests what this leaves.
  c.kind = CellKind::Unknown;
  c.interval.reset();
  c.buffer.reset();
  c.pointee = nullptr;
  c.allocation = nullptr;
  c.older = ObjectAge::Newest;
  c.serial = 0;
  c.allocator = Allocator::None;
  c.origins = {};
  c.site = nullptr;
  c.uninitializedBeforeCall = false;
  c.unwrittenByCall = false;
  c.nullReported = false;
  c.history = 0;
  c.pendingAssignment = nullptr;
  c.custody = Custody::None;
  c.handedOver = false;
  c.fixedStorage = FixedStorage::None;
  c.staticPointee = nullptr;
  c.file = 0;
  c.real = 0;
  c.member = 0;
  c.life = Life::Alive;
  c.deallocation = nullptr;
  c.zeroTested = false;
  c.nonZero = false;
  c.loopUninitDepth = 0;
  if (integer.width) {
    c.kind = CellKind::Integer;
    c.interval = CellInterval::wholeRange(integer.width, integer.isUnsigned);
  }
}

void FunctionWalk::forget(int id) {
  if (!products_.empty())
    dropProducts(id);
  if (!correlations_.empty())
    dropCorrelations(id);
  // A cell forgotten before is left alone, so that paths may go on sharing it.
  if (isForgotten(state_.cells[id], integerOf_[id]))
    return;
  Cell &c = state_.cells.write(id);
  setUnknown(c, integerOf_[id]);
  c.vague = true;
}

bool FunctionWalk::isForgotten(const Cell &c, IntegerType integer) {
  // What `setUnknown` leaves, and vague.
  if (!c.vague || c.buffer || c.pointee || c.allocation || c.allocator != Allocator::None ||
      !c.origins.empty() || c.site || c.uninitializedBeforeCall || c.history ||
      c.pendingAssignment || c.custody != Custody::None || c.handedOver ||
      c.fixedStorage != FixedStorage::None || c.staticPointee || c.file || c.real || c.life != Life::Alive ||
      c.deallocation || c.zeroTested || c.nonZero || c.loopUninitDepth)
    return false;
  if (!integer.width)
    return c.kind == CellKind::Unknown && !c.interval;
  return c.kind == CellKind::Integer && c.interval && c.interval.getBitWidth() == integer.width &&
         c.interval.isUnsigned() == integer.isUnsigned && c.interval.isWholeRange();
}

void FunctionWalk::forgetEscaped(bool keepHeap) {
  // A cell forgotten is left alone by a later forget, and a kept static stays kept: the
  // chunks visited need no visit again while no cell of theirs is written. Without products
  // forgetting a cell does nothing else (with them it drops the cell's products). A heap
  // cell kept (or a member cell of a heap object) leaves its chunk unsettled. A settling
  // visit leaves every escaped cell forgotten or a kept static, and kept statics are never
  // let go: while nothing changed since, a visit of the same cells would find nothing to do.
  const bool settles = products_.empty() && !keepHeap;
  if (settles && escapedSettledAt_ == state_.cells.mark())
    return;
  forEachEscapedCell(
      state_,
      [&](size_t i) {
        if (keptStatics_.contains(static_cast<int>(i)) ||
            (keepHeap && ((i < heapObjectOf_.size() && heapObjectOf_[i].allocation) ||
                          heapMemberSite_.count(static_cast<int>(i)))))
          return;
        forget(static_cast<int>(i));
      },
      settles);
  if (settles)
    escapedSettledAt_ = state_.cells.mark();
}

void FunctionWalk::revive() {
  meetLabel();
  // A dead state may have lost its cells (a state made for no path holds none).
  state_.dead = false;
  state_.endsWithFullExpression = false;
  state_.cells.resize(declOf_.size());
  forgetAll();
}

void FunctionWalk::reviveKeepingUnreadWrites() {
  struct Unread {
    int id;
    const clang::Expr *write;
    uint16_t depth;
    uint32_t serial;
  };
  llvm::SmallVector<Unread, 4> unread;
  if (!state_.dead)
    forEachPendingCell(state_, [&](size_t i) {
      const Cell &c = std::as_const(state_.cells)[i];
      unread.push_back({static_cast<int>(i), c.pendingAssignment, c.pendingDepth, c.pendingSerial});
    });
  revive();
  for (const Unread &u : unread) {
    Cell &c = state_.cells.write(u.id);
    c.pendingAssignment = u.write;
    c.pendingDepth = u.depth;
    c.pendingSerial = u.serial;
  }
}

void FunctionWalk::forgetAll() {
  forgetEarlyEnds();
  size_t from = frames_.empty() ? 0 : frames_.back()->cellMark;
  for (size_t i = 0; i < state_.cells.size(); ++i)
    if (i >= from || std::as_const(state_.cells)[i].escaped)
      forget(static_cast<int>(i));
  for (const std::unique_ptr<CallFrame> &f : frames_)
    for (int id : f->referenceCells)
      if (id < static_cast<int>(state_.cells.size()))
        forget(id);
}

FunctionWalk::Report FunctionWalk::report(clang::SourceLocation loc, const void *node, unsigned id) {
  Report r;
  if (reportingOff_ || rewinding() || !firstInInstantiations(loc, id))
    return r;
  r.builder.emplace(analyzer_.diag(loc, node, id));
  return r;
}

bool FunctionWalk::firstInInstantiations(clang::SourceLocation loc, unsigned id) {
  if (!instantiated_)
    return true;
  bool supplemental = id == diag::note_allocated_here || id == diag::vt_history_entry ||
                      id == diag::note_previous_assignment || id == diag::note_declared_at;
  if (!supplemental)
    repeatedMessage_ =
        !analyzer_.instantiationMessages.insert({id, loc.getRawEncoding()}).second;
  return !repeatedMessage_;
}

void FunctionWalk::nestedTooDeeply(const clang::Stmt *s) {
  unexpected(s, TRVX_CONDITION_CODE); // nesting too deep
}

void FunctionWalk::unexpected(const clang::Stmt *s, uint32_t code) {
  abandoned_ = true;
  analyzer_.reportInternalCondition(code, s);
}

void FunctionWalk::unexpected(const clang::Decl *d, uint32_t code) {
  abandoned_ = true;
  analyzer_.reportInternalCondition(code, d);
}

void FunctionWalk::noteLocal(const clang::VarDecl *v, bool localStorage) {
  if (localStorage)
    localScopes_[v] = {scopeDepth_, branchDepth};
}

uint64_t FunctionWalk::bodySize(const clang::Stmt *body) const {
  // Counted as the body's writes of static variables are gathered, once per unit: every
  // body whose size a walk asks is gathered for its own walk too.
  return staticWritesOf(body, generation_).size;
}

} // namespace tarvex::vt::walk

namespace tarvex {

namespace {

/// The run's only module, whose unit leaves its walks nothing to show: no walk is made
/// (they would issue nothing, print nothing and record no call for another module).
/// Decided once per syntax tree, after the parse.
bool walksShowNothing(const clang::ASTContext &ast) {
  if (!runConfig().soleModule)
    return false;
  static thread_local unsigned generation = 0;
  static thread_local bool nothing = false;
  if (const unsigned current = unitGeneration(ast); current != generation) {
    generation = current;
    nothing = valueTrackingShowsNothingInUnit(ast.getSourceManager());
  }
  return nothing;
}

/// Flag ^H: the function's name, the walk's time in microseconds and its number.
void writeWalkTime(const clang::FunctionDecl *function, std::chrono::steady_clock::time_point start) {
  if (!currentContext().isOn(Flag::dbg_H))
    return;
  auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(
      std::chrono::steady_clock::now() - start);
  threadErrs() << function->getNameAsString() << "," << elapsed.count() << ","
               << vt::walk::walkCounter() << "\n";
}

} // namespace

int32_t &valueTrackingWalkCounter() { return vt::walk::walkCounter(); }

void runValueTracking(LintASTAnalyzer &analyzer, const clang::FunctionDecl *function) {
  if (!currentContext().isOn(Flag::dbg_t))
    return;
  if (passCounter() != 0 || currentLint().wrapUpRun) {
    // Later passes walk only the calls recorded before; a function counts as walked (and
    // has its ^H line) whether or not any of its calls is replayed.
    if (function->getBody() && !function->isInvalidDecl() && !function->isDependentContext() &&
        function->isThisDeclarationADefinition()) {
      auto start = std::chrono::steady_clock::now();
      ++vt::walk::walkCounter();
      vt::walk::branchDepth = 0;
      vt::walk::replayRecordedCalls(analyzer, function);
      writeWalkTime(function, start);
    }
    return;
  }
  // Templates are walked in their instantiations (the patterns are dependent); library
  // functions only under ++flf.
  if (!function->getBody() || function->isInvalidDecl() || function->isDependentContext())
    return;
  if (currentContext().flagValues()[Flag::lf] <= 1 && isLibraryDecl(function))
    return;
  if (walksShowNothing(*analyzer.astContext))
    return;
  // After a front-end error in the body the tree holds only what the front end could
  // make of it: the user sees the error, not what the walk would read from the rest.
  if (!frontEndErrorLocations().empty()) {
    const clang::SourceManager &sm = analyzer.astContext->getSourceManager();
    clang::SourceRange body = function->getBody()->getSourceRange();
    clang::SourceLocation b = sm.getExpansionLoc(body.getBegin());
    clang::SourceLocation e = sm.getExpansionLoc(body.getEnd());
    for (auto [manager, error] : frontEndErrorLocations()) {
      if (manager != &sm)
        continue;
      error = sm.getExpansionLoc(error);
      if (!sm.isBeforeInTranslationUnit(error, b) && !sm.isBeforeInTranslationUnit(e, error))
        return;
    }
  }
  // The walks of the thread are numbered from 1; -stop-at-walk stops the debugger in one.
  int32_t &walkCounter = vt::walk::walkCounter();
  const LintContext &context = currentContext();
  auto start = std::chrono::steady_clock::now();
  vt::Debugger debugger(++walkCounter == context.valueTracking.stopAtWalk);
  debugger.setMayStop(context.isOn(Flag::vd) || steppingInLintComments());
  for (;;) {
    vt::walk::branchDepth = 0;
    vt::walk::FunctionWalk walk(analyzer, function);
    walk.setDebugger(&debugger);
    walk.run();
    if (!debugger.rewinding())
      break;
    // A rewind: the walk runs again from the beginning up to the step before.
    debugger.beginReplay();
  }
  writeWalkTime(function, start);
}

} // namespace tarvex
