/*
 * Follows the mutexes held on each path through one function body, records them with variable
 * accesses and calls, and reports lock misuse. A PathLocks value holds one lock state per arriving
 * path. call() and construct() change those states, fullExpression() records accesses under them,
 * and settle() reduces several arrivals to one where paths meet. A try-lock is entered as a
 * pending group in the state and remembered by its call expression, until condition() decides
 * which branch really owns it. An assignment must be seen by fullExpression() before call()
 * handles the assigned call, or the variable does not receive the try-lock result.
 */
#include "ta/WalkThreads.h"

#include "ast/ExpressionServices.h"
#include "ast/LintASTAnalyzer.h"
#include "core/Lint.h"
#include "core/ThreadState.h"
#include "core/RunServices.h"
#include "diag/catalogue/Catalogue.h"
#include "options/LintContext.h"
#include "semantics/FunctionSemantics.h"
#include "ta/TaAid.h"
#include "ta/UnitImp.h"

#include "clang/AST/ASTContext.h"
#include "clang/AST/Expr.h"
#include "clang/AST/ExprCXX.h"
#include "clang/Lex/Lexer.h"
#include "llvm/ADT/StringSwitch.h"

namespace tarvex::ta {

// Matches the unqualified name only, so a function of the same name in any namespace or class
// counts. Operators, constructors and the like have no identifier, and getName() must not be
// called on them, hence the early exit.
bool isBlockingLock(const clang::FunctionDecl *f) {
  if (!f->getIdentifier())
    return false;
  return llvm::StringSwitch<bool>(f->getName())
#define TRVX_BLOCKING_LOCK(name) .Case(name, true)
#include "ta/BlockingLocks.def"
#undef TRVX_BLOCKING_LOCK
      .Default(false);
}

// Gives the return value that means the lock was acquired, or nothing when the kind is no
// try-lock, which callers use to tell plain locks apart. For try_lock_std_c the 0 is only a
// default: call() replaces it with the unit's own value of thrd_success.
std::optional<int64_t> tryLockSuccessValue(int32_t tryLockKind) {
  switch (tryLockKind) {
  case try_lock_false:
  case try_lock_zero:
  case try_lock_std_c:
    return 0;
  case try_lock_neg_1:
    return -1;
  case try_lock_one:
  case try_lock_true:
    return 1;
  default:
    return std::nullopt;
  }
}

namespace {

const clang::Expr *strip(const clang::Expr *e) { return e ? ignoreParenImpCasts(e) : nullptr; }

/// A function named by an argument or a callee (through casts and an address-of).
const clang::FunctionDecl *functionNamed(const clang::Expr *e) {
  // Each turn removes parentheses and casts and then one address-of, so `(cb)&f` leads to `f`. The
  // expression must not be null. A call or a pointer variable names no function and gives null.
  for (;;) {
    e = e->IgnoreParenCasts();
    if (const auto *u = llvm::dyn_cast<clang::UnaryOperator>(e); u && u->getOpcode() == clang::UO_AddrOf) {
      e = u->getSubExpr();
      continue;
    }
    break;
  }
  if (const auto *ref = llvm::dyn_cast<clang::DeclRefExpr>(e))
    return llvm::dyn_cast<clang::FunctionDecl>(ref->getDecl());
  return nullptr;
}

// Tells whether the linkage reaches beyond the translation unit. mutexOperand() passes the answer
// into the key of a mutex that lives inside a shared variable.
bool isVisible(const clang::NamedDecl *d) {
  clang::Linkage linkage = d->getFormalLinkage();
  return linkage == clang::Linkage::VisibleNone || linkage == clang::Linkage::Module ||
         linkage == clang::Linkage::External;
}

} // namespace

// --- paths -------------------------------------------------------------------------------

void PathLocks::arriveAt(clang::SourceLocation at) {
  // Only paths without a place are stamped, so a path that joined earlier with its own location
  // keeps it for later messages.
  for (Arrival &a : arrivals)
    if (a.at.isInvalid())
      a.at = at;
}

// Needs at least one arrival, since `begin() + 1` is invalid on an empty list.
void PathLocks::keepFirstArrival() { arrivals.erase(arrivals.begin() + 1, arrivals.end()); }

void PathLocks::join(const PathLocks &other) {
  // Two single paths that both hold nothing add no information to each other, so this common case
  // skips the comparison below.
  if (arrivals.size() == 1 && other.arrivals.size() == 1 && arrivals.front().state.entries().empty() &&
      other.arrivals.front().state.entries().empty())
    return;
  for (const Arrival &a : other.arrivals) {
    bool known = false;
    // An arrival is a duplicate only if both its place and its lock state match. Equal states from
    // different places are both kept, so a report can still point at each of them.
    for (const Arrival &mine : arrivals)
      known = known || (mine.at == a.at && TaUnitLockState::sameLockState(mine.state, a.state, 0));
    if (!known)
      arrivals.push_back(a);
  }
}

// --- the walk of one body ----------------------------------------------------------------

std::unique_ptr<FunctionThreads> FunctionThreads::begin(LintASTAnalyzer &analyzer, const clang::FunctionDecl *function) {
  // Callers must expect null: nothing is tracked without an active unit, for a function that has
  // thread semantics of its own, or for a declaration the unit does not track.
  UnitImp *unit = currentUnit();
  if (!unit || !unit->isActive() || hasThreadSemantics(unit->semanticsOf(function)) || !unit->isTrackedDecl(function))
    return nullptr;
  return std::unique_ptr<FunctionThreads>(new FunctionThreads(*unit, analyzer, function));
}

FunctionThreads::FunctionThreads(UnitImp &unit, LintASTAnalyzer &analyzer, const clang::FunctionDecl *function)
    : unit_(unit), analyzer_(analyzer), function_(function) {
  // beginFunction() has to run before currentFunction() is asked, so that the record is the one
  // for this body. The copied state is the baseline that atReturn() and atJump() compare with, so
  // it must stay unchanged during the walk.
  unit_.beginFunction(analyzer, function);
  if (UnitFunction *record = unit_.currentFunction())
    entry_ = record->lockState;
}

// Closes what the constructor opened with beginFunction(), so the lifetime of this object brackets
// the work on one body.
FunctionThreads::~FunctionThreads() { unit_.endFunction(); }

namespace {

/// The unit mutex an argument designates (the object itself, or what a pointer argument
/// points to), or none.
std::optional<uint32_t> mutexOperand(UnitImp &unit, const clang::Expr *argument, bool throughPointer,
                                     clang::ASTContext &ast) {
  const clang::Expr *e = strip(argument);
  // For a pointer only the literal form `&x` tells which mutex is meant. A pointer variable could
  // point anywhere, so it gives no index and mutexArgument() reports it.
  if (throughPointer || e->getType()->isPointerType()) {
    const auto *u = llvm::dyn_cast<clang::UnaryOperator>(e);
    if (!u || u->getOpcode() != clang::UO_AddrOf)
      return std::nullopt;
    e = strip(u->getSubExpr());
  }
  if (const auto *ref = llvm::dyn_cast<clang::DeclRefExpr>(e)) {
    if (const auto *v = llvm::dyn_cast<clang::VarDecl>(ref->getDecl()); v && isTrackableType(v->getType()))
      return unit.mutexIndexWithInitializer(v);
    return std::nullopt;
  }
  const auto *member = llvm::dyn_cast<clang::MemberExpr>(e);
  if (!member)
    return std::nullopt;
  const auto *field = llvm::dyn_cast<clang::FieldDecl>(member->getMemberDecl());
  if (!field)
    return std::nullopt;
  // The path of members below a shared variable names one object; below a local object,
  // a parameter or `this` the member stands for that member of every object.
  std::string path;
  const clang::Expr *base = strip(member->getBase());
  // Stays true only while the whole chain uses dots, because an arrow leaves the named object for
  // another one. For `g.a.m` with shared `g`, the loop collects "a", the root turns it into "g.a",
  // and the mutex is named "g.a.m".
  bool direct = !member->isArrow();
  while (const auto *inner = llvm::dyn_cast<clang::MemberExpr>(base)) {
    direct = direct && !inner->isArrow();
    path = inner->getMemberDecl()->getNameAsString() + (path.empty() ? "" : "." + path);
    base = strip(inner->getBase());
  }
  const auto *ref = llvm::dyn_cast<clang::DeclRefExpr>(base);
  const auto *root = ref ? llvm::dyn_cast<clang::VarDecl>(ref->getDecl()) : nullptr;
  if (direct && root && unit.isSharedVariable(root)) {
    path = root->getNameAsString() + (path.empty() ? "" : "." + path);
    return unit.getMutexIndex(entityKey(path, field, isVisible(root)), path + "." + field->getNameAsString());
  }
  // The key has an empty path, so `p->m` and `q->m` get the same index. The source text serves
  // only as the name, with the field name standing in when no text can be read.
  llvm::StringRef text = clang::Lexer::getSourceText(clang::CharSourceRange::getTokenRange(e->getSourceRange()),
                                                     ast.getSourceManager(), ast.getLangOpts());
  std::string name = text.empty() ? field->getNameAsString() : text.str();
  return unit.getMutexIndex(entityKey("", field, true), name);
}

// One view of the different call forms. `callee` stays null for a call through a function pointer,
// and `object` stays null for a call that has no object.
struct CallShape {
  const clang::FunctionDecl *callee = nullptr;
  const clang::Expr *object = nullptr;
  /// The call's own argument list (past an operator's object).
  llvm::ArrayRef<const clang::Expr *> arguments;
};

CallShape shapeOf(const clang::CallExpr *call) {
  CallShape shape;
  shape.callee = call->getDirectCallee();
  llvm::ArrayRef<const clang::Expr *> arguments(call->getArgs(), call->getNumArgs());
  if (const auto *member = llvm::dyn_cast<clang::CXXMemberCallExpr>(call)) {
    shape.object = member->getImplicitObjectArgument();
  } else if (const auto *op = llvm::dyn_cast<clang::CXXOperatorCallExpr>(call);
             op && llvm::isa_and_nonnull<clang::CXXMethodDecl>(shape.callee) && !arguments.empty()) {
    // Clang lists the object of a member operator as the first argument. Taking it off makes
    // argument i match parameter i + 1, as for ordinary member calls. An operator that is a free
    // function keeps all its arguments.
    shape.object = arguments.front();
    arguments = arguments.drop_front();
  }
  shape.arguments = arguments;
  return shape;
}

/// Whether parameter `n` (from 1) of `f` is a pointer (an extra argument counts by its own type).
bool passedByPointer(const clang::FunctionDecl *f, unsigned n, const clang::Expr *argument) {
  if (n >= 1 && n <= f->getNumParams())
    return f->getParamDecl(n - 1)->getType()->isPointerType();
  return argument->getType()->isPointerType();
}

} // namespace

void FunctionThreads::mutexArgument(Operands &ops, const clang::FunctionDecl *callee, int32_t n,
                                    const clang::Expr *e, uint64_t flags) {
  // Position 0 is the object, which has no parameter to look at, so there mutexOperand() goes by
  // the expression's own type. A mutex that cannot be identified is reported and left out of
  // `ops`, and the other operands are still handled.
  bool pointer = n > 0 && passedByPointer(callee, unsigned(n), e);
  if (auto index = mutexOperand(unit_, e, pointer, *analyzer_.astContext))
    ops.mutexes.push_back({*index, e->getExprLoc(), flags});
  else if (auto b = unit_.report(e->getExprLoc(), diag::indeterminable_argument))
    *b << "mutex";
}

// Applies a call to the lock state of each path. Accesses made by the call are recorded first,
// under the locks held before it. The result is true when the call was taken as a thread
// operation, and false for an unresolved callee, for thread_lock and thread_unlock semantics, and
// for calls without relevant semantics.
bool FunctionThreads::call(const clang::CallExpr *call, PathLocks &locks, const CallPointees *pointees) {
  CallShape shape = shapeOf(call);
  if (!shape.callee)
    return false;
  locks.collapse();
  clang::SourceLocation loc = call->getExprLoc();
  const FunctionSemantics *s = unit_.getCallSemantics(shape.callee, loc);
  llvm::ArrayRef<const clang::VarDecl *> argumentPointees;
  // `pointees->arguments` runs parallel to Clang's full argument list, which may start with an
  // operator's object. Taking from the back realigns it: for `a(x, y)` through a member operator()
  // there are three entries, and the last two belong to x and y. If the counts differ, nothing is
  // passed on.
  if (pointees && pointees->arguments.size() == call->getNumArgs())
    argumentPointees = llvm::ArrayRef(pointees->arguments).take_back(shape.arguments.size());
  callAccesses(shape.callee, s, call, shape.object, pointees ? pointees->object : nullptr, shape.arguments,
               argumentPointees, locks);
  for (PathLocks::Arrival &a : locks.arrivals) {
    TaUnitLockState &state = a.state;
    // These semantics name no mutex operand, so the lock is entered under the fixed index 0 and
    // matched by the same index on unlock.
    if (s && s->thread_lock) {
      state.lock(unit_, 0, false, 0, 0, loc);
      unit_.noteLockState(state, loc);
      continue;
    }
    if (s && s->thread_unlock) {
      state.unlock(unit_, 0, false, loc);
      continue;
    }
    // An ordinary callee is recorded once per path together with the locks held there. Calls that
    // are lock operations themselves are left out, because their effect is applied directly below.
    if (!s || !s->isThreadRelevantSemantic())
      unit_.recordCall(shape.callee, state, loc);
  }
  if (!s || s->thread_lock || s->thread_unlock)
    return false;
  // Functions handed to a thread-creating call run as threads.
  for (unsigned i = 0; i < shape.arguments.size(); ++i)
    if (s->argumentFlags(int32_t(i + 1)) & Arg_thread_create)
      if (const clang::FunctionDecl *root = functionNamed(shape.arguments[i]))
        unit_.markThreadRoot(root);
  // Validation is let through explicitly, whatever isThreadRelevantSemantic() says of it. It ends
  // in the default case, where passOperands() is told that it is a validation.
  bool validate = s->threadSemanticKind == ThreadKind_mutex_validate;
  if (!s->isThreadRelevantSemantic() && !validate)
    return false;

  // Operands: argument 0 is the object, 1..n the arguments.
  int32_t kind = s->threadSemanticKind;
  Operands ops;
  // Sorts one operand by its flags. The first group that matches wins, so an argument marked as a
  // thread function or a locker is never also taken as a mutex.
  auto operand = [&](int32_t n, const clang::Expr *e) {
    uint64_t flags = s->argumentFlags(n);
    if (flags & Arg_thread_create) {
      if (const clang::FunctionDecl *root = functionNamed(e))
        unit_.markThreadRoot(root);
      return;
    }
    if (flags & Arg_mutex_locker) {
      if (const auto *ref = llvm::dyn_cast<clang::DeclRefExpr>(strip(e)))
        if (const auto *v = llvm::dyn_cast<clang::VarDecl>(ref->getDecl()))
          ops.lockers.push_back({v, e->getExprLoc(), flags});
      return;
    }
    // The remaining flag sticks once it has been seen, which is why operands must be visited in
    // order. If argument 2 of `f(a, b, c, d)` carries it, then b, c and d are all treated as
    // mutexes.
    ops.remaining = ops.remaining || (flags & Arg_mutex_remaining);
    if ((flags & Arg_mutex) || ops.remaining) {
      if (flags & Arg_mutex)
        ops.decideFromMutexFlags(flags);
      mutexArgument(ops, shape.callee, n, e, flags);
      return;
    }
    if (flags & Arg_mutex_attribute) {
      attributeArgument(ops, n, e);
      if (kind == ThreadKind_mutex_attribute_initialize || kind == ThreadKind_mutex_attribute_set)
        ops.decide((flags & Arg_mutex_is_recursive) != 0, (flags & Arg_mutex_is_shared) != 0, false);
      return;
    }
    if (flags & (Arg_mutex_is_recursive | Arg_mutex_is_shared))
      mutexTypeArgument(ops, kind, e, flags);
  };
  if (shape.object)
    operand(0, shape.object);
  for (unsigned i = 0; i < shape.arguments.size(); ++i)
    operand(int32_t(i + 1), shape.arguments[i]);
  // In `async(policy, f)` the first argument is neither a pointer nor the name of a function, so
  // the second one is the thread function. In `async(f, x)` the first argument names a function
  // and is used itself.
  if (kind == ThreadKind_async && !shape.arguments.empty()) {
    const clang::Expr *root = shape.arguments.size() > 1 && !shape.arguments[0]->getType()->isPointerType() &&
                                      !functionNamed(shape.arguments[0])
                                  ? shape.arguments[1]
                                  : shape.arguments[0];
    if (const clang::FunctionDecl *f = functionNamed(root))
      unit_.markThreadRoot(f);
  }
  // The object of a locker operation must be a valid locker (not used as a mutex before).
  TaLocker *locker = nullptr;
  if (!ops.lockers.empty() && s->isLockerSemantic()) {
    // Only the first locker operand is the one operated on. If noteLockerUse() refuses it, the
    // call counts as handled but no lock state changes.
    locker = &unit_.getOrCreateLocker(ops.lockers.front().variable);
    if (!unit_.noteLockerUse(*locker, loc))
      return true;
    locker->known = true;
  }
  if (kind == ThreadKind_mutex_lock || kind == ThreadKind_mutex_lock_shared)
    checkMutexesDistinct(ops.mutexes);
  // Attribute operations work on the attribute object and need no lock state, so they are applied
  // once and not per path.
  if (s->isMutexAttributeSemantic()) {
    applyAttribute(kind, ops);
    return true;
  }

  for (PathLocks::Arrival &a : locks.arrivals) {
    TaUnitLockState &state = a.state;
    switch (kind) {
    case ThreadKind_mutex_lock:
    case ThreadKind_mutex_lock_shared: {
      if (ops.mutexes.empty())
        break;
      bool shared = kind == ThreadKind_mutex_lock_shared;
      std::optional<int64_t> success = tryLockSuccessValue(s->tryLockKind);
      if (s->tryLockKind == try_lock_std_c) {
        // The success value comes from the unit because thrd_success is an enumeration constant of
        // the C library headers. When the unit has no such constant, that is reported.
        success = unit_.thrdSuccessValue();
        if (!unit_.hasThrdSuccess())
          if (auto b = unit_.report(loc, diag::enumeration_constant_not_defined))
            *b << "thrd_success";
      }
      uint32_t group = state.nextTryLockGroup();
      bool blocking = isBlockingLock(shape.callee);
      // Group 0 means that no outcome is pending. Any other group ties the entries of one try-lock
      // together, so that settleCondition() can keep or drop them as a whole.
      if (!success)
        group = 0;
      else
        tryLocks_[call] = {group, *success, blocking, call};
      // fullExpression() filled assignedCalls_ for `r = trylock(...)`. Copying the result to the
      // variable lets a later `if (r == 0)` settle the lock as if the call stood in the condition.
      if (success)
        if (auto assigned = assignedCalls_.find(call); assigned != assignedCalls_.end())
          tryLockVariables_[assigned->second] = tryLocks_[call];
      // Mutexes locked by one call share a sequence number that marks them as taken together. A
      // single mutex gets 0.
      uint32_t sequence = ops.mutexes.size() > 1 ? state.nextSequence() : 0;
      for (const MutexOperand &m : ops.mutexes)
        state.lock(unit_, m.index, shared, sequence, group, m.at, !blocking);
      // A function listed as blocking returns with the lock held, so its group is settled as
      // acquired at once instead of waiting for a condition. The stored `blocking` flag also stops
      // discarded() from complaining about an unused result.
      if (blocking)
        state.resolveTryLock(unit_, group, true);
      unit_.noteLockState(state, loc);
      break;
    }
    case ThreadKind_mutex_unlock:
    case ThreadKind_mutex_unlock_shared:
      for (const MutexOperand &m : ops.mutexes)
        state.unlock(unit_, m.index, kind == ThreadKind_mutex_unlock_shared, m.at);
      break;
    case ThreadKind_mutex_destroy:
      for (const MutexOperand &m : ops.mutexes)
        unit_.noteMutexEvent(m.index, 3, m.at);
      break;
    case ThreadKind_mutex_initialize:
    case ThreadKind_mutex_initialize_std_c:
      initializeMutexes(ops);
      break;
    case ThreadKind_locker_lock:
    case ThreadKind_locker_lock_shared:
      if (locker) {
        state.lock(unit_, locker->index, kind == ThreadKind_locker_lock_shared || locker->shared, 0, 0, loc);
        unit_.noteLockState(state, loc);
      }
      break;
    case ThreadKind_locker_release:
      // The locker gives up its mutexes without unlocking them: they stay locked and its
      // destruction no longer unlocks them.
      if (locker && (state.isLocked(locker->index) || state.isStateUnknown(locker->index))) {
        state.removeEntry(locker->index);
        unit_.noteLockerEventOfIndex(locker->index, 13, loc);
      }
      break;
    case ThreadKind_locker_owns:
      if (locker)
        noteOwnsResult(call, *locker, s->tryLockKind, state);
      break;
    case ThreadKind_locker_unlock:
      if (locker) {
        // Only a locker that is surely locked is unlocked. Otherwise the state stays as it is and
        // the message is followed by the locker's history.
        if (state.isLocked(locker->index)) {
          state.unlock(unit_, locker->index, locker->shared, loc);
        } else {
          if (auto b = unit_.report(shape.object ? shape.object->getExprLoc() : loc, diag::locker_not_locked))
            *b << static_cast<const clang::NamedDecl *>(locker->declaration);
          unit_.reportHistory(locker->index, 1);
        }
      }
      break;
    case ThreadKind_locker_destroy:
      if (locker)
        destroyLocker(locker->declaration, loc, state);
      break;
    default:
      // What remains are operations that neither lock nor unlock here. Locker kinds without a case
      // of their own have no effect on the state.
      if (!s->isLockerSemantic())
        passOperands(ops, kind == ThreadKind_mutex_validate, state);
      break;
    }
  }
  return true;
}

// Handles the construction of a variable that may be a scoped locker. Without a variable there is
// nothing to tie a locker to, so such a construction is ignored.
void FunctionThreads::construct(const clang::CXXConstructExpr *construct, const clang::VarDecl *object,
                                PathLocks &locks) {
  const clang::CXXConstructorDecl *ctor = construct->getConstructor();
  const FunctionSemantics *s = unit_.getCallSemantics(ctor, construct->getExprLoc());
  if (!s || !object)
    return;
  locks.collapse();
  clang::SourceLocation loc = construct->getExprLoc();
  // A constructor without a lock operation can still receive a function that will run as a thread,
  // so its flagged arguments are marked before leaving.
  if (s->threadSemanticKind == ThreadKindNone || s->threadSemanticKind == ThreadKind_mutex_ignore) {
    for (unsigned i = 0; i < construct->getNumArgs(); ++i)
      if (s->argumentFlags(int32_t(i + 1)) & Arg_thread_create)
        if (const clang::FunctionDecl *root = functionNamed(construct->getArg(i)))
          unit_.markThreadRoot(root);
    return;
  }
  if (s->threadSemanticKind != ThreadKind_locker_create)
    return;
  TaLocker &locker = unit_.getOrCreateLocker(object);
  if (!unit_.noteLockerUse(locker, loc))
    return;
  locker.known = true;
  locker.shared = unit_.isSharedLockerClass(ctor->getParent());
  // The record may already exist from an earlier visit to the same variable, so the list is
  // emptied before the mutexes are collected again.
  locker.mutexes.clear();
  // The tag is 0 for none, 1 for adopt, 2 for defer and 3 for try-to-lock. It decides below
  // whether the mutexes are locked, assumed locked or left alone.
  int tag = 0;
  Operands ops;
  const LintThreadOptions &options = currentContext().threads;
  for (unsigned i = 0; i < construct->getNumArgs(); ++i) {
    const clang::Expr *argument = construct->getArg(i);
    // Only arguments written in the source count. The index still advances, so later arguments
    // keep the flags of their own positions.
    if (llvm::isa<clang::CXXDefaultArgExpr>(argument))
      continue;
    uint64_t flags = s->argumentFlags(int32_t(i + 1));
    ops.remaining = ops.remaining || (flags & Arg_mutex_remaining);
    if (const clang::CXXRecordDecl *r = argument->getType()->getAsCXXRecordDecl()) {
      std::string name = r->getQualifiedNameAsString();
      int found = options.isAdoptLockTag(name)     ? 1
                  : options.isDeferLockTag(name)   ? 2
                  : options.isTryToLockTag(name)   ? 3
                                                   : 0;
      // A tag needs both a known type name and a parameter that accepts tags. An argument that
      // fails either test goes on to the mutex check below.
      if (found && (flags & (Arg_mutex_tag_adopt | Arg_mutex_tag_defer | Arg_mutex_tag_try_to_lock))) {
        tag = found;
        continue;
      }
    }
    if ((flags & Arg_mutex) || ops.remaining)
      mutexArgument(ops, ctor, int32_t(i + 1), argument, flags);
  }
  checkMutexesDistinct(ops.mutexes);
  for (const MutexOperand &m : ops.mutexes)
    locker.mutexes.push_back(m.index);
  // Registering the locker in the innermost scope is what makes closeScope() and leavingScopes()
  // destroy it. A deferred locker is registered too, since it may be locked later.
  if (!scopes_.empty())
    scopes_.back().push_back(object);
  for (PathLocks::Arrival &a : locks.arrivals) {
    TaUnitLockState &state = a.state;
    // A locker without mutexes, or one told to defer, holds nothing after construction.
    if (locker.mutexes.empty() || tag == 2)
      continue;
    uint32_t sequence = state.nextSequence();
    if (tag == 1) {
      // Adopting takes no lock, so each mutex must already be held and a missing one is reported.
      // The locker's entry is added in either case, because its destruction is expected to release
      // the mutexes.
      for (uint32_t m : locker.mutexes)
        if (!state.isLocked(m)) {
          if (auto b = unit_.report(loc, diag::locked_mutex_required))
            unit_.addMutexArgument(*b, m);
        }
      state.addLockerLock(locker.index, locker.shared, sequence, loc);
      continue;
    }
    // Only try-to-lock leaves an outcome open. Its nonzero group stays in the locker's entry,
    // where noteOwnsResult() finds it when the program asks whether the lock is owned.
    uint32_t group = tag == 3 ? state.nextTryLockGroup() : 0;
    state.lock(unit_, locker.index, locker.shared, sequence, group, loc);
    unit_.noteLockState(state, loc);
  }
  unit_.noteLockerEventOfIndex(locker.index, 2, object->getLocation());
}

void FunctionThreads::noteOwnsResult(const clang::CallExpr *call, const TaLocker &locker, int32_t tryLockKind,
                                     const TaUnitLockState &state) {
  // For a locker without a pending try-lock, the last field is 1 if it is locked, 0 if it is known
  // but not locked, and -1 if nothing is known. settleCondition() can give a fixed truth value
  // only for the first two. The `true` before the call keeps discarded() quiet about an ignored
  // ownership query.
  std::optional<int64_t> success = tryLockSuccessValue(tryLockKind);
  if (!success)
    return;
  // A try-locked locker answers with the result of its try-lock; any other tells whether
  // it holds its lock, which conditions on it settle.
  TryLock result{0, *success, true, call, locker.index,
                 int8_t(state.isLocked(locker.index) ? 1 : locker.known ? 0 : -1)};
  // An entry with a pending group replaces that answer, because ownership then depends on how the
  // try-lock ended. With `blocking` false, ignoring this result is reported.
  for (const LockEntry &e : state.entries())
    if (e.locker && e.index == locker.index && e.group != 0)
      result = TryLock{e.group, *success, false, call};
  tryLocks_[call] = result;
  if (auto assigned = assignedCalls_.find(call); assigned != assignedCalls_.end())
    tryLockVariables_[assigned->second] = result;
}

void FunctionThreads::destroyLocker(const clang::VarDecl *object, clang::SourceLocation at, TaUnitLockState &state) {
  TaLocker &locker = unit_.getOrCreateLocker(object);
  // A locker without an entry in this state, for instance one that was deferred or released, gives
  // up nothing, and its mutexes keep their state.
  bool held = false;
  for (const LockEntry &e : state.entries())
    held = held || (e.locker && e.index == locker.index);
  if (!held)
    return;
  // An adopted lock: the locker releases the mutexes it took over.
  state.unlock(unit_, locker.index, locker.shared, at);
  // The test keeps a mutex that is no longer locked from being unlocked a second time.
  for (uint32_t m : locker.mutexes)
    if (state.isLocked(m))
      state.unlock(unit_, m, locker.shared, at);
}

void FunctionThreads::access(const clang::VarDecl *variable, bool write, clang::SourceLocation loc,
                             PathLocks &locks) {
  // A variable of the body itself is its only declaration: no look-up for it.
  if (variable->hasLocalStorage() || !unit_.isRecordedAccessVariable(variable))
    return;
  bool atomic = isAtomicType(variable->getType());
  AccessKind kind = write ? (atomic ? AtomicWrite : Write) : (atomic ? AtomicRead : Read);
  // The access is recorded once per path, as each path may hold different locks at this point.
  for (PathLocks::Arrival &a : locks.arrivals)
    unit_.recordVariableAccess(variable, a.state, kind, loc);
}

// Prepares one whole expression: it links assigned variables to their calls, then scans for
// accesses. Only an assignment at the top of the expression to a plainly named variable is linked,
// so `s.r = trylock()` is not.
void FunctionThreads::fullExpression(const clang::Expr *e, PathLocks &locks) {
  locks.collapse();
  // `v = call`: the variable keeps the call's try-lock result.
  if (const auto *b = llvm::dyn_cast_or_null<clang::BinaryOperator>(strip(e)); b && b->getOpcode() == clang::BO_Assign)
    if (const auto *ref = llvm::dyn_cast<clang::DeclRefExpr>(strip(b->getLHS())))
      if (const auto *call = llvm::dyn_cast<clang::CallExpr>(strip(b->getRHS())))
        assignedCalls_[call] = ref->getDecl();
  if (e && unit_.currentFunction()) {
    tryLockOperands_ = {};
    scan(e, Use::Read, locks);
    // The try-lock check finds something only at an operator whose operand is a call, or
    // a variable while one holds a result (or in parts of the expression the scan left).
    if (tryLockOperands_.call || (tryLockOperands_.variable && !tryLockVariables_.empty()))
      checkTryLockUses(e);
  }
}

// Raises flags that let fullExpression() skip the costlier try-lock check. Flags are only raised
// here, never lowered, so a doubtful operand leads to a check and not to a missed one.
void FunctionThreads::noteOperand(const clang::Expr *operand) {
  const clang::Expr *e = ignoreParenImpCasts(operand);
  // A call gives a try-lock result only through semantics of its direct callee (a member
  // function's class is checked when it is asked): a callee without a record is asked
  // nothing that could change or report.
  if (!tryLockOperands_.call)
    if (const auto *call = llvm::dyn_cast<clang::CallExpr>(e))
      if (const clang::FunctionDecl *callee = call->getDirectCallee()) {
        const clang::FunctionDecl *c = callee->getCanonicalDecl();
        tryLockOperands_.call = llvm::isa<clang::CXXMethodDecl>(c) || unit_.semanticsOf(c);
      }
  tryLockOperands_.variable = tryLockOperands_.variable || llvm::isa<clang::DeclRefExpr>(e);
}

// Follows chains with a single child in a loop and leaves branching nodes to scanParts(). `use`
// says how the enclosing code treats the value. For `*p = 1` the left side starts as a write, the
// dereference turns it into a read, and so `p` itself is recorded as read.
void FunctionThreads::scan(const clang::Stmt *s, Use use, PathLocks &locks, bool operand) {
  while (s) {
    switch (s->getStmtClass()) {
    case clang::Stmt::DeclRefExprClass: {
      const auto *ref = llvm::cast<clang::DeclRefExpr>(s);
      tryLockOperands_.variable = tryLockOperands_.variable || operand;
      const auto *v = llvm::dyn_cast<clang::VarDecl>(ref->getDecl());
      // The body's own variables and those not recorded have no access to record.
      if (!v || use == Use::None || !unit_.isRecordedBodyAccess(v))
        return;
      if (use == Use::Read || use == Use::ReadWrite)
        access(v, false, ref->getLocation(), locks);
      if (use == Use::Write || use == Use::ReadWrite)
        access(v, true, ref->getLocation(), locks);
      return;
    }
    case clang::Stmt::ImplicitCastExprClass: {
      const auto *c = llvm::cast<clang::ImplicitCastExpr>(s);
      // This cast loads the value, so it is a read whatever surrounds it. Other implicit casts,
      // such as array decay, pass the use on unchanged.
      use = c->getCastKind() == clang::CK_LValueToRValue ? Use::Read : use;
      s = c->getSubExpr();
      continue;
    }
    case clang::Stmt::ParenExprClass:
      s = llvm::cast<clang::ParenExpr>(s)->getSubExpr();
      continue;
    case clang::Stmt::CStyleCastExprClass:
      // What an explicit cast converts is read; the cast is no operand that the try-lock
      // check looks for (neither a call nor a variable), nor is what it converts.
      use = use == Use::None ? Use::None : Use::Read;
      operand = false;
      s = llvm::cast<clang::CStyleCastExpr>(s)->getSubExpr();
      continue;
    case clang::Stmt::UnaryOperatorClass: {
      // The operator is no operand the try-lock check looks for; its own operand is.
      const auto *u = llvm::cast<clang::UnaryOperator>(s);
      // For example `x++` reads and writes x, `&x` does neither, and `-x` reads it unless the
      // surrounding use is none.
      if (u->isIncrementDecrementOp())
        use = Use::ReadWrite;
      else if (u->getOpcode() == clang::UO_AddrOf)
        use = Use::None;
      else if (u->getOpcode() == clang::UO_Deref)
        use = Use::Read;
      else
        use = use == Use::None ? Use::None : Use::Read;
      s = u->getSubExpr();
      operand = true;
      continue;
    }
    case clang::Stmt::MemberExprClass: {
      const auto *m = llvm::cast<clang::MemberExpr>(s);
      // `p->m = 1` only reads the pointer p, while `s.m = 1` changes s itself and stays a write.
      use = m->isArrow() ? Use::Read : use;
      s = m->getBase();
      operand = false;
      continue;
    }
    // Literals have no parts.
    case clang::Stmt::IntegerLiteralClass:
    case clang::Stmt::CharacterLiteralClass:
    case clang::Stmt::FloatingLiteralClass:
    case clang::Stmt::StringLiteralClass:
      return;
    default:
      return scanParts(s, use, locks, operand);
    }
  }
}

void FunctionThreads::scanParts(const clang::Stmt *s, Use use, PathLocks &locks, bool operand) {
  // The cast relies on `operand` being true only for operands of operators, which are expressions.
  if (operand)
    noteOperand(llvm::cast<clang::Expr>(s));
  // An operator's operands are noted where the scan of each reaches past its casts and
  // parentheses (what the try-lock check looks for does not depend on the order).
  switch (s->getStmtClass()) {
  case clang::Stmt::BinaryOperatorClass:
  case clang::Stmt::CompoundAssignOperatorClass: {
    const auto *b = llvm::cast<clang::BinaryOperator>(s);
    if (b->isAssignmentOp()) {
      // The right side is scanned first, the order in which C++17 evaluates an assignment. For `x
      // += y` this records a read of y, then a read and a write of x.
      scan(b->getRHS(), Use::Read, locks, true);
      scan(b->getLHS(), b->isCompoundAssignmentOp() ? Use::ReadWrite : Use::Write, locks, true);
      return;
    }
    const Use parts = use == Use::None ? Use::None : Use::Read;
    scan(b->getLHS(), parts, locks, true);
    return scan(b->getRHS(), parts, locks, true);
  }
  case clang::Stmt::ArraySubscriptExprClass: {
    const auto *a = llvm::cast<clang::ArraySubscriptExpr>(s);
    scan(a->getIdx(), Use::Read, locks);
    // Indexing an array touches the array itself, but indexing a pointer only reads the pointer.
    // So `arr[i] = 1` is a write to arr, while `p[i] = 1` is a read of p. The index is read in
    // both cases.
    const clang::Expr *base = ignoreParenImpCasts(a->getBase());
    return scan(a->getBase(), base->getType()->isArrayType() ? use : Use::Read, locks);
  }
  case clang::Stmt::CXXMemberCallExprClass: {
    const auto *call = llvm::cast<clang::CXXMemberCallExpr>(s);
    tryLockOperands_.call = tryLockOperands_.call || !llvm::isa<clang::MemberExpr>(call->getCallee()->IgnoreParens());
    // The object is not counted as read merely because a member is called on it; call() hands it
    // to callAccesses() instead. Loads nested inside the object expression are still found.
    scan(call->getImplicitObjectArgument(), Use::None, locks);
    // `(object.*pick(x))()` reads the member pointer it calls through.
    if (const auto *b = llvm::dyn_cast<clang::BinaryOperator>(call->getCallee()->IgnoreParens()))
      scan(b->getRHS(), Use::Read, locks);
    for (const clang::Expr *argument : call->arguments())
      scan(argument, Use::Read, locks);
    return;
  }
  case clang::Stmt::CallExprClass:
  case clang::Stmt::CXXOperatorCallExprClass: {
    const auto *call = llvm::cast<clang::CallExpr>(s);
    // What the callee reads to find the function (`table[i]()`, `next(n++)()`) is accessed;
    // a function's own name is not. A callee left unscanned that is more than the name
    // (`(&f)()`) is searched by the try-lock check.
    if (!functionNamed(call->getCallee()))
      scan(call->getCallee(), Use::Read, locks);
    else if (!llvm::isa<clang::DeclRefExpr>(ignoreParenImpCasts(call->getCallee())))
      tryLockOperands_.call = true;
    // Operands of an overloaded operator start without a use, as they may be bound by reference.
    // One that is passed by value as a built-in type still becomes a read through its
    // lvalue-to-rvalue cast.
    for (const clang::Expr *argument : call->arguments())
      scan(argument, llvm::isa<clang::CXXOperatorCallExpr>(call) ? Use::None : Use::Read, locks);
    return;
  }
  case clang::Stmt::CXXConstructExprClass:
  case clang::Stmt::CXXTemporaryObjectExprClass:
    // Leaves the switch instead of returning, so the constructor's arguments are then scanned as
    // children.
    constructAccesses(llvm::cast<clang::CXXConstructExpr>(s), locks);
    break;
  case clang::Stmt::UnaryExprOrTypeTraitExprClass:
  case clang::Stmt::CXXTypeidExprClass:
  case clang::Stmt::CXXNoexceptExprClass:
  case clang::Stmt::DeclStmtClass:
    // Not scanned, but searched for try-lock results (a lambda or statement expression is not).
    tryLockOperands_.call = true;
    return;
  case clang::Stmt::LambdaExprClass:
  case clang::Stmt::StmtExprClass:
    return;
  default:
    break;
  }
  // Children may be null, which scan() accepts. A use of none is passed down, and any other use
  // becomes a read.
  for (const clang::Stmt *child : s->children())
    scan(child, use == Use::None ? Use::None : Use::Read, locks);
}

void FunctionThreads::discarded(const clang::Expr *statement, PathLocks &) {
  // Explicit casts are removed as well, so `(void)m.try_lock()` is still reported. The result is
  // found only if call() has handled the expression before.
  const clang::Expr *e = statement->IgnoreParenCasts();
  auto it = tryLocks_.find(e);
  if (it == tryLocks_.end() || it->second.blocking)
    return;
  // The note is attached only when the main message was really issued.
  if (unit_.report(e->getExprLoc(), diag::try_lock_return_was_discarded))
    unit_.report(e->getExprLoc(), diag::returned_here);
}

std::optional<bool> FunctionThreads::condition(const clang::Expr *cond, PathLocks &onTrue, PathLocks &onFalse) {
  // Variables receive a result only together with an entry in tryLocks_, so an empty map means
  // that no condition can refer to a try-lock.
  if (tryLocks_.empty())
    return std::nullopt;
  return settleCondition(cond, &onTrue, &onFalse);
}

// Finds the try-lock result an expression stands for: a variable's stored result, the right side
// of an assignment, or the call itself. The assignment case is what makes `if ((r = trylock(&m))
// == 0)` work.
const FunctionThreads::TryLock *FunctionThreads::tryLockOf(const clang::Expr *e) const {
  e = strip(e);
  if (const auto *ref = llvm::dyn_cast<clang::DeclRefExpr>(e)) {
    auto it = tryLockVariables_.find(ref->getDecl());
    return it == tryLockVariables_.end() ? nullptr : &it->second;
  }
  if (const auto *b = llvm::dyn_cast<clang::BinaryOperator>(e); b && b->getOpcode() == clang::BO_Assign)
    return tryLockOf(b->getRHS());
  auto it = tryLocks_.find(e);
  return it == tryLocks_.end() ? nullptr : &it->second;
}

std::optional<bool> FunctionThreads::settleCondition(const clang::Expr *cond, PathLocks *whenTrue,
                                                     PathLocks *whenFalse) {
  const clang::Expr *e = strip(cond);
  // Negation swaps the two paths and inverts the answer: in `if (!m.try_lock())` the lock is held
  // on the false path.
  if (const auto *u = llvm::dyn_cast<clang::UnaryOperator>(e); u && u->getOpcode() == clang::UO_LNot) {
    std::optional<bool> value = settleCondition(u->getSubExpr(), whenFalse, whenTrue);
    return value ? std::optional<bool>(!*value) : std::nullopt;
  }
  if (const auto *b = llvm::dyn_cast<clang::BinaryOperator>(e)) {
    // Both operands of && hold on its true path, neither of || on its false path.
    if (b->getOpcode() == clang::BO_LAnd) {
      // When `a && b` is false, either operand may be the cause, so null is passed for that path
      // and it stays unsettled. The operands' own truth values are dropped for the same reason.
      // The || case mirrors this.
      settleCondition(b->getLHS(), whenTrue, nullptr);
      settleCondition(b->getRHS(), whenTrue, nullptr);
      return std::nullopt;
    }
    if (b->getOpcode() == clang::BO_LOr) {
      settleCondition(b->getLHS(), nullptr, whenFalse);
      settleCondition(b->getRHS(), nullptr, whenFalse);
      return std::nullopt;
    }
  }
  // Which path acquired the lock: 1 the true path, 0 the false path.
  int acquiredOnTrue = -1;
  const TryLock *found = tryLockOf(e);
  if (found) {
    tested_.insert(found->call);
    // A bare truth test works for success values 0 and 1. It cannot work for -1: std::try_lock
    // returns -1 on success and the index of the failed mutex otherwise, so -1 and a failure at
    // index 1 are both true.
    if (found->success != -1)
      acquiredOnTrue = found->success != 0;
  } else if (const auto *b = llvm::dyn_cast<clang::BinaryOperator>(e); b && b->isEqualityOp()) {
    // The result may stand on either side, as in `0 == r`, so the sides are swapped if the left
    // one has none. The other side must evaluate to an integer constant.
    const clang::Expr *l = strip(b->getLHS()), *r = strip(b->getRHS());
    if (!tryLockOf(l))
      std::swap(l, r);
    found = tryLockOf(l);
    if (found)
      tested_.insert(found->call);
    clang::Expr::EvalResult value;
    if (!found || r->isValueDependent() || !r->EvaluateAsInt(value, *analyzer_.astContext))
      return std::nullopt;
    // With success value 0, `r == 0` acquires on the true path and `r != 0` on the false path. `r
    // != 5` decides nothing and leaves both paths pending.
    bool equalsSuccess = value.Val.getInt().getSExtValue() == found->success;
    bool eq = b->getOpcode() == clang::BO_EQ;
    // x == success: acquired exactly on the true path; x != other: not known.
    if (equalsSuccess)
      acquiredOnTrue = eq;
    else if (eq)
      acquiredOnTrue = 0;
  }
  if (acquiredOnTrue < 0 || !found)
    return std::nullopt;
  uint32_t group = found->group;
  // Brings the states of one branch in line with the outcome there. A null branch comes from the
  // && and || cases and is skipped.
  auto settle = [&](PathLocks *locks, bool acquired) {
    if (!locks)
      return;
    for (PathLocks::Arrival &a : locks->arrivals) {
      // A locker that owns its lock holds it; one that does not holds nothing.
      TaLocker *l = found->locker ? unit_.lockerOfIndex(found->locker) : nullptr;
      // The entry is added only if it is missing, so testing the same locker twice does not lock
      // it twice.
      if (acquired && l) {
        if (!a.state.isLocked(l->index))
          a.state.lock(unit_, l->index, l->shared, 0, 0, found->call->getExprLoc());
        continue;
      }
      if (acquired) {
        a.state.resolveTryLock(unit_, group, true);
        continue;
      }
      if (found->locker) {
        // The locker's mutexes are removed and not unlocked, because on this path the locker never
        // held them and no unlock takes place.
        if (l)
          for (uint32_t m : l->mutexes)
            if (a.state.isLocked(m))
              a.state.removeEntry(m);
        if (a.state.isLocked(found->locker))
          a.state.removeEntry(found->locker);
        continue;
      }
      // A failed try-lock holds nothing.
      for (;;) {
        // Removing an entry changes the list being walked, so each pass removes one entry and
        // starts again, until no entry of the group is left.
        bool removed = false;
        for (const LockEntry &entry : a.state.entries())
          if (entry.group == group) {
            a.state.removeEntry(entry.index);
            removed = true;
            break;
          }
        if (!removed)
          break;
      }
    }
  };
  // The two branches always get opposite outcomes, and the group must be settled in both, or it
  // would stay pending after the condition.
  settle(whenTrue, acquiredOnTrue == 1);
  settle(whenFalse, acquiredOnTrue == 0);
  if (found->owned < 0)
    return std::nullopt;
  // A locker with known ownership fixes the condition's value. If it is not owned (0),
  // `owns_lock()` would acquire on true (1), so the answer is false; `owns_lock() == false`
  // acquires on false (0), which matches and gives true.
  return found->owned == acquiredOnTrue;
}

// --- scopes and exits --------------------------------------------------------------------

void FunctionThreads::openScope() { scopes_.emplace_back(); }

void FunctionThreads::closeScope(clang::SourceLocation end, PathLocks &locks) {
  if (scopes_.empty())
    return;
  // The scope is taken off the stack before its lockers are destroyed. They go in reverse order of
  // construction, as C++ destroys local variables, and on each path that reaches the end.
  std::vector<const clang::VarDecl *> lockers = std::move(scopes_.back());
  scopes_.pop_back();
  for (auto it = lockers.rbegin(); it != lockers.rend(); ++it)
    for (PathLocks::Arrival &a : locks.arrivals)
      destroyLocker(*it, end, a.state);
}

TaUnitLockState FunctionThreads::leavingScopes(unsigned depth, const TaUnitLockState &state, clang::SourceLocation at) {
  // Works on a copy and leaves scopes_ untouched, because the walk goes on with the code after the
  // jump. `depth` is the number of outer scopes that stay open: with three open and a depth of 1,
  // the two inner ones are left.
  TaUnitLockState result = state;
  for (size_t i = scopes_.size(); i > depth; --i)
    for (auto it = scopes_[i - 1].rbegin(); it != scopes_[i - 1].rend(); ++it)
      destroyLocker(*it, at, result);
  return result;
}

void FunctionThreads::atReturn(clang::SourceLocation at, const PathLocks &locks) {
  // Lockers in all open scopes are destroyed first, so what they hold does not count as still
  // locked at the return. There must be at least one arrival, and only the first is examined.
  TaUnitLockState state = leavingScopes(0, locks.arrivals.front().state, at);
  if (TaUnitLockState::sameLockState(entry_, state, 2) || !state.hasOwnEntries())
    return;
  TaUnitLockState(state, entry_.inheritedCount()).reportLocksHeldAtExit(unit_, at);
}

void FunctionThreads::atJump(clang::SourceLocation at, const char *what, const PathLocks &locks) {
  const TaUnitLockState &state = locks.arrivals.front().state;
  if (TaUnitLockState::sameLockState(entry_, state, 7))
    return;
  if (auto b = unit_.report(at, diag::statement_while_locked))
    *b << what;
  // Entries beyond the number present at entry are taken as added by the body. With one entry at
  // the start and three now, those at positions 1 and 2 are shown with their histories.
  for (size_t i = entry_.entries().size(); i < state.entries().size(); ++i) {
    unit_.report(state.entries()[i].location, diag::locked_here);
    unit_.reportHistory(state.entries()[i].index, 0);
  }
}

// --- meeting points ----------------------------------------------------------------------

void FunctionThreads::report456(const char *construct, clang::SourceLocation at, const TaUnitLockState &first,
                                llvm::ArrayRef<PathLocks::Arrival> arrivals) {
  // `first` is the state the arrivals are compared with, and only those that differ from it get a
  // note. An arrival without a place of its own is shown at the meeting point.
  if (auto b = unit_.report(at, diag::combining_different_mutex_lock_states))
    *b << construct;
  for (const PathLocks::Arrival &a : arrivals)
    if (!TaUnitLockState::sameLockState(first, a.state, 7))
      unit_.report(a.at.isValid() ? a.at : at, diag::difference_here);
}

void FunctionThreads::settle(PathLocks &locks, const TaUnitLockState &entry, const char *construct,
                             clang::SourceLocation at, LockStateStatement statement) {
  auto &arrivals = locks.arrivals;
  // With a single path there is nothing to combine. Its place is cleared so that arriveAt() can
  // stamp it anew at the next branch.
  if (arrivals.size() < 2) {
    for (auto &a : arrivals)
      a.at = clang::SourceLocation();
    return;
  }
  bool differ = false;
  // Comparing neighbours is enough to notice a difference, and the loop stops at the first one. If
  // there is none, the first arrival's state carries on.
  for (size_t i = 1; i < arrivals.size() && !differ; ++i)
    differ = !TaUnitLockState::sameLockState(arrivals[i - 1].state, arrivals[i].state, 1);
  TaUnitLockState chosen = arrivals.front().state;
  if (differ) {
    report456(construct, at, entry, arrivals);
    // The -lock_state rule picks among the entry state and the states of the paths.
    const LockStateRule &rule = currentContext().threads.lockStateRules[statement];
    // Position 0 is the entry state and the paths follow in order of arrival. A relative rule
    // leaves out paths that still equal the entry state, so its numbers count only paths that
    // changed something.
    std::vector<const TaUnitLockState *> candidates{&entry};
    for (const auto &a : arrivals)
      if (!rule.relative || !TaUnitLockState::sameLockState(entry, a.state, 0))
        candidates.push_back(&a.state);
    int64_t m = int64_t(candidates.size());
    // The two extreme values at each end of the range are not positions but ask for the state with
    // the most or the fewest locks. The outermost pair also considers the entry state; the inner
    // pair looks at the paths alone.
    const int64_t kMaxAll = INT64_MAX, kMax = INT64_MAX - 1, kMinAll = INT64_MIN, kMin = INT64_MIN + 1;
    size_t pick = 0;
    if (rule.value == kMaxAll || rule.value == kMax || rule.value == kMinAll || rule.value == kMin) {
      bool most = rule.value == kMaxAll || rule.value == kMax;
      size_t from = rule.value == kMaxAll || rule.value == kMinAll ? 0 : 1;
      pick = from;
      for (size_t i = from; i < candidates.size(); ++i) {
        // The comparison is strict, so among states with equal counts the earliest candidate wins.
        size_t n = candidates[i]->entries().size(), best = candidates[pick]->entries().size();
        if (most ? n > best : n < best)
          pick = i;
      }
    } else if (rule.value >= 0) {
      // Counts from the front and stops at the last candidate. With three candidates, 0 picks the
      // entry state, 1 the first path, and 5 is cut to position 2.
      pick = size_t(std::min(rule.value, m - 1));
    } else {
      // Counts from the back. With three candidates, -1 picks position 2, and -7 is raised to -2,
      // which picks position 1.
      pick = size_t(m + std::max(rule.value, 1 - m));
    }
    chosen = *candidates[pick];
  }
  arrivals.clear();
  // One arrival without a place remains, which is the form the following code starts from.
  arrivals.push_back({std::move(chosen), clang::SourceLocation()});
}

// Handles a case label reached by falling through from the case before. The state that falls in
// should equal the state at the start of the switch, and both arguments need at least one arrival.
void FunctionThreads::fallIntoCase(clang::SourceLocation label, PathLocks &locks, const PathLocks &entry) {
  const TaUnitLockState &start = entry.arrivals.front().state;
  const TaUnitLockState &here = locks.arrivals.front().state;
  if (!TaUnitLockState::sameLockState(start, here, 0)) {
    if (auto b = unit_.report(label, diag::combining_different_mutex_lock_states))
      *b << "case";
    // Only entries past the common length are pointed out. With one lock at the switch and three
    // here, the notes go to positions 1 and 2 of the longer list.
    const TaUnitLockState &longer = start.entries().size() < here.entries().size() ? here : start;
    size_t common = std::min(start.entries().size(), here.entries().size());
    for (size_t i = common; i < longer.entries().size(); ++i)
      unit_.report(longer.entries()[i].location, diag::difference_here);
  }
  // The new case starts from the switch's entry state whatever the previous case left behind, so
  // one difference does not lead to more reports in the cases below.
  locks = entry;
  for (PathLocks::Arrival &a : locks.arrivals)
    a.at = clang::SourceLocation();
}

void FunctionThreads::checkIteration(const TaUnitLockState &entry, const PathLocks &bodyEnd, clang::SourceLocation at) {
  for (const PathLocks::Arrival &a : bodyEnd.arrivals)
    if (!TaUnitLockState::sameLockState(entry, a.state, 1)) {
      // One differing path is enough to report the loop. report456() goes through all arrivals
      // itself, so returning here avoids repeating the message for each path.
      report456("iteration", at, entry, bodyEnd.arrivals);
      return;
    }
}

} // namespace tarvex::ta
