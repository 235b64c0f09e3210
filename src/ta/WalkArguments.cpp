// What a call may do to shared variables through its object and its arguments: a variable
// passed by reference, or that a pointer argument points to, is read or written as the
// parameter's type allows (a pointer or reference to const reads it), the object of a
// member function is written unless the function is const, and a variadic argument is
// presumed written. Where a pointer points is what value tracking holds in its value (so a
// pointer variable assigned `&x` reaches x, and `*p` designates x), or else the address or
// array the argument is.
#include "ast/ExpressionServices.h"
#include "ast/LintASTAnalyzer.h"
#include "diag/catalogue/Catalogue.h"
#include "semantics/FunctionSemantics.h"
#include "ta/TaAid.h"
#include "ta/UnitImp.h"
#include "ta/WalkThreads.h"

#include "clang/AST/Decl.h"
#include "clang/AST/DeclCXX.h"
#include "clang/AST/Expr.h"
#include "clang/AST/ExprCXX.h"

namespace tarvex::ta {

namespace {

/// Conversions after which an expression still designates (or points to) the same object.
bool keepsObject(clang::CastKind kind) {
  switch (kind) {
  case clang::CK_NoOp:
  case clang::CK_BitCast:
  case clang::CK_LValueBitCast:
  case clang::CK_DerivedToBase:
  case clang::CK_UncheckedDerivedToBase:
  case clang::CK_BaseToDerived:
  case clang::CK_AddressSpaceConversion:
    return true;
  default:
    return false;
  }
}

/// The whole variable an argument designates (`pointer` false: it is passed by reference or
/// is the object of the call) or points to (`pointer` true), or null when the call cannot
/// be seen to reach one.
const clang::VarDecl *designatedVariable(const clang::Expr *e, bool pointer) {
  for (;;) {
    e = e->IgnoreParens();
    if (const auto *c = llvm::dyn_cast<clang::CastExpr>(e)) {
      if (keepsObject(c->getCastKind())) {
        e = c->getSubExpr();
        continue;
      }
      if (!pointer || c->getCastKind() != clang::CK_ArrayToPointerDecay)
        return nullptr;
      pointer = false;
      e = c->getSubExpr();
      continue;
    }
    if (const auto *u = llvm::dyn_cast<clang::UnaryOperator>(e); u && pointer && u->getOpcode() == clang::UO_AddrOf) {
      pointer = false;
      e = u->getSubExpr();
      continue;
    }
    break;
  }
  if (pointer)
    return nullptr;
  const auto *ref = llvm::dyn_cast<clang::DeclRefExpr>(e);
  const auto *v = ref ? llvm::dyn_cast<clang::VarDecl>(ref->getDecl()) : nullptr;
  return v && !v->getType()->isReferenceType() ? v : nullptr;
}

/// The pointer an lvalue `*p` reads through (the conversions that keep the object aside), or
/// null for any other lvalue.
const clang::Expr *dereferenced(const clang::Expr *e) {
  for (;;) {
    e = e->IgnoreParens();
    const auto *c = llvm::dyn_cast<clang::CastExpr>(e);
    if (!c || !keepsObject(c->getCastKind()))
      break;
    e = c->getSubExpr();
  }
  const auto *u = llvm::dyn_cast<clang::UnaryOperator>(e);
  return u && u->getOpcode() == clang::UO_Deref ? u->getSubExpr() : nullptr;
}

bool isAtomicVariable(const clang::VarDecl *v) {
  return v && v->getCanonicalDecl() && isTrackedDecl(v->getCanonicalDecl()) &&
         isAtomicType(v->getCanonicalDecl()->getType());
}

bool isConstType(clang::QualType t) { return t.isConstQualified() || t.getCanonicalType().isConstQualified(); }

/// The position (from 1) from which a call's arguments are handed to the thread it creates
/// (its thread_args argument and the ones after it, a pack of a template; every argument of
/// std::async), or 0.
int32_t firstThreadArgument(const FunctionSemantics *s, int32_t count) {
  if (!s)
    return 0;
  if (s->threadSemanticKind == ThreadKind_async)
    return 1;
  for (int32_t n = 1; n <= count; ++n)
    if (s->argumentFlags(n) & Arg_thread_args)
      return n;
  return 0;
}

} // namespace

FunctionThreads::CalleeHeld FunctionThreads::calleeHeld(const clang::FunctionDecl *callee,
                                                        const FunctionSemantics *s) {
  // Only a thread_protected function holds a mutex from its start; the record of any other
  // is left to be made where the call is recorded.
  if (!s || !s->thread_protected || s->isThreadRelevantSemantic() || !unit_.isTrackedDecl(callee))
    return {};
  TaUnitLockState &state = unit_.lockStateOf(callee);
  return {&state.heldSet(Read), &state.heldSet(Write)};
}

void FunctionThreads::callAccesses(const clang::FunctionDecl *callee, const FunctionSemantics *s,
                                   const clang::Expr *call, const clang::Expr *object,
                                   const clang::VarDecl *objectPointee, llvm::ArrayRef<const clang::Expr *> arguments,
                                   llvm::ArrayRef<const clang::VarDecl *> pointees, PathLocks &locks) {
  if ((s && (s->thread_lock || s->thread_unlock)) || isReferenceOnly(callee))
    return;
  CalleeHeld held = calleeHeld(callee, s);
  if (object)
    argumentAccess(callee, s, -1, object, objectPointee, call, held, locks);
  int32_t handedOver = firstThreadArgument(s, int32_t(arguments.size()));
  for (size_t i = 0; i < arguments.size(); ++i) {
    // What a thread-creating call passes on is the new thread's to use.
    if (handedOver && int32_t(i + 1) >= handedOver)
      break;
    if (!llvm::isa<clang::CXXDefaultArgExpr>(arguments[i]))
      argumentAccess(callee, s, int32_t(i), arguments[i], i < pointees.size() ? pointees[i] : nullptr, call, held,
                     locks);
  }
}

void FunctionThreads::constructAccesses(const clang::CXXConstructExpr *construct, PathLocks &locks) {
  const clang::CXXConstructorDecl *ctor = construct->getConstructor();
  if (!ctor || construct->getNumArgs() == 0)
    return;
  const FunctionSemantics *s = unit_.getCallSemantics(ctor, construct->getExprLoc());
  llvm::SmallVector<const clang::Expr *, 4> arguments(construct->arguments());
  // A pointer argument, or an argument *p, reaches where the pointer points when the full
  // expression starts.
  llvm::SmallVector<const clang::VarDecl *, 4> pointees;
  if (pointeeQuery_)
    for (const clang::Expr *a : arguments) {
      const clang::Expr *pointer = a->isGLValue() ? dereferenced(a) : a;
      pointees.push_back(pointer ? pointeeQuery_(pointer) : nullptr);
    }
  callAccesses(ctor, s, construct, nullptr, nullptr, arguments, pointees, locks);
}

void FunctionThreads::argumentAccess(const clang::FunctionDecl *callee, const FunctionSemantics *s,
                                     int32_t position, const clang::Expr *argument, const clang::VarDecl *pointee,
                                     const clang::Expr *call, const CalleeHeld &held, PathLocks &locks) {
  bool atomic = false, declared = false;
  if (s) {
    if (s->isMutexArgument(position + 1))
      return;
    atomic = s->isThreadAtomicArgument(position + 1);
    declared = atomic || s->isThreadNonAtomicArgument(position + 1);
  }
  bool write = false, late = false, pointer = false, object = position < 0;
  clang::QualType target;
  if (position >= 0 && unsigned(position) >= callee->getNumParams()) {
    // An extra argument: the callee may write what it points to, unless it only formats it.
    if (!argument->getType()->isPointerType())
      return;
    pointer = true;
    late = true;
    write = !(s && s->printfFormatArgument != 0);
  } else if (position >= 0) {
    clang::QualType type = callee->getParamDecl(unsigned(position))->getType();
    if (const auto *r = type->getAs<clang::LValueReferenceType>()) {
      target = r->getPointeeType();
    } else if (const auto *p = type->getAs<clang::PointerType>()) {
      target = p->getPointeeType();
      pointer = true;
    } else {
      return;
    }
    write = !isConstType(target);
  } else {
    const auto *method = llvm::dyn_cast<clang::CXXMethodDecl>(callee);
    if (!method || !method->isInstance())
      return;
    write = !method->isConst() && !isContainerRead(method);
    pointer = argument->getType()->isPointerType();
  }
  // A try-lock result handed to a function that may change it no longer tells the outcome.
  if (write && !pointer)
    if (std::optional<TryLock> result = untestedTryLock(argument)) {
      reportTryLockUse(argument, diag::try_lock_return_was_modified, *result);
      if (const auto *ref = llvm::dyn_cast<clang::DeclRefExpr>(ignoreParenImpCasts(argument)))
        tryLockVariables_.erase(ref->getDecl());
    }
  const clang::VarDecl *variable = pointee ? pointee : designatedVariable(argument, pointer);
  if (!unit_.isSharedVariable(variable))
    return;
  if (!declared) {
    // Unless the semantics say otherwise, using an object made for concurrent use, or one
    // that carries its own mutex, is no access that could race.
    if (isSynchronizedObject(variable) || guardsItself(variable))
      return;
    if (late)
      atomic = isAtomicVariable(variable);
    else if (object)
      atomic = isAtomicType(variable->getType());
    else
      atomic = isAtomicType(target);
    atomic = atomic || isAtomicBuiltin(callee);
  }
  AccessKind kind = AccessKind((write ? 2 : 0) | (atomic ? 0 : 1));
  const BitSet *extra = write ? held.exclusive : held.held;
  clang::SourceLocation loc = object ? call->getExprLoc() : argument->getBeginLoc();
  for (PathLocks::Arrival &a : locks.arrivals)
    unit_.recordVariableAccess(variable, a.state, kind, loc, extra);
}

} // namespace tarvex::ta
