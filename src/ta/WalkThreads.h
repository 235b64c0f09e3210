// What value tracking asks of the thread analysis while it walks one function body: lock
// calls change the lock state of the path being walked, accesses and calls are recorded
// with the locks held, and where paths meet their lock states are compared. The walk keeps
// one `PathLocks` per path (inside its path state) and one `FunctionThreads` per body.
#pragma once
#include "options/OptionGroups.h"
#include "ta/TaUnitLockState.h"

#include "clang/Basic/SourceLocation.h"
#include "llvm/ADT/DenseMap.h"
#include "llvm/ADT/DenseSet.h"
#include "llvm/ADT/SmallVector.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace clang {
class CallExpr;
class CXXConstructExpr;
class Decl;
class Expr;
class FunctionDecl;
class Stmt;
class VarDecl;
} // namespace clang

namespace tarvex {
class BitSet;
class FunctionSemantics;
class LintASTAnalyzer;
} // namespace tarvex

namespace tarvex::ta {

class UnitImp;
struct TaLocker;

/// A lock function that waits for the mutex although its result is tested like a try-lock's.
bool isBlockingLock(const clang::FunctionDecl *f);
/// The value a try-lock function of the kind returns when it acquired the mutex.
std::optional<int64_t> tryLockSuccessValue(int32_t tryLockKind);

/// The lock states a path brings to a meeting point: one per path that joined, each with
/// where it arrived (a single state while the paths agree).
struct PathLocks {
  struct Arrival {
    TaUnitLockState state;
    clang::SourceLocation at;
  };
  /// Paths that agree bring one arrival: copying or moving it between two such paths is an
  /// assignment of the one arrival (what the vector's own assignments do, without their
  /// general steps).
  struct Arrivals : llvm::SmallVector<Arrival, 1> {
    using SmallVector::SmallVector;
    Arrivals(const Arrivals &) = default;
    Arrivals(Arrivals &&) = default;
    Arrivals &operator=(const Arrivals &other) {
      if (size() == 1 && other.size() == 1)
        front() = other.front();
      else
        SmallVector::operator=(other);
      return *this;
    }
    Arrivals &operator=(Arrivals &&other) noexcept {
      if (this != &other && size() <= 1 && other.size() == 1) {
        // Into a path that agrees, or one whose arrivals were moved out before.
        if (empty())
          push_back(std::move(other.front()));
        else
          front() = std::move(other.front());
        other.pop_back();
      } else {
        SmallVector::operator=(std::move(other));
      }
      return *this;
    }
  };
  /// A new path starts with one empty state, made in place: every path state the walk
  /// makes holds one, and copying an empty state from a temporary cost more than the rest
  /// of making it.
  PathLocks() { arrivals.emplace_back(); }
  /// A path that starts from the one state `state`.
  explicit PathLocks(TaUnitLockState state) { arrivals.push_back({std::move(state), {}}); }

  Arrivals arrivals;

  TaUnitLockState &current() { return arrivals.front().state; }
  /// Exchanges the states of two paths (the walk does so at every split).
  void swap(PathLocks &other) noexcept {
    if (arrivals.size() != 1 || other.arrivals.size() != 1)
      return arrivals.swap(other.arrivals);
    arrivals.front().state.swap(other.arrivals.front().state);
    std::swap(arrivals.front().at, other.arrivals.front().at);
  }
  /// Marks where the path reaches the meeting point it is about to join.
  void arriveAt(clang::SourceLocation at);
  /// Drops the arrivals after the first (`collapse` where paths met in other states).
  void keepFirstArrival();
  /// Joins the lock states of another path (a dead target takes them over).
  void join(const PathLocks &other);
  /// Keeps the first state only (where no statement compares the states that met).
  void collapse() {
    if (arrivals.size() > 1)
      keepFirstArrival();
    arrivals.front().at = clang::SourceLocation();
  }
};

/// What value tracking knows of a call's pointer arguments: for each argument of the call,
/// the variable of static storage its value points to, or an lvalue `*p` designates (null:
/// none known, or paths that met pointing to different ones), and the same for the object
/// of a member call (`p->f()`, `(*p).f()`).
struct CallPointees {
  llvm::SmallVector<const clang::VarDecl *, 4> arguments;
  const clang::VarDecl *object = nullptr;
};

/// The statement kinds whose meeting points compare lock states ("if", "iteration", ...).
class FunctionThreads {
public:
  /// The try-lock group of an interpreted call, and the value that means success.
  struct TryLock {
    uint32_t group;
    int64_t success;
    bool blocking;
    const clang::Expr *call;
    /// The locker whose ownership the result tells (0 for a lock call), and whether it
    /// was known to hold its lock when asked (1 yes, 0 no, -1 not known).
    uint32_t locker = 0;
    int8_t owned = -1;
  };

  /// Null unless thread analysis follows this walk (enabled, first pass, the function
  /// tracked and without thread semantics of its own).
  static std::unique_ptr<FunctionThreads> begin(LintASTAnalyzer &analyzer, const clang::FunctionDecl *function);
  ~FunctionThreads();

  /// Value tracking's answer to where a pointer expression (a variable read, an address)
  /// points now: the variable of static storage, or null. Asked for the arguments of a
  /// construction, whose accesses are recorded where its full expression starts.
  using PointeeQuery = std::function<const clang::VarDecl *(const clang::Expr *)>;
  void setPointeeQuery(PointeeQuery query) { pointeeQuery_ = std::move(query); }

  /// The lock state the walk starts with.
  const TaUnitLockState &entryState() const { return entry_; }

  /// A call of the walked body (not of a called body the walk follows); true when the
  /// call has thread semantics and was interpreted.
  /// `pointees`, when given, tells where its pointer arguments point.
  bool call(const clang::CallExpr *call, PathLocks &locks, const CallPointees *pointees = nullptr);
  /// The construction of a local variable (a locker) or of a temporary.
  void construct(const clang::CXXConstructExpr *construct, const clang::VarDecl *object, PathLocks &locks);
  /// A read or write of a variable by the walked body.
  void access(const clang::VarDecl *variable, bool write, clang::SourceLocation loc, PathLocks &locks);
  /// The reads and writes of shared variables in a full expression (or a condition),
  /// recorded with the locks held when its evaluation starts.
  void fullExpression(const clang::Expr *e, PathLocks &locks);
  /// A local variable about to be initialized: it keeps a try-lock result it is given.
  void initializing(const clang::VarDecl *variable);
  /// An expression statement: a try-lock result it discards.
  void discarded(const clang::Expr *statement, PathLocks &locks);
  /// A condition was split: settles the try-locks it tests on both paths. Returns the
  /// condition's value when the lock state decides it (a locker known to hold its lock, or
  /// known not to, asked whether it does): the other path cannot be taken.
  std::optional<bool> condition(const clang::Expr *cond, PathLocks &onTrue, PathLocks &onFalse);

  /// Scopes: lockers declared in a scope are destroyed at its end.
  void openScope();
  void closeScope(clang::SourceLocation end, PathLocks &locks);
  unsigned scopeDepth() const { return unsigned(scopes_.size()); }
  /// The state of a path leaving the scopes above `depth` (lockers destroyed).
  TaUnitLockState leavingScopes(unsigned depth, const TaUnitLockState &state, clang::SourceLocation at);

  /// A return, or the end of the body: message 454 for the locks still held.
  void atReturn(clang::SourceLocation at, const PathLocks &locks);
  /// A goto or label while locks are held: message 2463.
  void atJump(clang::SourceLocation at, const char *what, const PathLocks &locks);

  /// Where paths met: message 456 when their states differ, then one state is chosen by
  /// the -lock_state rule of the statement kind (`entry` is the state the construct was
  /// entered with).
  void settle(PathLocks &locks, const TaUnitLockState &entry, const char *construct, clang::SourceLocation at,
              LockStateStatement rule);
  /// A path that falls through into a further label of a switch: message 456 with "case"
  /// when it holds other locks than the switch was entered with, noting each lock one of
  /// the two holds beyond the other. The path then goes on with the entry state.
  void fallIntoCase(clang::SourceLocation label, PathLocks &locks, const PathLocks &entry);
  /// The states of the loop's next iteration (entry and end of body) compared.
  void checkIteration(const TaUnitLockState &entry, const PathLocks &bodyEnd, clang::SourceLocation at);

private:
  FunctionThreads(UnitImp &unit, LintASTAnalyzer &analyzer, const clang::FunctionDecl *function);
  void report456(const char *construct, clang::SourceLocation at, const TaUnitLockState &first,
                 llvm::ArrayRef<PathLocks::Arrival> arrivals);
  enum class Use : uint8_t { None, Read, Write, ReadWrite };
  /// Passes implicit casts, parentheses and members in place and ends at names and
  /// literals, the nodes nearly every expression is made of; `scanParts` takes the others.
  /// An operator's `operand` is noted where its casts and parentheses end.
  void scan(const clang::Stmt *s, Use use, PathLocks &locks, bool operand = false);
  void scanParts(const clang::Stmt *s, Use use, PathLocks &locks, bool operand);
  /// What the scan of a full expression met that the try-lock check may find a result in:
  /// an operator's operand that is a call (or a part the scan leaves), or a variable.
  struct TryLockOperands {
    bool call = false, variable = false;
  };
  TryLockOperands tryLockOperands_;
  void noteOperand(const clang::Expr *operand);

  // --- what a call may access through its object and its arguments ----------------------
  /// The held sets a call adds to its argument accesses: the mutexes the callee holds
  /// throughout (a thread_protected function's own mutex), or null.
  struct CalleeHeld {
    const BitSet *held = nullptr, *exclusive = nullptr;
  };
  CalleeHeld calleeHeld(const clang::FunctionDecl *callee, const FunctionSemantics *s);
  /// The object (position -1) or argument (from 0) of a call or construction: a variable it
  /// designates by reference, or points to, is read or written as the parameter allows.
  /// The argument reaches `pointee` when value tracking knows it, else the variable it
  /// names or whose address or array it is. The access is at the call for the object, at
  /// the argument's start for an argument.
  void argumentAccess(const clang::FunctionDecl *callee, const FunctionSemantics *s, int32_t position,
                      const clang::Expr *argument, const clang::VarDecl *pointee, const clang::Expr *call,
                      const CalleeHeld &held, PathLocks &locks);
  /// The accesses of a call's object and arguments (none for thread_lock and thread_unlock);
  /// `pointees` is empty or has one entry per element of `arguments`.
  void callAccesses(const clang::FunctionDecl *callee, const FunctionSemantics *s, const clang::Expr *call,
                    const clang::Expr *object, const clang::VarDecl *objectPointee,
                    llvm::ArrayRef<const clang::Expr *> arguments, llvm::ArrayRef<const clang::VarDecl *> pointees,
                    PathLocks &locks);
  void constructAccesses(const clang::CXXConstructExpr *construct, PathLocks &locks);
  void destroyLocker(const clang::VarDecl *locker, clang::SourceLocation at, TaUnitLockState &state);
  /// The result of asking a locker whether it owns its lock.
  void noteOwnsResult(const clang::CallExpr *call, const TaLocker &locker, int32_t tryLockKind,
                      const TaUnitLockState &state);

  PointeeQuery pointeeQuery_;
  UnitImp &unit_;
  LintASTAnalyzer &analyzer_;
  const clang::FunctionDecl *function_;
  TaUnitLockState entry_;

  llvm::DenseMap<const clang::Expr *, TryLock> tryLocks_;
  /// Variables assigned a try-lock result, and the calls whose result is assigned.
  llvm::DenseMap<const clang::Decl *, TryLock> tryLockVariables_;
  llvm::DenseMap<const clang::Expr *, const clang::Decl *> assignedCalls_;
  const TryLock *tryLockOf(const clang::Expr *e) const;
  /// The try-lock result an operand stands for before it was tested (a try-lock call, a
  /// variable holding one), or null.
  std::optional<TryLock> untestedTryLock(const clang::Expr *e);
  /// Messages 2512 and 2513 for a try-lock result changed or computed with before a test.
  void checkTryLockUses(const clang::Stmt *s);
  void reportTryLockUse(const clang::Expr *at, unsigned message, const TryLock &result);
  /// The try-lock calls a condition tested, and the expressions already reported.
  llvm::DenseSet<const clang::Expr *> tested_, reportedUses_;
  /// Settles the try-locks a condition tests on the path where it holds and the path
  /// where it does not (either may be null: nothing is known there).
  std::optional<bool> settleCondition(const clang::Expr *cond, PathLocks *whenTrue, PathLocks *whenFalse);
  std::vector<std::vector<const clang::VarDecl *>> scopes_;

  // --- the operands of an interpreted call (mutexes, lockers, a mutex attribute) ---------
  struct MutexOperand {
    uint32_t index;
    clang::SourceLocation at;
    uint64_t flags;
  };
  struct LockerOperand {
    const clang::VarDecl *variable;
    clang::SourceLocation at;
    uint64_t flags;
  };
  struct Operands {
    llvm::SmallVector<MutexOperand, 4> mutexes;
    llvm::SmallVector<LockerOperand, 2> lockers;
    /// The mutex attribute argument: its variable (null when there is none or it is not
    /// known), where it is, and whether it is a null pointer.
    const clang::VarDecl *attribute = nullptr;
    clang::SourceLocation attributeAt;
    bool attributeNull = false, attributeUnknown = false, remaining = false;
    /// What the call says of the mutex it makes: 0 no, 1 yes, 2 unknown.
    uint8_t recursive = 2, shared = 2;
    bool recursiveDecided = false, sharedDecided = false;
    /// Sets both unless decided (or regardless with `force`).
    void decide(bool isRecursive, bool isShared, bool force);
    void decideFromMutexFlags(uint64_t flags);
  };
  /// A mutex attribute of the walked body: initialized or not, and the kind of mutex it makes.
  struct MutexAttr {
    enum State : uint8_t { Uninitialized, Initialized, Destroyed } state = Uninitialized;
    uint8_t recursive = 2, shared = 2;
    clang::SourceLocation initializedAt, destroyedAt;
  };
  void mutexArgument(Operands &ops, const clang::FunctionDecl *callee, int32_t n, const clang::Expr *e,
                     uint64_t flags);
  void attributeArgument(Operands &ops, int32_t n, const clang::Expr *e);
  /// An argument whose value selects a recursive or shared mutex.
  void mutexTypeArgument(Operands &ops, int32_t kind, const clang::Expr *e, uint64_t flags);
  /// Message 2488 for a mutex named twice by one call; keeps the first operand only.
  void checkMutexesDistinct(llvm::SmallVectorImpl<MutexOperand> &mutexes);
  void applyAttribute(int32_t kind, const Operands &ops);
  void initializeMutexes(Operands &ops);
  /// A call that only uses its operands, and one that requires them locked or unlocked.
  void passOperands(const Operands &ops, bool validate, const TaUnitLockState &state);
  llvm::DenseMap<const clang::VarDecl *, MutexAttr> attributes_;
};

} // namespace tarvex::ta
