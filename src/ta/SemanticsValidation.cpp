/*
 * Checks a function's thread semantics for flags that contradict each other, are missing or are
 * too many for its kind. Each argument's flag word goes through a chain of steps that report bad
 * combinations, drop some flags and leave counts and marks in a scan state shared by the
 * function's arguments. Once the arguments are done, that state and the function-level flags are
 * checked against the kind. Problems go to a reporter, either at an option's location or on the
 * error stream for the built-in table. Installing the validator hands the registry the callback
 * that picks the reporter and runs the check.
 */
#include "ta/SemanticsValidation.h"

#include "core/ThreadState.h"
#include "diag/catalogue/Catalogue.h"
#include "options/OptionMessages.h"
#include "semantics/FunctionSemantics.h"
#include "semantics/SemanticsRegistry.h"
#include "ta/UnitImp.h"

#include "llvm/Support/raw_ostream.h"

#include <initializer_list>

namespace tarvex::ta {

namespace {

using Flags = uint64_t;
constexpr Flags kAdopt = Arg_mutex_tag_adopt, kDefer = Arg_mutex_tag_defer, kTry = Arg_mutex_tag_try_to_lock;
// Used as a mask to drop the three tags together. Reports list them one by one instead, because a
// name is looked up for a single bit.
constexpr Flags kTags = kAdopt | kDefer | kTry;

/// Per kind: locker operands, lockers required, mutex operands, mutex required.
struct KindLimits {
  uint32_t lockerOperands, lockersRequired, mutexOperands;
  bool mutexRequired;
};

// The operand counts are upper limits tested while arguments are scanned; the required values are
// tested after the scan. For mutex_initialize, {0, 0, 1, true} means that any locker is too many,
// a second mutex is too many, and having none can be reported as missing.
KindLimits limitsOf(int32_t kind) {
  // Limits are tested with count >= limit, so the largest uint32_t acts as no limit.
  const uint32_t any = uint32_t(-1);
  switch (kind) {
  case ThreadKind_async:
    return {0, 0, 0, false};
  case ThreadKind_locker_assign:
  case ThreadKind_locker_move:
  case ThreadKind_locker_swap:
    return {2, 2, 0, false};
  case ThreadKind_locker_create:
    return {1, 1, any, true};
  case ThreadKind_locker_destroy:
  case ThreadKind_locker_fetch:
  case ThreadKind_locker_lock:
  case ThreadKind_locker_lock_shared:
  case ThreadKind_locker_owns:
  case ThreadKind_locker_release:
  case ThreadKind_locker_unlock:
    return {1, 1, 0, false};
  case ThreadKind_mutex_attribute_destroy:
  case ThreadKind_mutex_attribute_initialize:
  case ThreadKind_mutex_attribute_set:
    return {0, 0, 0, false};
  case ThreadKind_mutex_destroy:
  case ThreadKind_mutex_unlock:
  case ThreadKind_mutex_unlock_shared:
  case ThreadKind_mutex_initialize:
  case ThreadKind_mutex_initialize_std_c:
    return {0, 0, 1, true};
  case ThreadKind_mutex_lock:
  case ThreadKind_mutex_lock_shared:
    return {0, 0, any, true};
  // Any kind not listed above also lands here, with nothing required and no practical limit on
  // operands.
  default: // none, mutex_ignore, mutex_validate
    return {any, 0, any, false};
  }
}

// Expects one bit. A null name becomes an empty string, since building a std::string from null is
// undefined.
std::string nameOf(Flags bit) {
  const char *name = argumentFlagName(bit);
  return name ? name : "";
}

// Carried from one argument of a function to the next, so it must start fresh for each function.
// The seen marks are what make "multiple" and "after" errors possible.
struct ScanState {
  bool seenAdopt = false, seenDefer = false, seenTry = false, seenAttribute = false, seenThreadArgs = false,
       seenRemaining = false, seenThreadCreate = false;
  // mutexes counts mutex and mutex_remaining alike. recursion counts the arguments that settle
  // recursion or sharing: mutex_is_recursive, mutex_is_shared, or a mutex_attribute given together
  // with a mutex.
  uint32_t lockers = 0, mutexes = 0, recursion = 0;
  // Stays 0 when no argument with a positive number has an entry, which turns off the missing
  // mutex error.
  int32_t highest = 0;
};

// Checks one argument and is then discarded. The flag word is a working copy: a step drops flags
// it has dealt with so that later steps neither report nor count them again, which makes the order
// of the steps significant.
class ArgumentCheck {
public:
  ArgumentCheck(SemanticsErrorReporter &reporter, int32_t kind, int32_t n, Flags flags, ScanState &scan)
      : r_(reporter), kind_(kind), n_(n), f_(flags), s_(scan), limits_(limitsOf(kind)) {}

  void run() {
    s_.highest = std::max(s_.highest, n_);
    // Runs before the test for argument 0, so under mutex_validate the flags it drops are reported
    // once and not again as "(t) is invalid".
    mustBe();
    if (n_ == 0) {
      each({Arg_mutex_remaining, kAdopt, kDefer, kTry, Arg_thread_args}, "(t) is invalid");
      drop(Arg_mutex_remaining | kTags | Arg_thread_args);
    }
    // Example: visited in this order, thread_create on argument 1 and thread_args on argument 2
    // set seenThreadArgs, so a mutex on argument 3 is reported here.
    if (s_.seenThreadArgs) {
      if (has(Arg_thread_args))
        report("multiple thread_args");
      else if (has(Arg_mutex_attribute))
        report("mutex_attribute after thread_args");
      each({Arg_mutex_locker, Arg_mutex, Arg_mutex_remaining, kAdopt, kDefer, kTry, Arg_mutex_is_recursive,
            Arg_mutex_is_shared, Arg_thread_create, Arg_thread_immune, Arg_thread_atomic, Arg_thread_non_atomic},
           " after thread_args");
      // Only thread_args survives, so the other flags are not reported a second time by the checks
      // below and do not reach the counters.
      f_ &= Arg_thread_args;
    }
    if (s_.seenRemaining) {
      if (has(Arg_thread_args))
        report("thread_args after mutex_remaining");
      else if (has(Arg_mutex_attribute))
        report("mutex_attribute after mutex_remaining");
      if (has(Arg_mutex_locker))
        report("mutex_locker after mutex_remaining");
      if (has(Arg_mutex))
        report("mutex after mutex_remaining");
      if (has(Arg_mutex_remaining))
        report("multiple mutex_remaining");
      each({kAdopt, kDefer, kTry, Arg_mutex_is_recursive, Arg_mutex_is_shared, Arg_thread_create, Arg_thread_immune,
            Arg_thread_atomic, Arg_thread_non_atomic},
           " after mutex_remaining");
      // The flags just reported are removed, so a mutex after mutex_remaining is not counted. A
      // remaining thread_args still goes to step7, which checks that thread_create was seen.
      f_ &= Arg_thread_args;
      return step7();
    }
    // Step 5: atomicity and thread roots.
    if (has(Arg_thread_atomic))
      return atomicity(" with thread_atomic", {Arg_thread_non_atomic, Arg_thread_immune, Arg_thread_create});
    if (has(Arg_thread_non_atomic))
      return atomicity(" with thread_non_atomic", {Arg_thread_immune, Arg_thread_create});
    if (has(Arg_thread_immune))
      return atomicity(" with thread_immune", {Arg_thread_create});
    // Reached only without an atomicity or immune flag, since those branches return first. A
    // locker or mutex given here is reported but not counted, because neither step8 nor step9
    // looks at them.
    if (has(Arg_thread_create)) {
      each({Arg_thread_args, Arg_mutex_attribute, Arg_mutex_locker, Arg_mutex, Arg_mutex_remaining, kAdopt, kDefer,
            kTry},
           " with thread_create");
      s_.seenThreadCreate = true;
      if (has(Arg_mutex_is_recursive))
        report("mutex_is_recursive with thread_create");
      drop(Arg_mutex_is_recursive | Arg_mutex_attribute | kTags);
      // mutex_is_recursive has just been dropped, so mutex_is_shared alone decides whether the
      // argument counts towards recursion.
      return has(Arg_mutex_is_shared) ? step8() : step9();
    }
    step6();
  }

private:
  bool has(Flags bit) const { return (f_ & bit) != 0; }
  void drop(Flags bits) { f_ &= ~bits; }
  void report(const std::string &text) { r_.reportArgumentError(n_, text); }
  // Reports each listed flag that is set, in list order, and leaves the flags in place; callers
  // drop them separately.
  void each(std::initializer_list<Flags> bits, const char *ending) {
    for (Flags bit : bits)
      if (has(bit))
        report(nameOf(bit) + ending);
  }

  // The must_be flags make sense only for mutex_validate, and there only beside a mutex or locker.
  // No later step reads them, so they need no dropping.
  void mustBe() {
    if (kind_ == ThreadKind_mutex_validate) {
      if (!has(Arg_mutex) && !has(Arg_mutex_locker)) {
        if (has(Arg_mutex_must_be_locked))
          report("mutex_must_be_locked is invalid without mutex or mutex_locker");
        if (has(Arg_mutex_must_be_unlocked))
          report("mutex_must_be_unlocked is invalid without mutex or mutex_locker");
      }
      // The same flags as in the list reported next; keep the two in step, or a flag would be
      // dropped unreported or reported and still handled later.
      const Flags invalid = Arg_mutex_remaining | Arg_mutex_is_recursive | Arg_mutex_is_shared | kTags |
                            Arg_thread_atomic | Arg_thread_non_atomic | Arg_thread_args | Arg_thread_create;
      each({Arg_mutex_remaining, Arg_mutex_is_recursive, Arg_mutex_is_shared, kAdopt, kDefer, kTry,
            Arg_thread_atomic, Arg_thread_non_atomic, Arg_thread_args, Arg_thread_create},
           " is invalid with mutex_validate");
      drop(invalid);
      return;
    }
    if (has(Arg_mutex_must_be_locked))
      report("mutex_must_be_locked is invalid without mutex_validate");
    if (has(Arg_mutex_must_be_unlocked))
      report("mutex_must_be_unlocked is invalid without mutex_validate");
  }

  // The first list holds the thread flags that conflict with the one found. Callers shrink it as
  // they go down the chain, so a conflicting pair is reported once, under the flag tested first.
  void atomicity(const char *ending, std::initializer_list<Flags> first) {
    for (Flags bit : first)
      if (has(bit))
        report(nameOf(bit) + ending);
    each({Arg_thread_args, Arg_mutex_attribute}, ending);
    if (has(Arg_mutex_locker))
      report(nameOf(Arg_mutex_locker) + ending);
    else if (has(Arg_mutex))
      report(nameOf(Arg_mutex) + ending);
    each({Arg_mutex_remaining, kAdopt, kDefer, kTry, Arg_mutex_is_recursive}, ending);
    // mutex_locker and mutex_is_shared are kept, so a locker still counts towards the kind's limit
    // in step6 and sharing still reaches step8.
    drop(Arg_mutex_attribute | Arg_mutex | Arg_mutex_remaining | Arg_mutex_is_recursive | kTags | Arg_thread_args);
    step6();
  }

  void step6() {
    if (!has(Arg_mutex_locker))
      return step7();
    // With a limit of 1, the first locker raises the count to 1 and the second is reported without
    // being counted. For kinds with a limit of 0 the first is already too many.
    if (s_.lockers >= limits_.lockerOperands)
      report("too many mutex_locker");
    else
      ++s_.lockers;
    each({Arg_thread_args, Arg_mutex_attribute, Arg_mutex, Arg_mutex_remaining, kAdopt, kDefer, kTry,
          Arg_mutex_is_recursive},
         " with mutex_locker");
    drop(Arg_mutex_is_recursive | Arg_mutex_attribute | kTags);
    // A mutex on the same argument was reported above but is never counted, since both of these
    // steps pass over it.
    has(Arg_mutex_is_shared) ? step8() : step9();
  }

  // Takes the first of thread_args, mutex_remaining and mutex that is set and reports conflicting
  // flags against it. Without any of them, a recursion or sharing flag leads to step8 and the rest
  // to step9.
  void step7() {
    if (has(Arg_thread_args)) {
      // Needs thread_create on an argument visited earlier. Without it the mark stays clear, so
      // later arguments are not reported as coming after thread_args.
      if (s_.seenThreadCreate)
        s_.seenThreadArgs = true;
      else
        report("thread_args without thread_create");
      each({Arg_mutex_attribute, Arg_mutex, Arg_mutex_remaining, Arg_mutex_is_recursive, Arg_mutex_is_shared},
           " with thread_args");
      drop(Arg_mutex_attribute);
      return step9();
    }
    if (has(Arg_mutex_remaining)) {
      each({Arg_mutex_attribute, Arg_mutex, Arg_mutex_is_recursive}, " with mutex_remaining");
      // Counts as one mutex, which satisfies a kind that requires one. The operand limit is not
      // tested here.
      ++s_.mutexes;
      s_.seenRemaining = true;
      if (has(Arg_mutex_is_shared))
        report("mutex_is_shared with mutex_remaining");
      drop(Arg_mutex_attribute);
      return step9();
    }
    if (has(Arg_mutex)) {
      if (s_.mutexes >= limits_.mutexOperands) {
        report("too many mutexes");
        // The surplus mutex changes neither the mutex nor the recursion count; only its tags are
        // still noted.
        return tags();
      }
      each({kAdopt, kDefer, kTry}, " with mutex");
      ++s_.mutexes;
      if (has(Arg_mutex_attribute)) {
        // The attribute counts as recursion information but does not set seenAttribute, because
        // this branch returns before step9.
        ++s_.recursion;
        if (has(Arg_mutex_is_recursive))
          report("plain mutex with mutex_is_recursive");
        if (has(Arg_mutex_is_shared))
          report("plain mutex with mutex_is_shared");
      } else if (has(Arg_mutex_is_recursive) || has(Arg_mutex_is_shared)) {
        ++s_.recursion;
      }
      return;
    }
    if (has(Arg_mutex_is_recursive) || has(Arg_mutex_is_shared))
      return step8();
    step9();
  }

  void step8() {
    // The two kinds that initialize or set an attribute may combine it with these flags. For them
    // the attribute stays and step9 records it, so both recursion and seenAttribute are updated.
    if (kind_ != ThreadKind_mutex_attribute_initialize && kind_ != ThreadKind_mutex_attribute_set &&
        has(Arg_mutex_attribute)) {
      bool reported = false;
      if (has(Arg_mutex_is_recursive))
        report("mutex_attribute with mutex_is_recursive"), reported = true;
      if (has(Arg_mutex_is_shared))
        report("mutex_attribute with mutex_is_shared"), reported = true;
      if (reported)
        drop(Arg_mutex_attribute);
    }
    for (Flags tag : {kAdopt, kDefer, kTry}) {
      if (!has(tag))
        continue;
      bool reported = false;
      if (has(Arg_mutex_is_recursive))
        report(nameOf(tag) + " with mutex_is_recursive"), reported = true;
      if (has(Arg_mutex_is_shared))
        report(nameOf(tag) + " with mutex_is_shared"), reported = true;
      // Dropped so that tags() does not mark it as seen and report a later valid use as a
      // duplicate.
      if (reported)
        drop(tag);
    }
    ++s_.recursion;
    step9();
  }

  void step9() {
    if (has(Arg_mutex_attribute)) {
      if (s_.seenAttribute)
        report("multiple mutex_attribute");
      s_.seenAttribute = true;
      each({kAdopt, kDefer, kTry}, " with mutex_attribute");
      // Tags beside an attribute are reported as conflicts and not marked as seen.
      return;
    }
    tags();
  }

  void tags() {
    // Finds a tag repeated across arguments: the first use sets the mark, and each further use is
    // reported.
    auto note = [&](Flags tag, bool &seen) {
      if (!has(tag))
        return;
      if (seen)
        report("multiple " + nameOf(tag));
      seen = true;
    };
    note(kAdopt, s_.seenAdopt);
    note(kDefer, s_.seenDefer);
    note(kTry, s_.seenTry);
  }

  SemanticsErrorReporter &r_;
  int32_t kind_, n_;
  Flags f_;
  ScanState &s_;
  KindLimits limits_;
};

// Leaves out kind 0 and mutex_ignore, so a mutex_ignore function without thread arguments may keep
// flags such as thread_lock or thread_unsafe.
bool isThreadRelevantKind(int32_t kind) { return kind >= 1 && kind <= 23 && kind != ThreadKind_mutex_ignore; }

} // namespace

// Argument 0 is shown as 't' in messages; the others appear as their number.
std::string argumentText(int32_t argument) { return argument == 0 ? "'t'" : std::to_string(argument); }

// A null set is accepted without a report. Otherwise the arguments must all be scanned before the
// function checks, which rely on the finished counts.
void validateSemanticSet(SemanticsErrorReporter &reporter, const FunctionSemantics *s) {
  if (!s)
    return;
  const int32_t kind = s->threadSemanticKind;
  ScanState scan;
  const Flags threadFlags = Arg_mutex_locker | Arg_mutex | Arg_mutex_remaining | Arg_mutex_attribute |
                            Arg_mutex_is_recursive | Arg_mutex_is_shared | kTags | Arg_thread_create |
                            Arg_thread_args | Arg_thread_immune | Arg_mutex_must_be_locked |
                            Arg_mutex_must_be_unlocked | Arg_thread_atomic | Arg_thread_non_atomic;
  // What counts as "after" or "multiple" follows the order in which this loop visits the entries.
  // Flags outside the mask are hidden from the argument checks, but their entry still raises
  // highest.
  for (const auto &[n, word] : s->argumentFlagWords)
    ArgumentCheck(reporter, kind, n, word & threadFlags, scan).run();
  auto report = [&](const std::string &text) { reporter.reportFunctionError(text); };
  const KindLimits limits = limitsOf(kind);
  if (!scan.seenAttribute && (kind == ThreadKind_mutex_attribute_destroy ||
                              kind == ThreadKind_mutex_attribute_initialize || kind == ThreadKind_mutex_attribute_set))
    report("missing mutex_attribute");
  // For the initialize kinds either source is enough: a mutex with mutex_is_recursive gives
  // recursion 1 and passes without an attribute.
  if (!scan.seenAttribute && scan.recursion == 0 &&
      (kind == ThreadKind_mutex_attribute_set || kind == ThreadKind_mutex_initialize ||
       kind == ThreadKind_mutex_initialize_std_c))
    report("missing mutex_is_recursive, mutex_is_shared, or mutex_attribute");
  if (scan.lockers < limits.lockersRequired)
    report("missing mutex_locker");
  // With entries for argument 0 alone, highest is 0 and a lock kind passes without a mutex.
  if (scan.highest != 0 && limits.mutexRequired && scan.mutexes == 0)
    report("missing mutex or mutex_remaining");
  // Tags, thread_create and the atomicity flags do not count here, so a function of kind 0
  // carrying only those skips the two groups of checks that depend on this value.
  bool usesThreadArguments = scan.seenAttribute || scan.seenRemaining || scan.lockers != 0 || scan.recursion != 0 ||
                             scan.mutexes != 0;
  if (kind != 0) {
    if (s->thread)
      report("thread incompatible");
    if (s->thread_mono)
      report("thread_mono incompatible");
  }
  if (kind != 0 || usesThreadArguments) {
    if (s->r_no)
      report("r_no incompatible");
    // exception_signal_handler hides signal_handler, so at most one of the two is reported.
    if (s->exception_signal_handler)
      report("exception_signal_handler incompatible");
    else if (s->signal_handler)
      report("signal_handler incompatible");
    if (s->thread_protected)
      report("thread_protected incompatible");
  }
  if (usesThreadArguments || isThreadRelevantKind(kind)) {
    if (s->thread_lock)
      report("thread_lock incompatible");
    if (s->thread_unlock)
      report("thread_unlock incompatible");
    if (s->thread_unsafe)
      report("thread_unsafe incompatible");
    if (s->thread_not)
      report("thread_not incompatible");
    if (!s->threadUnsafeGroup.empty())
      report("thread_unsafe(group) incompatible");
    if (!s->threadNotNames.empty())
      report("thread_not(threads) incompatible");
    if (!s->threadOnlyNames.empty())
      report("thread_only(threads) incompatible");
  }
  struct Named {
    const char *name;
    bool set;
  };
  const Named unsafe{"thread_unsafe", s->thread_unsafe}, notFlag{"thread_not", s->thread_not},
      group{"thread_unsafe(group)", !s->threadUnsafeGroup.empty()},
      notNames{"thread_not(threads)", !s->threadNotNames.empty()},
      onlyNames{"thread_only(threads)", !s->threadOnlyNames.empty()};
  // Each call names only flags not already paired with it by an earlier call, so a conflict gives
  // one message: thread_lock with thread_unlock is reported under thread_lock alone.
  auto pairs = [&](bool when, const char *ending, std::initializer_list<Named> names) {
    if (!when)
      return;
    for (const Named &n : names)
      if (n.set)
        report(std::string(n.name) + " incompatible with " + ending);
  };
  pairs(s->thread_lock, "thread_lock",
        {{"thread_unlock", s->thread_unlock}, {"thread", s->thread}, {"thread_mono", s->thread_mono},
         {"thread_protected", s->thread_protected}, unsafe, notFlag, group, notNames, onlyNames});
  pairs(s->thread_unlock, "thread_unlock",
        {{"thread", s->thread}, {"thread_mono", s->thread_mono}, {"thread_protected", s->thread_protected}, unsafe,
         notFlag, group, notNames, onlyNames});
  // thread, thread_mono and thread_protected are not listed against one another, so they can be
  // combined without a message from these checks.
  pairs(s->thread, "thread", {unsafe, notFlag, group, notNames, onlyNames});
  pairs(s->thread_mono, "thread_mono", {unsafe, notFlag, group, notNames, onlyNames});
  pairs(s->thread_protected, "thread_protected", {unsafe, notFlag, group});
  if (kind == ThreadKind_locker_owns && s->tryLockKind == try_lock_none)
    report("locker_owns incompatible with try_lock_none");
}

namespace {

/// Problems of -sem and -function options: messages at the option.
class OptionSemanticsReporter final : public SemanticsErrorReporter {
public:
  OptionSemanticsReporter(const std::string &function, const UniversalLocation &where)
      : function_(function), where_(where) {}
  void reportArgumentError(int32_t argument, const std::string &text) override {
    success = false;
    reportAt(where_, diag::invalid_parameter_semantics) << argumentText(argument) << function_ << text;
  }
  void reportFunctionError(const std::string &text) override {
    success = false;
    reportAt(where_, diag::invalid_function_semantics) << function_ << text;
  }
  // Cleared by the first problem of either sort and not set again, so it tells whether the whole
  // record passed.
  bool success = true;

private:
  // Held by reference, so the function name and location must outlive the reporter. validate keeps
  // it on the stack for a single call.
  const std::string &function_;
  const UniversalLocation &where_;
};

/// Problems of the built-in table: lines on the error stream.
class BuiltinSemanticsChecker final : public SemanticsErrorReporter {
public:
  explicit BuiltinSemanticsChecker(const std::string &name) : name_(name) {}
  void reportArgumentError(int32_t argument, const std::string &text) override {
    threadErrs() << "invalid built-in semantics for '" << name_ << "' argument " << argumentText(argument) << ", "
                 << text << "\n";
    clean = false;
  }
  void reportFunctionError(const std::string &text) override {
    threadErrs() << "invalid built-in semantics for '" << name_ << "', " << text << "\n";
    clean = false;
  }
  bool clean = true;

private:
  const std::string &name_;
};

// A null location marks a built-in record. Its problems are only printed and the result is true
// either way, while an option's record returns false on any problem. The current unit, if there is
// one, is told of the change even when the check failed.
bool validate(const std::string &function, const FunctionSemantics &record, const std::string &,
              const UniversalLocation *where) {
  if (!where) {
    BuiltinSemanticsChecker checker(function);
    validateSemanticSet(checker, &record);
    return true;
  }
  OptionSemanticsReporter reporter(function, *where);
  validateSemanticSet(reporter, &record);
  // Classes are checked again under the semantics now in force.
  if (UnitImp *unit = currentUnit())
    unit->semanticsChanged();
  return reporter.success;
}

} // namespace

void installSemanticsValidation() { setSemanticsValidator(validate); }

} // namespace tarvex::ta
