// Custody of allocated storage, deallocation checks, and addresses of locals that
// escape.
#include "vt/walk/FunctionWalk.h"
#include "ast/ExpressionServices.h"

namespace tarvex::vt::walk {

// Judges the pointer v given to a deallocation of kind `how`. A value known to be null, or not
// known to be a pointer, is left alone. The checks run from certain to possible: an address that
// is no beginning of storage, then the one kind of storage known, then the kinds that met paths
// may have brought.
void FunctionWalk::checkDeallocation(const ExprValue &v, unsigned how, const clang::Expr *at) {
  if (state_.dead || (v.kind != CellKind::NonNull && v.kind != CellKind::MaybeNull))
    return;
  // The descriptions of the message's second selection.
  enum : unsigned { Automatic = 3, Subobject = 4, Offset = 5, ConstantAddress = 6, Static = 7 };
  // 0 stands for "nothing found", which works because the descriptions start at 3. The first test
  // that fits wins, so a moved pointer into a subobject is described as Offset.
  unsigned description = 0;
  // The offset must be known not to be 0. An offset that may or may not be 0 can still be the
  // beginning, so it does not count here.
  if ((v.buffer && !v.buffer->single && v.buffer->offset.isZero() == TriState::No) ||
      v.fixedStorage == FixedStorage::Offset)
    description = Offset;
  else if (v.fixedStorage == FixedStorage::ConstantAddress)
    description = ConstantAddress;
  else if (v.fixedStorage == FixedStorage::Subobject && !v.allocation)
    description = Subobject;
  // Returning here keeps one deallocation from being reported a second time for its kind of
  // storage.
  if (description) {
    report(at->getExprLoc(), at, diag::vt_inappropriate_dealloc) << how << description;
    noteAllocatedHere(v);
    return;
  }
  // Storage of several kinds where paths met, deallocated in a branch entered later: a
  // related test may guard the deallocation.
  if (!v.origins.empty() && v.source >= 0 && v.source < static_cast<int>(state_.cells.size()) &&
      state_.cells[v.source].originsDepth < branchDepth)
    return;
  // The storage the pointer designates (a description plus 1), then the kinds of storage
  // it may designate after paths met (673: the storage may be one of those).
  unsigned own = v.origins.own;
  // What is known of the value itself replaces the kind recorded in the origins. A local counts
  // only when the pointer is surely not null, and 0 remains where no kind is known.
  if (v.allocation && v.allocator != Allocator::None)
    own = static_cast<unsigned>(v.allocator);
  else if (v.fixedStorage == FixedStorage::Static)
    own = Static + 1;
  else if (v.kind == CellKind::NonNull && v.pointee && v.pointee->hasLocalStorage())
    own = Automatic + 1;
  // `own` is one above the numbering that `how` uses. For a local, own is 3 + 1 = 4, so 3 is
  // compared with how, and a how of 0 gives a report with description 3.
  if (own && own - 1 != how) {
    report(at->getExprLoc(), at, diag::vt_inappropriate_dealloc) << how << own - 1;
    noteAllocatedHere(v);
  }
  // Bit d of `others` stands for description d. With others = 5 (bits 0 and 2) and how = 0, bit 0
  // agrees with the deallocation and only description 2 is reported.
  for (unsigned d = 0; d < 8; ++d)
    if ((v.origins.others >> d & 1) && d != how)
      report(at->getExprLoc(), at, diag::vt_possibly_inappropriate_dealloc) << how << d;
}

// Picks one place to point at, the allocation before the named objects, and falls back on the
// recorded site when the value has none of them.
void FunctionWalk::noteAllocatedHere(const ExprValue &v) {
  if (v.allocation)
    noteAllocatedHere(v.allocation);
  else if (v.pointee)
    noteAllocatedHere(v.pointee);
  else if (v.staticPointee)
    noteAllocatedHere(v.staticPointee);
  else
    noteAllocatedHere(v.site);
}

// A site that holds neither an expression nor a variable adds no note.
void FunctionWalk::noteAllocatedHere(StorageSite site) {
  if (const auto *e = site.dyn_cast<const clang::Expr *>())
    report(e->getBeginLoc(), e, diag::note_allocated_here);
  else if (const auto *d = site.dyn_cast<const clang::VarDecl *>())
    report(d->getLocation(), d, diag::note_allocated_here);
}

// Null belongs here too: a variable holding null is still a pointer whose custody can be read or
// cleared.
bool FunctionWalk::isPointerKind(CellKind k) {
  return k == CellKind::Null || k == CellKind::NonNull || k == CellKind::MaybeNull;
}

// Clears the custody of the source cell and returns its index, so that the caller knows which
// variable gave it up. The index comes back even if the cell held no custody; -1 means there was
// no live pointer cell to take from.
int FunctionWalk::takeCustody(int source) {
  if (source < 0 || source >= static_cast<int>(state_.cells.size()) || state_.dead)
    return -1;
  Cell &c = state_.cells.write(source);
  if (!isPointerKind(c.kind))
    return -1;
  c.custody = Custody::None;
  return source;
}

// Finds the cell an assigned value came from, looking through a chained assignment: for `p = q =
// f()` the answer is the cell of q.
int FunctionWalk::assignedFrom(const ExprValue &v, const clang::Expr *rhs) const {
  if (v.source >= 0)
    return v.source;
  // In C++ the assignment is its left operand, read as any variable is.
  const auto *inner = llvm::dyn_cast<clang::BinaryOperator>(rhs->IgnoreParenImpCasts());
  // In C an assignment is a prvalue, so its value may carry no source and the left operand has to
  // be looked up. Where it is an lvalue, v.source is the only answer.
  if (!inner || inner->getOpcode() != clang::BO_Assign || !inner->isPRValue())
    return -1;
  return cellIndex(inner->getLHS());
}

void FunctionWalk::releaseCustody(const ExprValue &v) {
  if (v.source >= 0 && v.source < static_cast<int>(state_.cells.size()) && !state_.dead)
    state_.cells.write(v.source).custody = Custody::None;
}

// Marks both the variable the argument was read from and the variable whose cell the argument
// designates.
void FunctionWalk::handOver(const ExprValue &v, const ArgumentTarget &target) {
  handOver(v.source);
  // With several cells, a record or a plain address, no single pointer variable can be named as
  // the one handed over.
  if (!target.record && !target.address && target.cells.size() == 1)
    handOver(target.cells[0]);
}

void FunctionWalk::handOverDerived(const clang::Expr *e) {
  if (trackedPointers_ && !state_.dead)
    handOver(derivedFrom(e));
}

// Finds the pointer variable an address was computed from, or -1. `&p->a.b`, `&p[i].a`, `&*p`, `p
// + 2` and `2 + p` all lead to p, while `&s.a` on an object s leads to none.
int FunctionWalk::trackedDerivation(const clang::Expr *e) const {
  e = ignoreParenCasts(e);
  // An address taken with `&`, or an array member, which stands for the address of its
  // first element (`h->buf` as `&h->buf[0]`).
  const clang::Expr *x = nullptr;
  if (const auto *u = llvm::dyn_cast<clang::UnaryOperator>(e); u && u->getOpcode() == clang::UO_AddrOf)
    x = ignoreParens(u->getSubExpr());
  else if (const auto *m = llvm::dyn_cast<clang::MemberExpr>(e); m && m->getType()->isArrayType())
    x = m;
  if (x) {
    // Peels off the dots until something goes through a pointer. For `&p->a.b`, the member b is
    // reached by a dot, then a by an arrow, whose base p is the answer.
    while (const auto *m = llvm::dyn_cast<clang::MemberExpr>(x)) {
      if (m->isArrow())
        return pointerVariable(m->getBase());
      x = ignoreParens(m->getBase());
    }
    if (const auto *a = llvm::dyn_cast<clang::ArraySubscriptExpr>(x))
      return pointerVariable(a->getBase());
    if (const auto *d = llvm::dyn_cast<clang::UnaryOperator>(x); d && d->getOpcode() == clang::UO_Deref)
      return pointerVariable(d->getSubExpr());
    return -1;
  }
  // The pointer type of the result leaves out `p - q`, which is an integer. In a sum the pointer
  // may stand on either side.
  if (const auto *b = llvm::dyn_cast<clang::BinaryOperator>(e);
      b && b->isAdditiveOp() && b->getType()->isPointerType())
    return pointerVariable(b->getLHS()->getType()->isPointerType() ? b->getLHS() : b->getRHS());
  return -1;
}

// A variable without a cell in this state gives -1 at once; only other expressions go on to
// derivedFrom, so a longer chain of derivations is followed step by step.
int FunctionWalk::pointerVariable(const clang::Expr *e) const {
  e = ignoreParenCasts(e);
  if (const auto *ref = llvm::dyn_cast<clang::DeclRefExpr>(e)) {
    auto it = cellOf_.find(ref->getDecl());
    return it != cellOf_.end() && it->second < static_cast<int>(state_.cells.size()) ? it->second : -1;
  }
  return derivedFrom(e);
}

// Handing over keeps the custody value and sets a flag beside it. custodyAtExit then counts
// nothing as held, while checkCustodialTarget, which reads the custody alone, still sees it when
// the variable is overwritten.
void FunctionWalk::handOver(int id) {
  if (id < 0 || id >= static_cast<int>(state_.cells.size()) || state_.dead)
    return;
  Cell &c = state_.cells.write(id);
  if (isPointerKind(c.kind) && c.custody != Custody::None)
    c.handedOver = true;
}

// The custody that would be lost if the variable ended now. The caller must have checked that id
// has a cell in this state.
uint8_t FunctionWalk::custodyAtExit(int id) const {
  const Cell &c = state_.cells[id];
  if (!isPointerKind(c.kind) || c.kind == CellKind::Null || c.escaped || c.handedOver)
    return Custody::None;
  return c.custody;
}

// Adds the live path's custody of one variable to what earlier exits recorded. A path where the
// variable is null is skipped rather than counted as None: Held on one path and null on another
// stays Held, but Held and None become Possible.
void FunctionWalk::joinExitCustody(int id) {
  // A variable declared on another path (an earlier case of a switch) has no cell here.
  if (id >= static_cast<int>(state_.cells.size()) || state_.cells[id].kind == CellKind::Null)
    return;
  uint8_t custody = custodyAtExit(id);
  // The first path stores its value. Possible is final, since a later Held or None differs from it
  // and gives Possible again.
  auto [it, inserted] = exitCustody_.try_emplace(id, custody);
  if (!inserted && it->second != custody)
    it->second = Custody::Possible;
}

// Records the variables of every open block, not just the innermost, because the path leaves all
// of them at once. The reports wait until checkPointersAtScopeEnd closes each scope.
void FunctionWalk::noteCustodyAtExit() {
  if (!generalWalk() || state_.dead)
    return;
  for (const auto &block : blocks_)
    for (auto [v, id] : block)
      joinExitCustody(id);
}

void FunctionWalk::checkPointersAtBlockEnd(const clang::CompoundStmt *block) {
  checkPointersAtScopeEnd(block->getRBracLoc(), block);
}

// Reports each variable of the innermost block at most once, from the custody joined over the
// paths that left early and the one that reaches the end. The block must still be the last of
// blocks_.
void FunctionWalk::checkPointersAtScopeEnd(clang::SourceLocation end, const clang::Stmt *scope) {
  for (auto [v, id] : blocks_.back()) {
    if (id >= static_cast<int>(state_.cells.size()))
      continue;
    // A dead state adds nothing, but the variable is still checked: earlier exits may have left an
    // entry for it.
    if (!state_.dead)
      joinExitCustody(id);
    auto it = exitCustody_.find(id);
    if (it == exitCustody_.end())
      continue;
    uint8_t custody = it->second;
    // The entry is removed even if nothing is reported, so that a later scope end with the same id
    // does not join with these paths.
    exitCustody_.erase(it);
    if (custody == Custody::None || abandoned_)
      continue;
    report(end, scope,
           custody == Custody::Held ? diag::custodial_pointer_destroyed
                                    : diag::custodial_pointer_possibly_destroyed)
        << static_cast<const clang::NamedDecl *>(v) << (state_.cells[id].file ? 1u : 0u);
    // The history belongs to the path that reaches the end, so it is told only if there is one.
    if (!state_.dead)
      reportHistory(state_.cells[id].history);
  }
}

namespace {

/// Whether cell `o` is a pointer to the beginning of the object cell `c` designates: the
/// allocation, not moved from there (an offset known to be 0, or none).
bool pointsToSameBeginning(const Cell &o, const Cell &c) {
  // The serial and the older mark must agree as well as the allocation, since one allocating
  // expression alone does not tell apart the pieces of storage it yields.
  if (o.allocation != c.allocation || o.serial != c.serial || o.older != c.older || o.life != Life::Alive ||
      o.fixedStorage == FixedStorage::Offset)
    return false;
  // An offset range of 0 to 4 is not enough: it has to be the single value 0.
  return !o.buffer || (o.buffer->offset.isSingleValue() && o.buffer->offset.min == 0);
}

} // namespace

// Lists the other variables that still point to the beginning of the storage of cell id. Cell id
// itself may have moved away from there.
llvm::SmallVector<int, 2> FunctionWalk::sameBeginning(const State &s, int id) const {
  llvm::SmallVector<int, 2> found;
  const Cell &c = s.cells[id];
  // Without this, pointers with no known allocation would compare equal to one another.
  if (!c.allocation)
    return found;
  for (int j = 0; j < static_cast<int>(s.cells.size()); ++j)
    if (const Cell &o = s.cells[j]; j != id && isPointerKind(o.kind) && pointsToSameBeginning(o, c) &&
                                    llvm::isa<clang::VarDecl>(declOf_[j]))
      found.push_back(j);
  return found;
}

// Moves the custody to the first other variable that points to the beginning and has none yet.
// After `q = p; p++;` q can still free the storage, so it becomes the custodian and p no longer
// counts as one.
bool FunctionWalk::passCustodyToHolder(int id) {
  for (int j : sameBeginning(state_, id))
    if (std::as_const(state_.cells)[j].custody == Custody::None) {
      const uint8_t custody = std::as_const(state_.cells)[id].custody;
      state_.cells.write(j).custody = custody;
      state_.cells.write(id).custody = Custody::None;
      return true;
    }
  return false;
}

// Checks a variable that is about to lose its value while it has custody. `origin` is the cell the
// new value came from: if that is the variable itself, as in `p = p + 1`, the storage is not
// reported as leaked.
void FunctionWalk::checkCustodialTarget(int id, int origin, const clang::BinaryOperator *b, bool compound) {
  if (state_.dead || !isPointerKind(state_.cells[id].kind) || state_.cells[id].custody == Custody::None)
    return;
  // A compound assignment moves the pointer within its storage, so nothing is lost while another
  // variable keeps the beginning.
  if (compound && passCustodyToHolder(id))
    return;
  const Cell &c = state_.cells[id];
  uint32_t history = c.history;
  if (compound && c.custody == Custody::Held) {
    report(b->getOperatorLoc(), b, diag::arith_mod_of_custodian);
    reportHistory(history);
  }
  // Storage deallocated on every path (by a callee the walk followed, which freed its own
  // copy of the pointer) is not lost by assigning the pointer again.
  if (origin == id || c.kind == CellKind::Null || c.life == Life::Freed)
    return;
  report(b->getOperatorLoc(), b,
         c.custody == Custody::Held ? diag::custodial_memory_leak
                                    : diag::possible_custodial_memory_leak)
      << static_cast<const clang::NamedDecl *>(declOf_[id]);
  reportHistory(history);
}

// A reference is excluded because its address is that of the object it refers to, whose storage
// the name does not tell.
FixedStorage FunctionWalk::staticStorage(const clang::Expr *e) {
  const auto *ref = llvm::dyn_cast<clang::DeclRefExpr>(ignoreParens(e));
  const auto *v = ref ? llvm::dyn_cast<clang::VarDecl>(ref->getDecl()) : nullptr;
  return v && v->hasGlobalStorage() && !v->getType()->isReferenceType() ? FixedStorage::Static
                                                                        : FixedStorage::None;
}

// Tells whether the address of a member differs from the beginning of the storage. Through an
// arrow, a first member at offset 0 shares the address of the whole object and does not count; a
// member reached by a dot counts at any offset.
bool FunctionWalk::isSubobject(const clang::Expr *e) const {
  const auto *m = llvm::dyn_cast<clang::MemberExpr>(ignoreParens(e));
  const auto *f = m ? llvm::dyn_cast<clang::FieldDecl>(m->getMemberDecl()) : nullptr;
  // Asking for a field offset needs the layout of the record, which an invalid or dependent one
  // does not have.
  if (!f || f->getParent()->isInvalidDecl() || f->getParent()->isDependentType())
    return false;
  return !m->isArrow() || ast_.getFieldOffset(f) != 0;
}

// The casts need no check of their own, since staticStorage has just matched the same expression
// as a reference to a variable.
const clang::VarDecl *FunctionWalk::staticObject(const clang::Expr *e) {
  return staticStorage(e) == FixedStorage::Static
             ? llvm::cast<clang::VarDecl>(llvm::cast<clang::DeclRefExpr>(ignoreParens(e))->getDecl())
             : nullptr;
}

// Answers in one lookup what localObject, staticStorage and staticObject answer separately. Local
// and static storage exclude each other, so at most one of the two variables is set.
FunctionWalk::NamedStorage FunctionWalk::namedStorage(const clang::Expr *e) {
  const auto *ref = llvm::dyn_cast<clang::DeclRefExpr>(ignoreParens(e));
  const auto *v = ref ? llvm::dyn_cast<clang::VarDecl>(ref->getDecl()) : nullptr;
  if (!v || v->getType()->isReferenceType())
    return {};
  if (v->hasLocalStorage())
    return {v, FixedStorage::None, nullptr};
  return {nullptr, FixedStorage::Static, v};
}

// Finds the variable that contains a member: `a.b.c` gives a. An arrow, a subscript or a reference
// on the way gives null, because the member then lies in storage the variable does not own.
const clang::VarDecl *FunctionWalk::memberOwner(const clang::Expr *e) {
  const auto *m = llvm::dyn_cast<clang::MemberExpr>(ignoreParens(e));
  while (m && !m->isArrow()) {
    const clang::Expr *base = ignoreParenImpCasts(m->getBase());
    if (const auto *ref = llvm::dyn_cast<clang::DeclRefExpr>(base)) {
      const auto *v = llvm::dyn_cast<clang::VarDecl>(ref->getDecl());
      return v && !v->getType()->isReferenceType() ? v : nullptr;
    }
    m = llvm::dyn_cast<clang::MemberExpr>(base);
  }
  return nullptr;
}

// Parameters passed by value count as local objects as well, since they have local storage.
const clang::VarDecl *FunctionWalk::localObject(const clang::Expr *e) {
  const auto *ref = llvm::dyn_cast<clang::DeclRefExpr>(ignoreParens(e));
  const auto *v = ref ? llvm::dyn_cast<clang::VarDecl>(ref->getDecl()) : nullptr;
  if (!v || !v->hasLocalStorage() || v->getType()->isReferenceType())
    return nullptr;
  return v;
}

// Reports addresses that may outlive their object. localScopes_ gives for each local the depth of
// its scope and then the branch depth at which it was declared.
void FunctionWalk::checkAddressEscape(const clang::BinaryOperator *b, const ExprValue &v) {
  if (state_.dead)
    return;
  const clang::Expr *target = ignoreParenImpCasts(b->getLHS());
  const clang::VarDecl *targetVar = nullptr;
  if (const auto *ref = llvm::dyn_cast<clang::DeclRefExpr>(target))
    targetVar = llvm::dyn_cast<clang::VarDecl>(ref->getDecl());
  // Asked only of the assignments of an address (the front end reads the storage anew at
  // every question).
  auto staticTarget = [&] {
    // Only assignments outside any branch count, so these messages are kept to stores that are not
    // conditional.
    return targetVar && branchDepth == 0 && targetVar->hasGlobalStorage();
  };
  // The address of a reference parameter.
  if (const auto *u = llvm::dyn_cast<clang::UnaryOperator>(b->getRHS());
      u && u->getOpcode() == clang::UO_AddrOf && staticTarget())
    if (const auto *ref = llvm::dyn_cast<clang::DeclRefExpr>(u->getSubExpr()))
      if (const auto *p = llvm::dyn_cast<clang::ParmVarDecl>(ref->getDecl());
          p && p->getType()->isReferenceType())
        report(b->getExprLoc(), b,
               p->getType().getNonReferenceType().isConstQualified() ||
                       p->getType().getNonReferenceType().getCanonicalType().isConstQualified()
                   ? diag::assigning_address_refererence_parameter_to_static
                   : diag::transfering_address_of_ref_param)
            << static_cast<const clang::NamedDecl *>(p);
  // The address of a local variable declared in the branch the assignment is in, by the
  // body that holds the assignment: a called body does not know how long its caller's
  // locals live beside the storage it writes (the caller passed the address on purpose).
  if (v.kind != CellKind::NonNull || !v.pointee)
    return;
  auto local = localScopes_.find(v.pointee);
  if (local == localScopes_.end() || local->second.second != branchDepth)
    return;
  if (!frames_.empty() && local->second.first < frames_.back()->bodyScopeDepth)
    return;
  const auto *pointee = static_cast<const clang::NamedDecl *>(v.pointee);
  const auto *member = llvm::dyn_cast<clang::MemberExpr>(target);
  // One of these two messages at most is given; the check for a larger scope below is separate and
  // can add its own.
  if (member && llvm::isa<clang::CXXThisExpr>(ignoreParenImpCasts(member->getBase())))
    report(b->getExprLoc(), b, diag::assign_auto_to_this_member) << pointee;
  else if (staticTarget())
    report(b->getExprLoc(), b, diag::assigning_auto_address_to_static) << pointee;
  // A pointer of an enclosing scope: static storage, or a local of an outer block.
  if (!targetVar)
    return;
  // The target is outer if its scope is shallower: a pointer at depth 2 given the address of a
  // local at depth 3 is reported, two variables at the same depth are not. Static storage is outer
  // at any depth, also inside a branch.
  bool outer = false;
  if (targetVar->hasGlobalStorage()) {
    outer = true;
  } else if (targetVar->hasLocalStorage() && !targetVar->getType()->isReferenceType()) {
    auto t = localScopes_.find(targetVar);
    outer = t != localScopes_.end() && t->second.first < local->second.first;
  }
  if (outer)
    report(b->getExprLoc(), b, diag::vt_assign_auto_larger_scope)
        << pointee << static_cast<const clang::NamedDecl *>(targetVar);
}

// Reports a local's address that is returned by way of another variable, as in `int *p = &x;
// return p;`.
void FunctionWalk::checkReturnedAddress(const clang::Expr *returned, const ExprValue &value) {
  if (!generalWalk() || state_.dead || value.kind != CellKind::NonNull || !value.pointee ||
      !returned->getType()->isPointerType())
    return;
  const clang::VarDecl *local = value.pointee;
  if (!local->hasLocalStorage())
    return;
  const auto *ref = llvm::dyn_cast<clang::DeclRefExpr>(returned->IgnoreParenCasts());
  const auto *through = ref ? llvm::dyn_cast<clang::VarDecl>(ref->getDecl()) : nullptr;
  // `return &x;` names no variable directly and ends here, as does an array returned by its own
  // name, where `through` is the local itself.
  if (!through || through == local || cellIndex(ref) < 0)
    return;
  const auto *l = static_cast<const clang::NamedDecl *>(local);
  const auto *t = static_cast<const clang::NamedDecl *>(through);
  report(returned->getExprLoc(), returned, diag::returning_address_of_auto) << l << t;
  report(returned->getExprLoc(), returned, diag::vt_return_of_auto_through) << l << t;
}

} // namespace tarvex::vt::walk
