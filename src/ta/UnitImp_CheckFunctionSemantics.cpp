// The semantics that calls in a module are interpreted with: a function's thread
// semantics are checked against its declaration the first time a call asks for them,
// and semantics that cannot work are reported and cleared for the rest of the module.
#include "ta/UnitImp.h"

#include "core/Lint.h"
#include "core/ThreadState.h"
#include "diag/catalogue/Catalogue.h"
#include "semantics/FunctionSemantics.h"
#include "semantics/SemanticsRegistry.h"
#include "ta/TaAid.h"

#include "clang/AST/Decl.h"
#include "clang/AST/DeclCXX.h"

namespace tarvex::ta {

namespace {

bool isKind(const FunctionSemantics &s, std::initializer_list<int32_t> kinds) {
  for (int32_t k : kinds)
    if (s.threadSemanticKind == k)
      return true;
  return false;
}

/// What is wrong with the thread semantics of a function (empty texts when nothing).
std::vector<const char *> argumentProblems(const clang::FunctionDecl &d, const FunctionSemantics &s) {
  // Runs every check rather than stopping at the first failure, so one function can yield several
  // texts. They are string literals, so the returned pointers stay valid after the call.
  const int32_t n = int32_t(d.getNumParams());
  int32_t lockers = 0, mutexes = 0;
  bool attributes = false, attributeArgument = false;
  // The loop covers one word more than there are parameters: with two parameters it reads words 0,
  // 1 and 2, and with none it still reads word 0.
  for (int32_t i = 0; i <= n; ++i) {
    uint64_t f = s.argumentFlags(i);
    // A word with both a locker and a mutex flag counts as a locker only, so it cannot satisfy the
    // mutex check below.
    if (f & Arg_mutex_locker)
      ++lockers;
    else if (f & (Arg_mutex_remaining | Arg_mutex))
      ++mutexes;
    // A mutex argument that carries attribute flags itself supplies the attributes of an
    // initialization. The `continue` keeps its mutex_attribute flag from counting as a separate
    // attribute argument.
    if ((f & Arg_mutex) && !(f & (Arg_mutex_locker | Arg_mutex_remaining)) &&
        (f & (Arg_mutex_attribute | Arg_mutex_is_recursive | Arg_mutex_is_shared))) {
      attributes = true;
      continue;
    }
    // For mutex_initialize an attribute argument is enough as the source of the attributes. For
    // other kinds it only proves that the attribute object is there, so mutex_attribute_set also
    // needs a recursive or shared flag.
    if (f & Arg_mutex_attribute)
      (s.threadSemanticKind == ThreadKind_mutex_initialize ? attributes : attributeArgument) = true;
    if (f & (Arg_mutex_is_recursive | Arg_mutex_is_shared))
      attributes = true;
  }
  std::vector<const char *> problems;
  // The canonical type is compared, so a typedef of void also passes as void.
  if (!d.getReturnType().getCanonicalType()->isVoidType()) {
    if (s.thread_lock)
      problems.push_back("must be void");
    else if (isKind(s, {ThreadKind_locker_lock, ThreadKind_locker_lock_shared, ThreadKind_mutex_lock,
                        ThreadKind_mutex_lock_shared}) &&
             s.tryLockKind == 0)
      problems.push_back("cannot be try_lock_none");
  }
  if (!attributeArgument && isKind(s, {ThreadKind_mutex_attribute_destroy, ThreadKind_mutex_attribute_initialize,
                                       ThreadKind_mutex_attribute_set}))
    problems.push_back("missing mutex_attribute");
  if (!attributes &&
      isKind(s, {ThreadKind_mutex_attribute_set, ThreadKind_mutex_initialize, ThreadKind_mutex_initialize_std_c}))
    problems.push_back("missing mutex_is_recursive, mutex_is_shared, or mutex_attribute");
  // Assign, move and swap work on two lockers: a locker_swap with one flagged word gives 1 < 2 and
  // is reported.
  int32_t lockerOperands = isKind(s, {ThreadKind_locker_assign, ThreadKind_locker_move, ThreadKind_locker_swap}) ? 2
                           : s.isLockerSemantic()                                                             ? 1
                                                                                                              : 0;
  if (lockers < lockerOperands)
    problems.push_back("missing mutex_locker");
  if (mutexes == 0 && isKind(s, {ThreadKind_locker_create, ThreadKind_mutex_destroy, ThreadKind_mutex_initialize,
                                 ThreadKind_mutex_initialize_std_c, ThreadKind_mutex_lock,
                                 ThreadKind_mutex_lock_shared, ThreadKind_mutex_unlock,
                                 ThreadKind_mutex_unlock_shared}))
    problems.push_back("missing mutex or mutex_remaining");
  return problems;
}

} // namespace

// The mask 0x7ff000000 covers bits 24 to 34, so argument flags outside that range survive.
void clearThreadPart(FunctionSemantics &s, int32_t parameters) {
  s.threadSemanticKind = ThreadKindNone;
  s.thread_lock = s.thread_unlock = false;
  for (int32_t i = 0; i <= parameters; ++i)
    s.removeArgumentFlags(i, kThreadArgumentFlags);
}

const FunctionSemantics *UnitImp::getCallSemantics(const clang::FunctionDecl *function, clang::SourceLocation loc) {
  if (!function)
    return nullptr;
  const clang::FunctionDecl *d = function->getCanonicalDecl();
  SemanticsRegistry &registry = currentLint().globalContext().semanticsRegistry;
  if (const auto *method = llvm::dyn_cast<clang::CXXMethodDecl>(d)) {
    const clang::CXXRecordDecl *c = method->getParent()->getCanonicalDecl();
    // The class is marked before it is checked, and the whole class is checked once, whichever
    // member is called first. The look-up follows because the check may correct the member's
    // record.
    if (checkedLockerClasses_.insert(c).second && checkLockerClass(c, loc))
      sharedLockerClasses_.insert(c);
    return semanticsLookups_.lookup(registry, *d);
  }
  const FunctionSemantics *s = semanticsLookups_.lookup(registry, *d);
  // A function without semantics is not marked as checked, so semantics it gets later are still
  // examined at the next call. Once marked, it gets the looked-up record without another check.
  if (!s || !checkedFunctions_.insert(d).second)
    return s;
  std::vector<const char *> problems = argumentProblems(*d, *s);
  if (problems.empty())
    return s;
  // Each problem gets its own message at the call that asked, followed by one message about the
  // clearing. The clearing below happens even when `report` gives no builder.
  for (const char *problem : problems)
    if (auto b = report(loc, diag::invalid_argument_semantics))
      *b << static_cast<const clang::NamedDecl *>(d) << problem;
  if (auto b = report(loc, diag::semantics_cleared_for))
    *b << static_cast<const clang::NamedDecl *>(d);
  // The function keeps its other semantics; its own record loses the thread part.
  FunctionSemantics &own = registry.getOrCreateSignatureSemantics(*d);
  // The record found can be a different one from the function's own. Its content is then copied
  // first, so that the non-thread semantics carry over and the clearing changes only the
  // function's own record.
  if (&own != s)
    own = *s;
  clearThreadPart(own, int32_t(d->getNumParams()));
  // Returns `own`, not `s`: where the two differ, `s` still has the rejected thread part.
  return &own;
}

bool UnitImp::isSharedLockerClass(const clang::CXXRecordDecl *c) const {
  return c && sharedLockerClasses_.count(c->getCanonicalDecl()) != 0;
}

// Only the marks of checked classes are dropped. Functions already checked and classes already
// found to make shared lockers keep their entries.
void UnitImp::semanticsChanged() { checkedLockerClasses_.clear(); }

} // namespace tarvex::ta
