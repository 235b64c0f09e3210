// The operands of a call with thread semantics beyond its lock and unlock: mutex attributes
// and the values that make a mutex recursive or shared, the mutexes a call initializes, and
// the calls that require a mutex, locker or attribute in a given state.
#include "ast/ExpressionServices.h"
#include "ast/LintASTAnalyzer.h"
#include "contexts/LintContextManager.h"
#include "diag/catalogue/Catalogue.h"
#include "options/LintContext.h"
#include "semantics/FunctionSemantics.h"
#include "ta/UnitImp.h"
#include "ta/WalkThreads.h"

#include "clang/AST/ASTContext.h"
#include "clang/AST/Expr.h"

namespace tarvex::ta {

namespace {

// Converts to the base class pointer so that a variable is streamed into a diagnostic as a named
// declaration.
const clang::NamedDecl *named(const clang::VarDecl *v) { return v; }

/// Merges what a call says of a mutex attribute into what the attribute says: a yes stays,
/// an unknown takes the call's answer.
void mergeFlag(uint8_t &attribute, uint8_t call) {
  // The values are 0 for no, 1 for yes and 2 for unknown. An attribute at 0 becomes 1 when the
  // call says 1 and stays 0 when the call says 2; one at 1 stays 1 whatever the call says.
  if (attribute == 2)
    attribute = call;
  else if (attribute == 0 && call == 1)
    attribute = 1;
}

} // namespace

// Without force, only a property still undecided is filled in, so an answer taken from a type
// argument or a flag survives a later default. Both properties count as decided afterwards.
void FunctionThreads::Operands::decide(bool isRecursive, bool isShared, bool force) {
  if (force || !recursiveDecided)
    recursive = isRecursive, recursiveDecided = true;
  if (force || !sharedDecided)
    shared = isShared, sharedDecided = true;
}

void FunctionThreads::Operands::decideFromMutexFlags(uint64_t flags) {
  // A mutex object whose constructor takes no type argument is plain.
  if (flags & Arg_mutex_attribute)
    return decide(false, false, false);
  if (flags & Arg_mutex_is_recursive)
    recursive = 1, recursiveDecided = true;
  if (flags & Arg_mutex_is_shared)
    shared = 1, sharedDecided = true;
}

void FunctionThreads::attributeArgument(Operands &ops, int32_t, const clang::Expr *e) {
  clang::ASTContext &ast = *analyzer_.astContext;
  // A null constant means default attributes and must be caught before the search for a variable,
  // which would report it as indeterminable. Value-dependent expressions are kept away from the
  // test because their value is not known yet.
  if (!e->isValueDependent() &&
      e->isNullPointerConstant(ast, clang::Expr::NPC_ValueDependentIsNotNull) != clang::Expr::NPCK_NotNull) {
    ops.attributeNull = true;
    return;
  }
  const clang::Expr *inner = ignoreParenImpCasts(e);
  // Only the address of a named variable, as in &attr, can be followed. A pointer variable or a
  // member's address falls through to the report, and attributeUnknown then keeps the other
  // methods from drawing conclusions.
  if (const auto *u = llvm::dyn_cast<clang::UnaryOperator>(inner); u && u->getOpcode() == clang::UO_AddrOf)
    if (const auto *ref = llvm::dyn_cast<clang::DeclRefExpr>(ignoreParenImpCasts(u->getSubExpr())))
      if (const auto *v = llvm::dyn_cast<clang::VarDecl>(ref->getDecl())) {
        ops.attribute = v;
        ops.attributeAt = e->getExprLoc();
        return;
      }
  ops.attributeUnknown = true;
  if (auto b = unit_.report(e->getExprLoc(), diag::indeterminable_argument))
    *b << "mutex attribute";
}

void FunctionThreads::mutexTypeArgument(Operands &ops, int32_t kind, const clang::Expr *e, uint64_t flags) {
  bool recursive = flags & Arg_mutex_is_recursive, shared = flags & Arg_mutex_is_shared;
  // Marked as decided even before the value is known. If the expression cannot be evaluated, ops
  // keeps the value it had, and initializeMutexes() will not replace it with the attribute's
  // answer or with plain.
  ops.recursiveDecided = ops.recursiveDecided || recursive;
  ops.sharedDecided = ops.sharedDecided || shared;
  clang::Expr::EvalResult result;
  if (e->isValueDependent() || !e->EvaluateAsInt(result, *analyzer_.astContext))
    return;
  std::optional<int64_t> single = result.Val.getInt().trySExtValue();
  if (!single)
    return;
  int64_t v = *single;
  if (recursive) {
    if (kind == ThreadKind_mutex_attribute_set) {
      // A mutex type: recursive when the module or -mutex_attr says which types are.
      if (unit_.hasRecursiveMutexTypeValues())
        ops.recursive = unit_.isRecursiveMutexTypeValue(v);
      else if (auto b = unit_.report(e->getExprLoc(), diag::symbolic_constant_not_defined))
        *b << "PTHREAD_MUTEX_RECURSIVE";
    } else if (kind == ThreadKind_mutex_initialize_std_c) {
      // The type is a set of bits, so the recursive bit is tested and not the whole value. If
      // mtxRecursiveValue() is 1, v = 3 is recursive and v = 2 is not.
      if (unit_.hasMtxRecursive())
        ops.recursive = (v & unit_.mtxRecursiveValue()) != 0;
      else if (auto b = unit_.report(e->getExprLoc(), diag::enumeration_constant_not_defined))
        *b << "mtx_recursive";
    } else {
      ops.recursive = v != 0;
    }
  }
  if (shared) {
    if (kind == ThreadKind_mutex_attribute_set) {
      // Starts from a definite no, and one matching pair is enough for a yes. With mask 3 and
      // value 1, v = 5 matches because 5 & 3 is 1.
      ops.shared = 0;
      for (const MutexAttributeValue &pair : currentContext().threads.sharedAttributeValues)
        if ((v & pair.mask) == pair.value)
          ops.shared = 1;
    } else {
      ops.shared = v != 0;
    }
  }
}

// Keeps the first operand for each mutex index and reports every repeat where it is passed.
// Indexes 3, 5, 3 give one report at the third operand and leave 3, 5 in their order.
void FunctionThreads::checkMutexesDistinct(llvm::SmallVectorImpl<MutexOperand> &mutexes) {
  if (mutexes.size() < 2)
    return;
  llvm::SmallVector<MutexOperand, 4> distinct;
  for (const MutexOperand &operand : mutexes) {
    if (llvm::none_of(distinct, [&](const MutexOperand &seen) { return seen.index == operand.index; })) {
      distinct.push_back(operand);
      continue;
    }
    if (auto b = unit_.report(operand.at, diag::mutex_passed_more_than_once))
      unit_.addMutexArgument(*b, operand.index);
  }
  mutexes.assign(distinct.begin(), distinct.end());
}

// Moves the attribute through its states: initializing needs one that is not initialized,
// destroying and setting need one that is. A call that breaks this is reported and leaves state
// and flags unchanged.
void FunctionThreads::applyAttribute(int32_t kind, const Operands &ops) {
  if (ops.attributeNull || ops.attributeUnknown || !ops.attribute)
    return;
  MutexAttr &a = attributes_[ops.attribute];
  clang::SourceLocation at = ops.attributeAt;
  unsigned message = 0;
  clang::SourceLocation previous;
  switch (kind) {
  case ThreadKind_mutex_attribute_destroy:
    unit_.noteAttributeEvent(ops.attribute, 3, at);
    if (a.state == MutexAttr::Initialized) {
      // Both flags go back to 2, unknown, since a destroyed attribute says nothing about a mutex.
      // Initializing sets them to 0, so a fresh attribute is neither recursive nor shared until a
      // set call says so.
      a.state = MutexAttr::Destroyed, a.recursive = a.shared = 2, a.destroyedAt = at;
    } else if (a.state == MutexAttr::Destroyed) {
      message = diag::mutex_attr_already_destroyed, previous = a.destroyedAt;
    } else {
      message = diag::mutex_attr_not_initialized;
    }
    break;
  case ThreadKind_mutex_attribute_initialize:
    unit_.noteAttributeEvent(ops.attribute, 2, at);
    if (a.state != MutexAttr::Initialized)
      a.state = MutexAttr::Initialized, a.recursive = a.shared = 0, a.initializedAt = at;
    else
      message = diag::mutex_attr_already_initialized, previous = a.initializedAt;
    break;
  default:
    unit_.noteAttributeEvent(ops.attribute, 14, at);
    if (a.state == MutexAttr::Initialized)
      mergeFlag(a.recursive, ops.recursive), mergeFlag(a.shared, ops.shared);
    else
      message = diag::mutex_attr_not_initialized;
    break;
  }
  if (!message)
    return;
  if (auto b = unit_.report(at, message)) {
    *b << named(ops.attribute);
    // Finishes the main diagnostic before the note is started, so that the note pointing at the
    // earlier call comes after it.
    b.reset();
    if (message == diag::mutex_attr_already_destroyed)
      unit_.report(previous, diag::destroyed_here);
    else if (message == diag::mutex_attr_already_initialized)
      unit_.report(previous, diag::initialized_here);
  }
  unit_.reportAttributeHistory(ops.attribute);
}

void FunctionThreads::initializeMutexes(Operands &ops) {
  // An attribute or type argument can be tied to a mutex only when the call has exactly one mutex
  // operand.
  if (ops.mutexes.size() != 1)
    return;
  if (ops.attribute && !ops.attributeNull && !ops.attributeUnknown) {
    const MutexAttr &a = attributes_[ops.attribute];
    if (a.state == MutexAttr::Initialized) {
      // What the call itself decided takes precedence; the attribute only supplies the properties
      // left open.
      if (!ops.recursiveDecided)
        ops.recursive = a.recursive;
      if (!ops.sharedDecided)
        ops.shared = a.shared;
    } else {
      if (auto b = unit_.report(ops.attributeAt, diag::mutex_attr_not_initialized))
        *b << named(ops.attribute);
      unit_.reportAttributeHistory(ops.attribute);
      // An attribute never set up makes a plain mutex.
      ops.decide(false, false, false);
    }
  } else if (!ops.attributeUnknown) {
    // No attribute, or a null one, means a plain mutex. If the attribute could not be determined
    // nothing is filled in, and undecided properties keep their present values.
    ops.decide(false, false, false);
  }
  const MutexOperand &m = ops.mutexes.front();
  unit_.noteMutexEvent(m.index, 5, m.at);
  unit_.noteMutexUse(m.index, ops.recursive, ops.shared, m.at);
}

// Uses and events are recorded for each operand whatever validate says; the required states are
// compared with the current one only when it is true.
void FunctionThreads::passOperands(const Operands &ops, bool validate, const TaUnitLockState &state) {
  for (const MutexOperand &m : ops.mutexes) {
    unit_.addMutexUse(m.index, false, false, m.at);
    unit_.noteMutexEvent(m.index, 20, m.at);
    bool mustBeLocked = m.flags & Arg_mutex_must_be_locked;
    if (!validate || (!mustBeLocked && !(m.flags & Arg_mutex_must_be_unlocked)))
      continue;
    // Only a mutex this function locked, unlocked, made or destroyed has a state it knows.
    bool known = unit_.isMutexInFunctionSet(m.index) && !state.isStateUnknown(m.index);
    if (known && (mustBeLocked ? state.isLocked(m.index) : state.isUnlocked(m.index)))
      continue;
    // A mutex with a known but wrong state gives the definite message, one whose state the
    // function cannot know gives the "may not be" form. If an operand has both requirements, the
    // locked one is checked.
    if (auto b = unit_.report(m.at, known ? diag::mutex_is_not : diag::mutex_may_not_be)) {
      unit_.addMutexArgument(*b, m.index);
      *b << (mustBeLocked ? 0 : 1);
    }
    unit_.reportHistory(m.index, 1);
  }
  for (const LockerOperand &l : ops.lockers) {
    TaLocker &locker = unit_.getOrCreateLocker(l.variable);
    unit_.noteLockerEventOfIndex(locker.index, 20, l.at);
    // A locker the function was handed (a reference parameter) is in a state it does not know.
    if (!unit_.noteLockerUse(locker, l.at) || !validate || !locker.known)
      continue;
    // An unknown state counts as locked, so a locker that must be locked is reported only when its
    // state is known to be something else.
    bool locked = state.isLocked(locker.index) || state.isStateUnknown(locker.index);
    // Stays -1 when there is nothing to report; 0 and 1 choose the locked or unlocked wording, as
    // for mutexes above.
    int selector = -1;
    if (l.flags & Arg_mutex_must_be_locked)
      selector = locked ? -1 : 0;
    else if (l.flags & Arg_mutex_must_be_unlocked)
      selector = state.isUnlocked(locker.index) ? -1 : 1;
    if (selector < 0)
      continue;
    if (auto b = unit_.report(l.at, diag::locker_is_not))
      *b << named(l.variable) << selector;
    unit_.reportHistory(locker.index, 1);
  }
  if (ops.attribute && !ops.attributeNull && !ops.attributeUnknown) {
    unit_.noteAttributeEvent(ops.attribute, 0, ops.attributeAt);
    if (validate && attributes_[ops.attribute].state != MutexAttr::Initialized) {
      if (auto b = unit_.report(ops.attributeAt, diag::mutex_attr_not_initialized))
        *b << named(ops.attribute);
      unit_.reportAttributeHistory(ops.attribute);
    }
  }
}

} // namespace tarvex::ta
