// Indirection and access checks, and the history of values behind their messages.
#include "vt/walk/FunctionWalk.h"
#include "ast/ExpressionServices.h"

namespace tarvex::vt::walk {

void FunctionWalk::noteHistory(State &s, int id, const char *text, clang::SourceLocation loc,
                 const clang::Stmt *node, uint32_t from) {
  if (!history_.enabled || s.dead)
    return;
  Cell &c = s.cells.write(id);
  c.history = history_.addOfCell(text, loc, node, c.kind, c.interval, from, c.history);
  if (!c.history)
    return;
  History::Record &r = history_.back();
  r.real = c.real;
  r.member = c.member;
  if (c.kind != CellKind::NonNull && c.kind != CellKind::MaybeNull)
    return;
  History::PointerFacts &p = history_.backPointer();
  p.buffer = c.buffer;
  p.custody = c.custody;
  if (c.buffer && !c.buffer->single && currentContext().isOn(Flag::vd))
    p.storage = uint32_t(storageTagOf(c));
  if (int pointee = pointedCell(c); pointee >= 0 && pointee < int(s.cells.size())) {
    p.hasPointee = true;
    p.pointeeKind = s.cells[pointee].kind;
    p.pointeeInterval = s.cells[pointee].interval;
  }
}

void FunctionWalk::reportHistory(uint32_t newest) {
  static constexpr unsigned kMaxHistoryLines = 20;
  if (!newest || reportingOff_)
    return;
  std::vector<uint32_t> stack{newest};
  llvm::DenseSet<uint32_t> seen;
  unsigned lines = 0;
  while (!stack.empty() && lines < kMaxHistoryLines) {
    uint32_t id = stack.back();
    stack.pop_back();
    if (!seen.insert(id).second)
      continue;
    const History::Record &r = history_[id];
    if (r.text) {
      static const History::PointerFacts kNoPointer;
      const History::PointerFacts &p = r.pointer ? history_.pointerFacts(r) : kNoPointer;
      ExprValue v;
      v.kind = r.kind;
      v.interval = history_.intervalOf(r);
      v.buffer = p.buffer;
      v.custody = p.custody;
      v.real = r.real;
      v.member = r.member;
      v.zeroTested = r.zeroTested;
      ExprValue pointee;
      pointee.kind = p.pointeeKind;
      pointee.interval = p.pointeeInterval;
      std::optional<std::string> locator = locatorText(v);
      report(r.loc, r.node, diag::vt_history_entry)
          << r.text
          << (v.real       ? floats_[v.real].toString()
              : locator    ? *locator
                           : valueText(v, p.hasPointee ? valueText(pointee, "unknown") : "unknown",
                                       p.storage));
      ++lines;
    }
    for (uint32_t link : r.links)
      if (link)
        stack.push_back(link);
  }
}

void FunctionWalk::readPendingOrUninitialized(int id, const clang::Expr *at) {
  // Read through the const state: only a pending assignment is written.
  const Cell &c = std::as_const(state_.cells)[id];
  if (c.pendingAssignment) {
    readWrites_[c.pendingAssignment] = true;
    state_.cells.write(id).pendingAssignment = nullptr;
  }
  if (c.kind != CellKind::Uninitialized && c.kind != CellKind::PossiblyUninitialized)
    return;
  if (c.loopUninitDepth && depthMark(branchDepth) > c.loopUninitDepth)
    return;
  bool likely = c.kind == CellKind::Uninitialized;
  const clang::ValueDecl *v = declOf_[id];
  report(at->getExprLoc(), at,
                 likely ? diag::vt_likely_uninit_sym : diag::vt_potentially_uninit_sym)
      << static_cast<const clang::NamedDecl *>(v);
  noteStorageAllocated(id);
  if (uninitializedUnknownAfterReport_)
    setUnknown(id);
  if (verbose_)
    threadErrs() << "walk: " << walkCounter() << "\n";
}

bool FunctionWalk::checkDeallocated(const clang::Expr *pointer, const ExprValue &value,
                                    const clang::Expr *at) {
  if (value.life == Life::Alive || state_.dead)
    return false;
  int id = cellIndex(ignoreParenImpCasts(pointer));
  // Storage deallocated on some paths only: a use in a branch entered later may be guarded
  // by a related test.
  if (value.life == Life::PossiblyFreed && (id < 0 || state_.cells[id].lifeDepth < depthMark(branchDepth)))
    return false;
  if (!frames_.empty() && branchDepth > frames_.back()->entryBranchDepth)
    return false;
  report(at->getExprLoc(), at,
         value.life == Life::Freed ? diag::vt_always_freed : diag::vt_potentially_freed);
  if (const auto *block = llvm::dyn_cast_or_null<clang::CompoundStmt>(value.deallocation))
    report(block->getRBracLoc(), block, diag::vt_deallocated_here);
  else if (value.deallocation)
    report(value.deallocation->getBeginLoc(), value.deallocation, diag::vt_deallocated_here);
  // Of storage allocated on several paths, the first path's; a local variable.
  noteAllocatedHere(value.allocation ? StorageSite(value.allocation)
                    : value.origins.own ? value.site
                    : value.pointee     ? StorageSite(value.pointee)
                                        : StorageSite());
  return true;
}

void FunctionWalk::markDeallocated(const ExprValue &value, const clang::Expr *at) {
  // The storage's own cell is gone on this path (the cell of the newest object its
  // allocation made).
  const bool newest = value.allocation && value.older == ObjectAge::Newest;
  if (int id = newest ? liveHeapCell(value.allocation) : -1; id >= 0) {
    Cell &c = state_.cells.write(id);
    setUnknown(c, IntegerType{});
    c.escaped = false;
  }
  // So are its members' (of an object a new-expression made).
  if (newest && !heapMemberSite_.empty())
    forgetCellsOf(value.allocation);
  if (state_.dead)
    return;
  auto mark = [&](Cell &c) {
    c.life = Life::Freed;
    c.deallocation = at;
  };
  if (value.source >= 0 && value.source < static_cast<int>(state_.cells.size()))
    mark(state_.cells.write(value.source));
  // Other pointers to the same object.
  if (value.allocation && (value.older != ObjectAge::OneOfSeveral || value.serial != ObjectSerial::Unknown))
    for (size_t i = 0; i < state_.cells.size(); ++i)
      if (const Cell &c = std::as_const(state_.cells)[i]; isPointerKind(c.kind) && sameHeapObject(c, value))
        mark(state_.cells.write(i));
}

void FunctionWalk::checkDeallocatedOrNull(const clang::Expr *pointer, const ExprValue &value,
                                          const clang::Expr *at) {
  if (checkDeallocated(pointer, value, at))
    return;
  if (value.kind != CellKind::MaybeNull && value.kind != CellKind::Null)
    return;
  // The variable behind casts between pointer types is the one used.
  const clang::Expr *named = ignoreParenImpCasts(pointer);
  while (const auto *cast = llvm::dyn_cast<clang::ExplicitCastExpr>(named)) {
    const clang::Expr *inner = ignoreParenImpCasts(cast->getSubExpr());
    if (!inner->getType()->isPointerType())
      break;
    named = inner;
  }
  int id = cellIndex(named);
  // Null when the loop was entered, used in a branch of its body: an earlier pass may
  // have set it.
  if (id >= 0 && state_.cells[id].loopUninitDepth && depthMark(branchDepth) > state_.cells[id].loopUninitDepth)
    return;
  if (value.kind == CellKind::MaybeNull && (id < 0 || state_.cells[id].nullDepth < depthMark(branchDepth)))
    return;
  // In a called body, a use that only some paths of the callee reach may be guarded by
  // what the caller knows and the walk does not (the state behind other arguments).
  if (!frames_.empty() && branchDepth > frames_.back()->entryBranchDepth)
    return;
  bool likely = value.kind == CellKind::Null;
  if (id >= 0) {
    // Flag up at 1: the value was reported once.
    if (nullAfterReport_ == 1 && state_.cells[id].nullReported)
      return;
    report(at->getExprLoc(), at,
                   likely ? diag::vt_always_null_sym : diag::vt_potentially_null_sym)
        << static_cast<const clang::NamedDecl *>(declOf_[id]);
    reportHistory(value.history);
    // Flag up: 2 or more, the pointer is unknown after the report; 1, its value is not
    // reported again; below 0, it is assumed not null.
    if (nullAfterReport_ >= 2) {
      setUnknown(id);
    } else if (nullAfterReport_ == 1) {
      state_.cells.write(id).nullReported = true;
    } else if (nullAfterReport_ < 0) {
      state_.cells.write(id).kind = CellKind::NonNull;
      noteHistory(state_, id, "assumption that pointer is non-null after attempted use (-fup --fup)",
                  at->getExprLoc(), at, 0);
    }
  } else {
    report(at->getExprLoc(), at,
                   likely ? diag::vt_always_null : diag::vt_potentially_null);
    reportHistory(value.history);
  }
}

void FunctionWalk::checkAccessBounds(const ExprValue &p, const clang::Expr *at) {
  if (!p.buffer || state_.dead)
    return;
  const Buffer &b = *p.buffer;
  if (reportBeforeBeginning(b, diag::negative_subscript, at)) {
    reportHistory(p.history);
    return;
  }
  Int128Interval end = b.offset.add(int128(b.elementSize));
  Int128Interval size = int128(b.size);
  TriState beyond = end.greater(size);
  bool write = at == writeTarget_;
  if (write)
    writeAfterEnd_ = b.nul >= 0 && !b.single && b.offset.min > b.nul;
  if (beyond == TriState::No) {
    // A read inside the buffer, past the terminator of its string: from the start of the
    // access to the terminator. Reading the terminator itself is fine; a write there or
    // beyond ends or extends the string.
    if (write || !b.endsEarly())
      return;
    Int128Interval terminator = int128(b.nul);
    if (end.greater(terminator) == TriState::No)
      return;
    Int128Interval distance = end.subtract(terminator).subtract(int128(b.elementSize));
    if (distance.min < 0)
      distance.min = 0;
    if (distance.isZero() == TriState::Yes)
      return;
    report(at->getExprLoc(), at, diag::vt_possible_access_beyond_null_term)
        << distance.toString() << (llvm::isa<clang::ArraySubscriptExpr>(at) ? "[]" : "*");
    return;
  }
  // Storage whose size is known only within bounds (new T[n]) may well hold the element a
  // computed index reaches: only a constant index is judged against the smallest size.
  if (beyond == TriState::Possibly && !b.size.single()) {
    const auto *subscript = llvm::dyn_cast<clang::ArraySubscriptExpr>(at);
    if (!subscript || !llvm::isa<clang::IntegerLiteral>(ignoreParenImpCasts(subscript->getIdx())))
      return;
  }
  if (reportExcess(end.subtract(size), beyond, b.size, diag::vt_always_pointer_access_oob,
                   diag::vt_potentially_pointer_access_oob, at))
    reportHistory(p.history);
}

bool FunctionWalk::reportBeforeBeginning(const Buffer &b, unsigned certain, const clang::Expr *at) {
  TriState before = b.offset.isNegative();
  if (before == TriState::No || state_.dead)
    return false;
  if (before == TriState::Possibly && b.offset.min < Int128Interval::Bound(-b.size.max))
    return false;
  report(at->getExprLoc(), at,
         before == TriState::Yes ? certain : unsigned(diag::possible_negative_subscript));
  return true;
}

void FunctionWalk::reportSingleObjectStep(const ExprValue &p, const ExprValue &n, const clang::Expr *at) {
  if (state_.dead)
    return;
  report(at->getExprLoc(), at, diag::creating_oob_pointer_offset_from_address_of_single_value);
  reportHistory(p.history);
  reportHistory(n.history);
}

bool FunctionWalk::reportExcess(Int128Interval excess, TriState beyond, const ByteSize &size, unsigned likely,
                  unsigned possibly, const clang::Expr *at) {
  if (beyond != TriState::Yes && excess.max > size.max)
    return false;
  if (excess.min < 0)
    excess.min = 0;
  if (excess.isZero() == TriState::Yes)
    return false;
  bool one = excess.isSingleValue() && excess.min == 1;
  report(at->getExprLoc(), at, beyond == TriState::Yes ? likely : possibly)
      << excess.toString() << (one ? 1 : 0);
  return true;
}

} // namespace tarvex::vt::walk
