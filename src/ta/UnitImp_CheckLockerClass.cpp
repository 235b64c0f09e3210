// The semantics of a class's members checked together, once per module, the first time a
// call of one of them asks for its semantics. A locker class (one whose members lock,
// unlock, create or move lockers) works only when every member is described consistently:
// problems are reported and the locker semantics of the class removed, or, when nothing is
// wrong but members are undescribed, the missing parts are filled in. std::atomic and
// std::atomic_flag members act atomically on their object.
#include "ta/UnitImp.h"

#include "ast/LintASTAnalyzer.h"
#include "core/InternalError.h"
#include "core/Lint.h"
#include "core/ThreadState.h"
#include "diag/catalogue/Catalogue.h"
#include "semantics/FunctionSemantics.h"
#include "semantics/SemanticsRegistry.h"

#include "clang/AST/DeclCXX.h"
#include "clang/Frontend/CompilerInstance.h"
#include "clang/Sema/Sema.h"

namespace tarvex::ta {

namespace {

/// The problems of a locker class, by bit, lowest first.
constexpr const char *kLockerClassProblems[] = {
    "has copy constructor",
    "has copy assignment operator",
    "has move constructor without a default constructor",
    "has move assignment operator without a default constructor",
    "has locker_release without a default constructor",
    "has mutex_tag_defer and/or mutex_tag_try_to_lock without a default constructor",
    "no valid constructor",
    "no destructor",
    "has bad move constructor",
};

// Each value is 1 shifted left by the index of its text in kLockerClassProblems, so the two lists
// must be changed together. MoveConstructorNoDefault is 4, that is 1 << 2, and its text is entry
// 2.
enum ProblemBit : unsigned {
  CopyConstructor = 1,
  CopyAssignment = 2,
  MoveConstructorNoDefault = 4,
  MoveAssignmentNoDefault = 8,
  ReleaseNoDefault = 16,
  TagsNoDefault = 32,
  NoValidConstructor = 64,
  NoDestructor = 128,
  BadMoveConstructor = 256,
};

bool isLockerKind(const FunctionSemantics *s) { return s && s->isLockerSemantic(); }

/// Names the user cannot mean: reserved identifiers of the implementation.
bool isReservedMemberName(const clang::CXXMethodDecl *m) {
  // Constructors, destructors and operators have no plain identifier, so they count as not
  // reserved and their corrections are reported. The second test covers an empty name, which clang
  // also classes as an identifier; getName() may be called only after both.
  if (!m->getDeclName().isIdentifier() || !m->getIdentifier())
    return false;
  llvm::StringRef name = m->getName();
  if (name.empty())
    return false;
  if (name[0] == '_')
    return true;
  // A capital E followed by a digit or another capital is reserved, as in "E2" or "EOF", while
  // "Enter" and a lone "E" are not. The size test comes first because name[1] is read after it.
  return name.size() > 1 && name[0] == 'E' && ((name[1] >= '0' && name[1] <= '9') || (name[1] >= 'A' && name[1] <= 'Z'));
}

/// The class name semantics are given under ("ns::Guard"), without template arguments.
std::string classNameOf(const clang::CXXRecordDecl *c) {
  std::string name;
  llvm::raw_string_ostream out(name);
  clang::PrintingPolicy policy = c->getASTContext().getPrintingPolicy();
  c->printQualifiedName(out, policy);
  return name;
}

/// One check of one class: the members sorted into the lists the rules name.
class LockerClassCheck {
public:
  LockerClassCheck(UnitImp &unit, SemanticsRegistry &registry, const clang::CXXRecordDecl *c,
                   clang::SourceLocation loc)
      : unit_(unit), registry_(registry), class_(c), loc_(loc), className_(classNameOf(c)),
        memberNames_(registry.findClassMemberNames(className_)) {}

  /// Returns whether a locker constructor of the class makes shared lockers.
  bool run();

private:
  using Members = std::vector<const clang::CXXMethodDecl *>;
  void markAtomic();
  const FunctionSemantics *semanticsOf(const clang::CXXMethodDecl *m);
  bool isLockerOperation(const FunctionSemantics *s, int32_t n);
  // Counts parameters 1 to n and leaves out argument 0, the object. With several bits in flag, a
  // parameter that has at least one of them counts once.
  unsigned countFlag(const FunctionSemantics *s, int32_t n, uint64_t flag) const;
  void noteSide(const FunctionSemantics *s);
  void classify(const clang::CXXMethodDecl *m);
  unsigned problems() const;
  void reportProblems(unsigned bits);
  void clearLockerSemantics(const clang::CXXMethodDecl *m);
  void correct();

  // corrections
  FunctionSemantics &signatureRecord(const clang::CXXMethodDecl *m);
  /// The record of a member about to be corrected (its change noted unless its name is
  /// reserved, which `silent` tells).
  FunctionSemantics &changing(const clang::CXXMethodDecl *m, bool &silent);
  void noteSemanticsChange(const clang::CXXMethodDecl *m, bool silent);
  void setThreadSemanticKind(FunctionSemantics &s, int32_t kind, bool silent);
  void setArgumentLocker(FunctionSemantics &s, int32_t argument, bool silent);
  void addSharedToObject(FunctionSemantics &s, bool silent);
  void setting(const std::string &what);

  UnitImp &unit_;
  SemanticsRegistry &registry_;
  const clang::CXXRecordDecl *class_;
  clang::SourceLocation loc_;
  std::string className_;
  // Looked up with className_ in the constructor's initializer list. Members are initialized in
  // declaration order, so this one must stay declared after className_.
  const std::set<std::string> *memberNames_;
  // Set while the members are classified: tags_, release_ and the two sides are read by
  // problems(), correct() or the result of run(), so classify() has to be through with the whole
  // member list before any of them is used.
  bool tags_ = false, shared_ = false, exclusive_ = false, release_ = false, swap_ = false;
  bool firstChangePending_ = true, lockerClass_ = false, defaultConstructor_ = false;
  const clang::CXXDestructorDecl *destructor_ = nullptr;
  // Filled by run() before classification. A member that is mapped to null, or not mapped at all,
  // reads as one without semantics.
  llvm::DenseMap<const clang::CXXMethodDecl *, const FunctionSemantics *> semantics_;
  Members lockerConstructors_, otherConstructors_, copyConstructors_, copyAssigns_, moveAssignLockers_,
      moveAssignOthers_, moveConstructorLockers_, moveConstructorCreates_, moveConstructorOthers_,
      lockerOperations_, otherMembers_;
};

// Semantics of the member's own signature win. Only when there are none, and the class has names
// on record, does the name alone decide, so that a record given for "ns::Guard::lock" serves each
// overload of lock that has no record of its own.
const FunctionSemantics *LockerClassCheck::semanticsOf(const clang::CXXMethodDecl *m) {
  const FunctionSemantics *s = registry_.lookupSemantics(*m);
  if (s || !memberNames_)
    return s;
  std::string name = m->getDeclName().getAsString();
  if (!memberNames_->count(name))
    return nullptr;
  const FunctionSemantics *named = registry_.findSemanticsNamed(className_ + "::" + name);
  if (!named)
    return nullptr;
  // The record found by name is copied into one for this signature. Later corrections edit the
  // signature's record, and without the copy they would start from a record lacking what the name
  // said.
  FunctionSemantics &own = registry_.getOrCreateSignatureSemantics(*m);
  if (&own != named)
    own = *named;
  return &own;
}

void LockerClassCheck::markAtomic() {
  for (const clang::Decl *member : class_->decls()) {
    const auto *m = llvm::dyn_cast<clang::CXXMethodDecl>(member);
    if (!m || m->isStatic() || m->isDeleted())
      continue;
    const FunctionSemantics *s = registry_.lookupSemantics(*m);
    if (!s) {
      // Argument 0 stands for the object the member is called on, here and throughout the class.
      registry_.findSemantics(*m).addArgumentFlags(0, Arg_thread_atomic);
      continue;
    }
    // A member whose object already has an atomicity flag keeps what its semantics say; the
    // default is only for those that are silent about it.
    if (s->hasAtomicityFlag(0))
      continue;
    FunctionSemantics &own = registry_.getOrCreateSignatureSemantics(*m);
    if (&own != s)
      own = *s;
    own.addArgumentFlags(0, Arg_thread_atomic);
  }
}

unsigned LockerClassCheck::countFlag(const FunctionSemantics *s, int32_t n, uint64_t flag) const {
  unsigned count = 0;
  for (int32_t i = 1; i <= n; ++i)
    count += (s->argumentFlags(i) & flag) != 0;
  return count;
}

// The conditional selects one of the two fields and sets it, so a constructor counts for exactly
// one side. Both fields end up true only when the class has constructors of both kinds, which is
// the case correct() evens out.
void LockerClassCheck::noteSide(const FunctionSemantics *s) {
  ((s->argumentFlags(0) & Arg_mutex_is_shared) ? shared_ : exclusive_) = true;
}

// Tells whether a plain member is already described well enough to be left alone by correct(). It
// also sets release_ and swap_ on the way, even when the parameter count then makes the answer
// false.
bool LockerClassCheck::isLockerOperation(const FunctionSemantics *s, int32_t n) {
  if (!s || !(s->argumentFlags(0) & Arg_mutex_locker))
    return false;
  switch (s->threadSemanticKind) {
  // These kinds belong to constructors, the destructor and assignment. An ordinary member that
  // carries one is turned down here, lands in otherMembers_ and is set to mutex_ignore if the
  // class is corrected.
  case ThreadKind_locker_assign:
  case ThreadKind_locker_create:
  case ThreadKind_locker_destroy:
  case ThreadKind_locker_move:
    return false;
  case ThreadKind_locker_release:
    release_ = true;
    [[fallthrough]];
  case ThreadKind_locker_fetch:
  case ThreadKind_locker_lock:
  case ThreadKind_locker_lock_shared:
  case ThreadKind_locker_owns:
  case ThreadKind_locker_unlock:
    // The object must be the only locker involved, so a locker among the parameters disqualifies
    // the member. A swap below needs exactly one, the other side of the exchange.
    return countFlag(s, n, Arg_mutex_locker) == 0;
  case ThreadKind_locker_swap:
    swap_ = true;
    return countFlag(s, n, Arg_mutex_locker) == 1;
  default:
    return s->no_specific_walk || s->threadSemanticKind != ThreadKindNone;
  }
}

// Puts a member into exactly one list, and the order of the tests matters: assignments and
// constructors are taken out before the final line treats what is left as ordinary members. The
// object's side is noted only for constructors described as creating or moving a locker.
void LockerClassCheck::classify(const clang::CXXMethodDecl *m) {
  const FunctionSemantics *s = semantics_.lookup(m);
  const int32_t n = int32_t(m->getNumParams());
  if (m->isCopyAssignmentOperator())
    return copyAssigns_.push_back(m);
  if (m->isMoveAssignmentOperator()) {
    bool locker = s && s->threadSemanticKind == ThreadKind_locker_assign && n > 0 &&
                  (s->argumentFlags(0) & Arg_mutex_locker) && (s->argumentFlags(1) & Arg_mutex_locker);
    return (locker ? moveAssignLockers_ : moveAssignOthers_).push_back(m);
  }
  if (const auto *ctor = llvm::dyn_cast<clang::CXXConstructorDecl>(m)) {
    // This does not return, because a default constructor must still be sorted. Clang also counts
    // a constructor whose parameters all have default arguments, so n may be greater than 0 here.
    if (ctor->isDefaultConstructor())
      defaultConstructor_ = true;
    if (ctor->isCopyConstructor())
      return copyConstructors_.push_back(m);
    if (ctor->isMoveConstructor()) {
      if (s && n > 0 && s->threadSemanticKind == ThreadKind_locker_move && countFlag(s, n, Arg_mutex_locker) == 1) {
        noteSide(s);
        return moveConstructorLockers_.push_back(m);
      }
      // A move constructor described as creating a locker from one mutex is accepted for now;
      // correct() rewrites it as a move. Any other description sends it to moveConstructorOthers_,
      // which problems() reports as a bad move constructor.
      if (s && n > 0 && s->threadSemanticKind == ThreadKind_locker_create && countFlag(s, n, Arg_mutex) == 1) {
        noteSide(s);
        return moveConstructorCreates_.push_back(m);
      }
      return moveConstructorOthers_.push_back(m);
    }
    if (!s || s->threadSemanticKind != ThreadKind_locker_create)
      return otherConstructors_.push_back(m);
    noteSide(s);
    // A creating constructor without parameters is a valid locker constructor by itself. One with
    // parameters has to name a mutex, or it goes to otherConstructors_ and cannot save the class
    // from "no valid constructor".
    if (n == 0)
      return lockerConstructors_.push_back(m);
    if (countFlag(s, n, Arg_mutex_tag_defer | Arg_mutex_tag_try_to_lock))
      tags_ = true;
    return (countFlag(s, n, Arg_mutex | Arg_mutex_remaining) ? lockerConstructors_ : otherConstructors_).push_back(m);
  }
  (isLockerOperation(s, n) ? lockerOperations_ : otherMembers_).push_back(m);
}

// Reads the lists and flags that classify() has filled and changes nothing. A result of 0 sends
// run() on to correct(); any bit at all makes it drop the locker semantics instead.
unsigned LockerClassCheck::problems() const {
  unsigned bits = 0;
  if (lockerConstructors_.empty())
    bits |= NoValidConstructor;
  if (!destructor_ || destructor_->isDeleted())
    bits |= NoDestructor;
  if (!moveConstructorOthers_.empty())
    bits |= BadMoveConstructor;
  if (!copyConstructors_.empty())
    bits |= CopyConstructor;
  // The four problems in this block count only against a class without a default constructor. With
  // one, the same move members, tags and release are accepted.
  if (!defaultConstructor_) {
    if (!moveConstructorLockers_.empty() || !moveConstructorCreates_.empty() || !moveConstructorOthers_.empty())
      bits |= MoveConstructorNoDefault;
    if (tags_)
      bits |= TagsNoDefault;
    if (release_)
      bits |= ReleaseNoDefault;
    if (!moveAssignLockers_.empty() || !moveAssignOthers_.empty())
      bits |= MoveAssignmentNoDefault;
  }
  // The implicit copy assignment operator copies a locker as surely as a declared one; only
  // a deleted one declared by the class itself keeps it from being copied.
  if (!copyAssigns_.empty() || !class_->hasUserDeclaredCopyAssignment())
    bits |= CopyAssignment;
  return bits;
}

void LockerClassCheck::reportProblems(unsigned bits) {
  // Tests the bits in table order. A class with a copy constructor and no destructor has 1 + 128 =
  // 129, which reports entries 0 and 7.
  for (unsigned i = 0; i < std::size(kLockerClassProblems); ++i)
    if (bits & (1u << i))
      if (auto b = unit_.report(loc_, diag::invalid_locker_class_semantics))
        *b << static_cast<const clang::NamedDecl *>(class_) << kLockerClassProblems[i];
  auto clearAll = [&](const Members &members) {
    for (const clang::CXXMethodDecl *m : members)
      clearLockerSemantics(m);
  };
  clearAll(lockerConstructors_);
  clearAll(otherConstructors_);
  clearAll(copyConstructors_);
  // The destructor is cleared separately because run() keeps it out of the member list, and it is
  // null when the class has none.
  if (destructor_)
    clearLockerSemantics(destructor_);
  for (const Members *list : {&copyAssigns_, &moveAssignLockers_, &moveAssignOthers_, &moveConstructorLockers_,
                              &moveConstructorCreates_, &moveConstructorOthers_, &lockerOperations_, &otherMembers_})
    clearAll(*list);
}

void LockerClassCheck::clearLockerSemantics(const clang::CXXMethodDecl *m) {
  const FunctionSemantics *s = registry_.lookupSemantics(*m);
  // A shared lock of the locker stays: it names no locker state the class could break.
  if (!isLockerKind(s) || s->threadSemanticKind == ThreadKind_locker_lock_shared)
    return;
  if (auto b = unit_.report(loc_, diag::semantics_cleared_for))
    *b << static_cast<const clang::NamedDecl *>(m);
  // Clearing works on the signature's own record, into which signatureRecord() first copies the
  // semantics in force, so what clearThreadPart leaves alone is kept.
  clearThreadPart(signatureRecord(m), int32_t(m->getNumParams()));
}

// Gives a record that can be edited for this member alone. If the semantics in force sit in
// another record they are copied over first; otherwise a correction would lose everything else
// that was known about the member.
FunctionSemantics &LockerClassCheck::signatureRecord(const clang::CXXMethodDecl *m) {
  const FunctionSemantics *current = registry_.lookupSemantics(*m);
  FunctionSemantics &own = registry_.getOrCreateSignatureSemantics(*m);
  if (current && current != &own)
    own = *current;
  return own;
}

// Reports the member before its record is edited, so the lines from setting() follow the one
// naming the member. Callers pass an unset silent and may hand it to the setters only after this
// call.
FunctionSemantics &LockerClassCheck::changing(const clang::CXXMethodDecl *m, bool &silent) {
  silent = isReservedMemberName(m);
  noteSemanticsChange(m, silent);
  return signatureRecord(m);
}

void LockerClassCheck::noteSemanticsChange(const clang::CXXMethodDecl *m, bool silent) {
  if (silent)
    return;
  // The line naming the class is given once, ahead of the first member reported. Silent changes
  // return earlier and do not use it up, so it still appears if a reserved member happens to be
  // corrected first.
  if (firstChangePending_) {
    firstChangePending_ = false;
    if (auto b = unit_.report(loc_, diag::incompatible_locker_class_semantics))
      *b << static_cast<const clang::NamedDecl *>(class_);
  }
  if (auto b = unit_.report(loc_, diag::semantics_changed_for))
    *b << static_cast<const clang::NamedDecl *>(m);
}

void LockerClassCheck::setting(const std::string &what) {
  if (auto b = unit_.report(loc_, diag::setting_semantic))
    *b << what;
}

void LockerClassCheck::setThreadSemanticKind(FunctionSemantics &s, int32_t kind, bool silent) {
  if (s.threadSemanticKind == kind)
    return;
  s.threadSemanticKind = kind;
  if (!silent)
    setting(std::string("function semantic to ") + threadSemanticName(kind));
}

void LockerClassCheck::setArgumentLocker(FunctionSemantics &s, int32_t argument, bool silent) {
  // The flags are compared before and after the whole exchange. An argument that was a locker
  // already, with no other thread flags, loses the flag and gets it back, and no message is given.
  uint64_t before = s.argumentFlags(argument);
  s.removeArgumentFlags(argument, kThreadArgumentFlags);
  s.addArgumentFlags(argument, Arg_mutex_locker);
  if (!silent && s.argumentFlags(argument) != before)
    setting("mutex_locker(" + (argument == 0 ? std::string("'t'") : std::to_string(argument)) + ")");
}

void LockerClassCheck::addSharedToObject(FunctionSemantics &s, bool silent) {
  if (!shared_)
    return;
  uint64_t before = s.argumentFlags(0);
  s.addArgumentFlags(0, Arg_mutex_is_shared);
  if (!silent && s.argumentFlags(0) != before)
    setting("mutex_is_shared('t')");
}

// Runs only when problems() found nothing, so a usable destructor and at least one locker
// constructor are known to exist. It fills in the lists classify() set apart as undescribed or
// misdescribed; the accepted lists are touched only to add the shared flag.
void LockerClassCheck::correct() {
  auto lockerObject = [](FunctionSemantics &s) {
    s.removeArgumentFlags(0, kThreadArgumentFlags);
    s.addArgumentFlags(0, Arg_mutex_locker);
  };
  if (destructor_) {
    const FunctionSemantics *s = registry_.lookupSemantics(*destructor_);
    // A destructor already described as destroying the locker is left as it is, without a message.
    if (!s || s->threadSemanticKind != ThreadKind_locker_destroy) {
      bool silent;
      FunctionSemantics &own = changing(destructor_, silent);
      setThreadSemanticKind(own, ThreadKind_locker_destroy, silent);
      lockerObject(own);
    }
  }
  for (const clang::CXXMethodDecl *m : otherConstructors_) {
    bool silent;
    FunctionSemantics &own = changing(m, silent);
    setThreadSemanticKind(own, ThreadKind_locker_create, silent);
    lockerObject(own);
    // This has to follow lockerObject(), which removes thread flags from the object and could
    // otherwise take the shared flag away again.
    addSharedToObject(own, silent);
  }
  for (const clang::CXXMethodDecl *m : moveAssignOthers_) {
    bool silent;
    FunctionSemantics &own = changing(m, silent);
    setThreadSemanticKind(own, ThreadKind_locker_assign, silent);
    setArgumentLocker(own, 0, silent);
    setArgumentLocker(own, 1, silent);
    own.addArgumentFlags(1, ArgPointer);
  }
  // A move constructor written as a creation from a mutex moves the locker it is given.
  for (const clang::CXXMethodDecl *m : moveConstructorCreates_) {
    // Uses signatureRecord() and not changing(), so this rewrite is made without telling the user.
    FunctionSemantics &own = signatureRecord(m);
    own.threadSemanticKind = ThreadKind_locker_move;
    lockerObject(own);
    if (shared_)
      own.addArgumentFlags(0, Arg_mutex_is_shared);
    int32_t source = 0;
    for (int32_t i = 1; i <= int32_t(m->getNumParams()) && !source; ++i)
      if (own.argumentFlags(i) & Arg_mutex)
        source = i;
    // Holds because classify() admits a constructor to this list only when exactly one parameter
    // has Arg_mutex. Loosening that test would make this check fail.
    TRVX_CHECK(source != 0);
    own.removeArgumentFlags(source, kThreadArgumentFlags);
    own.addArgumentFlags(source, Arg_mutex_locker | ArgPointer);
  }
  for (const clang::CXXMethodDecl *m : otherMembers_) {
    bool silent;
    FunctionSemantics &own = changing(m, silent);
    setThreadSemanticKind(own, ThreadKind_mutex_ignore, silent);
    setArgumentLocker(own, 0, silent);
  }
  // With constructors of both sides, those not marked shared get the mark too, so the class is
  // treated as shared throughout. With only one side present there is nothing to even out.
  if (shared_ && exclusive_)
    for (const Members *list : {&lockerConstructors_, &moveConstructorLockers_})
      for (const clang::CXXMethodDecl *m : *list) {
        const FunctionSemantics *s = registry_.lookupSemantics(*m);
        // Members reach these two lists only with semantics, so a record must be found.
        TRVX_CHECK(s != nullptr);
        if (s->argumentFlags(0) & Arg_mutex_is_shared)
          continue;
        bool silent;
        FunctionSemantics &own = changing(m, silent);
        addSharedToObject(own, silent);
      }
  if (swap_) {
    std::string name = class_->getName().str();
    registry_.getOrCreateSemantics("std::swap(" + name + "&," + name + "&)").threadSemanticKind =
        ThreadKind_locker_swap;
  }
}

bool LockerClassCheck::run() {
  // The atomic classes are handled first and end here. They are no lockers, so none of the rules
  // below apply and the answer is false.
  if (className_ == "std::atomic" || className_ == "std::atomic_flag") {
    markAtomic();
    return false;
  }
  // A class only declared here has no members to check.
  if (!class_->hasDefinition())
    return false;
  class_ = class_->getDefinition();
  auto lockerMember = [&] {
    for (const clang::Decl *member : class_->decls())
      if (const auto *m = llvm::dyn_cast<clang::CXXMethodDecl>(member))
        if (isLockerKind(semanticsOf(m)))
          return true;
    return false;
  };
  // The scan of the members runs only when no names are on record for the class. It lets ordinary
  // classes leave before implicit members are declared and semantics collected.
  if (!memberNames_ && !lockerMember())
    return false;
  // The members the front end declares only when used are part of the class all the same.
  if (LintASTAnalyzer *analyzer = currentAnalyzer();
      analyzer && analyzer->compilerInstance && analyzer->compilerInstance->hasSema())
    analyzer->compilerInstance->getSema().ForceDeclarationOfImplicitMembers(const_cast<clang::CXXRecordDecl *>(class_));
  // Asked for after the implicit members have been declared, since an implicit destructor may not
  // exist before that.
  destructor_ = class_->getDestructor();
  Members members;
  for (const clang::Decl *member : class_->decls()) {
    const auto *m = llvm::dyn_cast<clang::CXXMethodDecl>(member);
    // A member written as deleted is left out, so deleting the copy constructor keeps it off the
    // copy list. A defaulted member stays in even when the language makes it deleted.
    if (!m || m->isStatic() || (m->isDeleted() && !m->isDefaulted()))
      continue;
    const FunctionSemantics *s = semanticsOf(m);
    semantics_[m] = s;
    lockerClass_ = lockerClass_ || isLockerKind(s);
    if (!llvm::isa<clang::CXXDestructorDecl>(m))
      members.push_back(m);
  }
  // The loop skips a destructor declared as deleted, so its semantics are looked at here and can
  // still mark the class as a locker class.
  if (destructor_ && !semantics_.count(destructor_))
    lockerClass_ = lockerClass_ || isLockerKind(semanticsOf(destructor_));
  if (!lockerClass_)
    return false;
  for (const clang::CXXMethodDecl *m : members)
    classify(m);
  if (unsigned bits = problems())
    reportProblems(bits);
  else
    correct();
  return shared_;
}

} // namespace

// The check object lives for this one call. What lasts is the edits it makes in the registry of
// the global context, and the returned flag.
bool UnitImp::checkLockerClass(const clang::CXXRecordDecl *c, clang::SourceLocation loc) {
  SemanticsRegistry &registry = currentLint().globalContext().semanticsRegistry;
  return LockerClassCheck(*this, registry, c, loc).run();
}

} // namespace tarvex::ta
