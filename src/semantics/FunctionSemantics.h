// What the analyser knows about one function beyond its declaration: how it returns, what
// each argument must be or becomes, its format argument, its library operation, its thread
// and mutex behaviour and two semantic expressions. A zero field means "nothing known".
// Arguments are numbered as semantics name them: 0 is the object of a member call ("t").
#pragma once
#include "semantics/SemExpression.h"

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>

namespace tarvex {

/// The library operations that value tracking models specially.
enum FunctionKind : int32_t {
#define TRVX_FUNCTION_KIND(value, name) FunctionKind_##name = value,
#include "semantics/FunctionKinds.def"
#undef TRVX_FUNCTION_KIND
};

/// The thread or mutex operation of a function; 0 is none.
enum ThreadSemanticKind : int32_t {
  ThreadKindNone = 0,
#define TRVX_THREAD_KIND(value, name) ThreadKind_##name = value,
#include "semantics/ThreadKinds.def"
#undef TRVX_THREAD_KIND
};

/// Which return value of a try-lock function means that the lock was acquired.
enum TryLockKind : int32_t {
#define TRVX_TRY_LOCK_KIND(value, name) name = value,
#include "semantics/TryLockKinds.def"
#undef TRVX_TRY_LOCK_KIND
};

/// The bits of one argument's flag word.
enum ArgumentSemanticFlags : uint64_t {
  ArgPointer = 0x1,
#define TRVX_ARGUMENT_FLAG(bit, name, keyword) Arg_##name = bit,
#include "semantics/ArgumentFlags.def"
#undef TRVX_ARGUMENT_FLAG
};
inline constexpr uint64_t kStreamArgumentMask = 0x1ff000;
inline constexpr uint64_t kMutexArgumentMask = 0x9ff000000;

const char *functionKindName(int32_t kind);
const char *threadSemanticName(int32_t kind);
const char *tryLockKindName(int32_t kind);
/// The name of one flag bit ("custodial"), or null for the pointer bit and bits without one.
const char *argumentFlagName(uint64_t bit);

using SharedSemExpression = std::shared_ptr<const sem::SemExpression>;

class FunctionSemantics {
public:
  bool r_null = false;
  bool r_no = false;
  bool pure = false;
  bool initializer = false;
  bool cleanup = false;
  bool dangerous = false;
  bool async_signal_safe = false;
  bool async_signal_unsafe = false;
  bool signal_handler = false;
  bool exception_signal_handler = false;
  bool formatVaList = false;
  bool formatBoundsChecked = false;
  bool no_specific_walk = false;
  int32_t printfFormatArgument = 0;
  int32_t scanfFormatArgument = 0;
  int32_t fopenModeArgument = 0;
  int32_t fopenNameArgument = 0;
  int32_t fopenStreamArgument = 0;
  int32_t signalRegisterArgument = 0;
  int32_t functionKind = 0;
  std::map<int32_t, uint64_t> argumentFlagWords;
  SharedSemExpression functionWideExpression;
  SharedSemExpression returnExpression;
  bool incompleteTypeSizeReported = false;
  bool no_thread = false;
  bool thread = false;
  bool thread_mono = false;
  bool thread_protected = false;
  bool thread_lock = false;
  bool thread_unlock = false;
  bool thread_safe = false;
  bool thread_unsafe = false;
  bool thread_not = false;
  int32_t mutexRemainingIndex = 0;
  int32_t threadSemanticKind = 0;
  int32_t tryLockKind = 0;
  std::set<std::string> threadNotNames;
  std::set<std::string> threadOnlyNames;
  std::string threadUnsafeGroup;
  std::string threadName;

  void setLockerAssign() { threadSemanticKind = ThreadKind_locker_assign; }
  void setLockerCreate();
  void setLockerDestroy();
  void setLockerFetch() { threadSemanticKind = ThreadKind_locker_fetch; }
  void setLockerOwns();
  void setLockerRelease() { threadSemanticKind = ThreadKind_locker_release; }
  void setMutexInitializeStdC() { threadSemanticKind = ThreadKind_mutex_initialize_std_c; }

  void addArgumentFlags(int32_t argument, uint64_t flags);
  void setArgumentFlags(int32_t argument, uint64_t flags);
  void clearArgumentFlags(int32_t argument);
  void removeArgumentFlags(int32_t argument, uint64_t mask);
  uint64_t argumentFlags(int32_t argument) const;
  bool hasAtomicityFlag(int32_t argument) const;
  bool isThreadAtomicArgument(int32_t argument) const;
  bool isThreadNonAtomicArgument(int32_t argument) const;
  bool isStreamArgument(int32_t argument) const;
  bool isMutexArgument(int32_t argument) const;

  bool hasThreadSemantic() const { return threadSemanticKind != 0; }
  bool isThreadRelevantSemantic() const;
  bool isLockerSemantic() const { return threadSemanticKind >= 2 && threadSemanticKind <= 12; }
  bool isLockingSemantic() const;
  bool isMutexAttributeSemantic() const { return threadSemanticKind >= 13 && threadSemanticKind <= 15; }
  bool takesMutexOperands() const;
  bool takesMutexAttributeOperand() const;
  int32_t lockerOperandCount() const;
  int32_t lockerArgumentCount() const;
  int32_t mutexOperandCount() const;

  void setFunctionWideExpression(sem::SemExpressionPtr tree) { functionWideExpression = std::move(tree); }
  void setReturnExpression(sem::SemExpressionPtr tree) { returnExpression = std::move(tree); }
  void resetReturnSemantics();
  void copyFunctionWideExpression(const FunctionSemantics &other);
  void copyReturnSemantics(const FunctionSemantics &other);
};

} // namespace tarvex
