// The thread-analysis unit of one module: what value tracking finds while it walks the
// module's function bodies (every tracked function's calls, accesses to shared variables
// with the locks held at each, its distinct lock states and thread properties), the
// module's mutexes and lockers, and the per-function history of lock events. The unit is
// passive: the walk, the call interpreter and the declaration hand-overs feed it; the
// run-wide model merges it when the module is done.
#pragma once
#include "checks/program/ThreadHandoffs.h"
#include "core/RecentAnswers.h"
#include "core/TextServices.h"
#include "diag/LintDiagBuilder.h"
#include "metrics/BitSet.h"
#include "semantics/SemanticsRegistry.h"
#include "ta/DeclFacts.h"
#include "ta/GlobalImp.h"
#include "ta/TaLocation.h"
#include "ta/TaUnitLockState.h"

#include "clang/AST/DeclBase.h"
#include "llvm/ADT/DenseMap.h"
#include "llvm/ADT/DenseSet.h"

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace clang {
class ASTContext;
class SourceManager;
} // namespace clang

namespace tarvex {
class LintASTAnalyzer;
}

namespace tarvex::ta {

/// The lock states of a function (or of its calls to one callee), reduced to their locked
/// mutexes, each with where it was seen first (and later, when all locations are kept).
struct LockStateOrder {
  bool operator()(const TaUnitLockState &a, const TaUnitLockState &b) const { return a < b; }
};
using UnitLockStateSet = std::map<TaUnitLockState, std::vector<TaLocation>, LockStateOrder>;
void addLockState(UnitLockStateSet &set, const TaUnitLockState &state, bool addLocation, TaLocation location);

struct UnitAccess {
  const clang::VarDecl *variable;
  AccessKind kind;
  BitSet held;
  std::vector<TaLocation> locations;
};

struct UnitFunction {
  const clang::FunctionDecl *declaration = nullptr;
  std::string key, parameterText, name, threadName;
  std::vector<UnitAccess> accesses;
  std::map<std::tuple<const clang::VarDecl *, uint8_t, std::vector<bool>>, size_t> accessIndex;
  /// Callees in the order first called, with the lock states of the calls as the merge
  /// names them (the locked mutexes in lock order, where the first call in each state
  /// locked them).
  std::vector<std::pair<const clang::FunctionDecl *, LockStateSet>> calls;
  llvm::DenseMap<const clang::FunctionDecl *, size_t> callIndex;
  BitSet groups;
  std::set<std::string> threadOnly, threadNot;
  TaUnitLockState lockState;
  UnitLockStateSet lockStates;
  std::vector<TaLocation> addressTaken;
  BitSet recursiveLocks;
  TaLocation declaredAt, definedAt;
  bool isInline = false, isMain = false, isTemplateInstance = false, threadRoot = false, mono = false;
  bool threadNotFlag = false, threadUnsafe = false, walked = false, done = false;
};

struct UnitMutex {
  std::string key, name;
  const clang::NamedDecl *declaration = nullptr;
  std::vector<TaLocation> initializedAt;
  /// Lock events: location and use kind (bit 0 a lock of a held mutex, bit 1 shared).
  std::vector<std::pair<TaLocation, uint8_t>> lockEvents;
  uint8_t recursive = 2, shared = 2;
  bool locker = false, implicit = false, inconsistent = false;
  /// A variable named as a mutex argument (it can no longer become a locker).
  bool mutexArgument = false;
};

struct UnitVariable {
  const clang::VarDecl *declaration;
  std::string key, name;
  TaLocation declaredAt, definedAt;
};

struct HistoryEvent {
  int code;
  clang::SourceLocation location;
  /// 0 mutex attribute, 1 locker, 2 mutex.
  int objectClass;
  const clang::Decl *declaration;
  int index;
};

/// A locker object of the function walked: the mutexes it holds while locked. An object
/// used as a mutex before its first locker operation is no valid locker.
struct TaLocker {
  const clang::VarDecl *declaration = nullptr;
  uint32_t index = 0;
  std::vector<uint32_t> mutexes;
  bool shared = false;
  bool valid = true, useTested = false;
  /// The function made, locked or unlocked the locker: its state is known here.
  bool known = false;
};

class UnitImp final : public TaUnit {
public:
  UnitImp();
  ~UnitImp() override;

  // --- activity and the function walk ----------------------------------------------------
  bool isEnabled();
  bool isActive();
  bool isActiveOutsideFunction() const override;
  void beginFunction(LintASTAnalyzer &analyzer, const clang::FunctionDecl *function);
  void endFunction();
  /// A function defined in the module: its record is made and marked defined.
  void noteDefinition(const clang::FunctionDecl *function);
  UnitFunction *currentFunction() const { return current_; }
  LintASTAnalyzer *analyzer() const { return analyzer_; }
  const clang::SourceManager &sourceManager() const;
  TaLocation location(clang::SourceLocation loc) const;
  TaUnitLockState &lockStateOf(const clang::FunctionDecl *function);
  /// The semantics record that applies to the declaration, looked up once per registry
  /// state (shared with the calls' look-ups).
  const FunctionSemantics *semanticsOf(const clang::FunctionDecl *function);

  // --- records of the current function ---------------------------------------------------
  void recordCall(const clang::FunctionDecl *callee, TaUnitLockState &state, clang::SourceLocation loc);
  /// `extra`: mutexes held besides the state's (those a called function holds while it
  /// accesses the variable through its argument), or null.
  void recordVariableAccess(const clang::VarDecl *variable, TaUnitLockState &state, AccessKind kind,
                            clang::SourceLocation loc, const BitSet *extra = nullptr);
  void noteLockState(const TaUnitLockState &state, clang::SourceLocation loc);
  void noteRecursiveLock(uint32_t index);
  void markThreadRoot(const clang::FunctionDecl *function);
  UnitFunction &getOrCreateFunctionRecord(const clang::FunctionDecl *canonical);

  // --- mutexes ---------------------------------------------------------------------------
  unsigned getMutexIndex(const std::string &key, const std::string &name) override;
  unsigned mutexIndexOf(const clang::Decl *decl) override;
  /// The mutex of a variable; a new one learns its kind from the static initializer macro
  /// (the -mutex_init lists).
  uint32_t mutexIndexWithInitializer(const clang::VarDecl *decl);
  bool isLockerIndex(uint32_t index) const { return mutexes_[index].locker; }
  const UnitMutex &mutex(uint32_t index) const { return mutexes_[index]; }
  void noteMutexUse(unsigned index, int recursive, int shared, clang::SourceLocation loc) override;
  void addMutexUse(uint32_t index, bool held, bool shared, clang::SourceLocation loc);
  /// The mutex as a message argument: its declaration, or its quoted name.
  void addMutexArgument(LintDiagBuilder &builder, uint32_t index) const;
  TaLocker &getOrCreateLocker(const clang::VarDecl *declaration);
  TaLocker *lockerOfIndex(uint32_t index);
  /// The first locker operation on an object: false (message 2540) when the object was
  /// used as a mutex before; the answer of the first use holds for the function.
  bool noteLockerUse(TaLocker &locker, clang::SourceLocation loc);
  /// The current function locked, unlocked, created or destroyed the mutex.
  bool isMutexInFunctionSet(uint32_t index) const { return functionMutexes_.contains(index); }
  /// Mutex type values that make a recursive mutex are known (the module's
  /// PTHREAD_MUTEX_RECURSIVE, or -mutex_attr), and whether a value is one of them.
  bool hasRecursiveMutexTypeValues() const;
  bool isRecursiveMutexTypeValue(int64_t value) const;
  bool hasMtxRecursive() const { return mtxRecursiveSeen_; }
  int64_t mtxRecursiveValue() const { return mtxRecursive_; }
  bool hasThrdSuccess() const { return thrdSuccessSeen_; }

  // --- histories -------------------------------------------------------------------------
  void noteMutexEvent(uint32_t index, int code, clang::SourceLocation loc);
  void noteLockerEventOfIndex(uint32_t index, int code, clang::SourceLocation loc);
  void noteAttributeEvent(const clang::VarDecl *attribute, int code, clang::SourceLocation loc);
  /// The events of one mutex attribute, newest first.
  void reportAttributeHistory(const clang::VarDecl *attribute);
  /// Mode 0 follows the flag mi, mode 1 shows the object's events.
  void reportHistory(uint32_t index, int mode);

  // --- messages --------------------------------------------------------------------------
  std::optional<LintDiagBuilder> report(clang::SourceLocation loc, unsigned id) const;

  // --- hand-overs of the declaration walk -----------------------------------------------
  bool isTrackedDecl(const clang::Decl *decl) const override;
  /// A variable threads may share (tracked, of static storage, not const, not thread-local).
  bool isSharedVariable(const clang::VarDecl *variable);
  /// A shared variable whose reads and writes are recorded: of a trackable type and no
  /// object made for concurrent use.
  bool isRecordedAccessVariable(const clang::VarDecl *variable);
  /// A variable a body names whose access is recorded: not of the body's own (local)
  /// storage, and recorded. The last answers are kept: a body names a few variables over
  /// and over, most of them its own.
  bool isRecordedBodyAccess(const clang::VarDecl *variable) {
    // The unit serves one syntax tree: its answers are all of one generation.
    if (const bool *known = recentBodyAccesses_.find(variable, 0))
      return *known;
    const bool answer = answerRecordedBodyAccess(variable);
    recentBodyAccesses_.keep(variable, 0, answer);
    return answer;
  }
  /// A locker class whose constructors make shared lockers (known once a call of one of its
  /// members asked for semantics).
  bool isSharedLockerClass(const clang::CXXRecordDecl *c) const;
  /// Semantics were given in the module: classes are checked again at their next call.
  void semanticsChanged();
  bool isTrackableType(clang::QualType type) const override;
  const FunctionSemantics *getCallSemantics(const clang::FunctionDecl *function, clang::SourceLocation loc) override;
  std::string entityKey(const std::string &path, const clang::Decl *decl, bool linkage) override;
  void noteFunctionAddressTaken(const clang::FunctionDecl *function, clang::SourceLocation loc) override;
  void noteRecursiveMutexEnumerator(const clang::EnumConstantDecl *enumerator) override;
  void addRecursiveMutexTypeValue(int64_t value) override;
  int64_t thrdSuccessValue() const { return thrdSuccess_; }
  void setSourceManager(const clang::SourceManager *sm) { sourceManager_ = sm; }
  /// The syntax tree of the module, whose declaration numbers the unit keys by.
  void setSyntaxTree(const clang::ASTContext *tree) { tree_ = tree; }
  /// Equal to `decl->getID()`. For a declaration of the module's tree while the walk of
  /// that tree is on, found from the slabs learnt in the walk's serials (one slab learnt
  /// serves every user of them); asked of clang for any other, and outside the walk (the
  /// unit may outlive it, and a later tree may take its addresses).
  int64_t declNumber(const clang::Decl *decl);

  // --- what the merge reads --------------------------------------------------------------
  const std::vector<std::unique_ptr<UnitFunction>> &functions() const { return functions_; }
  const std::vector<UnitMutex> &mutexes() const { return mutexes_; }
  const std::vector<UnitVariable> &variables() const { return variables_; }
  const std::vector<std::string> &groups() const { return groups_; }
  /// The place of the function's record in `functions()`.
  uint32_t functionRecordIndex(const clang::FunctionDecl *function) const;
  const UnitVariable &findVariable(const clang::VarDecl *variable) const;
  uint32_t unsafeGroupIndex(const std::string &name);

  /// The conflicts noted for this module by the merge, read in the wrap-up run.
  const std::map<std::string, uint32_t> *multipleDefinitions = nullptr;
  const std::map<std::string, uint32_t> *semanticMismatches = nullptr;
  bool conflictsLookedUp = false;

private:
  std::vector<std::unique_ptr<UnitFunction>> functions_;
  llvm::DenseMap<const clang::FunctionDecl *, size_t> functionIndex_;
  std::vector<std::string> groups_;
  std::vector<UnitMutex> mutexes_;
  std::map<std::string, uint32_t> mutexesByKey_;
  llvm::DenseMap<const clang::Decl *, uint32_t> mutexesByDecl_;
  std::vector<UnitVariable> variables_;
  llvm::DenseMap<const clang::VarDecl *, size_t> variableIndex_;
  std::vector<HistoryEvent> history_;
  void reportEvent(const HistoryEvent &event);
  /// Marks the record defined by `function` (at the first definition seen).
  void noteWalked(UnitFunction &record, const clang::FunctionDecl *function);
  llvm::DenseSet<uint32_t> functionMutexes_;
  std::vector<std::unique_ptr<TaLocker>> lockers_;
  llvm::DenseMap<const clang::VarDecl *, size_t> lockerIndex_;
  std::vector<int64_t> recursiveTypeValues_;
  int64_t mtxRecursive_ = 1, thrdSuccess_ = 0, launchAsync_ = 0;
  bool mtxRecursiveSeen_ = false, thrdSuccessSeen_ = false, launchAsyncSeen_ = false;
  UnitFunction *current_ = nullptr;
  LintASTAnalyzer *analyzer_ = nullptr;
  const clang::SourceManager *sourceManager_ = nullptr;
  bool enabled_ = false, enabledKnown_ = false;
  mutable DeclFacts facts_;
  bool answerRecordedBodyAccess(const clang::VarDecl *variable);
  RecentAnswers<bool, bool, 512> recentBodyAccesses_;
  const clang::ASTContext *tree_ = nullptr;
  /// The parameter types of the module's functions, as their records print them.
  TypeTexts parameterTypeTexts_;
  /// Functions whose thread semantics were checked in this module, the classes whose member
  /// semantics were, and the locker classes found to make shared lockers.
  llvm::DenseSet<const clang::FunctionDecl *> checkedFunctions_;
  /// The records that apply to the functions called, found once per registry generation.
  SemanticsLookupCache semanticsLookups_;
  llvm::DenseSet<const clang::CXXRecordDecl *> checkedLockerClasses_, sharedLockerClasses_;
  /// Checks and corrects the member semantics of a class; true when it makes shared lockers.
  bool checkLockerClass(const clang::CXXRecordDecl *c, clang::SourceLocation loc);
};

/// The thread flags of an argument's flag word (mutex_locker .. thread_args).
constexpr uint64_t kThreadArgumentFlags = 0x7ff000000;
/// Removes the thread part of a record: its kind, lock flags and argument thread flags.
void clearThreadPart(FunctionSemantics &s, int32_t parameters);

/// The unit of the module walked on this thread, or null while thread analysis is off.
UnitImp *currentUnit();

} // namespace tarvex::ta
