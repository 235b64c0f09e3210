// Calls: arguments and their effects, and the walks of called bodies.
#include "vt/walk/FunctionWalk.h"
#include "vt/walk/CalleeFacts.h"
#include "clang/AST/Attr.h"

namespace tarvex::vt::walk {

std::vector<SpecificWalkFrame> FunctionWalk::frames() const {
  std::vector<SpecificWalkFrame> out;
  // The calls that led to a replayed call, as recorded in an earlier pass.
  for (const std::string &text : replayPath_) {
    SpecificWalkFrame frame;
    frame.description = text;
    out.push_back(std::move(frame));
  }
  for (const std::unique_ptr<CallFrame> &f : frames_) {
    SpecificWalkFrame frame;
    frame.function = f->callee;
    frame.callLocation = UniversalLocation(f->location(), ast_);
    frame.description = callText(*f);
    out.push_back(std::move(frame));
  }
  return out;
}

void FunctionWalk::argumentTarget(const clang::Expr *arg, ArgumentTarget &t) const {
  const clang::Expr *e = ignoreParens(arg);
  while (const auto *c = llvm::dyn_cast<clang::ImplicitCastExpr>(e)) {
    if (c->getCastKind() != clang::CK_NoOp && c->getCastKind() != clang::CK_BitCast &&
        c->getCastKind() != clang::CK_DerivedToBase)
      break;
    e = ignoreParens(c->getSubExpr());
  }
  if (!arg->isGLValue()) {
    const auto *u = llvm::dyn_cast<clang::UnaryOperator>(e);
    if (!u || u->getOpcode() != clang::UO_AddrOf)
      return;
    t.address = true;
    e = u->getSubExpr()->IgnoreParens();
  }
  if (const std::vector<int> *members = memberCells(e)) {
    for (int id : *members)
      if (id < static_cast<int>(state_.cells.size()))
        t.cells.push_back(id);
    t.record = true;
  } else if (int id = cellIndex(e); id >= 0) {
    t.cells.push_back(id);
  }
}

const clang::ParmVarDecl *FunctionWalk::parameterOf(const clang::FunctionDecl *f,
                                             const clang::CallExpr *call, unsigned i) {
  if (!f)
    return nullptr;
  if (memberOperatorCall(call, f)) {
    if (i == 0)
      return nullptr;
    --i;
  }
  return i < f->getNumParams() ? f->getParamDecl(i) : nullptr;
}

bool FunctionWalk::memberOperatorCall(const clang::CallExpr *call, const clang::FunctionDecl *f) {
  const auto *m = llvm::dyn_cast<clang::CXXMethodDecl>(f);
  return llvm::isa<clang::CXXOperatorCallExpr>(call) && m && m->isInstance();
}

unsigned FunctionWalk::reach(clang::QualType t) { return parameterReach(t); }

bool FunctionWalk::libraryCall(CalleeFacts &facts, const clang::FunctionDecl *callee) {
  if (!facts.libraryCallee)
    facts.libraryCallee = isLibraryDecl(callee->getCanonicalDecl()) || facts.standardLibrary ? 2 : 1;
  return facts.libraryCallee == 2;
}

bool FunctionWalk::libraryAllocator(bool libraryCallee, const FunctionSemantics *semantics) {
  if (!libraryCallee || !semantics)
    return false;
  int32_t kind = semantics->functionKind;
  return kind == FunctionKind_malloc || kind == FunctionKind_calloc ||
         kind == FunctionKind_realloc || kind == FunctionKind_free;
}

ExprValue FunctionWalk::walkCall(const clang::CallExpr *call) {
  // The thread analysis sees the call once its arguments are evaluated, with the variables
  // of static storage their pointer values point to.
  struct ThreadCall {
    FunctionWalk &walk;
    const clang::CallExpr *call;
    std::optional<ta::CallPointees> pointees;
    ~ThreadCall() {
      if (ta::FunctionThreads *t = walk.threadsHere())
        t->call(call, walk.state_.locks, pointees ? &*pointees : nullptr);
    }
  } threadCall{*this, call, std::nullopt};
  if (hooks_.calls.fileStreamCall(call) || hooks_.calls.librarySemanticsCall(call))
    return unknownOf(call->getType());
  const clang::FunctionDecl *callee = directCalleeOf(call);
  if (callee && call->getNumArgs() == 1 && isAssumption(callee))
    return walkAssumption(call);
  if (llvm::isa<clang::CXXOperatorCallExpr>(call) && walkTrivialAssignment(call, callee))
    return unknownOf(call->getType());
  const FunctionSemantics *semantics = analyzer_.semanticsOf(callee);
  bool calleeWalked = false;
  const void *object = boundObject(call, callee, calleeWalked);
  if (!calleeWalked && !(callee && countNamedCallee(call->getCallee()))) {
    ExprValue function = walkExpr(call->getCallee());
    if (!callee && call->getCallee()->getType()->isPointerType()) {
      checkDereference(call->getCallee(), function, call);
      // A call through a pointer known to designate a function of the pointer's own type
      // calls that function.
      if (const clang::FunctionDecl *f = designatedFunction(function.kind, function.member);
          f && ast_.hasSameType(f->getType(), call->getCallee()->getType()->getPointeeType())) {
        callee = f;
        semantics = analyzer_.semanticsOf(callee);
      }
    }
  }
  const unsigned n = call->getNumArgs();
  CallValues values;
  ArgumentTargets targets(n);
  CellsBefore before(n);
  // The callee's facts stay where they are while the arguments are walked.
  CalleeFacts *facts = callee ? &calleeFacts(callee, generation_) : nullptr;
  const bool libraryCallee = facts && libraryCall(*facts, callee);
  walkArguments({call->getArgs(), n}, values, targets, before, libraryCallee);
  if (state_.dead)
    return unknownOf(call->getType());
  // A classification of floating values tests what the intervals cannot follow, as a
  // comparison does: its result kept in a variable guards as well as one tested at once.
  if (floatCells_ && classifiesFloats(call, callee))
    for (unsigned i = 0; i < n; ++i)
      forgetTestedFloats(call->getArg(i), state_);
  if (threadsHere())
    threadCall.pointees = callPointees(call, values);
  // The parameter each argument initializes (none past the callee's own or without one,
  // nor for the object of a member operator), as `parameterOf` finds it.
  const unsigned skip = callee && memberOperatorCall(call, callee) ? 1 : 0;
  const CalleeFacts::Parameter *const firstParameter =
      facts && skip < n ? facts->parameters.data() : nullptr;
  const unsigned parameters =
      firstParameter ? std::min<unsigned>(n - skip, facts->parameters.size()) : 0;
  auto parameterFacts = [&](unsigned i) -> const CalleeFacts::Parameter * {
    return i >= skip && i - skip < parameters ? firstParameter + (i - skip) : nullptr;
  };
  // How the callee may reach what argument i names: as its parameter says, else read only
  // through a const member operator, else read and written.
  const bool constOperator = skip && llvm::cast<clang::CXXMethodDecl>(callee)->isConst();
  auto reachOf = [&](unsigned i) -> unsigned {
    if (const CalleeFacts::Parameter *p = parameterFacts(i); p && p->decl)
      return p->reach;
    return constOperator ? 1 : 2;
  };
  if (!ast_.getLangOpts().CPlusPlus && facts && facts->arrayParameter)
    for (unsigned k = 0; k < parameters; ++k)
      if (const CalleeFacts::Parameter &p = firstParameter[k]; p.array)
        checkSizedArrayParameter(call->getArg(k + skip), values[k + skip], p.decl);
  const clang::FunctionDecl *definition = nullptr;
  if (semantics) {
    checkCallSemantics(call, callee, *semantics, values, skip);
    if (semantics->signalRegisterArgument > 0)
      recordSignalHandler(call, *semantics, values, skip);
  }
  bool walk = facts && mayWalk(*facts, callee, call, n - skip, definition, semantics);
  // A call that is not followed is recorded for the replays of later passes when the
  // callee's body is elsewhere, or when it is a recursive call (not a virtual dispatch):
  // its arguments then reach the callee's body in a walk of its own.
  if (!walk && callee && !(semantics && semantics->no_specific_walk) &&
      (!definition || recordableRecursion(definition, call)))
    recordCall(call, callee, values, skip);
  // An object whose member function is not walked: a non-const one may change it.
  if (object && !walk && !llvm::cast<clang::CXXMethodDecl>(callee)->isConst())
    escapeMembers(object);
  // What the callee may reach through each argument; the walk of an argument made what
  // it names escaped and unknown, the parameter decides.
  if (!walk) {
    const bool allocator = libraryAllocator(libraryCallee, semantics);
    forgetEscaped(allocator);
    // realloc reaches the storage it is given (it may move or end it); free ends it below.
    if (allocator && semantics->functionKind == FunctionKind_realloc && n >= 1 && values[0].allocation &&
        values[0].older == ObjectAge::Newest)
      if (int id = liveHeapCell(values[0].allocation); id >= 0)
        forget(id);
  }
  // The cells the callee may write that may be uninitialized here are marked, so that the
  // walk of its body tells whether some path writes them.
  llvm::SmallVector<int, 8> marked;
  for (unsigned i = 0; i < n; ++i) {
    const CalleeFacts::Parameter *parameter = parameterFacts(i);
    const clang::ParmVarDecl *param = parameter ? parameter->decl : nullptr;
    uint64_t flags = semantics ? semantics->argumentFlags(int32_t(i + 1)) : 0;
    // An argument the function's semantics say must not point to automatic storage.
    if ((flags & Arg_no_ptr_to_auto) && callee && !state_.dead &&
        (values[i].kind == CellKind::NonNull || values[i].kind == CellKind::MaybeNull) &&
        values[i].pointee && values[i].pointee->hasLocalStorage())
      report(call->getExprLoc(), call, diag::passing_address_of_auto_to_sem_no_ptr_to_auto)
          << static_cast<const clang::NamedDecl *>(values[i].pointee) << static_cast<int>(i + 1)
          << static_cast<const clang::NamedDecl *>(callee);
    if (!targets[i].cells.empty())
      applyArgumentEffect(call->getArg(i), targets[i], before[i], reachOf(i), walk,
                          (flags & Arg_inout) != 0, &marked);
    const clang::QualType custodyType =
        param ? param->getType() : callee ? clang::QualType() : call->getArg(i)->getType();
    if ((flags & Arg_custodial) || takesCustodyByDefault(libraryCallee, custodyType))
      passCustody(values[i], targets[i]);
    else if (flags & Arg_stream_close)
      releaseCustody(values[i]);
    // realloc moves or ends the storage it is given: the pointer it gave holds none.
    else if (i == 0 && semantics && semantics->functionKind == FunctionKind_realloc &&
             libraryCallee)
      releaseCustody(values[i]);
    // A standard deallocation called by name (std::allocator's deallocate, ::operator
    // delete) ends the storage it is given: the pointer holds none.
    else if (facts && i >= skip && facts->deallocatedArgument >= 0 &&
             i - skip == unsigned(facts->deallocatedArgument))
      releaseCustody(values[i]);
    else if (int derived = derivedFrom(call->getArg(i));
             (holdsCustody(values[i], targets[i]) || holdsCustody(derived)) &&
             mayKeepArgument(callee, libraryCallee, param, semantics) &&
             !(semantics && semantics->functionKind == FunctionKind_free)) {
      handOver(values[i], targets[i]), handOver(derived);
      // A member presumed to own storage, handed through a pointer to non-const to a function
      // that may keep it (a deallocation wrapper: `rcFree(spans)`), may be released there.
      if (isPointerToMutable(custodyType))
        releasePresumed(values[i].source);
    }
  }
  forgetEarlyEndsAtCall(call);
  if (semantics && semantics->functionKind == FunctionKind_free && n >= 1) {
    if (!checkDeallocated(call->getArg(0), values[0], call))
      checkDeallocation(values[0], 2, call);
    releaseCustody(values[0]);
    markDeallocated(values[0], call);
  }
  bool ownCall = ownObjectCall(call);
  if (ownCall && !walk)
    ownObjectCallNotWalked(llvm::cast<clang::CXXMemberCallExpr>(call)->getMethodDecl());
  // A walked body gives the result; any other call's is unknown but for what its
  // semantics say.
  ExprValue result = walk ? walkBody(*facts, callee, definition, call, {call->getArgs(), n}, skip,
                                     values, ownCall, object)
                          : unknownOf(call->getType());
  if (!marked.empty())
    settleUnwrittenByCall(marked);
  // In an instantiation a result the template's arguments chose (a member of a class they
  // name, an overload their types select) may differ in the next one: the walk takes it as
  // it takes the arguments themselves, unknown, and with it what the body did to the
  // arguments and the object, which went with that result (snappy's writers' GetBase sets
  // its out-parameter only where it returns a base). Storage it hands over keeps its custody.
  // A member of the walked function's own class, static or called on this, is the same in
  // every instantiation: its body decides, as for any call.
  auto ownClassMember = [&] {
    const auto *m = llvm::dyn_cast_or_null<clang::CXXMethodDecl>(callee);
    const auto *own = llvm::dyn_cast<clang::CXXMethodDecl>(function_);
    if (!m || !own || m->getParent()->getCanonicalDecl() != own->getParent()->getCanonicalDecl())
      return false;
    const auto *mc = llvm::dyn_cast<clang::CXXMemberCallExpr>(call);
    return mc ? mc->getImplicitObjectArgument() && isThis(mc->getImplicitObjectArgument()) : m->isStatic();
  };
  if (walk && instantiated_ && generalWalk() && result.custody == Custody::None &&
      !result.allocation && (isIntegerLike(call->getType()) || call->getType()->isPointerType()) &&
      chosenByTemplateArguments(call) && !ownClassMember()) {
    result = argumentValue(call);
    for (unsigned i = 0; i < n; ++i)
      for (size_t k = 0; k < targets[i].cells.size() && reachOf(i) == 2; ++k)
        if (int id = targets[i].cells[k]; id < static_cast<int>(state_.cells.size()))
          forget(id);
    if (object)
      escapeMembers(object);
  }
  if (walk) {
    // Under so a declared possibly-null result outranks what the walk of the body found.
    if (semantics && semantics->r_null && call->getType()->isPointerType() &&
        currentContext().isOn(Flag::so))
      result.kind = CellKind::MaybeNull;
    // A variable the callee sets on some of its paths only becomes unknown: which paths
    // return which result is not kept, and callers test the result before they read.
    for (unsigned i = 0; i < n; ++i)
      for (size_t k = 0; k < targets[i].cells.size() && reachOf(i) == 2; ++k)
        if (int id = targets[i].cells[k]; id < static_cast<int>(state_.cells.size()) &&
                                          before[i][k].kind == CellKind::Uninitialized &&
                                          state_.cells[id].kind == CellKind::PossiblyUninitialized)
          forget(id);
  } else if (callee && call->getType()->isPointerType() && semantics) {
    if (semantics->r_null)
      result.kind = CellKind::MaybeNull;
    int32_t kind = semantics->functionKind;
    if (kind == FunctionKind_malloc || kind == FunctionKind_calloc || kind == FunctionKind_realloc) {
      if (!semantics->r_null)
        result.kind = CellKind::NonNull;
      result.serial = newObjectAt(call);
      result.allocation = call;
      result.allocator = Allocator::Malloc;
      result.custody = Custody::Held;
    }
    applyResultSemantics(call, *semantics, values, result);
    // Storage of unknown size is one object of the type the callee returns a pointer to,
    // uninitialized; calloc's is of unknown size when its count is unknown (a count known
    // with an element size that is not makes none).
    if (result.allocation == call && result.allocator == Allocator::Malloc &&
        result.kind != CellKind::Null &&
        (result.buffer || kind != FunctionKind_calloc || values.empty() || !knownSize(values[0])))
      allocateStorage(call, result, call->getType()->getPointeeType());
  }
  // Flag nr: a pointer from a function the walk does not enter may be null, unless a
  // return semantic says what it is.
  if (!walk && callee && nullableResults_ && call->getType()->isPointerType() &&
      result.kind == CellKind::Unknown && (!semantics || !semantics->returnExpression))
    result.kind = CellKind::MaybeNull;
  if (semantics)
    applyReturnSemantic(call, callee, *semantics, values, skip, result);
  if (!walk && initializedByCalls_)
    forgetStreamStates(call, callee, semantics, values, skip);
  if (!walk && semantics && semantics->functionKind == FunctionKind_strcpy)
    copyStringEnd(values, call, result);
  if (!walk && semantics && semantics->functionKind == FunctionKind_strlen)
    measuredStringLength(values, result);
  releaseThroughMemberCall(call);
  if (callee && (facts->noReturn || (semantics && semantics->r_no)))
    state_.dead = true;
  return result;
}

bool FunctionWalk::isAssumption(const clang::FunctionDecl *callee) {
  unsigned id = callee->getBuiltinID();
  return id == clang::Builtin::BI__builtin_assume || id == clang::Builtin::BI__assume;
}

ExprValue FunctionWalk::walkAssumption(const clang::CallExpr *call) {
  // The argument is not evaluated: the program goes on only where it holds, as after
  // `if (!(c)) __builtin_unreachable();`. An argument with side effects, which the
  // compiler drops, is not walked at all.
  const clang::Expr *cond = call->getArg(0);
  if (!state_.dead && !cond->HasSideEffects(ast_)) {
    State onFalse = deadState();
    splitBranchCondition(cond, onFalse);
  }
  return unknownOf(call->getType());
}

bool FunctionWalk::countNamedCallee(const clang::Expr *e) {
  const auto *decay = llvm::dyn_cast<clang::ImplicitCastExpr>(e);
  if (!decay || decay->getCastKind() != clang::CK_FunctionToPointerDecay)
    return false;
  const auto *ref = llvm::dyn_cast<clang::DeclRefExpr>(decay->getSubExpr());
  if (!ref || !llvm::isa<clang::FunctionDecl>(ref->getDecl()))
    return false;
  // The walk of the two nodes would stop nowhere and change nothing: a function has no cell
  // and no member cells, and its pointer value (its number, see `memberLocator`) is not
  // read. Where it could stop (the step debugger, a dead path, the nesting limit) they are
  // walked.
  if (debuggerStops_ || state_.dead || abandoned_ || depth_ + 2 > kMaxDepth)
    return false;
  nodes_ += 2;
  return true;
}

const void *FunctionWalk::boundObject(const clang::CallExpr *call, const clang::FunctionDecl *callee,
                               bool &walked) {
  walked = false;
  const auto *method = llvm::dyn_cast_or_null<clang::CXXMethodDecl>(callee);
  if (!method || !method->isInstance() || memberCellsOf_.empty())
    return nullptr;
  if (memberOperatorCall(call, method)) {
    const auto *ref = llvm::dyn_cast<clang::DeclRefExpr>(call->getArg(0)->IgnoreParenBaseCasts());
    return ref && memberCellsOf_.count(ref->getDecl()) ? ref->getDecl() : nullptr;
  }
  const auto *mc = llvm::dyn_cast<clang::CXXMemberCallExpr>(call);
  const auto *me = mc ? llvm::dyn_cast<clang::MemberExpr>(mc->getCallee()->IgnoreParens()) : nullptr;
  if (!me)
    return nullptr;
  const clang::Expr *base = me->getBase();
  if (isThis(base)) {
    walked = true;
    return thisObject();
  }
  if (!me->isArrow()) {
    const auto *ref = llvm::dyn_cast<clang::DeclRefExpr>(base->IgnoreParenBaseCasts());
    if (!ref || !memberCellsOf_.count(ref->getDecl()))
      return nullptr;
    walked = true;
    return ref->getDecl();
  }
  ExprValue pointer = walkExpr(base);
  checkDereference(base, pointer, me);
  walked = true;
  if (pointer.kind != CellKind::NonNull || !pointer.pointee ||
      !memberCellsOf_.count(pointer.pointee))
    return nullptr;
  const auto *pt = base->getType()->getAs<clang::PointerType>();
  if (!pt || !ast_.hasSameUnqualifiedType(pt->getPointeeType(), pointer.pointee->getType()))
    return nullptr;
  return pointer.pointee;
}

namespace {

/// An expression without the conversions that keep the object it designates or points to
/// (qualifiers, a base class, another pointer type).
const clang::Expr *sameObject(const clang::Expr *e) {
  e = e->IgnoreParens();
  while (const auto *c = llvm::dyn_cast<clang::ImplicitCastExpr>(e)) {
    clang::CastKind kind = c->getCastKind();
    if (kind != clang::CK_NoOp && kind != clang::CK_BitCast && kind != clang::CK_DerivedToBase &&
        kind != clang::CK_UncheckedDerivedToBase)
      break;
    e = c->getSubExpr()->IgnoreParens();
  }
  return e;
}

} // namespace

const clang::VarDecl *FunctionWalk::heldStaticPointee(const clang::Expr *pointer) const {
  pointer = sameObject(pointer);
  if (const auto *read = llvm::dyn_cast<clang::ImplicitCastExpr>(pointer);
      read && read->getCastKind() == clang::CK_LValueToRValue) {
    int id = cellIndex(read->getSubExpr());
    return id >= 0 ? state_.cells[id].staticPointee : nullptr;
  }
  if (const auto *u = llvm::dyn_cast<clang::UnaryOperator>(pointer); u && u->getOpcode() == clang::UO_AddrOf)
    return staticObject(u->getSubExpr());
  return nullptr;
}

ta::CallPointees FunctionWalk::callPointees(const clang::CallExpr *call, const CallValues &values) const {
  // An lvalue `*p` designates what p points to.
  auto designated = [this](const clang::Expr *e) -> const clang::VarDecl * {
    const auto *u = llvm::dyn_cast<clang::UnaryOperator>(sameObject(e));
    return u && u->getOpcode() == clang::UO_Deref ? heldStaticPointee(u->getSubExpr()) : nullptr;
  };
  ta::CallPointees r;
  for (unsigned i = 0; i < values.size(); ++i)
    r.arguments.push_back(call->getArg(i)->isGLValue() ? designated(call->getArg(i)) : values[i].staticPointee);
  if (const auto *mc = llvm::dyn_cast<clang::CXXMemberCallExpr>(call)) {
    if (const clang::Expr *object = mc->getImplicitObjectArgument())
      r.object = object->getType()->isPointerType() ? heldStaticPointee(object) : designated(object);
  } else if (llvm::isa<clang::CXXOperatorCallExpr>(call) && !r.arguments.empty()) {
    r.object = r.arguments.front();
  }
  return r;
}

void FunctionWalk::walkArguments(llvm::ArrayRef<const clang::Expr *> args, CallValues &values,
                   ArgumentTargets &targets, CellsBefore &before,
                   bool libraryCallee) {
  assert(values.empty() && "each argument's value is made in place");
  values.reserve(args.size());
  size_t reruns = allocationsRerun_.size();
  for (size_t i = 0; i < args.size(); ++i) {
    argumentTarget(args[i], targets[i]);
    for (int id : targets[i].cells)
      before.add(state_.cells[id]);
    before.close(i);
    const clang::MemberExpr *saved = libraryMemberArgument_;
    libraryMemberArgument_ = libraryCallee ? localMemberAddress(args[i]) : nullptr;
    values.push_back(walkExpr(args[i]));
    libraryMemberArgument_ = saved;
    // An allocation this argument ran again made another object: an earlier argument's
    // pointer to what it made before designates an older one, as its variable does.
    for (; reruns < allocationsRerun_.size(); ++reruns)
      for (size_t j = 0; j < i; ++j)
        if (values[j].allocation == allocationsRerun_[reruns])
          values[j].older = ObjectAge::aged(values[j].older);
  }
}

const clang::MemberExpr *FunctionWalk::localMemberAddress(const clang::Expr *arg) {
  const auto *u = llvm::dyn_cast<clang::UnaryOperator>(arg->IgnoreParenNoopCasts(ast_));
  if (!u || u->getOpcode() != clang::UO_AddrOf)
    return nullptr;
  const auto *m = llvm::dyn_cast<clang::MemberExpr>(u->getSubExpr()->IgnoreParens());
  // Members reached with "." from a local variable: the base has no effects to walk.
  for (const clang::Expr *e = m; e;) {
    const auto *inner = llvm::dyn_cast<clang::MemberExpr>(e);
    if (!inner)
      return nullptr;
    // A member of a union shares its storage with the other members.
    const auto *field = llvm::dyn_cast<clang::FieldDecl>(inner->getMemberDecl());
    if (inner->isArrow() || !field || field->getParent()->isUnion())
      return nullptr;
    const clang::Expr *base = inner->getBase()->IgnoreParens();
    if (const auto *ref = llvm::dyn_cast<clang::DeclRefExpr>(base)) {
      const auto *v = llvm::dyn_cast<clang::VarDecl>(ref->getDecl());
      return v && v->hasLocalStorage() ? m : nullptr;
    }
    e = base;
  }
  return nullptr;
}

void FunctionWalk::checkReentrantInit(const clang::FunctionDecl *callee) {
  // The function's own walk reported it; a replay of a recorded call walks it again.
  if (!replayPath_.empty())
    return;
  for (const clang::VarDecl *v : staticInits_) {
    const auto *owner = llvm::dyn_cast_or_null<clang::FunctionDecl>(v->getParentFunctionOrMethod());
    if (owner && owner->getCanonicalDecl() == callee && reentered_.insert(v).second)
      report(v->getLocation(), v, diag::reentrant_static_local_initializer)
          << static_cast<const clang::NamedDecl *>(v);
  }
}

bool FunctionWalk::isRecursiveCall(const clang::FunctionDecl *definition) const {
  const clang::FunctionDecl *canonical = definition->getCanonicalDecl();
  if (canonical == function_->getCanonicalDecl())
    return true;
  for (const std::unique_ptr<CallFrame> &f : frames_)
    if (f->callee->getCanonicalDecl() == canonical)
      return true;
  return false;
}

bool FunctionWalk::recordableRecursion(const clang::FunctionDecl *definition,
                                       const clang::Expr *site) const {
  const auto *m = llvm::dyn_cast<clang::CXXMethodDecl>(definition);
  return isRecursiveCall(definition) &&
         !(m && (m->getParent()->isLambda() || isVirtualDispatch(m, site)));
}

bool FunctionWalk::isVirtualDispatch(const clang::CXXMethodDecl *m, const clang::Expr *site) const {
  bool qualified = false;
  if (const auto *mc = llvm::dyn_cast<clang::CXXMemberCallExpr>(site))
    if (const auto *me = llvm::dyn_cast<clang::MemberExpr>(mc->getCallee()->IgnoreParens()))
      qualified = me->hasQualifier();
  return m->isVirtual() && !m->hasAttr<clang::FinalAttr>() &&
         !m->getParent()->hasAttr<clang::FinalAttr>() && !qualified;
}

bool FunctionWalk::mayWalk(const clang::FunctionDecl *callee, const clang::Expr *site, unsigned arguments,
             const clang::FunctionDecl *&definition, const FunctionSemantics *semantics) {
  // What the callee's declarations say is kept for the unit: most functions are called
  // from many places.
  return mayWalk(calleeFacts(callee, generation_), callee, site, arguments, definition, semantics);
}

bool FunctionWalk::mayWalk(CalleeFacts &f, const clang::FunctionDecl *callee, const clang::Expr *site,
                           unsigned arguments, const clang::FunctionDecl *&definition,
                           const FunctionSemantics *semantics) {
  if (!f.hasBody)
    return false;
  definition = f.definition;
  if (!f.readable || f.params != arguments || f.variadic)
    return false;
  if (semantics && semantics->no_specific_walk)
    return false;
  if (isRecursiveCall(definition))
    return checkReentrantInit(definition->getCanonicalDecl()), false;
  if (f.method &&
      (f.lambdaMember || isVirtualDispatch(llvm::cast<clang::CXXMethodDecl>(definition), site)))
    return false;
  if (currentContext().flagValues()[Flag::lf] <= 1) {
    if (!f.library)
      f.library = isLibraryDecl(definition) ? 2 : 1;
    if (f.library == 2)
      return false;
  }
  int limit = depthLimit_ + f.extraDepth;
  if (f.constMethod && f.predicate)
    limit += advancedInference_ ? 3 : 1;
  if (advancedInference_ && f.predicate && f.comparison)
    limit += 3;
  if (static_cast<int>(frames_.size() + replayPath_.size()) + 1 > limit)
    return false;
  if (!f.sized) {
    f.bodySize = bodySize(f.body);
    f.sized = true;
  }
  if (nodes_ + f.bodySize > budget_ || depth_ + kDepthReserve > kMaxDepth) {
    if (verbose_)
      llvm::errs() << "specific walk of '" << callee->getNameAsString()
                   << "' not made: the walk's budget is spent\n";
    return false;
  }
  return true;
}

void FunctionWalk::readBodyParameters(CalleeFacts &facts, const clang::FunctionDecl *definition) const {
  for (const clang::ParmVarDecl *p : definition->parameters()) {
    IntegerType integer = integerTypeOf(p->getType());
    facts.bodyParameters.push_back({p->getType()->isReferenceType(),
                                    trackedType(p->getType()) && p->hasLocalStorage(),
                                    integer.isUnsigned, integer.width});
  }
  facts.bodyParametersRead = true;
}

ExprValue FunctionWalk::walkBody(CalleeFacts &facts, const clang::FunctionDecl *callee,
                                 const clang::FunctionDecl *definition, const clang::Expr *call,
                                 llvm::ArrayRef<const clang::Expr *> args, unsigned skip,
                                 const CallValues &values, bool ownThis, const void *object) {
  std::unique_ptr<CallFrame> frame = takeFrame();
  frame->callee = callee;
  frame->ownThis = ownThis;
  frame->thisObject = object;
  frame->entryBranchDepth = branchDepth;
  frame->bodyScopeDepth = scopeDepth_ + 1;
  frame->call = call;
  frame->splitsReturns = call == conditionCall_ && definition->getReturnType()->isBooleanType();
  conditionCall_ = nullptr;
  frame->arguments = llvm::ArrayRef<ExprValue>(values).drop_front(skip);
  frame->pointees.reserve(values.size() - skip);
  for (unsigned i = skip; i < values.size(); ++i)
    frame->pointees.push_back(pointedValue(values[i]));
  if (isProgressShown(ProgressKind::SpecificWalk))
    reportRunProgress("--- Starting Specific Walk: " + callText(*frame) + "\n", 4,
                      ProgressKind::SpecificWalk);
  const size_t mark = state_.cells.size();
  frame->cellMark = mark;
  // The parameters without a cell of their own; a parameter's own cell ends with the
  // body's other cells, and its bindings with it.
  llvm::SmallVector<const clang::Decl *, 8> bound;
  assert(facts.definition == definition && "the facts are those of the walked body");
  if (!facts.bodyParametersRead)
    readBodyParameters(facts, definition);
  for (unsigned i = 0; i < facts.bodyParameters.size(); ++i) {
    const CalleeFacts::BodyParameter &set = facts.bodyParameters[i];
    const clang::ParmVarDecl *p = definition->getParamDecl(i);
    const clang::Expr *arg = args[i + skip];
    if (verbose_)
      traceParameter(p);
    localScopes_[p] = {frame->bodyScopeDepth, branchDepth};
    if (set.reference) {
      bound.push_back(p);
      ArgumentTarget t;
      argumentTarget(arg, t);
      if (!t.record && t.cells.size() == 1 && !t.address) {
        cellOf_[p] = t.cells[0];
        frame->referenceCells.push_back(t.cells[0]);
      } else {
        cellOf_.erase(p);
      }
      continue;
    }
    int id = set.ownCell ? newVariableCell(p, IntegerType{set.width, set.isUnsigned}) : -1;
    if (id < 0) {
      bound.push_back(p);
      cellOf_.erase(p);
      addMemberCells(p, true);
      continue;
    }
    assignValue(id, values[i + skip]);
    // An argument read from a variable that was null or unset when the enclosing loop was
    // entered, in a branch of its body, may have been set by an earlier pass: the caller
    // keeps quiet about its uses there, and so does the body for the parameter.
    if (int source = values[i + skip].source; source >= 0 && source < static_cast<int>(id)) {
      uint16_t loopMark = std::as_const(state_.cells)[source].loopUninitDepth;
      if (loopMark && depthMark(branchDepth) > loopMark)
        state_.cells.write(id).loopUninitDepth = loopMark;
    }
    noteHistory(state_, id, "argument initialization", p->getLocation(), arg,
                values[i + skip].history);
  }
  bool wasInstantiated = instantiated_;
  // C has no templates: no body there comes from one.
  instantiated_ = instantiated_ || (ast_.getLangOpts().CPlusPlus &&
                                    definition->getTemplateInstantiationPattern() != nullptr);
  frames_.push_back(std::move(frame));
  ++scopeDepth_;
  openScopes_.push_back({nullptr, definition, scopeDepth_, mark});
  const clang::Expr *discarded = discardedAssignment_;
  if (const auto *constructor = llvm::dyn_cast<clang::CXXConstructorDecl>(definition);
      constructor && object)
    walkConstructorInitializers(constructor, object);
  walkStmt(definition->getBody());
  // A main that runs off its end returns 0.
  if (!state_.dead && definition->hasImplicitReturnZero() &&
      definition->getReturnType()->isIntegerType()) {
    CallFrame &f = *frames_.back();
    ExprValue zero = intValue(ast_.MakeIntValue(0, definition->getReturnType()));
    f.result = f.result ? mergeValues(*f.result, zero) : std::move(zero);
  }
  discardedAssignment_ = discarded;
  if (verbose_)
    traceParametersEnd(definition);
  openScopes_.pop_back();
  --scopeDepth_;
  // A path that ran off the body's end returned neither value.
  bool splitLost = !state_.dead;
  if (abandoned_ && !rewinding()) {
    // The callee held something the walk does not follow: what it can reach is unknown.
    abandoned_ = false;
    revive();
    splitLost = true;
  }
  frame = std::move(frames_.back());
  frames_.pop_back();
  instantiated_ = wasInstantiated;
  // The returns of true and of false.
  if (frame->splitsReturns && !splitLost) {
    State *sides[] = {&frame->returnsTrue, &frame->returnsFalse};
    bool whole = true;
    for (State *side : sides) {
      if (!side->dead && side->cells.size() < mark)
        whole = false;
      else if (side->cells.size() > mark)
        side->cells.resize(mark);
    }
    if (whole)
      conditionCallStates_.emplace(std::move(frame->returnsTrue), std::move(frame->returnsFalse));
  }
  mergeInto(state_, std::move(frame->returns));
  // The frame's result goes with the frame.
  ExprValue result = frame->result && !call->isGLValue() ? std::move(*frame->result)
                                                         : unknownOf(call->getType());
  // The callee's own variables end here.
  if (result.pointee && result.pointee->getParentFunctionOrMethod() == definition)
    result.pointee = nullptr;
  endCells(mark, bound, result.older == ObjectAge::Newest ? result.allocation : nullptr);
  if (isProgressShown(ProgressKind::SpecificWalk))
    reportRunProgress("--- " + callee->getNameAsString() + " returns " +
                          argumentText(result, std::nullopt) + "\n",
                      4, ProgressKind::SpecificWalk);
  releaseFrame(std::move(frame));
  return result;
}

std::unique_ptr<FunctionWalk::CallFrame> FunctionWalk::takeFrame() {
  if (spareFrames_.empty())
    return std::make_unique<CallFrame>();
  std::unique_ptr<CallFrame> frame = std::move(spareFrames_.back());
  spareFrames_.pop_back();
  return frame;
}

void FunctionWalk::releaseFrame(std::unique_ptr<CallFrame> frame) {
  // As a new frame is; what the frame held goes now, as it went when frames were deleted.
  // A field added to CallFrame is emptied here too, and the size follows.
  static_assert(sizeof(CallFrame) == 544, "releaseFrame empties every field of CallFrame");
  CallFrame &f = *frame;
  f.callee = nullptr;
  f.call = nullptr;
  f.arguments = {};
  f.pointees.clear();
  f.returns = deadState();
  f.result.reset();
  f.ownThis = false;
  f.thisObject = nullptr;
  f.entryBranchDepth = 0;
  f.cellMark = 0;
  f.referenceCells.clear();
  // The states of the returns of true and of false are written only in a walk that splits
  // them: other frames hold them as they were made.
  if (f.splitsReturns) {
    f.returnsTrue = deadState();
    f.returnsFalse = deadState();
  }
  f.splitsReturns = false;
  spareFrames_.push_back(std::move(frame));
}

std::string FunctionWalk::callText(const CallFrame &f) const {
  std::string text = f.callee->getDeclName().getAsString() + "(";
  for (size_t i = 0; i < f.arguments.size(); ++i)
    text += (i ? ", " : "") + argumentText(f.arguments[i], f.pointees[i]);
  return text + ")";
}

void FunctionWalk::endCells(size_t mark, llvm::ArrayRef<const clang::Decl *> bound,
                            const clang::Expr *kept) {
  int live = kept ? liveHeapCell(kept) : -1;
  std::optional<Cell> keptCell;
  HeapObject keptObject;
  IntegerType keptInteger;
  if (live >= int(mark)) {
    keptCell = state_.cells[live];
    keptObject = heapObjectOf_[live];
    keptInteger = integerOf_[live];
  }
  // The member cells of the object the call returns come back too.
  const auto *keptObjectOf = llvm::dyn_cast_or_null<clang::CXXNewExpr>(kept);
  HeapMembers keptMembers;
  if (!heapMemberSite_.empty())
    keptMembers = takeHeapMembers(mark, keptObjectOf);
  for (const clang::Decl *d : bound) {
    cellOf_.erase(d);
    localScopes_.erase(llvm::cast<clang::VarDecl>(d));
  }
  // No map is keyed by a null declaration, owner or member key: the heap cells and the
  // cells of a record object's members skip those look-ups, and an owner's entries go
  // once for the run of its member cells.
  const clang::VarDecl *erasedOwner = nullptr;
  for (size_t id = mark; id < declOf_.size(); ++id) {
    const clang::ValueDecl *d = declOf_[id];
    if (!d)
      continue;
    if (auto it = cellOf_.find(d); it != cellOf_.end() && it->second == int(id))
      cellOf_.erase(it);
    if (const void *key = memberKey_[id])
      memberCellOf_.erase({key, llvm::dyn_cast<clang::FieldDecl>(d)});
    const clang::VarDecl *owner = ownerOf_[id];
    if (owner && owner != erasedOwner) {
      if (!memberCellsOf_.empty())
        memberCellsOf_.erase(owner);
      localScopes_.erase(owner);
      erasedOwner = owner;
    }
  }
  declOf_.resize(std::min(declOf_.size(), mark));
  ownerOf_.resize(std::min(ownerOf_.size(), mark));
  integerOf_.resize(std::min(integerOf_.size(), mark));
  memberKey_.resize(std::min(memberKey_.size(), mark));
  heapObjectOf_.resize(std::min(heapObjectOf_.size(), mark));
  if (state_.cells.size() > mark)
    state_.cells.resize(mark);
  if (keptCell) {
    int id = newCell(nullptr, nullptr);
    integerOf_[id] = keptInteger;
    heapObjectOf_.resize(id + 1);
    heapObjectOf_[id] = keptObject;
    heapCellOf_[kept] = id;
    state_.cells.write(id) = std::move(*keptCell);
  }
  if (!keptMembers.members.empty())
    restoreHeapMembers(keptObjectOf, keptMembers);
}

void FunctionWalk::checkSizedArrayParameter(const clang::Expr *arg, const ExprValue &v,
                              const clang::ParmVarDecl *param) {
  clang::QualType declared = param->getOriginalType();
  // Most parameters are not declared as arrays: answered without the context's look-up.
  if (!declared->isArrayType())
    return;
  const clang::ConstantArrayType *array = ast_.getAsConstantArrayType(declared);
  if (!array || array->getElementType()->isIncompleteType() ||
      array->getElementType()->isDependentType() || !array->getElementType()->isConstantSizeType())
    return;
  int64_t count = static_cast<int64_t>(array->getZExtSize());
  int64_t length = count * ast_.getTypeSizeInChars(array->getElementType()).getQuantity();
  // A library function's contract often gives a null pointer a meaning of its own
  // (utimes(path, NULL) sets the current time).
  bool insufficient = v.kind == CellKind::Null && !isLibraryDecl(param);
  if (v.kind == CellKind::NonNull && v.buffer) {
    if (v.buffer->single)
      insufficient = count != 1 && v.buffer->size.max < length;
    else
      insufficient = int128(v.buffer->size).subtract(v.buffer->offset).greater(
                         int128(length - 1)) == TriState::No;
  }
  if (!insufficient || state_.dead)
    return;
  report(arg->getExprLoc(), arg, diag::sized_array_parameter_small_argument_buffer)
      << argumentText(v, pointedValue(v)) << static_cast<const clang::NamedDecl *>(param) << declared;
}

void FunctionWalk::settleUnwrittenByCall(llvm::SmallVectorImpl<int> &marked) {
  // A variable that may have been uninitialized and that the callee sets on some of its
  // paths becomes unknown, as one that was uninitialized does (a variable two arguments
  // reach was marked twice).
  if (marked.size() > 1) {
    llvm::sort(marked);
    marked.erase(std::unique(marked.begin(), marked.end()), marked.end());
  }
  for (int id : marked)
    if (id < static_cast<int>(state_.cells.size())) {
      const Cell &c = std::as_const(state_.cells)[id];
      if (c.unwrittenByCall)
        state_.cells.write(id).unwrittenByCall = false;
      else if (c.kind == CellKind::PossiblyUninitialized)
        forget(id);
    }
  // The states of a condition's true and false returns keep their own values; the marks go.
  if (conditionCallStates_)
    for (State *side : {&conditionCallStates_->first, &conditionCallStates_->second})
      for (int id : marked)
        if (id < static_cast<int>(side->cells.size()) && std::as_const(side->cells)[id].unwrittenByCall)
          side->cells.write(id).unwrittenByCall = false;
}

void FunctionWalk::applyArgumentEffect(const clang::Expr *arg, const ArgumentTarget &target,
                         llvm::ArrayRef<Cell> before, unsigned reach, bool walked,
                         bool inout, llvm::SmallVectorImpl<int> *unwritten) {
  if (target.cells.empty())
    return;
  for (size_t k = 0; k < target.cells.size(); ++k) {
    int id = target.cells[k];
    Cell &c = state_.cells.write(id);
    bool forgotten = c.vague && !before[k].vague;
    bool escapedBefore = before[k].escaped;
    c = before[k];
    if (reach == 0) {
      c.escaped = true;
      if (forgotten || c.kind == CellKind::Uninitialized ||
          c.kind == CellKind::PossiblyUninitialized)
        forget(id);
      continue;
    }
    bool uninit = c.kind == CellKind::Uninitialized || c.kind == CellKind::PossiblyUninitialized;
    if (reach == 1) {
      // The callee reads what the argument designates: its last assignment is used.
      c.pendingAssignment = nullptr;
      if (escapedBefore && !walked) {
        forget(id);
        continue;
      }
      if (c.kind == CellKind::Uninitialized && target.address && !target.record &&
          !declOf_[id]->getType()->isArrayType()) {
        report(arg->getExprLoc(), arg, diag::likely_uninit_pointee_to_const_sym)
            << static_cast<const clang::NamedDecl *>(declOf_[id]);
        noteStorageAllocated(id);
      } else if (uninit && !target.address && !target.record) {
        readCell(id, arg);
      }
      continue;
    }
    c.escaped = true;
    c.pendingAssignment = nullptr;
    if (inout && uninit && !target.record) {
      readCell(id, arg);
      uninit = false;
    }
    if (!walked || (uninit && initializedByCalls_))
      forget(id);
    else if (unwritten && c.kind == CellKind::PossiblyUninitialized && !c.unwrittenByCall) {
      c.unwrittenByCall = true;
      unwritten->push_back(id);
    }
  }
}

/// The library's functions that write through a `void *` buffer argument and keep nothing
/// of it.
static bool writesBufferOnly(int32_t kind) {
  switch (kind) {
  case FunctionKind_fread:
  case FunctionKind_memcpy:
  case FunctionKind_memmove:
  case FunctionKind_memset:
    return true;
  default:
    return false;
  }
}

bool FunctionWalk::mayKeepArgument(const clang::FunctionDecl *callee, bool libraryCallee,
                                   const clang::ParmVarDecl *param, const FunctionSemantics *semantics) {
  if (!callee || llvm::isa<clang::CXXMethodDecl>(callee) || !libraryCallee)
    return true;
  if (semantics && writesBufferOnly(semantics->functionKind))
    return false;
  const auto *pt = param ? param->getType()->getAs<clang::PointerType>() : nullptr;
  return pt && pt->getPointeeType()->isVoidType() && !pt->getPointeeType().isConstQualified();
}

bool FunctionWalk::isPointerToMutable(clang::QualType type) {
  const auto *pt = type.isNull() ? nullptr : type->getAs<clang::PointerType>();
  return pt && !pt->getPointeeType().isConstQualified();
}

bool FunctionWalk::takesCustodyByDefault(bool libraryCallee, clang::QualType type) const {
  return custodyToCallees_ && isPointerToMutable(type) && !libraryCallee;
}

void FunctionWalk::releasePresumed(int id) {
  if (id < 0 || id >= static_cast<int>(state_.cells.size()) || state_.dead)
    return;
  const Cell &c = std::as_const(state_.cells)[id];
  if (c.kind == CellKind::Unknown && c.custody == Custody::Held && !c.allocation)
    state_.cells.write(id).custody = Custody::None;
}

void FunctionWalk::passCustody(const ExprValue &v, const ArgumentTarget &target) {
  takeCustody(v);
  releasePresumed(v.source);
  if (!target.record && !target.address && target.cells.size() == 1 &&
      isPointerKind(state_.cells[target.cells[0]].kind))
    state_.cells.write(target.cells[0]).custody = Custody::None;
}

} // namespace tarvex::vt::walk
