// The run-wide thread-analysis model: every module's unit merged by the keys of its
// functions, variables and mutexes, in module order; and, at the end of the run, the
// threads built from their roots, what each function reaches through its calls, and the
// whole-program checks.
#pragma once
#include "checks/program/ThreadHandoffs.h"
#include "metrics/BitSet.h"
#include "ta/TaLocation.h"

#include "llvm/ADT/DenseMap.h"
#include "llvm/ADT/StringMap.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace tarvex {
class LintASTAnalyzer;
}

namespace tarvex::ta {

class UnitImp;

/// Where one entry of a lock sequence was locked, and the number of the operation that
/// locked it (0 none; mutexes locked together by one operation share a number).
struct LockOrigin {
  TaLocation at;
  uint32_t sequence = 0;
};

/// A lock state in the model's mutex indexes: the locked mutexes in lock order.
struct LockSequence {
  std::vector<std::pair<uint32_t, bool>> entries; // mutex index, shared
  /// One per entry (absent in sequences made without positions).
  std::vector<LockOrigin> origins;
  BitSet held() const;
  BitSet exclusive() const;
  const LockOrigin *originOf(size_t entry) const { return entry < origins.size() ? &origins[entry] : nullptr; }
  /// States are told apart by their mutexes and modes, not by where they were locked.
  bool operator<(const LockSequence &other) const { return entries < other.entries; }
  bool operator==(const LockSequence &other) const { return entries == other.entries; }
};

/// Distinct lock states, each with the locations where it was seen.
using LockStateSet = std::map<LockSequence, std::vector<TaLocation>>;

struct AccessEntry {
  uint8_t kind;
  BitSet held;
  std::vector<TaLocation> locations;
};

struct GlobalFunction {
  std::string key, parameterText, name, threadName;
  std::map<uint32_t, std::vector<AccessEntry>> accesses;
  std::map<uint32_t, LockStateSet> calls;
  std::set<std::string> allowedNames, blockedNames;
  LockSequence recordLockState;
  LockStateSet bodyLockStates;
  BitSet relocked, groups;
  std::vector<TaLocation> addressTaken;
  TaLocation declaredAt, definedAt;
  /// 0 no thread root, 1 a single instance, 2 any number of instances.
  uint32_t rootKind = 0;
  bool hasAllowedList = false, isInline = false, isMain = false, isTemplateInstance = false;
  bool threadNot = false, threadUnsafe = false, defined = false;
  // Computed at the end of the run.
  uint32_t index = 0;
  bool inAnalysis = true, reachesUnsafe = false;
  /// Whether the function or one it reaches through its calls accesses a variable of the
  /// analysis (all that the race check asks of what the calls reach).
  bool reachesAccess = false;
  BitSet ownLockMutexes, calleeLockMutexes, reachedGroups, allowedThreads, blockedThreads;

  std::string displayName() const { return name + parameterText; }
  void appendDisplayName(std::string &out) const { out.append(name).append(parameterText); }
};

struct GlobalVariable {
  std::string key, name;
  TaLocation declaredAt, definedAt;
  bool inAnalysis = true;
};

struct GlobalMutex {
  std::string key, name;
  std::vector<TaLocation> initializedAt;
  std::vector<std::pair<TaLocation, uint8_t>> lockEvents;
  uint8_t recursive = 2, shared = 2;
  bool implicit = false, inconsistent = false;

  bool typeKnown() const { return recursive != 2 && shared != 2; }
  bool typePartlyKnown() const { return recursive != 2 || shared != 2; }
  /// Some lock event has the use kind bit (1 a lock while held, 2 a shared lock).
  bool usedWith(uint8_t bit) const;
  /// The lock event at `at` locks the mutex while it is held.
  void markRecursiveUse(const TaLocation &at);
};

struct GlobalThread {
  std::string name;
  std::vector<uint32_t> roots;
  uint32_t index = 0;
  bool singleInstance = false, referenced = false;
};

struct ModuleSummary;

class GlobalImp final : public TaGlobal {
public:
  GlobalImp();
  ~GlobalImp() override;

  /// A finished module of the first pass hands over its unit.
  void submitUnit(UnitImp &unit, uint32_t moduleNumber);
  /// Merges the units handed over so far, in module order.
  void mergeAll();
  bool hasDefinitionConflicts();
  void checkFunctionDefinition(const clang::FunctionDecl *function) override;
  /// The whole-program phase at the end of the run.
  void produceReports();

  std::vector<std::unique_ptr<GlobalFunction>> functions;
  std::vector<GlobalVariable> variables;
  std::vector<GlobalMutex> mutexes;
  std::vector<std::string> groupNames;
  std::vector<GlobalThread> threads;
  uint32_t threadInstanceCount = 0;
  /// The mutexes declared non-recursive (whole-program phase).
  BitSet nonRecursiveMutexes;
  bool definitionsInconsistent = false;

private:
  void merge(ModuleSummary &summary);
  uint32_t functionIndexOf(const std::string &key);

  std::mutex mutex_;
  std::map<uint32_t, std::unique_ptr<ModuleSummary>> pending_;
  /// Indices by key (only looked up, never read in order).
  llvm::StringMap<uint32_t> functionKeys_, variableKeys_, mutexKeys_, groupKeys_;
  /// Per module: the functions defined in more than one module, by key.
  std::map<uint32_t, std::map<std::string, uint32_t>> multipleDefinitions_, semanticMismatches_;
  bool merged_ = false;
};

GlobalImp &globalModel();
bool sameBits(const BitSet &a, const BitSet &b);
/// The analyzer of the module whose definitions the wrap-up checks (null outside).
LintASTAnalyzer *&wrapUpAnalyzer();

/// Unprotected accesses of shared variables from two threads (457).
void checkThreadsDangerousAccess(GlobalImp &model);
/// Non-recursive mutexes locked again through calls (2457); marks the recursive uses.
void checkRecursiveLockOfNonRecursive(GlobalImp &model);
/// Two threads locking two mutexes in opposite orders (2462).
void checkMutexLockOrderMismatch(GlobalImp &model);
/// Thread-unsafe functions, and members of one unsafe group, called from two threads
/// with no common mutex (460, 461).
void checkMultipleThreadsCallUnsafe(GlobalImp &model);
/// Mutex types unknown, incomplete, inconsistent or unfit for their use (2771, 2770,
/// 2530, 2531).
void checkMutexTypes(GlobalImp &model);
/// The wrap-up checks of one module's function definitions.
void checkThreadDefinitions(LintASTAnalyzer &analyzer);
/// The whole-program phase, when thread analysis ran.
void produceThreadAnalysisReports();

} // namespace tarvex::ta
