// The consistency rules of thread semantics: the texts each inconsistent set produces,
// argument problems first, in order; and a built-in table that passes them all.
#include "semantics/FunctionSemantics.h"
#include "semantics/SemanticsRegistry.h"
#include "ta/SemanticsValidation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tarvex::ta {
namespace {

// Keeps argument and function problems in one list, in the order reported, so a test can compare
// the order across the two kinds as well as the texts.
class Recorder final : public SemanticsErrorReporter {
public:
  void reportArgumentError(int32_t argument, const std::string &text) override {
    // The prefix is the argument's printed form: argument 1 gives "1: ...", while argument 0, the
    // object, gives "'t': ...".
    lines.push_back(argumentText(argument) + ": " + text);
  }
  void reportFunctionError(const std::string &text) override { lines.push_back(text); }
  std::vector<std::string> lines;
};

// One set of semantics and the full list of texts it must produce; an empty list means the set is
// consistent. Each argument is a number with its flags or'ed together, and functionFlags is null
// when no function-wide flag is set.
struct Case {
  const char *name;
  int32_t kind;
  int32_t tryLock;
  std::vector<std::pair<int32_t, uint64_t>> arguments;
  void (*functionFlags)(FunctionSemantics &);
  std::vector<std::string> expected;
};

// Builds a new set for each case, so no flag carries over from one row to the next.
std::vector<std::string> validate(const Case &c) {
  FunctionSemantics s;
  s.threadSemanticKind = c.kind;
  s.tryLockKind = c.tryLock;
  for (auto [n, flags] : c.arguments)
    s.addArgumentFlags(n, flags);
  if (c.functionFlags)
    c.functionFlags(s);
  Recorder r;
  validateSemanticSet(r, &s);
  return r.lines;
}

// Function-wide texts come in the validator's order, not that of assignment: "lock function flags"
// sets thread_lock first, yet its text is last.
TEST(SemanticsValidation, CaseTable) {
  // A refused argument may not count towards what the kind requires: in "atomic mutex" argument 1
  // is refused for thread_atomic, so the lock also lacks its mutex. A tag can still count beside a
  // refused flag: in "deferred tags" argument 2 is one mutex too many, yet argument 3 is reported
  // as a second mutex_tag_defer. Destroy accepts an empty argument list, but not one holding just
  // a plain pointer.
  const Case cases[] = {
      {"atomic mutex", ThreadKind_mutex_lock, 0, {{1, Arg_mutex | Arg_thread_atomic}}, nullptr,
       {"1: mutex with thread_atomic", "missing mutex or mutex_remaining"}},
      {"thread_args alone", 0, 0, {{1, Arg_thread_args}}, nullptr, {"1: thread_args without thread_create"}},
      {"thread arguments", 0, 0, {{1, Arg_thread_create}, {2, Arg_thread_args}}, nullptr, {}},
      {"mutex after thread_args", 0, 0, {{1, Arg_thread_create}, {2, Arg_thread_args}, {3, Arg_mutex}}, nullptr,
       {"3: mutex after thread_args"}},
      {"object", 0, 0, {{0, Arg_mutex_remaining | Arg_thread_args}}, nullptr,
       {"'t': mutex_remaining(t) is invalid", "'t': thread_args(t) is invalid"}},
      {"owns without result", ThreadKind_locker_owns, try_lock_none, {}, nullptr,
       {"missing mutex_locker", "locker_owns incompatible with try_lock_none"}},
      {"attribute set", ThreadKind_mutex_attribute_set, 0, {}, nullptr,
       {"missing mutex_attribute", "missing mutex_is_recursive, mutex_is_shared, or mutex_attribute"}},
      {"destroy without arguments", ThreadKind_mutex_destroy, 0, {}, nullptr, {}},
      {"destroy of a plain argument", ThreadKind_mutex_destroy, 0, {{1, ArgPointer}}, nullptr,
       {"missing mutex or mutex_remaining"}},
      {"locker lock of a mutex", ThreadKind_locker_lock, 0, {{1, Arg_mutex}}, nullptr,
       {"1: too many mutexes", "missing mutex_locker"}},
      {"two lockers", ThreadKind_locker_lock, 0, {{0, Arg_mutex_locker}, {1, Arg_mutex_locker}}, nullptr,
       {"1: too many mutex_locker"}},
      {"locker, mutex, atomic", 0, 0, {{1, Arg_mutex_locker | Arg_mutex | Arg_thread_atomic}}, nullptr,
       {"1: mutex_locker with thread_atomic"}},
      {"two adopt tags", 0, 0, {{1, Arg_mutex_tag_adopt}, {2, Arg_mutex_tag_adopt}}, nullptr,
       {"2: multiple mutex_tag_adopt"}},
      {"after remaining", ThreadKind_mutex_lock, 0, {{1, Arg_mutex_remaining}, {2, Arg_mutex | Arg_mutex_locker}},
       nullptr, {"2: mutex_locker after mutex_remaining", "2: mutex after mutex_remaining"}},
      {"plain recursive mutex", ThreadKind_mutex_initialize, 0,
       {{1, Arg_mutex | Arg_mutex_attribute | Arg_mutex_is_recursive}}, nullptr,
       {"1: plain mutex with mutex_is_recursive"}},
      {"two attributes", ThreadKind_mutex_initialize, 0,
       {{1, Arg_mutex}, {2, Arg_mutex_attribute}, {3, Arg_mutex_attribute}}, nullptr,
       {"3: multiple mutex_attribute"}},
      {"attribute destroy", ThreadKind_mutex_attribute_destroy, 0, {{1, Arg_mutex_attribute | Arg_mutex_is_recursive}},
       nullptr, {"1: mutex_attribute with mutex_is_recursive", "missing mutex_attribute"}},
      {"lock and unlock", 0, 0, {},
       [](FunctionSemantics &s) { s.thread_lock = s.thread_unlock = true; },
       {"thread_unlock incompatible with thread_lock"}},
      {"lock function flags", ThreadKind_mutex_lock, 0, {{1, Arg_mutex}},
       [](FunctionSemantics &s) { s.thread_lock = s.r_no = s.exception_signal_handler = true; },
       {"r_no incompatible", "exception_signal_handler incompatible", "thread_lock incompatible"}},
      {"validate with remaining", ThreadKind_mutex_validate, 0,
       {{1, Arg_mutex | Arg_mutex_must_be_locked | Arg_mutex_remaining}}, nullptr,
       {"1: mutex_remaining is invalid with mutex_validate"}},
      {"validate without mutex", ThreadKind_mutex_validate, 0, {{1, Arg_mutex_must_be_locked}}, nullptr,
       {"1: mutex_must_be_locked is invalid without mutex or mutex_locker"}},
      {"shared attribute with tag", ThreadKind_mutex_attribute_initialize, 0,
       {{1, Arg_mutex_attribute | Arg_mutex_is_shared | Arg_mutex_tag_adopt}}, nullptr,
       {"1: mutex_tag_adopt with mutex_is_shared"}},
      {"deferred tags", ThreadKind_mutex_destroy, 0,
       {{1, Arg_mutex}, {2, Arg_mutex | Arg_mutex_tag_defer}, {3, Arg_mutex_tag_defer}}, nullptr,
       {"2: too many mutexes", "3: multiple mutex_tag_defer"}},
  };
  // Whole lists are compared, so a missing, extra or reordered text fails; EXPECT lets the
  // remaining rows run.
  for (const Case &c : cases)
    EXPECT_EQ(validate(c), c.expected) << c.name;
}

/// The start-up check of the built-in table finds nothing.
TEST(SemanticsValidation, BuiltinTableIsConsistent) {
  SemanticsRegistry registry;
  std::vector<std::string> problems;
  for (const auto &[name, record] : registry.all()) {
    // A record is checked if it has a thread semantic or either lock flag; the others are passed
    // over.
    if (!record.hasThreadSemantic() && !record.thread_lock && !record.thread_unlock)
      continue;
    Recorder r;
    validateSemanticSet(r, &record);
    // The function name goes in front because the problems of all records end up in one list.
    for (const std::string &line : r.lines)
      problems.push_back(name + ": " + line);
  }
  // Comparing with an empty list, rather than testing for emptiness, prints the offending texts on
  // failure.
  EXPECT_EQ(problems, std::vector<std::string>());
}

} // namespace
} // namespace tarvex::ta
