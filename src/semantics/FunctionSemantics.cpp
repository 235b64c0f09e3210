/*
 * Keeps what is known about one function: flag words per argument, a thread kind, and return and
 * function-wide properties. The name functions at the top turn kind numbers into the words used in
 * the builtin table. The flag methods share argumentFlagWords and mutexRemainingIndex and have to
 * keep the two in step, because isMutexArgument reads both. The predicates and operand counts
 * further down derive their answers from threadSemanticKind, so a new thread kind means going
 * through them and kOperandCounts.
 */
#include "semantics/FunctionSemantics.h"

namespace tarvex {

// The cases come from the .def file, so two kinds with the same number fail to compile. The
// fallback "unknown" lets callers search a range of numbers by name without a null check.
const char *functionKindName(int32_t kind) {
  switch (kind) {
#define TRVX_FUNCTION_KIND(value, name)                                                            \
  case value:                                                                                      \
    return #name;
#include "semantics/FunctionKinds.def"
#undef TRVX_FUNCTION_KIND
  }
  return "unknown";
}

const char *threadSemanticName(int32_t kind) {
  switch (kind) {
#define TRVX_THREAD_KIND(value, name)                                                              \
  case value:                                                                                      \
    return #name;
#include "semantics/ThreadKinds.def"
#undef TRVX_THREAD_KIND
  }
  return "unknown";
}

const char *tryLockKindName(int32_t kind) {
  switch (kind) {
#define TRVX_TRY_LOCK_KIND(value, name)                                                            \
  case value:                                                                                      \
    return #name;
#include "semantics/TryLockKinds.def"
#undef TRVX_TRY_LOCK_KIND
  }
  return "unknown";
}

// Expects exactly one flag bit. A combined word or an unlisted bit gives nullptr, where the kind
// names give "unknown".
const char *argumentFlagName(uint64_t bit) {
  switch (bit) {
#define TRVX_ARGUMENT_FLAG(value, name, keyword)                                                   \
  case value:                                                                                      \
    return #name;
#include "semantics/ArgumentFlags.def"
#undef TRVX_ARGUMENT_FLAG
  }
  return nullptr;
}

void FunctionSemantics::setLockerCreate() {
  threadSemanticKind = ThreadKind_locker_create;
  // The locker is the object itself, kept at index 0, so the flag goes there and not on a numbered
  // argument.
  addArgumentFlags(0, Arg_mutex_locker);
}

void FunctionSemantics::setLockerDestroy() {
  threadSemanticKind = ThreadKind_locker_destroy;
  addArgumentFlags(0, Arg_mutex_locker);
}

void FunctionSemantics::setLockerOwns() {
  threadSemanticKind = ThreadKind_locker_owns;
  // The result tells whether the lock is held, so it is read like that of a try-lock that returns
  // true on success.
  tryLockKind = try_lock_true;
}

// Adds to the flags already there, creating an empty word on first use. If several arguments carry
// Arg_mutex_remaining, the one flagged last sets the index.
void FunctionSemantics::addArgumentFlags(int32_t argument, uint64_t flags) {
  uint64_t &word = argumentFlagWords[argument];
  word |= flags;
  if (word & Arg_mutex_remaining)
    mutexRemainingIndex = argument;
}

// Replaces the whole word, where addArgumentFlags merges into it.
void FunctionSemantics::setArgumentFlags(int32_t argument, uint64_t flags) {
  argumentFlagWords[argument] = flags;
  if (flags & Arg_mutex_remaining)
    mutexRemainingIndex = argument;
}

void FunctionSemantics::clearArgumentFlags(int32_t argument) {
  auto it = argumentFlagWords.find(argument);
  if (it == argumentFlagWords.end())
    return;
  // 0 means that no argument has the flag, so dropping the word that carries it has to reset the
  // index.
  if (it->second & Arg_mutex_remaining)
    mutexRemainingIndex = 0;
  argumentFlagWords.erase(it);
}

void FunctionSemantics::removeArgumentFlags(int32_t argument, uint64_t mask) {
  auto it = argumentFlagWords.find(argument);
  if (it == argumentFlagWords.end())
    return;
  if ((it->second & Arg_mutex_remaining) && (mask & Arg_mutex_remaining))
    mutexRemainingIndex = 0;
  // Keeps the word only while some flag is left: from 6, a mask of 2 leaves 4, while a mask of 6
  // erases the entry.
  if (it->second & ~mask)
    it->second &= ~mask;
  else
    clearArgumentFlags(argument);
}

uint64_t FunctionSemantics::argumentFlags(int32_t argument) const {
  // Uses find, since operator[] would insert a word and is not available on a const map. An
  // argument without an entry has no flags.
  auto it = argumentFlagWords.find(argument);
  return it == argumentFlagWords.end() ? 0 : it->second;
}

bool FunctionSemantics::hasAtomicityFlag(int32_t a) const {
  return argumentFlags(a) & (Arg_thread_atomic | Arg_thread_non_atomic);
}
bool FunctionSemantics::isThreadAtomicArgument(int32_t a) const {
  return argumentFlags(a) & Arg_thread_atomic;
}
bool FunctionSemantics::isThreadNonAtomicArgument(int32_t a) const {
  return argumentFlags(a) & Arg_thread_non_atomic;
}
bool FunctionSemantics::isStreamArgument(int32_t a) const {
  return argumentFlags(a) & kStreamArgumentMask;
}
bool FunctionSemantics::isMutexArgument(int32_t a) const {
  if (argumentFlags(a) & kMutexArgumentMask)
    return true;
  // Arguments after the flagged one count as mutexes without flags of their own: with index 2,
  // arguments 3, 4 and so on qualify. The test against 0 keeps an unset index from matching every
  // argument.
  return mutexRemainingIndex != 0 && mutexRemainingIndex < a;
}

bool FunctionSemantics::isThreadRelevantSemantic() const {
  int32_t k = threadSemanticKind;
  // Having no kind at all, or one that only ignores or validates a mutex, does not count as
  // relevant.
  return k != 0 && k != ThreadKind_mutex_ignore && k != ThreadKind_mutex_validate;
}

bool FunctionSemantics::isLockingSemantic() const {
  int32_t k = threadSemanticKind;
  return k == ThreadKind_locker_lock || k == ThreadKind_locker_lock_shared ||
         k == ThreadKind_mutex_lock || k == ThreadKind_mutex_lock_shared;
}

bool FunctionSemantics::takesMutexOperands() const {
  int32_t k = threadSemanticKind;
  // Apart from 17, these are the kinds from 1 to 23 whose mutex column in kOperandCounts is not 0,
  // so a change to one has to be made in the other.
  return k == 3 || k == 16 || (k >= 18 && k <= 23);
}

bool FunctionSemantics::takesMutexAttributeOperand() const {
  int32_t k = threadSemanticKind;
  return k == 15 || k == 18 || k == 19;
}

namespace {
/// Per kind 0..24: locker operands, locker arguments, mutex operands (-1: any number).
constexpr int32_t kOperandCounts[25][3] = {
    {-1, 0, -1}, {0, 0, 0}, {2, 2, 0}, {1, 1, -1}, {1, 1, 0}, {1, 1, 0}, {1, 1, 0},
    {1, 1, 0},   {2, 2, 0}, {1, 1, 0}, {1, 1, 0},  {2, 2, 0}, {1, 1, 0}, {0, 0, 0},
    {0, 0, 0},   {0, 0, 0}, {0, 0, 1}, {-1, 0, -1}, {0, 0, 1}, {0, 0, 1}, {0, 0, -1},
    {0, 0, -1},  {0, 0, 1}, {0, 0, 1}, {-1, 0, -1},
};
// Kinds outside 1 to 23 get the caller's fallback, so rows 0 and 24 are not read; they hold the
// same values as the fallbacks. Kind 3, for example, has one locker operand, one locker argument
// and any number of mutexes.
int32_t operandCount(int32_t kind, int column, int32_t outside) {
  return kind >= 1 && kind <= 23 ? kOperandCounts[kind][column] : outside;
}
} // namespace

int32_t FunctionSemantics::lockerOperandCount() const { return operandCount(threadSemanticKind, 0, -1); }
int32_t FunctionSemantics::lockerArgumentCount() const { return operandCount(threadSemanticKind, 1, 0); }
int32_t FunctionSemantics::mutexOperandCount() const { return operandCount(threadSemanticKind, 2, -1); }

void FunctionSemantics::resetReturnSemantics() {
  r_null = r_no = false;
  returnExpression.reset();
}

// Copies the function kind along with the expression, so a kind already set here is overwritten,
// even by 0.
void FunctionSemantics::copyFunctionWideExpression(const FunctionSemantics &other) {
  functionWideExpression = other.functionWideExpression;
  functionKind = other.functionKind;
}

// Takes over all three return properties, including unset ones, so flags set here earlier do not
// survive. These are the same three that resetReturnSemantics clears; a new one belongs in both.
void FunctionSemantics::copyReturnSemantics(const FunctionSemantics &other) {
  returnExpression = other.returnExpression;
  r_null = other.r_null;
  r_no = other.r_no;
}

} // namespace tarvex
