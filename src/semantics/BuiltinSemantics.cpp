// The built-in semantics of the C, POSIX, C11, Windows, C++ and Qt libraries, read from the
// declarative table in BuiltinSemantics.def.
#include "core/InternalError.h"
#include "semantics/SemanticsRegistry.h"

#include "llvm/ADT/StringRef.h"
#include "llvm/ADT/StringSwitch.h"
#include "llvm/ADT/STLExtras.h"

namespace tarvex {

namespace {

// One table row: the names it covers and the clauses applied to each of them. Names in rows marked
// thread are also validated and, unless they are class members, counted.
struct BuiltinRow {
  bool thread;
  llvm::StringRef semantics;
  llvm::StringRef names;
};

// Each TRVX_BUILTIN line of the .def file expands to one row, so a new builtin is added there and
// not here.
constexpr BuiltinRow kBuiltinRows[] = {
#define TRVX_BUILTIN(thread, semantics, names) {thread, semantics, names},
#include "semantics/BuiltinSemantics.def"
#undef TRVX_BUILTIN
};

/// The classes whose members are registered as class members.
constexpr llvm::StringRef kMemberClasses[] = {
    "std::atomic",          "std::atomic_flag",           "std::condition_variable",
    "std::condition_variable_any", "std::lock_guard",     "std::mutex",
    "std::recursive_mutex", "std::recursive_timed_mutex", "std::scoped_lock",
    "std::shared_lock",     "std::shared_mutex",          "std::shared_timed_mutex",
    "std::thread",          "std::timed_mutex",           "std::unique_lock",
};

// getAsInteger returns true on failure, hence the negation. The whole text has to be a decimal
// number that fits 32 bits; a stray space fails the check as well.
int32_t number(llvm::StringRef text) {
  int32_t value = 0;
  TRVX_CHECK(!text.getAsInteger(10, value));
  return value;
}

uint64_t flagBit(llvm::StringRef name) {
  if (name == "p")
    return ArgPointer;
// Expands to one comparison per flag, so a flag added to the .def file is accepted here without
// further change.
#define TRVX_ARGUMENT_FLAG(bit, flag, keyword)                                                     \
  if (name == #flag)                                                                               \
    return bit;
#include "semantics/ArgumentFlags.def"
#undef TRVX_ARGUMENT_FLAG
  TRVX_UNREACHABLE();
}

int32_t functionKindNamed(llvm::StringRef name) {
  // Numbers without a kind yield "unknown" and are passed over, so gaps in the numbering do no
  // harm.
  for (int32_t kind = 1; kind < 32; ++kind)
    if (name == functionKindName(kind))
      return kind;
  TRVX_UNREACHABLE();
}

// Kinds with a setter go through it because a setter can change more than the kind:
// setLockerCreate also flags argument 0 as a mutex locker, and setLockerOwns sets tryLockKind.
// Storing just the number would lose that.
void applyThreadKind(FunctionSemantics &s, int32_t kind) {
  switch (kind) {
  case ThreadKind_locker_assign: s.setLockerAssign(); break;
  case ThreadKind_locker_create: s.setLockerCreate(); break;
  case ThreadKind_locker_destroy: s.setLockerDestroy(); break;
  case ThreadKind_locker_fetch: s.setLockerFetch(); break;
  case ThreadKind_locker_owns: s.setLockerOwns(); break;
  case ThreadKind_locker_release: s.setLockerRelease(); break;
  case ThreadKind_mutex_initialize_std_c: s.setMutexInitializeStdC(); break;
  default: s.threadSemanticKind = kind;
  }
}

/// One clause of a row's semantics.
void applyClause(FunctionSemantics &s, llvm::StringRef clause) {
  if (clause == "(none)")
    return;
  // Clauses that only switch on a bool; nullptr means the clause has one of the forms below.
  bool *flag = llvm::StringSwitch<bool *>(clause)
                   .Case("r_null", &s.r_null)
                   .Case("r_no", &s.r_no)
                   .Case("dangerous", &s.dangerous)
                   .Case("async_signal_safe", &s.async_signal_safe)
                   .Case("formatVaList", &s.formatVaList)
                   .Case("formatBoundsChecked", &s.formatBoundsChecked)
                   .Default(nullptr);
  if (flag) {
    *flag = true;
    return;
  }
  auto [word, rest] = clause.split(' ');
  if (word == "printf")
    s.printfFormatArgument = number(rest);
  else if (word == "scanf")
    s.scanfFormatArgument = number(rest);
  else if (word == "signal_register")
    s.signalRegisterArgument = number(rest);
  else if (word == "kind")
    s.functionKind = functionKindNamed(rest);
  else if (word == "fopen") {
    // "fopen name 1, mode 2" leaves the parts "name 1" and "mode 2". A role other than mode or
    // name is taken as the stream.
    llvm::SmallVector<llvm::StringRef, 3> parts;
    rest.split(parts, ", ");
    for (llvm::StringRef part : parts) {
      auto [role, value] = part.split(' ');
      (role == "mode" ? s.fopenModeArgument
       : role == "name" ? s.fopenNameArgument
                        : s.fopenStreamArgument) = number(value);
    }
  } else if (clause.contains(':')) {
    // "2: p" adds ArgPointer to argument 2, and "t: p" adds it to index 0.
    auto [argument, flags] = clause.split(": ");
    int32_t index = argument == "t" ? 0 : number(argument);
    llvm::SmallVector<llvm::StringRef, 4> names;
    flags.split(names, ' ');
    for (llvm::StringRef name : names)
      s.addArgumentFlags(index, flagBit(name));
  } else {
    // What is left must name a thread kind or, failing that, a try-lock kind. A kind numbered
    // above 24 or 6 is found only once these bounds are raised.
    for (int32_t kind = 1; kind <= 24; ++kind)
      if (clause == threadSemanticName(kind))
        return applyThreadKind(s, kind);
    for (int32_t kind = 1; kind <= 6; ++kind)
      if (clause == tryLockKindName(kind)) {
        s.tryLockKind = kind;
        return;
      }
    TRVX_UNREACHABLE();
  }
}

/// The names of a row: top-level commas separate them (a signature has its own commas).
llvm::SmallVector<std::string, 16> rowNames(llvm::StringRef text) {
  llvm::SmallVector<std::string, 16> names;
  int depth = 0;
  size_t start = 0;
  auto add = [&](llvm::StringRef name) {
    name = name.trim();
    // "(std::)fopen" registers both "fopen" and "std::fopen".
    if (name.consume_front("(std::)")) {
      names.push_back(name.str());
      names.push_back("std::" + name.str());
    } else
      names.push_back(name.str());
  };
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    // In "f(int, int), g" the first comma is at depth 1 and stays in the name; the second is at
    // depth 0 and ends it.
    depth += c == '(' ? 1 : c == ')' ? -1 : 0;
    if (c == ',' && depth == 0) {
      add(text.slice(start, i));
      start = i + 1;
    }
  }
  add(text.substr(start));
  return names;
}

} // namespace

// Applies every row to each of its names and returns how many names in thread rows are not class
// members. A "(std::)" entry yields two names and so can count twice.
unsigned addBuiltinSemantics(SemanticsRegistry &registry) {
  unsigned threadPlainNames = 0;
  for (const BuiltinRow &row : kBuiltinRows) {
    llvm::SmallVector<llvm::StringRef, 8> clauses;
    row.semantics.split(clauses, "; ");
    for (const std::string &name : rowNames(row.names)) {
      // Splits at the last "::": "std::mutex::lock" gives the qualifier "std::mutex" and, from
      // offset 12, the member "lock". A name without "::" comes back whole, which is why the next
      // line searches for it again.
      llvm::StringRef qualifier = llvm::StringRef(name).rsplit("::").first;
      bool member = name.find("::") != std::string::npos &&
                    llvm::is_contained(kMemberClasses, qualifier);
      FunctionSemantics &s =
          member ? registry.getOrCreateMemberSemantics(qualifier.str(), name.substr(qualifier.size() + 2))
                 : registry.getOrCreateSemantics(name);
      for (llvm::StringRef clause : clauses)
        applyClause(s, clause);
      // Validation comes after the clause loop because it has to see the complete semantics of the
      // name.
      if (row.thread) {
        threadPlainNames += !member;
        validateSemantics(name, s, "", nullptr);
      }
    }
  }
  return threadPlainNames;
}

} // namespace tarvex
