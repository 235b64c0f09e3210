// Statements: dispatch, declarations, if chains and try blocks.
#include "vt/walk/FunctionWalk.h"
#include "vt/walk/CalleeFacts.h"

#include "diag/LintDiagnosticConsumer.h"
#include "hooks/HookRaisers.h"

#include "clang/Lex/Lexer.h"

namespace tarvex::vt::walk {

void FunctionWalk::walkStmt(const clang::Stmt *s) {
  if (!s || abandoned_)
    return;
  DepthGuard guard{depth_};
  if (!enter(s))
    return;
  ++nodes_;
  if (stepEvents_ && !llvm::isa<clang::CompoundStmt>(s))
    raiseValueTrackingStepEvent(WalkScopeView(*this), s);
  if (debuggerStops_) {
    debugger_->onStatement(s, ast_, *this);
    if (debugger_->rewinding()) {
      // A rewind: the walk unwinds and starts again from its beginning.
      abandoned_ = true;
      return;
    }
  }
  // Dead code is skipped, except where a label or case may bring a path back.
  if (state_.dead && !mayRevive(s))
    return;
  // An expression statement opens no scope.
  if (const auto *e = llvm::dyn_cast<clang::Expr>(s)) {
    // An assignment whose value is discarded: only its target can read it later.
    discardedAssignment_ = ignoreParens(e);
    walkFullExpr(e);
    discardedAssignment_ = nullptr;
    if (ta::FunctionThreads *t = threadsHere())
      t->discarded(e, state_.locks);
    return;
  }
  // Blocks and the statements that may declare variables open a scope.
  bool scope = llvm::isa<clang::CompoundStmt, clang::IfStmt, clang::WhileStmt, clang::ForStmt,
                         clang::SwitchStmt, clang::CXXForRangeStmt>(s);
  scopeDepth_ += scope;
  DepthGuard scopeGuard{scopeDepth_, scope};
  if (scope)
    openScopes_.push_back({s, nullptr, scopeDepth_, state_.cells.size()});
  struct OpenScopeGuard {
    std::vector<OpenScope> &open;
    bool opened;
    ~OpenScopeGuard() {
      if (opened)
        open.pop_back();
    }
  } openScopeGuard{openScopes_, scope};
  switch (s->getStmtClass()) {
  case clang::Stmt::CompoundStmtClass: {
    const auto *block = llvm::cast<clang::CompoundStmt>(s);
    blocks_.emplace_back();
    ta::FunctionThreads *threads = threadsInBody();
    if (threads)
      threads->openScope();
    const clang::Stmt *previous = nullptr;
    for (const clang::Stmt *child : block->body()) {
      if (llvm::isa<clang::WhileStmt>(child))
        whileAfter_ = {child, previous};
      walkStmt(child);
      previous = child;
    }
    if (threads)
      threads->closeScope(block->getRBracLoc(), state_.locks);
    endBlock(block);
    if (verbose_)
      traceBlockEnd(block);
    trackedPointers_ -= blocks_.back().size();
    blocks_.pop_back();
    return;
  }
  case clang::Stmt::DeclStmtClass:
    for (const clang::Decl *d : llvm::cast<clang::DeclStmt>(s)->decls())
      walkLocalDecl(d);
    return;
  case clang::Stmt::IfStmtClass:
    walkIfChain(llvm::cast<clang::IfStmt>(s));
    return;
  case clang::Stmt::WhileStmtClass: {
    const auto *w = llvm::cast<clang::WhileStmt>(s);
    walkLoop(w, nullptr, w->getConditionVariableDeclStmt(), w->getCond(), w->getBody(),
             nullptr, false, "while");
    return;
  }
  case clang::Stmt::DoStmtClass: {
    const auto *d = llvm::cast<clang::DoStmt>(s);
    walkLoop(d, nullptr, nullptr, d->getCond(), d->getBody(), nullptr, true, "do");
    return;
  }
  case clang::Stmt::ForStmtClass: {
    const auto *f = llvm::cast<clang::ForStmt>(s);
    // Flag fb: the variables a for statement declares end with it, not with the
    // enclosing block.
    bool ownBlock = !blocks_.empty() && currentContext().isOn(Flag::fb);
    if (ownBlock)
      blocks_.emplace_back();
    walkLoop(f, f->getInit(), f->getConditionVariableDeclStmt(), f->getCond(), f->getBody(),
             f->getInc(), false, "for");
    if (ownBlock) {
      checkPointersAtScopeEnd(f->getEndLoc(), f);
      trackedPointers_ -= blocks_.back().size();
      blocks_.pop_back();
    }
    return;
  }
  case clang::Stmt::SwitchStmtClass:
    walkSwitch(llvm::cast<clang::SwitchStmt>(s));
    return;
  case clang::Stmt::CXXForRangeStmtClass:
    walkRangeFor(llvm::cast<clang::CXXForRangeStmt>(s));
    return;
  case clang::Stmt::CXXTryStmtClass:
    walkTry(llvm::cast<clang::CXXTryStmt>(s));
    return;
  case clang::Stmt::CaseStmtClass:
  case clang::Stmt::DefaultStmtClass: {
    const auto *sc = llvm::cast<clang::SwitchCase>(s);
    if (JumpTarget *t = innermostSwitch()) {
      if (const State *entry = labelEntry(*t, sc)) {
        // A path falling into the label goes on with the locks the switch began with.
        ta::FunctionThreads *threads = t->sawLabel ? threadsHere() : nullptr;
        meetLabel();
        if (std::optional<State> narrowed = caseEntry(*t, sc, *entry))
          mergeInto(state_, std::move(*narrowed));
        else
          mergeInto(state_, *entry);
        if (threads)
          threads->fallIntoCase(sc->getBeginLoc(), state_.locks, entry->locks);
      }
      t->sawLabel = true;
      if (llvm::isa<clang::DefaultStmt>(s))
        t->sawDefault = true;
    } else {
      revive();
    }
    walkStmt(sc->getSubStmt());
    return;
  }
  case clang::Stmt::LabelStmtClass:
    if (ta::FunctionThreads *t = threadsHere())
      t->atJump(s->getBeginLoc(), "label", state_.locks);
    // Any goto may arrive here: start from a forgotten state. What the path falling into
    // the label wrote and has not read stays unread (each goto marked its own as read).
    reviveKeepingUnreadWrites();
    walkStmt(llvm::cast<clang::LabelStmt>(s)->getSubStmt());
    return;
  case clang::Stmt::AttributedStmtClass:
    walkStmt(llvm::cast<clang::AttributedStmt>(s)->getSubStmt());
    return;
  case clang::Stmt::ReturnStmtClass: {
    ExprValue value;
    if (const clang::Expr *v = llvm::cast<clang::ReturnStmt>(s)->getRetValue()) {
      value = !frames_.empty() && frames_.back()->splitsReturns ? splitReturnedCondition(v)
                                                                : walkFullExpr(v);
      checkReturnedAddress(v, value);
      // The storage a returned pointer variable holds passes to the caller.
      takeCustody(value);
      handOverDerived(v);
      value.source = -1;
      // A return in a loop of a called body: the one pass walked saw the body's variables
      // as the loop began, and a later pass returns what the passes made of them.
      if (!frames_.empty() && !loopVariant_.empty() && isIntegerLike(v->getType()) &&
          readsLoopVariant(v, frames_.back()->cellMark)) {
        ExprValue later = unknownOf(v->getType());
        later.vague = true;
        value = mergeValues(value, later);
      }
    }
    checkWritesAtReturn(llvm::cast<clang::ReturnStmt>(s));
    noteCustodyAtExit();
    if (ta::FunctionThreads *t = threadsHere())
      t->atReturn(s->getBeginLoc(), state_.locks);
    // In a called body, the path and the value join the call's result.
    if (!frames_.empty() && !state_.dead) {
      CallFrame &frame = *frames_.back();
      frame.result = frame.result ? mergeValues(*frame.result, value) : std::move(value);
      mergeInto(frame.returns, state_);
    } else if (!ownMemberCells_.empty()) {
      mergeInto(ownReturns_, state_);
    }
    state_.dead = true;
    return;
  }
  case clang::Stmt::BreakStmtClass:
    if (jumpTargets_.empty())
      return unexpected(s, TRVX_CONDITION_CODE); // break outside a loop or switch
    leaveLockScopes(jumpTargets_.back(), s->getBeginLoc());
    mergeInto(jumpTargets_.back().breaks, state_);
    state_.dead = true;
    return;
  case clang::Stmt::ContinueStmtClass:
    for (auto it = jumpTargets_.rbegin(); it != jumpTargets_.rend(); ++it)
      if (!it->switchEntry) {
        leaveLockScopes(*it, s->getBeginLoc());
        mergeInto(it->continues, state_);
        break;
      }
    state_.dead = true;
    return;
  case clang::Stmt::GotoStmtClass:
  case clang::Stmt::IndirectGotoStmtClass:
    if (const auto *ig = llvm::dyn_cast<clang::IndirectGotoStmt>(s))
      walkFullExpr(ig->getTarget());
    if (ta::FunctionThreads *t = threadsHere())
      t->atJump(s->getBeginLoc(), "goto", state_.locks);
    // The label starts from a forgotten state: what is waiting to be read may be read
    // there. A label before the goto starts code the walk has been through, which a
    // later pass runs again with these values: they count as read.
    if (!state_.dead && generalWalk()) {
      const auto *jump = llvm::dyn_cast<clang::GotoStmt>(s);
      const clang::SourceManager &sm = ast_.getSourceManager();
      const bool backward =
          jump && sm.isBeforeInTranslationUnit(sm.getExpansionLoc(jump->getLabel()->getLocation()),
                                               sm.getExpansionLoc(jump->getGotoLoc()));
      forEachPendingAssignment(state_, [this, backward](const clang::Expr *w) {
        if (backward)
          readWrites_[w] = true;
        else
          readWrites_.try_emplace(w, false);
      });
    }
    state_.dead = true;
    return;
  case clang::Stmt::NullStmtClass:
    return;
  default:
    // Statements the walk does not follow (try blocks, asm, ...): forget everything
    // afterwards.
    abandoned_ = true;
    return;
  }
}

void FunctionWalk::endBlock(const clang::CompoundStmt *block) {
  // Only a block that declares something has locals that end with it, and only one that
  // tracks a pointer of its own has its custody to check: most blocks of branches and
  // loops have neither.
  const bool declares =
      llvm::any_of(block->body(), [](const clang::Stmt *s) { return llvm::isa<clang::DeclStmt>(s); });
  if (declares || block == body_)
    checkWritesAtBlockEnd(block);
  if (!blocks_.back().empty())
    checkPointersAtBlockEnd(block);
  if (declares)
    endLocalStorage(block);
}

void FunctionWalk::walkTry(const clang::CXXTryStmt *t) {
  State entry = state_;
  enterBranch();
  ++insideTry_;
  walkStmt(t->getTryBlock());
  --insideTry_;
  State exits = std::move(state_);
  for (unsigned i = 0; i < t->getNumHandlers() && !abandoned_; ++i) {
    const clang::CXXCatchStmt *h = t->getHandler(i);
    state_ = entry;
    bool wasDead = state_.dead;
    state_.dead = false;
    state_.cells.resize(declOf_.size());
    forgetChangedIn(t->getTryBlock());
    if (wasDead)
      forgetAll();
    if (const clang::VarDecl *v = h->getExceptionDecl())
      addUnknownCell(v);
    ++insideHandler_;
    walkStmt(h->getHandlerBlock());
    --insideHandler_;
    mergeInto(exits, std::move(state_));
  }
  --branchDepth;
  state_ = std::move(exits);
  clearPendingAssignments(state_);
}

void FunctionWalk::endLocalStorage(const clang::CompoundStmt *block) {
  if (state_.dead)
    return;
  for (const clang::Stmt *s : block->body()) {
    const auto *ds = llvm::dyn_cast<clang::DeclStmt>(s);
    if (!ds)
      continue;
    for (const clang::Decl *d : ds->decls()) {
      const auto *v = llvm::dyn_cast<clang::VarDecl>(d);
      if (!v)
        continue;
      // Only a variable whose address was taken can be pointed to. Most locals have a
      // cell that did not escape: asked first, before the front end works out the storage.
      auto cell = cellOf_.find(v);
      if (!v->getType()->isArrayType() &&
          (cell == cellOf_.end() || cell->second >= static_cast<int>(state_.cells.size()) ||
           !state_.cells[cell->second].escaped))
        continue;
      if (!v->hasLocalStorage() || v->getType()->isReferenceType())
        continue;
      for (size_t i = 0; i < state_.cells.size(); ++i) {
        const Cell &c = std::as_const(state_.cells)[i];
        if (c.pointee != v || c.life != Life::Alive ||
            (c.kind != CellKind::NonNull && c.kind != CellKind::MaybeNull))
          continue;
        Cell &w = state_.cells.write(i);
        w.life = Life::Freed;
        w.deallocation = block;
      }
    }
  }
}

bool FunctionWalk::initializerDropped(const clang::VarDecl *v) const {
  // Only a unit with errors: the front end keeps every initializer it could make.
  if (frontEndErrorLocations().empty())
    return false;
  std::optional<clang::Token> next =
      clang::Lexer::findNextToken(v->getEndLoc(), ast_.getSourceManager(), ast_.getLangOpts());
  return next && next->isOneOf(clang::tok::equal, clang::tok::l_paren, clang::tok::l_brace);
}

void FunctionWalk::walkLocalDecl(const clang::Decl *d) {
  const auto *v = llvm::dyn_cast<clang::VarDecl>(d);
  if (!v)
    return;
  if (v->isInvalidDecl()) {
    abandoned_ = true;
    return;
  }
  // Read once: the declaration's cell, scope and copied members all ask.
  const bool localStorage = v->hasLocalStorage();
  noteLocal(v, localStorage);
  const clang::Expr *init = v->getInit();
  struct ThreadConstruct {
    FunctionWalk &walk;
    const clang::VarDecl *v;
    const clang::Expr *init;
    ~ThreadConstruct() {
      if (ta::FunctionThreads *t = walk.threadsHere())
        if (const auto *construct = llvm::dyn_cast_or_null<clang::CXXConstructExpr>(
                init ? init->IgnoreImplicit() : nullptr))
          t->construct(construct, v, walk.state_.locks);
    }
  } threadConstruct{*this, v, init};
  // A static local's initializer runs once; a call back into its function while it runs
  // is reported.
  struct StaticInit {
    llvm::SmallVectorImpl<const clang::VarDecl *> &running;
    bool pushed;
    ~StaticInit() {
      if (pushed)
        running.pop_back();
    }
  } staticInit{staticInits_, init && v->isStaticLocal()};
  if (staticInit.pushed)
    staticInits_.push_back(v);
  // The sizes of a variable-length array are evaluated where it is declared, outermost
  // dimension first.
  for (clang::QualType t = v->getType(); const clang::VariableArrayType *vla = ast_.getAsVariableArrayType(t);
       t = vla->getElementType())
    if (const clang::Expr *size = vla->getSizeExpr()) {
      walkFullExpr(size);
      if (abandoned_)
        return;
    }
  if (init && constructWalked(v, init))
    return;
  // A local reference bound to a local variable designates the variable's own cell.
  if (const auto *ref = init && v->getType()->isLValueReferenceType() && frames_.empty()
                            ? llvm::dyn_cast<clang::DeclRefExpr>(ignoreParens(init))
                            : nullptr) {
    const auto *target = llvm::dyn_cast<clang::VarDecl>(ref->getDecl());
    if (auto it = target && target->hasLocalStorage() && !target->getType()->isReferenceType()
                      ? cellOf_.find(target)
                      : cellOf_.end();
        it != cellOf_.end()) {
      cellOf_[v] = it->second;
      return;
    }
  }
  ExprValue value;
  if (ta::FunctionThreads *t = threadsHere(); t && init)
    t->initializing(v);
  // A structure copied from another: its members, before the walk of the initializer may
  // forget them.
  MemberValues copied = localStorage ? memberValues(copiedRecord(init)) : MemberValues();
  if (init)
    value = walkFullExpr(init);
  if (abandoned_)
    return;
  // Like an assignment, an initialization takes custody from the variable read.
  if (init && v->getType()->isPointerType())
    takeCustody(assignedFrom(value, init)), handOverDerived(init);
  int id = addCell(v, localStorage);
  if (id < 0) {
    addArrayCell(v);
    // A trivial default construction leaves the members as uninitialized as C does;
    // T() zero-initializes them first.
    const auto *construct = llvm::dyn_cast_or_null<clang::CXXConstructExpr>(init);
    bool zeroed = construct && construct->requiresZeroInitialization();
    bool trivial = construct && construct->getConstructor()->isTrivial() &&
                   construct->getNumArgs() == 0 && !zeroed;
    addMemberCells(v, (init && !trivial) || (!init && initializerDropped(v)));
    if (const auto *rt = v->getType()->getAs<clang::RecordType>();
        zeroed && rt && !state_.dead && v->hasLocalStorage() && construct->getConstructor()->isTrivial())
      zeroMembers(v, rt->getDecl());
    const auto *list = llvm::dyn_cast_or_null<clang::InitListExpr>(init);
    if (const auto *rt = v->getType()->getAs<clang::RecordType>();
        list && rt && !state_.dead && v->hasLocalStorage())
      initializeMembers(v, rt->getDecl(), list);
    else if (auto it = memberCellsOf_.find(v); copied.cells && it != memberCellsOf_.end())
      copyMembers(&it->second, copied, init);
    return;
  }
  if (generalWalk() && !blocks_.empty() && v->getType()->isPointerType())
    blocks_.back().push_back({v, id}), ++trackedPointers_;
  if (!init && initializerDropped(v)) {
    forget(id);
    return;
  }
  Cell &c = state_.cells.write(id);
  if (!init) {
    c.kind = CellKind::Uninitialized;
    unsetVariables_ = true;
    if (const auto *b = floatVariables_ ? nullptr : llvm::dyn_cast<clang::BuiltinType>(v->getType().getCanonicalType()))
      floatVariables_ = b->isFloatingPoint();
    // A test convention: an integer named __vt_range_<first>_<second> starts with that
    // interval.
    llvm::StringRef name = v->getName();
    if (name.consume_front("__vt_range_") && !name.empty() && integerOf_[id].width) {
      auto number = [](llvm::StringRef &text) {
        size_t digits = text.find_first_not_of("0123456789", text.starts_with("-") ? 1 : 0);
        long long n = 0;
        text.substr(0, digits).getAsInteger(10, n);
        text = text.drop_front(std::min(digits, text.size()));
        return n;
      };
      long long first = number(name);
      name = name.drop_front(1);
      long long second = name.empty() ? 0 : number(name);
      unsigned width = integerOf_[id].width;
      bool isUnsigned = integerOf_[id].isUnsigned;
      llvm::APSInt lo(llvm::APInt(width, static_cast<uint64_t>(first), true), isUnsigned);
      llvm::APSInt hi(llvm::APInt(width, static_cast<uint64_t>(second), true), isUnsigned);
      c.kind = CellKind::Integer;
      c.interval = lo <= hi ? APSIntInterval(lo, hi) : APSIntInterval::wholeRange(width, isUnsigned);
      c.nonZero = false;
    }
    return;
  }
  assignValue(id, value);
  noteProduct(id, init);
  if (lastChoice_.node || !correlations_.empty())
    correlateAssigned(id, init, value.real);
  noteHistory(state_, id, "initialization", v->getLocation(), init, value.history);
  // Flag iw: the value initialized is a write that should be read.
  if (initializationIsWrite_ && !isZeroConstant(init) && !c.escaped && !insideTry_ &&
      !state_.dead) {
    Cell &written = state_.cells.write(id);
    written.pendingAssignment = init;
    written.pendingDepth = depthMark(branchDepth);
    written.pendingSerial = branchSerial;
  }
}

bool FunctionWalk::constructWalked(const clang::VarDecl *v, const clang::Expr *init) {
  const auto *construct = llvm::dyn_cast<clang::CXXConstructExpr>(init);
  if (!construct || construct->containsErrors() || !v->hasLocalStorage() ||
      construct->requiresZeroInitialization())
    return false;
  const clang::CXXConstructorDecl *constructor = construct->getConstructor();
  const clang::CXXRecordDecl *record = constructor->getParent();
  if (constructor->isTrivial() || record->isUnion() ||
      !ast_.hasSameUnqualifiedType(v->getType(), construct->getType()) ||
      !trackedMembers(v->getType()))
    return false;
  const unsigned n = construct->getNumArgs();
  const clang::FunctionDecl *definition = nullptr;
  if (!mayWalk(constructor, construct, n, definition, analyzer_.semanticsOf(constructor)))
    return false;
  // The thread analysis sees the construction as the full expression it is.
  if (ta::FunctionThreads *t = threadsHere())
    t->fullExpression(init, state_.locks);
  CallValues values;
  if (!walkConstructionArguments(construct, values))
    return true;
  addMemberCells(v, false);
  walkBody(calleeFacts(constructor, generation_), constructor, definition, construct,
           {construct->getArgs(), n}, 0, values, false, v);
  if (auto it = memberCellsOf_.find(v); it != memberCellsOf_.end() && !state_.dead)
    for (int id : it->second)
      if (id < static_cast<int>(state_.cells.size()) &&
          (state_.cells[id].kind == CellKind::Uninitialized ||
           state_.cells[id].kind == CellKind::PossiblyUninitialized))
        forget(id);
  return true;
}

bool FunctionWalk::walkConstructionArguments(const clang::CXXConstructExpr *construct,
                                             CallValues &values) {
  const clang::CXXConstructorDecl *constructor = construct->getConstructor();
  const unsigned n = construct->getNumArgs();
  ArgumentTargets targets(n);
  CellsBefore before(n);
  walkArguments({construct->getArgs(), n}, values, targets, before);
  for (unsigned i = 0; i < n; ++i)
    handOver(values[i], targets[i]), handOverDerived(construct->getArg(i));
  if (abandoned_ || state_.dead)
    return false;
  for (unsigned i = 0; i < n; ++i)
    applyArgumentEffect(construct->getArg(i), targets[i], before[i],
                        reach(constructor->getParamDecl(i)->getType()), true, false);
  return true;
}

void FunctionWalk::assignValue(int id, const ExprValue &value) {
  Cell &c = state_.cells.write(id);
  bool escaped = c.escaped;
  setUnknown(id);
  c.escaped = escaped;
  c.tested = false;
  c.vague = value.vague;
  if (value.kind == CellKind::Integer && c.kind == CellKind::Integer &&
      value.interval->getBitWidth() == c.interval.getBitWidth() &&
      value.interval->isUnsigned() == c.interval.isUnsigned())
    c.interval = value.interval;
  else if (value.kind == CellKind::Null || value.kind == CellKind::NonNull ||
           value.kind == CellKind::MaybeNull) {
    unsetVariables_ |= value.kind == CellKind::Null;
    c.kind = value.kind, c.buffer = value.buffer, c.pointee = value.pointee,
    c.allocation = value.allocation, c.older = value.older, c.serial = value.serial, c.allocator = value.allocator,
    c.origins = value.origins, c.site = value.site,
    c.custody = value.custody, c.fixedStorage = value.fixedStorage, c.file = value.file,
    c.life = value.life, c.deallocation = value.deallocation, c.member = value.member;
  } else if (floatOf(value, cellType(id)))
    c.real = value.real, floatCells_ = true, floatVariables_ = true;
  // Kept for a pointer of unknown value too (one converted to a base class).
  c.staticPointee = value.staticPointee;
  if (memberKey_[id])
    writeUnionMember(id);
}

void FunctionWalk::walkIfChain(const clang::IfStmt *first) {
  // An else-if chain is walked by a loop; each branch's exit joins `exits`.
  State exits = deadState();
  bool branchEnded = false;
  const clang::IfStmt *s = first;
  // A single if statement (with or without else) whose condition tests a variable as a
  // whole: its paths are told apart where they meet.
  SplitTest split;
  std::optional<ta::TaUnitLockState> lockEntry = this->lockEntry();
  while (s && !abandoned_) {
    if (s->isConsteval() || s->getInit() || s->getConditionVariableDeclStmt()) {
      if (s->getInit())
        walkStmt(s->getInit());
      if (s->getConditionVariableDeclStmt())
        walkStmt(s->getConditionVariableDeclStmt());
    }
    State onFalse = deadState();
    if (s->isConsteval()) {
      onFalse = state_;
    } else {
      bool live = !state_.dead;
      ta::FunctionThreads *threads = threadsHere();
      if (threads)
        threads->fullExpression(s->getCond(), state_.locks);
      TriState known = splitBranchCondition(s->getCond(), onFalse);
      if ((floatVariables_ || unsetVariables_) && s == first && !llvm::isa_and_nonnull<clang::IfStmt>(s->getElse()))
        split = splitTest(state_, onFalse);
      if (threads) {
        // A locker known to hold its lock (or not to) answers its ownership test: the
        // other branch cannot be taken.
        if (std::optional<bool> decided = threads->condition(s->getCond(), state_.locks, onFalse.locks))
          (*decided ? onFalse : state_) = deadState();
        onFalse.locks.arriveAt(s->getCond()->getBeginLoc());
      }
      // The branch a constexpr if discards is not in an instantiation (an empty block stands
      // for it), though the walk of one reads the condition as it reads the template's
      // arguments, as unknown: the condition's value decides.
      bool taken = false;
      if (s->isConstexpr() && !s->getCond()->isValueDependent() &&
          s->getCond()->EvaluateAsBooleanCondition(taken, ast_))
        (taken ? onFalse : state_) = deadState();
      if (live && known != TriState::Possibly && !s->isConstexpr() && conditionsReported()) {
        reportKnownCondition(s->getCond(), s->getIfLoc(), "if",
                             known == TriState::Yes ? "true" : "false");
        reportHistory(conditionHistory_);
      }
    }
    bool liveBefore = !state_.dead;
    enterBranch();
    walkStmt(s->getThen());
    --branchDepth;
    branchEnded |= liveBefore && state_.dead;
    if (lockEntry)
      state_.locks.arriveAt(s->getThen()->getEndLoc());
    mergeInto(exits, std::move(state_));
    state_ = std::move(onFalse);
    const clang::Stmt *e = s->getElse();
    s = llvm::dyn_cast_or_null<clang::IfStmt>(e);
    if (!s && e) {
      bool elseLive = !state_.dead;
      enterBranch();
      walkStmt(e);
      --branchDepth;
      branchEnded |= elseLive && state_.dead;
      if (lockEntry)
        state_.locks.arriveAt(e->getEndLoc());
    }
    if (state_.dead && !s && !e)
      break;
  }
  mergeSplitPaths(exits, std::move(state_), split, true);
  state_ = std::move(exits);
  checkWritesOverwrittenOnEveryPath();
  if (ta::FunctionThreads *t = threadsHere(); t && lockEntry)
    t->settle(state_.locks, *lockEntry, "if", first->getIfLoc(), LockIf);
  // A branch that ended its paths (return, noreturn call) may have ended exactly the
  // paths where a pointer was null: such pointers are no longer suspect, unless they hold
  // an allocation's result, which no other test tells null.
  if (branchEnded)
    forgetMaybeNull(state_);
}

} // namespace tarvex::vt::walk
